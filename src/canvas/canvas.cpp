// TEMPORARY placeholder, replaced by the real implementation.
#include "canvas/canvas.h"

namespace zelvar {
Canvas::Canvas() { Resize(1024, 768); }
Status Canvas::Resize(int w, int h) {
  width_ = w;
  height_ = h;
  stride_ = (3 * static_cast<std::size_t>(w) + 3) & ~std::size_t{3};
  pixels_.assign(stride_ * h, 0);
  return Status::Ok();
}
void Canvas::FillBox(int, int, int, int, PackedColor) {}
PackedColor Canvas::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const std::uint8_t* p = &pixels_[y * stride_ + 3 * x];
  return PackColor(p[2], p[1], p[0]);
}
Status Canvas::SaveBmp(const std::string&) const { return Status::Error("not yet"); }
}  // namespace zelvar
