// Quillet32: a programmer's edit window. Loading the library registers the window classes
// "Quillet32" (the edit window) and "QuilletGroup32" (a hidden window whose member edit
// windows show one shared text). The edit window is driven by the messages below; it reports
// to its notification target (0x40C) with WM_COMMAND, MAKEWPARAM(target id, code), and asks
// the target for colours and painting with the requests 0x42D to 0x431.
//
// Buffers the window fills carry their room: the first 32-bit field of the buffer holds its
// size in characters (bytes), and the window writes at most size - 1 characters and a zero
// over it. QGetLine's buffer holds the line number in bytes 0-3 and the room in bytes 4-7.
// The word record's room is fixed (1036 bytes, the text from byte 10, 1026 bytes).
//
// Our choices where the callers leave them open:
// - lines and positions are 1-based in the selection record (12 bytes: 16-bit start pos, 16-bit
//   end pos, 32-bit start line, 32-bit end line);
// - files are read with CR LF, LF or lone CR line ends; saved with CR LF, or LF with option
//   0x10, or CR with option 0x80;
// - search flags (0x444/0x445): low 2 bits direction 0 down, 1 up, 2 whole text; bit 4 whole
//   words; bit 8 match case; 0x446 answers 1 for a match found (and selects it), 0 for none;
//   with 2 it replaces every match and answers the count;
// - menu command 1040 selects the whole text;
// - format word (0x43D/0x43E): low 4 bits extra horizontal spacing x 2, bits 4-7 extra
//   vertical spacing << 1, bits 16-17 scroll bars;
// - the probes 0x42A: lParam kQuilletProbe answers kQuilletAnswer (an edit window),
//   kGroupProbe answers kGroupAnswer (a group window);
// - the version function QuilletVersion, exported by name, stands for export ordinal 100:
//   major 2 in the high byte, minor 4 in the low byte of the low word.
#pragma once
#include <cstdint>

namespace quillet {
constexpr const char* kEditClass = "Quillet32";
constexpr const char* kGroupClass = "QuilletGroup32";

enum : unsigned {
  QM_GETSEL = 0x400, QM_SETSEL = 0x401, QM_GETSELLENGTH = 0x402, QM_GETSELTEXT = 0x403,
  QM_LOADFILE = 0x404, QM_SAVEFILE = 0x405, QM_SETFILEMASK = 0x406, QM_SETINSERTMODE = 0x407,
  QM_ISMODIFIED = 0x408, QM_CLEARMODIFY = 0x409, QM_GETLINECOUNT = 0x40A, QM_SETNOTIFY = 0x40C,
  QM_GETMENU = 0x40D, QM_GETFIRSTPOS = 0x40E, QM_GETFILENAME = 0x40F, QM_GETLINELENGTH = 0x411,
  QM_REPLACESEL = 0x412, QM_GETLINE = 0x414, QM_CANUNDO = 0x416, QM_UNDO = 0x417,
  QM_CANFINDNEXT = 0x418, QM_GETUNITS = 0x419, QM_SETTABSIZE = 0x41B, QM_SETSYNTAX = 0x41C,
  QM_EMPTYUNDO = 0x41D, QM_SETREADONLY = 0x41F, QM_SETUNDODEPTH = 0x420, QM_GETUNDOMAX = 0x421,
  QM_SETSCAN = 0x423, QM_GETWORD = 0x424, QM_NEXTLINE = 0x425, QM_GETRESTOFLINE = 0x426,
  QM_GETSCAN = 0x427, QM_GETCURRENTWORD = 0x428, QM_CANCLOSE = 0x429, QM_PROBE = 0x42A,
  QM_SETOPTIONS = 0x42B, QR_SELCOLORS = 0x42D, QR_HIGHLIGHT = 0x42E, QR_PAINT = 0x42F,
  QR_FINDBRACE = 0x430, QR_WORDCLICK = 0x431, QM_SETBOOKMARK = 0x439, QM_GETBOOKMARK = 0x43A,
  QM_BOOKMARKCOLOR = 0x43B, QM_JOINGROUP = 0x43C, QM_SETFORMAT = 0x43D, QM_GETFORMAT = 0x43E,
  QM_SETHIGHLIGHT = 0x43F, QM_SETPAINTMODE = 0x440, QM_SETSEARCH = 0x442, QM_GETSEARCH = 0x443,
  QM_SETSEARCHFLAGS = 0x444, QM_GETSEARCHFLAGS = 0x445, QM_FIND = 0x446, QM_SETTEXT = 0x447,
  QM_GETTEXT = 0x448, QM_GETTEXTLENGTH = 0x449
};
// Menu commands (WM_COMMAND, low word).
enum : unsigned {
  QC_NEW = 1001, QC_OPEN = 1002, QC_RELOAD = 1003, QC_SAVE = 1004, QC_SAVEAS = 1005,
  QC_DUPLICATE = 1017, QC_FIND = 1021, QC_FINDNEXT = 1022, QC_REPLACE = 1023, QC_FINDBRACE = 1024,
  QC_GOTOLINE = 1025, QC_FINDBOOKMARK = 1026, QC_SETBOOKMARK = 1027, QC_FONT = 1031,
  QC_SELECTALL = 1040
};
// Notification codes (high word of WM_COMMAND's wParam).
enum : unsigned {
  QN_CHANGE = 768, QN_INSERT = 800, QN_OVERWRITE = 801, QN_NEWFILE = 1024, QN_NEWFONT = 1025,
  QN_NOMEMORY = 1280, QN_LONGLINE = 1281, QN_FILEERROR = 1500, QN_CLIPBOARDERROR = 1501,
  QN_HSCROLL = 1537, QN_VSCROLL = 1538, QN_GOINGTOCLOSE = 2048, QN_ASKSTORE = 2049
};
// Window style bits.
enum : std::uint32_t {
  QS_HASFILE = 1, QS_CANCHANGEFONT = 8, QS_CANCHANGEFILE = 0x10, QS_USERMODE = 0x80,
  QS_HIGHLIGHT = 0x200, QS_PAINTEVENTS = 0x400, QS_DESIGN = 0x800
};
// Option flags (0x42B: wParam flags to set, lParam flags to clear).
enum : std::uint32_t {
  QO_DEFAULTSEL = 1, QO_AUTOINDENT = 2, QO_MULTILINE = 4, QO_WORDASTEXT = 8, QO_UNIXSAVE = 0x10,
  QO_CONTROLLED = 0x20, QO_MACSAVE = 0x80, QO_STARTINCOMMENTS = 0x100
};
constexpr std::uint32_t kQuilletProbe = 0x51C0FFEEu;
constexpr std::uint32_t kQuilletAnswer = 0x0C0FFEE5u;
constexpr std::uint32_t kGroupProbe = 0x6A0B1E57u;
constexpr std::uint32_t kGroupAnswer = 0x57E1B0A6u;
constexpr unsigned kVersion = 0x0204;
constexpr unsigned kLineRoom = 8192;
}  // namespace quillet

extern "C" unsigned QuilletVersion();
