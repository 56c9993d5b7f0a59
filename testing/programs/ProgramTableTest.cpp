// Every program of the build (programs.txt) started headless as a careless or hostile user
// would start it: no argument, a missing file, a garbage file, an empty file, a folder,
// damaged settings (random bytes, files linked to /dev/zero, a registry store that is a
// folder), a read-only settings root, a settings root that is a file, and beside a running
// copy of itself. Each run must end by itself with a status (0 or 1; a command-line tool's
// usage and failure statuses are its own, with a line on standard error), never by a signal
// (134 abort, 139 segfault) or a hang, and a window program that fails says why in the
// message log (the message box a display would show).
//
// Window programs end headless at their first idle (COLLECTION_SCREENSHOT); command-line
// programs read no input (standard input is /dev/null). Programs run three at a time, the
// cases of one program one after the other.
#include "ProgramRun.h"

#include <testing/TempRoot.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using programs_test::ProgramResult;
using programs_test::ProgramRun;

namespace {

// Programs that are tools of the command line: no window, no message box; their failures are
// told on standard error (idehost's script errors on standard output) with statuses of their
// own (2 for usage). datsetup is one when given arguments.
bool IsCommandLine(const std::string& program, bool withArguments) {
  static const std::set<std::string> tools = {"vantorview", "jsgf2grm", "dictbuild", "regsvr", "idehost"};
  return tools.count(program) > 0 || (program == "datsetup" && withArguments);
}

// The arguments a program is given around the file of a case ("{FILE}"); "{OUT}" is a path in
// the run's work folder that does not exist yet. A program not listed gets the file alone.
std::vector<std::string> ArgumentsOf(const std::string& program) {
  if (program == "vantorview") return {"{FILE}", "E1M1"};
  if (program == "jsgf2grm" || program == "dictbuild") return {"{FILE}", "{OUT}"};
  if (program == "datsetup") return {"{OUT}", "{FILE}"};
  return {"{FILE}"};
}

enum class Settings { Fresh, Garbage, DevZero, StoreFolder, ReadOnly, IsFile };

struct Case {
  const char* name;
  const char* file;  // the argument's kind: "" none, "missing", "garbage", "empty", "folder"
  Settings settings;
  bool secondCopy;
};

const Case kCases[] = {
    {"no argument", "", Settings::Fresh, false},
    {"a missing file", "missing", Settings::Fresh, false},
    {"a garbage file", "garbage", Settings::Fresh, false},
    {"an empty file", "empty", Settings::Fresh, false},
    {"a folder", "folder", Settings::Fresh, false},
    {"garbage settings files", "", Settings::Garbage, false},
    {"settings files linked to /dev/zero", "", Settings::DevZero, false},
    {"a registry store that is a folder", "", Settings::StoreFolder, false},
    {"a read-only settings root", "", Settings::ReadOnly, false},
    {"a settings root that is a file", "", Settings::IsFile, false},
    {"a second copy", "", Settings::Fresh, true},
};

const char* const kStoreFiles[] = {"HKEY_CLASSES_ROOT.reg", "HKEY_CURRENT_USER.reg", "HKEY_LOCAL_MACHINE.reg",
                                   "HKEY_USERS.reg", "HKEY_CURRENT_CONFIG.reg"};
// The profile files the programs and the layers read from the Windows folder, the database
// engine's alias file, the drive table and the attribute store.
const char* const kSettingsFiles[] = {"drives", "attributes","windows/printers.ini", "windows/pelmarker.ini", "windows/brathset.ini",
                                 "windows/xbasedemo.ini",  "windows/settings.ini",  "windows/net.ini",
                                 "windows/tarvish2.ini",   "windows/tarvish3.ini",  "windows/Lodrin.INI",
                                 "engine/aliases.ini"};

std::string Garbage(unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(4096, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

std::vector<std::string> ProgramNames() {
  std::ifstream in(PROGRAMS_LIST);
  std::vector<std::string> names;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) names.push_back(line);
  return names;
}

// One folder per run: the settings root as the case wants it, the work folder with the file.
struct RunFolder {
  std::string root, settings, work;
  explicit RunFolder(const std::string& parent) {
    std::string pattern = parent + "/run-XXXXXX";
    root = ::mkdtemp(pattern.data());
    settings = root + "/settings";
    work = root + "/work";
    fs::create_directories(work);
  }
};

void PrepareSettings(const RunFolder& f, Settings kind) {
  switch (kind) {
    case Settings::IsFile:
      testing_support::WriteFile(f.settings, "not a folder\n");
      return;
    case Settings::ReadOnly:
      fs::create_directories(f.settings);
      ::chmod(f.settings.c_str(), 0500);  // and mounted read-only where we are root
      return;
    case Settings::Fresh:
      fs::create_directories(f.settings);
      return;
    default:
      break;
  }
  fs::create_directories(f.settings + "/registry");
  fs::create_directories(f.settings + "/windows");
  fs::create_directories(f.settings + "/engine");
  unsigned seed = 1;
  for (const char* store : kStoreFiles) {
    std::string path = f.settings + "/registry/" + store;
    if (kind == Settings::Garbage) testing_support::WriteFile(path, Garbage(seed++));
    else if (kind == Settings::DevZero) fs::create_symlink("/dev/zero", path);
    else fs::create_directories(path);
  }
  for (const char* ini : kSettingsFiles) {
    std::string path = f.settings + "/" + ini;
    if (kind == Settings::Garbage) testing_support::WriteFile(path, Garbage(seed++));
    else if (kind == Settings::DevZero) fs::create_symlink("/dev/zero", path);
  }
}

std::string PrepareFile(const RunFolder& f, const std::string& kind) {
  std::string path = f.work + "/input.dat";
  if (kind == "missing") return f.work + "/missing.dat";
  if (kind == "garbage") testing_support::WriteFile(path, Garbage(99));
  if (kind == "empty") testing_support::WriteFile(path, "");
  if (kind == "folder") {
    path = f.work + "/folder";
    fs::create_directories(path + "/inner");
  }
  return path;
}

// What was wrong with one run; empty when it passed.
std::string Judge(bool commandLine, const ProgramResult& r, const std::string& log) {
  if (r.hung) return "did not end by itself (killed after the bound)";
  if (r.signal) return "ended by signal " + std::to_string(r.signal);
  if (!commandLine && r.status != 0 && r.status != 1) return "ended with status " + std::to_string(r.status);
  if (commandLine && r.status >= 128) return "ended with status " + std::to_string(r.status);
  if (r.status == 0) return "";
  if (commandLine) return r.errors.empty() && r.output.empty() ? "failed without a message" : "";
  return log.empty() ? "failed without a message in the message log" : "";
}

std::string Tail(const std::string& text) {
  return text.size() > 600 ? "..." + text.substr(text.size() - 600) : text;
}

}  // namespace

TEST(ProgramTable, EveryProgramEndsByItselfWithAStatusAndSaysWhy) {
  std::vector<std::string> programs = ProgramNames();
  ASSERT_FALSE(programs.empty()) << "no programs listed in " PROGRAMS_LIST;
  testing_support::TempRoot temp("programs");
  bool mountable = programs_test::CanMountReadOnly(temp.Work());

  std::mutex mutex;
  std::vector<std::string> failures;
  std::atomic<std::size_t> next{0};
  int runs = 0;
  auto worker = [&] {
    for (std::size_t i; (i = next++) < programs.size();) {
      const std::string& program = programs[i];
      for (const Case& c : kCases) {
        if (c.settings == Settings::ReadOnly && ::geteuid() == 0 && !mountable) continue;
        RunFolder folder(temp.Work());
        PrepareSettings(folder, c.settings);
        ProgramRun run;
        run.program = std::string(TEST_BINARY_DIR) + "/" + program;
        run.workFolder = folder.work;
        run.settingsRoot = folder.settings;
        run.readOnlyRoot = c.settings == Settings::ReadOnly && ::geteuid() == 0;
        run.environment = {{"COLLECTION_HEADLESS", "1"},
                           {"COLLECTION_SCREENSHOT", folder.work + "/screen.png"},
                           {"COLLECTION_MSGBOX_LOG", folder.root + "/messages.log"},
                           {"LSAN_OPTIONS", "suppressions=" PROJECT_SOURCE_DIR "/scripts/lsan.supp"}};
        if (*c.file) {
          std::string file = PrepareFile(folder, c.file);
          for (std::string a : ArgumentsOf(program)) {
            if (a == "{FILE}") a = file;
            else if (a == "{OUT}") a = folder.work + "/out";
            run.arguments.push_back(a);
          }
        }
        ProgramResult result;
        std::string verdict;
        if (c.secondCopy) {
          programs_test::RunningCopy first(run);
          result = programs_test::Run(run);
          std::string firstVerdict = first.End();
          if (!firstVerdict.empty()) verdict = "the first copy " + firstVerdict;
        } else {
          result = programs_test::Run(run);
        }
        std::string log = testing_support::ReadFile(folder.root + "/messages.log");
        if (verdict.empty()) verdict = Judge(IsCommandLine(program, !run.arguments.empty()), result, log);
        std::lock_guard<std::mutex> lock(mutex);
        ++runs;
        if (!verdict.empty())
          failures.push_back(program + " with " + c.name + ": " + verdict + "\n  stderr: " + Tail(result.errors) +
                             "\n  message log: " + Tail(log));
      }
    }
  };
  unsigned n = std::max(1u, std::min(3u, std::thread::hardware_concurrency()));
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < n; ++i) workers.emplace_back(worker);
  for (auto& w : workers) w.join();
  std::sort(failures.begin(), failures.end());
  for (const std::string& f : failures) ADD_FAILURE() << f;
  EXPECT_GT(runs, 0);
  if (::geteuid() == 0 && !mountable)
    std::cout << "the read-only settings root is not tried: running as root without mount namespaces\n";
}

