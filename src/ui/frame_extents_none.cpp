#include "ui/frame_extents.h"

namespace zelvar::ui {

// Built where the X11 client library is not available: the frame becomes
// known only once the window is shown.
std::optional<QMargins> AskFrameExtents(QWidget*, int) {
  return std::nullopt;
}

}  // namespace zelvar::ui
