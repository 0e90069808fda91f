// The colour data file's name in messages: escaped when it holds control
// bytes or bytes that are not UTF-8, and a relative name read while the
// current folder has been deleted says so instead of "No such file".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/color_file.h"
#include "support/child_process.h"
#include "support/scratch_dir.h"

namespace zelvar {
namespace {

using testing::ScratchDir;
using testing::WriteBytes;

std::string ReadMessage(const std::string& path) {
  std::vector<std::string> fields;
  return ReadColorFile(path, kColorFieldCount, fields).message();
}

TEST(ColorFileNames, OddNamesAreEscapedInMessages) {
  ScratchDir dir;
  const std::string odd = dir / "two\nlines\xff.dat";
  EXPECT_EQ(ReadMessage(odd), dir / "two\\nlines\\xff.dat: No such file or directory");
  ASSERT_TRUE(WriteBytes(odd, "1,2,3"));
  EXPECT_EQ(ReadMessage(odd), dir / "two\\nlines\\xff.dat: only 3 colour fields, 256 needed");
}

TEST(ColorFileNames, DeletedCurrentFolderIsNamed) {
  ScratchDir dir;
  const std::string gone = dir / "gone";
  ASSERT_TRUE(WriteBytes(dir / "COLOR.DAT", std::string(kColorFieldCount, '\n')));
  ASSERT_EQ(mkdir(gone.c_str(), 0755), 0);
  const testing::ChildOutcome outcome = testing::RunInChild([&]() -> std::string {
    if (chdir(gone.c_str()) != 0 || rmdir(gone.c_str()) != 0) return "cannot set up";
    return ReadMessage("COLOR.DAT") + " | " + ReadMessage(dir / "COLOR.DAT");
  });
  ASSERT_TRUE(outcome.completed) << outcome.report;
  EXPECT_EQ(outcome.report, "COLOR.DAT: the current folder " + gone + " has been deleted | ");
}

}  // namespace
}  // namespace zelvar
