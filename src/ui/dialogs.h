// The three dialogs that the main window's menu opens. Each call creates the
// dialog afresh, shows it modally (also in the middle of a run, which waits
// inside its event handling) and returns when it has closed; nothing of the
// dialog outlives the call except what it wrote.
#pragma once

#include <functional>
#include <string>

#include "base/status.h"

class QWidget;

namespace zelvar {
class Canvas;
struct RenderSettings;
}  // namespace zelvar

namespace zelvar::ui {

/// "Set(&O)": the coordinate setting dialog frmzahyou, writing into settings.
void ShowCoordinateDialog(QWidget* parent, RenderSettings& settings);

/// Writes the picture on screen with its view to a PNG file.
using PngSaver = std::function<Status(const std::string& path)>;

/// "Save(&S)": the save dialog frmOpenSave, captioned "Save"; writes the
/// canvas to the file the user picks, as a BMP, or through `savePng` when
/// the name ends in ".png" and one is given.
void ShowSaveDialog(QWidget* parent, const Canvas& canvas, PngSaver savePng = {});

/// "Version(&V)": the version dialog frmHelp.
void ShowVersionDialog(QWidget* parent);

}  // namespace zelvar::ui
