// Comparing doubles by their bits: a different zero, or any other last bit,
// is a different value (a view, a cached position).
#pragma once

#include <bit>
#include <cstdint>

namespace zelvar {

/// True when `a` and `b` have the same bit pattern.
inline bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace zelvar
