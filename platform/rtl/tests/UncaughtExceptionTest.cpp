// An exception nothing catches ends the program with status 1 and one line on standard error
// ("<program>: <message>"), not with the abort of the language (status 134). Each case runs
// in a child process whose standard error is read back.
#include <rtl/Exceptions.h>
#include <rtl/UncaughtException.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ChildEnd {
  int status = -1;  // exit status, or -signal
  std::string errors;
};

ChildEnd RunInChild(const std::function<void()>& f) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 2);
    ::close(fds[0]);
    f();
    ::_exit(0);
  }
  ::close(fds[1]);
  ChildEnd end;
  char buffer[512];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) end.errors.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  end.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -WTERMSIG(wstatus);
  return end;
}

// As the language ends a program whose exception escapes: std::terminate while it is the
// exception being handled (a test's own frames would catch it otherwise).
template <class E>
void Escape(E e) {
  try {
    throw e;
  } catch (...) {
    std::terminate();
  }
}

}  // namespace

TEST(UncaughtException, EndsWithStatusOneAndOneLine) {
  struct Case {
    const char* what;
    std::function<void()> run;
    int status;
    std::string line;
  } cases[] = {
      {"a library error", [] { Escape(EReadError("Cannot create settings folder '/x': Read-only")); }, 1,
       "rtl_tests: Cannot create settings folder '/x': Read-only\n"},
      {"a standard error", [] { Escape(std::runtime_error("bad\nthing")); }, 1, "rtl_tests: bad thing\n"},
      {"anything else", [] { Escape(42); }, 1, "rtl_tests: Unknown exception\n"},
      {"the silent one", [] { Escape(EAbort("Operation aborted")); }, 1, ""},
      {"from a thread", [] { std::thread([] { throw EInOutError("Disk full", 101); }).join(); }, 1,
       "rtl_tests: Disk full\n"},
      // std::terminate without an exception is a fault of the program: the core dump stays.
      {"no exception", [] { std::terminate(); }, -SIGABRT, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChildEnd end = RunInChild(c.run);
    EXPECT_EQ(end.status, c.status);
    EXPECT_EQ(end.errors, c.line);
  }
}

// The program's presenter (the control library's message box) is called before the end.
TEST(UncaughtException, PresenterShowsItBeforeTheEnd) {
  ChildEnd end = RunInChild([] {
    rtl::SetUncaughtExceptionPresenter([](std::exception_ptr error) {
      std::string line = "shown: " + rtl::UncaughtExceptionLine(error) + "\n";
      (void)!::write(2, line.data(), line.size());
    });
    Escape(ERegistryException("Registry store is damaged"));
  });
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.errors, "rtl_tests: Registry store is damaged\nshown: rtl_tests: Registry store is damaged\n");
}

// Another thread's exception is told on standard error alone: the presenter shows windows,
// which belong to the main thread.
TEST(UncaughtException, AnotherThreadsExceptionIsNotPresented) {
  ChildEnd end = RunInChild([] {
    rtl::SetUncaughtExceptionPresenter([](std::exception_ptr) { (void)!::write(2, "shown\n", 6); });
    std::thread([] { throw EInOutError("Disk full", 101); }).join();
  });
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.errors, "rtl_tests: Disk full\n");
}
