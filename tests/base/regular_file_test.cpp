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

// The two ways the program reads a small file a user names: its first bytes,
// to tell what kind of file it is, and the whole of it within a limit.
TEST(ReadRegularFile, ReadsTheHeadOrTheWholeWithinALimit) {
  testing::ScratchDir dir;
  ASSERT_TRUE(testing::WriteBytes(dir / "f", "\x89PNG and more"));
  ASSERT_TRUE(testing::WriteBytes(dir / "short", "BM"));
  std::string head;
  ASSERT_EQ(ReadRegularFileHead(dir / "f", 4, &head).message(), "");
  EXPECT_EQ(head, "\x89PNG");
  ASSERT_EQ(ReadRegularFileHead(dir / "short", 8, &head).message(), "");
  EXPECT_EQ(head, "BM");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(ReadRegularFileHead(dir / "fifo", 8, &head).message(),
            dir / "fifo" + ": not a regular file");
  EXPECT_EQ(head, "BM") << "a failed read leaves the output alone";

  std::string whole;
  ASSERT_EQ(ReadRegularFile(dir / "f", 13, "too large", &whole).message(), "");
  EXPECT_EQ(whole, "\x89PNG and more");
  const Status big = ReadRegularFile(dir / "f", 12, "too large for a test", &whole);
  EXPECT_TRUE(big.IsDamaged());
  EXPECT_EQ(big.message(), dir / "f" + ": too large for a test");
  EXPECT_EQ(ReadRegularFile(dir.path(), 100, "x", &whole).message(),
            dir.path() + ": Is a directory");
}

}  // namespace
}  // namespace zelvar
