// Mailslots: one-way datagram message boxes, as the platform offers them.
//
// A server creates "\\.\mailslot\<name>" with CreateMailslot and reads whole messages from it
// with ReadFile; clients open a mailslot name with CreateFile and send whole messages with
// WriteFile. Names compare without regard to case. Three client forms exist:
//   "\\.\mailslot\<name>"          the server of that name on this computer;
//   "\\*\mailslot\<name>"          every server of that name in the domain (this computer too);
//   "\\<computer>\mailslot\<name>" the server of that name on the named computer.
//
// How it is carried on Linux:
//   - Local mailslots are Unix datagram sockets in the abstract namespace (so they vanish with
//     their process and belong to the network namespace). Binding the name is what makes a
//     server, so a second server of the same name fails with ERROR_ALREADY_EXISTS. Every
//     server has a thread that drains its socket into the server's own bounded queue, so a
//     sender never waits on the kernel's short socket queue.
//   - Domain and named-computer messages are UDP broadcasts of an envelope (target computer,
//     slot name, payload) to the port and broadcast address in the settings file "net.ini"
//     (the "Windows folder" of the settings root), section [Mailslot]:
//         Port=40138
//         BroadcastAddress=127.255.255.255
//         Network=1            (0: domain forms are not received nor sent)
//     Every server listens on that port at the broadcast address (so datagrams sent to this
//     computer's own addresses are not heard) and keeps what is addressed to its name and to
//     this computer (or to every computer). Envelopes are checked field by field; a bad one is
//     dropped.
//
// Handles are this layer's own; the calls set the thread's last error (rtl/SysErrors.h) when
// they fail.
#pragma once
#include <rtl/Handles.h>
#include <rtl/SysErrors.h>
#include <rtl/Types.h>

#include <string>

// HANDLE, SECURITY_ATTRIBUTES, INVALID_HANDLE_VALUE and CloseHandle come from the run-time
// library's one table of kernel-object handles.

// 100-nanosecond intervals since 1601-01-01 (UTC).
struct FILETIME {
  DWORD dwLowDateTime = 0;
  DWORD dwHighDateTime = 0;
};

constexpr DWORD MAILSLOT_WAIT_FOREVER = 0xFFFFFFFFu;
constexpr DWORD MAILSLOT_NO_MESSAGE = 0xFFFFFFFFu;

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

// Error codes these calls use beyond rtl/SysErrors.h.
constexpr DWORD ERROR_BAD_NETPATH = 53;
constexpr DWORD ERROR_SEM_TIMEOUT = 121;
constexpr DWORD ERROR_NETWORK_UNREACHABLE = 1231;

// The largest message: a local datagram or one broadcast envelope must hold it.
constexpr DWORD MAILSLOT_MAX_MESSAGE = 65000;

// Creates the server end of "\\.\mailslot\<name>". maxMessageSize 0 means any size (up to
// MAILSLOT_MAX_MESSAGE); longer messages are dropped. readTimeout in ms, 0 or
// MAILSLOT_WAIT_FOREVER. INVALID_HANDLE_VALUE on failure (ERROR_ALREADY_EXISTS when a server
// of that name exists, ERROR_INVALID_NAME for a name of another form).
HANDLE CreateMailslot(const std::string& name, DWORD maxMessageSize, DWORD readTimeout,
                      SECURITY_ATTRIBUTES* securityAttributes);
// Any of the out parameters may be null. nextSize is MAILSLOT_NO_MESSAGE when none waits.
BOOL GetMailslotInfo(HANDLE mailslot, DWORD* maxMessageSize, DWORD* nextSize, DWORD* messageCount,
                     DWORD* readTimeout);
BOOL SetMailslotInfo(HANDLE mailslot, DWORD readTimeout);

// Opens a mailslot name (one of the three client forms) for writing. Only mailslot names are
// known to this layer; other names fail with ERROR_FILE_NOT_FOUND. A local name without a
// server fails with ERROR_FILE_NOT_FOUND.
HANDLE CreateFile(const std::string& fileName, DWORD desiredAccess, DWORD shareMode,
                  SECURITY_ATTRIBUTES* securityAttributes, DWORD creationDisposition,
                  DWORD flagsAndAttributes, HANDLE templateFile);
// Sends one message through a client handle.
BOOL WriteFile(HANDLE file, const void* buffer, DWORD numberOfBytesToWrite, DWORD* numberOfBytesWritten,
               void* overlapped);
// Takes the next message from a server handle, waiting up to its read timeout. A buffer that
// is too small fails with ERROR_INSUFFICIENT_BUFFER and leaves the message in place; no
// message within the timeout fails with ERROR_SEM_TIMEOUT.
BOOL ReadFile(HANDLE file, void* buffer, DWORD numberOfBytesToRead, DWORD* numberOfBytesRead,
              void* overlapped);
// A server's creation time (the other two read as the creation time too); settable.
BOOL GetFileTime(HANDLE file, FILETIME* creationTime, FILETIME* lastAccessTime, FILETIME* lastWriteTime);
BOOL SetFileTime(HANDLE file, const FILETIME* creationTime, const FILETIME* lastAccessTime,
                 const FILETIME* lastWriteTime);

// The platform's text for an error code these calls set.
std::string MailslotErrorMessage(DWORD errorCode);

namespace net {
// This computer's name as mailslot addresses use it: the host name up to its first '.',
// upper case, at most 15 characters.
std::string ComputerName();
// The login name of the process's user (at most 31 characters), empty when unknown.
std::string UserName();
// Number of messages a server dropped because its queue was full or they were too long or
// malformed (for diagnostics and tests).
DWORD MailslotDroppedCount(HANDLE mailslot);
}  // namespace net
