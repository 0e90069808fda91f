// zelvar-render run as a user runs it: exit status, messages, and the
// picture it writes compared pixel by pixel with the core's own result.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/terminal_host.h"
#include "cli_test_support.h"
#include "support/bmp_reader.h"

namespace zelvar::testing {
namespace {

using Args = std::vector<std::string>;

// Compares the BMP file with the reference picture of the settings.
void ExpectPicture(const std::string& file, const RenderSettings& s) {
  // ReadBmp puts its reason in error, and the assertion prints it when the file cannot be read. A
  // wrong size stops the check before any pixel outside the picture is asked for.
  BmpImage image;
  std::string error;
  ASSERT_TRUE(ReadBmp(file, &image, &error)) << error;
  ASSERT_EQ(image.width, s.width);
  ASSERT_EQ(image.height, s.height);
  // ReferencePicture renders the same settings in process, so every field left unset keeps its
  // RenderSettings default and must agree with what the binary uses when no option is given.
  const Canvas expected = ReferencePicture(s);
  int differences = 0;
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      // ++differences runs only when a pixel differs, and only the first five differing pixels are
      // reported. With 300 wrong pixels, five failures are printed and then differences is 300.
      if (image.at(x, y) != expected.Pixel(x, y) && ++differences <= 5) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << image.at(x, y) << ", expected "
                      << expected.Pixel(x, y);
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST(RenderBinary, VersionAndHelpGoToStandardOutput) {
  ScratchDir dir;
  const ProcessResult v = RunRenderBinary(dir.path(), {"--version"});
  EXPECT_EQ(v.exitCode, 0);
  EXPECT_EQ(v.out, "zelvar-render (Zelvar) 1.3E\n");
  EXPECT_EQ(v.err, "");
  const ProcessResult h = RunRenderBinary(dir.path(), {"--help"});
  EXPECT_EQ(h.exitCode, 0);
  EXPECT_EQ(h.out, cli::HelpText());
  EXPECT_EQ(h.err, "");
  // Neither --version nor --help may create any file in the working directory.
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

TEST(RenderBinary, UsageErrorsExitWithTwoAndWriteNothing) {
  ScratchDir dir;
  struct Case {
    Args args;
    const char* firstLine;
  };
  // One case for each kind of usage error: a bad value, a single number where a pair is needed, no
  // -o at all, and an unknown argument. The empty list shows that -o is required even when nothing
  // else is given.
  const Case cases[] = {
      {{"--power", "5", "-o", "out.bmp"}, "zelvar-render: --power: must be 2, 3, 4 or 6, got '5'"},
      {{"--real", "-1.255", "-o", "out.bmp"},
       "zelvar-render: --real: expected two numbers A,B, got '-1.255'"},
      {{}, "zelvar-render: -o/--output: the picture file to write is required"},
      {{"--nope", "-o", "out.bmp"}, "zelvar-render: unknown option or extra argument: '--nope'"},
  };
  for (const Case& c : cases) {
    const ProcessResult r = RunRenderBinary(dir.path(), c.args);
    EXPECT_EQ(r.exitCode, 2) << c.firstLine;
    EXPECT_EQ(r.out, "");
    // Only stderr's first line must match exactly, and the usage synopsis may come anywhere after
    // it. With no newline, find gives npos and substr keeps the whole text.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.firstLine);
    EXPECT_NE(r.err.find("\nUsage: zelvar-render [options] -o FILE.png|FILE.bmp\n"),
              std::string::npos)
        << r.err;
  }
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

TEST(RenderBinary, MissingColourFileFailsAndLeavesTheOutputAlone) {
  ScratchDir dir;
  // No COLOR.DAT in the directory: the default name is missing.
  ProcessResult r = RunRenderBinary(dir.path(), {"--size", "8x6", "-o", "out.bmp"});
  // Exit 1 is a failure while running, kept apart from the 2 of usage errors.
  EXPECT_EQ(r.exitCode, 1);
  // rfind starting at 0 can match only at position 0, so this checks that the message begins with
  // the program's name.
  EXPECT_EQ(r.err.rfind("zelvar-render: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("COLOR.DAT"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Usage:"), std::string::npos) << "not a usage error: " << r.err;
  EXPECT_TRUE(ListDir(dir.path()).empty()) << "no output file and no temporary file";

  // An existing output is left byte for byte as it was.
  const std::string precious = "not a picture, but precious\n";
  WriteBytes(dir / "out.bmp", precious);
  // The named colour file does not exist, so the run fails after out.bmp is already in place.
  r = RunRenderBinary(dir.path(), {"--size", "8x6", "--colors", "gone.dat", "-o", "out.bmp"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("gone.dat"), std::string::npos) << r.err;
  EXPECT_EQ(ReadBytes(dir / "out.bmp"), precious);
  // Only the old file remains, so no temporary file is left beside it.
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"out.bmp"});
}

TEST(RenderBinary, ShortColourFileFailsAndNamesIt) {
  ScratchDir dir;
  // A colour file of only three fields must be refused by name, and the run must create nothing,
  // so only the colour file stays.
  WriteBytes(dir / "short.dat", "7C00,3E0,1F\n");
  const ProcessResult r =
      RunRenderBinary(dir.path(), {"--size", "8x6", "--colors", "short.dat", "-o", "out.bmp"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("short.dat"), std::string::npos) << r.err;
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"short.dat"});
}

TEST(RenderBinary, UnwritableOutputFailsBeforeRendering) {
  ScratchDir dir;
  struct Case {
    std::string output;
    const char* reason;
  };
  // A regular file used as a folder in a path gives the Not a directory case.
  WriteBytes(dir / "plain-file", "x");
  const Case cases[] = {
      {"no/such/dir/out.bmp", "No such file or directory"},
      {".", "Is a directory"},
      {"plain-file/out.bmp", "Not a directory"},
  };
  for (const Case& c : cases) {
    // With --mono no colour file is read, so the output path is the only thing that can fail.
    const ProcessResult r =
        RunRenderBinary(dir.path(), {"--mono", "--size", "8x6", "--format", "bmp", "-o", c.output});
    EXPECT_EQ(r.exitCode, 1) << c.output;
    // The whole of stderr is this one line, with no usage text after it.
    EXPECT_EQ(r.err, "zelvar-render: " + c.output + ": " + c.reason + "\n");
  }
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"plain-file"});
}

TEST(RenderBinary, CanvasTooBigForMemoryFailsCleanly) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit and AddressSanitizer's shadow memory do not mix";
#endif
  ScratchDir dir;
  const std::string precious = "old picture";
  WriteBytes(dir / "big.bmp", precious);
  // 32768 x 32768 needs 3 GiB; the process may have 1 GiB.
  const ProcessResult r =
      RunRenderBinary(dir.path(), {"--mono", "--size", "32768x32768", "-o", "big.bmp"},
                      /*errOnTerminal=*/false, rlim_t{1} << 30);
  // Running out of memory is a failure while running, not a usage error. The message names the
  // size, and the old big.bmp stays byte for byte.
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.err.rfind("zelvar-render: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("32768 x 32768"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("memory"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Usage:"), std::string::npos) << r.err;
  EXPECT_EQ(ReadBytes(dir / "big.bmp"), precious);
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"big.bmp"});
}

