#include "core/color_table.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/color_file.h"
#include "core/number_text.h"

namespace zelvar {
namespace {

// Writes one colour per entry k (0..255) of the table's 256 entries: into
// slots 2k and 2k+1 when maxRepeat is 511, into slot k when it is 255, and
// nowhere for any other value.
template <typename ColorOfEntry>
void FillEntries(int max_repeat, ColorTable& table, ColorOfEntry color_of) {
  if (max_repeat == 511) {
    for (int k = 0; k < 256; ++k) {
      table[2 * k] = color_of(k);
      table[2 * k + 1] = table[2 * k];
    }
  } else if (max_repeat == 255) {
    for (int k = 0; k < 256; ++k) table[k] = color_of(k);
  }
}

}  // namespace

PackedColor ColorOfField(std::string_view field) {
  std::string text = "&H";
  text.append(field);
  const double v = ParseNumber(text);
  // ParseNumber of "&H..." is always a whole number in 32-bit range, so the
  // halved and floored value converts exactly; the guard only keeps the
  // conversion defined should that ever change.
  const double half = std::floor(v / 2);
  const std::int32_t w =
      (half >= -2147483648.0 && half <= 2147483647.0) ? static_cast<std::int32_t>(half) : 0;
  const int red = (w & 0x3E0) / 4;
  const int green = (w & 0x7C00) / 128;
  const int blue = (w & 0x1F) * 8;
  return PackColor(red, green, blue);
}

Status BuildColorTable(const RenderSettings& settings, ColorTable& table) {
  if (settings.mono) {
    BuildColorTableFromFields(settings, {}, table);
    return Status::Ok();
  }

  // All 256 fields are read before anything is written, so a file that
  // fails leaves the table exactly as it was.
  std::vector<std::string> fields;
  Status status = ReadColorFile(settings.colorFile, kColorFieldCount, fields);
  if (!status.ok()) return status;
  BuildColorTableFromFields(settings, fields, table);
  return Status::Ok();
}

void BuildColorTableFromFields(const RenderSettings& settings,
                               const std::vector<std::string>& fields, ColorTable& table) {
  std::array<PackedColor, 256> colors;
  for (int k = 0; k < 256; ++k) {
    if (settings.mono) {
      colors[k] = PackColor(k, k, k);
    } else {
      // A short list colours the missing fields black, as a field without
      // a hexadecimal word would.
      colors[k] =
          k < static_cast<int>(fields.size()) ? ColorOfField(fields[k]) : PackColor(0, 0, 0);
    }
  }
  FillEntries(settings.maxRepeat, table, [&colors](int k) { return colors[k]; });
  table.fieldColors = colors;
}

}  // namespace zelvar
