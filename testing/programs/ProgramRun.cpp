// Processes for the program table test (see ProgramRun.h).
#include "ProgramRun.h"

#include <testing/TempRoot.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts programs with posix_spawn under an environment built for them and tells how they ended.
// Run and RunningCopy both start through Spawn, which takes its blocks from ArgvOf and
// EnvironmentOf, and both poll WaitEnd against a deadline. Run sees one process through to its
// captured output; RunningCopy keeps one alive from its constructor to End by holding the write
// end of its input pipe. Once a process is reaped its pid must not be used again, as the system
// may reuse the number.
extern char** environ;

namespace programs_test {

namespace {

// Generous: a loaded two-core machine under the sanitizers starts a program in seconds.
constexpr auto kBound = std::chrono::seconds(120);

std::vector<std::string> EnvironmentOf(const ProgramRun& run, bool screenshot) {
  std::vector<std::pair<std::string, std::string>> set = run.environment;
  set.emplace_back("COLLECTION_SETTINGS_ROOT", run.settingsRoot);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool replaced = name == "DISPLAY" || name == "WAYLAND_DISPLAY";
    // A name in `set` drops the inherited entry even if it is not added back below: a
    // COLLECTION_SCREENSHOT listed in the run is absent altogether when `screenshot` is false.
    for (const auto& [key, value] : set) replaced = replaced || key == name;
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [key, value] : set)
    if (screenshot || key != "COLLECTION_SCREENSHOT") env.push_back(key + "=" + value);
  return env;
}

std::vector<std::string> ArgvOf(const ProgramRun& run) {
  std::vector<std::string> argv;
  if (run.readOnlyRoot) {
    // The shell takes "sh" as $0 and the settings root as $1; after the shift, "$@" is the program
    // with its arguments. Each stage execs the next, so the spawned pid becomes the program's own
    // and signals and exit status pass unchanged.
    argv = {"/usr/bin/unshare", "-m", "/bin/sh", "-c", "mount --bind -o ro \"$1\" \"$1\" && shift && exec \"$@\"",
            "sh", run.settingsRoot};
  }
  argv.push_back(run.program);
  argv.insert(argv.end(), run.arguments.begin(), run.arguments.end());
  return argv;
}

// The pointers lead into `strings`, which must outlive them unchanged; the closing null ends the
// list for exec.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// Starts the program; input: the descriptor its standard input reads (-1: /dev/null).
pid_t Spawn(const ProgramRun& run, bool screenshot, int input, const std::string& errorsFile) {
  std::vector<std::string> argv = ArgvOf(run), env = EnvironmentOf(run, screenshot);
  std::vector<char*> argvp = Pointers(argv), envp = Pointers(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, 0);
  else posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (errorsFile + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Comes after the opens, so a relative errorsFile is still resolved in the caller's folder.
  posix_spawn_file_actions_addchdir_np(&actions, run.workFolder.c_str());
  pid_t pid = -1;
  if (::posix_spawn(&pid, argvp[0], &actions, nullptr, argvp.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for the end of the process, at most until the deadline; false when it still runs.
bool WaitEnd(pid_t pid, std::chrono::steady_clock::time_point deadline, int* wstatus) {
  for (;;) {
    // Looked at before the deadline, so a process that has ended is reaped even when time is up.
    pid_t r = ::waitpid(pid, wstatus, WNOHANG);
    if (r == pid) return true;
    if (r < 0) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void Fill(ProgramResult& result, int wstatus) {
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  else if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
}

// The state letter of /proc/<pid>/stat ('S' sleeping, 'R' running, 'Z' ended...).
char StateOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The program name in parentheses may hold spaces or ')' itself, hence the last one: "12 (a) b)
  // S 1" gives 'S'. An unreadable file gives 'Z'.
  std::size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? 'Z' : text[close + 2];
}

}  // namespace

ProgramResult Run(const ProgramRun& run) {
  ProgramResult result;
  std::string errorsFile = run.workFolder + "/../stderr.txt";
  pid_t pid = Spawn(run, true, -1, errorsFile);
  if (pid < 0) {
    result.errors = "could not start " + run.program;
    result.status = 127;
    return result;
  }
  int wstatus = 0;
  if (!WaitEnd(pid, std::chrono::steady_clock::now() + kBound, &wstatus)) {
    // Fill is skipped here, so the SIGKILL sent below is not reported as the program's own signal.
    result.hung = true;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &wstatus, 0);
  } else {
    Fill(result, wstatus);
  }
  result.errors = testing_support::ReadFile(errorsFile);
  result.output = testing_support::ReadFile(errorsFile + ".out");
  return result;
}

RunningCopy::RunningCopy(ProgramRun run) {
  int fds[2];
  // Close-on-exec keeps the write end out of every program started meanwhile; an inherited copy
  // would hold the pipe open after End closes input_.
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  input_ = fds[1];
  errorsFile_ = run.workFolder + "/../first-stderr.txt";
  pid_ = Spawn(run, false, fds[0], errorsFile_);
  ::close(fds[0]);
  // Idle: asleep at three looks in a row (its window shown, waiting for messages).
  int asleep = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (pid_ > 0 && asleep < 3 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    char state = StateOf(pid_);
    if (state == 'Z' || state == 'X') break;
    // One busy look starts the count again: S S R S S S takes six looks.
    asleep = state == 'S' ? asleep + 1 : 0;
  }
}

RunningCopy::~RunningCopy() {
  if (input_ >= 0) ::close(input_);
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::string RunningCopy::End() {
  if (pid_ <= 0) return "could not be started";
  ::close(input_);
  // Marked closed, as the destructor runs after End and would close the number again.
  input_ = -1;
  int wstatus = 0;
  bool ended = WaitEnd(pid_, std::chrono::steady_clock::now() + std::chrono::seconds(2), &wstatus);
  if (!ended) {
    ::kill(pid_, SIGTERM);
    ended = WaitEnd(pid_, std::chrono::steady_clock::now() + kBound, &wstatus);
  }
  if (!ended) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return "did not end when asked to terminate";
  }
  pid_ = -1;
  // Death by SIGTERM is the expected answer to the request above; exit statuses are not judged.
  if (WIFSIGNALED(wstatus) && WTERMSIG(wstatus) != SIGTERM)
    return "ended by signal " + std::to_string(WTERMSIG(wstatus)) + ": " + testing_support::ReadFile(errorsFile_);
  return std::string();
}

bool CanMountReadOnly(const std::string& folder) {
  int status = -1;
  // The folder arrives as $0. Status 0 needs the mount to succeed and the touch to fail; the
  // quoting requires a path without a single quote.
  testing_support::RunCommand("unshare -m /bin/sh -c 'mount --bind -o ro \"$0\" \"$0\" && ! touch \"$0/probe\"' '" +
                                  folder + "' 2>/dev/null",
                              &status);
  return status == 0;
}

}  // namespace programs_test
