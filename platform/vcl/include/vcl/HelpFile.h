// Help files of this platform and the help viewer. A help file is plain text (Windows-1252):
// a topic starts with a line "[<context number>] <title>"; the lines up to the next topic
// line are its text, consecutive lines forming one paragraph that the viewer wraps to its
// width and empty lines separating paragraphs; lines starting with ";" are comments. WinHelp records every request
// (HelpRequests, Forms.h); on a display (not headless) it also shows the topic asked for (see
// AnswerHelp) in a viewer window, and where there is no help it says so in a message box.
#pragma once
#include <cstdint>
#include <string>

struct THelpTopic {
  int Context = 0;
  std::string Title;
  std::string Text;  // paragraphs (their lines joined by a blank) separated by an empty line (CR LF CR LF)
};

// Reads the topic of a context from a help file; false when the file or the topic is missing.
// Files over 4 MiB are refused.
bool ReadHelpTopic(const std::string& helpFile, int context, THelpTopic& topic);
// Reads the first topic whose title holds part (any case; an empty part: the first topic).
bool ReadHelpTopicByTitle(const std::string& helpFile, const std::string& part, THelpTopic& topic);
// The help file a program names, as found: the name as it is, else a bare name beside the
// program or in the Windows folder; empty when there is none.
std::string FindHelpFile(const std::string& helpFile);

// What the help system answers a request (WinHelp's command and data): the topic to show, or
// the message that says there is no help (a missing file, a context without a topic). The
// contents, finder and index commands show the file's first topic; a key the first topic whose
// title holds it; help on help a topic of the viewer's own.
struct THelpAnswer {
  bool Found = false;
  THelpTopic Topic;
  std::string Message;
};
THelpAnswer AnswerHelp(const std::string& helpFile, unsigned command, std::uintptr_t data);

namespace vcl::detail {
// Shows a topic in the viewer window (one window, reused).
void ShowHelpTopic(const THelpTopic& topic);
// The viewer's window, or null when it is not open.
void* HelpViewerWindow();
}  // namespace vcl::detail
