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
// - menu command 1040 selects the whole text; 1010 to 1015 are undo, redo, cut, copy, paste
//   and delete (the menus' own commands);
// - menus (0x40D): wParam 1 answers the pop-up menu (shown on a right-button press outside
//   design mode), 2 the menu offered for merging (a bar of "&File", "&Edit" and "&Search");
//   the window owns both (destroyed with it); their items are enabled as the text, the
//   selection, the clipboard and the style bits allow (WM_INITMENUPOPUP), and choosing one
//   sends the window its command;
// - dialogs (the control layer's common dialogs): open 1002 and save as 1005 (the file mask
//   "EXT/Description/pattern/..." gives the default extension, then description and pattern
//   pairs), find 1021 and replace 1023 (modeless; they set the search strings and flags and run
//   0x446), go to line 1025, font 1031 (notification 1025 after a new font); WM_SETFONT and
//   WM_GETFONT set and answer the font (not owned);
// - the clipboard messages (WM_CUT, WM_COPY, WM_PASTE) use text; a clipboard that cannot be
//   opened raises notification 1501;
// - limits: a text of more than kMaxText bytes (a file, a paste, a replacement) is refused with
//   notification 1280, and nothing changes; a line longer than kMaxLine characters (positions
//   are 16-bit) raises 1281: typing or pasting past it is refused, a file with such a line
//   is loaded whole (positions past the limit cannot be addressed);
// - bookmarks 0 to 15; 0x43B's wParam is the bookmark number (low 4 bits) plus 0x500 (set the
//   back colour to lParam), 0x1200 (set the text colour), 0x800 (remove the back colour) or
//   0x2000 (remove the text colour); a bookmarked line is drawn in its colours; command 1027
//   sets (or removes) a bookmark on the caret's line, 1026 moves to the next bookmarked line;
// - syntax pairs (0x41C): (c, 0) makes c start a comment to the end of the line, (c1, c2)
//   makes c1 open and c2 close an item (a string, a block comment; across lines with option
//   4, the text starting inside the first such item with option 0x100), (1, 1) makes numbers
//   items; with highlighting on, the window asks for the colours of every word and item with
//   0x42E, the word record's code telling what it is (kWordPlain, kWordNumber,
//   kWordComment, kWordItem) and its value the pair's index (0-based) or 0;
// - paint events (style 0x400 or 0x440 with 1): the window draws its text, then sends 0x42F
//   with its context; a bitmap answered is drawn in place of the whole client area and freed
//   by the window, answer 0 leaves what the handler drew on the context over the text;
// - format word (0x43D/0x43E): low 4 bits extra horizontal spacing x 2, bits 4-7 extra
//   vertical spacing << 1, bits 16-17 scroll bars;
// - the probes 0x42A: lParam kQuilletProbe answers kQuilletAnswer (an edit window),
//   kGroupProbe answers kGroupAnswer (a group window);
// - the version function QuilletVersion, exported by name, stands for export ordinal 100:
//   major 2 in the high byte, minor 4 in the low byte of the low word.
#pragma once
#include <cstddef>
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
  QC_SELECTALL = 1040, QC_UNDO = 1010, QC_REDO = 1011, QC_CUT = 1012, QC_COPY = 1013, QC_PASTE = 1014,
  QC_DELETE = 1015
};
// What a highlighting request's word record names (its code).
enum : std::int16_t { kWordPlain = 1, kWordNumber = 2, kWordComment = 3, kWordItem = 4 };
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
constexpr std::size_t kMaxLine = 65535;
constexpr std::size_t kMaxText = 0x7FFFFFFF;
}  // namespace quillet

extern "C" unsigned QuilletVersion();
