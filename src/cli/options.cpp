/*
 * Reads the program's argument list into render options in two passes driven by the single table
 * kOptions. ScanArguments first sorts each argument into that option's value slot, the extras list
 * or a form error, without looking at any value. Parse then handles --help, --version and form
 * errors, applies each stored value through its row's apply function in table order, reports a
 * stray argument with a spelling guess, and settles the picture format before the poster and
 * distinct-output checks. HelpText and OptionNames walk the same table, so adding one row changes
 * parsing, help and the name list together. ApplyGiven later copies onto a stored view only the
 * settings the command line marked as given.
 */
#include "cli/options.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string_view>

#include "base/version.h"
#include "cli/output_names.h"
#include "cli/poster_options.h"
#include "core/deep_view.h"
#include "core/option_values.h"

namespace zelvar::cli {
namespace {

// What one option does with its value (flags get an empty one).
using Apply = ValueError (*)(std::string_view value, RenderOptions& out);

// One option: its names, its value, its help and what it does. The table
// below is the one list of options: parsing, --help and the tests read it.
struct OptionSpec {
  char shortName;         // '\0': none
  const char* longName;   // "--output"; names the option in messages
  const char* alias;      // another long name, or nullptr
  // Also decides the syntax: a flag given "=value" is a form error, and only value options are
  // refused when repeated.
  const char* valueName;  // nullptr: a flag, which takes no value
  const char* help;       // lines separated by "\n"
  // A null apply is how Scan::Given recognises --help and --version, and how Parse skips them when
  // applying values.
  Apply apply;            // nullptr for --help and --version
};

// Matches exactly and case-sensitively, so "PNG" is rejected; an empty ValueError means success,
// as with every apply function.
ValueError ApplyFormat(std::string_view value, RenderOptions& o) {
  if (value == "png") {
    o.format = PictureFormat::kPng;
  } else if (value == "bmp") {
    o.format = PictureFormat::kBmp;
  } else {
    return "must be png or bmp, got " + Quoted(value);
  }
  return std::nullopt;
}

// Row order matters: Parse applies values in this order, so of two wrong values the earlier row's
// is reported, and --help lists the options in this order.
const OptionSpec kOptions[] = {
    {'\0', "--real", nullptr, "A,B",
     "real part of C: A at the left edge, the range ends at B\n(default -1.255,-1.253); any number "
     "of digits",
     [](std::string_view v, RenderOptions& o) {
       // The given flag is set before the value is read; if the read fails, Parse returns a usage
       // failure, so the half-filled options are never used.
       o.given.real = true;
       return ReadEdgePair(v, &o.settings.realStart, &o.settings.realEnd, &o.edgeTexts[0],
                           &o.edgeTexts[1]);
     }},
    {'\0', "--imag", nullptr, "A,B",
     "imaginary part of C: A at the top row, the range ends at B\n(default 0.0237,0.0257)",
     [](std::string_view v, RenderOptions& o) {
       o.given.imag = true;
       return ReadEdgePair(v, &o.settings.imagStart, &o.settings.imagEnd, &o.edgeTexts[2],
                           &o.edgeTexts[3]);
     }},
    {'\0', "--power", nullptr, "N", "exponent n: 2, 3, 4 or 6 (default 2)",
     [](std::string_view v, RenderOptions& o) {
       o.given.exponent = true;
       return ReadExponent(v, &o.settings.exponent);
     }},
    {'\0', "--julia", nullptr, "RE,IM",
     "the Julia set of K = RE + IM i: z starts at the pixel's\n"
     "point and K takes C's place in z <- z^n + K",
     [](std::string_view v, RenderOptions& o) -> ValueError {
       o.given.julia = true;
       // given.julia marks the override for ApplyGiven; settings.julia is the value it copies.
       o.settings.julia = true;
       return ReadNumberPair(v, &o.settings.juliaReal, &o.settings.juliaImag);
     }},
    {'\0', "--max-repeat", nullptr, "N",
     "maximum repetition count, 1 to 2147483647 (default 511); 511\n"
     "and 255 colour as the window does, any other limit gives\n"
     "count k the colour of field (k / 2) mod 256",
     [](std::string_view v, RenderOptions& o) {
       o.given.maxRepeat = true;
       return ReadMaxRepeat(v, &o.settings.maxRepeat);
     }},
    {'\0', "--size", nullptr, "WxH",
     "picture size, width and height from 1 to 1000000\n(a BMP at most 32768; default 1024x768)",
     [](std::string_view v, RenderOptions& o) {
       o.given.size = true;
       return ReadSize(v, &o.settings.width, &o.settings.height);
     }},
    {'\0', "--colors", "--colours", "FILE",
     "colour data file (default COLOR.DAT in the current\n"
     "directory)",
     [](std::string_view v, RenderOptions& o) {
       o.given.colorFile = true;
       return ReadFileName(v, &o.settings.colorFile);
     }},
    {'\0', "--mono", nullptr, nullptr, "grey ramp instead of a colour data file",
     [](std::string_view, RenderOptions& o) -> ValueError {
       // The flag can only switch grey on, so with --from it can turn mono on in a stored view but
       // never off.
       o.given.mono = true;
       o.settings.mono = true;
       return std::nullopt;
     }},
    {'\0', "--background", nullptr, "R,G,B",
     "background colour, each 0 to 255 (default 0,0,0);\ngrey from R when --mono",
     [](std::string_view v, RenderOptions& o) {
       o.given.background = true;
       return ReadBackground(v, &o.settings.backgroundRed, &o.settings.backgroundGreen,
                             &o.settings.backgroundBlue);
     }},
    {'\0', "--supersample", nullptr, "N",
     "anti-aliasing: each pixel the mean of N x N samples,\n"
     "the same view drawn N times as wide and as high, 1 to 8\n"
     "(default 1)",
     [](std::string_view v, RenderOptions& o) {
       o.given.supersample = true;
       return ReadSupersample(v, &o.supersample);
     }},
    // Palettes and colouring.
    {'\0', "--palette", nullptr, "FILE|NAME",
     "colours from a Fractint .map, a GIMP .gpl or a colour\n"
     "data file, or a built-in gradient: ember, ocean,\n"
     "forest, dusk or ice (instead of --colors)",
     [](std::string_view v, RenderOptions& o) {
       o.given.palette = true;
       // The value is stored as given here, whether it is a file name or a gradient name.
       return ReadFileName(v, &o.settings.palette);
     }},
    {'\0', "--coloring", "--colouring", "banded|smooth",
     "banded: one colour per repetition count (default);\n"
     "smooth: escaping pixels shade between palette fields",
     [](std::string_view v, RenderOptions& o) -> ValueError {
       o.given.coloring = true;
       if (v == "smooth" || v == "banded") {
         // Only the two accepted words reach this line, so "banded" sets false and "smooth" sets
         // true.
         o.settings.smooth = v == "smooth";
         return std::nullopt;
       }
       return "must be banded or smooth, got " + Quoted(v);
     }},
    {'\0', "--from", nullptr, "PICTURE.png|VIEWFILE",
     "start from the view stored in a PNG that zelvar-render\n"
     "wrote, or in a view file; the options given here replace\n"
     "what it holds",
     [](std::string_view v, RenderOptions& o) { return ReadFileName(v, &o.fromFile); }},
    {'\0', "--save-view", nullptr, "FILE",
     "also write the view as a small text file, for --from\n"
     "(with no -o, write only the view)",
     [](std::string_view v, RenderOptions& o) { return ReadFileName(v, &o.saveViewFile); }},
    {'\0', "--zoom-to", nullptr, "RE,IM",
     "render a zoom sequence towards the point RE,IM, one PNG\n"
     "per frame; -o names the frames with one frame number,\n"
     "as in frame%05d.png",
     [](std::string_view v, RenderOptions& o) {
       // The other sequence options are stored even without --zoom-to; CheckPosterOptions judges
       // how they fit together.
       o.sequence.zoomTo = true;
       return ReadEdgePair(v, &o.sequence.pointReal, &o.sequence.pointImag,
                           &o.sequence.pointRealText, &o.sequence.pointImagText);
     }},
    {'\0', "--frames", nullptr, "N", "frames of the sequence, numbered 0 to N-1",
     [](std::string_view v, RenderOptions& o) { return ReadFrames(v, &o.sequence.frames); }},
    {'\0', "--zoom-factor", nullptr, "F",
     "each frame's width and height over the previous\nframe's (below 1 zooms in)",
     [](std::string_view v, RenderOptions& o) { return ReadZoomFactor(v, &o.sequence.factor); }},
    {'\0', "--frame-range", nullptr, "A:B", "render only frames A to B of the sequence",
     [](std::string_view v, RenderOptions& o) {
       return ReadFrameRange(v, &o.sequence.firstFrame, &o.sequence.lastFrame);
     }},
    {'\0', "--resume", nullptr, nullptr, "skip frames that are already complete",
     [](std::string_view, RenderOptions& o) -> ValueError {
       o.sequence.resume = true;
       return std::nullopt;
     }},
    {'\0', "--threads", nullptr, "N", "worker threads for the fast scan (default: all cores)",
     [](std::string_view v, RenderOptions& o) { return ReadThreads(v, &o.scan.threads); }},
    {'\0', "--arithmetic", nullptr, "double|deep|auto",
     "double = the documented double arithmetic; deep =\n"
     "perturbation against an MPFR reference, for views\n"
     "past double; auto (default) = double while every pixel\n"
     "step is at least 2^-42 of the largest edge, deep below",
     [](std::string_view v, RenderOptions& o) -> ValueError {
       o.given.arithmetic = true;
       if (v == "double") {
         o.settings.arithmetic = Arithmetic::kDouble;
       } else if (v == "deep") {
         o.settings.arithmetic = Arithmetic::kDeep;
       } else if (v == "auto") {
         o.settings.arithmetic = Arithmetic::kAuto;
       } else {
         return "must be double, deep or auto, got " + Quoted(v);
       }
       return std::nullopt;
     }},
    {'\0', "--kernel", nullptr, "plain|fast",
     "plain = the reference scan, for checking (default fast);\n"
     "in the deep arithmetic every pixel in MPFR (brute force)",
     [](std::string_view v, RenderOptions& o) { return ReadKernel(v, &o.scan.fast); }},
    {'o', "--output", nullptr, "FILE",
     "the picture to write: a name ending in .png or .bmp\n(any case)",
     [](std::string_view v, RenderOptions& o) { return ReadFileName(v, &o.outputFile); }},
    {'\0', "--format", nullptr, "png|bmp", "the picture's format, whatever the name's ending",
     ApplyFormat},
    {'q', "--quiet", nullptr, nullptr, "no progress display",
     [](std::string_view, RenderOptions& o) -> ValueError {
       o.quiet = true;
       return std::nullopt;
     }},
    {'h', "--help", nullptr, nullptr, "show this text and exit", nullptr},
    {'\0', "--version", nullptr, nullptr, "show the version and exit", nullptr},
};

// Sizes Scan::values so that each table row has exactly one slot.
constexpr std::size_t kOptionCount = sizeof kOptions / sizeof kOptions[0];

// Matches the whole name, dashes included, with no abbreviation: "--out" is not found, lands in
// the extras, and Suggestion offers --output.
const OptionSpec* FindLong(std::string_view name) {
  for (const OptionSpec& o : kOptions) {
    if (name == o.longName || (o.alias && name == o.alias)) return &o;
  }
  return nullptr;
}

const OptionSpec* FindShort(char name) {
  for (const OptionSpec& o : kOptions) {
    // The '\0' test keeps a NUL byte inside an argument from matching every row that has no short
    // name.
    if (o.shortName != '\0' && o.shortName == name) return &o;
  }
  return nullptr;
}

// Edits (insert, delete, replace, swap of neighbours) from a to b.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // A swap is only credited against the cell two rows and two columns back, so each pair of
      // characters is swapped at most once.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// The long option an unknown argument most likely meant, or "": one that
// begins with what was typed, or is at most two edits away from it.
std::string Suggestion(std::string_view arg) {
  // Only dash-led arguments can be mistyped options; a plain word gets no guess.
  if (arg.size() < 2 || arg[0] != '-') return "";
  // Strips every leading dash, so "-powr", "--powr" and "---powr" all compare as "powr"; an
  // argument of dashes only leaves an empty text.
  std::string_view typed =
      arg.substr(arg.find_first_not_of('-') == std::string_view::npos ? arg.size()
                                                                      : arg.find_first_not_of('-'));
  // Drops "=value", so "--powr=3" compares as "powr".
  typed = typed.substr(0, typed.find('='));
  // The 40-character cap bounds the size of the distance table; a single character is too short to
  // guess from.
  if (typed.size() < 2 || typed.size() > 40) return "";
  std::string best;
  // Starting at 3 accepts only distances of 0 to 2, and the strict comparison below keeps the
  // earliest row on a tie.
  std::size_t bestDistance = 3;
  for (const OptionSpec& o : kOptions) {
    for (const char* name : {o.longName, o.alias}) {
      if (!name) continue;
      const std::string_view bare = std::string_view(name).substr(2);
      std::size_t distance = EditDistance(typed, bare);
      // A strict prefix counts as one edit: "--sup" is 6 edits from "supersample" but becomes 1;
      // "--col" prefixes four names and the first row, --colors, wins the tie.
      if (bare.size() > typed.size() && bare.substr(0, typed.size()) == typed) distance = 1;
      if (distance < bestDistance) {
        bestDistance = distance;
        // The row's main name is suggested even when its alias was the closer match.
        best = o.longName;
      }
    }
  }
  return best;
}

// Returns the lowercased text from the last dot, dot included, if that dot lies after the last
// slash: "Pic.PNG" gives ".png", "a.tar.png" gives ".png", "dir.v2/pic" gives "".
std::string LowerExtension(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = name.substr(dot);
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext;
}

// How a value error names its option: "--power", "-o/--output".
std::string DisplayName(const OptionSpec& o) {
  std::string name;
  // Rows with a short name read "-o/--output"; others just their long name.
  if (o.shortName != '\0') name = std::string("-") + o.shortName + "/";
  return name + o.longName;
}

// Usage errors exit with status 2; the text names the program, the problem and the usage line, and
// ends with a newline.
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

// The arguments sorted by option, before any value is looked at.
struct Scan {
  // The value of each option given, by its index in kOptions.
  std::optional<std::string> values[kOptionCount];
  // The first mistake of form ("--mono: takes no value"), if any.
  std::optional<std::string> formError;
  // Arguments that are no option, in the order given.
  std::vector<std::string> extras;
  // How many of them came before "--" (only those can be mistyped options).
  std::size_t extrasBeforeEnd = 0;
  // Set by Given for the two rows without an apply; Parse tests help first, so "--version --help"
  // prints the help.
  bool help = false;
  bool version = false;

