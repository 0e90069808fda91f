/*
 * Turns a --palette value into 256 colour words. ReadPaletteSource first looks for a built-in
 * gradient with that exact name, then reads the file's first bytes to choose between a GIMP
 * palette, a .map and a colour data file. A palette text is read whole (at most kMaxPaletteBytes)
 * and cut into numbered lines by ForEachLine, and each colour line passes through ReadColorLine
 * and AddColor into a list. WordsOfColors then maps that list to the 256 fields, either one to one
 * or by resampling, and WordOfColor packs each colour into the word layout that ColorOfWord reads
 * back. Every parse error is a Damaged status that names the file and, where there is one, the
 * line.
 */
#include "core/palette_file.h"

#include <algorithm>

#include "base/regular_file.h"
#include "core/color_file.h"
#include "core/option_values.h"

namespace zelvar {
namespace {

// A palette file larger than this is not one.
constexpr std::size_t kMaxPaletteBytes = 1u << 20;

// A named gradient: its stops are resampled by WordsOfColors exactly like a palette file's
// colours.
struct Builtin {
  const char* name;
  std::vector<PaletteColor> stops;  // resampled to 256; the last equals the first
};

// Gradients that close on themselves, so that the fields run on without a
// seam where the counts wrap from field 255 to field 0.
const std::vector<Builtin>& Builtins() {
  // Built once, on first use, and kept for the whole run; the order here is the order
  // BuiltinPaletteNames reports.
  static const std::vector<Builtin> kBuiltins = {
      {"ember",
       {{0, 0, 0},
        {96, 8, 0},
        {200, 48, 0},
        {255, 140, 0},
        {255, 220, 96},
        {255, 255, 224},
        {255, 160, 32},
        {160, 32, 0},
        {0, 0, 0}}},
      {"ocean",
       {{0, 7, 40},
        {0, 40, 110},
        {20, 110, 180},
        {120, 200, 230},
        {240, 250, 255},
        {100, 180, 220},
        {10, 70, 140},
        {0, 7, 40}}},
      {"forest",
       {{8, 24, 8},
        {24, 80, 24},
        {90, 150, 40},
        {200, 220, 110},
        {250, 245, 200},
        {150, 120, 60},
        {60, 80, 30},
        {8, 24, 8}}},
      {"dusk",
       {{20, 10, 50},
        {90, 20, 110},
        {200, 50, 120},
        {255, 130, 90},
        {255, 210, 120},
        {240, 120, 140},
        {120, 40, 120},
        {20, 10, 50}}},
      {"ice",
       {{0, 0, 0},
        {30, 40, 90},
        {80, 130, 200},
        {200, 230, 255},
        {255, 255, 255},
        {160, 200, 240},
        {40, 70, 140},
        {0, 0, 0}}},
  };
  return kBuiltins;
}

// Carriage returns are not blanks; ForEachLine strips the one before a line feed.
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Reads a whole number 0..255 of decimal digits at text[*at], moving past it.
bool ReadChannel(std::string_view text, std::size_t* at, int* value) {
  std::size_t i = *at;
  int v = 0;
  const std::size_t start = i;
  // At most four digits are read, so v cannot overflow: "0255" reads as 255, while "300" reads as
  // 300 and is then refused.
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 4) {
    v = v * 10 + (text[i] - '0');
    ++i;
  }
  // With no digit, or a value above 255, *at and *value are left as they were.
  if (i == start || v > 255) return false;
  *at = i;
  *value = v;
  return true;
}

// "R G B" at the start of a line (blanks before allowed), then the end of
// the line or a blank or tab and anything.
bool ReadColorLine(std::string_view line, PaletteColor* color) {
  std::size_t i = 0;
  int* channels[3] = {&color->red, &color->green, &color->blue};
  for (int k = 0; k < 3; ++k) {
    const std::size_t before = i;
    while (i < line.size() && IsBlank(line[i])) ++i;
    // The first number may follow no blank at all: "1 2 3" is accepted, "1,2,3" fails at the
    // comma.
    if (k > 0 && i == before) return false;  // numbers need a blank between them
    if (!ReadChannel(line, &i, channels[k])) return false;
  }
  // After the third number only the line's end or a blank may follow: "1 2 3 red" is accepted, "1
  // 2 3x" is refused.
  return i == line.size() || IsBlank(line[i]);
}

// Calls each(lineNumber, line) for every line, without its CR LF or LF;
// stops at the first error it returns.
template <typename Each>
Status ForEachLine(std::string_view text, Each each) {
  int number = 0;
  while (!text.empty()) {
    // A last line without a line feed is still visited, and a final line feed adds no empty line:
    // "a\nb\n" gives two lines.
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Blank lines are counted too, so the numbers in error messages match the file's own lines.
    ++number;
    // Only one carriage return is removed: "x\r\r" is passed on as "x\r".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (Status s = each(number, line); !s.ok()) return s;
  }
  return Status::Ok();
}

// An empty line counts as blank.
bool IsBlankLine(std::string_view line) {
  for (const char c : line) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

Status LineError(const std::string& name, int number, std::string_view line) {
  return Status::Damaged(name, "line " + std::to_string(number) +
                                   ": expected three numbers 0 to 255 (red green blue), got " +
                                   Quoted(line));
}

Status AddColor(const std::string& name, int number, std::string_view line,
                std::vector<PaletteColor>* colors) {
  PaletteColor color;
  // The line's syntax is checked before the count, so the limit is reached only by a valid colour
  // line, the (kMaxPaletteColors + 1)th.
  if (!ReadColorLine(line, &color)) return LineError(name, number, line);
  if (colors->size() >= static_cast<std::size_t>(kMaxPaletteColors)) {
    return Status::Damaged(name, "line " + std::to_string(number) + ": more than " +
                                     std::to_string(kMaxPaletteColors) + " colours");
  }
  colors->push_back(color);
  return Status::Ok();
}

// A text without a single colour is refused, and *colors is written only on success.
Status Finished(const std::string& name, std::vector<PaletteColor>& found,
                std::vector<PaletteColor>* colors) {
  if (found.empty()) return Status::Damaged(name, "no colours");
  *colors = std::move(found);
  return Status::Ok();
}

constexpr std::string_view kGimpHeader = "GIMP Palette";

// Only the start is compared, so "GIMP Palettes" is also taken as GIMP; ParseGplText then refuses
// it, because its first line must equal the header exactly.
bool StartsAsGpl(std::string_view text) {
  return text.starts_with(kGimpHeader);
}

bool EndsWithMap(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  // ASCII case folding of the last four characters, so "PAL.MAP" matches.
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".map";
}

}  // namespace

const std::vector<std::string>& BuiltinPaletteNames() {
  static const std::vector<std::string> kNames = [] {
    std::vector<std::string> names;
    for (const Builtin& b : Builtins()) names.emplace_back(b.name);
    return names;
  }();
  return kNames;
}

// Names are compared exactly, case included; the empty result tells ReadPaletteSource the name is
// not built-in.
std::vector<PaletteColor> BuiltinPaletteColors(std::string_view name) {
  for (const Builtin& b : Builtins()) {
    if (name == b.name) return b.stops;
  }
  return {};
}

ColorWord WordOfColor(const PaletteColor& color) {
  // Each channel rounds to the nearest multiple of 8: 200 gives (204)/8 = 25; 255 gives 32, capped
  // to 31.
  auto five = [](int c) { return std::min(31, (c + 4) / 8); };
  const int half = (five(color.red) << 5) | (five(color.green) << 10) | five(color.blue);
  // Shifted left once so that ColorOfWord's halving gives these 15 bits back; bit 0 is always 0.
  return static_cast<ColorWord>(half << 1);
}

std::vector<ColorWord> WordsOfColors(const std::vector<PaletteColor>& colors) {
  std::vector<ColorWord> words;
  // No colours give no words, not 256.
  if (colors.empty()) return words;
  words.reserve(kPaletteWords);
  const int n = static_cast<int>(colors.size());
  for (int k = 0; k < kPaletteWords; ++k) {
    // Exactly 256 colours map one to one, with no blending.
    if (n == kPaletteWords) {
      words.push_back(WordOfColor(colors[static_cast<std::size_t>(k)]));
      continue;
    }
    // Position k * (n - 1) / 255 in whole numbers: colour i, and the part r
    // of 255 of the way to colour i + 1.
    const int scaled = k * (n - 1);
    // Example with ember's 9 stops: k = 100 gives scaled = 800, so i = 3 and r = 35, a mix 35/255
    // of the way from stop 3 to stop 4; with a single colour, scaled is always 0 and every field
    // takes that colour.
    const int i = scaled / 255;
    const int r = scaled % 255;
    const PaletteColor& a = colors[static_cast<std::size_t>(i)];
    // When r is 0 the colour itself is used, so k = 255 (scaled = 255 * (n - 1), i = n - 1) never
    // indexes past the end.
    const PaletteColor& b = colors[static_cast<std::size_t>(r == 0 ? i : i + 1)];
    // The +127 rounds the weighted mean to nearest: two channels of 255 mixed at any r still give
    // 255.
    auto mix = [r](int from, int to) { return (from * (255 - r) + to * r + 127) / 255; };
    words.push_back(WordOfColor({mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue)}));
  }
  return words;
}

