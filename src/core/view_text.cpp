/*
 * Writes a View as lines of "key value" after a fixed first line and reads that text back into a
 * View. ViewText leaves out optional lines that hold their default values, so the text of a view
 * without them does not change. ParseViewText feeds each line to a Parser, which refuses unknown
 * keys and repeats, and then checks that the required lines and the colour words are complete.
 * LoadView takes the text from a PNG through ReadPngViewTextFile, or from a whole plain file, and
 * SaveViewFile replaces a file with ViewText's output.
 */
#include "core/view_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include "base/file_replace.h"
#include "base/regular_file.h"
#include "canvas/png_file.h"
#include "core/deep_view.h"
#include "core/option_values.h"

namespace zelvar {
namespace {

// The version is checked as part of the whole string, so any other first line is refused.
constexpr std::string_view kFirstLine = "zelvar-view 1";
// ViewText starts a new color-words line after every 16 words; the parser accepts any number of
// words on a line.
constexpr int kWordsPerLine = 16;

// 17 significant digits: enough for every double to read back exactly.
// to_chars ignores the locale.
std::string ExactNumber(double value) {
  // The general format with 17 digits fits easily in 64 characters; if to_chars still fails, the
  // result is an empty string.
  char buffer[64];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
  return std::string(buffer, ec == std::errc() ? end : buffer);
}

// Escapes '%', every byte at or below a blank and every byte above '~' as '%' plus two uppercase
// hex digits (a blank becomes "%20"). The name then stays one blank-free field, which Line's split
// at the first blank keeps whole.
std::string EscapedName(std::string_view name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= ' ' || c == '%' || c > '~') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Undoes EscapedName, with hex digits of either case; a cut-off or malformed escape such as "%4"
// or "%G1" refuses the whole name.
std::optional<std::string> UnescapedName(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexDigit(text[i + 1]);
    const int low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// Always four uppercase hex digits, filled from the right, so 2748 gives "0ABC": the four-digit
// form that ColorWords requires.
std::string WordText(std::uint16_t word) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out(4, '0');
  for (int i = 3; i >= 0; --i, word = static_cast<std::uint16_t>(word >> 4))
    out[i] = kHex[word & 15];
  return out;
}

// The fields of a line after its key, split at runs of blanks.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    // Only non-empty runs become words, so leading, trailing and doubled blanks add nothing, and
    // an all-blank text gives no words.
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// Reads one "key value" line into the view. Returns the reason on failure.
struct Parser {
  View view;
  // Which single keys have been seen, in the order of ViewText. The keys
  // from kFirstOptional on may be left out (views written without them).
  enum Key {
    kReal,
    kImag,
    kPower,
    kMaxRepeat,
    kSize,
    kBackground,
    kMono,
    kColors,
    // The keys before kFirstOptional are required by Complete. kSupersample shares this value, so
    // a new required key goes before it, and kNames follows the same order.
    kFirstOptional,
    kSupersample = kFirstOptional,
    kKeyCount
  };
  // One flag per table key, used to refuse a repeat; the keys that are dispatched before the table
  // lookup keep their own flags.
  bool seen[kKeyCount] = {};
  bool sawWords = false;
  bool sawJulia = false;
  bool sawArithmetic = false;
  // The edges' texts as written, for edges longer than a double.
  std::array<std::string, 4> edgeTexts;

  // The optional arithmetic line: double or deep (auto is not written).
  ValueError ArithmeticLine(std::string_view value) {
    if (sawArithmetic) return std::string("arithmetic given twice");
    sawArithmetic = true;
    if (value == "double") {
      view.arithmetic = Arithmetic::kDouble;
    } else if (value == "deep") {
      view.arithmetic = Arithmetic::kDeep;
    } else if (value == "auto") {
      view.arithmetic = Arithmetic::kAuto;
    } else {
      return "arithmetic: must be double, deep or auto, got " + Quoted(value);
    }
    return std::nullopt;
  }

  static constexpr const char* kNames[kKeyCount] = {
      "real", "imag", "power", "max-repeat", "size", "background", "mono", "colors", "supersample"};

