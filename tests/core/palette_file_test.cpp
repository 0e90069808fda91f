// Palettes besides the colour data file: a .map of a colour data file's
// colours paints its very picture, damaged .map and .gpl files are named
// with their line, the built-in gradients and the resampling rule.
#include "core/palette_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/band_scan.h"
#include "core/color_file.h"
#include "core/color_table.h"
#include "support/scratch_dir.h"

namespace zelvar {
namespace {

const std::string kColorDat = std::string(ZELVAR_SOURCE_DIR) + "/tests/data/cli/COLOR.DAT";

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The colour data file's 256 colours as a Fractint map, each line with the
// comment text Fractint's own maps carry.
std::string MapOfColorDat() {
  std::vector<std::string> fields;
  EXPECT_TRUE(ReadColorFile(kColorDat, 256, fields).ok());
  std::string map;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const PackedColor c = ColorOfField(fields[k]);
    map += std::to_string(RedOf(c)) + " " + std::to_string(GreenOf(c)) + "\t" +
           std::to_string(BlueOf(c)) + (k % 3 == 0 ? "  field " + std::to_string(k) : "") + "\r\n";
  }
  return map;
}

std::vector<std::uint8_t> Picture(const View& view) {
  BandScanner scanner(view, BandScanOptions{false, 1, Kernel::kPlain});
  std::vector<std::uint8_t> pixels(scanner.stride() * static_cast<std::size_t>(view.height));
  scanner.ScanRows(0, view.height, pixels.data());
  return pixels;
}

TEST(PaletteFile, AMapOfTheColourDataFilesColoursPaintsTheSamePicture) {
  testing::ScratchDir dir;
  WriteFile(dir / "colors.map", MapOfColorDat());
  for (const int limit : {511, 255, 1000}) {
    SCOPED_TRACE(limit);
    View fromDat;
    fromDat.width = 96;
    fromDat.height = 72;
    fromDat.maxRepeat = limit;
    fromDat.palette.fileName = kColorDat;
    ASSERT_EQ(ReadPaletteWords(fromDat.palette).message(), "");
    View fromMap = fromDat;
    fromMap.palette.words.clear();
    fromMap.palette.source = dir / "colors.map";
    ASSERT_EQ(ReadPaletteWords(fromMap.palette).message(), "");
    ASSERT_EQ(fromMap.palette.words.size(), 256u);
    EXPECT_EQ(Picture(fromMap), Picture(fromDat));
    fromMap.smooth = fromDat.smooth = true;
    EXPECT_EQ(Picture(fromMap), Picture(fromDat));
  }
}

TEST(PaletteFile, TheKindIsDecidedByContentThenByName) {
  testing::ScratchDir dir;
  const std::string gpl =
      "GIMP Palette\nName: two\nColumns: 2\n# black, white\n  0   0   0\tBlack\n"
      "255 255 255 White\n";
  WriteFile(dir / "two.txt", gpl);                     // a GIMP palette whatever its name
  WriteFile(dir / "two.MAP", "0 0 0\n255 255 255\n");  // a map by its name, any case
  WriteFile(dir / "copy.dat", MapOfColorDat());        // not .map: read as a colour data file
  std::vector<ColorWord> fromGpl, fromMap, fromDat;
  ASSERT_EQ(ReadPaletteSource(dir / "two.txt", &fromGpl).message(), "");
  ASSERT_EQ(ReadPaletteSource(dir / "two.MAP", &fromMap).message(), "");
  EXPECT_EQ(fromGpl, fromMap);
  EXPECT_EQ(ColorOfWord(fromGpl.front()), PackColor(0, 0, 0));
  EXPECT_EQ(ColorOfWord(fromGpl.back()), PackColor(248, 248, 248));
  // "0 0 0" and the like are fields of a colour data file too; the file
  // has fields enough, and they are not the map's colours.
  ASSERT_EQ(ReadPaletteSource(dir / "copy.dat", &fromDat).message(), "");
  EXPECT_EQ(fromDat.size(), 256u);
}

TEST(PaletteFile, DamagedFilesAreNamedWithTheLine) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  const std::string reason = ": expected three numbers 0 to 255 (red green blue), got ";
  const Case cases[] = {
      {"pal.map", "1 2 3\n4 5\n", "pal.map: line 2" + reason + "'4 5'"},
      {"pal.map", "1 2 3\n\n4 5 256\n", "pal.map: line 3" + reason + "'4 5 256'"},
      {"pal.map", "1,2,3\n", "pal.map: line 1" + reason + "'1,2,3'"},
      {"pal.map", "1 2 3x\n", "pal.map: line 1" + reason + "'1 2 3x'"},
      {"pal.map", "-1 2 3\n", "pal.map: line 1" + reason + "'-1 2 3'"},
      {"pal.map", "\n \n", "pal.map: no colours"},
      {"pal.map", "", "pal.map: no colours"},
      {"bad\nname.map", "x\n", "bad\\nname.map: line 1" + reason + "'x'"},
      {"p.map", "1 2 3\n\x01\xff\n", "p.map: line 2" + reason + "'\\x01\\xff'"},
      {"pal.gpl", "GIMP Palette\nName: x\n1 2 3 one\n# ok\n7 8\n",
       "pal.gpl: line 5" + reason + "'7 8'"},
      {"pal.gpl", "GIMP Palette\r\nName: x\r\n", "pal.gpl: no colours"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<PaletteColor> colors{{1, 1, 1}};
    const bool gpl = std::string(c.name).ends_with(".gpl");
    const Status s =
        gpl ? ParseGplText(c.text, c.name, &colors) : ParseMapText(c.text, c.name, &colors);
    EXPECT_EQ(s.kind(), StatusKind::kDamaged);
    EXPECT_EQ(s.message(), c.message);
    EXPECT_EQ(colors, (std::vector<PaletteColor>{{1, 1, 1}}));  // left as it was
  }
  std::vector<PaletteColor> colors;
  EXPECT_EQ(ParseGplText("Palette\n1 2 3\n", "p.gpl", &colors).message(),
            "p.gpl: line 1: not a GIMP palette (it does not begin with 'GIMP Palette')");
  // Through the file: the name as given, and the words left alone.
  testing::ScratchDir dir;
  WriteFile(dir / "pal.map", "0 0 0\n1 2 three\n");
  std::vector<ColorWord> words{7};
  const Status s = ReadPaletteSource(dir / "pal.map", &words);
  EXPECT_EQ(s.kind(), StatusKind::kDamaged);
  EXPECT_EQ(s.message(), dir / "pal.map" + ": line 2" + reason + "'1 2 three'");
  EXPECT_EQ(words, std::vector<ColorWord>{7});
  EXPECT_EQ(ReadPaletteSource(dir / "none.map", &words).message(),
            dir / "none.map" + ": No such file or directory");
}

TEST(PaletteFile, BuiltinGradientsAreDistinctAndCloseOnThemselves) {
  const std::vector<std::string>& names = BuiltinPaletteNames();
  EXPECT_EQ(names, (std::vector<std::string>{"ember", "ocean", "forest", "dusk", "ice"}));
  std::vector<std::vector<ColorWord>> seen;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::vector<ColorWord> words;
    ASSERT_EQ(ReadPaletteSource(name, &words).message(), "");
    ASSERT_EQ(words.size(), 256u);
    for (const auto& other : seen) EXPECT_NE(words, other);
    seen.push_back(words);
    // No seam where the counts wrap, and no jump anywhere larger than the
    // 5-bit steps of a gentle gradient.
    for (int k = 0; k < 256; ++k) {
      const PackedColor a = ColorOfWord(words[k]);
      const PackedColor b = ColorOfWord(words[(k + 1) % 256]);
      EXPECT_LE(std::abs(RedOf(a) - RedOf(b)) + std::abs(GreenOf(a) - GreenOf(b)) +
                    std::abs(BlueOf(a) - BlueOf(b)),
                48)
          << "fields " << k << " and " << (k + 1) % 256;
    }
  }
  std::vector<ColorWord> words;
  EXPECT_EQ(ReadPaletteSource("no-such-gradient", &words).message(),
            "no-such-gradient: No such file or directory");
}

