// The Qt objectNames of the main window's own widgets and actions, named
// once here so that the code that creates them and the tests that find them
// agree. The documented names are the program's; the others name the
// additions.
#pragma once

namespace zelvar::ui {

/// The main window and its picture.
inline constexpr char kMainWindowName[] = "frmzelvar";
inline constexpr char kPictureName[] = "Picture1";

/// The menu's commands.
inline constexpr char kSaveAction[] = "save";
inline constexpr char kEndAction[] = "end";
inline constexpr char kOptionAction[] = "option";
inline constexpr char kStartAction[] = "start";
inline constexpr char kVersionAction[] = "ver";

/// Keys of the window in no menu: the view as text.
inline constexpr char kCopyViewAction[] = "copyView";
inline constexpr char kPasteViewAction[] = "pasteView";

}  // namespace zelvar::ui
