// The picture shown at once when a run of a new view starts: the picture of
// the view before, scaled into the new one (the part still in view,
// enlarged or reduced; the rest background), which the run's columns then
// paint over.
#pragma once

#include <optional>

#include "canvas/canvas.h"
#include "core/settings.h"

namespace zelvar {

/// Where the pixels of one picture lie in another: the middle of column x
/// of the new picture falls at column scaleX * (x + 0.5) + offsetX of the
/// old one (both counted in the old picture's pixels), and likewise rows.
struct PixelMap {
  double scaleX = 1;
  double offsetX = 0;
  double scaleY = 1;
  double offsetY = 0;
};

/// The map from a picture of `to` into a picture of `from`, from their
/// edges (precise ones included) in MPFR; nothing when either view has a
/// pixel step of zero or the map is beyond a double.
std::optional<PixelMap> PixelMapBetween(const RenderSettings& from, const RenderSettings& to);

/// Fills `to` (already sized) with `from` seen through `map`: each pixel
/// takes the old pixel its middle falls in, or `background` outside the old
/// picture.
void ScalePicture(const Canvas& from, const PixelMap& map, PackedColor background, Canvas& to);

}  // namespace zelvar