// Copies started at once end by themselves, round after round: a copy once hung in exit()
// (its named-post delivery thread waited on a condition variable the static destructors
// were destroying), and every copy started while it lived ended at once with no window.
TEST(ProgramTable, CopiesStartedAtOnceAllEnd) {
  testing_support::TempRoot temp("copies");
  for (const char* program : {"Kelvrast", "Tuckrell"}) {
    for (int round = 0; round < 6; ++round) {
      std::vector<ProgramResult> results(4);
      std::vector<std::thread> copies;
      for (int i = 0; i < 4; ++i)
        copies.emplace_back([&, i] {
          ProgramRun run;
          run.program = std::string(TEST_BINARY_DIR) + "/" + program;
          run.workFolder = temp.Work() + "/" + program + std::to_string(round) + "-" + std::to_string(i);
          fs::create_directories(run.workFolder);
          run.settingsRoot = temp.Settings();
          run.environment = {{"COLLECTION_HEADLESS", "1"},
                             {"COLLECTION_SCREENSHOT", run.workFolder + "/screen.png"},
                             {"LSAN_OPTIONS", "suppressions=" PROJECT_SOURCE_DIR "/scripts/lsan.supp"}};
          results[i] = programs_test::Run(run);
        });
      for (auto& t : copies) t.join();
      for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(std::string(program) + " round " + std::to_string(round) + " copy " + std::to_string(i));
        EXPECT_FALSE(results[i].hung);
        EXPECT_EQ(results[i].signal, 0);
        EXPECT_TRUE(results[i].status == 0 || results[i].status == 1) << results[i].status << results[i].errors;
      }
    }
  }
}

