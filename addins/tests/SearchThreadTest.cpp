// The search thread with a fake IDE and a fake search form: editor buffers before files on
// disk, the final report and the per-file updates, errors, and stopping a search (after its
// current file, at once, and when its owner goes away).
#include <tarvish/SearchErrors.h>
#include <tarvish/SearchThread.h>
#include <tarvish/SearchToolServices.h>
#include <tarvish/SearchView.h>

#include <rtl/Strings.h>
#include <rtl/Threads.h>
#include <testing/TempRoot.h>
#include <testing/WaitUntil.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <sys/stat.h>
#include <map>
#include <mutex>
#include <regex>
#include <thread>

namespace {

using testing_support::TempRoot;
using testing_support::WriteFile;

// The IDE: open editor buffers by file name; reading a buffer may be held by a gate so that a
// test can act while the search is inside a file.
class FakeIde : public TSearchToolServices {
public:
  std::vector<std::string> ProjectUnitFiles() override { return units; }
  bool ActiveFileHasView() override { return hasView; }
  bool FileIsOpen(const std::string& fileName) override {
    std::lock_guard lock(mutex);
    return editors.count(fileName) != 0;
  }
  bool ReadEditorText(const std::string& fileName, std::string& text) override {
    if (GetCurrentThreadId() != MainThreadID) ++readsOffMain;
    if (holdReads) {
      entered.SetEvent();
      gate.WaitFor();
    }
    std::lock_guard lock(mutex);
    auto it = editors.find(fileName);
    if (it == editors.end()) return false;
    text = it->second;
    ++reads;
    return true;
  }

  std::mutex mutex;
  std::map<std::string, std::string> editors;
  std::vector<std::string> units;
  bool hasView = true;
  bool holdReads = false;
  TSimpleEvent entered, gate;
  std::atomic<int> reads{0}, readsOffMain{0};
};

// The search form: a tree of file nodes with their lines, the status text and error boxes.
class FakeView : public TSearchResultsView {
public:
  struct Node {
    std::string text, fileName;
    std::vector<std::pair<std::string, int>> lines;
    bool expanded = false;
  };
  void BeginTreeUpdate() override { ++calls; ++updating; }
  void EndTreeUpdate() override { ++calls; --updating; }
  int AddFileNode(const std::string& text, const std::string& fileName) override {
    ++calls;
    nodes.push_back({text, fileName, {}, false});
    return static_cast<int>(nodes.size()) - 1;
  }
  void AddLineNode(int node, const std::string& text, int line) override {
    ++calls;
    nodes.at(static_cast<size_t>(node)).lines.emplace_back(text, line);
  }
  void SelectNode(int node) override {
    ++calls;
    selected = node;
  }
  void ExpandNode(int node) override {
    ++calls;
    nodes.at(static_cast<size_t>(node)).expanded = true;
  }
  void FullExpand() override {
    ++calls;
    for (Node& n : nodes) n.expanded = true;
  }
  std::string GetStatusText() override { return status; }
  void SetStatusText(const std::string& text) override {
    ++calls;
    status = text;
    statuses.push_back(text);
  }
  void ShowError(const std::string& message) override {
    ++calls;
    errors.push_back(message);
  }

  std::vector<Node> nodes;
  std::string status = "Searching...press ESC to cancel";
  std::vector<std::string> statuses, errors;
  int selected = -1, updating = 0, calls = 0;
};

class SearchThreadTest : public ::testing::Test {
protected:
  TSearchInfo Info(const std::string& text, Byte options) {
    TSearchInfo info;
    info.SearchText = text;
    info.FileSpec = dir;
    info.DefaultExts = "pas;inc";
    info.Options = options;
    return info;
  }
  // Runs a search to its end and returns how often the end handler ran.
  int RunSearch(const TSearchInfo& info) {
    int ended = 0;
    TSearchRunner runner;
    runner.Start(info, &ide, &view, [&] { ++ended; });
    runner.WaitFor();
    EXPECT_FALSE(runner.GetSearching());
    return ended;
  }

