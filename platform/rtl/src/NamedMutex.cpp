// Named mutexes as per-user Unix sockets, and registered messages posted between processes
// through them (see rtl/Handles.h for the model).
//
// Protocol on a holder's socket: one request line and at most one answer line.
//   "OPEN\t<name>\n"                     answer "YES\n" when the socket holds that name, else "NO\n"
//   "POST\t<message>\t<wParam>\t<lParam>\n"  answer "OK\n"; the message goes to the main thread
// A request longer than kMaxRequest or a peer of another uid gets no answer.
#include <rtl/Handles.h>

#include <rtl/SysErrors.h>
#include <rtl/Threads.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kMaxRequest = 4096;
constexpr int kAnswerWaitMs = 1000;
constexpr std::size_t kMaxPendingPosts = 64;
constexpr const char* kMutexPrefix = "mutex-";

std::uint64_t HashName(const std::string& name) {
  // FNV-1a over the name (names compare as given: the holder checks the full name).
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : name) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string SocketPath(const std::string& folder, const std::string& name) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%u-%016llx", kMutexPrefix, unsigned(::geteuid()),
                static_cast<unsigned long long>(HashName(name)));
  return folder + "/" + buf;
}

bool FillAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.data(), path.size());
  return true;
}

bool PeerIsUs(int fd, pid_t* pid = nullptr) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  if (pid) *pid = cred.pid;
  return cred.uid == ::geteuid();
}

// Reads one line (without its '\n') within the wait; false on a timeout, an end or an overlong
// line.
bool ReadLine(int fd, std::string& line, int waitMs) {
  line.clear();
  char c;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0) return false;
    ssize_t got = ::recv(fd, &c, 1, 0);
    if (got <= 0) return false;
    if (c == '\n') return true;
    if (line.size() >= kMaxRequest) return false;
    line.push_back(c);
  }
}

bool SendAll(int fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += std::size_t(n);
  }
  return true;
}

// The tab-separated fields of a request line.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) fields.push_back(field);
  if (!line.empty() && line.back() == '\t') fields.emplace_back();
  return fields;
}

// Connects to a holder's socket. -1 when nobody listens there (a dead or missing socket) or the
// holder is not of our uid.
int ConnectHolder(const std::string& path, pid_t* pid = nullptr) {
  sockaddr_un addr;
  if (!FillAddress(path, addr)) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || !PeerIsUs(fd, pid)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

enum class Holder { None, Holds, Other };

// Whether a live holder of our uid has `name` at `path`.
Holder AskHolder(const std::string& path, const std::string& name) {
  int fd = ConnectHolder(path);
  if (fd < 0) return Holder::None;
  std::string answer;
  Holder result = Holder::Other;
  if (SendAll(fd, "OPEN\t" + name + "\n") && ReadLine(fd, answer, kAnswerWaitMs))
    result = answer == "YES" ? Holder::Holds : Holder::Other;
  ::close(fd);
  return result;
}

// ---- Posts to the main thread -----------------------------------------------------------------

struct Post {
  std::string name;
  std::uint64_t wParam;
  std::int64_t lParam;
};

std::atomic<rtl::TNamedPostHandler> gHandler{nullptr};

// One process-wide thread hands posts to the main thread, one at a time, so a listener never
// waits for the main thread (which may be busy, or closing that listener).
struct Delivery {
  std::mutex m;
  std::condition_variable cv;
  std::deque<Post> pending;
  bool started = false;

  void Push(Post post) {
    std::lock_guard<std::mutex> lock(m);
    if (pending.size() >= kMaxPendingPosts) return;
    pending.push_back(std::move(post));
    if (!started) {
      started = true;
      std::thread([this] { Run(); }).detach();
    }
    cv.notify_one();
  }
  void Run() {
    for (;;) {
      Post post;
      {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [this] { return !pending.empty(); });
        post = std::move(pending.front());
        pending.pop_front();
      }
      TThread::Synchronize(nullptr, [&post] {
        if (rtl::TNamedPostHandler handler = gHandler.load()) handler(post.name, post.wParam, post.lParam);
      });
    }
  }
};

