// Canvas: the picture that a run paints, and its BMP file.
//
// The image is kept as 24-bit B,G,R triples, rows top to bottom, each row
// padded to a multiple of 4 bytes: the pixel layout of a 24-bit BMP row, so
// SaveBmp streams the rows straight from memory (bottom row first) without a
// second copy of the picture, and a display can wrap the same memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/status.h"

namespace zelvar {

class Canvas {
 public:
  /// 1024 x 768, every pixel black.
  Canvas();

  /// The canvas takes this size (1 to 32768 on each axis). The content is
  /// undefined until the next FillBox. Fails, leaving the canvas as it was,
  /// when the size is out of range or the memory cannot be had.
  Status Resize(int width, int height);

  /// Every pixel with x1 <= x < x2 and y1 <= y < y2 (corners in either
  /// order), clipped to the canvas, takes the colour.
  void FillBox(int x1, int y1, int x2, int y2, PackedColor color);

  /// Pixel (x, y) takes the colour; a position outside the canvas changes
  /// nothing.
  void SetPixel(int x, int y, PackedColor color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = &pixels_[static_cast<std::size_t>(y) * stride_ + 3 * static_cast<std::size_t>(x)];
    p[0] = static_cast<std::uint8_t>(BlueOf(color));
    p[1] = static_cast<std::uint8_t>(GreenOf(color));
    p[2] = static_cast<std::uint8_t>(RedOf(color));
  }

  /// The packed colour of pixel (x, y); 0 outside the canvas.
  PackedColor Pixel(int x, int y) const;

  /// Writes the image as a 24-bit Windows BMP. The path is used unchanged
  /// (relative to the current directory). An existing regular file is
  /// replaced atomically (a temporary file beside it, then a rename), so a
  /// failed save leaves the old file as it was and no temporary file behind.
  /// A name that exists but is not a regular file is refused.
  Status SaveBmp(const std::string& path) const;

  int width() const { return width_; }
  int height() const { return height_; }
  /// Bytes from one row to the next (3 * width rounded up to 4).
  std::size_t stride() const { return stride_; }
  /// Row 0 (the top row) first; B, G, R per pixel.
  const std::uint8_t* data() const { return pixels_.data(); }

 private:
  int width_ = 0;
  int height_ = 0;
  std::size_t stride_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace zelvar
