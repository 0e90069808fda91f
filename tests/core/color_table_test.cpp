#include "core/color_table.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/color_file.h"
#include "core/kernels/escape.h"
#include "support/child_process.h"

namespace zelvar {
namespace {

const std::string kSourceDir = ZELVAR_SOURCE_DIR;

std::string Rgb(PackedColor c) {
  char text[32];
  std::snprintf(text, sizeof text, "(%d, %d, %d)", RedOf(c), GreenOf(c), BlueOf(c));
  return text;
}

TEST(ColorOfField, Table) {
  struct Case {
    const char* field;
    int red, green, blue;
  };
  const Case cases[] = {
      // The documented examples.
      {"0", 0, 0, 0},
      {"1", 0, 0, 0},
      {"2", 0, 0, 8},
      {"40", 8, 0, 0},
      {"800", 0, 8, 0},
      {"3F", 0, 0, 248},
      {"7C00", 128, 120, 0},
      {"8000", 0, 128, 0},
      {"7FFF", 248, 120, 248},
      {"FFFF", 248, 248, 248},
      {"FFFE", 248, 248, 248},
      {"1234", 64, 16, 208},
      {"abcd", 120, 168, 48},
      {"1F40A", 128, 240, 40},
      // Quotes are the reader's business; blanks anywhere are not.
      {" 7C00 ", 128, 120, 0},
      {"7 C\t0\n0", 128, 120, 0},
      {"7c00", 128, 120, 0},
      // Nothing readable as hexadecimal: black.
      {"", 0, 0, 0},
      {"&H7C00", 0, 0, 0},
      {"G7", 0, 0, 0},
      {"-7C00", 0, 0, 0},
      // Digits stop at the first other character.
      {"7C00x1", 128, 120, 0},
      {"3F,1", 0, 0, 248},
      // 5-8 digits: a 32-bit word, only bits 1-15 count.
      {"0FFFF", 248, 248, 248},
      {"FFFF0000", 0, 0, 0},
      {"FFFF7C00", 128, 120, 0},
      {"80000002", 0, 0, 8},
      // More than eight digits whose value fits in 32 bits: that value.
      {"000007C00", 128, 120, 0},
      {"00007C001", 0, 192, 0},
      {"0000000000000003F", 0, 0, 248},
      // A value that does not fit: the first eight digits are the word.
      {"17C001234", 32, 0, 136},
      {"0123456789", 168, 64, 152},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Rgb(ColorOfField(c.field)), Rgb(PackColor(c.red, c.green, c.blue)))
        << "field \"" << c.field << "\"";
  }
}

// Every 16-bit word against the bit layout: blue from bits 1-5, red from bits
// 6-10, green from bits 11-15, each times 8; bit 0 ignored.
TEST(ColorOfField, EveryFourDigitWordFollowsTheBitLayout) {
  for (int word = 0; word <= 0xFFFF; ++word) {
    char field[8];
    std::snprintf(field, sizeof field, "%04X", word);
    const PackedColor expected =
        PackColor(((word >> 6) & 31) * 8, ((word >> 11) & 31) * 8, ((word >> 1) & 31) * 8);
    ASSERT_EQ(Rgb(ColorOfField(field)), Rgb(expected)) << "field " << field;
  }
}

// ----------------------------------------------------------------------------
// Splitting text into fields.

std::string Show(const std::vector<std::string>& fields) {
  std::string text = "{";
  for (const std::string& f : fields) text += "[" + f + "]";
  return text + "}";
}

TEST(ColorFieldSplitter, Table) {
  struct Case {
    std::string input;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\nb\n", {"a", "b"}},
      // Line ends: LF, CR, CR LF each one; LF CR two.
      {"a\r\nb", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      // Empty fields: between commas, at a line start, an empty line.
      {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"\na", {"", "a"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\n,b", {"a", "", "b"}},
      // A comma at the end of a line ends the line too.
      {"a,\nb", {"a", "b"}},
      {"a, \t\r\nb", {"a", "b"}},
      {"a,\n\nb", {"a", "", "b"}},
      {"a,,\nb", {"a", "", "b"}},
      // The end of the input after a delimiter ends no field.
      {"a,b,", {"a", "b"}},
      {"a,  ", {"a"}},
      {"  ", {}},
      // Blanks before a field are skipped, blanks inside are dropped.
      {"  \t a b ,c", {"ab", "c"}},
      // Quoted fields.
      {"\"x,y\"z,w", {"x,y", "w"}},
      {" \"q\" ,x", {"q", "x"}},
      {"\"a\nb\",c", {"ab", "c"}},
      {"\"a\r\nb\"", {"a\rb"}},
      {"\"\",\"\"", {"", ""}},
      {"\"abc", {"abc"}},
      {"\"7C\"00\n1", {"7C", "1"}},
      {"\"1\"\"2\",3", {"1", "3"}},
      // A quote that does not begin a field is an ordinary character.
      {"a\"b\",c", {"a\"b\"", "c"}},
      {std::string("a\0b,c", 5), {std::string("a\0b", 3), "c"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(SplitColorFields(c.input, 100)), Show(c.fields))
        << "input \"" << c.input << "\"";
  }
}

TEST(ColorFieldSplitter, StopsAtTheWantedFieldAndUsesNoMoreBytes) {
  ColorFieldSplitter splitter(2);
  EXPECT_EQ(splitter.Feed("1,2,3,4"), 4u);  // "1,2," — the comma ends field 2
  EXPECT_TRUE(splitter.done());
  EXPECT_EQ(splitter.Feed("5,6"), 0u);
  EXPECT_EQ(Show(splitter.fields()), "{[1][2]}");

  EXPECT_EQ(Show(SplitColorFields("1,2,3", 0)), "{}");
}

TEST(ColorFieldSplitter, PiecesOfAnySizeGiveTheSameFields) {
  const std::string input =
      "0,2, 4 ,\"6\",  \"8\"  ,A\r\nC,,10\r\n\r\n\"1 4\",\"16,junk\",\r\n\"18\"xyz\r1E\r\n20\n,";
  const std::string whole = Show(SplitColorFields(input, 100));
  ASSERT_EQ(whole, "{[0][2][4][6][8][A][C][][10][][14][16,junk][18][1E][20][]}");
  for (std::size_t cut = 0; cut <= input.size(); ++cut) {
    ColorFieldSplitter splitter(100);
    splitter.Feed(std::string_view(input).substr(0, cut));
    splitter.Feed(std::string_view(input).substr(cut));
    splitter.Finish();
    EXPECT_EQ(Show(splitter.fields()), whole) << "cut at " << cut;
  }
  ColorFieldSplitter bytewise(100);
  for (char c : input) bytewise.Feed(std::string_view(&c, 1));
  bytewise.Finish();
  EXPECT_EQ(Show(bytewise.fields()), whole);
}

TEST(ColorFieldSplitter, KeepsABoundedPrefixOfAHugeField) {
  ColorFieldSplitter splitter(2);
  const std::string chunk(1 << 16, 'A');
  splitter.Feed(" 7C00");
  for (int i = 0; i < 256; ++i) splitter.Feed(chunk);  // a 16 MB field
  splitter.Feed(",1");
  splitter.Finish();
  ASSERT_EQ(splitter.fields().size(), 2u);
  EXPECT_EQ(splitter.fields()[0], "7C00" + std::string(kFieldKeep - 4, 'A'));
  EXPECT_EQ(splitter.fields()[1], "1");
}

TEST(ColorFieldSplitter, DroppedPartNeverChangesTheColour) {
  // Long fields whose colour depends on digits well inside the field, with
  // blanks that do not count towards the kept length.
  const std::string fields[] = {
      std::string(100, ' ') + "7C00" + std::string(100, '0'),
      "7 C 0 0 " + std::string(5000, 'F'),
      "0000007C00" + std::string(1000, '1'),
      std::string(70, '0') + "7C00",
      std::string(70, '0') + "123456789",
      std::string(5000, '0') + "7C00" + std::string(80, 'x'),
  };
  for (const std::string& field : fields) {
    const std::vector<std::string> kept = SplitColorFields(field, 1);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_LE(kept[0].size(), kFieldKeep);
    EXPECT_EQ(Rgb(ColorOfField(kept[0])), Rgb(ColorOfField(field))) << field.substr(0, 80);
  }
}

TEST(ReadColorFields, ShortInputNamesTheSource) {
  std::vector<std::string> fields;
  Status status = ReadColorFields("1,2,3\n", "memory", 256, fields);
  EXPECT_EQ(status.message(), "memory: only 3 colour fields, 256 needed");
  EXPECT_EQ(fields.size(), 3u);
  EXPECT_TRUE(ReadColorFields("1,2,3\n", "memory", 3, fields).ok());
}

// ----------------------------------------------------------------------------
// Building the table.

// A fresh directory for files of one test, removed afterwards.
class ColorTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zelvar-colors-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    table_.fill(kUntouched);
  }
  void TearDown() override {
    if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr) << path;
    if (f) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return path;
  }

  // A file of `count` fields, field k being the word 2k (colour k, below).
  std::string WriteCountingFile(const std::string& name, int count, const std::string& end) {
    std::string text;
    for (int k = 0; k < count; ++k) {
      char word[16];
      std::snprintf(word, sizeof word, "%X", 2 * k);
      text += word;
      text += (k % 8 == 7 || k == count - 1) ? end : ",";
    }
    return Write(name, text);
  }

  static RenderSettings FileSettings(const std::string& path, int max_repeat) {
    RenderSettings s;
    s.colorFile = path;
    s.maxRepeat = max_repeat;
    return s;
  }

  // The colour of the word 2k, for k < 1024: red from bits 5-9 of k, blue
  // from bits 0-4.
  static PackedColor CountingColor(int k) {
    return PackColor(((k >> 5) & 31) * 8, 0, (k & 31) * 8);
  }

  static constexpr double kUntouched = 12345678;
  std::string dir_;
  ColorTable table_{};
};

TEST_F(ColorTableTest, GreyRampFor511FillsPairsAndLeavesSlot512) {
  RenderSettings s;
  s.mono = true;
  s.maxRepeat = 511;
  s.colorFile = dir_ + "/no such file";  // never opened
  ASSERT_TRUE(BuildColorTable(s, table_).ok());
  for (int i = 0; i <= 511; ++i) ASSERT_EQ(table_[i], PackColor(i / 2, i / 2, i / 2)) << i;
  EXPECT_EQ(table_[0], 0);
  EXPECT_EQ(table_[3], PackColor(1, 1, 1));
  EXPECT_EQ(table_[511], PackColor(255, 255, 255));
  EXPECT_EQ(table_[512], kUntouched);
}

TEST_F(ColorTableTest, GreyRampFor255LeavesTheUpperSlots) {
  RenderSettings s;
  s.mono = true;
  s.maxRepeat = 255;
  ASSERT_TRUE(BuildColorTable(s, table_).ok());
  for (int i = 0; i <= 255; ++i) ASSERT_EQ(table_[i], PackColor(i, i, i)) << i;
  for (int i = 256; i <= 512; ++i) ASSERT_EQ(table_[i], kUntouched) << i;
}

// A limit other than 511 and 255 writes no slot, only the field colours
// it paints with; it needs all 256 fields as the others do.
TEST_F(ColorTableTest, AnyOtherMaxRepeatWritesOnlyTheFieldColours) {
  for (int max_repeat : {1, 256, 300, 512, 4096, 1048575}) {
    SCOPED_TRACE(max_repeat);
    RenderSettings s;
    s.mono = true;
    s.maxRepeat = max_repeat;
    ASSERT_TRUE(BuildColorTable(s, table_).ok());
    for (int k = 0; k < 256; ++k) ASSERT_EQ(table_.fieldColors[k], PackColor(k, k, k)) << k;
    s.mono = false;
    s.colorFile = WriteCountingFile("count.dat", 256, "\n");
    ASSERT_TRUE(BuildColorTable(s, table_).ok());
    for (int k = 0; k < 256; ++k) ASSERT_EQ(Rgb(table_.fieldColors[k]), Rgb(CountingColor(k))) << k;
    for (double slot : table_) ASSERT_EQ(slot, kUntouched);
  }

  RenderSettings s;
  s.maxRepeat = 300;
  s.colorFile = Write("empty.dat", "");
  const auto before = table_.fieldColors;
  EXPECT_EQ(BuildColorTable(s, table_).message(),
            s.colorFile + ": only 0 colour fields, 256 needed");
  EXPECT_EQ(table_.fieldColors, before);
  s.colorFile = dir_ + "/missing.dat";
  EXPECT_EQ(BuildColorTable(s, table_).message(), s.colorFile + ": No such file or directory");
  for (double slot : table_) ASSERT_EQ(slot, kUntouched);
}

// Every build also writes the field colours, which 511 and 255 do not use.
TEST_F(ColorTableTest, EveryBuildWritesTheFieldColours) {
  for (int max_repeat : {511, 255}) {
    table_.fieldColors.fill(1);
    RenderSettings grey;
    grey.mono = true;
    grey.maxRepeat = max_repeat;
    ASSERT_TRUE(BuildColorTable(grey, table_).ok());
    for (int k = 0; k < 256; ++k) ASSERT_EQ(table_.fieldColors[k], PackColor(k, k, k)) << k;
    const std::string path = WriteCountingFile("count.dat", 256, "\n");
    ASSERT_TRUE(BuildColorTable(FileSettings(path, max_repeat), table_).ok());
    for (int k = 0; k < 256; ++k) ASSERT_EQ(Rgb(table_.fieldColors[k]), Rgb(CountingColor(k))) << k;
  }
}

// The colour of a count: slot k for 511 and 255; for any other limit the
// 511 mapping repeated every 512 counts; nothing for a point that stays.
TEST(ColorOfCount, Table) {
  ColorTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<double>(1000 + i);
  for (int k = 0; k < 256; ++k) table.fieldColors[k] = 5000 + k;
  struct Case {
    int maxRepeat, count;
    std::optional<PackedColor> color;
  };
  const Case cases[] = {
      {511, 0, 1000},
      {511, 1, 1001},
      {511, 511, 1511},
      {255, 0, 1000},
      {255, 255, 1255},
      {511, kNoEscape, std::nullopt},
      {4096, -1, std::nullopt},
      {1, 0, 5000},
      {1, 1, 5000},
      {2, 2, 5001},
      {256, 255, 5127},
      {512, 510, 5255},
      {512, 511, 5255},
      {512, 512, 5000},
      {4096, 513, 5000},
      {4096, 514, 5001},
      {4096, 1023, 5255},
      {4096, 1024, 5000},
      {4096, 4095, 5255},
      {100000, 99999, 5000 + (99999 / 2) % 256},
      {1048575, 1048575, 5255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorOfCount(table, c.maxRepeat, c.count), c.color)
        << "limit " << c.maxRepeat << ", count " << c.count;
  }
}

// The fixture: quoted fields, blanks, empty fields (7, 9) and a field with
// "&H" (13) that read as black, CR LF, a lone CR, LF-only lines, a five-digit
// word, lower case, and 300 fields with the last ones white.
PackedColor FixtureColor(int k) {
  if (k == 7 || k == 9 || k == 13) return 0;
  return PackColor(((k >> 5) & 31) * 8, 0, (k & 31) * 8);
}

TEST_F(ColorTableTest, FixtureFileFor511And255) {
  const std::string path = kSourceDir + "/tests/data/colors/mixed.dat";
  ASSERT_TRUE(BuildColorTable(FileSettings(path, 511), table_).ok());
  for (int k = 0; k < 256; ++k) {
    ASSERT_EQ(Rgb(table_[2 * k]), Rgb(FixtureColor(k))) << "field " << k;
    ASSERT_EQ(table_[2 * k + 1], table_[2 * k]) << "field " << k;
  }
  EXPECT_EQ(table_[512], kUntouched);

  table_.fill(kUntouched);
  ASSERT_TRUE(BuildColorTable(FileSettings(path, 255), table_).ok());
  for (int k = 0; k < 256; ++k) ASSERT_EQ(Rgb(table_[k]), Rgb(FixtureColor(k))) << "field " << k;
  for (int i = 256; i <= 512; ++i) ASSERT_EQ(table_[i], kUntouched) << i;
}

TEST_F(ColorTableTest, RunWith511Then255KeepsTheUpperSlots) {
  const std::string path = WriteCountingFile("count.dat", 256, "\n");
  ASSERT_TRUE(BuildColorTable(FileSettings(path, 511), table_).ok());
  RenderSettings grey;
  grey.mono = true;
  grey.maxRepeat = 255;
  ASSERT_TRUE(BuildColorTable(grey, table_).ok());
  for (int i = 0; i <= 255; ++i) ASSERT_EQ(table_[i], PackColor(i, i, i));
  for (int i = 256; i <= 511; ++i) ASSERT_EQ(Rgb(table_[i]), Rgb(CountingColor(i / 2))) << i;
  EXPECT_EQ(table_[512], kUntouched);
}

TEST_F(ColorTableTest, Exactly256FieldsAreEnoughAndMoreAreIgnored) {
  ColorTable with_more{};
  ASSERT_TRUE(
      BuildColorTable(FileSettings(WriteCountingFile("a.dat", 256, "\r\n"), 511), table_).ok());
  ASSERT_TRUE(
      BuildColorTable(FileSettings(WriteCountingFile("b.dat", 300, ",\n"), 511), with_more).ok());
  for (int i = 0; i <= 511; ++i) ASSERT_EQ(with_more[i], table_[i]) << i;
}

TEST_F(ColorTableTest, FileOf255FieldsFailsAndLeavesTheTable) {
  for (const char* end : {"\n", ",\n", "\r\n"}) {
    const std::string path = WriteCountingFile("short.dat", 255, end);
    for (int max_repeat : {511, 255}) {
      const Status status = BuildColorTable(FileSettings(path, max_repeat), table_);
      EXPECT_EQ(status.message(), path + ": only 255 colour fields, 256 needed")
          << "end " << end << ", maxRepeat " << max_repeat;
      for (double slot : table_) ASSERT_EQ(slot, kUntouched);
    }
  }
  const std::string empty = Write("empty.dat", "");
  EXPECT_EQ(BuildColorTable(FileSettings(empty, 511), table_).message(),
            empty + ": only 0 colour fields, 256 needed");
}

TEST_F(ColorTableTest, FilesThatCannotBeReadAreNamedInTheMessage) {
  struct Case {
    std::string path;
    std::string message;
  };
  ASSERT_EQ(mkdir((dir_ + "/colors").c_str(), 0700), 0);
  const Case cases[] = {
      {dir_ + "/COLOR.DAT", dir_ + "/COLOR.DAT: No such file or directory"},
      {dir_ + "/colors", dir_ + "/colors: Is a directory"},
      {"/dev/null", "/dev/null: not a regular file"},
      {dir_ + "/colors/x/y", dir_ + "/colors/x/y: No such file or directory"},
      // The NUL is escaped in the message, as every control byte is.
      {std::string("a\0b", 3), "a\\x00b: No such file or directory"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildColorTable(FileSettings(c.path, 511), table_).message(), c.message);
    for (double slot : table_) ASSERT_EQ(slot, kUntouched);
  }
}

TEST_F(ColorTableTest, RelativeNameIsUsedVerbatimInTheMessage) {
  // No file of this name in the current directory of the test run.
  const std::string name = "zelvar-no-such-colour-file.dat";
  EXPECT_EQ(BuildColorTable(FileSettings(name, 255), table_).message(),
            name + ": No such file or directory");
}

TEST_F(ColorTableTest, UnreadableFileGivesTheSystemReason) {
  const std::string path = WriteCountingFile("locked.dat", 256, "\n");
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  if (access(path.c_str(), R_OK) == 0) GTEST_SKIP() << "running with rights that read any file";
  EXPECT_EQ(BuildColorTable(FileSettings(path, 511), table_).message(),
            path + ": Permission denied");
}

TEST_F(ColorTableTest, FifoIsRefusedWithoutWaitingForAWriter) {
  const std::string path = dir_ + "/pipe";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // Run the build on its own thread so that a hang fails this test instead
  // of stopping the whole run; the thread is left behind if it hangs.
  auto result = std::make_shared<std::promise<std::string>>();
  std::future<std::string> message = result->get_future();
  std::thread([result, path] {
    ColorTable table{};
    result->set_value(BuildColorTable(FileSettings(path, 511), table).message());
  }).detach();
  ASSERT_EQ(message.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(message.get(), path + ": not a regular file");
}

#if defined(__has_feature)
#define ZELVAR_HAS_ADDRESS_SANITIZER __has_feature(address_sanitizer)
#else
#define ZELVAR_HAS_ADDRESS_SANITIZER 0
#endif

// The address space the process has mapped now, in bytes (0 if unknown).
std::size_t MappedBytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  std::size_t kib = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmSize: %zu kB", &kib) == 1) break;
  }
  std::fclose(status);
  return kib * 1024;
}

TEST_F(ColorTableTest, HugeSingleLineFileIsReadThroughInBoundedMemory) {
  // A 64 MiB file of one line without a delimiter (sparse: all NUL bytes)
  // is one field, so the file is short. It is read in a child whose address
  // space may grow by only 16 MiB: keeping the line, or mapping the file,
  // would fail there, and only a reader that keeps a bounded part of a
  // field gets to the end.
  const std::string path = dir_ + "/huge.dat";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, off_t{64} << 20), 0);
  close(fd);
  const testing::ChildOutcome outcome = testing::RunInChild([&]() -> std::string {
#if defined(__SANITIZE_ADDRESS__) || ZELVAR_HAS_ADDRESS_SANITIZER
    return std::string(testing::kChildSkip) + "the address sanitizer maps memory of its own";
#else
    const std::size_t mapped = MappedBytes();
    if (mapped == 0) return std::string(testing::kChildSkip) + "no /proc/self/status";
    const rlimit limit{mapped + (16u << 20), mapped + (16u << 20)};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return "setrlimit failed";
    ColorTable table{};
    try {
      return BuildColorTable(FileSettings(path, 511), table).message();
    } catch (const std::bad_alloc&) {
      return "out of memory";
    }
#endif
  });
  ASSERT_TRUE(outcome.completed) << outcome.report;
  if (outcome.report.rfind(testing::kChildSkip, 0) == 0) GTEST_SKIP() << outcome.report;
  EXPECT_EQ(outcome.report, path + ": only 1 colour fields, 256 needed");
}

