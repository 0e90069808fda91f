// Palettes besides the colour data file: built-in gradients, Fractint .map
// files and GIMP .gpl files, each made into the 256 colour words of a
// Palette.
//
// Which one a --palette value names:
// - exactly the name of a built-in gradient (BuiltinPaletteNames): that
//   gradient (write "./ember" for a file of that name);
// - otherwise a file: a GIMP palette when its first line is "GIMP Palette",
//   a Fractint map when its name ends in ".map" (any case), and a colour
//   data file (ReadColorFile's rules) in every other case.
//
// A .map holds one colour a line, "R G B" (decimal 0 to 255 separated by
// blanks or tabs), and anything after a blank or tab behind the third
// number is ignored, as Fractint ignores it; blank lines are skipped. A .gpl
// holds "GIMP Palette", then optional "Name:" and "Columns:" lines,
// comments beginning with "#", blank lines, and lines "R G B [name]".
//
// Colours to 256 fields: exactly 256 colours give field k colour k, so a
// .map of a colour data file's colours paints its picture. Any other number
// N (1 to kMaxPaletteColors) is resampled: field k takes the colour at
// position k * (N - 1) / 255, between colours i = floor of that and i + 1,
// each channel (a * (255 - r) + b * r + 127) / 255 in whole numbers, with
// r = k * (N - 1) mod 255. Each colour becomes the word of its nearest
// 5-bit channels (c + 4) / 8, at most 31, whose colour is 8 times that.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "core/palette.h"

namespace zelvar {

/// Most colours a .map or .gpl may hold.
inline constexpr int kMaxPaletteColors = 4096;

/// One colour of a palette file, each channel 0 to 255.
struct PaletteColor {
  int red = 0;
  int green = 0;
  int blue = 0;
  friend bool operator==(const PaletteColor&, const PaletteColor&) = default;
};

/// The built-in gradients' names, in the order the window's key steps
/// through them: "ember", "ocean", "forest", "dusk", "ice".
const std::vector<std::string>& BuiltinPaletteNames();

/// The colours of a built-in gradient, or none for another name.
std::vector<PaletteColor> BuiltinPaletteColors(std::string_view name);

/// The word whose colour (ColorOfWord) is the nearest 5-bit colour.
ColorWord WordOfColor(const PaletteColor& color);

/// The 256 fields' words of a list of 1 or more colours, by the rule above.
std::vector<ColorWord> WordsOfColors(const std::vector<PaletteColor>& colors);

/// The colours of a .map file's text; errors (kDamaged) name `name` and the
/// line: "pal.map: line 7: expected three numbers 0 to 255 (red green
/// blue), got 'x'", "pal.map: no colours".
Status ParseMapText(std::string_view text, const std::string& name,
                    std::vector<PaletteColor>* colors);

/// The colours of a .gpl file's text, with errors as ParseMapText's.
Status ParseGplText(std::string_view text, const std::string& name,
                    std::vector<PaletteColor>* colors);

/// The 256 words of a --palette value: a built-in gradient, a .gpl, a .map
/// or a colour data file, decided as above. `words` is written only on
/// success; errors name the file as given (PrintableName) and the reason.
Status ReadPaletteSource(const std::string& source, std::vector<ColorWord>* words);

}  // namespace zelvar
