// Opening a file a user names: only a regular file is opened, anything else
// is refused by name and reason without being opened or waited on.
#include "base/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/scratch_dir.h"

namespace zelvar {
namespace {

TEST(OpenRegularFile, OpensOnlyRegularFiles) {
  testing::ScratchDir dir;
  ASSERT_TRUE(testing::WriteBytes(dir / "COLOR.DAT", "0006,0008"));
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
  // A FIFO without a writer: opening it for reading would wait forever.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  struct Case {
    std::string path;
    std::string error;  // empty: opens
  };
  const Case cases[] = {
      {dir / "COLOR.DAT", ""},
      {dir / "folder", dir / "folder: Is a directory"},
      {dir / "fifo", dir / "fifo: not a regular file"},
      {"/dev/null", "/dev/null: not a regular file"},
      {dir / "missing", dir / "missing: No such file or directory"},
  };
  for (const Case& c : cases) {
    UniqueFd file;
    struct stat info {};
    const Status s = OpenRegularFile(c.path, &file, &info);
    EXPECT_EQ(s.ok() ? "" : s.message(), c.error) << c.path;
    EXPECT_EQ(file.valid(), c.error.empty()) << c.path;
    if (s.ok()) {
      EXPECT_EQ(info.st_size, 9);
      char bytes[4] = {};
      EXPECT_EQ(::read(file.get(), bytes, 4), 4);
      EXPECT_EQ(std::string(bytes, 4), "0006");
    }
  }
}

}  // namespace
}  // namespace zelvar
