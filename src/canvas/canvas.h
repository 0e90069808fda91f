// Canvas: the picture that a run paints.
//
// The image is kept as 24-bit B,G,R triples, rows top to bottom, each row
// padded with zero bytes to a multiple of 4 bytes: the pixel layout of a
// 24-bit BMP row, so SaveBmp (canvas/bmp_file.h) streams the rows straight
// from memory (bottom row first) without a second copy of the picture, and
// a display can wrap the same memory (QImage::Format_BGR888 with
// bytesPerLine = stride()).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/color.h"
#include "base/large_buffer.h"
#include "base/status.h"

namespace zelvar {

/// Obtains `bytes` of pixel memory, or an empty buffer when it cannot. The
/// default takes fresh pages from the system (LargeBuffer::Allocate), which
/// read as zero; tests substitute one that fails or hands out dirty memory.
using PixelAllocator = LargeBuffer (*)(std::size_t bytes);

/// The largest width and height a canvas takes.
inline constexpr int kMaxCanvasSide = 32768;

class Canvas {
 public:
  /// 1024 x 768, every pixel black.
  Canvas();
  /// As Canvas(), with pixel memory from `allocate` (for tests).
  explicit Canvas(PixelAllocator allocate);

  /// A deep copy of the picture (it throws std::bad_alloc, as copying any
  /// container does, when the memory cannot be had), with the same
  /// allocator.
  Canvas(const Canvas& other);
  Canvas& operator=(const Canvas& other);
  Canvas(Canvas&& other) noexcept = default;
  Canvas& operator=(Canvas&& other) noexcept = default;
  ~Canvas() = default;

  /// The canvas takes this size (1 to 32768 on each axis). The pixel content
  /// is undefined until the next FillBox (the row padding is zero). Fails,
  /// leaving the canvas as it was, when the size is out of range or the
  /// memory cannot be had; the message says which.
  Status Resize(int width, int height);

  /// Every pixel with x1 <= x < x2 and y1 <= y < y2 (corners in either
  /// order), clipped to the canvas, takes the colour. (0, 0, width, height)
  /// fills the whole canvas.
  void FillBox(int x1, int y1, int x2, int y2, PackedColor color);

  /// Pixel (x, y) takes the colour; a position outside the canvas changes
  /// nothing.
  void SetPixel(int x, int y, PackedColor color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    StoreBgr(PixelBytes(x, y), color);
  }

  /// The blue byte of pixel (x, y), which must lie inside the canvas; green
  /// and red follow it, and pixel (x, y + 1) starts stride() bytes further.
  /// For painting many pixels without SetPixel's checks.
  std::uint8_t* PixelBytes(int x, int y) {
    return pixels_.data() + static_cast<std::size_t>(y) * stride_ + 3 * static_cast<std::size_t>(x);
  }

  /// The packed colour of pixel (x, y); 0 outside the canvas.
  PackedColor Pixel(int x, int y) const;

  int width() const { return width_; }
  int height() const { return height_; }
  /// Bytes from one row to the next (3 * width rounded up to 4).
  std::size_t stride() const { return stride_; }
  /// Row 0 (the top row) first; B, G, R per pixel; stride() * height() bytes.
  const std::uint8_t* data() const { return pixels_.data(); }

 private:
  PixelAllocator allocate_;
  int width_ = 0;
  int height_ = 0;
  std::size_t stride_ = 0;
  /// stride_ * height_ bytes.
  LargeBuffer pixels_;
};

/// Bytes from one row to the next for a picture `width` pixels wide.
inline std::size_t CanvasStride(int width) {
  return (3 * static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
}

}  // namespace zelvar
