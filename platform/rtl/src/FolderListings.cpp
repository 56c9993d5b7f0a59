// Folder listings for case-insensitive look-ups, kept by change notices (see FolderListings.h).
#include "FolderListings.h"

#include "FoldedNames.h"

#include <rtl/CodePage.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace rtl::detail {

namespace {

unsigned char AsciiUpper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

bool IsAscii(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Equal for names that are the same without regard to case: the upper case of an ASCII name;
// of another name, the upper case of its 1252 form, or the name itself behind a zero byte
// (which no file name holds) when 1252 cannot hold it. Every pair of 1252 letters that differ
// only in case has UTF-8 forms of one length, so names of equal keys have equal lengths.
std::string NameKey(const std::string& name) {
  if (IsAscii(name)) {
    std::string key = name;
    for (char& c : key) c = static_cast<char>(AsciiUpper(static_cast<unsigned char>(c)));
    return key;
  }
  std::string ansi = Utf8ToAnsi(name);
  if (AnsiToUtf8(ansi) != name) return std::string(1, '\0') + name;
  const unsigned char* upper = FoldTable();
  for (char& c : ansi) c = static_cast<char>(upper[static_cast<unsigned char>(c)]);
  return ansi;
}

// Folders with fewer entries are read at each look-up: reading them costs little, and most
// programs then never need the kernel's notices.
constexpr std::size_t kKeptFrom = 64;
constexpr std::size_t kMaxFolders = 32;
constexpr std::size_t kMaxNames = 2'000'000;

// File systems that notice every change to a folder, whoever makes it (a network or user-space
// file system hears only of this machine's changes, if of any).
bool NoticesEveryChange(const std::string& folder) {
  struct statfs fs {};
  if (::statfs(folder.c_str(), &fs) != 0) return false;
  switch (static_cast<std::uint32_t>(fs.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x01021994:  // tmpfs
    case 0x858458F6:  // ramfs
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0xF2F52010:  // f2fs
    case 0x2FC12FC1:  // zfs
    case 0x794C7630:  // overlay
      return true;
    default:
      return false;
  }
}

// Reads the names of a folder; false when it cannot be read.
bool ReadNames(const std::string& folder, std::vector<std::string>& names) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return false;
  while (dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    names.emplace_back(name);
  }
  ::closedir(dir);
  return true;
}

class FolderListings {
public:
  static FolderListings& Instance() {
    static auto* listings = [] {
      auto* made = new FolderListings();  // used by statics of other libraries at exit
      ::pthread_atfork([] { Instance().mutex_.lock(); }, [] { Instance().mutex_.unlock(); },
                       [] { Instance().mutex_.unlock(); });
      return made;
    }();
    return *listings;
  }

  std::string Find(const std::string& folder, const std::string& part) {
    const std::string key = NameKey(part);
    struct stat st {};
    const bool known = ::stat(folder.empty() ? "." : folder.c_str(), &st) == 0;
    std::lock_guard<std::mutex> lock(mutex_);
    if (known && Start()) {
      Drain();
      auto it = byPath_.find(folder);
      if (it != byPath_.end()) {
        Folder& f = *it->second;
        if (f.dev == st.st_dev && f.ino == st.st_ino) {
          f.used = ++clock_;
          return Smallest(f, key);
        }
        Drop(f);  // another folder under that name now
      }
    }
    std::vector<std::string> names;
    if (!ReadNames(folder, names)) return {};
    std::string best;
    for (const std::string& name : names)
      if (name.size() == part.size() && NameKey(name) == key && (best.empty() || best > name)) best = name;
    if (known && fd_ >= 0 && names.size() >= kKeptFrom && names_ + names.size() <= kMaxNames) Keep(folder, st);
    return best;
  }

private:
  struct Folder {
    std::string path;
    dev_t dev = 0;
    ino_t ino = 0;
    int watch = -1;
    std::unordered_multimap<std::string, std::string> names;  // key -> name
    std::uint64_t used = 0;
  };

  // The notice channel of this process; false when the kernel gives none (then folders are
  // read at each look-up). A forked child shares its parent's channel: it makes its own.
  bool Start() {
    if (fd_ >= 0 && owner_ != ::getpid()) {
      ::close(fd_);  // the parent's watches stay the parent's
      fd_ = -1;
      byWatch_.clear();
      byPath_.clear();
      names_ = 0;
      refused_ = false;
    }
    if (fd_ >= 0) return true;
    if (refused_) return false;
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    owner_ = ::getpid();
    refused_ = fd_ < 0;
    return fd_ >= 0;
  }

  // Lists a folder anew under a watch set first, so that no change after the listing is
  // missed; a change during it is applied at the next drain.
  void Keep(const std::string& folder, const struct stat& st) {
    if (!NoticesEveryChange(folder)) return;
    const int watch = ::inotify_add_watch(fd_, folder.c_str(),
                                          IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                              IN_MOVE_SELF | IN_ONLYDIR);
    if (watch < 0) return;
    if (byWatch_.count(watch)) return;  // the same folder under another name: kept once
    std::vector<std::string> names;
    if (!ReadNames(folder, names)) {
      ::inotify_rm_watch(fd_, watch);
      return;
    }
    if (byPath_.size() >= kMaxFolders) {
      Folder* oldest = nullptr;
      for (auto& [path, f] : byPath_)
        if (!oldest || f->used < oldest->used) oldest = f.get();
      Drop(*oldest);
    }
    auto f = std::make_unique<Folder>();
    f->path = folder;
    f->dev = st.st_dev;
    f->ino = st.st_ino;
    f->watch = watch;
    f->used = ++clock_;
    f->names.reserve(names.size());
    for (std::string& name : names) f->names.emplace(NameKey(name), std::move(name));
    names_ += f->names.size();
    byWatch_[watch] = f.get();
    byPath_[folder] = std::move(f);
  }

  void Drop(Folder& f, bool watched = true) {
    if (watched) ::inotify_rm_watch(fd_, f.watch);
    names_ -= f.names.size();
    byWatch_.erase(f.watch);
    byPath_.erase(f.path);  // frees f
  }

  void DropAll() {
    while (!byPath_.empty()) Drop(*byPath_.begin()->second);
  }

  static void Add(Folder& f, const std::string& name) {
    const std::string key = NameKey(name);
    auto [from, to] = f.names.equal_range(key);
    for (auto it = from; it != to; ++it)
      if (it->second == name) return;
    f.names.emplace(key, name);
  }

  void Remove(Folder& f, const std::string& name) {
    auto [from, to] = f.names.equal_range(NameKey(name));
    for (auto it = from; it != to; ++it)
      if (it->second == name) {
        f.names.erase(it);
        --names_;
        return;
      }
  }

  // Applies every notice that has come.
  void Drain() {
    alignas(inotify_event) char buffer[64 * 1024];
    while (true) {
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got <= 0) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno != EAGAIN) DropAll();  // the notices cannot be read: trust none
        return;
      }
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->mask & IN_Q_OVERFLOW) {  // notices were lost
          DropAll();
          continue;
        }
        auto it = byWatch_.find(event->wd);
        if (it == byWatch_.end()) continue;
        Folder& f = *it->second;
        if (event->mask & IN_IGNORED) {
          Drop(f, false);
        } else if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
          Drop(f);
        } else if (event->len > 0) {
          const std::string name = event->name;
          if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
            const std::size_t before = f.names.size();
            Add(f, name);
            names_ += f.names.size() - before;
          } else if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
            Remove(f, name);
          }
        }
      }
    }
  }

  static std::string Smallest(const Folder& f, const std::string& key) {
    auto [from, to] = f.names.equal_range(key);
    std::string best;
    for (auto it = from; it != to; ++it)
      if (best.empty() || best > it->second) best = it->second;
    return best;
  }

  std::mutex mutex_;
  int fd_ = -1;
  pid_t owner_ = 0;
  bool refused_ = false;
  std::uint64_t clock_ = 0;
  std::size_t names_ = 0;
  std::unordered_map<std::string, std::unique_ptr<Folder>> byPath_;
  std::unordered_map<int, Folder*> byWatch_;
};

}  // namespace

std::string FindIgnoringCase(const std::string& folder, const std::string& part) {
  return FolderListings::Instance().Find(folder, part);
}

}  // namespace rtl::detail