TEST(PaletteFile, OtherLengthsAreResampledByTheStatedRule) {
  // Two colours: a ramp with field k at k / 255 of the way, rounded.
  const std::vector<ColorWord> ramp = WordsOfColors({{0, 0, 0}, {255, 0, 248}});
  ASSERT_EQ(ramp.size(), 256u);
  for (int k = 0; k < 256; ++k) {
    const int red = (255 * k + 127) / 255;
    const int blue = (248 * k + 127) / 255;
    EXPECT_EQ(ColorOfWord(ramp[k]),
              PackColor(std::min(31, (red + 4) / 8) * 8, 0, std::min(31, (blue + 4) / 8) * 8))
        << k;
  }
  // One colour fills every field; 511 colours: field k is colour 2k.
  EXPECT_EQ(WordsOfColors({{80, 160, 240}}),
            std::vector<ColorWord>(256, WordOfColor({80, 160, 240})));
  std::vector<PaletteColor> many;
  for (int i = 0; i < 511; ++i) many.push_back({i % 256, (i / 2) % 256, 255 - i / 2});
  const std::vector<ColorWord> sampled = WordsOfColors(many);
  for (int k = 0; k < 256; ++k) EXPECT_EQ(sampled[k], WordOfColor(many[2 * k])) << k;
  // The nearest 5-bit channel, 8 times it at most 248.
  for (const auto& [in, out] : std::vector<std::pair<int, int>>{{0, 0},
                                                                {3, 0},
                                                                {4, 8},
                                                                {11, 8},
                                                                {12, 16},
                                                                {248, 248},
                                                                {251, 248},
                                                                {252, 248},
                                                                {255, 248}}) {
    EXPECT_EQ(ColorOfWord(WordOfColor({in, in, in})), PackColor(out, out, out)) << in;
  }
}

}  // namespace
}  // namespace zelvar
