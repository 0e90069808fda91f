#include "core/palette.h"

#include <cmath>
#include <ostream>

#include "core/color_file.h"
#include "core/number_text.h"
#include "core/palette_file.h"
#include "core/settings.h"

namespace zelvar {

std::vector<ColorWord> ColorWordsOfFields(const std::vector<std::string>& fields) {
  std::vector<ColorWord> words;
  words.reserve(fields.size());
  for (const std::string& field : fields) {
    // ParseNumber of "&H..." is a whole number in 32-bit range; the guard
    // only keeps the conversion defined should that ever change. The low 16
    // bits in two's complement are the bits the colour takes (bits 1-15 of
    // the value are bits 0-14 of the value halved and rounded down).
    const double value = ParseNumber("&H" + field);
    const auto whole =
        (value >= -2147483648.0 && value <= 2147483647.0) ? static_cast<std::int64_t>(value) : 0;
    words.push_back(static_cast<ColorWord>(static_cast<std::uint64_t>(whole) & 0xFFFF));
  }
  return words;
}

PackedColor ColorOfWord(ColorWord word) {
  const int half = word >> 1;
  const int red = (half & 0x3E0) / 4;
  const int green = (half & 0x7C00) / 128;
  const int blue = (half & 0x1F) * 8;
  return PackColor(red, green, blue);
}

Status ReadPaletteWords(Palette& palette) {
  if (palette.mono) return Status::Ok();
  if (!palette.source.empty()) return ReadPaletteSource(palette.source, &palette.words);
  std::vector<std::string> fields;
  if (Status s = ReadColorFile(palette.fileName, kPaletteWords, fields); !s.ok()) return s;
  palette.words = ColorWordsOfFields(fields);
  return Status::Ok();
}

PackedColor BackgroundOf(const Palette& palette) {
  return BackgroundColor(palette.mono, palette.backgroundRed, palette.backgroundGreen,
                         palette.backgroundBlue);
}

std::ostream& operator<<(std::ostream& out, const Palette& palette) {
  const std::streamsize precision = out.precision(17);
  out << "{";
  if (palette.mono) {
    out << "B/W";
  } else {
    out << "\"" << (palette.source.empty() ? palette.fileName : palette.source) << "\" "
        << palette.words.size() << " words";
  }
  out << ", background " << palette.backgroundRed << "," << palette.backgroundGreen << ","
      << palette.backgroundBlue << "}";
  out.precision(precision);
  return out;
}

}  // namespace zelvar
