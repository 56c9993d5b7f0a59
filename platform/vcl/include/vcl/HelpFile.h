// Help files of this platform and the help viewer. A help file is plain text (Windows-1252):
// a topic starts with a line "[<context number>] <title>"; the lines up to the next topic
// line are its text, consecutive lines forming one paragraph that the viewer wraps to its
// width and empty lines separating paragraphs; lines starting with ";" are comments. WinHelp records every request
// (HelpRequests, Forms.h); on a display (not headless) it also shows the topic asked for by
// context (HELP_CONTEXT, HELP_CONTEXTPOPUP) in a viewer window.
#pragma once
#include <string>

struct THelpTopic {
  int Context = 0;
  std::string Title;
  std::string Text;  // paragraphs (their lines joined by a blank) separated by an empty line (CR LF CR LF)
};

// Reads the topic of a context from a help file; false when the file or the topic is missing.
// Files over 4 MiB are refused.
bool ReadHelpTopic(const std::string& helpFile, int context, THelpTopic& topic);

namespace vcl::detail {
// Shows a topic in the viewer window (one window, reused).
void ShowHelpTopic(const THelpTopic& topic);
// The viewer's window, or null when it is not open.
void* HelpViewerWindow();
}  // namespace vcl::detail
