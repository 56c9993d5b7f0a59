// Kernel objects behind handles, and named mutexes.
//
// Every layer's kernel objects (mailslots, named mutexes, …) live in one table of this
// process: a handle is a number in it, looked up under a lock, so a made-up or closed handle
// fails with ERROR_INVALID_HANDLE instead of touching freed memory, and CloseHandle closes any
// of them.
//
// Named mutexes exist to tell running programs of one user apart, as the single-instance check
// of a program does. How they are carried on Linux:
//   - A mutex of a name is a listening Unix stream socket in the user's kernel-object folder:
//     $XDG_RUNTIME_DIR/collection, or /tmp/collection-<uid> when XDG_RUNTIME_DIR is unset. The
//     folder is made with mode 0700; a folder that is not ours, is a link or grants any right
//     to group or others is not trusted, and every call on named objects then fails with
//     ERROR_ACCESS_DENIED (so nobody else can take a name from us or pretend to hold one).
//   - The socket is named by the uid and a 64-bit hash of the name ("mutex-<uid>-<hash>"),
//     since names of up to 260 characters do not fit a socket path. The holder answers a
//     question for the full name, so two names of one hash are still told apart.
//   - The name exists while its creator holds the handle: CloseHandle (or the end of the
//     process, however it ends) takes it away. A socket left by a killed holder accepts no
//     connection, is found dead and replaced.
//   - Every connection's peer is checked with SO_PEERCRED: a holder answers only its own uid,
//     and a client trusts only a holder of its own uid.
// Waiting for or owning a mutex is not offered: only whether the name exists.
//
// A holder also receives registered window messages posted by other processes of its user
// (PostNamedToOtherProcesses): they come by name, since message numbers differ per process,
// and the handler the window layer installs runs them on the main thread through the
// synchronise queue (rtl/Threads.h).
#pragma once
#include <rtl/Types.h>

#include <cstdint>
#include <memory>
#include <string>

using HANDLE = void*;
using BOOL = int;

struct SECURITY_ATTRIBUTES {
  DWORD nLength = sizeof(SECURITY_ATTRIBUTES);
  void* lpSecurityDescriptor = nullptr;
  BOOL bInheritHandle = 0;
};

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~static_cast<std::uintptr_t>(0));

constexpr DWORD SYNCHRONIZE = 0x00100000u;
constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001u;

// Closes a handle of any kind in the table; ERROR_INVALID_HANDLE for one that is not in it.
BOOL CloseHandle(HANDLE object);

// Makes the named mutex, or opens it when a holder of this user has it (then the last error is
// ERROR_ALREADY_EXISTS; otherwise ERROR_SUCCESS). A null or empty name makes an unnamed one.
// initialOwner is accepted and has no effect (there is no waiting). Null on failure:
// ERROR_ACCESS_DENIED for an untrusted folder, ERROR_FILENAME_EXCED_RANGE when the folder's
// path is too long for a socket, other codes from the system.
HANDLE CreateMutex(SECURITY_ATTRIBUTES* attributes, BOOL initialOwner, const char* name);
// Opens the named mutex a holder of this user has; null with ERROR_FILE_NOT_FOUND when there
// is none (or only a dead one), ERROR_ACCESS_DENIED for an untrusted folder.
HANDLE OpenMutex(DWORD desiredAccess, BOOL inheritHandle, const char* name);

namespace rtl {

// An object behind a handle. Close runs when CloseHandle takes it out of the table.
class TKernelObject {
public:
  virtual ~TKernelObject() = default;
  virtual void Close() {}
};

HANDLE AddKernelHandle(std::shared_ptr<TKernelObject> object);
std::shared_ptr<TKernelObject> FindKernelObject(HANDLE handle);
template <class T>
std::shared_ptr<T> KernelObjectOf(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(FindKernelObject(handle));
}

// The user's folder of named objects, made when missing. Empty when it cannot be trusted or
// made; *error (when given) then says why (ERROR_ACCESS_DENIED for a wrong owner, mode or a
// link).
std::string KernelObjectFolder(DWORD* error = nullptr);

// Called on the main thread with a message name another process posted, and its parameters.
using TNamedPostHandler = void (*)(const std::string& name, std::uint64_t wParam, std::int64_t lParam);
void SetNamedPostHandler(TNamedPostHandler handler);
// Posts the named message to every other process of this user that holds a named mutex, once
// per process. Returns how many processes took it.
int PostNamedToOtherProcesses(const std::string& name, std::uint64_t wParam, std::int64_t lParam);

}  // namespace rtl