Status ParseMapText(std::string_view text, const std::string& name,
                    std::vector<PaletteColor>* colors) {
  std::vector<PaletteColor> found;
  Status s = ForEachLine(text, [&](int number, std::string_view line) {
    // Blank lines are skipped, but their line numbers still count.
    if (IsBlankLine(line)) return Status::Ok();
    return AddColor(name, number, line, &found);
  });
  if (!s.ok()) return s;
  return Finished(name, found, colors);
}

Status ParseGplText(std::string_view text, const std::string& name,
                    std::vector<PaletteColor>* colors) {
  std::vector<PaletteColor> found;
  Status s = ForEachLine(text, [&](int number, std::string_view line) {
    if (number == 1) {
      while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
      if (line != kGimpHeader) {
        return Status::Damaged(name, "line 1: not a GIMP palette (it does not begin with " +
                                         Quoted(kGimpHeader) + ")");
      }
      return Status::Ok();
    }
    std::string_view rest = line;
    while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
    if (rest.empty() || rest.front() == '#' || rest.starts_with("Name:") ||
        rest.starts_with("Columns:")) {
      return Status::Ok();
    }
    return AddColor(name, number, line, &found);
  });
  if (!s.ok()) return s;
  // An empty text visits no line, so the header check above never runs; this catches it. A header
  // with no colour lines fails in Finished instead.
  if (text.empty()) return Status::Damaged(name, "not a GIMP palette (it is empty)");
  return Finished(name, found, colors);
}

