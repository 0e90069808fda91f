#include "base/status.h"

#include <cstdint>
#include <cstring>

namespace zelvar {
namespace {

void AppendByteEscape(unsigned char byte, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

// Length of the well-formed UTF-8 sequence at the start of `text` (1 to 4),
// or 0 when it is not one: no overlong forms, no surrogates, nothing above
// U+10FFFF. `codePoint` receives its value.
std::size_t Utf8SequenceLength(std::string_view text, std::uint32_t& codePoint) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  std::uint32_t minimum = 0;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    codePoint = codePoint << 6 | (byte(i) & 0x3F);
  }
  if (codePoint < minimum || codePoint > 0x10FFFF) return 0;
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;
  return length;
}

// Characters that are valid but would move, hide or reorder the text around
// them in a terminal or a message box: C1 controls, line and paragraph
// separators, and the bidirectional controls.
bool IsInvisibleControl(std::uint32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string PrintableName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  std::size_t i = 0;
  while (i < name.size()) {
    const auto lead = static_cast<unsigned char>(name[i]);
    if (lead < 0x20 || lead == 0x7F) {
      switch (lead) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: AppendByteEscape(lead, out); break;
      }
      ++i;
      continue;
    }
    std::uint32_t codePoint = 0;
    const std::size_t length = Utf8SequenceLength(name.substr(i), codePoint);
    if (length == 0) {
      AppendByteEscape(lead, out);
      ++i;
    } else if (IsInvisibleControl(codePoint)) {
      for (std::size_t k = 0; k < length; ++k) {
        AppendByteEscape(static_cast<unsigned char>(name[i + k]), out);
      }
      i += length;
    } else {
      out.append(name, i, length);
      i += length;
    }
  }
  return out;
}

std::string FileErrorText(std::string_view path, int err) {
  return FileErrorText(path, std::string_view(std::strerror(err)));
}

std::string ShownFileName(std::string_view path) {
  if (path.size() <= kLongestNameShown) return PrintableName(path);
  // The start, where the path begins, and the end, which names the file;
  // each cut at the start of a UTF-8 sequence.
  const auto isContinuation = [&path](std::size_t i) {
    return (static_cast<unsigned char>(path[i]) & 0xC0) == 0x80;
  };
  std::size_t head = kNameHeadShown;
  while (head > 0 && isContinuation(head)) --head;
  std::size_t tail = path.size() - kNameTailShown;
  while (tail < path.size() && isContinuation(tail)) ++tail;
  return PrintableName(path.substr(0, head)) + "..." + PrintableName(path.substr(tail));
}

std::string FileErrorText(std::string_view path, std::string_view reason) {
  std::string text = ShownFileName(path);
  text += ": ";
  text += reason;
  return text;
}

std::string PrintableText(std::string_view text) {
  if (text.size() <= kQuotedTextLimit) return PrintableName(text);
  // Cut before escaping, at the start of a UTF-8 sequence, so that no escape
  // and no character is cut in half.
  std::size_t cut = kQuotedTextLimit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return PrintableName(text.substr(0, cut)) + "...";
}

Status Status::FileError(std::string_view path, int err) {
  return Status(StatusKind::kFile, FileErrorText(path, err));
}

Status Status::FileError(std::string_view path, std::string_view reason) {
  return Status(StatusKind::kFile, FileErrorText(path, reason));
}

Status Status::Damaged(std::string_view path, std::string_view reason) {
  return Status(StatusKind::kDamaged, FileErrorText(path, reason));
}

}  // namespace zelvar
