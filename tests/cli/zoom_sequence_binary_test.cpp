// Zoom sequences run as a user runs them: each frame is the picture of the
// view the sequence gives it, and renders again alone from its own file;
// frame ranges and --resume give one run's files; wrong sequence options
// are usage errors naming the option; a disk that fills up mid-sequence
// leaves the finished frames whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "canvas/png_file.h"
#include "cli_test_support.h"
#include "core/view_text.h"
#include "core/zoom_sequence.h"
#include "support/child_process.h"
#include "support/mount_namespace.h"

namespace zelvar::testing {
namespace {

using Args = std::vector<std::string>;

Args With(Args a, const Args& more) {
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

// A short sequence from the whole set towards a point on its edge, with a
// factor whose powers are not exact.
const Args kSequence = {"--size",   "48x35",    "--colors",      FixtureColors(),
                        "--power",  "3",        "--real",        "-1.5,1.5",
                        "--imag",   "1.2,-1.2", "--zoom-to",     "-0.2,0.7",
                        "--frames", "5",        "--zoom-factor", "0.6"};

std::string Frame(int k) {
  char name[32];
  std::snprintf(name, sizeof name, "f%03d.png", k);
  return name;
}

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

TEST(ZoomSequenceRun, EachFrameIsTheRenderOfItsView) {
  ScratchDir dir;
  const ProcessResult run = RunRenderBinary(dir.path(), With(kSequence, {"-o", "f%03d.png"}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ListDir(dir.path()).size(), 5u);

  // The README's rule, worked here and not through the program's code:
  // scale_k is k rounded products of 1 by the factor, and each edge is
  // point + (edge of frame 0 - point) * scale_k. The factor's third power
  // differs from pow's, so a scale taken from pow shows in frame 3.
  double scale = 1;
  for (int k = 0; k < 3; ++k) scale = scale * 0.6;
  ASSERT_NE(scale, std::pow(0.6, 3));
  scale = 1;
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    // The stored view is the one the rule gives frame k, bit for bit.
    View stored;
    ASSERT_TRUE(LoadView(dir / Frame(k), &stored).ok());
    RenderSettings expected;
    expected.realStart = -0.2 + (-1.5 - -0.2) * scale;
    expected.realEnd = -0.2 + (1.5 - -0.2) * scale;
    expected.imagStart = 0.7 + (1.2 - 0.7) * scale;
    expected.imagEnd = 0.7 + (-1.2 - 0.7) * scale;
    scale = scale * 0.6;
    EXPECT_EQ(stored.plane.realStart, expected.realStart);
    EXPECT_EQ(stored.plane.realEnd, expected.realEnd);
    EXPECT_EQ(stored.plane.imagStart, expected.imagStart);
    EXPECT_EQ(stored.plane.imagEnd, expected.imagEnd);
    EXPECT_EQ(stored.exponent, 3);
    // A single render of that view, from the frame itself and from the
    // numbers on the command line, is the same file.
    ASSERT_EQ(RunRenderBinary(dir.path(), {"--from", Frame(k), "-o", "alone.png"}).exitCode, 0);
    EXPECT_EQ(ReadBytes(dir / "alone.png"), ReadBytes(dir / Frame(k)));
    char real[80], imag[80];
    std::snprintf(real, sizeof real, "%.17g,%.17g", expected.realStart, expected.realEnd);
    std::snprintf(imag, sizeof imag, "%.17g,%.17g", expected.imagStart, expected.imagEnd);
    ASSERT_EQ(
        RunRenderBinary(dir.path(), {"--size", "48x35", "--colors", FixtureColors(), "--power", "3",
                                     "--real", real, "--imag", imag, "-o", "numbers.png"})
            .exitCode,
        0);
    EXPECT_EQ(ReadBytes(dir / "numbers.png"), ReadBytes(dir / Frame(k)));
  }
}

TEST(ZoomSequenceRun, RangesAndResumeGiveOneRunsFiles) {
  ScratchDir one, split;
  ASSERT_EQ(RunRenderBinary(one.path(), With(kSequence, {"-o", "f%03d.png"})).exitCode, 0);
  for (const char* range : {"3:4", "0:0", "1:2"}) {
    ASSERT_EQ(
        RunRenderBinary(split.path(), With(kSequence, {"--frame-range", range, "-o", "f%03d.png"}))
            .exitCode,
        0);
  }
  ASSERT_EQ(ListDir(split.path()), ListDir(one.path()));
  for (int k = 0; k < 5; ++k) EXPECT_EQ(ReadBytes(split / Frame(k)), ReadBytes(one / Frame(k)));

  // An interrupted run: frame 1 missing, frame 2 cut short, frame 3 a frame
  // of another sequence. --resume redoes exactly those.
  ASSERT_EQ(unlink((split / Frame(1)).c_str()), 0);
  const std::string two = ReadBytes(one / Frame(2));
  ASSERT_TRUE(WriteBytes(split / Frame(2), two.substr(0, two.size() / 2)));
  ASSERT_TRUE(WriteBytes(split / Frame(3), ReadBytes(one / Frame(4))));
  const ino_t kept0 = InodeOf(split / Frame(0));
  const ino_t kept4 = InodeOf(split / Frame(4));
  ASSERT_EQ(
      RunRenderBinary(split.path(), With(kSequence, {"--resume", "-o", "f%03d.png"})).exitCode, 0);
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(ReadBytes(split / Frame(k)), ReadBytes(one / Frame(k))) << k;
  EXPECT_EQ(InodeOf(split / Frame(0)), kept0);  // skipped, not rewritten
  EXPECT_EQ(InodeOf(split / Frame(4)), kept4);
}

// A frame whose view and end are sound but whose image data is damaged (a
// flipped bit in the middle of the file: its image data) is written again.
TEST(ZoomSequenceRun, ResumeRedoesAFrameWithDamagedImageData) {
  ScratchDir dir;
  const Args frames = With(kSequence, {"--frame-range", "0:1", "-o", "f%03d.png"});
  ASSERT_EQ(RunRenderBinary(dir.path(), frames).exitCode, 0);
  const std::string sound = ReadBytes(dir / Frame(1));
  std::string damaged = sound;
  damaged[damaged.size() - 100] ^= 0x10;
  ASSERT_TRUE(WriteBytes(dir / Frame(1), damaged));
  const ino_t kept = InodeOf(dir / Frame(0));
  ASSERT_EQ(RunRenderBinary(dir.path(), With({"--resume"}, frames)).exitCode, 0);
  EXPECT_EQ(ReadBytes(dir / Frame(1)), sound);
  EXPECT_EQ(InodeOf(dir / Frame(0)), kept);
}

TEST(ZoomSequenceRun, WrongSequenceOptionsAreUsageErrors) {
  struct Case {
    Args args;
    const char* firstLine;
  };
  const Args seq = {"--zoom-to", "0,0", "--frames", "3", "--zoom-factor", "0.5"};
  const Case cases[] = {
      {With(seq, {"-o", "frame.png"}),
       "-o/--output: 'frame.png' needs exactly one frame number such as %05d"},
      {With(seq, {"-o", "f%d-%d.png"}),
       "-o/--output: 'f%d-%d.png' needs exactly one frame number such as %05d"},
      {With(seq, {"-o", "f%s.png"}), "-o/--output: 'f%s.png' has a % that is not a frame number"},
      {With(seq, {"-o", "f%d.bmp"}), "-o/--output: the frames of a sequence are PNG pictures"},
      {{"--zoom-to", "0,0", "--frames", "3", "--zoom-factor", "0", "-o", "f%d.png"},
       "--zoom-factor: must be a number above 0 (below 1 zooms in), got '0'"},
      {{"--zoom-to", "0,0", "--frames", "3", "--zoom-factor", "-0.5", "-o", "f%d.png"},
       "--zoom-factor: must be a number above 0 (below 1 zooms in), got '-0.5'"},
      {{"--zoom-to", "0,0", "--frames", "0", "--zoom-factor", "0.5", "-o", "f%d.png"},
       "--frames: must be a whole number of frames from 1 to 1000000, got '0'"},
      {{"--zoom-to", "0,0", "--frames", "-4", "--zoom-factor", "0.5", "-o", "f%d.png"},
       "--frames: must be a whole number of frames from 1 to 1000000, got '-4'"},
      {{"--zoom-to", "0,0", "--zoom-factor", "0.5", "-o", "f%d.png"},
       "--frames: required with --zoom-to"},
      {{"--zoom-to", "0,0", "--frames", "3", "-o", "f%d.png"},
       "--zoom-factor: required with --zoom-to"},
      {With(seq, {"--frame-range", "2:1", "-o", "f%d.png"}),
       "--frame-range: expected A:B, frame numbers from 0 with A <= B, got '2:1'"},
      {With(seq, {"--frame-range", "1:3", "-o", "f%d.png"}),
       "--frame-range: the sequence has frames 0 to 2, got frame 3"},
      {{"--frames", "3", "-o", "f%d.png"}, "--frames: only with --zoom-to"},
      {{"--resume", "-o", "f.png"}, "--resume: only with --zoom-to"},
      {{"--zoom-to", "0", "--frames", "3", "--zoom-factor", "0.5", "-o", "f%d.png"},
       "--zoom-to: expected two numbers A,B, got '0'"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    const ProcessResult r = RunRenderBinary(dir.path(), c.args);
    EXPECT_EQ(r.exitCode, 2) << c.firstLine;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), std::string("zelvar-render: ") + c.firstLine);
  }
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{});
}

// A sequence of which some frame leaves what can be drawn (an edge that
// overflows zooming out; zooming in goes on in the deep arithmetic) is a
// usage error naming the first such frame, whichever frames the run
// renders, and nothing is written.
TEST(ZoomSequenceRun, FramesBeyondTheArithmeticAreRefusedBeforeAnyIsWritten) {
  const Args small = {"--mono", "--size", "8x6", "-o", "f%d.png"};
  // Zooming out by 2 from the default view overflows after about a thousand frames.
  ZoomSequence doubling;
  doubling.start.width = 8;
  doubling.start.height = 6;
  doubling.frames = 1100;
  doubling.factor = 2;
  const int overflow = FirstUnusableFrame(doubling);
  ASSERT_GT(overflow, 1000);
  const struct {
    Args args;
    std::string start;  // the first line's beginning, after "zelvar-render: "
    const char* plane;  // in the first line
  } cases[] = {
      {{"--zoom-to", "0,0", "--zoom-factor", "1e300", "--frames", "3"},
       "--zoom-factor: frame 2 of the sequence leaves the range",
       "(real -inf,-inf, imag inf,inf at 8x6 pixels)"},
      {{"--zoom-to", "0,0", "--zoom-factor", "1e300", "--frames", "3", "--frame-range", "0:0"},
       "--zoom-factor: frame 2 of the sequence leaves the range",
       "(real -inf,-inf, imag inf,inf at 8x6 pixels)"},
      {{"--real", "1,1", "--zoom-to", "0,0", "--zoom-factor", "0.5", "--frames", "2"},
       "--zoom-to: frame 0, the starting view, (real 1,1,",
       "has no width or height"},
      {{"--zoom-to", "0,0", "--zoom-factor", "2", "--frames", "1100"},
       "--zoom-factor: frame " + std::to_string(overflow) + " of the sequence leaves the range",
       "-inf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    ScratchDir dir;
    const ProcessResult r = RunRenderBinary(dir.path(), With(small, c.args));
    EXPECT_EQ(r.exitCode, 2);
    const std::string first = r.err.substr(0, r.err.find('\n'));
    EXPECT_TRUE(first.starts_with("zelvar-render: " + c.start)) << first;
    EXPECT_NE(first.find(c.plane), std::string::npos) << first;
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{});
  }
}

// -o is a pattern, not a file: each frame's own name is what is checked,
// frame by frame. A folder per frame works; a file named like the pattern
// is no frame and stays alone; a frame whose name cannot be written stops
// the run there, naming it, with the frames before it whole.
TEST(ZoomSequenceRun, EachFramesOwnNameIsChecked) {
  const Args seq = {"--mono",   "--size", "8x6",           "--zoom-to", "0,0",
                    "--frames", "2",      "--zoom-factor", "0.5"};
  const struct {
    const char* what;
    std::vector<std::string> folders;
    const char* fifo;  // a FIFO made first, or nullptr
    const char* pattern;
    int exitCode;
    const char* err;
    std::vector<std::string> frames;  // written, as regular files
  } cases[] = {
      {"a folder per frame", {"d0", "d1"}, nullptr, "d%d/f.png", 0, "", {"d0/f.png", "d1/f.png"}},
      {"a FIFO named like the pattern", {}, "f%d.png", "f%d.png", 0, "", {"f0.png", "f1.png"}},
      {"a frame's folder missing",
       {"d0"},
       nullptr,
       "d%d/f.png",
       1,
       "zelvar-render: d1/f.png: No such file or directory\n",
       {"d0/f.png"}},
      {"a FIFO named like a frame",
       {},
       "f1.png",
       "f%d.png",
       1,
       "zelvar-render: f1.png: not a regular file\n",
       {"f0.png"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    for (const std::string& f : c.folders) ASSERT_EQ(mkdir((dir / f).c_str(), 0755), 0);
    if (c.fifo) {
      ASSERT_EQ(mkfifo((dir / c.fifo).c_str(), 0644), 0);
    }
    const ProcessResult r = RunRenderBinary(dir.path(), With(seq, {"-o", c.pattern}));
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.err, c.err);
    for (const std::string& frame : c.frames) {
      struct stat st {};
      ASSERT_EQ(stat((dir / frame).c_str(), &st), 0) << frame;
      EXPECT_TRUE(S_ISREG(st.st_mode)) << frame;
      std::string stored;
      EXPECT_TRUE(ReadPngViewTextFile(dir / frame, &stored).ok()) << frame;
    }
    if (c.fifo) {
      struct stat st {};
      ASSERT_EQ(lstat((dir / c.fifo).c_str(), &st), 0);
      EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
  }
}

// A disk that fills up part-way through: a small tmpfs, mounted in a
// child's own mount namespace. The run fails with the full frame's name and
// the reason; every frame before it is whole and equal to a run with room.
TEST(ZoomSequenceRun, FullDiskKeepsTheFinishedFrames) {
  ScratchDir dir;
  const Args sequence = {"--size",   "160x120", "--colors",      FixtureColors(), "--real",
                         "-2.5,1.5", "--imag",  "-1.5,1.5",      "--zoom-to",     "-0.7435,0.1314",
                         "--frames", "12",      "--zoom-factor", "0.8",           "-o",
                         "f%03d.png"};
  ASSERT_TRUE(RunRenderBinary(dir.path(), {}).exitCode == 2);  // the binary runs
  const std::string roomy = dir / "roomy";
  const std::string mnt = dir / "mnt";
  ASSERT_EQ(mkdir(roomy.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(mnt.c_str(), 0755), 0);
  ASSERT_EQ(RunRenderBinary(roomy, sequence).exitCode, 0);

  const ChildOutcome outcome = RunInChild([&]() -> std::string {
    if (std::string why = zelvar::test::EnterPrivateMountNamespace(); !why.empty())
      return kChildSkip + why;
    if (mount("zelvar-test", mnt.c_str(), "tmpfs", 0, "size=48k") != 0) {
      return kChildSkip + std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    }
    const ProcessResult r = RunRenderBinary(mnt, sequence);
    std::string report = "exit " + std::to_string(r.exitCode) + "\n" + r.err;
    for (const std::string& name : ListDir(mnt)) {
      report +=
          name + (ReadBytes(mnt + "/" + name) == ReadBytes(roomy + "/" + name) ? " whole\n"
                                                                               : " differs\n");
    }
    return report;
  });
  ASSERT_TRUE(outcome.completed) << outcome.report;
  if (outcome.report.starts_with(kChildSkip)) GTEST_SKIP() << outcome.report;
  // Some frames fit, then one did not.
  const std::string& report = outcome.report;
  ASSERT_TRUE(report.starts_with("exit 1\nzelvar-render: f0")) << report;
  const std::size_t nameEnd = report.find(": No space left on device\n");
  ASSERT_NE(nameEnd, std::string::npos) << report;
  const std::string failed = report.substr(std::strlen("exit 1\nzelvar-render: "),
                                           nameEnd - std::strlen("exit 1\nzelvar-render: "));
  std::string expected = "exit 1\nzelvar-render: " + failed + ": No space left on device\n";
  for (int k = 0; Frame(k) < failed; ++k) expected += Frame(k) + " whole\n";
  EXPECT_EQ(report, expected);
  EXPECT_NE(failed, Frame(0)) << "no frame fitted; make the tmpfs larger";
}

}  // namespace
}  // namespace zelvar::testing
