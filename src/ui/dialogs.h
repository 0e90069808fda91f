// The three dialogs that the main window's menu opens. Each call creates the
// dialog afresh, shows it modally (also in the middle of a run, which waits
// inside its event handling) and returns when it has closed; nothing of the
// dialog outlives the call except what it wrote.
#pragma once

class QWidget;

namespace zelvar {
class Canvas;
struct RenderSettings;
}  // namespace zelvar

namespace zelvar::ui {

/// "Set(&O)": the coordinate setting dialog frmzahyou, writing into settings.
void ShowCoordinateDialog(QWidget* parent, RenderSettings& settings);

/// "Save(&S)": the save dialog frmOpenSave, captioned "Save"; writes the
/// canvas to the file the user picks.
void ShowSaveDialog(QWidget* parent, const Canvas& canvas);

/// "Version(&V)": the version dialog frmHelp.
void ShowVersionDialog(QWidget* parent);

}  // namespace zelvar::ui
