// Running a step of a test in a child process, for what must not touch the test itself: a
// file size limit standing for a full disk, a kill at a random moment.
#pragma once
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

// Runs step in a forked child and returns the text it gave back (what the child's step
// reported: a message, "" for none). The child ends right after the step, without running
// the test's teardown or the process's exit handlers.
inline std::string TextFromChild(const std::function<std::string()>& step) {
  int pipe[2];
  if (::pipe(pipe) != 0) return "cannot make a pipe";
  const pid_t child = ::fork();
  if (child < 0) return "cannot start a child";
  if (child == 0) {
    ::close(pipe[0]);
    const std::string text = step();
    (void)!::write(pipe[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(pipe[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
  ::close(pipe[0]);
  ::waitpid(child, nullptr, 0);
  return text;
}

}  // namespace testing_support
