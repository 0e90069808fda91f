#include "cli/render_command.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "base/save_test_support.h"
#include "cli_test_support.h"
#include "support/bmp_reader.h"

namespace zelvar::cli {
namespace {

using zelvar::testing::ListDir;
using zelvar::testing::ScratchDir;

TEST(CheckOutputPath, RefusesWhatCannotBeWritten) {
  ScratchDir dir;
  zelvar::testing::WriteBytes(dir / "file", "x");
  struct Case {
    std::string path;
    std::string message;  // empty: accepted
  };
  const Case cases[] = {
      {dir / "new.bmp", ""},
      {dir / "file", ""},  // replacing an existing file is fine
      {dir.path(), dir.path() + ": Is a directory"},
      {dir / "missing/new.bmp", dir / "missing/new.bmp" + ": No such file or directory"},
      {dir / "file/new.bmp", dir / "file/new.bmp" + ": Not a directory"},
      // The real reason, never a missing folder guessed from a failed look.
      // A name too long to read whole is shown by its start and its end.
      {dir / std::string(PATH_MAX, 'd') + "/new.bmp",
       (dir / std::string(PATH_MAX, 'd')).substr(0, 300) + "..." + std::string(92, 'd') +
           "/new.bmp: File name too long"},
      {dir / std::string(NAME_MAX + 1, 'n'),
       dir / std::string(NAME_MAX + 1, 'n') + ": File name too long"},
  };
  for (const Case& c : cases) {
    const Status s = CheckOutputPath(c.path);
    EXPECT_EQ(s.ok(), c.message.empty()) << c.path;
    EXPECT_EQ(s.message(), c.message);
  }
}

// What an ordinary user may write: the early check refuses only what the
// save would refuse, so a file the user may write in a folder the user may
// not write passes (the save writes it in place). Run as nobody, as root's
// checks ignore permission bits.
TEST(CheckOutputPath, RefusesOnlyWhatTheSaveWouldRefuse) {
  ScratchDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "locked").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "open").c_str(), 0755), 0);
  ASSERT_EQ(chmod((dir / "open").c_str(), 0777), 0);
  for (const char* name : {"locked/mine.png", "locked/theirs.png", "open/theirs.png"}) {
    ASSERT_TRUE(zelvar::testing::WriteBytes(dir / name, "old"));
  }
  zelvar::testing::GiveTo(dir / "locked/mine.png", zelvar::testing::kNobody);
  const std::string report = zelvar::testing::AsNobody([&] {
    std::string lines;
    for (const char* name : {"locked/mine.png", "locked/new.png", "locked/theirs.png",
                             "open/theirs.png", "open/new.png"}) {
      lines += std::string(name) + " -> " + CheckOutputPath(dir / name).message() + "\n";
    }
    return lines;
  });
  if (report.starts_with(zelvar::testing::kChildSkip)) GTEST_SKIP() << report;
  const std::string denied = ": Permission denied\n";
  EXPECT_EQ(report,
            "locked/mine.png -> \n"
            "locked/new.png -> " +
                dir / "locked/new.png" + denied + "locked/theirs.png -> " +
                dir / "locked/theirs.png" + denied + "open/theirs.png -> " +
                dir / "open/theirs.png" + denied + "open/new.png -> \n");
}

RenderOptions SmallMono(const std::string& output) {
  RenderOptions o;
  o.settings.width = 30;
  o.settings.height = 10;
  o.settings.mono = true;
  o.outputFile = output;
  return o;
}

TEST(RunRender, RendersSavesAndEndsTheProgressLine) {
  ScratchDir dir;
  std::ostringstream errors, progress;
  EXPECT_EQ(RunRender(SmallMono(dir / "out.bmp"), errors, &progress), kExitOk);
  EXPECT_EQ(errors.str(), "");
  const std::string p = progress.str();
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.back(), '\n');
  EXPECT_NE(p.substr(p.rfind('\r')).find("] 100% "), std::string::npos) << p;

  zelvar::testing::BmpImage image;
  std::string error;
  ASSERT_TRUE(zelvar::testing::ReadBmp(dir / "out.bmp", &image, &error)) << error;
  EXPECT_EQ(image.width, 30);
  EXPECT_EQ(image.height, 10);
}

// The README's promise: an existing picture the user may write is replaced
// even in a folder the user may not write, in place.
TEST(RunRender, WritableFileInALockedFolderIsReplaced) {
  ScratchDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "locked").c_str(), 0755), 0);
  const std::string old = dir / "locked/old.bmp";
  ASSERT_TRUE(zelvar::testing::WriteBytes(old, "old"));
  zelvar::testing::GiveTo(old, zelvar::testing::kNobody);
  const std::string report = zelvar::testing::AsNobody([&] {
    std::ostringstream errors;
    const int code = RunRender(SmallMono(old), errors, nullptr);
    return std::to_string(code) + " " + errors.str();
  });
  if (report.starts_with(zelvar::testing::kChildSkip)) GTEST_SKIP() << report;
  EXPECT_EQ(report, std::to_string(kExitOk) + " ");
  zelvar::testing::BmpImage image;
  std::string error;
  ASSERT_TRUE(zelvar::testing::ReadBmp(old, &image, &error)) << error;
  EXPECT_EQ(image.width, 30);
  EXPECT_EQ(ListDir(dir / "locked"), std::vector<std::string>{"old.bmp"});
}

TEST(RunRender, FailureNamesTheFileAndWritesNoProgressLine) {
  ScratchDir dir;
  RenderOptions o = SmallMono(dir / "out.bmp");
  o.settings.mono = false;
  o.settings.colorFile = dir / "absent.dat";
  std::ostringstream errors, progress;
  EXPECT_EQ(RunRender(o, errors, &progress), kExitFailure);
  EXPECT_EQ(errors.str().rfind("zelvar-render: " + dir / "absent.dat", 0), 0u) << errors.str();
  EXPECT_EQ(progress.str(), "");
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

}  // namespace
}  // namespace zelvar::cli
