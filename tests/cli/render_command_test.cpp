#include "cli/render_command.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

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
  };
  for (const Case& c : cases) {
    const Status s = CheckOutputPath(c.path);
    EXPECT_EQ(s.ok(), c.message.empty()) << c.path;
    EXPECT_EQ(s.message(), c.message);
  }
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
