// File names in messages: whatever bytes a name holds, the message stays on
// one line, shows no terminal or bidirectional control, and shows ordinary
// names, including non-ASCII ones, exactly as they are.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "base/status.h"

namespace zelvar {
namespace {

TEST(PrintableName, EscapesWhatWouldMoveOrHideTheText) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"pic.bmp", "pic.bmp"},
      {"my pictures/a,b;c\\d.bmp", "my pictures/a,b;c\\d.bmp"},
      {"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80",
       "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80"},
      {"two\nlines", "two\\nlines"},
      {"cr\rtab\t", "cr\\rtab\\t"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"\x1b[31mred\x07\x7f", "\\x1b[31mred\\x07\\x7f"},
      {"latin1 caf\xe9", "latin1 caf\\xe9"},  // not UTF-8
      {"cut \xe6\x97", "cut \\xe6\\x97"},     // sequence cut short
      {"overlong \xc0\xaf \xe0\x80\xaf", "overlong \\xc0\\xaf \\xe0\\x80\\xaf"},
      {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
      {"beyond \xf4\x90\x80\x80", "beyond \\xf4\\x90\\x80\\x80"},
      {"c1 \xc2\x9b"
       "2J",
       "c1 \\xc2\\x9b2J"},
      {"line sep \xe2\x80\xa8", "line sep \\xe2\\x80\\xa8"},
      {"gpj.\xe2\x80\xae"
       "exe",
       "gpj.\\xe2\\x80\\xaeexe"},  // right-to-left override
      {"isolate \xe2\x81\xa6x\xe2\x81\xa9", "isolate \\xe2\\x81\\xa6x\\xe2\\x81\\xa9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(PrintableName(c.name), c.shown);
  }
}

// A name too long to read whole (a 64 KB argument, say) is shown by its
// first 300 and last 100 bytes, never cutting a character; names up to 1024
// bytes are shown whole.
TEST(PrintableName, AVeryLongNameIsShownByItsStartAndEnd) {
  const std::string whole = "/" + std::string(1023, 'a');
  EXPECT_EQ(ShownFileName(whole), whole);
  const std::string huge = "/start" + std::string(64 * 1024, 'x') + "/end\x1b.png";
  EXPECT_EQ(ShownFileName(huge),
            "/start" + std::string(294, 'x') + "..." + std::string(91, 'x') + "/end\\x1b.png");
  std::string accents;
  for (int i = 0; i < 1000; ++i) accents += "\xC3\xA9";  // é, two bytes each
  EXPECT_EQ(ShownFileName(accents), accents.substr(0, 300) + "..." + accents.substr(1900));
  EXPECT_EQ(FileErrorText(huge, ENOENT), ShownFileName(huge) + ": No such file or directory");
}

TEST(PrintableName, FileErrorTextShowsThePrintableName) {
  EXPECT_EQ(FileErrorText("a\nb.bmp", ENOENT), "a\\nb.bmp: No such file or directory");
  EXPECT_EQ(FileErrorText("\xff.dat", "not a regular file"), "\\xff.dat: not a regular file");
}

}  // namespace
}  // namespace zelvar
