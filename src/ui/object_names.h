// The Qt objectNames of the windows' own widgets and actions, named once
// here so that the code that creates them and the tests that find them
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

/// The coordinate setting dialog and its controls.
inline constexpr char kCoordinateDialogName[] = "frmzahyou";
inline constexpr char kRealLabel[] = "labReal";
inline constexpr char kRealStartBox[] = "txtRes";
inline constexpr char kRealEndBox[] = "txtRee";
inline constexpr char kImaginaryLabel[] = "labImaginary";
inline constexpr char kImagStartBox[] = "txtIms";
inline constexpr char kImagToLabel[] = "Label4";
inline constexpr char kImagEndBox[] = "txtIme";
inline constexpr char kRepeatLabel[] = "labRepeat";
inline constexpr char kRepeat512Option[] = "opt512";
inline constexpr char kRepeat256Option[] = "opt256";
inline constexpr char kFunctionLabel[] = "labKansu";
inline constexpr char kExponent2Option[] = "opt2jyou";
inline constexpr char kExponent3Option[] = "opt3jyou";
inline constexpr char kExponent4Option[] = "opt4jyou";
inline constexpr char kExponent6Option[] = "opt6jyou";
inline constexpr char kSizeLabel[] = "labSize";
inline constexpr char kSize640Option[] = "opt640";
inline constexpr char kSize1024Option[] = "opt1024";
inline constexpr char kSize800Option[] = "opt800";
inline constexpr char kSize1280Option[] = "opt1280";
inline constexpr char kColorFileLabel[] = "labcolordata";
inline constexpr char kColorFileBox[] = "txtcolordata";
inline constexpr char kMonoCheck[] = "chkMono";
inline constexpr char kBackgroundLabel[] = "labelbackcolor";
inline constexpr char kBackgroundRedBox[] = "txtbcr";
inline constexpr char kBackgroundGreenBox[] = "txtbcg";
inline constexpr char kBackgroundBlueBox[] = "txtbcb";
inline constexpr char kAspectButton[] = "cmdAspect";
inline constexpr char kSetButton[] = "Command1";
/// "to" between the real range's boxes (the version dialog's credit line
/// has the same name).
inline constexpr char kRealToLabel[] = "Label2";

/// The version dialog and its controls (its picture is another "Picture1").
inline constexpr char kVersionDialogName[] = "frmHelp";
inline constexpr char kVersionLabel[] = "Label1";
inline constexpr char kVersionOkButton[] = "cmdhelpend";
inline constexpr char kVersionCreditLabel[] = "Label2";

}  // namespace zelvar::ui