// Files a program cannot use are refused with a message, not taken as empty (idehost once
// ran a folder as an empty script and ended with status 0) nor ended by an uncaught
// exception (Pelmarker with a bad image on its command line; jsgf2grm and vantorview given
// a folder). Pelmarker shows the bad image as File > Open does and stays until closed.
TEST(ProgramTable, AFolderOrABadFileIsRefusedWithAMessage) {
  testing_support::TempRoot temp("refused");
  const std::string folder = temp.Path("folder"), garbage = temp.Path("garbage.exe");
  fs::create_directories(folder);
  testing_support::WriteFile(garbage, Garbage(7));
  struct Case {
    const char* program;
    std::vector<std::string> arguments;
    int status;
    const char* message;  // on standard error, or in the message log for a window program
  } cases[] = {
      {"idehost", {folder}, 1, "it is a folder"},
      {"jsgf2grm", {folder, temp.Path("out.grm")}, 1, "it is no regular file"},
      {"vantorview", {folder, "E1M1"}, 1, "cannot read"},
      {"Pelmarker", {garbage}, 0, "unrecognized file format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    ProgramRun run;
    run.program = std::string(TEST_BINARY_DIR) + "/" + c.program;
    run.arguments = c.arguments;
    run.workFolder = temp.Work();
    run.settingsRoot = temp.Settings();
    const std::string log = temp.Root() + "/" + c.program + ".log";
    run.environment = {{"COLLECTION_HEADLESS", "1"},
                       {"COLLECTION_SCREENSHOT", temp.Path("screen.png")},
                       {"COLLECTION_MSGBOX_LOG", log},
                       {"LSAN_OPTIONS", "suppressions=" PROJECT_SOURCE_DIR "/scripts/lsan.supp"}};
    ProgramResult r = programs_test::Run(run);
    EXPECT_FALSE(r.hung);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, c.status) << r.errors;
    std::string said = IsCommandLine(c.program, true) ? r.errors : testing_support::ReadFile(log);
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
  }
}
