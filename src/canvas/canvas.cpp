#include "canvas/canvas.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

namespace zelvar {

Canvas::Canvas() : Canvas(LargeBuffer::Allocate) {}

Canvas::Canvas(PixelAllocator allocate) : allocate_(allocate) {
  // The starting picture is black, and the padding is zero with it. Fresh
  // pages already read as zero: clearing them would only touch every page
  // of a picture that a command-line run never shows. A failure here leaves
  // a 0 x 0 canvas whose operations all do nothing; the next Resize reports
  // the memory problem.
  if (Resize(1024, 768).ok() && !pixels_.zeroed()) {
    std::memset(pixels_.data(), 0, stride_ * static_cast<std::size_t>(height_));
  }
}

Canvas::Canvas(const Canvas& other)
    : allocate_(other.allocate_),
      width_(other.width_),
      height_(other.height_),
      stride_(other.stride_) {
  const std::size_t bytes = stride_ * static_cast<std::size_t>(height_);
  if (other.pixels_) {
    pixels_ = allocate_(bytes);
    if (!pixels_) throw std::bad_alloc();
    std::memcpy(pixels_.data(), other.pixels_.data(), bytes);
  }
}

Canvas& Canvas::operator=(const Canvas& other) {
  if (this != &other) *this = Canvas(other);
  return *this;
}

Status Canvas::Resize(int width, int height) {
  if (width < 1 || width > kMaxCanvasSide || height < 1 || height > kMaxCanvasSide) {
    return Status::Usage("picture size " + std::to_string(width) + " x " + std::to_string(height) +
                         " is out of range: each side must be 1 to " +
                         std::to_string(kMaxCanvasSide) + " pixels");
  }
  const std::size_t stride = CanvasStride(width);
  const std::size_t bytes = stride * static_cast<std::size_t>(height);
  // The same number of bytes (the same size again, every run at the same
  // picture size) keeps the memory; otherwise the new block is had before
  // the old one goes, so a failure leaves the canvas as it was.
  bool cleared = false;
  if (!pixels_ || bytes != stride_ * static_cast<std::size_t>(height_)) {
    LargeBuffer fresh = allocate_(bytes);
    if (!fresh) {
      const std::size_t mib = (bytes + (std::size_t{1} << 20) - 1) >> 20;
      return Status::Error(StatusKind::kInternal,
                           "picture of " + std::to_string(width) + " x " + std::to_string(height) +
                               " pixels needs " + std::to_string(mib) + " MiB: not enough memory");
    }
    cleared = fresh.zeroed();
    pixels_ = std::move(fresh);
  }
  width_ = width;
  height_ = height;
  stride_ = stride;
  // The bytes that pad each row to 4 are written to the file as they stand;
  // the format wants them zero, and no drawing operation touches them.
  const std::size_t used = 3 * static_cast<std::size_t>(width);
  if (used != stride && !cleared) {
    for (int y = 0; y < height; ++y) {
      std::memset(pixels_.data() + static_cast<std::size_t>(y) * stride + used, 0, stride - used);
    }
  }
  return Status::Ok();
}

void Canvas::FillBox(int x1, int y1, int x2, int y2, PackedColor color) {
  const int left = std::clamp(std::min(x1, x2), 0, width_);
  const int right = std::clamp(std::max(x1, x2), 0, width_);
  const int top = std::clamp(std::min(y1, y2), 0, height_);
  const int bottom = std::clamp(std::max(y1, y2), 0, height_);
  if (left >= right || top >= bottom) return;

  // Paint one row of the box pixel by pixel, then copy it to the others.
  const std::size_t start = 3 * static_cast<std::size_t>(left);
  const std::size_t span = 3 * static_cast<std::size_t>(right - left);
  std::uint8_t* first = pixels_.data() + static_cast<std::size_t>(top) * stride_ + start;
  for (std::size_t i = 0; i < span; i += 3) StoreBgr(first + i, color);
  for (int y = top + 1; y < bottom; ++y) {
    std::memcpy(pixels_.data() + static_cast<std::size_t>(y) * stride_ + start, first, span);
  }
}

PackedColor Canvas::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const std::uint8_t* p =
      pixels_.data() + static_cast<std::size_t>(y) * stride_ + 3 * static_cast<std::size_t>(x);
  return PackColor(p[2], p[1], p[0]);
}

}  // namespace zelvar
