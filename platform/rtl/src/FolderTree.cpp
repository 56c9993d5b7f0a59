// FolderTreeTotals: a walk that costs the kernel no more than du's.
//
// A folder is read to its end with getdents64 into one buffer shared by the whole walk; its
// files are looked at with fstatat relative to the open folder while the entries are in the
// buffer, its subfolders' names are set aside and descended into afterwards, each opened with
// openat relative to the open folder (one path component for the kernel to resolve, never a
// full path). Folders are known from the listing's entry type without a stat.
//
// Each level of the branch being walked holds its folder open. Below kHeldDepth levels the
// folders are closed once read and opened by their path from the deepest folder still held,
// so an arbitrarily deep tree never runs out of descriptors.
#include <rtl/FolderTree.h>

#include <rtl/Paths.h>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kHeldDepth = 128;
constexpr std::size_t kListingBytes = 64 * 1024;
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool IsDots(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

class TreeWalk {
public:
  TreeWalk() : listing_(new char[kListingBytes]) {}

  // Walks the folder fd (which it closes) at the given depth below the start.
  void Below(int fd, int depth);

  TFolderTreeTotals totals;

private:
  // Counts the entries of the folder fd; appends its subfolders' names to names_.
  void List(int fd);
  // One entry that the listing could not tell a folder; true when it is one to descend into.
  bool Look(int fd, const char* name, unsigned char type);

  std::unique_ptr<char[]> listing_;
  // The names of the subfolders still to walk on the current branch, each ended by a 0.
  std::string names_;
  // Below kHeldDepth: the folder held open, and the path from it to the current folder.
  int anchor_ = -1;
  std::string deepPath_;
};

bool TreeWalk::Look(int fd, const char* name, unsigned char type) {
  struct stat own;
  struct stat target;
  bool link = type == DT_LNK;
  if (type == DT_UNKNOWN) {
    if (::fstatat(fd, name, &own, AT_SYMLINK_NOFOLLOW) != 0) return false;
    link = S_ISLNK(own.st_mode);
  } else if (::fstatat(fd, name, &own, link ? AT_SYMLINK_NOFOLLOW : 0) != 0) {
    return false;
  }
  // What a link points to tells folder from file; a dangling link is a file.
  const struct stat* st = &own;
  if (link && ::fstatat(fd, name, &target, 0) == 0) st = &target;
  if (S_ISDIR(st->st_mode)) {
    ++totals.folders;
    return !link;
  }
  ++totals.files;
  totals.bytes += static_cast<Int64>(link ? own.st_size : st->st_size);
  return false;
}

void TreeWalk::List(int fd) {
  char* buffer = listing_.get();
  for (;;) {
    const ssize_t got = ::getdents64(fd, buffer, kListingBytes);
    if (got <= 0) return;  // the end, or a folder that cannot be read further
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (IsDots(name)) continue;
      bool folder = entry->d_type == DT_DIR;
      if (folder) ++totals.folders;
      else folder = Look(fd, name, entry->d_type);
      if (folder) names_.append(name, std::strlen(name) + 1);
    }
  }
}

void TreeWalk::Below(int fd, int depth) {
  const std::size_t first = names_.size();
  List(fd);
  const std::size_t last = names_.size();
  if (depth == kHeldDepth) {
    anchor_ = fd;
    deepPath_.clear();
  } else if (depth > kHeldDepth) {
    ::close(fd);
  }
  for (std::size_t at = first; at < last;) {
    // names_ grows while the subfolders are walked: the name is found by its place each time.
    const std::size_t length = std::strlen(names_.data() + at);
    int child;
    if (depth < kHeldDepth) {
      child = ::openat(fd, names_.data() + at, kFolderFlags);
      if (child >= 0) Below(child, depth + 1);
    } else {
      const std::size_t kept = deepPath_.size();
      deepPath_.append(names_, at, length);
      child = ::openat(anchor_, deepPath_.c_str(), kFolderFlags);
      deepPath_ += '/';
      if (child >= 0) Below(child, depth + 1);
      deepPath_.resize(kept);
    }
    at += length + 1;
  }
  names_.resize(first);
  if (depth <= kHeldDepth) ::close(fd);
}

}  // namespace

TFolderTreeTotals FolderTreeTotals(const std::string& folder) {
  const std::string systemFolder = ToSystemPath(folder.empty() ? std::string(".") : folder);
  const int fd = ::open(systemFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  TreeWalk walk;
  walk.Below(fd, 0);
  return walk.totals;
}
