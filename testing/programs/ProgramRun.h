// Starting a program of the build as a separate process for the program table test: its own
// environment, standard input from /dev/null (or a pipe held open), its output captured,
// and a bound after which a program that does not end is killed and reported as hung.
#pragma once
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace programs_test {

struct ProgramRun {
  std::string program;  // full path
  std::vector<std::string> arguments;
  std::string workFolder;    // the current folder of the run
  std::string settingsRoot;  // COLLECTION_SETTINGS_ROOT
  bool readOnlyRoot = false;  // mount the settings root read-only in a mount namespace (root only)
  std::vector<std::pair<std::string, std::string>> environment;  // set over the test's own
};

struct ProgramResult {
  int status = -1;  // the exit status when it exited
  int signal = 0;   // the signal that ended it
  bool hung = false;
  std::string errors;  // what it wrote on standard error
  std::string output;  // and on standard output
};

// Runs the program to its end (killed after the bound: hung).
ProgramResult Run(const ProgramRun& run);

// A copy that keeps running (no screenshot asked for, standard input a pipe held open) for a
// second copy to be started beside it; made once it has gone idle.
class RunningCopy {
public:
  explicit RunningCopy(ProgramRun run);
  ~RunningCopy();
  RunningCopy(const RunningCopy&) = delete;
  RunningCopy& operator=(const RunningCopy&) = delete;
  // Ends it: its input is closed (a command-line program ends there), then the window
  // program is asked to terminate. What went wrong (an abort, a crash, no end); empty if
  // nothing did.
  std::string End();

private:
  pid_t pid_ = -1;
  int input_ = -1;
  std::string errorsFile_;
};

// Whether a folder can be mounted read-only in a new mount namespace (root with the right to
// make one).
bool CanMountReadOnly(const std::string& folder);

}  // namespace programs_test
