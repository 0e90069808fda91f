// The view text: every view reads back bit for bit, and every damage is
// named with its line and reason.
#include "core/view_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/png_file.h"
#include "core/color_table.h"
#include "core/limits.h"
#include "support/scratch_dir.h"

namespace zelvar {
namespace {

// Bit patterns, so that -0 and 0 (and every last bit) count as different.
bool SameBits(double a, double b) {
  // memcmp compares the stored bytes, so -0.0 and 0.0 differ here although == calls them equal,
  // and a value that loses even its last bit in reading back is caught.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Checks the four plane edges by their bits first, so a lost sign of zero is reported by name,
// then compares the whole views with View's own equality for every other field.
void ExpectSameView(const View& got, const View& want) {
  const PlaneView& g = got.plane;
  const PlaneView& w = want.plane;
  // Each pair holds the got edge first and the wanted edge second, in the order realStart,
  // realEnd, imagStart, imagEnd.
  for (auto [a, b] : {std::pair{g.realStart, w.realStart}, std::pair{g.realEnd, w.realEnd},
                      std::pair{g.imagStart, w.imagStart}, std::pair{g.imagEnd, w.imagEnd}}) {
    EXPECT_TRUE(SameBits(a, b)) << a << " read back as " << b;
  }
  EXPECT_EQ(got, want);
}

// 256 words spaced 257 apart, cut to 16 bits: start 1 gives 1, 258, 515, … and at k = 255 gives 1
// + 65535 = 65536, which wraps to 0. Each view passes its own index as start, so no two views
// share a palette.
std::vector<std::uint16_t> SomeWords(unsigned start) {
  std::vector<std::uint16_t> words;
  for (unsigned k = 0; k < 256; ++k) words.push_back(static_cast<std::uint16_t>(start + 257 * k));
  return words;
}

TEST(ViewText, EveryViewReadsBackBitForBit) {
  std::vector<View> views;
  // Each view starts from the defaults with its own words, then gets one change, so a field that
  // does not read back shows up in the view that changed it.
  auto add = [&views](auto change) {
    View v;
    v.palette.words = SomeWords(static_cast<unsigned>(views.size()));
    change(v);
    views.push_back(v);
  };
  add([](View&) {});  // the default view
  add([](View& v) {   // mirrored on both axes
    v.plane.realStart = 1.5;
    v.plane.realEnd = -2.5;
    v.plane.imagStart = 1.5;
    v.plane.imagEnd = -1.5;
  });
  add([](View& v) {  // tiny: a few steps of the last bit
    v.plane.realStart = -0.7453;
    // realEnd lies two steps of the last bit above realStart, the narrowest span that still
    // separates the edges.
    v.plane.realEnd = std::nextafter(std::nextafter(-0.7453, 1.0), 1.0);
    v.plane.imagStart = 0.1127;
    v.plane.imagEnd = std::nextafter(0.1127, 1.0);
  });
  add([](View& v) {  // 1e-300-sized values, a subnormal and negative zero
    v.plane.realStart = -0.0;
    v.plane.realEnd = 1e-300;
    v.plane.imagStart = std::numeric_limits<double>::denorm_min();
    v.plane.imagEnd = -std::numeric_limits<double>::min();
  });
  add([](View& v) {  // the largest values
    v.plane.realStart = -std::numeric_limits<double>::max();
    v.plane.realEnd = std::numeric_limits<double>::max();
    v.plane.imagStart = 0.1 + 0.2;
    v.plane.imagEnd = 1.0 / 3.0;
  });
  // The exponents the reader accepts besides the default 2, as the damage test below requires.
  for (int n : {3, 4, 6}) add([n](View& v) { v.exponent = n; });
  for (int limit : {1, kDeepestLimit}) add([limit](View& v) { v.maxRepeat = limit; });
  // A mono view carries no colour words; width 1 and height 32768 probe the size field at its
  // small and large ends.
  add([](View& v) {  // B/W with a background, no colours
    v.palette.mono = true;
    v.maxRepeat = 255;
    v.palette.backgroundRed = 255;
    v.palette.backgroundGreen = 1;
    v.palette.backgroundBlue = 0;
    v.width = 1;
    v.height = 32768;
    v.palette.words.clear();
  });
  add([](View& v) {  // a colour file name that needs escaping, and every word
    // Holds a space, a percent sign, UTF-8 bytes, a newline, a tab and a tilde; the check that the
    // text holds no tab shows these are escaped, not written raw.
    v.palette.fileName = "my colours/%41 \xC3\xA9\n\t~.dat";
    for (std::size_t k = 0; k < 256; ++k)
      v.palette.words[k] = static_cast<std::uint16_t>(k * 0x101);
    v.palette.words[0] = 0xFFFF;
    v.palette.words[1] = 0;
  });
  add([](View& v) {  // smooth colouring with a built-in gradient
    v.smooth = true;
    v.palette.source = "ember";
  });
  add([](View& v) {  // a palette file whose name needs escaping, banded
    v.palette.source = "my maps/%20 \xC3\xA9.map";
  });
  add([](View& v) {  // smooth in B/W
    v.smooth = true;
    v.palette.mono = true;
    v.palette.words.clear();
  });
  zelvar::testing::ScratchDir dir;
  // A 1x1 canvas is only a carrier: the test reads back the view chunk, not the pixels.
  Canvas tiny;
  ASSERT_TRUE(tiny.Resize(1, 1).ok());
  for (const View& v : views) {
    const std::string text = ViewText(v);
    SCOPED_TRACE(text);
    // Through a PNG's view chunk as well.
    ASSERT_EQ(SavePng(tiny, dir / "v.png", text).message(), "");
    View fromPng;
    ASSERT_EQ(LoadView(dir / "v.png", &fromPng).message(), "");
    ExpectSameView(fromPng, v);
    View back;
    // 99 is no allowed exponent, so if the parser left this field untouched the comparison below
    // would fail.
    back.exponent = 99;  // every field must be overwritten
    ASSERT_EQ(ParseViewText(text, "v", &back).message(), "");
    ExpectSameView(back, v);
    EXPECT_EQ(text.find('\t'), std::string::npos);
    // A view that went through a mail program with CR LF line ends.
    std::string crlf;
    // Turns each "\n" into "\r\n", so the parser must drop a CR at the end of every line.
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    View back2;
    ASSERT_EQ(ParseViewText(crlf, "v", &back2).message(), "");
    ExpectSameView(back2, v);
  }
}

// Pins the exact text of the default view: edges with 17 significant digits, and 256 words written
// as 16 lines of 16 four-digit words.
TEST(ViewText, TheDefaultViewsText) {
  View v;
  v.palette.words = std::vector<std::uint16_t>(256, 0x7C00);
  const std::string text = ViewText(v);
  // The lambda is called at once and gives the 15 words after the first, so each line is
  // "color-words" followed by 16 words.
  const std::string words = "color-words 7C00" + [] {
    std::string rest;
    for (int i = 1; i < 16; ++i) rest += " 7C00";
    return rest;
  }() + "\n";
  std::string expected =
      "zelvar-view 1\n"
      "real -1.2549999999999999,-1.2529999999999999\n"
      "imag 0.023699999999999999,0.025700000000000001\n"
      "power 2\n"
      "max-repeat 511\n"
      "size 1024x768\n"
      "background 0,0,0\n"
      "mono no\n"
      "colors COLOR.DAT\n";
  for (int i = 0; i < 16; ++i) expected += words;
  EXPECT_EQ(text, expected);
}

TEST(ViewText, DamageIsNamedWithItsLineAndReason) {
  View good;
  good.palette.words = SomeWords(1);
  const std::string text = ViewText(good);
  // Replaces the line that begins with `key` (the first one).
  auto with = [&text](const std::string& key, const std::string& line) {
    std::string t = text;
    const std::size_t at = t.find("\n" + key) + 1;
    // Replaces the line's text up to its newline, so the line count and the later line numbers
    // stay the same.
    t.replace(at, t.find('\n', at) - at, line);
    return t;
  };
  auto without = [&text](const std::string& key) {
    std::string t = text;
    std::size_t at;
    while ((at = t.find("\n" + key)) != std::string::npos)
      t.erase(at + 1, t.find('\n', at + 1) - at);
    return t;
  };
  struct Case {
    std::string text;
    std::string message;
  };
  // The 242 words come from 256 − 16 + 2, after one line of 16 words is swapped for two. "given
  // twice" is reported at the second line, and a missing entry is named without a line number.
  const Case cases[] = {
      {"", "v: not a zelvar view (it is empty)"},
      {"BM\x36\0\0", "v: not a zelvar view (it does not begin with 'zelvar-view 1')"},
      {"zelvar-view 2\n", "v: not a zelvar view (it does not begin with 'zelvar-view 1')"},
      {with("power", "power 5"), "v: damaged view (line 4: power: must be 2, 3, 4 or 6, got '5')"},
      {with("real", "real 1e400,0"),
       "v: damaged view (line 2: real: '1e400' is out of the range of a double)"},
      {with("imag", "imag 0.1"),
       "v: damaged view (line 3: imag: expected two numbers A,B, got '0.1')"},
      {with("size", "size 0x1"),
       "v: damaged view (line 6: size: expected WxH, each a whole number from 1 to 1000000, got "
       "'0x1')"},
      {with("max-repeat", "max-repeat 0"),
       "v: damaged view (line 5: max-repeat: must be a whole number from 1 to 2147483647, got '0')"},
      {with("background", "background 1,2"),
       "v: damaged view (line 7: background: expected R,G,B, each a whole number from 0 to 255, "
       "got '1,2')"},
      {with("mono", "mono maybe"),
       "v: damaged view (line 8: mono: must be yes or no, got 'maybe')"},
      {with("colors", "colors a%4"), "v: damaged view (line 9: colors: not a file name: 'a%4')"},
      {with("colors", "colors"), "v: damaged view (line 9: colors: not a file name: '')"},
      {with("mono", "power 2"), "v: damaged view (line 8: power given twice)"},
      {with("mono", "zoom 2"), "v: damaged view (line 8: unknown entry 'zoom')"},
      {without("size"), "v: damaged view (size is missing)"},
      {without("color-words"), "v: damaged view (color-words is missing)"},
      {with("color-words", "color-words 0006 0008"),
       "v: damaged view (color-words: 242 words, 256 needed)"},
      {with("color-words", "color-words 006"),
       "v: damaged view (line 10: color-words: '006' is not a word of 4 hexadecimal digits)"},
      {with("color-words", "color-words 00G6"),
       "v: damaged view (line 10: color-words: '00G6' is not a word of 4 hexadecimal digits)"},
      {text + "color-words 0000\n", "v: damaged view (line 26: color-words: more than 256 words)"},
      {text + "coloring wavy\n",
       "v: damaged view (line 26: coloring: must be banded or smooth, got 'wavy')"},
      {text + "coloring smooth\ncoloring smooth\n",
       "v: damaged view (line 27: coloring given twice)"},
      {text + "palette ember\npalette ice\n", "v: damaged view (line 27: palette given twice)"},
      {text + "palette a%4\n", "v: damaged view (line 26: palette: not a palette name: 'a%4')"},
  };
  for (const Case& c : cases) {
    View view;
    // A sentinel that no parse here would produce, to show that a failed read writes nothing into
    // the view.
    view.exponent = 3;
    EXPECT_EQ(ParseViewText(c.text, "v", &view).message(), c.message);
    EXPECT_EQ(view.exponent, 3) << "a failed read leaves the view alone";
  }
}

// Each field's word must give the same colour as the field itself, and printing the word as four
// hex digits and reading it again must give back the same word.
TEST(ViewText, ColourWordsGiveTheFieldsColours) {
  // Fields as a colour data file may hold them: short, long, quoted remains,
  // lower case, junk, signed 16-bit, more than 8 digits.
  const std::vector<std::string> fields = {
      "7C00",      "7c00", "3E0", "1F",    "FFFF",   "0FFFF",  "8000",      "FFFFFFFF", "7FFFFFFF",
      "123456789", "",     "xyz", "12xyz", "&H7C00", "  7C00", "000007C00", "FFFE",     "1"};
  const std::vector<ColorWord> words = ColorWordsOfFields(fields);
  ASSERT_EQ(words.size(), fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(ColorOfWord(words[i]), ColorOfField(fields[i])) << "'" << fields[i] << "'";
    // The word read back from its four hexadecimal digits is the same word.
    char digits[5];
    // %04X always prints exactly four hex digits for a 16-bit word; the fifth byte holds the
    // terminating NUL.
    std::snprintf(digits, sizeof digits, "%04X", words[i]);
    EXPECT_EQ(ColorWordsOfFields({digits}).front(), words[i]) << digits;
  }
}

TEST(ViewText, FilesRoundTripAndAreRefusedWhenTheyAreNoView) {
  zelvar::testing::ScratchDir dir;
  View v;
  v.exponent = 4;
  v.palette.words = SomeWords(3);
  ASSERT_EQ(SaveViewFile(dir / "a.view", v).message(), "");
  View back;
  ASSERT_EQ(LoadView(dir / "a.view", &back).message(), "");
  EXPECT_EQ(back, v);
  // A file that cannot be opened is reported as its path followed by the system's error text.
  EXPECT_EQ(LoadView(dir / "none", &back).message(), dir / "none" + ": No such file or directory");
  EXPECT_EQ(LoadView(dir.path(), &back).message(), dir.path() + ": Is a directory");
  zelvar::testing::WriteBytes(dir / "big", std::string(100000, 'x'));
  // 100000 bytes is over the size a view file may have, so the reader refuses the file without
  // parsing it.
  EXPECT_EQ(LoadView(dir / "big", &back).message(), dir / "big" + ": too large for a view file");
  // A picture too large for a view file is still named for what it is.
  zelvar::testing::WriteBytes(dir / "big.bmp", "BM" + std::string(100000, '\0'));
  EXPECT_EQ(LoadView(dir / "big.bmp", &back).message(),
            dir / "big.bmp" +
                ": a BMP picture holds no view (the PNG pictures zelvar-render writes carry one)");
}

}  // namespace
}  // namespace zelvar
