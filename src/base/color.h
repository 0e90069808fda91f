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
inline int RedOf(PackedColor c) { return c & 0xFF; }
inline int GreenOf(PackedColor c) { return (c >> 8) & 0xFF; }
inline int BlueOf(PackedColor c) { return (c >> 16) & 0xFF; }

}  // namespace zelvar