  ValueError Line(std::string_view line) {
    // The key runs up to the first blank and the value is all the rest, blanks included; a line
    // with no blank passes an empty value to its reader.
    const std::size_t space = line.find(' ');
    const std::string_view key = line.substr(0, space);
    const std::string_view value =
        space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    // These keys are handled before the table, so they take no part in seen; color-words may
    // repeat, and each line appends its words.
    if (key == "color-words") return ColorWords(value);
    if (key == "julia") return Julia(value);
    if (key == "palette" || key == "coloring") return ColouringLine(key, value);
    if (key == "arithmetic") return ArithmeticLine(value);
    int which = -1;
    for (int k = 0; k < kKeyCount; ++k) {
      if (key == kNames[k]) which = k;
    }
    if (which < 0) return "unknown entry " + Quoted(key);
    if (seen[which]) return std::string(kNames[which]) + " given twice";
    seen[which] = true;
    PlaneView& plane = view.plane;
    Palette& palette = view.palette;
    ValueError e;
    switch (which) {
      case kReal:
        e = ReadEdgePair(value, &plane.realStart, &plane.realEnd, &edgeTexts[0], &edgeTexts[1]);
        break;
      case kImag:
        e = ReadEdgePair(value, &plane.imagStart, &plane.imagEnd, &edgeTexts[2], &edgeTexts[3]);
        break;
      case kPower: e = ReadExponent(value, &view.exponent); break;
      case kMaxRepeat: e = ReadMaxRepeat(value, &view.maxRepeat); break;
      case kSize: e = ReadSize(value, &view.width, &view.height); break;
      case kSupersample: e = ReadSupersample(value, &view.supersample); break;
      case kBackground:
        e = ReadBackground(value, &palette.backgroundRed, &palette.backgroundGreen,
                           &palette.backgroundBlue);
        break;
      case kMono:
        if (value == "yes" || value == "no") {
          palette.mono = value == "yes";
        } else {
          e = "must be yes or no, got " + Quoted(value);
        }
        break;
      case kColors: {
        const std::optional<std::string> name = UnescapedName(value);
        if (!name || name->empty()) {
          e = "not a file name: " + Quoted(value);
        } else {
          palette.fileName = *name;
        }
        break;
      }
    }
    // Each table key's error gets its name as a prefix, such as "size: ...", and ParseViewText
    // then adds the line number.
    if (e) return std::string(kNames[which]) + ": " + *e;
    return std::nullopt;
  }

  // "julia RE,IM": the Julia set of K = RE + IM i. Optional, once.
  ValueError Julia(std::string_view value) {
    if (sawJulia) return std::string("julia given twice");
    sawJulia = true;
    if (ValueError e = ReadNumberPair(value, &view.juliaReal, &view.juliaImag)) {
      return "julia: " + *e;
    }
    // Set only after both numbers have been read, so a julia line that fails never marks the view
    // as a Julia view.
    view.julia = true;
    return std::nullopt;
  }

  // The optional lines of palettes and colouring, each at most once.
  bool sawPalette = false;
  bool sawColoring = false;
  ValueError ColouringLine(std::string_view key, std::string_view value) {
    bool& seenKey = key == "palette" ? sawPalette : sawColoring;
    if (seenKey) return std::string(key) + " given twice";
    seenKey = true;
    if (key == "coloring") {
      if (value == "smooth") {
        view.smooth = true;
      } else if (value == "banded") {
        view.smooth = false;
      } else {
        return "coloring: must be banded or smooth, got " + Quoted(value);
      }
      return std::nullopt;
    }
    const std::optional<std::string> name = UnescapedName(value);
    if (!name || name->empty()) return "palette: not a palette name: " + Quoted(value);
    view.palette.source = *name;
    return std::nullopt;
  }

  ValueError ColorWords(std::string_view value) {
    sawWords = true;
    for (const std::string_view word : Words(value)) {
      // Checked before each word, so the total across all color-words lines is capped at
      // kPaletteWords.
      if (view.palette.words.size() >= kPaletteWords) {
        return "color-words: more than " + std::to_string(kPaletteWords) + " words";
      }
      int w = 0;
      bool ok = word.size() == 4;
      // A word of the wrong length or with a non-hex digit ends the loop through ok; the partial w
      // is then dropped by the error return.
      for (std::size_t i = 0; ok && i < 4; ++i) {
        const int d = HexDigit(word[i]);
        ok = d >= 0;
        w = w * 16 + d;
      }
      if (!ok) return "color-words: " + Quoted(word) + " is not a word of 4 hexadecimal digits";
      view.palette.words.push_back(static_cast<ColorWord>(w));
    }
    return std::nullopt;
  }

