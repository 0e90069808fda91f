// A small, strict reader of 24-bit uncompressed BMP files for tests: it
// checks the headers field by field and returns the pixels as packed colours,
// row 0 at the top, so a saved picture can be compared pixel by pixel.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zelvar::testing {

struct BmpImage {
  int width = 0;
  int height = 0;
  /// red + 256 * green + 65536 * blue, row 0 (top) first.
  std::vector<std::int32_t> pixels;
  std::int32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline std::uint32_t Le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint16_t Le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

/// Reads the file; on failure returns false and says why in *error.
inline bool ReadBmp(const std::string& path, BmpImage* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot open";
    return false;
  }
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
    *error = path + ": not a BMP file";
    return false;
  }
  const unsigned char* h = bytes.data();
  const std::uint32_t fileSize = Le32(h + 2);
  const std::uint32_t offset = Le32(h + 10);
  const std::uint32_t infoSize = Le32(h + 14);
  const std::int32_t width = static_cast<std::int32_t>(Le32(h + 18));
  const std::int32_t height = static_cast<std::int32_t>(Le32(h + 22));
  const std::uint16_t planes = Le16(h + 26);
  const std::uint16_t bits = Le16(h + 28);
  const std::uint32_t compression = Le32(h + 30);
  if (fileSize != bytes.size() || offset != 54 || infoSize != 40 || planes != 1 || bits != 24 ||
      compression != 0 || width <= 0 || height <= 0) {
    *error = path + ": unexpected BMP header";
    return false;
  }
  const std::size_t stride = (3 * static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
  if (offset + stride * height != bytes.size()) {
    *error = path + ": pixel data size does not match the header";
    return false;
  }
  out->width = width;
  out->height = height;
  out->pixels.assign(static_cast<std::size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    // Rows are stored bottom row first.
    const unsigned char* row = h + offset + stride * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = row + 3 * x;
      out->pixels[static_cast<std::size_t>(y) * width + x] = p[2] + 256 * p[1] + 65536 * p[0];
    }
  }
  return true;
}

}  // namespace zelvar::testing
