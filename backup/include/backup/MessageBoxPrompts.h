// The backup component's prompts shown in the window layer's message box.
#pragma once

#include <backup/BackupUtil.h>

namespace backup {

// Installs a prompt handler (SetPromptHandler) that shows every prompt with MessageBox: no
// owner window, the prompt text as it is, the caption and icon of its style ("Confirmation"
// with the question mark, "Warning" with the exclamation mark, "Error" with the stop sign)
// and the buttons it offers. A system message box has no "All" button: a question offering
// Yes, No and All is shown with Yes and No, one offering OK, Cancel and All with OK and
// Cancel, so the user answers for each file. SetPromptHandler({}) restores the default.
void UseMessageBoxPrompts();

// The handler itself: shows one prompt and returns the button chosen. A box closed without
// one of the offered buttons (an id the box does not have, or 0 when the box could not be
// shown) counts as Cancel when Cancel was offered, else No when No was offered, else OK.
PromptButton MessageBoxPrompt(const PromptRequest& request);

}  // namespace backup
