// Little-endian integers in byte buffers, the byte order of the picture
// file formats the program writes.
#pragma once

#include <cstdint>

namespace zelvar {

/// Stores the low 16 bits of `v` at p[0..1], least significant byte first.
inline void PutLe16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

/// Stores `v` at p[0..3], least significant byte first.
inline void PutLe32(std::uint8_t* p, std::uint32_t v) {
  PutLe16(p, v);
  PutLe16(p + 2, v >> 16);
}

}  // namespace zelvar
