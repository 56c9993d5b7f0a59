// The terminate handler that turns an uncaught exception into a message and status 1 (see
// rtl/UncaughtException.h).
#include <rtl/UncaughtException.h>

#include <rtl/Exceptions.h>
#include <rtl/Threads.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

std::atomic<rtl::TUncaughtExceptionPresenter> gPresenter{nullptr};

// The program's name from /proc, so that the line is right even before main set the command
// line (an exception from a static initialiser).
std::string ProgramName() {
  char path[4096];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "program";
  path[n] = '\0';
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

bool IsAbort(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const EAbort&) {
    return true;
  } catch (...) {
    return false;
  }
}

[[noreturn]] void EndProcess() {
  std::fflush(nullptr);
  // No static destructors: the stack was not unwound, so locks may still be held and other
  // threads may still use what those destructors would free. Whatever the program keeps on
  // disk was written as it went.
  std::_Exit(1);
}

[[noreturn]] void OnTerminate() {
  static std::atomic<bool> entered{false};
  std::exception_ptr error = std::current_exception();
  if (!error) std::abort();  // a fault of the program itself: keep the core dump
  if (entered.exchange(true)) EndProcess();  // a second one while the first is being shown
  if (!IsAbort(error)) {
    std::string line = rtl::UncaughtExceptionLine(error) + "\n";
    (void)!::write(STDERR_FILENO, line.data(), line.size());
    // The presenter shows windows: only from the thread that owns them. Another thread's
    // exception is told on standard error alone.
    rtl::TUncaughtExceptionPresenter presenter = gPresenter.load();
    if (presenter && GetCurrentThreadId() == MainThreadID) {
      try {
        presenter(error);
      } catch (...) {
      }
    }
  }
  EndProcess();
}

struct Installer {
  Installer() { std::set_terminate(&OnTerminate); }
} installer;

}  // namespace

namespace rtl {

TUncaughtExceptionPresenter SetUncaughtExceptionPresenter(TUncaughtExceptionPresenter presenter) {
  return gPresenter.exchange(presenter);
}

std::string UncaughtExceptionLine(std::exception_ptr error) {
  std::string message = "Unknown exception";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
  }
  // One line: a message with line breaks is joined.
  for (char& c : message)
    if (c == '\n' || c == '\r') c = ' ';
  return ProgramName() + ": " + message;
}

}  // namespace rtl