TEST_F(ColorTableTest, ShippedColorDataGives256DistinctColours) {
  const std::string path = kSourceDir + "/data/COLOR.DAT";
  ASSERT_TRUE(BuildColorTable(FileSettings(path, 255), table_).ok());
  std::set<double> distinct(table_.begin(), table_.begin() + 256);
  EXPECT_EQ(distinct.size(), 256u);
  // Neighbouring entries are close (a smooth palette) but never equal.
  for (int k = 1; k < 256; ++k) {
    const PackedColor a = static_cast<PackedColor>(table_[k - 1]);
    const PackedColor b = static_cast<PackedColor>(table_[k]);
    const int step = std::max({std::abs(RedOf(a) - RedOf(b)), std::abs(GreenOf(a) - GreenOf(b)),
                               std::abs(BlueOf(a) - BlueOf(b))});
    EXPECT_GT(step, 0) << k;
    EXPECT_LE(step, 24) << k;
  }
  // The file holds several words a line and also builds for 511.
  std::vector<std::string> fields;
  ASSERT_TRUE(ReadColorFile(path, 256, fields).ok());
  ColorTable stretched{};
  ASSERT_TRUE(BuildColorTable(FileSettings(path, 511), stretched).ok());
  for (int k = 0; k < 256; ++k) ASSERT_EQ(stretched[2 * k + 1], table_[k]);
}

}  // namespace
}  // namespace zelvar
