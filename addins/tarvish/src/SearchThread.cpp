// The search thread and its owner.
//
// The thread touches its view only inside its two synchronised methods, which run on the main
// thread; DetachView is called on the main thread too, so a detached search can never reach
// the form, and no lock is needed for that.
#include <tarvish/SearchThread.h>

#include <tarvish/FileSpecs.h>
#include <tarvish/SearchErrors.h>
#include <tarvish/SearchToolServices.h>
#include <tarvish/SearchView.h>

#include <rtl/Clock.h>
#include <rtl/CodePage.h>
#include <rtl/Format.h>
#include <rtl/Paths.h>
#include <rtl/SysErrors.h>
#include <rtl/TextFile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* Plural(Integer count, const char* one, const char* many) { return count == 1 ? one : many; }

// The I/O error code for an errno, as the run-time library's file routines report it.
int IoErrorOf(int error) {
  switch (error) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR: return 5;
    default: return static_cast<int>(rtl::detail::ErrnoToError(error));
  }
}

// Closes a descriptor on every way out.
struct TFd {
  int fd;
  ~TFd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

// ---- TSearchThread ---------------------------------------------------------------------------

TSearchThread::TSearchThread(const TSearchInfo& info, TSearchToolServices* services, TSearchResultsView* view)
    : TThread(false), info_(info), services_(services), view_(view) {}

TSearchThread::~TSearchThread() {
  // Execute uses this object's members: stop and wait before they go (unless the thread is
  // freeing itself from its own end).
  if (TThread::CurrentThread() != this && !GetFinished()) {
    Terminate();
    WaitFor();
  }
}

std::string TSearchThread::ClassName() const { return "TSearchThread"; }

void TSearchThread::Execute() {
  try {
    Search();
  } catch (const EInOutError& e) {
    errorText_ = Format("%s (%s)", {e.GetMessage(), currentFile_});
  } catch (const Exception& e) {
    errorText_ = e.GetMessage();
  } catch (const std::bad_alloc&) {
    errorText_ = Format("%s (%s)", {std::string("Out of memory"), currentFile_});
  } catch (const std::exception& e) {
    errorText_ = e.what();
  }
  // Whatever happened, the final report comes last.
  Synchronize([this] { FinalReport(); });
}

void TSearchThread::Search() {
  errorText_.clear();
  shownCount_ = 0;
  engine_.ClearResults();
  engine_.SetOptions(info_.Options);
  engine_.SetPattern(info_.SearchText);

  if (engine_.GetPattern().empty()) throw ENullSearchString("Tried to search for empty string.");
  if (info_.FileSpec.empty()) throw EInvalidFileSpec("No files specified.");

  engine_.BuildCaseTable((info_.Options & soCaseSensitive) != 0);
  if (info_.Options & soExpressions) engine_.CompilePattern();

  if (info_.SearchIn == siFileSpec) {
    SearchFiles([this](const TFileFound& found, const TWalkStopCheck& stop) {
      ExpandFileSpecs(info_.FileSpec, info_.DefaultExts, (info_.Options & soSubDirs) != 0, found, stop);
    });
  } else {
    std::vector<std::string> units;
    if (services_ != nullptr) units = services_->ProjectUnitFiles();
    SearchFiles([&units](const TFileFound& found, const TWalkStopCheck& stop) {
      for (const std::string& unit : units) {
        if (stop()) break;
        found(unit);
      }
    });
  }
}

namespace {

// What one file gave: its result entries (a file entry first when it had a hit), its counts
// and the line number its scan ended at, or the error that reading it raised.
struct TFileOutcome {
  std::string fileName;
  TSearchResultList results;
  Integer matches = 0, files = 0, lines = 0;
  std::exception_ptr error;
  bool done = false;
};

// The work shared by the walk, the scanners and the search thread. The mutex guards
// everything but `stop`.
struct TSearchWork {
  std::mutex mutex;
  std::condition_variable toScan;   // a file was listed, or the list is complete, or stop
  std::condition_variable scanned;  // a file was scanned, or the list is complete
  std::deque<TFileOutcome> files;  // in list order; elements never move
  bool listComplete = false;
  std::exception_ptr listError;
  size_t nextToScan = 0;
  std::atomic<bool> stop{false};
};

// A file's bytes with a NUL after them; grows and is reused, never cleared.
struct TFileBuffer {
  std::unique_ptr<char[]> data;
  size_t capacity = 0;
  size_t size = 0;