  void Given(const OptionSpec& o, std::string value) {
    // The row's index comes from pointer arithmetic, so o must be an element of kOptions itself,
    // as FindLong and FindShort return.
    std::optional<std::string>& slot = values[&o - kOptions];
    if (o.apply == nullptr) {
      (o.longName == std::string_view("--help") ? help : version) = true;
    } else if (slot && o.valueName) {
      FormError(std::string(o.longName) + ": given more than once");
    } else {
      slot = std::move(value);
    }
  }
  void FormError(std::string message) {
    // Only the first form error is kept; later ones are dropped.
    if (!formError) formError = std::move(message);
  }
};

Scan ScanArguments(const std::vector<std::string>& args) {
  Scan scan;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-", any argument not starting with '-', and everything after "--" are extras.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      scan.extras.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
      // Extras before this point are the only ones a mistyped option can explain.
      scan.extrasBeforeEnd = scan.extras.size();
    } else if (arg[1] == '-') {
      const std::size_t equals = arg.find('=');
      // With no '=', substr(0, npos) looks up the whole argument.
      const OptionSpec* o = FindLong(std::string_view(arg).substr(0, equals));
      if (!o) {
        // An unknown long option is not a form error; Parse reports it only after the values, with
        // a suggestion.
        scan.extras.push_back(arg);
      } else if (!o->valueName) {
        if (equals != std::string::npos) {
          scan.FormError(std::string(o->longName) + ": takes no value");
        } else {
          scan.Given(*o, "");
        }
      } else if (equals != std::string::npos) {
        scan.Given(*o, arg.substr(equals + 1));
      } else if (i + 1 < args.size()) {
        // The next argument is taken whatever it looks like, and i is advanced so it is not
        // scanned again.
        scan.Given(*o, args[++i]);
      } else {
        scan.FormError(std::string(o->longName) + ": a value is missing");
      }
    } else {
      // Short options, grouped: flags, then at most one that takes a value,
      // from the rest of the argument or from the next one.
      for (std::size_t k = 1; k < arg.size(); ++k) {
        const OptionSpec* o = FindShort(arg[k]);
        if (!o) {
          // The whole argument is reported, even if flags before the unknown letter were already
          // recorded: "-qx" records -q, then "-qx" becomes an extra.
          scan.extras.push_back(arg);
          break;
        }
        if (!o->valueName) {
          // "-q=..." is refused rather than read as three more short flags.
          if (k + 1 < arg.size() && arg[k + 1] == '=') {
            scan.FormError(std::string(o->longName) + ": takes no value");
            break;
          }
          scan.Given(*o, "");
          continue;
        }
        std::string value = arg.substr(k + 1);
        // One '=' is stripped, so "-o=x" and "-ox" both give "x".
        if (!value.empty() && value[0] == '=') value.erase(0, 1);
        // Any rest after the letter, even just "=", is the value; so "-o=" gives an empty value
        // instead of taking the next argument.
        if (k + 1 < arg.size()) {
          scan.Given(*o, value);
        } else if (i + 1 < args.size()) {
          scan.Given(*o, args[++i]);
        } else {
          scan.FormError(std::string(o->longName) + ": a value is missing");
        }
        // A value option ends the group: the rest of the argument was its value.
        break;
      }
    }
  }
  // Without "--", every extra came before the end of the options.
  if (!optionsEnded) scan.extrasBeforeEnd = scan.extras.size();
  return scan;
}