  TempRoot root{"addins-thread"};
  std::string dir = root.Path("src");
  FakeIde ide;
  FakeView view;

  void SetUp() override {
    std::filesystem::create_directories(dir);
    WriteFile(dir + "/Alpha.pas", "unit Alpha;\nneedle one\nend.\n");
    WriteFile(dir + "/beta.inc", "nothing here\n");
    WriteFile(dir + "/gamma.pas", "x\nneedle two\nneedle three\n");
  }
};

}  // namespace

TEST_F(SearchThreadTest, FinalReportBuildsTheTree) {
  EXPECT_EQ(RunSearch(Info("needle", soExpandTree | soLineNumbers)), 1);
  ASSERT_EQ(view.nodes.size(), 2u);
  EXPECT_EQ(view.nodes[0].text, dir + "/Alpha.pas");  // as spelt, never upper-cased
  EXPECT_EQ(view.nodes[0].fileName, dir + "/Alpha.pas");
  EXPECT_EQ(view.nodes[0].lines, (std::vector<std::pair<std::string, int>>{{"2 needle one", 2}}));
  EXPECT_EQ(view.nodes[1].fileName, dir + "/gamma.pas");
  EXPECT_EQ(view.nodes[1].lines.size(), 2u);
  EXPECT_TRUE(view.nodes[0].expanded && view.nodes[1].expanded);
  EXPECT_EQ(view.updating, 0);
  // One blank after the quote, then the totals: 4 + 2 + 4 lines.
  EXPECT_TRUE(std::regex_match(view.status,
                               std::regex(R"(3 matches in 2 files for "needle"  \(10 lines, \d+\.\d\d seconds\))")))
      << view.status;
  EXPECT_TRUE(view.errors.empty());
}

TEST_F(SearchThreadTest, UpdatesForFilesWithHits) {
  EXPECT_EQ(RunSearch(Info("needle", soUpdateResults)), 1);
  ASSERT_EQ(view.nodes.size(), 2u);
  EXPECT_EQ(view.selected, 1);
  // The first hit shows at once; the file without hits changes nothing shown and costs no
  // update; the last hits come before the totals, which are appended without a blank.
  ASSERT_EQ(view.statuses.size(), 3u);
  EXPECT_EQ(view.statuses[0], "1 match in 1 file for \"needle\"");
  EXPECT_EQ(view.statuses[1], "3 matches in 2 files for \"needle\"");
  EXPECT_EQ(view.status.rfind("3 matches in 2 files for \"needle\" (", 0), 0u) << view.status;
}

// Many files with hits in quick succession reach the view in few updates, each adding one or
// more files: the tree ends equal to the one the final report builds, every file expanded.
TEST_F(SearchThreadTest, UpdatesInBatchesBuildTheSameTree) {
  for (int i = 0; i < 300; ++i)
    WriteFile(dir + "/many" + std::to_string(1000 + i) + ".pas", "a needle\nnone\nneedle " + std::to_string(i) + "\n");
  RunSearch(Info("needle", soUpdateResults | soExpandTree | soLineNumbers));
  FakeView atEnd;
  TSearchRunner runner;
  runner.Start(Info("needle", soExpandTree | soLineNumbers), &ide, &atEnd, nullptr);
  runner.WaitFor();
  ASSERT_EQ(view.nodes.size(), 302u);
  ASSERT_EQ(view.nodes.size(), atEnd.nodes.size());
  for (size_t i = 0; i < view.nodes.size(); ++i) {
    EXPECT_EQ(view.nodes[i].fileName, atEnd.nodes[i].fileName);
    EXPECT_EQ(view.nodes[i].lines, atEnd.nodes[i].lines);
    EXPECT_TRUE(view.nodes[i].expanded);
  }
  EXPECT_EQ(view.selected, 301);
  EXPECT_LT(view.statuses.size(), 302u) << "fewer updates than files with hits";
  EXPECT_EQ(view.statuses[view.statuses.size() - 2], atEnd.statuses[atEnd.statuses.size() - 2].substr(0, atEnd.statuses[atEnd.statuses.size() - 2].size() - 1));
}

