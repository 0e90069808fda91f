// The program's deep frame of a test location: the independent reference's
// view around it (tests/reference/deep_locations.h), taken over edge texts,
// size, exponent and limit alike, so that both count the same pixels.
#pragma once

#include "core/deep/deep_frame.h"
#include "deep_locations.h"

namespace zelvar::testing {

/// The width x height frame centred on `location` (ViewAround).
inline DeepFrame LocationFrame(const zelvar_reference::DeepLocation& location, int width,
                               int height) {
  const zelvar_reference::ReferenceView view =
      zelvar_reference::ViewAround(location, width, height);
  DeepFrame frame;
  frame.realStart = view.realStart;
  frame.realEnd = view.realEnd;
  frame.imagStart = view.imagStart;
  frame.imagEnd = view.imagEnd;
  frame.width = width;
  frame.height = height;
  frame.exponent = location.exponent;
  frame.maxRepeat = location.limit;
  return frame;
}

}  // namespace zelvar::testing
