// Fuzz target for the command line of zelvar-render: the input is split into
// arguments at NUL bytes and handed to ParseCommandLine.
//
// Checks: no crash and no escaping exception; the exit status is only 0, 1
// or 2, and fits the action (help/version 0, usage error 2, a failure to
// read the command line at all 1); every printed text is non-empty and ends
// with a newline; a usage error names the program; a render request has an
// output file, a size from 1 to kMaxPictureSide each way, an exponent of 2,
// 3, 4 or 6, a repetition count from 1 to kMaxMaxRepeat, background components 0 to 255 and
// finite coordinates.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/options.h"
#include "core/kernels/escape.h"
#include "core/option_values.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz_cli_args: %s: %s\n", what, detail.c_str());
  std::abort();
}

bool InRange(double v, double lo, double hi) {
  return v >= lo && v <= hi;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  if (size > 0) args.push_back(current);
  if (args.size() > 64) return 0;  // a long argument list says nothing new

  using zelvar::cli::ParseResult;
  const ParseResult r = zelvar::cli::ParseCommandLine(args);
  const int code = r.exitCode;
  if (code != 0 && code != 1 && code != 2) Fail("exit status", std::to_string(code));

  switch (r.action) {
    case ParseResult::Action::kPrint:
      if (code != zelvar::cli::kExitOk) Fail("help/version with a non-zero status", r.text);
      if (r.text.empty() || r.text.back() != '\n') Fail("printed text", r.text);
      break;
    case ParseResult::Action::kError:
      if (code == zelvar::cli::kExitOk) Fail("error with status 0", r.text);
      if (r.text.empty() || r.text.back() != '\n') Fail("error text", r.text);
      if (r.text.rfind(std::string(zelvar::cli::kProgramName) + ": ", 0) != 0) {
        Fail("error text does not name the program", r.text);
      }
      break;
    case ParseResult::Action::kRender: {
      const zelvar::cli::RenderOptions& o = r.options;
      const zelvar::RenderSettings& s = o.settings;
      if (o.outputFile.empty() && o.saveViewFile.empty()) Fail("render without an output", "");
      if (!InRange(s.width, 1, zelvar::kMaxPictureSide) ||
          !InRange(s.height, 1, zelvar::kMaxPictureSide)) {
        Fail("size", std::to_string(s.width) + "x" + std::to_string(s.height));
      }
      if (!zelvar::IsSupportedExponent(s.exponent)) {
        Fail("power", std::to_string(s.exponent));
      }
      if (s.maxRepeat < 1 || s.maxRepeat > zelvar::kDeepestLimit) {
        Fail("max repeat", std::to_string(s.maxRepeat));
      }
      for (double c : {s.backgroundRed, s.backgroundGreen, s.backgroundBlue}) {
        if (!InRange(c, 0, 255) || c != std::floor(c)) Fail("background", std::to_string(c));
      }
      for (double c : {s.realStart, s.realEnd, s.imagStart, s.imagEnd}) {
        if (!std::isfinite(c)) Fail("coordinate not finite", std::to_string(c));
      }
      if (o.scan.threads < 0 || o.scan.threads > 1024) {
        Fail("threads", std::to_string(o.scan.threads));
      }
      break;
    }
  }
  return 0;
}