  char* Reserve(size_t bytes) {
    if (bytes > capacity) {
      size_t grown = std::max(bytes, capacity + capacity / 2);
      data.reset(new char[grown]);
      capacity = grown;
    }
    return data.get();
  }
};

// Reads a file whole into buffer with a NUL after it. Non-blocking, so that a FIFO given by
// name cannot hang the search; only regular files are read.
void ReadFromDisk(const std::string& fileName, TFileBuffer& buffer) {
  constexpr int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
  TFd file{-1};
  // A Linux path that exists as spelt is its own system path; anything else goes through
  // the run-time library's mapping (drive letters, '\\', case-insensitive lookup).
  if (!fileName.empty() && fileName[0] == '/' && fileName.find('\\') == std::string::npos)
    file.fd = ::open(AnsiToUtf8(fileName).c_str(), flags);
  if (file.fd < 0) {
    std::string path = ToSystemPath(fileName);
    if (path.empty()) RaiseInOutError(2);
    file.fd = ::open(path.c_str(), flags);
  }
  if (file.fd < 0) RaiseInOutError(IoErrorOf(errno));
  struct stat st;
  if (::fstat(file.fd, &st) != 0) RaiseInOutError(IoErrorOf(errno));
  if (!S_ISREG(st.st_mode)) RaiseInOutError(5);
  size_t size = static_cast<size_t>(st.st_size);
  char* data = buffer.Reserve(size + 1);
  size_t done = 0;
  while (done < size) {
    ssize_t got = ::read(file.fd, data + done, size - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      RaiseInOutError(IoErrorOf(errno));
    }
    if (got == 0) break;  // the file shrank while being read: search what is there
    done += static_cast<size_t>(got);
  }
  data[done] = '\0';
  buffer.size = done;
}

// A scanner: takes the next file in list order, reads it from its editor or from disk and
// scans it with its own copy of the compiled engine.
void ScanFiles(TSearchWork& work, const TSearchEngine& compiled, TSearchToolServices* services, bool editorsShown) {
  TSearchEngine engine = compiled;
  TFileBuffer disk;
  std::string editor;
  for (;;) {
    TFileOutcome* outcome;
    {
      std::unique_lock lock(work.mutex);
      work.toScan.wait(lock, [&] {
        return work.stop || work.nextToScan < work.files.size() || work.listComplete;
      });
      if (work.stop || work.nextToScan >= work.files.size()) return;
      outcome = &work.files[work.nextToScan++];
    }
    try {
      bool fromEditor = false;
      if (editorsShown && services->FileIsOpen(outcome->fileName))
        fromEditor = services->ReadEditorText(outcome->fileName, editor);
      engine.ClearResults();
      if (fromEditor) {
        engine.SetBuffer(editor.c_str(), editor.size(), outcome->fileName);  // c_str() ends with a NUL
      } else {
        ReadFromDisk(outcome->fileName, disk);
        engine.SetBuffer(disk.data.get(), disk.size, outcome->fileName);
      }
      if (engine.GetOptions() & soExpressions)
        engine.ScanExpression();
      else
        engine.ScanPlain();
      outcome->results = std::move(engine.Results());
      outcome->matches = engine.MatchCount;
      outcome->files = engine.FileCount;
      outcome->lines = engine.GetLineNumber();
    } catch (...) {
      outcome->error = std::current_exception();
    }
    {
      std::lock_guard lock(work.mutex);
      outcome->done = true;
    }
    work.scanned.notify_one();  // only the search thread waits for this
  }
}

// Stops and joins the helper threads on every way out of the search.
struct THelpers {
  TSearchWork& work;
  std::vector<std::thread> threads;
  ~THelpers() {
    work.stop = true;
    {
      std::lock_guard lock(work.mutex);  // no waiter can miss the stop
    }
    work.toScan.notify_all();
    for (std::thread& t : threads) t.join();
  }
};

// With updates during the search, the form hears of new results at most this often; a file
// without hits changes nothing the form shows (tree and counts), so it costs no round trip.
constexpr std::chrono::milliseconds kUpdateInterval{30};

unsigned ScannerCount() {
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : std::min(n, 4u);
}

}  // namespace

void TSearchThread::SearchFiles(const std::function<void(const TFileFound&, const TWalkStopCheck&)>& list) {
  totalLines_ = 0;
  const DWORD start = GetTickCount();
  auto lastUpdate = std::chrono::steady_clock::now() - kUpdateInterval;
  const bool editorsShown = services_ != nullptr && services_->ActiveFileHasView();

  // The scanners copy the compiled engine before any result reaches engine_.
  const TSearchEngine compiled = engine_;
  TSearchWork work;
  {
    THelpers helpers{work, {}};
    helpers.threads.emplace_back([this, &work, &list] {
      try {
        list([&work](const std::string& fileName) {
          {
            std::lock_guard lock(work.mutex);
            work.files.emplace_back();
            work.files.back().fileName = fileName;
          }
          work.toScan.notify_one();
        }, [this, &work] { return work.stop || Terminated(); });
      } catch (...) {
        std::lock_guard lock(work.mutex);
        work.listError = std::current_exception();
      }
      {
        std::lock_guard lock(work.mutex);
        work.listComplete = true;
      }
      work.toScan.notify_all();
      work.scanned.notify_all();
    });
    for (unsigned i = 0; i < ScannerCount(); ++i)
      helpers.threads.emplace_back(ScanFiles, std::ref(work), std::cref(compiled), services_, editorsShown);

    for (size_t i = 0;; ++i) {
      TFileOutcome* outcome;
      {
        std::unique_lock lock(work.mutex);
        work.scanned.wait(lock, [&] {
          return (i < work.files.size() && work.files[i].done) || (work.listComplete && i >= work.files.size());
        });
        if (i >= work.files.size()) break;  // the list is complete and searched
        outcome = &work.files[i];
      }
      currentFile_ = outcome->fileName;
      if (outcome->error) std::rethrow_exception(outcome->error);
      engine_.Results().Append(std::move(outcome->results));
      engine_.MatchCount += outcome->matches;
      engine_.FileCount += outcome->files;
      totalLines_ += outcome->lines;
      if ((info_.Options & soUpdateResults) && engine_.Results().GetCount() > shownCount_) {
        auto now = std::chrono::steady_clock::now();
        if (now - lastUpdate >= kUpdateInterval) {
          Synchronize([this] { UpdateResults(); });
          lastUpdate = now;
        }
      }
      if (Terminated()) break;
    }
    // What arrived since the last update is shown before the final report.
    if ((info_.Options & soUpdateResults) && engine_.Results().GetCount() > shownCount_)
      Synchronize([this] { UpdateResults(); });
  }
  elapsed_ = GetTickCount() - start;
  if (work.listError) std::rethrow_exception(work.listError);
  if (work.files.empty() && !Terminated()) throw ENoFilesFound("No files found");
}

std::string TSearchThread::CountsText() const {
  const std::string quoted = "\"" + info_.SearchText + "\"";
  if (info_.Options & soFilesOnly)
    return Format("%d %s found containing ", {engine_.FileCount, Plural(engine_.FileCount, "file", "files")}) + quoted;
  return Format("%d %s in %d %s for ", {engine_.MatchCount, Plural(engine_.MatchCount, "match", "matches"),
                                        engine_.FileCount, Plural(engine_.FileCount, "file", "files")}) +
         quoted;
}

// The files found since the last update, each a new root with its lines as children (one
// file or several: updates come only for new hits, at most every kUpdateInterval); the last
// new root is selected.
void TSearchThread::UpdateResults() {
  if (view_ == nullptr) return;
  const TSearchResultList& results = engine_.Results();
  if (results.GetCount() > shownCount_) {
    std::vector<int> roots;
    // One tree update for the whole batch: the tree lays itself out once.
    view_->BeginTreeUpdate();
    for (int i = shownCount_; i < results.GetCount(); ++i) {
      const TSearchResultEntry& entry = results.Get(i);
      if (entry.IsFile() || roots.empty()) roots.push_back(view_->AddFileNode(entry.Text, entry.FileName));
      else view_->AddLineNode(roots.back(), entry.Text, entry.Line);
    }
    view_->EndTreeUpdate();
    shownCount_ = results.GetCount();
    if (info_.Options & soExpandTree)
      for (size_t i = 0; i + 1 < roots.size(); ++i) view_->ExpandNode(roots[i]);
    view_->SelectNode(roots.back());
    if (info_.Options & soExpandTree) view_->ExpandNode(roots.back());
  }
  view_->SetStatusText(CountsText());
}

void TSearchThread::FinalReport() {
  if (view_ == nullptr) return;
  if (!errorText_.empty()) {
    view_->ShowError(errorText_);
    view_->SetStatusText(errorText_);
    return;
  }
  if (!(info_.Options & soUpdateResults)) {
    const TSearchResultList& results = engine_.Results();
    view_->BeginTreeUpdate();
    int root = -1;
    for (int i = 0; i < results.GetCount(); ++i) {
      const TSearchResultEntry& entry = results.Get(i);
      if (entry.IsFile())
        root = view_->AddFileNode(entry.Text, entry.FileName);
      else if (root >= 0)
        view_->AddLineNode(root, entry.Text, entry.Line);
    }
    view_->EndTreeUpdate();
    if (info_.Options & soExpandTree) view_->FullExpand();
    view_->SetStatusText(CountsText() + " ");
  }
  view_->SetStatusText(Format("%s (%d lines, %.2f seconds)",
                              {view_->GetStatusText(), totalLines_, static_cast<double>(elapsed_) * 0.001}));
  bool nothing = (info_.Options & soFilesOnly) ? engine_.FileCount == 0 : engine_.MatchCount == 0;
  if (nothing) view_->SetStatusText("No matches found for \"" + info_.SearchText + "\"");
  if (Terminated()) view_->SetStatusText("Search cancelled");
}

// ---- TSearchRunner ---------------------------------------------------------------------------

TSearchRunner::~TSearchRunner() {
  if (thread_ != nullptr) {
    thread_->DetachView();
    thread_->Terminate();
  }
  searching_ = false;
  onEnd_ = nullptr;
  Release();
}

void TSearchRunner::Release() {
  if (thread_ == nullptr) return;
  thread_->WaitFor();
  delete thread_;
  thread_ = nullptr;
}

void TSearchRunner::Start(const TSearchInfo& info, TSearchToolServices* services, TSearchResultsView* view,
                          TEndHandler onEnd) {
  if (searching_) Cancel();
  Release();
  view_ = view;
  onEnd_ = std::move(onEnd);
  auto* thread = new TSearchThread(info, services, view);
  thread->OnTerminate = [this, thread](TObject*) { ThreadEnded(thread); };
  thread_ = thread;
  searching_ = true;
  thread->AfterConstruction();
}

void TSearchRunner::ThreadEnded(TSearchThread* thread) {
  // A cancelled search (or one replaced since) has already been ended for the form.
  if (thread != thread_ || !searching_) return;
  searching_ = false;
  if (onEnd_) onEnd_();
}

void TSearchRunner::RequestStop() {
  if (thread_ != nullptr && searching_) thread_->Terminate();
}

void TSearchRunner::Cancel() {
  if (thread_ == nullptr || !searching_) return;
  thread_->DetachView();
  thread_->Terminate();
  searching_ = false;
  if (onEnd_) onEnd_();
  if (view_ != nullptr) view_->SetStatusText("Search cancelled");
}

void TSearchRunner::WaitFor() {
  if (thread_ != nullptr) thread_->WaitFor();
}