Delivery& TheDelivery() {
  static auto* d = new Delivery();  // never destroyed: its thread may run while the process ends
  return *d;
}

// ---- The mutex objects -----------------------------------------------------------------------

// A handle on a name another holder (or another handle of this process) has.
struct OpenedMutex : rtl::TKernelObject {
  std::string name;
};

// An unnamed mutex: nothing to share.
struct LocalMutex : rtl::TKernelObject {};

// The holder of a name: its listening socket and the thread that answers on it.
struct HeldMutex : rtl::TKernelObject {
  std::string name;
  std::string path;
  int listenFd = -1;
  int stopFd = -1;
  std::thread listener;
  ino_t inode = 0;

  ~HeldMutex() override { Close(); }

  void Close() override {
    if (listenFd < 0) return;
    std::uint64_t one = 1;
    if (::write(stopFd, &one, sizeof one) < 0) {
      // The listener also wakes up every second on its own.
    }
    if (listener.joinable()) listener.join();
    // Remove the socket only while it is still ours (a later holder may have replaced it).
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && st.st_ino == inode) ::unlink(path.c_str());
    ::close(listenFd);
    ::close(stopFd);
    listenFd = stopFd = -1;
  }

  void Listen() {
    for (;;) {
      pollfd fds[2] = {{listenFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
      int ready = ::poll(fds, 2, 1000);
      if (ready < 0 && errno != EINTR) return;
      if (fds[1].revents) return;
      if (!(fds[0].revents & POLLIN)) continue;
      int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      Answer(fd);
      ::close(fd);
    }
  }

  void Answer(int fd) {
    if (!PeerIsUs(fd)) return;  // another user: no answer at all
    std::string line;
    if (!ReadLine(fd, line, kAnswerWaitMs)) return;
    std::vector<std::string> parts = Fields(line);
    if (parts.size() == 2 && parts[0] == "OPEN") {
      SendAll(fd, parts[1] == name ? "YES\n" : "NO\n");
    } else if (parts.size() == 4 && parts[0] == "POST" && !parts[1].empty()) {
      char* end1 = nullptr;
      char* end2 = nullptr;
      errno = 0;
      unsigned long long w = std::strtoull(parts[2].c_str(), &end1, 10);
      long long l = std::strtoll(parts[3].c_str(), &end2, 10);
      if (errno != 0 || parts[2].empty() || parts[3].empty() || *end1 || *end2) return;
      TheDelivery().Push(Post{parts[1], std::uint64_t(w), std::int64_t(l)});
      SendAll(fd, "OK\n");
    }
  }
};

// Holds the folder's lock while a name is looked up and taken, so two starters never both find
// a dead socket and both take its place.
class FolderLock {
public:
  explicit FolderLock(const std::string& folder) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the lock
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

private:
  int fd_ = -1;
};

HANDLE Fail(DWORD code) {
  SetLastError(code);
  return nullptr;
}

// Takes `name` at `path`: a stale socket there is replaced. Null (with the last error) on failure.
HANDLE Hold(const std::string& name, const std::string& path) {
  auto held = std::make_shared<HeldMutex>();
  held->name = name;
  held->path = path;
  sockaddr_un addr;
  if (!FillAddress(path, addr)) return Fail(ERROR_FILENAME_EXCED_RANGE);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    rtl::detail::SetLastErrorFromErrno(errno);
    return nullptr;
  }
  // Whatever is left at the path is dead (the caller asked it under the folder lock).
  ::unlink(path.c_str());
  mode_t old = ::umask(0077);
  int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::umask(old);
  struct stat st;
  if (bound != 0 || ::listen(fd, 16) != 0 || ::lstat(path.c_str(), &st) != 0) {
    int error = errno;
    ::close(fd);
    rtl::detail::SetLastErrorFromErrno(error);
    return nullptr;
  }
  held->listenFd = fd;
  held->inode = st.st_ino;
  held->stopFd = ::eventfd(0, EFD_CLOEXEC);
  if (held->stopFd < 0) {
    int error = errno;
    ::unlink(path.c_str());
    ::close(fd);
    held->listenFd = -1;
    rtl::detail::SetLastErrorFromErrno(error);
    return nullptr;
  }
  HeldMutex* raw = held.get();
  held->listener = std::thread([raw] { raw->Listen(); });
  SetLastError(ERROR_SUCCESS);
  return rtl::AddKernelHandle(std::move(held));
}

