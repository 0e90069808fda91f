#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <exception>
#include <optional>
#include <string_view>

#include "base/version.h"
#include "cli/strict_number.h"

namespace zelvar::cli {
namespace {

constexpr int kMaxSide = 32768;
constexpr int kMaxThreads = 1024;

// The raw texts of the options. CLI11 only collects them; every value is
// checked here, by the strict readers, so each wrong value gets a message
// that names its option and says what is expected.
struct RawOptions {
  std::string real, imag, power, maxRepeat, size, colors, background, threads, kernel, output;
  bool mono = false;
  bool quiet = false;
};

// A usage error: the option it concerns and the reason.
struct UsageError {
  std::string message;
};

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

// "A,B": two doubles.
std::optional<UsageError> ReadRange(const char* option, const std::string& text, double* first,
                                    double* second) {
  const std::vector<std::string_view> parts = SplitOn(text, ',');
  if (parts.size() != 2) {
    return UsageError{std::string(option) + ": expected two numbers A,B, got " + Quoted(text)};
  }
  double values[2];
  for (int i = 0; i < 2; ++i) {
    NumberError why = NumberError::kNone;
    const std::optional<double> v = StrictDouble(parts[i], &why);
    if (!v) {
      return UsageError{std::string(option) + ": " + Quoted(parts[i]) +
                        (why == NumberError::kOutOfRange ? " is out of the range of a double"
                                                         : " is not a number")};
    }
    values[i] = *v;
  }
  *first = values[0];
  *second = values[1];
  return std::nullopt;
}

// A whole number that must be one of `allowed`.
std::optional<UsageError> ReadChoice(const char* option, const std::string& text,
                                     std::initializer_list<int> allowed, const char* allowedText,
                                     int* out) {
  const std::optional<long long> v = StrictInteger(text);
  if (!v || std::find(allowed.begin(), allowed.end(), *v) == allowed.end()) {
    return UsageError{std::string(option) + ": must be " + allowedText + ", got " + Quoted(text)};
  }
  *out = static_cast<int>(*v);
  return std::nullopt;
}

// A whole number from lo to hi.
std::optional<long long> InRange(std::string_view text, long long lo, long long hi) {
  const std::optional<long long> v = StrictInteger(text);
  if (!v || *v < lo || *v > hi) return std::nullopt;
  return v;
}

// "WxH".
std::optional<UsageError> ReadSize(const std::string& text, int* width, int* height) {
  std::vector<std::string_view> parts = SplitOn(text, 'x');
  if (parts.size() != 2) parts = SplitOn(text, 'X');
  std::optional<long long> w, h;
  if (parts.size() == 2) {
    w = InRange(parts[0], 1, kMaxSide);
    h = InRange(parts[1], 1, kMaxSide);
  }
  if (!w || !h) {
    return UsageError{"--size: expected WxH, each a whole number from 1 to " +
                      std::to_string(kMaxSide) + ", got " + Quoted(text)};
  }
  *width = static_cast<int>(*w);
  *height = static_cast<int>(*h);
  return std::nullopt;
}

// "R,G,B".
std::optional<UsageError> ReadBackground(const std::string& text, RenderSettings* s) {
  const std::vector<std::string_view> parts = SplitOn(text, ',');
  std::optional<long long> c[3];
  if (parts.size() == 3) {
    for (int i = 0; i < 3; ++i) c[i] = InRange(parts[i], 0, 255);
  }
  if (!c[0] || !c[1] || !c[2]) {
    return UsageError{"--background: expected R,G,B, each a whole number from 0 to 255, got " +
                      Quoted(text)};
  }
  s->backgroundRed = static_cast<double>(*c[0]);
  s->backgroundGreen = static_cast<double>(*c[1]);
  s->backgroundBlue = static_cast<double>(*c[2]);
  return std::nullopt;
}

// Turns the collected texts into options, all but the output file; the
// first wrong value, in the order of the help text, is reported.
std::optional<UsageError> Convert(const CLI::App& app, const RawOptions& raw, RenderOptions* out) {
  RenderSettings& s = out->settings;
  auto given = [&app](const char* name) { return app.count(name) > 0; };
  std::optional<UsageError> e;
  if (given("--real") && (e = ReadRange("--real", raw.real, &s.realStart, &s.realEnd))) return e;
  if (given("--imag") && (e = ReadRange("--imag", raw.imag, &s.imagStart, &s.imagEnd))) return e;
  if (given("--power") &&
      (e = ReadChoice("--power", raw.power, {2, 3, 4, 6}, "2, 3, 4 or 6", &s.exponent))) {
    return e;
  }
  if (given("--max-repeat") &&
      (e = ReadChoice("--max-repeat", raw.maxRepeat, {511, 255}, "511 or 255", &s.maxRepeat))) {
    return e;
  }
  if (given("--size") && (e = ReadSize(raw.size, &s.width, &s.height))) return e;
  if (given("--colors")) {
    if (raw.colors.empty()) return UsageError{"--colors: the file name is empty"};
    s.colorFile = raw.colors;
  }
  s.mono = raw.mono;
  if (given("--background") && (e = ReadBackground(raw.background, &s))) return e;
  if (given("--threads")) {
    const std::optional<long long> n = InRange(raw.threads, 1, kMaxThreads);
    if (!n) {
      return UsageError{"--threads: must be a whole number from 1 to " +
                        std::to_string(kMaxThreads) + ", got " + Quoted(raw.threads)};
    }
    out->scan.threads = static_cast<int>(*n);
  }
  if (given("--kernel")) {
    if (raw.kernel == "plain") {
      out->scan.fast = false;
    } else if (raw.kernel == "fast") {
      out->scan.fast = true;
    } else {
      return UsageError{"--kernel: must be plain or fast, got " + Quoted(raw.kernel)};
    }
  }
  out->quiet = raw.quiet;
  return std::nullopt;
}

// The output file, checked last: a wrong value or a stray argument explains
// a missing -o better than "required" does ("--power -o x.bmp" takes "-o"
// as the power).
std::optional<UsageError> ConvertOutput(const CLI::App& app, const RawOptions& raw,
                                        RenderOptions* out) {
  if (app.count("--output") == 0) {
    return UsageError{"-o/--output: the picture file to write is required"};
  }
  if (raw.output.empty()) return UsageError{"-o/--output: the file name is empty"};
  out->outputFile = raw.output;
  return std::nullopt;
}

// CLI11's own messages for the mistakes it catches, put in the words of the
// other messages: "--power: 1 required TEXT missing" becomes "--power: a
// value is missing". A message of another form is passed on as it is; it
// names the option too.
std::string Reworded(const CLI::ParseError& e) {
  const std::string text = e.what();
  const std::size_t colon = text.find(": ");
  const std::string option = colon == std::string::npos ? std::string() : text.substr(0, colon);
  if (!option.empty() && option[0] == '-') {
    if (text.find("required") != std::string::npos && text.find("missing") != std::string::npos) {
      return option + ": a value is missing";
    }
    if (text.find("At Most 1") != std::string::npos) return option + ": given more than once";
  }
  // "mono was given a disallowed flag override": a value given to a flag.
  if (const std::size_t at = text.find(" was given a disallowed flag override");
      at != std::string::npos) {
    return "--" + text.substr(0, at) + ": takes no value";
  }
  return text;
}

ParseResult UsageFailure(const std::string& message) {
  ParseResult r;
  r.action = ParseResult::Action::kError;
  r.exitCode = kExitUsage;
  r.text = std::string(kProgramName) + ": " + message + "\n" + UsageLine() + "\nRun '" +
           kProgramName + " --help' for the list of options.\n";
  return r;
}

ParseResult PrintAndExit(const std::string& text) {
  ParseResult r;
  r.action = ParseResult::Action::kPrint;
  r.exitCode = kExitOk;
  r.text = text;
  return r;
}

}  // namespace

std::string UsageLine() {
  return std::string("Usage: ") + kProgramName + " [options] -o FILE.bmp";
}

std::string VersionText() {
  return std::string(kProgramName) + " (Zelvar) " + kReleaseLabel;
}

std::string HelpText() {
  return UsageLine() +
         "\n"
         "\n"
         "Renders the escape-time picture of z <- z^n + C over a rectangle of the\n"
         "complex plane, exactly as the Zelvar window draws it, and writes it as a\n"
         "24-bit BMP file.\n"
         "\n"
         "Options:\n"
         "  --real A,B         real part of C: A at the left edge, the range ends at B\n"
         "                     (default -1.255,-1.253)\n"
         "  --imag A,B         imaginary part of C: A at the top row, the range ends at B\n"
         "                     (default 0.0237,0.0257)\n"
         "  --power N          exponent n: 2, 3, 4 or 6 (default 2)\n"
         "  --max-repeat N     maximum repetition count: 511 or 255 (default 511)\n"
         "  --size WxH         picture size, width and height from 1 to 32768\n"
         "                     (default 1024x768)\n"
         "  --colors FILE      colour data file (default COLOR.DAT in the current directory)\n"
         "  --mono             grey ramp instead of a colour data file\n"
         "  --background R,G,B background colour, each 0 to 255 (default 0,0,0);\n"
         "                     grey from R when --mono\n"
         "  --threads N        worker threads for the fast scan (default: all cores)\n"
         "  --kernel plain|fast  plain = the reference scan, for checking (default fast)\n"
         "  -o, --output FILE  the picture to write (required)\n"
         "  -q, --quiet        no progress display\n"
         "  -h, --help         show this text and exit\n"
         "      --version      show the version and exit\n"
         "\n"
         "Exit status: 0 done, 1 failure (colour file, memory, output file),\n"
         "2 wrong or missing option. On a failure no output file is written and an\n"
         "existing one is left as it was.\n";
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  try {
    CLI::App app(VersionText(), kProgramName);
    RawOptions raw;
    app.set_help_flag("-h,--help");
    app.set_version_flag("--version", VersionText());
    app.add_option("--real", raw.real);
    app.add_option("--imag", raw.imag);
    app.add_option("--power", raw.power);
    app.add_option("--max-repeat", raw.maxRepeat);
    app.add_option("--size", raw.size);
    app.add_option("--colors", raw.colors);
    // A flag takes no value: "--mono=0" is refused rather than read as "off".
    app.add_flag("--mono", raw.mono)->disable_flag_override();
    app.add_option("--background", raw.background);
    app.add_option("--threads", raw.threads);
    app.add_option("--kernel", raw.kernel);
    app.add_option("-o,--output", raw.output);
    app.add_flag("-q,--quiet", raw.quiet)->disable_flag_override();
    // Unknown arguments are collected and reported below, in the order given.
    app.allow_extras();

    // CLI11 takes the arguments last one first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
      app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
      return PrintAndExit(HelpText());
    } catch (const CLI::CallForVersion&) {
      return PrintAndExit(VersionText() + "\n");
    } catch (const CLI::ParseError& e) {
      return UsageFailure(Reworded(e));
    }

    ParseResult result;
    if (std::optional<UsageError> e = Convert(app, raw, &result.options)) {
      return UsageFailure(e->message);
    }
    if (const std::vector<std::string> extra = app.remaining(); !extra.empty()) {
      return UsageFailure("unknown option or extra argument: " + Quoted(extra.front()));
    }
    if (std::optional<UsageError> e = ConvertOutput(app, raw, &result.options)) {
      return UsageFailure(e->message);
    }
    result.action = ParseResult::Action::kRender;
    result.exitCode = kExitOk;
    return result;
  } catch (const std::exception& e) {
    // Nothing but a CLI11 parse error is expected here (running out of
    // memory, say); it is still reported as a message, never as an escaping
    // exception, and as a failure rather than a usage error.
    ParseResult r;
    r.action = ParseResult::Action::kError;
    r.exitCode = kExitFailure;
    r.text = std::string(kProgramName) + ": cannot read the command line: " + e.what() + "\n";
    return r;
  }
}

}  // namespace zelvar::cli
