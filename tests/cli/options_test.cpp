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
  struct Case {
    Args args;
    const char* firstLine;  // the whole first line of the message
  };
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
      {{"--power", "5", "-o", "x.bmp"}, "--power: must be 2, 3, 4 or 6, got '5'"},
      {{"--power", "2.0", "-o", "x.bmp"}, "--power: must be 2, 3, 4 or 6, got '2.0'"},
      {{"--power", "", "-o", "x.bmp"}, "--power: must be 2, 3, 4 or 6, got ''"},
      {{"--power", "-o", "x.bmp"}, "--power: must be 2, 3, 4 or 6, got '-o'"},
      {{"--frobnicate"}, "unknown option or extra argument: '--frobnicate'"},
      {{"--max-repeat", "512", "-o", "x.bmp"}, "--max-repeat: must be 511 or 255, got '512'"},
      {{"--max-repeat", "256", "-o", "x.bmp"}, "--max-repeat: must be 511 or 255, got '256'"},
      {{"--size", "0x10", "-o", "x.bmp"},
       "--size: expected WxH, each a whole number from 1 to 32768, got '0x10'"},
      {{"--size", "32769x1", "-o", "x.bmp"},
       "--size: expected WxH, each a whole number from 1 to 32768, got '32769x1'"},
      {{"--size", "1x32769", "-o", "x.bmp"},
       "--size: expected WxH, each a whole number from 1 to 32768, got '1x32769'"},
      {{"--size", "10x", "-o", "x.bmp"},
       "--size: expected WxH, each a whole number from 1 to 32768, got '10x'"},
      {{"--size", "10*10", "-o", "x.bmp"},
       "--size: expected WxH, each a whole number from 1 to 32768, got '10*10'"},
      {{"--size", "10x10x10", "-o", "x.bmp"},
       "--size: expected WxH, each a whole number from 1 to 32768, got '10x10x10'"},
      {{"--size", "-10x10", "-o", "x.bmp"},
       "--size: expected WxH, each a whole number from 1 to 32768, got '-10x10'"},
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
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += " '" + a + "'";
    const ParseResult r = ParseCommandLine(c.args);
    EXPECT_EQ(r.action, Action::kError) << joined;
    EXPECT_EQ(r.exitCode, kExitUsage) << joined;
    EXPECT_EQ(r.text, std::string("zelvar-render: ") + c.firstLine + "\n" + UsageLine() +
                          "\nRun 'zelvar-render --help' for the list of options.\n")
        << joined;
  }
}

TEST(ParseCommandLine, DefaultsAreTheWindowsDefaults) {
  const ParseResult r = ParseCommandLine({"-o", "out.bmp"});
  ASSERT_EQ(r.action, Action::kRender) << r.text;
  // The window starts from SetDefaults, whose values settings_test checks.
  RenderSettings defaults;
  SetDefaults(defaults);
  EXPECT_EQ(r.options.settings, defaults);
  EXPECT_TRUE(r.options.scan.fast);
  EXPECT_EQ(r.options.scan.threads, 0);  // one per processor
  EXPECT_FALSE(r.options.quiet);
  EXPECT_EQ(r.options.outputFile, "out.bmp");
}

TEST(ParseCommandLine, EveryOptionReachesItsField) {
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
  EXPECT_FALSE(r.options.scan.fast);
  EXPECT_EQ(r.options.scan.threads, 3);
  EXPECT_EQ(r.options.outputFile, "dir/pic.bmp");
  EXPECT_TRUE(r.options.quiet);
}

TEST(ParseCommandLine, NumbersAreCorrectlyRoundedDecimals) {
  // 0.1 + 0.2 is not 0.3 in doubles; each bound must be the nearest double
  // to the decimal text, not a sum or a scaled integer.
  const ParseResult r =
      ParseCommandLine({"--real", "0.3,-1.2550000000000001", "--imag", "1e-5,2.5E3", "-o", "x.bmp"});
  ASSERT_EQ(r.action, Action::kRender) << r.text;
  EXPECT_EQ(r.options.settings.realStart, 0.3);
  EXPECT_EQ(r.options.settings.realEnd, -1.2550000000000001);
  EXPECT_EQ(r.options.settings.imagStart, 1e-5);
  EXPECT_EQ(r.options.settings.imagEnd, 2500.0);
}

TEST(ParseCommandLine, AcceptedValuesOfTheChoiceOptions) {
  for (const char* power : {"2", "3", "4", "6"}) {
    const ParseResult r = ParseCommandLine({"--power", power, "-o", "x.bmp"});
    ASSERT_EQ(r.action, Action::kRender) << power;
    EXPECT_EQ(r.options.settings.exponent, std::stoi(power));
  }
  for (const char* size : {"1x1", "32768x1", "640x480", "7X9"}) {
    EXPECT_EQ(ParseCommandLine({"--size", size, "-o", "x.bmp"}).action, Action::kRender) << size;
  }
  for (const char* bg : {"0,0,0", "255,255,255", "0,128,255"}) {
    EXPECT_EQ(ParseCommandLine({"--background", bg, "-o", "x.bmp"}).action, Action::kRender) << bg;
  }
  const ParseResult fast = ParseCommandLine({"--kernel", "fast", "--threads", "1024", "-o", "x.bmp"});
  ASSERT_EQ(fast.action, Action::kRender);
  EXPECT_TRUE(fast.options.scan.fast);
  EXPECT_EQ(fast.options.scan.threads, 1024);
}

TEST(ParseCommandLine, HelpAndVersionArePrintedWithExitZero) {
  for (const Args& args :
       {Args{"--help"}, Args{"-h"}, Args{"-o", "x", "--help"}, Args{"--power", "5", "--help"}}) {
    const ParseResult r = ParseCommandLine(args);
    EXPECT_EQ(r.action, Action::kPrint);
    EXPECT_EQ(r.exitCode, kExitOk);
    EXPECT_EQ(r.text, HelpText());
  }
  const ParseResult v = ParseCommandLine({"--version"});
  EXPECT_EQ(v.action, Action::kPrint);
  EXPECT_EQ(v.exitCode, kExitOk);
  EXPECT_EQ(v.text, "zelvar-render (Zelvar) 1.3E\n");
}

TEST(ParseCommandLine, HelpListsEveryOption) {
  const std::string help = HelpText();
  EXPECT_EQ(help.rfind(UsageLine() + "\n", 0), 0u);
  for (const char* option :
       {"--real A,B", "--imag A,B", "--power N", "--max-repeat N", "--size WxH", "--colors FILE",
        "--mono", "--background R,G,B", "--threads N", "--kernel plain|fast", "-o, --output FILE",
        "-q, --quiet", "-h, --help", "--version"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

TEST(ParseCommandLine, SurvivesOddArguments) {
  // Anything at all gives an answer, never an exception or a crash.
  const Args odd[] = {{"--"},
                      {"-"},
                      {"--="},
                      {"="},
                      {"-o="},
                      {std::string("\0", 1)},
                      {"--real=", "-o", "x.bmp"},
                      {"-q=1"},
                      {"---o", "x"},
                      {"-oq"},
                      {std::string(10000, '-')},
                      {"--size", std::string(5000, '9') + "x1"}};
  for (const Args& args : odd) {
    const ParseResult r = ParseCommandLine(args);
    EXPECT_FALSE(r.text.empty() && r.action != Action::kRender);
  }
}

}  // namespace
}  // namespace zelvar::cli
