// A folder where writes run out of room, for tests of what a full disk does to a save: a
// size-limited tmpfs mounted on the folder where the test may mount one (it runs as root);
// otherwise a plain folder, and the process that writes limits the size of the files it may
// write (RLIMIT_FSIZE), which fails its writes as a full disk does.
#pragma once
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstddef>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace testing_support {

class SmallDisk {
public:
  // Makes `folder` (missing parents too) and mounts a tmpfs of `bytes` on it when it can.
  SmallDisk(const std::string& folder, std::size_t bytes) : folder_(folder), bytes_(bytes) {
    std::filesystem::create_directories(folder_);
    std::string options = "size=" + std::to_string(bytes_) + ",mode=0755";
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  const std::string& Folder() const { return folder_; }
  bool Mounted() const { return mounted_; }

  // Fills the disk up to `leave` bytes of free room with the file "filler". Without a tmpfs
  // this does nothing: the writer's limit stands for the full disk.
  void Fill(std::size_t leave) const {
    if (!mounted_) return;
    std::FILE* f = std::fopen((folder_ + "/filler").c_str(), "wb");  // emptied: its room is free
    if (!f) return;
    std::size_t free = FreeBytes(), fill = free > leave ? free - leave : 0;
    static const char block[4096] = {};
    while (fill > 0) {
      std::size_t n = fill < sizeof block ? fill : sizeof block;
      if (std::fwrite(block, 1, n, f) != n) break;
      fill -= n;
    }
    std::fclose(f);
  }

  // In the process that writes (a child, since the limit stays with the process): without a
  // tmpfs, files larger than `limit` bytes cannot be written; writes past it fail with EFBIG
  // instead of raising SIGXFSZ.
  void LimitWriter(std::size_t limit) const {
    if (mounted_) return;
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit r{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    ::setrlimit(RLIMIT_FSIZE, &r);
  }

private:
  std::size_t FreeBytes() const {
    std::error_code ec;
    return static_cast<std::size_t>(std::filesystem::space(folder_, ec).available);
  }
  std::string folder_;
  std::size_t bytes_;
  bool mounted_ = false;
};

}  // namespace testing_support