TEST(RenderBinary, ColourRenderMatchesTheCore) {
  ScratchDir dir;
  const ProcessResult r = RunRenderBinary(
      dir.path(), {"--size", "64x48", "--colors", FixtureColors(), "-o", "out.bmp"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "") << "no progress display when standard error is not a terminal";
  // Only the size and the colour file are set. Every other field keeps its RenderSettings default,
  // as the binary does when given no option.
  RenderSettings s;
  s.width = 64;
  s.height = 48;
  s.colorFile = FixtureColors();
  ExpectPicture(dir / "out.bmp", s);
}

TEST(RenderBinary, DefaultColourFileIsReadFromTheCurrentDirectory) {
  ScratchDir dir;
  WriteBytes(dir / "COLOR.DAT", ReadBytes(FixtureColors()));
  const ProcessResult byDefault = RunRenderBinary(dir.path(), {"--size", "40x30", "-o", "a.bmp"});
  ASSERT_EQ(byDefault.exitCode, 0) << byDefault.err;
  const ProcessResult named =
      RunRenderBinary(dir.path(), {"--size", "40x30", "--colors", FixtureColors(), "-o", "b.bmp"});
  ASSERT_EQ(named.exitCode, 0) << named.err;
  // The default COLOR.DAT and the same bytes named with --colors must give identical files.
  EXPECT_EQ(ReadBytes(dir / "a.bmp"), ReadBytes(dir / "b.bmp"));
}

TEST(RenderBinary, MonoRenderWithBackgroundMatchesTheCore) {
  ScratchDir dir;
  // 37 columns: rows of 111 bytes, padded in the file.
  const ProcessResult r = RunRenderBinary(
      dir.path(), {"--mono", "--background", "100,20,30", "--size", "37x23", "--max-repeat", "255",
                   "--real", "-1.255,-1.253", "--imag", "0.0237,0.0257", "-q", "-o", "grey.bmp"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  RenderSettings s;
  s.width = 37;
  s.height = 23;
  s.maxRepeat = 255;
  s.mono = true;
  s.backgroundRed = 100;
  s.backgroundGreen = 20;
  s.backgroundBlue = 30;
  ExpectPicture(dir / "grey.bmp", s);
  // Pixel (0, 0) of the default view never escapes: it shows the grey from red.
  BmpImage image;
  std::string error;
  ASSERT_TRUE(ReadBmp(dir / "grey.bmp", &image, &error)) << error;
  EXPECT_EQ(image.at(0, 0), PackColor(100, 100, 100));
}

TEST(RenderBinary, PlainAndFastKernelsWriteIdenticalFiles) {
  ScratchDir dir;
  // Every view here is in colour, so each run reads the fixture file. The views cover powers,
  // mirrored ranges and limits from 1 to 100000.
  const Args views[] = {
      {"--size", "96x64"},
      {"--size", "61x47", "--max-repeat", "255"},
      {"--size", "80x60", "--power", "3", "--real", "-2.5,1.5", "--imag", "-1.5,1.5"},
      {"--size", "80x60", "--power", "4", "--real", "-1.5,1.5", "--imag", "1.5,-1.5"},
      {"--size", "80x60", "--power", "6", "--real", "1.5,-1.5", "--imag", "-1.5,1.5"},
      // Any repetition limit: the table of limits, on a view with the set's edge.
      {"--size", "40x30", "--max-repeat", "1", "--real", "-2.5,1.5", "--imag", "-1.5,1.5"},
      {"--size", "40x30", "--max-repeat", "2", "--real", "-2.5,1.5", "--imag", "-1.5,1.5"},
      {"--size", "40x30", "--max-repeat", "256", "--real", "-2.5,1.5", "--imag", "-1.5,1.5"},
      {"--size", "40x30", "--max-repeat", "512", "--real", "-2.5,1.5", "--imag", "-1.5,1.5"},
      {"--size", "40x30", "--max-repeat", "4096", "--power", "3"},
      {"--size", "40x30", "--max-repeat", "100000", "--real", "-0.7454,-0.7452", "--imag",
       "0.1129,0.11305"},
  };
  for (const Args& view : views) {
    std::vector<std::string> names;
    for (const char* kernel : {"plain", "fast"}) {
      for (const char* threads : {"1", "2", "5"}) {
        // The plain kernel runs only on one thread. names then holds plain1.bmp, fast1.bmp,
        // fast2.bmp and fast5.bmp, in that order.
        if (std::string(kernel) == "plain" && std::string(threads) != "1") continue;
        Args args = view;
        const std::string name = std::string(kernel) + threads + ".bmp";
        args.insert(args.end(), {"--colors", FixtureColors(), "--kernel", kernel, "--threads",
                                 threads, "-o", name});
        const ProcessResult r = RunRenderBinary(dir.path(), args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        names.push_back(name);
      }
    }
    // names[0] is the plain single-thread file. The emptiness check keeps two failed reads from
    // comparing equal.
    const std::string plain = ReadBytes(dir / names[0]);
    ASSERT_FALSE(plain.empty());
    for (std::size_t i = 1; i < names.size(); ++i) {
      // Using == inside EXPECT_TRUE keeps gtest from printing both whole files on failure. view[1]
      // is the size, which tells the views apart.
      EXPECT_TRUE(ReadBytes(dir / names[i]) == plain) << names[i] << " differs, view " << view[1];
    }
  }
}

TEST(RenderBinary, LimitsBeyond511ColourAsTheCoreDoes) {
  ScratchDir dir;
  for (const char* limit : {"512", "4096", "100000"}) {
    const ProcessResult r = RunRenderBinary(
        dir.path(), {"--size", "48x36", "--colors", FixtureColors(), "--max-repeat", limit,
                     "--real", "-0.7454,-0.7452", "--imag", "0.1129,0.11305", "-o", "deep.bmp"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    RenderSettings s;
    s.width = 48;
    s.height = 36;
    // stoi gives the reference the same limit the binary parsed from the argument.
    s.maxRepeat = std::stoi(limit);
    s.realStart = -0.7454;
    s.realEnd = -0.7452;
    s.imagStart = 0.1129;
    s.imagEnd = 0.11305;
    s.colorFile = FixtureColors();
    ExpectPicture(dir / "deep.bmp", s);
  }
}

TEST(RenderBinary, OnePixelPicture) {
  ScratchDir dir;
  // Both kernels write the same file in turn, and each result is checked before the next run
  // overwrites it.
  for (const char* kernel : {"plain", "fast"}) {
    const ProcessResult r =
        RunRenderBinary(dir.path(), {"--size", "1x1", "--colors", FixtureColors(), "--real", "3,4",
                                     "--kernel", kernel, "-o", "one.bmp"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    RenderSettings s;
    s.width = 1;
    s.height = 1;
    s.realStart = 3;  // escapes at once: slot 0 of the colour table
    s.realEnd = 4;
    s.colorFile = FixtureColors();
    ExpectPicture(dir / "one.bmp", s);
  }
}

TEST(RenderBinary, ProgressLineOnATerminalOnly) {
  ScratchDir dir;
  const Args args = {"--mono", "--size", "50x20", "--kernel", "plain", "-o", "p.bmp"};
  // errOnTerminal makes stderr appear to be a terminal, which is the only case in which the
  // progress line is drawn.
  const ProcessResult shown = RunRenderBinary(dir.path(), args, /*errOnTerminal=*/true);
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  // Redrawn with carriage returns, ending at 100 % on its own line.
  EXPECT_EQ(shown.err.rfind("\r[", 0), 0u) << shown.err;
  // The last redraw starts at the last carriage return followed by a bracket.
  const std::size_t last = shown.err.rfind("\r[");
  const std::string lastLine = shown.err.substr(last);
  // The length covers \r[ (2), the full bar of # (kBarWidth), ] and a space (2), and 100% with its
  // space (5). For a bar of width w that is w + 9 characters.
  EXPECT_EQ(lastLine.substr(0, 2 + cli::kBarWidth + 2 + 5),
            "\r[" + std::string(cli::kBarWidth, '#') + "] 100% ")
      << lastLine;
  EXPECT_EQ(shown.err.substr(shown.err.size() - 2), "\r\n");  // the terminal's line end
  // There is one newline in all, because every redraw before the end goes back with a carriage
  // return alone.
  EXPECT_EQ(std::count(shown.err.begin(), shown.err.end(), '\n'), 1);

  Args quiet = args;
  quiet.push_back("--quiet");
  const ProcessResult hidden = RunRenderBinary(dir.path(), quiet, /*errOnTerminal=*/true);
  ASSERT_EQ(hidden.exitCode, 0);
  // --quiet hides the line even on a terminal, but the picture is still written in full.
  EXPECT_EQ(hidden.err, "");
  // 50 pixels of 3 bytes make 150 bytes a row, padded to 152, a multiple of 4. Twenty such rows
  // follow a 54-byte header.
  EXPECT_EQ(ReadBytes(dir / "p.bmp").size(), 54u + 152u * 20u);
}

}  // namespace
}  // namespace zelvar::testing
