// Placeholders until the dialogs exist: the menu commands open nothing.
#include "ui/dialogs.h"

namespace zelvar::ui {

void ShowCoordinateDialog(QWidget*, RenderSettings&) {}
void ShowSaveDialog(QWidget*, const Canvas&) {}
void ShowVersionDialog(QWidget*) {}

}  // namespace zelvar::ui
