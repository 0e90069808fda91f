// The command line of zelvar-render, read into render settings.
//
// ParseCommandLine never prints and never ends the process: it returns what
// to do (render, or print a text and exit with a code), so tests and a fuzz
// target can feed it any argument list.
#pragma once

#include <string>
#include <vector>

#include "core/render_run.h"
#include "core/settings.h"

namespace zelvar::cli {

/// Exit status of zelvar-render.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  ///< file, memory or other run-time failure
inline constexpr int kExitUsage = 2;    ///< a wrong or missing option

/// The program's name in messages and the usage line.
inline constexpr const char* kProgramName = "zelvar-render";

/// Everything one render needs.
struct RenderOptions {
  /// The settings record of the run; fields not named on the command line
  /// keep their defaults.
  RenderSettings settings;
  /// Plain or fast scan, and the fast scan's worker threads.
  ScanOptions scan;
  /// The BMP file to write; never empty after a successful parse.
  std::string outputFile;
  /// true: no progress display.
  bool quiet = false;
};

/// What the command line asks for.
struct ParseResult {
  enum class Action {
    kRender,  ///< render with `options`
    kPrint,   ///< print `text` to standard output, exit with `exitCode` (0): --help, --version
    kError,   ///< print `text` to standard error, exit with `exitCode` (2)
  };
  /// What to do next.
  Action action = Action::kError;
  /// Valid for kRender only.
  RenderOptions options;
  /// The help or version text, or the usage error message followed by the
  /// usage line; ends with a newline.
  std::string text;
  /// The exit status for kPrint and kError.
  int exitCode = kExitUsage;
};

/// Reads the arguments that follow the program name.
ParseResult ParseCommandLine(const std::vector<std::string>& args);

/// The --help text.
std::string HelpText();

/// The --version line, "zelvar-render (Zelvar) 1.3E", without a newline.
std::string VersionText();

/// "Usage: zelvar-render [options] -o FILE.bmp", without a newline.
std::string UsageLine();

}  // namespace zelvar::cli