Status ReadPaletteSource(const std::string& source, std::vector<ColorWord>* words) {
  // Built-in names win over files, so a file named like a gradient has to be written "./ember".
  if (const std::vector<PaletteColor> stops = BuiltinPaletteColors(source); !stops.empty()) {
    *words = WordsOfColors(stops);
    return Status::Ok();
  }
  // A colour data file may be far larger than a palette file; it is read
  // by its own reader, which stops after its 256 fields.
  std::string head;
  // Only as many bytes as the header's length are asked for, enough to test for it.
  if (Status s = ReadRegularFileHead(source, kGimpHeader.size(), &head); !s.ok()) return s;
  const bool gpl = StartsAsGpl(head);
  // A file with the GIMP header is parsed as GIMP even when its name ends in ".map".
  if (!gpl && !EndsWithMap(source)) {
    std::vector<std::string> fields;
    if (Status s = ReadColorFile(source, kPaletteWords, fields); !s.ok()) return s;
    *words = ColorWordsOfFields(fields);
    return Status::Ok();
  }
  std::string text;
  if (Status s = ReadRegularFile(source, kMaxPaletteBytes,
                                 "too large for a palette file (more than 1 MiB)", &text);
      !s.ok()) {
    return s;
  }
  std::vector<PaletteColor> colors;
  // gpl decides the parser; any file reaching this point without the header ends in ".map".
  Status s = gpl ? ParseGplText(text, source, &colors) : ParseMapText(text, source, &colors);
  if (!s.ok()) return s;
  *words = WordsOfColors(colors);
  return Status::Ok();
}

}  // namespace zelvar
