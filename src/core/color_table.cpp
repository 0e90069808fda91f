#include "core/color_table.h"

#include <cmath>
#include <string>

#include "core/kernels/escape.h"
#include "core/view.h"

namespace zelvar {
namespace {

// Writes one colour per entry k (0..255) of the table's 256 entries: into
// slots 2k and 2k+1 when maxRepeat is 511, into slot k when it is 255, and
// nowhere for any other value.
template <typename ColorOfEntry>
void FillEntries(int maxRepeat, ColorTable& table, ColorOfEntry colorOf) {
  if (maxRepeat == 511) {
    for (int k = 0; k < 256; ++k) {
      table[2 * k] = colorOf(k);
      table[2 * k + 1] = table[2 * k];
    }
  } else if (maxRepeat == 255) {
    for (int k = 0; k < 256; ++k) table[k] = colorOf(k);
  }
}

}  // namespace

PackedColor ColorOfField(std::string_view field) {
  return ColorOfWord(ColorWordsOfFields({std::string(field)}).front());
}

Status BuildColorTable(const RenderSettings& settings, ColorTable& table) {
  // All 256 fields are read before anything is written, so a file that
  // fails leaves the table exactly as it was.
  Palette palette = ViewOf(settings).palette;
  if (Status s = ReadPaletteWords(palette); !s.ok()) return s;
  BuildColorTable(palette, settings.maxRepeat, table);
  table.smooth = settings.smooth;
  return Status::Ok();
}

void BuildColorTable(const Palette& palette, int maxRepeat, ColorTable& table) {
  std::array<PackedColor, 256> colors;
  for (int k = 0; k < 256; ++k) {
    if (palette.mono) {
      colors[k] = PackColor(k, k, k);
    } else {
      // A short list colours the missing entries black, as a field without
      // a hexadecimal word would.
      colors[k] = k < static_cast<int>(palette.words.size()) ? ColorOfWord(palette.words[k])
                                                             : PackColor(0, 0, 0);
    }
  }
  FillEntries(maxRepeat, table, [&colors](int k) { return colors[k]; });
  table.fieldColors = colors;
}

PackedColor SmoothColorOf(const ColorTable& table, int maxRepeat, double value) {
  const double p = maxRepeat == 255 ? value : value * 0.5;
  const double whole = std::floor(p);
  const double t = p - whole;
  // whole may be negative for the first counts (a value a little below 0);
  // the fields wrap as the bands do.
  const long long field = static_cast<long long>(whole);
  const auto index = static_cast<std::size_t>(((field % 256) + 256) % 256);
  const PackedColor a = table.fieldColors[index];
  const PackedColor b = table.fieldColors[(index + 1) % 256];
  auto mix = [t](int from, int to) {
    return static_cast<int>(std::floor(from + (to - from) * t + 0.5));
  };
  return PackColor(mix(RedOf(a), RedOf(b)), mix(GreenOf(a), GreenOf(b)), mix(BlueOf(a), BlueOf(b)));
}

std::optional<PackedColor> PixelColorOf(const ColorTable& table, int exponent, int maxRepeat,
                                        int count, double cr, double ci,
                                        const JuliaConstant& julia) {
  if (!table.smooth) return ColorOfCount(table, maxRepeat, count);
  if (count < 0) return std::nullopt;
  return SmoothColorOf(table, maxRepeat, EscapeValue(exponent, cr, ci, count, julia));
}

}  // namespace zelvar