ParseResult Parse(const std::vector<std::string>& args) {
  const Scan scan = ScanArguments(args);
  // Help and version win over every other problem: "--help --mono=1" still prints the help.
  if (scan.help) return PrintAndExit(HelpText());
  if (scan.version) return PrintAndExit(VersionText() + "\n");
  if (scan.formError) return UsageFailure(*scan.formError);

  ParseResult result;
  RenderOptions& options = result.options;
  // Values in the order of the table (the order of --help); the first wrong
  // one is reported. The output file is checked last: a wrong value or a
  // stray argument explains a missing -o better than "required" does.
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    // Skips options not given and the two rows whose work was done during the scan.
    if (!scan.values[i] || kOptions[i].apply == nullptr) continue;
    // The first value error in table order ends the parse; later values are not read.
    if (ValueError e = kOptions[i].apply(*scan.values[i], options)) {
      return UsageFailure(DisplayName(kOptions[i]) + ": " + *e);
    }
  }
  if (!scan.extras.empty()) {
    const std::string& first = scan.extras.front();
    std::string message = "unknown option or extra argument: " + Quoted(first);
    // Extras before "--" come first in the list, so a positive count means the front one can be a
    // mistyped option.
    const std::string guess = scan.extrasBeforeEnd > 0 ? Suggestion(first) : "";
    if (!guess.empty()) {
      message += " (did you mean " + guess + "?)";
    }
    return UsageFailure(message);
  }
  // FindLong cannot return null here, since both names are rows of the table.
  const bool formatGiven = scan.values[&*FindLong("--format") - kOptions].has_value();
  // Without a picture the run must at least save a view file, or there is nothing to write.
  if (options.outputFile.empty()) {
    if (!scan.values[&*FindLong("--output") - kOptions] && options.saveViewFile.empty()) {
      return UsageFailure("-o/--output: the picture file to write is required");
    }
  } else if (!formatGiven) {
    const std::string ext = LowerExtension(options.outputFile);
    if (ext == ".png") {
      options.format = PictureFormat::kPng;
    } else if (ext == ".bmp") {
      options.format = PictureFormat::kBmp;
    } else {
      return UsageFailure("-o/--output: " + Quoted(options.outputFile) +
                          " ends in neither .png nor .bmp; name the picture FILE.png or "
                          "FILE.bmp, or choose with --format png or --format bmp");
    }
  }
  // These checks need the settled output name and format, so they come last.
  if (ValueError e = CheckPosterOptions(options)) return UsageFailure(*e);
  // Refuses a view file that would be the same file as the picture or as any frame of the
  // sequence.
  if (ValueError e = CheckOutputsDiffer(options)) return UsageFailure(*e);
  result.action = ParseResult::Action::kRender;
  result.exitCode = kExitOk;
  return result;
}

}  // namespace

