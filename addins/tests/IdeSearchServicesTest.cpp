// The search thread over the real IDE host: an open, unsaved editor buffer is searched instead
// of the file on disk, read through the host's tool-services object from the worker thread.
#include <tarvish/IdeSearchServices.h>
#include <tarvish/SearchThread.h>
#include <tarvish/SearchView.h>

#include <ide/ExpertHost.h>
#include <ide/ToolIntf.h>
#include <testing/TempRoot.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using testing_support::TempRoot;
using testing_support::WriteFile;

// The test gives one file different text on disk and in the host's buffer, searches the folder
// that holds it, and checks what reached the view. RecordingView takes the place of the search
// form: it keeps files, hit lines, errors and status as plain data and ignores tree display calls.
// The assertions read that data only after WaitFor has returned.
class RecordingView : public TSearchResultsView {
public:
  void BeginTreeUpdate() override {}
  void EndTreeUpdate() override {}
  int AddFileNode(const std::string&, const std::string& fileName) override {
    files.push_back(fileName);
    lines.emplace_back();
    // The node handed back is an index shared by files and lines, so both must grow together; the
    // first file gets node 0.
    return static_cast<int>(files.size()) - 1;
  }
  void AddLineNode(int node, const std::string& text, int line) override {
    lines.at(static_cast<size_t>(node)).emplace_back(text, line);
  }
  void SelectNode(int) override {}
  void ExpandNode(int) override {}
  void FullExpand() override {}
  std::string GetStatusText() override { return status; }
  void SetStatusText(const std::string& text) override { status = text; }
  void ShowError(const std::string& message) override { errors.push_back(message); }

  std::vector<std::string> files, errors;
  std::vector<std::vector<std::pair<std::string, int>>> lines;
  std::string status;
};

}  // namespace

TEST(IdeSearchServices, UnsavedBufferOfTheHostIsSearchedInsteadOfTheFile) {
  TempRoot root{"addins-ide"};
  std::string dir = root.Path("src");
  std::filesystem::create_directories(dir);
  WriteFile(dir + "/Alpha.pas", "unit Alpha;\nsaved needle\nend.\n");
  WriteFile(dir + "/Beta.pas", "unit Beta;\nend.\n");

  TIdeHost host;
  ASSERT_TRUE(host.OpenFile(dir + "/Alpha.pas"));
  ASSERT_TRUE(host.SetBufferText(dir + "/Alpha.pas", "unit Alpha;\r\nfirst\r\nunsaved needle\r\nend.\r\n"));

  TIdeServices* services = host.NewServices();
  {
    // The inner scope destroys the runner, the view and this adapter before DropRef gives up the
    // services the adapter was built on.
    TIdeSearchServices tools(services);
    EXPECT_TRUE(tools.FileIsOpen(dir + "/Alpha.pas"));
    EXPECT_FALSE(tools.FileIsOpen(dir + "/Beta.pas"));

    TSearchInfo info;
    info.SearchText = "needle";
    info.FileSpec = dir;
    info.DefaultExts = "pas";
    info.Options = 0;
    RecordingView view;
    TSearchRunner runner;
    runner.Start(info, &tools, &view, nullptr);
    runner.WaitFor();

    // ASSERT stops the test here, because the next checks index into the vector.
    ASSERT_EQ(view.files.size(), 1u);
    EXPECT_EQ(view.files[0], dir + "/Alpha.pas");
    ASSERT_EQ(view.lines[0].size(), 1u);
    EXPECT_EQ(view.lines[0][0].second, 3);  // the buffer's line, not the file's
    EXPECT_NE(view.lines[0][0].first.find("unsaved needle"), std::string::npos);
    EXPECT_TRUE(view.errors.empty());
  }
  services->DropRef();
}
