// The frame a window manager draws around a top-level window, asked of it
// before the window is first shown, so that the window can be placed by its
// outer size from the start instead of jumping once the frame appears.
#pragma once

#include <QMargins>
#include <optional>

class QWidget;

namespace zelvar::ui {

/// The frame (left, top, right, bottom, in pixels) that the window manager
/// gives `window`, a top-level widget that is not yet shown. On X11 with a
/// window manager that offers it (_NET_REQUEST_FRAME_EXTENTS), the request
/// is sent and its answer awaited for at most `waitMs` milliseconds; without
/// a window manager the frame is empty. Nothing (std::nullopt) when the
/// platform or the window manager cannot tell in advance.
std::optional<QMargins> AskFrameExtents(QWidget* window, int waitMs);

}  // namespace zelvar::ui
