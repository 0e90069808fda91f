// The one colour form of the program: a 24-bit RGB colour packed into an
// integer as red + 256 * green + 65536 * blue, each component 0 to 255.
#pragma once

#include <cstdint>

namespace zelvar {

/// A colour packed as red + 256 * green + 65536 * blue, each 0 to 255.
using PackedColor = std::int32_t;

inline PackedColor PackColor(int red, int green, int blue) {
  return red + 256 * green + 65536 * blue;
}
inline int RedOf(PackedColor c) {
  return c & 0xFF;
}
inline int GreenOf(PackedColor c) {
  return (c >> 8) & 0xFF;
}
inline int BlueOf(PackedColor c) {
  return (c >> 16) & 0xFF;
}

/// Stores `c` as the three bytes B, G, R of one pixel of the program's
/// pictures (the canvas, its bands and the BMP rows all lay pixels out so).
inline void StoreBgr(std::uint8_t* pixel, PackedColor c) {
  pixel[0] = static_cast<std::uint8_t>(BlueOf(c));
  pixel[1] = static_cast<std::uint8_t>(GreenOf(c));
  pixel[2] = static_cast<std::uint8_t>(RedOf(c));
}

}  // namespace zelvar
