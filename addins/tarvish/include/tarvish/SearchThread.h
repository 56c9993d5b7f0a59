// The search thread: builds the file list, reads each file from the IDE's open editor or from
// disk, scans it, and reports to the search form through synchronised calls (after every file
// when results are shown during the search, and once at the end).
//
// Inside, the folder walk and the reading and scanning of files run on helper threads while
// the search thread takes the files' results in list order: what the form sees, and when the
// thread stops, is as if one thread had searched the files one after the other.
//
// TSearchRunner owns the thread on behalf of the form. Its destructor stops a running search
// and waits for it, so a search never outlives the form or the add-in's unloading.
#pragma once
#include <tarvish/SearchEngine.h>

#include <rtl/Threads.h>
#include <rtl/Types.h>

#include <functional>
#include <string>

class TSearchToolServices;
class TSearchResultsView;

constexpr Byte siFileSpec = 0;  // search the file patterns
constexpr Byte siProject = 1;   // search the units of the IDE's current project

// The search request the form fills and the thread copies.
struct TSearchInfo {
  std::string SearchText;   // as typed
  std::string FileSpec;     // after alias lookup
  std::string DefaultExts;  // ";"-separated, without dots
  Byte SearchIn = siFileSpec;
  Byte Options = 0;         // so* flags of tarvish/SearchEngine.h
};

class TSearchThread : public TThread {
public:
  // Copies the request; the thread starts with AfterConstruction (set OnTerminate first).
  // services may be null (no IDE); view may be null (nothing is reported).
  TSearchThread(const TSearchInfo& info, TSearchToolServices* services, TSearchResultsView* view);
  ~TSearchThread() override;

  std::string ClassName() const override;

  // Main thread only: the thread reports nothing more to its view.
  void DetachView() { view_ = nullptr; }

  // Read these after the thread has finished (or inside the view's calls).
  const TSearchEngine& Engine() const { return engine_; }
  const std::string& GetErrorText() const { return errorText_; }
  Integer GetTotalLines() const { return totalLines_; }
  DWORD GetElapsed() const { return elapsed_; }

protected:
  void Execute() override;

private:
  void Search();
  // Searches the files that `list` (a walk, or the project's units) hands to its first
  // argument, in order; list polls its second argument and ends early when it returns true.
  void SearchFiles(const std::function<void(const std::function<void(const std::string&)>&,
                                            const std::function<bool()>&)>& list);
  // The two synchronised methods.
  void FinalReport();
  void UpdateResults();
  std::string CountsText() const;

  TSearchInfo info_;
  TSearchToolServices* services_;
  TSearchResultsView* view_;
  TSearchEngine engine_;
  std::string currentFile_;
  std::string errorText_;
  Integer shownCount_ = 0;
  Integer totalLines_ = 0;
  DWORD elapsed_ = 0;
};

class TSearchRunner {
public:
  using TEndHandler = std::function<void()>;

  TSearchRunner() = default;
  // Stops a running search (it reports nothing more) and waits for its thread.
  ~TSearchRunner();
  TSearchRunner(const TSearchRunner&) = delete;
  TSearchRunner& operator=(const TSearchRunner&) = delete;

  // Starts a search (main thread). onEnd runs on the main thread when it has ended, after its
  // final report. A search that is still running is cancelled first.
  void Start(const TSearchInfo& info, TSearchToolServices* services, TSearchResultsView* view,
             TEndHandler onEnd);
  // True from Start until the end handler has run or the search was cancelled.
  bool GetSearching() const { return searching_; }
  // Escape: the search stops after its current file and reports "Search cancelled".
  void RequestStop();
  // The Cancel button: the search stops at once as the form sees it: nothing more reaches the
  // view, the end handler runs now and the status becomes "Search cancelled". The thread
  // finishes its current file in the background.
  void Cancel();
  // Waits until the thread has ended; on the main thread it runs the synchronised calls.
  void WaitFor();
  // The current (or last) thread, or null.
  TSearchThread* GetThread() const { return thread_; }

private:
  void Release();
  void ThreadEnded(TSearchThread* thread);

  TSearchThread* thread_ = nullptr;
  TSearchResultsView* view_ = nullptr;
  TEndHandler onEnd_;
  bool searching_ = false;
};