  ValueError Complete() const {
    for (int k = 0; k < kFirstOptional; ++k) {
      if (!seen[k]) return std::string(kNames[k]) + " is missing";
    }
    const std::size_t words = view.palette.words.size();
    // A mono view may leave out color-words, but once any are given, their total has to be exactly
    // kPaletteWords, mono or not.
    if (!view.palette.mono && !sawWords) return std::string("color-words is missing");
    if (sawWords && words != kPaletteWords) {
      return "color-words: " + std::to_string(words) + " words, " + std::to_string(kPaletteWords) +
             " needed";
    }
    return std::nullopt;
  }
};

Status Damaged(const std::string& name, const std::string& why) {
  return Status::Damaged(name, "damaged view (" + why + ")");
}

}  // namespace

std::string ViewText(const View& view) {
  const PlaneView& plane = view.plane;
  const Palette& palette = view.palette;
  std::string text(kFirstLine);
  // Precise edge texts are written as they stand, in place of the doubles, so they read back at
  // full length.
  if (view.precise.empty()) {
    text += "\nreal " + ExactNumber(plane.realStart) + "," + ExactNumber(plane.realEnd);
    text += "\nimag " + ExactNumber(plane.imagStart) + "," + ExactNumber(plane.imagEnd);
  } else {
    text += "\nreal " + view.precise.realStart + "," + view.precise.realEnd;
    text += "\nimag " + view.precise.imagStart + "," + view.precise.imagEnd;
  }
  text += "\npower " + std::to_string(view.exponent);
  if (view.julia)
    text += "\njulia " + ExactNumber(view.juliaReal) + "," + ExactNumber(view.juliaImag);
  text += "\nmax-repeat " + std::to_string(view.maxRepeat);
  text += "\nsize " + std::to_string(view.width) + "x" + std::to_string(view.height);
  text += "\nbackground " + ExactNumber(palette.backgroundRed) + "," +
          ExactNumber(palette.backgroundGreen) + "," + ExactNumber(palette.backgroundBlue);
  text += std::string("\nmono ") + (palette.mono ? "yes" : "no");
  text += "\ncolors " + EscapedName(palette.fileName);
  // Written only when it is not 1, so that every view without it keeps its
  // text.
  if (view.supersample != 1) text += "\nsupersample " + std::to_string(view.supersample);
  // An empty word list writes no color-words line, which Complete accepts only for a mono view.
  for (std::size_t i = 0; i < palette.words.size(); ++i) {
    text += i % kWordsPerLine == 0 ? "\ncolor-words " : " ";
    text += WordText(palette.words[i]);
  }
  // Written only when they differ from the defaults, so that the text of a
  // view without them stays as it is.
  if (!palette.source.empty()) text += "\npalette " + EscapedName(palette.source);
  if (view.smooth) text += "\ncoloring smooth";
  if (view.arithmetic == Arithmetic::kDouble) text += "\narithmetic double";
  if (view.arithmetic == Arithmetic::kDeep) text += "\narithmetic deep";
  // The final newline ends the last line; the parser stops when the text runs out, so it sees no
  // extra empty line.
  text += "\n";
  return text;
}

// On any failure *view is left as it was; it is replaced only after every line and Complete have
// passed.
Status ParseViewText(std::string_view text, const std::string& name, View* view) {
  Parser parser;
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Counted before blank lines are skipped, so the line numbers in messages match the lines of
    // the text.
    ++lineNumber;
    // A view that went through a mail program may have gained CR LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (lineNumber == 1) {
      if (line != kFirstLine) {
        return Status::Damaged(
            name, "not a zelvar view (it does not begin with " + Quoted(kFirstLine) + ")");
      }
      continue;
    }
    if (line.empty()) continue;
    if (ValueError e = parser.Line(line)) {
      return Damaged(name, "line " + std::to_string(lineNumber) + ": " + *e);
    }
  }
  // Only an empty text leaves lineNumber at 0; even "\n" yields one (empty) line and fails the
  // first-line check.
  if (lineNumber == 0) return Status::Damaged(name, "not a zelvar view (it is empty)");
  if (ValueError e = parser.Complete()) return Damaged(name, *e);
  // The edge texts collected by ReadEdgePair reach the view only after the whole text has passed.
  SetEdgeTexts(&parser.view, parser.edgeTexts);
  *view = std::move(parser.view);
  return Status::Ok();
}

// Tests the first line only, with the same tolerance for a trailing CR as ParseViewText.
bool LooksLikeViewText(std::string_view text) {
  const std::string_view first = text.substr(0, text.find('\n'));
  return first == kFirstLine || (first.size() == kFirstLine.size() + 1 &&
                                 first.starts_with(kFirstLine) && first.back() == '\r');
}

Status LoadView(const std::string& path, View* view) {
  // A PNG is read up to its image data only, a view file whole.
  std::string bytes;
  // Eight bytes is the length of the PNG signature, enough for the PNG test and for the two-byte
  // BMP check below.
  if (Status s = ReadRegularFileHead(path, 8, &bytes); !s.ok()) return s;
  // A BMP has nowhere to keep a view; say so rather than call it too large.
  if (bytes.starts_with("BM")) {
    return Status::Damaged(
        path, "a BMP picture holds no view (the PNG pictures zelvar-render writes carry one)");
  }
  std::string text;
  // A file that is not a PNG is read whole, up to kMaxPngViewText bytes; a longer one is refused
  // as too large.
  Status s = HasPngSignature(bytes)
                 ? ReadPngViewTextFile(path, &text)
                 : ReadRegularFile(path, kMaxPngViewText, "too large for a view file", &text);
  if (!s.ok()) return s;
  return ParseViewText(text, path, view);
}

Status SaveViewFile(const std::string& path, const View& view) {
  const std::string text = ViewText(view);
  const ByteRange piece{text.data(), text.size()};
  return ReplaceFile(path, std::span<const ByteRange>(&piece, 1));
}

}  // namespace zelvar
