// Reading topics from the platform's help files and the viewer window that shows them.
#include <vcl/HelpFile.h>

#include <rtl/Files.h>
#include <rtl/Paths.h>
#include <rtl/SettingsRoot.h>
#include <rtl/Strings.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>

#include <fstream>

namespace {

// Reads the first topic of a help file that match(number, title) accepts.
template <class Match>
bool ReadTopicWhere(const std::string& helpFile, Match match, THelpTopic& topic) {
  std::ifstream in(ToSystemPath(helpFile), std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  // A file of more than 4,194,304 bytes is treated like one that cannot be opened.
  if (in.tellg() > std::streamoff(4 << 20)) return false;
  in.seekg(0);
  std::string line;
  bool inTopic = false, blankLines = false;
  while (std::getline(in, line)) {
    // The stream is binary, so in a file with CR LF line ends getline leaves the CR on the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A line starting with a semicolon is skipped even inside a topic, and it does not end the
    // paragraph around it.
    if (!line.empty() && line[0] == ';') continue;
    if (!line.empty() && line[0] == '[') {
      // The next line that starts with a bracket ends the topic, whether or not it is a valid
      // heading, so a text line cannot begin with one.
      if (inTopic) break;
      auto close = line.find(']');
      int number = 0;
      // For "[12] Printing" the closing bracket is at 3, so the number is read from "12" and the
      // title is "Printing". A heading without a closing bracket or a valid number is passed over,
      // and the text under it is ignored because inTopic is still false.
      if (close != std::string::npos && TryStrToInt(line.substr(1, close - 1), number) &&
          match(number, Trim(line.substr(close + 1)))) {
        inTopic = true;
        topic.Context = number;
        topic.Title = Trim(line.substr(close + 1));
        topic.Text.clear();
        blankLines = false;
      }
      continue;
    }
    if (inTopic) {
      // The lines of a paragraph are one text that the viewer wraps to its width; an empty
      // line ends the paragraph.
      if (Trim(line).empty()) {
        blankLines = true;
        continue;
      }
      // Lines of one paragraph are joined by a space, and any run of empty lines becomes one
      // paragraph break. The lines "a", "b", empty, empty, "c" give "a b", a break, then "c".
      // Empty lines before the first text add nothing.
      if (!topic.Text.empty()) topic.Text += blankLines ? "\r\n\r\n" : " ";
      topic.Text += TrimRight(line);
      blankLines = false;
    }
  }
  if (inTopic) topic.Text = TrimRight(topic.Text);
  return inTopic;
}

}  // namespace

bool ReadHelpTopic(const std::string& helpFile, int context, THelpTopic& topic) {
  return ReadTopicWhere(helpFile, [context](int number, const std::string&) { return number == context; }, topic);
}

bool ReadHelpTopicByTitle(const std::string& helpFile, const std::string& part, THelpTopic& topic) {
  // Both sides are put in upper case, so the search ignores case and accepts the part anywhere in
  // the title. An empty part is found in every title and so selects the first topic.
  const std::string wanted = AnsiUpperCase(part);
  return ReadTopicWhere(
      helpFile, [&](int, const std::string& title) { return AnsiUpperCase(title).find(wanted) != std::string::npos; },
      topic);
}

std::string FindHelpFile(const std::string& helpFile) {
  if (helpFile.empty()) return "";
  if (FileExists(helpFile)) return helpFile;
  // A bare name is looked for beside the program and in the Windows folder, as the help
  // system looks for it.
  if (!ExtractFilePath(helpFile).empty()) return "";
  // The program's folder comes first, so a file there wins over one of the same name in the
  // Windows folder. Both folders end in a separator, which lets the name be appended directly.
  for (const std::string& folder : {ExtractFilePath(ParamStr(0)), IncludeTrailingBackslash(GetWindowsDirectory())})
    if (!folder.empty() && FileExists(folder + helpFile)) return folder + helpFile;
  return "";
}

THelpAnswer AnswerHelp(const std::string& helpFile, unsigned command, std::uintptr_t data) {
  THelpAnswer answer;
  // Answered before the file is looked for, so this command works for a program that has no help
  // file.
  if (command == HELP_HELPONHELP) {
    answer.Found = true;
    answer.Topic.Title = "How to Use Help";
    answer.Topic.Text =
        "A program's help opens in this window. Contents shows the first topic of the program's help "
        "file; F1 or a Help button shows the topic of the window or control you are in.\r\n\r\n"
        "Close the window with its close box when you are done.";
    return answer;
  }
  const std::string file = FindHelpFile(helpFile);
  const std::string shown = helpFile.empty() ? std::string("(none)") : helpFile;
  if (file.empty()) {
    answer.Message = "No help is available: the help file \"" + shown + "\" cannot be found.";
    return answer;
  }
  switch (command) {
    case HELP_CONTEXT:
    case HELP_CONTEXTPOPUP:
      // For the context commands data is the topic number itself; for the key commands below it is
      // a pointer to the key's text. A missing number gets a message of its own, while the other
      // commands share the one at the end.
      answer.Found = ReadHelpTopic(file, int(data), answer.Topic);
      if (!answer.Found)
        answer.Message = "No help is available for this item: the help file \"" + shown + "\" has no topic " +
                         std::to_string(int(data)) + ".";
      return answer;
    case HELP_KEY:
    case HELP_PARTIALKEY: {
      // The first topic whose title holds the key, else the contents.
      const std::string key = data ? reinterpret_cast<const char*>(data) : "";
      answer.Found = (!key.empty() && ReadHelpTopicByTitle(file, key, answer.Topic)) ||
                     ReadHelpTopicByTitle(file, "", answer.Topic);
      break;
    }
    default: answer.Found = ReadHelpTopicByTitle(file, "", answer.Topic); break;
  }
  if (!answer.Found) answer.Message = "No help is available: the help file \"" + shown + "\" holds no topics.";
  return answer;
}

namespace vcl::detail {

namespace {
TForm*& Viewer() {
  // Returned by reference, so ShowHelpTopic can store a new form in the same variable that
  // HelpViewerWindow reads.
  static TForm* viewer = nullptr;
  return viewer;
}
}  // namespace

void ShowHelpTopic(const THelpTopic& topic) {
  if (!Application) return;
  TForm*& viewer = Viewer();
  TMemo* memo = nullptr;
  // The form belongs to Application and may have been freed since the last call. The stored
  // pointer is therefore only compared with the forms in Screen's list, not dereferenced, until it
  // is found there; otherwise a new viewer is built.
  if (!viewer || !Screen || [&] {
        for (int i = 0; i < Screen->GetCustomFormCount(); ++i)
          if (Screen->GetCustomForms(i) == viewer) return false;
        return true;
      }()) {
    viewer = new TForm(Application);
    viewer->SetName("HelpViewer");
    viewer->SetBounds(120, 80, 420, 300);
    memo = new TMemo(viewer);
    memo->SetName("TopicText");
    memo->SetParent(viewer);
    memo->SetAlign(alClient);
    memo->SetReadOnly(true);
  } else {
    // The memo of a viewer already open is found by the name it was given at creation, so the two
    // names must agree.
    memo = dynamic_cast<TMemo*>(viewer->FindComponent("TopicText"));
  }
  viewer->SetCaption("Help - " + topic.Title);
  if (memo) memo->SetText(topic.Text);
  viewer->Show();
}

void* HelpViewerWindow() {
  TForm* viewer = Viewer();
  if (!viewer || !Screen) return nullptr;
  // As in ShowHelpTopic, the pointer is used only once it is found among the live forms.
  // HandleAllocated is asked first because GetHandle would create a window just to answer the
  // question.
  for (int i = 0; i < Screen->GetCustomFormCount(); ++i)
    if (Screen->GetCustomForms(i) == viewer) return viewer->HandleAllocated() ? viewer->GetHandle() : nullptr;
  return nullptr;
}

}  // namespace vcl::detail
