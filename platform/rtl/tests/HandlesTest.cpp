// The kernel-handle table and named mutexes between real processes (forked children): a name
// held by another process, a killed holder, folders that cannot be trusted, peers of another
// user, and registered messages posted to a holder.
#include <rtl/Handles.h>
#include <rtl/SysErrors.h>
#include <rtl/Threads.h>

#include <gtest/gtest.h>
#include <testing/WaitUntil.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Exercises the handle table and named mutexes against a temporary runtime folder, using forked
// children as the other processes. The fixture points XDG_RUNTIME_DIR at that folder before each
// test and restores it afterwards, so names held elsewhere on the machine do not interfere.
// SpawnHolder returns only after the child has reported that it holds the name, and Kill ends that
// child without any cleanup. Most checks read GetLastError straight after the call they concern,
// because a valid handle alone does not tell a new name from an existing one.
class NamedMutexTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old, hadOld_ = true;
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char dir[] = "/tmp/kobjXXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    runtime_ = dir;
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  void TearDown() override {
    if (hadOld_) ::setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
    // Some tests change folder modes, so access is given back before the tree is removed.
    std::system(("chmod -R u+rwx '" + runtime_ + "' 2>/dev/null; rm -rf '" + runtime_ + "'").c_str());
  }
  // SetUp does not create this folder: either the first CreateMutex does, or a test prepares it in
  // the state it needs.
  std::string Folder() const { return runtime_ + "/collection"; }

  // A child process that holds `name` until it is killed; returns its pid once it holds it.
  pid_t SpawnHolder(const std::string& name) {
    // The pipe is the handshake: the parent's read blocks until the child has tried to create the
    // mutex and written its one-byte result.
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      HANDLE h = CreateMutex(nullptr, 0, name.c_str());
      // A name that already exists also yields a handle, so only ERROR_SUCCESS proves that this
      // child created it.
      char ok = (h && GetLastError() == ERROR_SUCCESS) ? 'Y' : 'N';
      if (::write(ready[1], &ok, 1) != 1) ::_exit(2);
      // The child must not return into the test code, so it sleeps here until it is killed.
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char got = 0;
    // The parent has closed its own write end, so if the child dies early this read returns 0
    // instead of blocking forever.
    EXPECT_EQ(::read(ready[0], &got, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(got, 'Y') << "the child could not make " << name;
    return pid;
  }
  // SIGKILL cannot be caught, so the holder gets no chance to tidy up. Waiting for it ensures that
  // the process is gone before the test goes on.
  static void Kill(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }

  std::string runtime_, saved_;
  // Tells a variable that was unset from one that was set to an empty string, so TearDown restores
  // exactly what was there.
  bool hadOld_ = false;
};

TEST_F(NamedMutexTest, HandlesOfAnyKindCloseOnceAndMadeUpOnesFail) {
  HANDLE unnamed = CreateMutex(nullptr, 0, nullptr);
  ASSERT_NE(unnamed, nullptr);
  EXPECT_TRUE(CloseHandle(unnamed));
  EXPECT_FALSE(CloseHandle(unnamed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(std::uintptr_t(0x1234))));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(NamedMutexTest, ANameExistsWhileItsCreatorHoldsIt) {
  // 254 characters: far longer than a socket path may be.
  const std::string name = "InstanceCheck_" + std::string(240, 'x');
  // Opening does not create the name, so the CreateMutex below still counts as the first.
  EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, 0, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  HANDLE held = CreateMutex(nullptr, 0, name.c_str());
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  struct stat st;
  // lstat does not follow links, so the mode checked is that of the entry itself.
  ASSERT_EQ(::lstat(Folder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "the folder is made private";

  HANDLE again = CreateMutex(nullptr, 0, name.c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  HANDLE opened = OpenMutex(MUTEX_ALL_ACCESS, 0, name.c_str());
  EXPECT_NE(opened, nullptr);
  // A name differing in one character is another mutex.
  EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, 0, (name + "y").c_str()), nullptr);

  EXPECT_TRUE(CloseHandle(opened));
  EXPECT_TRUE(CloseHandle(again));
  EXPECT_NE(OpenMutex(MUTEX_ALL_ACCESS, 0, name.c_str()), nullptr) << "closing other handles keeps the name";
  // Closing the creator's handle ends the name even though the handle opened on the line before is
  // still open: opening a mutex does not keep its name alive.
  EXPECT_TRUE(CloseHandle(held));
  EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, 0, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(NamedMutexTest, AnotherProcessHoldsTheNameUntilItIsKilled) {
  const std::string name = "InstanceCheck_Two processes";
  pid_t holder = SpawnHolder(name);
  HANDLE opened = OpenMutex(MUTEX_ALL_ACCESS, 0, name.c_str());
  EXPECT_NE(opened, nullptr) << "the other process's name is seen";
  HANDLE create = CreateMutex(nullptr, 0, name.c_str());
  EXPECT_NE(create, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  CloseHandle(opened);
  CloseHandle(create);

  Kill(holder);  // its socket stays behind, with nobody listening
  EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, 0, name.c_str()), nullptr) << "a killed holder's name is free";
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  HANDLE mine = CreateMutex(nullptr, 0, name.c_str());
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "the dead socket is replaced";
  // And now another process sees ours.
  pid_t child = ::fork();
  // _exit leaves the forked copy at once, without running the test framework's remaining code or
  // exit handlers, and carries the result in the exit code.
  if (child == 0) ::_exit(OpenMutex(MUTEX_ALL_ACCESS, 0, name.c_str()) != nullptr ? 0 : 1);
  // With -1, WIFEXITED is false, so a waitpid that fails cannot pass for a child that exited with
  // 0.
  int status = -1;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  CloseHandle(mine);
}

TEST_F(NamedMutexTest, FoldersThatAreNotPrivateAreRefused) {
  const std::string name = "InstanceCheck_Refused";
  // Each row puts something other than a private folder at the expected path. Even search
  // permission for the group alone (0710) is too much, and a link is refused although its target
  // is private.
  struct Case {
    const char* what;
    std::string setup;
  } cases[] = {
      {"mode 0755", "mkdir '" + Folder() + "' && chmod 0755 '" + Folder() + "'"},
      {"mode 0710", "mkdir '" + Folder() + "' && chmod 0710 '" + Folder() + "'"},
      {"a link to a private folder", "mkdir -m 0700 '" + runtime_ + "/real' && ln -s real '" + Folder() + "'"},
      {"a file", "touch '" + Folder() + "'"},
  };
  for (const Case& c : cases) {
    // Each row starts from an empty place, since mkdir and ln would fail or act differently on
    // what the row before left.
    std::system(("rm -rf '" + Folder() + "' '" + runtime_ + "/real'").c_str());
    ASSERT_EQ(std::system(c.setup.c_str()), 0) << c.what;
    EXPECT_EQ(CreateMutex(nullptr, 0, name.c_str()), nullptr) << c.what;
    // Access denied, not "file not found": a caller must not take a refused folder for a name that
    // is free.
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << c.what;
    EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, 0, name.c_str()), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << c.what;
  }
  // A holder's socket is not trusted once its folder was opened to others.
  std::system(("rm -rf '" + Folder() + "'").c_str());
  pid_t holder = SpawnHolder(name);
  ASSERT_EQ(::chmod(Folder().c_str(), 0777), 0);
  EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, 0, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Making the folder private again is enough for the same holder to be seen, so the folder's
  // state is judged at each open and not remembered.
  ASSERT_EQ(::chmod(Folder().c_str(), 0700), 0);
  EXPECT_NE(OpenMutex(MUTEX_ALL_ACCESS, 0, name.c_str()), nullptr);
  Kill(holder);
}

TEST_F(NamedMutexTest, AFolderOfAnotherOwnerIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  // The mode is the accepted 0700, so the owner is the only thing left to cause the refusal.
  ASSERT_EQ(::mkdir(Folder().c_str(), 0700), 0);
  ASSERT_EQ(::chown(Folder().c_str(), 65534, 65534), 0);
  EXPECT_EQ(CreateMutex(nullptr, 0, "InstanceCheck_Owner"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(NamedMutexTest, AHolderAnswersNoOtherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "connecting as another user needs root";
  const std::string name = "InstanceCheck_Peer";
  HANDLE held = CreateMutex(nullptr, 0, name.c_str());
  ASSERT_NE(held, nullptr);
  // Let another user reach the socket at all, so only the peer check stands in the way.
  std::system(("chmod 0711 '" + runtime_ + "' '" + Folder() + "' && chmod 0777 '" + Folder() + "'/mutex-*").c_str());
  std::string path;
  {
    // The socket's file name is taken from the listing, whose first line is the mutex just
    // created, the only one made in this fresh folder.
    std::string list = Folder();
    FILE* p = ::popen(("ls '" + list + "'").c_str(), "r");
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, p), nullptr);
    ::pclose(p);
    // fgets keeps the line break, which would otherwise become part of the path.
    path = list + "/" + std::string(line, std::strcspn(line, "\n"));
  }
  pid_t child = ::fork();
  if (child == 0) {
    // The group has to change first: once the user is no longer root, setgid would not be
    // permitted. Separate exit codes tell a failed setup from a wrong answer.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The address was zeroed and the copy stops one byte short, so the path stays terminated.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(4);
    // MSG_NOSIGNAL below turns a send to a closed peer into an error; SIGPIPE would kill the child
    // and its exit code would be lost.
    std::string request = "OPEN\t" + name + "\n";
    // The holder may already have hung up: that is the answer we expect.
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char answer[8];
    // Both 0 (closed) and a negative result (connection reset) count as no answer; any byte
    // received fails the test.
    ssize_t got = ::recv(fd, answer, sizeof answer, 0);
    ::_exit(got <= 0 ? 0 : 1);  // closed without an answer
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the holder answered another user; >2: the child could not connect";
  std::system(("chmod 0700 '" + Folder() + "'").c_str());
  CloseHandle(held);
}

// These are globals so that the handler and the wait condition can reach them without capturing
// anything.
std::string gPostedName;
std::uint64_t gPostedW = 0;
std::int64_t gPostedL = 0;
int gPosts = 0;

TEST_F(NamedMutexTest, ARegisteredMessageReachesTheHolderOnItsMainThread) {
  gPosts = 0;
  rtl::SetNamedPostHandler([](const std::string& name, std::uint64_t w, std::int64_t l) {
    EXPECT_EQ(GetCurrentThreadId(), MainThreadID);
    gPostedName = name;
    gPostedW = w;
    gPostedL = l;
    // The count goes up last, after the values it announces have been stored.
    ++gPosts;
  });
  // Two names held: the message still comes once.
  HANDLE a = CreateMutex(nullptr, 0, "InstanceCheck_Post A");
  HANDLE b = CreateMutex(nullptr, 0, "InstanceCheck_Post B");
  ASSERT_TRUE(a && b);
  // The result counts the other processes reached, so posting to a name that only this process
  // holds gives 0.
  EXPECT_EQ(rtl::PostNamedToOtherProcesses("InstanceCheck_Post A", 1, 2), 0) << "never to this process";

  pid_t child = ::fork();
  // The expected 1 counts processes, not names, and the negative value checks that the sign
  // survives the trip.
  if (child == 0) ::_exit(rtl::PostNamedToOtherProcesses("InstanceCheck_Post A", 0x1234, -5) == 1 ? 0 : 1);
  int status = -1;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child reached one process";
  // The handler has to run on the main thread, which is this one, so the wait itself keeps calling
  // CheckSynchronize; merely sleeping would never deliver the post.
  EXPECT_TRUE(testing_support::WaitUntil([] { return gPosts != 0; }, [] { CheckSynchronize(20); }))
      << "the post from the child never arrived";
  // Keeps going until a call finds nothing more to run, so that a duplicate delivery would be
  // counted before the check for exactly one.
  while (CheckSynchronize(100)) {
  }
  EXPECT_EQ(gPosts, 1);
  EXPECT_EQ(gPostedName, "InstanceCheck_Post A");
  EXPECT_EQ(gPostedW, 0x1234u);
  EXPECT_EQ(gPostedL, -5);
  // The handler is removed so that a later post does not reach this test's checks.
  rtl::SetNamedPostHandler(nullptr);
  CloseHandle(a);
  CloseHandle(b);
}

}  // namespace
