// Palette: the colours of a picture, one value from the colour data file to
// the colour table, the view text and the PNG. It is either B/W (a grey
// ramp) or the 256 colour words read once from a colour data file, with the
// background colour of the pixels that never escape.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "base/color.h"
#include "base/status.h"

namespace zelvar {

/// Colour words a palette holds when it is not B/W.
inline constexpr int kPaletteWords = 256;

/// One colour word: the low 16 bits of the value the colour table reads from
/// a colour data file's field; bits 1-15 of it decide the field's colour.
using ColorWord = std::uint16_t;

struct Palette {
  /// true: a grey ramp, and a grey background (backgroundRed three times).
  bool mono = false;
  /// kPaletteWords words, field k's word at k; empty until read from a file,
  /// and for a B/W palette, which needs none.
  std::vector<ColorWord> words;
  /// The name of the colour data file the words come from (or would come
  /// from), used verbatim; a relative name is relative to the current folder.
  std::string fileName = "COLOR.DAT";
  /// Background colour components, each 0 to 255.
  double backgroundRed = 0;
  double backgroundGreen = 0;
  double backgroundBlue = 0;

  // Palettes other than the colour data file.
  /// Where the words come from instead of fileName: a built-in gradient's
  /// name or a palette file, as ReadPaletteSource reads it; empty: fileName.
  std::string source;

  friend bool operator==(const Palette&, const Palette&) = default;
};

/// The words of colour data file fields: for each field, the low 16 bits of
/// ParseNumber("&H" + field), the value the colour table reads from it.
std::vector<ColorWord> ColorWordsOfFields(const std::vector<std::string>& fields);

/// The colour of one colour word: the word halved and rounded down, then
/// 5-bit red (bits 5-9), green (10-14) and blue (0-4) of that, each times 8.
PackedColor ColorOfWord(ColorWord word);

/// Reads the first kPaletteWords fields of `palette.fileName` into
/// `palette.words` (nothing for a B/W palette), or the words of
/// `palette.source` when it is not empty (ReadPaletteSource). On failure
/// (the errors of ReadColorFile or ReadPaletteSource) the palette is left as
/// it was.
Status ReadPaletteWords(Palette& palette);

/// The background's three components (each clamped to 0..255), grey for B/W.
PackedColor BackgroundOf(const Palette& palette);

/// "{B/W, background 0,0,0}" or "{"COLOR.DAT" 256 words, background 0,0,0}".
std::ostream& operator<<(std::ostream& out, const Palette& palette);

}  // namespace zelvar
