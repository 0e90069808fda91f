// zelvar-render: renders one picture from the command line and writes it as
// a BMP file. See `zelvar-render --help`.
#include <unistd.h>

#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/render_command.h"

int main(int argc, char** argv) {
  using zelvar::cli::ParseResult;
  try {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const ParseResult parsed = zelvar::cli::ParseCommandLine(args);
    switch (parsed.action) {
      case ParseResult::Action::kPrint:
        std::cout << parsed.text << std::flush;
        return parsed.exitCode;
      case ParseResult::Action::kError:
        std::cerr << parsed.text << std::flush;
        return parsed.exitCode;
      case ParseResult::Action::kRender: break;
    }
    // The progress line is for a person watching a terminal; a log file or
    // a pipe gets nothing.
    const bool showProgress = !parsed.options.quiet && ::isatty(STDERR_FILENO) == 1;
    return zelvar::cli::RunRender(parsed.options, std::cerr, showProgress ? &std::cerr : nullptr);
  } catch (const std::bad_alloc&) {
    std::cerr << zelvar::cli::kProgramName << ": out of memory\n";
  } catch (const std::exception& e) {
    std::cerr << zelvar::cli::kProgramName << ": " << e.what() << '\n';
  }
  return zelvar::cli::kExitFailure;
}