std::string UsageLine() {
  return std::string("Usage: ") + kProgramName + " [options] -o FILE.png|FILE.bmp";
}

std::string VersionText() {
  return std::string(kProgramName) + " (Zelvar) " + kReleaseLabel;
}

// Per row: the short name if any, then the long name, then the alias.
std::vector<std::string> OptionNames() {
  std::vector<std::string> names;
  for (const OptionSpec& o : kOptions) {
    if (o.shortName != '\0') names.push_back(std::string("-") + o.shortName);
    names.push_back(o.longName);
    if (o.alias) names.push_back(o.alias);
  }
  return names;
}

// Each option's left part is padded to kColumn: "  -o, --output FILE" is 19 characters and gets 2
// spaces; a left part that leaves no room for a space ("  --colors FILE, --colours FILE") is
// followed by a line break and the description starts on the next line at that column.
std::string HelpText() {
  constexpr std::size_t kColumn = 21;  // where the descriptions begin
  std::string options;
  for (const OptionSpec& o : kOptions) {
    std::string left = "  ";
    if (o.shortName != '\0') left += std::string("-") + o.shortName + ", ";
    left += o.longName;
    if (o.valueName) left += std::string(" ") + o.valueName;
    if (o.alias)
      left += std::string(", ") + o.alias + (o.valueName ? std::string(" ") + o.valueName : "");
    std::string_view help = o.help;
    bool first = true;
    // Runs at least once, so an option with an empty help still gets its name line; each "\n" in
    // the help starts a continuation line indented to kColumn.
    while (!help.empty() || first) {
      const std::size_t end = help.find('\n');
      const std::string_view line = help.substr(0, end);
      // When no newline remains, the whole rest is consumed, which ends the loop.
      help.remove_prefix(end == std::string_view::npos ? help.size() : end + 1);
      if (first) {
        if (left.size() + 1 > kColumn) {
          options += left + "\n" + std::string(kColumn, ' ');
        } else {
          options += left + std::string(kColumn - left.size(), ' ');
        }
        first = false;
      } else {
        options += std::string(kColumn, ' ');
      }
      options += std::string(line) + "\n";
    }
  }
  // The "--" line is written by hand, not from the table, so its spacing must be kept in step with
  // kColumn.
  return UsageLine() +
         "\n"
         "\n"
         "Renders the escape-time picture of z <- z^n + C over a rectangle of the\n"
         "complex plane, exactly as the Zelvar window draws it, and writes it as a\n"
         "PNG file (truecolor, with the whole view stored in a text chunk named\n"
         "'zelvar', so --from can render it again) or as a 24-bit BMP file.\n"
         "\n"
         "Options:\n" +
         options +
         "  --                 end of the options\n"
         "\n"
         "Numbers are plain decimals (-1.255, 2.5e-3), read strictly: the whole value\n"
         "must be the number, with no blanks, hexadecimal, nan or inf, unlike the\n"
         "window's boxes, which read what they can.\n"
         "\n"
         "Render small, then again at poster size from the picture itself:\n"
         "  zelvar-render --size 640x480 -o view.png\n"
         "  zelvar-render --from view.png --size 8000x6000 -o poster.png\n"
         "\n"
         "Exit status: 0 done, 1 failure (colour file, view, memory, output file),\n"
         "2 wrong or missing option. On a failure no output file is written and an\n"
         "existing one is left as it was.\n";
}

