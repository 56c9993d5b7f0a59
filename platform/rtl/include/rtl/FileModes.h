// The open modes, share modes and seek origins shared by the file routines (FileOpen,
// FileCreate, FileSeek) and the stream classes, with the platform's values.
#pragma once
#include <rtl/Types.h>

// Access: the low nibble. fmCreate is all bits set, so a share mode ORed into it keeps it.
constexpr Word fmOpenRead = 0x0000;
constexpr Word fmOpenWrite = 0x0001;
constexpr Word fmOpenReadWrite = 0x0002;
constexpr Word fmCreate = 0xFFFF;

// Sharing: accepted and kept, but POSIX files do not enforce them.
constexpr Word fmShareCompat = 0x0000;
constexpr Word fmShareExclusive = 0x0010;
constexpr Word fmShareDenyWrite = 0x0020;
constexpr Word fmShareDenyRead = 0x0030;
constexpr Word fmShareDenyNone = 0x0040;

// Seek origins for FileSeek and TStream::Seek.
constexpr Word soFromBeginning = 0;
constexpr Word soFromCurrent = 1;
constexpr Word soFromEnd = 2;