TEST_F(SearchThreadTest, NamesOnlyAndNoMatches) {
  RunSearch(Info("NEEDLE", soFilesOnly));
  EXPECT_EQ(view.nodes.size(), 2u);
  EXPECT_TRUE(view.nodes[0].lines.empty());
  EXPECT_EQ(view.status.rfind("2 files found containing \"NEEDLE\"  (", 0), 0u) << view.status;

  FakeView other;
  TSearchRunner runner;
  runner.Start(Info("needle", soCaseSensitive | soWholeWords | soFilesOnly), &ide, &other, nullptr);
  runner.WaitFor();
  EXPECT_EQ(other.nodes.size(), 2u);

  FakeView none;
  runner.Start(Info("haystack", 0), &ide, &none, nullptr);
  runner.WaitFor();
  EXPECT_EQ(none.status, "No matches found for \"haystack\"");
}

TEST_F(SearchThreadTest, OpenEditorBufferIsSearchedInsteadOfTheFile) {
  ide.editors[dir + "/gamma.pas"] = "changed\nunsaved needle\n";
  RunSearch(Info("unsaved", 0));
  ASSERT_EQ(view.nodes.size(), 1u);
  EXPECT_EQ(view.nodes[0].fileName, dir + "/gamma.pas");
  EXPECT_EQ(view.nodes[0].lines, (std::vector<std::pair<std::string, int>>{{"unsaved needle", 2}}));
  EXPECT_EQ(ide.reads, 1);
  EXPECT_EQ(ide.readsOffMain, 1);  // the one whole-buffer read the host makes safe

  // Without an editor view in the IDE the saved file is searched.
  ide.hasView = false;
  FakeView disk;
  TSearchRunner runner;
  runner.Start(Info("needle three", 0), &ide, &disk, nullptr);
  runner.WaitFor();
  ASSERT_EQ(disk.nodes.size(), 1u);
  EXPECT_EQ(disk.nodes[0].fileName, dir + "/gamma.pas");
}

TEST_F(SearchThreadTest, ProjectUnits) {
  ide.units = {dir + "/gamma.pas", dir + "/Alpha.pas"};
  TSearchInfo info = Info("needle", 0);
  info.SearchIn = siProject;
  RunSearch(info);
  ASSERT_EQ(view.nodes.size(), 2u);
  EXPECT_EQ(view.nodes[0].fileName, dir + "/gamma.pas");
}

TEST_F(SearchThreadTest, CaseSensitiveFileSystemKeepsRealNames) {
  // Two files whose names differ only in case: each hit opens its own file.
  WriteFile(dir + "/Mixed.pas", "alpha\n");
  WriteFile(dir + "/MIXED.PAS", "beta\n");
  RunSearch(Info("beta", 0));
  ASSERT_EQ(view.nodes.size(), 1u);
  EXPECT_EQ(view.nodes[0].fileName, dir + "/MIXED.PAS");
  FakeView alpha;
  TSearchRunner runner;
  runner.Start(Info("alpha", soCaseSensitive), &ide, &alpha, nullptr);
  runner.WaitFor();
  ASSERT_EQ(alpha.nodes.size(), 1u);
  EXPECT_EQ(alpha.nodes[0].fileName, dir + "/Mixed.pas");
  EXPECT_EQ(alpha.nodes[0].text, dir + "/Mixed.pas");
}