// Only fields whose given flag is set are copied; every other field of the view keeps its stored
// value.
void ApplyGiven(const RenderSettings& from, const SettingsGiven& given, View* to) {
  if (given.real) {
    to->plane.realStart = from.realStart;
    to->plane.realEnd = from.realEnd;
  }
  if (given.imag) {
    to->plane.imagStart = from.imagStart;
    to->plane.imagEnd = from.imagEnd;
  }
  if (given.arithmetic) to->arithmetic = from.arithmetic;
  if (given.exponent) to->exponent = from.exponent;
  if (given.maxRepeat) to->maxRepeat = from.maxRepeat;
  if (given.size) {
    to->width = from.width;
    to->height = from.height;
  }
  if (given.colorFile) {
    // A colour file named on the command line replaces the stored colours.
    to->palette.fileName = from.colorFile;
    to->palette.words.clear();
  }
  // A colour file alone drops the stored palette source so the file's colours are used; with
  // --palette also given, the palette's source is set just below.
  if (given.colorFile && !given.palette) to->palette.source.clear();
  if (given.palette) {
    // A palette named on the command line replaces the stored colours.
    to->palette.source = from.palette;
    to->palette.words.clear();
  }
  if (given.coloring) to->smooth = from.smooth;
  // Copies the command line's value, which can only be true, since --mono never sets false.
  if (given.mono) to->palette.mono = from.mono;
  if (given.background) {
    to->palette.backgroundRed = from.backgroundRed;
    to->palette.backgroundGreen = from.backgroundGreen;
    to->palette.backgroundBlue = from.backgroundBlue;
  }
  if (given.julia) {
    to->julia = from.julia;
    to->juliaReal = from.juliaReal;
    to->juliaImag = from.juliaImag;
  }
}

// Any std::exception thrown while parsing becomes a kError result with status 1, not 2, so callers
// never see an exception escape.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  try {
    return Parse(args);
  } catch (const std::exception& e) {
    // Only running out of memory is expected here; it is still reported as a
    // message, never as an escaping exception, and as a failure rather than
    // a usage error.
    ParseResult r;
    r.action = ParseResult::Action::kError;
    r.exitCode = kExitFailure;
    r.text = std::string(kProgramName) + ": cannot read the command line: " + e.what() + "\n";
    return r;
  }
}

}  // namespace zelvar::cli
