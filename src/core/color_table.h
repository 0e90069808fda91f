// ColorTable: repetition count -> colour of an escaping pixel.
//
// The limits 511 and 255 paint from 513 slots of doubles, each a packed
// colour held as a whole number. Those slots are never cleared: a build
// writes slots 0..511 (maxRepeat 511) or 0..255 (255) and leaves the others
// as an earlier run left them. Every other limit paints count k with the
// colour of field (k / 2) mod 256 (grey (k / 2) mod 256 in black and
// white): the 511 mapping repeated every 512 counts, so that views needing
// many repetitions keep their colours. ColorOfCount is the one rule.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "core/kernels/escape.h"
#include "core/palette.h"
#include "core/settings.h"

namespace zelvar {

/// The 513 slots (the array itself, indexed by count) and the 256 colours
/// of the last build.
struct ColorTable : std::array<double, 513> {
  /// Colour k of the colour data file's first 256 fields, or grey k; every
  /// successful build writes all of them, whatever the limit.
  std::array<PackedColor, 256> fieldColors{};
  /// Smooth colouring: escaping pixels take SmoothColorOf their EscapeValue
  /// instead of ColorOfCount. Set by the run for each scan.
  bool smooth = false;
};

/// The colour of one field of a colour data file: the colour (ColorOfWord)
/// of its word (ColorWordsOfFields).
PackedColor ColorOfField(std::string_view field);

/// Builds the table from settings.colorFile (mono false) or as a grey ramp
/// (mono true): the slots for settings.maxRepeat 511 or 255 (any other value
/// writes no slot) and fieldColors. Reads exactly the first 256 fields of
/// the file. On failure (unreadable file, not a regular file, fewer than 256
/// fields) returns an error naming the file and leaves the table as it was.
/// Sets table.smooth from settings.smooth. settings.palette, when given,
/// takes the colour data file's place (ReadPaletteSource).
Status BuildColorTable(const RenderSettings& settings, ColorTable& table);

/// The colour of a pixel that escaped after `count` repetitions in a scan
/// with limit `maxRepeat` (the value it computed the count with): slot
/// `count` for the limits 511 and 255, fieldColors[(count / 2) mod 256] for
/// every other limit. Nothing for kNoEscape (any negative count), whose
/// pixel keeps the background, nor for a count beyond the slots.
inline std::optional<PackedColor> ColorOfCount(const ColorTable& table, int maxRepeat, int count) {
  if (count < 0) return std::nullopt;
  if (maxRepeat == 511 || maxRepeat == 255) {
    if (count >= static_cast<int>(table.size())) return std::nullopt;
    return static_cast<PackedColor>(table[static_cast<std::size_t>(count)]);
  }
  return table.fieldColors[static_cast<std::size_t>((count / 2) % 256)];
}

/// The smooth colour of an escaping pixel whose continuous escape value
/// (EscapeValue) is `value`: with the field position p = value for the
/// limit 255 and p = value / 2 for every other limit, the colour between
/// fields floor(p) mod 256 and floor(p) + 1 mod 256, each channel
/// a + (b - a) * (p - floor(p)) rounded half up.
PackedColor SmoothColorOf(const ColorTable& table, int maxRepeat, double value);

/// The colour of a pixel at C = (cr, ci) with escape count `count` under
/// `table`: ColorOfCount, or with table.smooth SmoothColorOf its
/// EscapeValue; nothing for a pixel that does not escape.
std::optional<PackedColor> PixelColorOf(const ColorTable& table, int exponent, int maxRepeat,
                                        int count, double cr, double ci,
                                        const JuliaConstant& julia = {});

/// As BuildColorTable, from a palette whose words are already read (field
/// k's colour from words[k], black for a missing word; a grey ramp for
/// B/W), so it cannot fail.
void BuildColorTable(const Palette& palette, int maxRepeat, ColorTable& table);

}  // namespace zelvar
