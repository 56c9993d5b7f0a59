// The message box dialog: the box that MessageBox shows on the desktop when its answer is not
// scripted. A real dialog: caption, an icon drawn for the MB_ICON* kind, the text, and the
// buttons of the MB_* set ("OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&Yes", "&No"),
// the MB_DEFBUTTONn one default. Enter presses the focused button, Escape (and the close
// box) answers Cancel where the box has one (OK for a lone OK), Tab and the arrow keys move
// between the buttons, a button's mnemonic letter (with or without Alt) presses it. The box
// is modal: the other windows of the thread are disabled until it closes.
#pragma once
#include <functional>
#include <string>

#include <win/Messages.h>

namespace win {

// Runs the box and returns the id of the button chosen. Installed as the implementation of
// MessageBox when the control classes are registered. On the headless desktop a box that
// nobody answers (no input is left to come) returns the default button's id.
int RunMessageBoxDialog(HWND owner, const std::string& text, const std::string& caption, UINT type);

// Called with the box's window once it shows, before the modal loop waits for input: tests
// capture the box and script keys and clicks there. An empty function removes the hook.
void SetMessageBoxDialogHook(std::function<void(HWND box)> hook);

}  // namespace win
