// The command line of zelvar-render, read into render settings.
//
// One table of options (options.cpp) drives the parsing, the --help text and
// the tests. ParseCommandLine never prints and never ends the process: it
// returns what to do (render, or print a text and exit with a code), so
// tests and a fuzz target can feed it any argument list.
//
// Forms accepted: "--name VALUE", "--name=VALUE", "-o VALUE", "-oVALUE",
// "-o=VALUE", grouped short flags ("-qh"), and "--", after which nothing is
// an option. A value option takes the next argument whatever it looks like
// ("--power -o" gives --power the value "-o").
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/render_run.h"
#include "core/settings.h"
#include "core/view.h"

namespace zelvar::cli {

/// Exit status of zelvar-render.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  ///< file, memory or other run-time failure
inline constexpr int kExitUsage = 2;    ///< a wrong or missing option

/// The program's name in messages and the usage line.
inline constexpr const char* kProgramName = "zelvar-render";

/// The picture file's format.
enum class PictureFormat {
  kPng,  ///< truecolor PNG with the view in a text chunk
  kBmp,  ///< 24-bit BMP, as the window saves it
};

/// Which settings the command line gave; with --from, these override the
/// stored view.
struct SettingsGiven {
  bool real = false;
  bool imag = false;
  bool exponent = false;
  bool maxRepeat = false;
  bool size = false;
  bool colorFile = false;
  bool mono = false;
  bool background = false;
  bool supersample = false;
  /// --julia: the Julia set and its K.
  bool julia = false;
  /// --arithmetic.
  bool arithmetic = false;
  // Palettes and colouring.
  bool palette = false;
  bool coloring = false;
};

/// A zoom sequence: --zoom-to and the options that go with it (checked by
/// CheckPosterOptions).
struct SequenceOptions {
  /// --zoom-to was given: the point zoomed towards.
  bool zoomTo = false;
  double pointReal = 0;
  double pointImag = 0;
  /// The point's texts as given (ReadEdgePair).
  std::string pointRealText;
  std::string pointImagText;
  /// --frames; 0 when not given.
  int frames = 0;
  /// --zoom-factor; 0 when not given.
  double factor = 0;
  /// --frame-range A:B; lastFrame -1 when not given (all frames).
  int firstFrame = 0;
  int lastFrame = -1;
  /// --resume: skip frames already complete.
  bool resume = false;
};

/// Everything one render needs.
struct RenderOptions {
  /// The settings record of the run: the defaults, with what the command
  /// line gave. With --from, the given ones replace the view's (ApplyGiven).
  RenderSettings settings;
  /// Which fields of `settings` the command line gave.
  SettingsGiven given;
  /// The texts of --real (realStart, realEnd) and --imag (imagStart,
  /// imagEnd) as given, for edges longer than a double (SetEdgeTexts);
  /// empty where not given.
  std::array<std::string, 4> edgeTexts;
  /// Plain or fast scan, and the fast scan's worker threads.
  ScanOptions scan;
  /// The picture file to write; empty only when saveViewFile is given.
  std::string outputFile;
  /// The format of outputFile: ParseCommandLine sets it from --format or
  /// from the name's extension.
  PictureFormat format = PictureFormat::kBmp;
  /// --from: a PNG written by zelvar-render, or a view file; empty: none.
  std::string fromFile;
  /// --save-view: the view file to write; empty: none.
  std::string saveViewFile;
  /// true: no progress display.
  bool quiet = false;
  /// --supersample: samples per pixel along each axis (View::supersample).
  int supersample = 1;
  /// The zoom sequence, when --zoom-to is given.
  SequenceOptions sequence;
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

/// Copies the fields that `given` marks from `from` into `to`; a colour
/// file given drops the view's colour words, to be read from that file.
void ApplyGiven(const RenderSettings& from, const SettingsGiven& given, View* to);

/// The --help text.
std::string HelpText();

/// The --version line, "zelvar-render (Zelvar) 1.3E", without a newline.
std::string VersionText();

/// "Usage: zelvar-render [options] -o FILE.png|FILE.bmp", without a newline.
std::string UsageLine();

/// The names of every option, long and short, aliases included ("--colours").
std::vector<std::string> OptionNames();

}  // namespace zelvar::cli
