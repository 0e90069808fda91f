/*
 * Tests for ParseCommandLine, which turns an argument list into a ParseResult: an action (render,
 * print or error), an exit code, message text, and the parsed options. Error cases compare either
 * the whole message or its first line. That first line is the program name, then the option and
 * the reason, and the usage line and a pointer to --help follow it. Render cases check that each
 * option lands in its field of RenderSettings, the scan settings, the output and view files, the
 * picture format and the given flags, and that ApplyGiven copies only the given fields into a
 * View. Help cases check that HelpText names every entry of OptionNames and that each of those
 * names is accepted as an option.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelvar::cli {
namespace {

using Args = std::vector<std::string>;
using Action = ParseResult::Action;

// Every usage error: exit 2, the first line names the option and the reason,
// and the usage line follows.
TEST(ParseCommandLine, UsageErrorsNameTheOption) {
  // Each case is an argument list paired with the exact reason that must follow the program name;
  // the loop below adds the prefix and the trailing usage lines.
  struct Case {
    Args args;
    const char* firstLine;  // the whole first line of the message
  };
  // These cases pin down several rules. Any unknown argument is reported before a missing -o, as
  // the lone '--frobnicate' shows. 'nan' and 'inf' are refused as numbers even though strtod would
  // read them. A leading space, as in '0, 1', is refused. A value that looks like an option
  // ('--power -o') is still taken as the value. A lone '-o' is reported under its long name,
  // --output.
  const Case cases[] = {
      {{"--real", "1", "-o", "x.bmp"}, "--real: expected two numbers A,B, got '1'"},
      {{"--real", "1,2,3", "-o", "x.bmp"}, "--real: expected two numbers A,B, got '1,2,3'"},
      {{"--real", "a,b", "-o", "x.bmp"}, "--real: 'a' is not a number"},
      {{"--real", "1,b", "-o", "x.bmp"}, "--real: 'b' is not a number"},
      {{"--real", "1,", "-o", "x.bmp"}, "--real: '' is not a number"},
      {{"--real", "1e400,0", "-o", "x.bmp"}, "--real: '1e400' is out of the range of a double"},
      {{"--real", "nan,0", "-o", "x.bmp"}, "--real: 'nan' is not a number"},
      {{"--real", "0,inf", "-o", "x.bmp"}, "--real: 'inf' is not a number"},
      {{"--real", "1.5x,2", "-o", "x.bmp"}, "--real: '1.5x' is not a number"},
      {{"--imag", "0.1", "-o", "x.bmp"}, "--imag: expected two numbers A,B, got '0.1'"},
      {{"--imag", "0, 1", "-o", "x.bmp"}, "--imag: ' 1' is not a number"},
      {{"--real", "1e400,0", "-o", "x.bmp"}, "--real: '1e400' is out of the range of a double"},
      {{"--arithmetic", "fast", "-o", "x.bmp"},
       "--arithmetic: must be double, deep or auto, got 'fast'"},
      {{"--power", "5", "-o", "x.bmp"}, "--power: must be 2, 3, 4 or 6, got '5'"},
      {{"--power", "2.0", "-o", "x.bmp"}, "--power: must be 2, 3, 4 or 6, got '2.0'"},
      {{"--power", "", "-o", "x.bmp"}, "--power: must be 2, 3, 4 or 6, got ''"},
      {{"--power", "-o", "x.bmp"}, "--power: must be 2, 3, 4 or 6, got '-o'"},
      {{"--frobnicate"}, "unknown option or extra argument: '--frobnicate'"},
      {{"--max-repeat", "0", "-o", "x.bmp"},
       "--max-repeat: must be a whole number from 1 to 2147483647, got '0'"},
      {{"--max-repeat", "2147483648", "-o", "x.bmp"},
       "--max-repeat: must be a whole number from 1 to 2147483647, got '2147483648'"},
      {{"--max-repeat", "-511", "-o", "x.bmp"},
       "--max-repeat: must be a whole number from 1 to 2147483647, got '-511'"},
      {{"--max-repeat", "1e3", "-o", "x.bmp"},
       "--max-repeat: must be a whole number from 1 to 2147483647, got '1e3'"},
      {{"--max-repeat", "99999999999999999999", "-o", "x.bmp"},
       "--max-repeat: must be a whole number from 1 to 2147483647, got '99999999999999999999'"},
      {{"--size", "0x10", "-o", "x.bmp"},
       "--size: expected WxH, each a whole number from 1 to 1000000, got '0x10'"},
      {{"--size", "32769x1", "-o", "x.bmp"},
       "--size: a BMP picture is at most 32768 pixels a side; larger pictures are written as PNG"},
      {{"--size", "1x32769", "-o", "x.bmp"},
       "--size: a BMP picture is at most 32768 pixels a side; larger pictures are written as PNG"},
      {{"--size", "1000001x1", "-o", "x.png"},
       "--size: expected WxH, each a whole number from 1 to 1000000, got '1000001x1'"},
      {{"--size", "10x", "-o", "x.bmp"},
       "--size: expected WxH, each a whole number from 1 to 1000000, got '10x'"},
      {{"--size", "10*10", "-o", "x.bmp"},
       "--size: expected WxH, each a whole number from 1 to 1000000, got '10*10'"},
      {{"--size", "10x10x10", "-o", "x.bmp"},
       "--size: expected WxH, each a whole number from 1 to 1000000, got '10x10x10'"},
      {{"--size", "-10x10", "-o", "x.bmp"},
       "--size: expected WxH, each a whole number from 1 to 1000000, got '-10x10'"},
      {{"--background", "256,0,0", "-o", "x.bmp"},
       "--background: expected R,G,B, each a whole number from 0 to 255, got '256,0,0'"},
      {{"--background", "1,2", "-o", "x.bmp"},
       "--background: expected R,G,B, each a whole number from 0 to 255, got '1,2'"},
      {{"--background", "0,0,-1", "-o", "x.bmp"},
       "--background: expected R,G,B, each a whole number from 0 to 255, got '0,0,-1'"},
      {{"--background", "1.5,0,0", "-o", "x.bmp"},
       "--background: expected R,G,B, each a whole number from 0 to 255, got '1.5,0,0'"},
      {{"--threads", "0", "-o", "x.bmp"},
       "--threads: must be a whole number from 1 to 1024, got '0'"},
      {{"--threads", "-1", "-o", "x.bmp"},
       "--threads: must be a whole number from 1 to 1024, got '-1'"},
      {{"--threads", "abc", "-o", "x.bmp"},
       "--threads: must be a whole number from 1 to 1024, got 'abc'"},
      {{"--kernel", "avx", "-o", "x.bmp"}, "--kernel: must be plain or fast, got 'avx'"},
      {{"--kernel", "Fast", "-o", "x.bmp"}, "--kernel: must be plain or fast, got 'Fast'"},
      {{"--colors", "", "-o", "x.bmp"}, "--colors: the file name is empty"},
      {{"--mono=0", "-o", "x.bmp"}, "--mono: takes no value"},
      {{}, "-o/--output: the picture file to write is required"},
      {{"--power", "3"}, "-o/--output: the picture file to write is required"},
      {{"-o", ""}, "-o/--output: the file name is empty"},
      {{"-o"}, "--output: a value is missing"},
      {{"-o", "a.bmp", "-o", "b.bmp"}, "--output: given more than once"},
      {{"--power", "2", "--power", "3", "-o", "x.bmp"}, "--power: given more than once"},
      {{"--real"}, "--real: a value is missing"},
      {{"--frobnicate", "-o", "x.bmp"}, "unknown option or extra argument: '--frobnicate'"},
      {{"-o", "x.bmp", "extra.bmp"}, "unknown option or extra argument: 'extra.bmp'"},
      {{"-x", "-o", "x.bmp"}, "unknown option or extra argument: '-x'"},
  };
  // Every case must fail the same way: the error action, the usage exit code, and a message built
  // to one fixed layout.
  for (const Case& c : cases) {
    std::string joined;
    // Each argument is quoted so that an empty argument shows as '' in the failure trace; joined
    // is used only as that trace.
    for (const std::string& a : c.args) joined += " '" + a + "'";
    const ParseResult r = ParseCommandLine(c.args);
    EXPECT_EQ(r.action, Action::kError) << joined;
    EXPECT_EQ(r.exitCode, kExitUsage) << joined;
    // For '--power 5' the text must be "zelvar-render: --power: must be 2, 3, 4 or 6, got '5'\n",
    // then the usage line, then the --help hint, which ends in a newline.
    EXPECT_EQ(r.text, std::string("zelvar-render: ") + c.firstLine + "\n" + UsageLine() +
                          "\nRun 'zelvar-render --help' for the list of options.\n")
        << joined;
  }
}

// With nothing but -o, the settings must equal a RenderSettings that SetDefaults filled in, which
// relies on RenderSettings comparing with ==.
TEST(ParseCommandLine, DefaultsAreTheWindowsDefaults) {
  const ParseResult r = ParseCommandLine({"-o", "out.bmp"});
  ASSERT_EQ(r.action, Action::kRender) << r.text;
  // The window starts from SetDefaults, whose values settings_test checks.
  RenderSettings defaults;
  // SetDefaults fills the object in place rather than returning a new one.
  SetDefaults(defaults);
  EXPECT_EQ(r.options.settings, defaults);
  // The fast kernel is the default; only '--kernel plain' clears it.
  EXPECT_TRUE(r.options.scan.fast);
  EXPECT_EQ(r.options.scan.threads, 0);  // one per processor
  EXPECT_FALSE(r.options.quiet);
  EXPECT_EQ(r.options.outputFile, "out.bmp");
}

// Every option in one run, mixing a separate value, the '--imag=' form, and signs on both bounds
// ('-1.5' and '+1.5').
TEST(ParseCommandLine, EveryOptionReachesItsField) {
  // '1x32768' is the largest side a BMP accepts; 32769 is refused among the usage errors. 'pal/my
  // colors.dat' is one argument, so the space stays in the file name.
  const ParseResult r = ParseCommandLine({"--real",
                                          "-2.5,1.5",
                                          "--imag=-1.5,+1.5",
                                          "--power",
                                          "6",
                                          "--max-repeat",
                                          "255",
                                          "--size",
                                          "1x32768",
                                          "--colors",
                                          "pal/my colors.dat",
                                          "--mono",
                                          "--background",
                                          "100,20,30",
                                          "--threads",
                                          "3",
                                          "--kernel",
                                          "plain",
                                          "--output",
                                          "dir/pic.bmp",
                                          "-q"});
  ASSERT_EQ(r.action, Action::kRender) << r.text;
  const RenderSettings& s = r.options.settings;
  // Exact comparison is sound here because -2.5, 1.5 and -1.5 are exactly representable as
  // doubles.
  EXPECT_EQ(s.realStart, -2.5);
  EXPECT_EQ(s.realEnd, 1.5);
  EXPECT_EQ(s.imagStart, -1.5);
  EXPECT_EQ(s.imagEnd, 1.5);
  EXPECT_EQ(s.exponent, 6);
  EXPECT_EQ(s.maxRepeat, 255);
  EXPECT_EQ(s.width, 1);
  EXPECT_EQ(s.height, 32768);
  EXPECT_EQ(s.colorFile, "pal/my colors.dat");
  EXPECT_TRUE(s.mono);
  EXPECT_EQ(s.backgroundRed, 100);
  EXPECT_EQ(s.backgroundGreen, 20);
  EXPECT_EQ(s.backgroundBlue, 30);
  // The grey of --mono comes from red alone.
  EXPECT_EQ(EffectiveBackground(s), PackColor(100, 100, 100));
  // '--kernel plain' turns the fast flag off, and '--threads 3' replaces the default of 0.
  EXPECT_FALSE(r.options.scan.fast);
  EXPECT_EQ(r.options.scan.threads, 3);
  EXPECT_EQ(r.options.outputFile, "dir/pic.bmp");
  EXPECT_TRUE(r.options.quiet);
}

// Strict decimal parsing: each bound must be the correctly rounded double of its text.
TEST(ParseCommandLine, NumbersAreCorrectlyRoundedDecimals) {
  // 0.1 + 0.2 is not 0.3 in doubles; each bound must be the nearest double
  // to the decimal text, not a sum or a scaled integer.
  const ParseResult r = ParseCommandLine(
      {"--real", "0.3,-1.2550000000000001", "--imag", "1e-5,2.5E3", "-o", "x.bmp"});
  ASSERT_EQ(r.action, Action::kRender) << r.text;
  // The literal 0.3 compiles to the nearest double to 0.3, so equality holds only if the parser
  // rounds the same way.
  EXPECT_EQ(r.options.settings.realStart, 0.3);
  EXPECT_EQ(r.options.settings.realEnd, -1.2550000000000001);
  EXPECT_EQ(r.options.settings.imagStart, 1e-5);
  // '2.5E3' shows that an upper-case exponent is accepted and read as 2500.
  EXPECT_EQ(r.options.settings.imagEnd, 2500.0);
}

TEST(ParseCommandLine, AcceptedValuesOfTheChoiceOptions) {
  // Only these four exponents are valid; std::stoi turns each text back into the number it should
  // parse to.
  for (const char* power : {"2", "3", "4", "6"}) {
    const ParseResult r = ParseCommandLine({"--power", power, "-o", "x.bmp"});
    ASSERT_EQ(r.action, Action::kRender) << power;
    EXPECT_EQ(r.options.settings.exponent, std::stoi(power));
  }
  // Any repetition limit from 1 to 2,147,483,647, the deepest.
  for (const int limit : {1, 2, 255, 256, 511, 512, 4096, 100000, 1000000, 1048575, 2147483647}) {
    // Each limit is passed as its decimal text from std::to_string, so the parser sees exactly the
    // form a user would type.
    const ParseResult r = ParseCommandLine({"--max-repeat", std::to_string(limit), "-o", "x.bmp"});
    ASSERT_EQ(r.action, Action::kRender) << limit;
    EXPECT_EQ(r.options.settings.maxRepeat, limit);
  }
  // '7X9' shows that the separator may be upper case; '32768x1' is the widest BMP the -o name
  // 'x.bmp' allows.
  for (const char* size : {"1x1", "32768x1", "640x480", "7X9"}) {
    EXPECT_EQ(ParseCommandLine({"--size", size, "-o", "x.bmp"}).action, Action::kRender) << size;
  }
  for (const char* bg : {"0,0,0", "255,255,255", "0,128,255"}) {
    EXPECT_EQ(ParseCommandLine({"--background", bg, "-o", "x.bmp"}).action, Action::kRender) << bg;
  }
  // 1024 is the top of the --threads range, given together with '--kernel fast'.
  const ParseResult fast =
      ParseCommandLine({"--kernel", "fast", "--threads", "1024", "-o", "x.bmp"});
  ASSERT_EQ(fast.action, Action::kRender);
  EXPECT_TRUE(fast.options.scan.fast);
  EXPECT_EQ(fast.options.scan.threads, 1024);
}

// --help wins even after -o and even after an invalid value such as '--power 5', which would
// otherwise be a usage error: the help text is printed and the exit status is 0.
TEST(ParseCommandLine, HelpAndVersionArePrintedWithExitZero) {
  for (const Args& args : {Args{"--help"}, Args{"-h"}, Args{"-o", "x.bmp", "--help"},
                           Args{"--power", "5", "--help"}}) {
    const ParseResult r = ParseCommandLine(args);
    EXPECT_EQ(r.action, Action::kPrint);
    EXPECT_EQ(r.exitCode, kExitOk);
    EXPECT_EQ(r.text, HelpText());
  }
  const ParseResult v = ParseCommandLine({"--version"});
  EXPECT_EQ(v.action, Action::kPrint);
  EXPECT_EQ(v.exitCode, kExitOk);
  // The version text is compared whole, trailing newline included.
  EXPECT_EQ(v.text, "zelvar-render (Zelvar) 1.3E\n");
}

TEST(ParseCommandLine, HelpListsEveryOption) {
  const std::string help = HelpText();
  // rfind starting at position 0 can only match at the start, so this checks that the help begins
  // with the usage line followed by a newline.
  EXPECT_EQ(help.rfind(UsageLine() + "\n", 0), 0u);
  for (const char* option :
       {"--real A,B", "--imag A,B", "--power N", "--max-repeat N", "--size WxH", "--colors FILE",
        "--mono", "--background R,G,B", "--threads N", "--kernel plain|fast", "-o, --output FILE",
        "-q, --quiet", "-h, --help", "--version"}) {
    // Each option must appear with its value placeholder, and the short forms must appear as
    // 'short, long'.
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

// Odd argument lists, each with what it must do: the action, the exit
// status, and the first line of the message (for an error) or the output
// file (for a render). No message quotes text that was not typed.
TEST(ParseCommandLine, OddArgumentsGetTheirAnswer) {
  // Case for arguments that may render, print or fail. firstLineOrOutput is compared with the
  // output file for a render and with the message's first line for an error; it is not checked for
  // a print.
  struct Case {
    Args args;
    Action action;
    int exitCode;
    std::string firstLineOrOutput;
  };
  // A one-character string holding a NUL byte; std::string("\0") would be empty, because the const
  // char* constructor stops at the NUL.
  const std::string nul("\0", 1);
  // These cases show the rules. '--' ends option parsing, so anything after it is an extra
  // argument. A value may be attached ('-oa.png', '-o=a.png'), and '-o=' gives an empty name.
  // Flags may be grouped ('-qo a.png'). A value starting with '-' is taken as given. '-oq' names
  // the file 'q'. Outside text is escaped (NUL shows as \x00) and cut at kQuotedTextLimit
  // characters followed by '...'. -h or --version wins over a later error.
  const Case cases[] = {
      {{"--"}, Action::kError, 2, "-o/--output: the picture file to write is required"},
      {{"-o", "x.png", "--"}, Action::kRender, 0, "x.png"},
      {{"--", "-o", "x.png"}, Action::kError, 2, "unknown option or extra argument: '-o'"},
      {{"-o", "x.png", "--", "--help"},
       Action::kError,
       2,
       "unknown option or extra argument: '--help'"},
      {{"-"}, Action::kError, 2, "unknown option or extra argument: '-'"},
      {{"--="}, Action::kError, 2, "unknown option or extra argument: '--='"},
      {{"="}, Action::kError, 2, "unknown option or extra argument: '='"},
      {{"-o="}, Action::kError, 2, "-o/--output: the file name is empty"},
      {{"-o=a.png"}, Action::kRender, 0, "a.png"},
      {{"-oa.png"}, Action::kRender, 0, "a.png"},
      {{"-qo", "a.png"}, Action::kRender, 0, "a.png"},
      {{"-o", "-q.png"}, Action::kRender, 0, "-q.png"},
      // Outside text in a message is printable, and cut short when long.
      {{nul}, Action::kError, 2, "unknown option or extra argument: '\\x00'"},
      {{"--real=", "-o", "x.bmp"}, Action::kError, 2, "--real: expected two numbers A,B, got ''"},
      {{"-q=1"}, Action::kError, 2, "--quiet: takes no value"},
      {{"--quiet=yes", "-o", "x.png"}, Action::kError, 2, "--quiet: takes no value"},
      {{"-qx", "-o", "x.png"}, Action::kError, 2, "unknown option or extra argument: '-qx'"},
      {{"---o", "x"}, Action::kError, 2, "unknown option or extra argument: '---o'"},
      {{"-oq"},
       Action::kError,
       2,
       "-o/--output: 'q' ends in neither .png nor .bmp; name the picture FILE.png or FILE.bmp, "
       "or choose with --format png or --format bmp"},
      {{std::string(10000, '-')},
       Action::kError,
       2,
       "unknown option or extra argument: '" + std::string(kQuotedTextLimit, '-') + "...'"},
      {{"--size", std::string(5000, '9') + "x1", "-o", "x.png"},
       Action::kError,
       2,
       "--size: expected WxH, each a whole number from 1 to 1000000, got '" +
           std::string(kQuotedTextLimit, '9') + "...'"},
      {{"-q", "-q", "-o", "x.png"}, Action::kRender, 0, "x.png"},
      {{"-h", "--frobnicate"}, Action::kPrint, 0, ""},
      {{"--version", "-o"}, Action::kPrint, 0, ""},
  };
  for (const Case& c : cases) {
    std::string joined;
    // Each argument is cut to 40 characters so that the 10000-character cases do not flood the
    // failure trace.
    for (const std::string& a : c.args) joined += " '" + a.substr(0, 40) + "'";
    const ParseResult r = ParseCommandLine(c.args);
    EXPECT_EQ(r.action, c.action) << joined;
    EXPECT_EQ(r.exitCode, c.exitCode) << joined;
    if (c.action == Action::kRender) {
      EXPECT_EQ(r.options.outputFile, c.firstLineOrOutput) << joined;
    } else if (c.action == Action::kError) {
      // If the text has no newline, find returns npos and substr keeps the whole text.
      EXPECT_EQ(r.text.substr(0, r.text.find('\n')), "zelvar-render: " + c.firstLineOrOutput)
          << joined;
    }
  }
}

// --colours is an alias: it fills the same field and the same given flag as --colors.
TEST(ParseCommandLine, ColoursIsTheSameOptionAsColors) {
  const ParseResult r = ParseCommandLine({"--colours", "pal.dat", "-o", "x.png"});
  ASSERT_EQ(r.action, Action::kRender) << r.text;
  EXPECT_EQ(r.options.settings.colorFile, "pal.dat");
  EXPECT_TRUE(r.options.given.colorFile);
  // The alias and the original count as one option, so the second occurrence is 'given more than
  // once', and it is reported under the name --colors.
  const ParseResult twice = ParseCommandLine({"--colours=a", "--colors", "b", "-o", "x.png"});
  EXPECT_EQ(twice.text.substr(0, twice.text.find('\n')),
            "zelvar-render: --colors: given more than once");
}

TEST(ParseCommandLine, UnknownOptionsCloseToAKnownOneSayWhichWasMeant) {
  // Cases show when a suggestion is made. A misspelling ('--szie'), a cut-short name ('--max'), a
  // single dash ('-power') and a name with an attached value ('--colurs=a.dat') all get one. Text
  // far from every option, like '--frobnicate' or 'picture.png', gets none.
  const std::pair<const char*, const char*> cases[] = {
      {"--color", "unknown option or extra argument: '--color' (did you mean --colors?)"},
      {"--colurs=a.dat",
       "unknown option or extra argument: '--colurs=a.dat' (did you mean --colors?)"},
      {"--szie", "unknown option or extra argument: '--szie' (did you mean --size?)"},
      {"--max", "unknown option or extra argument: '--max' (did you mean --max-repeat?)"},
      {"-power", "unknown option or extra argument: '-power' (did you mean --power?)"},
      {"--ouput", "unknown option or extra argument: '--ouput' (did you mean --output?)"},
      {"--frobnicate", "unknown option or extra argument: '--frobnicate'"},
      {"picture.png", "unknown option or extra argument: 'picture.png'"},
  };
  for (const auto& [arg, message] : cases) {
    // A valid -o follows each argument, so the stray argument is the only fault in the list.
    const ParseResult r = ParseCommandLine({arg, "-o", "x.png"});
    EXPECT_EQ(r.exitCode, kExitUsage);
    EXPECT_EQ(r.text.substr(0, r.text.find('\n')), std::string("zelvar-render: ") + message);
  }
}

TEST(ParseCommandLine, FormatComesFromTheNameOrFromFormat) {
  struct Case {
    Args args;
    PictureFormat format;
  };
  // The extension is matched without regard to case, and only at the end of the last path part. An
  // explicit --format overrides the extension, whichever way round they disagree.
  const Case cases[] = {
      {{"-o", "a.png"}, PictureFormat::kPng},
      {{"-o", "dir.v1/A.PNG"}, PictureFormat::kPng},
      {{"-o", "a.bmp"}, PictureFormat::kBmp},
      {{"-o", "a.Bmp"}, PictureFormat::kBmp},
      {{"-o", "a.jpg", "--format", "png"}, PictureFormat::kPng},
      {{"-o", "a.png", "--format", "bmp"}, PictureFormat::kBmp},
      {{"-o", "noextension", "--format=bmp"}, PictureFormat::kBmp},
  };
  for (const Case& c : cases) {
    const ParseResult r = ParseCommandLine(c.args);
    ASSERT_EQ(r.action, Action::kRender) << r.text;
    // c.args[1] is the -o value in every case, because -o comes first in each list.
    EXPECT_EQ(r.options.format, c.format) << c.args[1];
  }
  // Each name is refused because no .png or .bmp ends the last path part: one has the wrong
  // extension, two have the extension only in a folder name, and one has text after '.png'.
  for (const Args& args : {Args{"-o", "a.jpg"}, Args{"-o", "dir.png/a"}, Args{"-o", "a.png.x"},
                           Args{"-o", ".png.d/x"}}) {
    const ParseResult r = ParseCommandLine(args);
    EXPECT_EQ(r.exitCode, kExitUsage) << args[1];
    EXPECT_EQ(r.text.substr(0, r.text.find('\n')),
              "zelvar-render: -o/--output: '" + args[1] +
                  "' ends in neither .png nor .bmp; name the picture FILE.png or FILE.bmp, or "
                  "choose with --format png or --format bmp");
  }
  // An unknown --format value is its own usage error, even when the -o name would have chosen PNG.
  const ParseResult bad = ParseCommandLine({"--format", "jpg", "-o", "a.png"});
  EXPECT_EQ(bad.text.substr(0, bad.text.find('\n')),
            "zelvar-render: --format: must be png or bmp, got 'jpg'");
}

TEST(ParseCommandLine, FromAndSaveViewAndWhatWasGiven) {
  const ParseResult r = ParseCommandLine(
      {"--from", "old.png", "--size", "80x60", "--mono", "--save-view", "v.txt", "-o", "new.png"});
  ASSERT_EQ(r.action, Action::kRender) << r.text;
  EXPECT_EQ(r.options.fromFile, "old.png");
  EXPECT_EQ(r.options.saveViewFile, "v.txt");
  const SettingsGiven& g = r.options.given;
  EXPECT_TRUE(g.size && g.mono);
  // The given flags are set only for options that were typed, so ApplyGiven leaves the others
  // alone.
  EXPECT_FALSE(g.real || g.imag || g.exponent || g.maxRepeat || g.colorFile || g.background);
  // Only the view file: no picture, so no -o needed.
  const ParseResult viewOnly = ParseCommandLine({"--power", "3", "--save-view", "v.txt"});
  ASSERT_EQ(viewOnly.action, Action::kRender) << viewOnly.text;
  // With no -o, the output file stays empty.
  EXPECT_EQ(viewOnly.options.outputFile, "");
  // ApplyGiven copies exactly the given fields.
  View stored;
  // stored is seeded with values so the test can see which fields ApplyGiven overwrites: realStart
  // was not given, so its 7 must survive, while width 5 must become 80 from '--size 80x60'.
  stored.plane.realStart = 7;
  stored.width = 5;
  // ApplyGiven writes through the View pointer; the settings and given flags are only read.
  ApplyGiven(r.options.settings, g, &stored);
  EXPECT_EQ(stored.plane.realStart, 7);
  EXPECT_EQ(stored.width, 80);
  EXPECT_EQ(stored.height, 60);
  EXPECT_TRUE(stored.palette.mono);
}

TEST(ParseCommandLine, HelpShowsEveryOptionOfTheTableAndHowNumbersAreRead) {
  const std::string help = HelpText();
  for (const std::string& name : OptionNames()) {
    // A name must be followed by a space or a comma in the help, which matches both '--mono ' and
    // the '-o, --output' form.
    EXPECT_TRUE(help.find(" " + name + " ") != std::string::npos ||
                help.find(" " + name + ",") != std::string::npos)
        << name;
    // Every name is accepted as an option (none falls through as unknown).
    const ParseResult r = ParseCommandLine({name});
    EXPECT_EQ(r.text.find("unknown option"), std::string::npos) << name << ": " << r.text;
  }
  // Beyond the options, the help must explain how numbers are read and the PNG and BMP limits, and
  // give an example of --from with --size.
  for (const char* text :
       {"--colours FILE", "--from PICTURE.png|VIEWFILE", "--save-view FILE", "--format png|bmp",
        "plain decimals", "read strictly", "PNG", "BMP", "--from view.png --size 8000x6000"}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace zelvar::cli
