/*
 * Gives the backup tests byte and hex conversions, a disk small enough to fill, and runs in a
 * child process that may fail or be killed. SmallDisk mounts a tmpfs if it can; otherwise the
 * writing child must call LimitThisProcess itself, because the limit stays with the process that
 * sets it. RunChild passes an exception's text back through a file and everything else through the
 * exit status. One settings root, registered at start-up, serves the whole test run.
 */
#include "TestSupport.h"

#include <rtl/Exceptions.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace backup_test {

void WriteAll(const std::string& path, const std::string& data) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  testing_support::WriteFile(path, data);
}

std::vector<std::uint8_t> Bytes(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

std::string Hex(const std::uint8_t* data, std::size_t n) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

std::vector<std::uint8_t> FromHex(const std::string& hex) {
  std::vector<std::uint8_t> out;
  // A last digit without a partner is dropped: "41E" gives the single byte 41.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

SmallDisk::SmallDisk(const std::string& path, std::size_t size) : path_(path), size_(size) {
  std::filesystem::create_directories(path);
  const std::string options = "size=" + std::to_string(size);
  mounted_ = ::geteuid() == 0 && ::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
  if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
}

void SmallDisk::LimitThisProcess() const {
  if (mounted_) return;
  rlimit limit{size_, size_};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
}

ChildEnd RunChild(const std::string& messageFile, const std::function<Byte()>& body,
                  const std::function<bool()>& watch) {
  // Without this, the message of an earlier run could be taken for one from this child.
  std::filesystem::remove(messageFile);
  const pid_t pid = ::fork();
  if (pid == 0) {
    int code;
    try {
      code = body();
    } catch (const Exception& e) {
      testing_support::WriteFile(messageFile, e.GetMessage());
      code = 255;
    } catch (...) {
      code = 254;
    }
    ::_exit(code);
  }
  ChildEnd end;
  int status = 0;
  for (;;) {
    // With no watch the call blocks until the child ends; with one it returns at once, so that
    // watch can be asked.
    const pid_t done = ::waitpid(pid, &status, watch ? WNOHANG : 0);
    if (done == pid) break;
    if (watch && watch()) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    ::usleep(200);  // between looks at the state, not a wait for it
  }
  end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  // A child ended by a signal has no exit status, and its result stays -1.
  if (WIFEXITED(status)) end.result = WEXITSTATUS(status);
  end.message = ReadFile(messageFile);
  return end;
}

namespace {
class SettingsRootEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    root_ = std::make_unique<testing_support::TempRoot>("backup_settings");
  }
  void TearDown() override { root_.reset(); }

private:
  std::unique_ptr<testing_support::TempRoot> root_;
};
// GoogleTest takes ownership of the environment and deletes it.
[[maybe_unused]] auto* const settingsEnvironment =
    ::testing::AddGlobalTestEnvironment(new SettingsRootEnvironment);
}  // namespace

}  // namespace backup_test
