// Helpers shared by the backup tests: temporary folders, file contents, running outside
// tools. Folders, whole-file reads and commands come from the shared test support.
#pragma once
#include <testing/TempRoot.h>

#include <rtl/Types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace backup_test {

using testing_support::ReadFile;
using testing_support::RunCommand;

// A fresh temporary folder (its "work" part) that is also the settings root while it lives.
class TempDir : public testing_support::TempRoot {
public:
  TempDir() : TempRoot("backup_test") {}
  const std::string& Path() const { return Work(); }
  std::string operator/(const std::string& name) const { return TempRoot::Path(name); }
};

// Writes a whole file, creating the folders on its way first.
void WriteAll(const std::string& path, const std::string& data);
std::vector<std::uint8_t> Bytes(const std::string& s);
std::string Hex(const std::uint8_t* data, std::size_t n);
std::vector<std::uint8_t> FromHex(const std::string& hex);

// A small disk at path for runs that fill it: a tmpfs of size bytes where the test may mount
// one (root), else a plain folder whose writer limits its files to that size
// (LimitThisProcess, in the child that writes). Unmounted when it goes.
class SmallDisk {
public:
  SmallDisk(const std::string& path, std::size_t size);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool Mounted() const { return mounted_; }
  void LimitThisProcess() const;

private:
  std::string path_;
  std::size_t size_;
  bool mounted_ = false;
};

// How a run in a child process ended: killed, or its result byte (255: it raised an error of
// the run-time library, whose message is in message; 254: another exception).
struct ChildEnd {
  bool killed = false;
  int result = -1;
  std::string message;
};

// Runs body in a forked child. watch, when given, is asked again and again while the child
// runs; once it returns true the child is killed with SIGKILL.
ChildEnd RunChild(const std::string& messageFile, const std::function<Byte()>& body,
                  const std::function<bool()>& watch = {});

}  // namespace backup_test