TEST_F(SearchThreadTest, Errors) {
  struct Case {
    TSearchInfo info;
    std::string message;
  };
  TSearchInfo empty = Info("", 0);
  TSearchInfo noSpec = Info("x", 0);
  noSpec.FileSpec.clear();
  TSearchInfo projectNoSpec = noSpec;
  projectNoSpec.SearchIn = siProject;
  ide.units = {dir + "/Alpha.pas"};
  TSearchInfo noFiles = Info("x", 0);
  noFiles.FileSpec = dir + "/*.zzz";
  TSearchInfo badExpression = Info("[a", soExpressions | soCaseSensitive);
  TSearchInfo missing = Info("x", 0);
  missing.SearchIn = siProject;
  TSearchInfo missingProject = missing;
  std::vector<Case> cases = {
      {empty, "Tried to search for empty string."},
      {noSpec, "No files specified."},
      {projectNoSpec, "No files specified."},
      {noFiles, "No files found"},
      {badExpression, "Invalid expression: [a"},
  };
  for (const Case& c : cases) {
    FakeView v;
    TSearchRunner runner;
    runner.Start(c.info, &ide, &v, nullptr);
    runner.WaitFor();
    EXPECT_EQ(v.errors, std::vector<std::string>{c.message});
    EXPECT_EQ(v.status, c.message);
  }
  // An unreadable file: the message with the file name in brackets.
  ide.units = {dir + "/Alpha.pas", dir + "/gone.pas"};
  FakeView v;
  TSearchRunner runner;
  runner.Start(missing, &ide, &v, nullptr);
  runner.WaitFor();
  EXPECT_EQ(v.errors, std::vector<std::string>{"File not found (" + dir + "/gone.pas)"});
}

TEST_F(SearchThreadTest, FifoNamedByTheProjectDoesNotHang) {
  std::string fifo = dir + "/pipe.pas";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  ide.units = {fifo};
  TSearchInfo info = Info("x", 0);
  info.SearchIn = siProject;
  RunSearch(info);
  EXPECT_EQ(view.errors, std::vector<std::string>{"File access denied (" + fifo + ")"});
}

TEST_F(SearchThreadTest, EscapeStopsAfterTheCurrentFileAndKeepsResults) {
  ide.editors[dir + "/Alpha.pas"] = "needle in the editor\n";
  ide.holdReads = true;
  int ended = 0;
  TSearchRunner runner;
  runner.Start(Info("needle", soUpdateResults), &ide, &view, [&] { ++ended; });
  ASSERT_EQ(ide.entered.WaitFor(60000), wrSignaled);
  runner.RequestStop();
  ide.gate.SetEvent();
  runner.WaitFor();
  EXPECT_EQ(ended, 1);
  ASSERT_EQ(view.nodes.size(), 1u);  // Alpha.pas only
  EXPECT_EQ(view.nodes[0].lines.size(), 1u);
  EXPECT_EQ(view.status, "Search cancelled");
}

TEST_F(SearchThreadTest, CancelEndsAtOnceAndDeliversNothingMore) {
  ide.editors[dir + "/Alpha.pas"] = "needle in the editor\n";
  ide.holdReads = true;
  int ended = 0;
  TSearchRunner runner;
  runner.Start(Info("needle", soUpdateResults), &ide, &view, [&] { ++ended; });
  ASSERT_EQ(ide.entered.WaitFor(60000), wrSignaled);
  runner.Cancel();
  EXPECT_FALSE(runner.GetSearching());
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(view.status, "Search cancelled");
  int callsAtCancel = view.calls;
  ide.gate.SetEvent();
  runner.WaitFor();
  EXPECT_EQ(view.calls, callsAtCancel);
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(view.nodes.empty());
}

TEST_F(SearchThreadTest, OwnerDestructorStopsAndWaits) {
  ide.editors[dir + "/Alpha.pas"] = "needle\n";
  ide.holdReads = true;
  int ended = 0;
  TSearchThread* thread = nullptr;
  std::thread release;
  {
    TSearchRunner runner;
    runner.Start(Info("needle", soUpdateResults), &ide, &view, [&] { ++ended; });
    thread = runner.GetThread();
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(ide.entered.WaitFor(60000), wrSignaled);
    // The read goes on only once the runner's end has asked the thread to stop.
    release = std::thread([this, thread] {
      EXPECT_TRUE(testing_support::WaitUntil([thread] { return thread->GetTerminated(); }))
          << "the runner's end never stopped the search";
      ide.gate.SetEvent();
    });
  }  // the runner goes: the search is stopped and waited for here
  release.join();
  EXPECT_EQ(ide.reads, 1);
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(view.nodes.empty());
  EXPECT_EQ(view.calls, 0);
}