HANDLE Opened(const std::string& name) {
  auto opened = std::make_shared<OpenedMutex>();
  opened->name = name;
  return rtl::AddKernelHandle(std::move(opened));
}

}  // namespace

namespace rtl {

std::string KernelObjectFolder(DWORD* error) {
  auto fail = [error](DWORD code) {
    if (error) *error = code;
    return std::string();
  };
  std::string folder;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') folder = std::string(runtime) + "/collection";
  else folder = "/tmp/collection-" + std::to_string(::geteuid());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return fail(ERROR_PATH_NOT_FOUND);
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0) return fail(ERROR_PATH_NOT_FOUND);
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) return fail(ERROR_ACCESS_DENIED);
  if (error) *error = ERROR_SUCCESS;
  return folder;
}

void SetNamedPostHandler(TNamedPostHandler handler) { gHandler = handler; }

int PostNamedToOtherProcesses(const std::string& name, std::uint64_t wParam, std::int64_t lParam) {
  if (name.empty() || name.find_first_of("\t\n") != std::string::npos || name.size() > kMaxRequest / 2) return 0;
  std::string folder = KernelObjectFolder();
  if (folder.empty()) return 0;
  std::string prefix = kMutexPrefix + std::to_string(::geteuid()) + "-";
  std::vector<std::string> paths;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(dir))
      if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0) paths.push_back(folder + "/" + e->d_name);
    ::closedir(dir);
  }
  std::set<pid_t> reached{::getpid()};
  std::string request = "POST\t" + name + "\t" + std::to_string(wParam) + "\t" + std::to_string(lParam) + "\n";
  int count = 0;
  for (const std::string& path : paths) {
    pid_t pid = 0;
    int fd = ConnectHolder(path, &pid);
    if (fd < 0) continue;
    if (reached.insert(pid).second) {
      std::string answer;
      if (SendAll(fd, request) && ReadLine(fd, answer, kAnswerWaitMs) && answer == "OK") ++count;
    }
    ::close(fd);
  }
  return count;
}

}  // namespace rtl

HANDLE CreateMutex(SECURITY_ATTRIBUTES*, BOOL, const char* name) {
  if (!name || !*name) {
    SetLastError(ERROR_SUCCESS);
    return rtl::AddKernelHandle(std::make_shared<LocalMutex>());
  }
  if (std::strpbrk(name, "\t\n")) return Fail(ERROR_INVALID_NAME);
  DWORD error = 0;
  std::string folder = rtl::KernelObjectFolder(&error);
  if (folder.empty()) return Fail(error);
  std::string path = SocketPath(folder, name);
  FolderLock lock(folder);
  switch (AskHolder(path, name)) {
    case Holder::Holds: {
      HANDLE h = Opened(name);
      SetLastError(ERROR_ALREADY_EXISTS);
      return h;
    }
    case Holder::Other:
      // A live holder of another name with the same hash: this name cannot be made.
      return Fail(ERROR_ACCESS_DENIED);
    case Holder::None: break;
  }
  return Hold(name, path);
}

HANDLE OpenMutex(DWORD, BOOL, const char* name) {
  if (!name || !*name || std::strpbrk(name, "\t\n")) return Fail(ERROR_INVALID_NAME);
  DWORD error = 0;
  std::string folder = rtl::KernelObjectFolder(&error);
  if (folder.empty()) return Fail(error);
  if (AskHolder(SocketPath(folder, name), name) != Holder::Holds) return Fail(ERROR_FILE_NOT_FOUND);
  SetLastError(ERROR_SUCCESS);
  return Opened(name);
}
