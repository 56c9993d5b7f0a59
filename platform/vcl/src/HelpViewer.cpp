// Reading topics from the platform's help files and the viewer window that shows them.
#include <vcl/HelpFile.h>

#include <rtl/Paths.h>
#include <rtl/Strings.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>

#include <fstream>

bool ReadHelpTopic(const std::string& helpFile, int context, THelpTopic& topic) {
  std::ifstream in(ToSystemPath(helpFile), std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  if (in.tellg() > std::streamoff(4 << 20)) return false;
  in.seekg(0);
  std::string line;
  bool inTopic = false, blankLines = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == ';') continue;
    if (!line.empty() && line[0] == '[') {
      if (inTopic) break;
      auto close = line.find(']');
      int number = 0;
      if (close != std::string::npos && TryStrToInt(line.substr(1, close - 1), number) && number == context) {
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
      if (!topic.Text.empty()) topic.Text += blankLines ? "\r\n\r\n" : " ";
      topic.Text += TrimRight(line);
      blankLines = false;
    }
  }
  if (inTopic) topic.Text = TrimRight(topic.Text);
  return inTopic;
}

namespace vcl::detail {

namespace {
TForm*& Viewer() {
  static TForm* viewer = nullptr;
  return viewer;
}
}  // namespace

void ShowHelpTopic(const THelpTopic& topic) {
  if (!Application) return;
  TForm*& viewer = Viewer();
  TMemo* memo = nullptr;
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
    memo = dynamic_cast<TMemo*>(viewer->FindComponent("TopicText"));
  }
  viewer->SetCaption("Help - " + topic.Title);
  if (memo) memo->SetText(topic.Text);
  viewer->Show();
}

void* HelpViewerWindow() {
  TForm* viewer = Viewer();
  if (!viewer || !Screen) return nullptr;
  for (int i = 0; i < Screen->GetCustomFormCount(); ++i)
    if (Screen->GetCustomForms(i) == viewer) return viewer->HandleAllocated() ? viewer->GetHandle() : nullptr;
  return nullptr;
}

}  // namespace vcl::detail
