// The built-in control classes of the window layer: their class names, styles, messages,
// notification codes and the owner-draw records, with the platform's values.
//
// The classes "EDIT", "LISTBOX", "COMBOBOX", "ComboLBox", "BUTTON", "STATIC" and "SCROLLBAR"
// are registered when the window layer starts (win::RegisterControlClasses, which may also be
// called again safely). Controls speak only messages: the class library wraps them, and
// components send these messages directly.
#pragma once
#include <win/Messages.h>

namespace win {
// Registers the control classes (idempotent). Returns true when they are all registered.
bool RegisterControlClasses();
}  // namespace win

// ---- Copies ---------------------------------------------------------------------------------
// Paints the client area of an EDIT or BUTTON window into the device context wParam as it
// would look with other content, exactly as the class paints itself but leaving the window's
// own text, state, selection and scroll position alone: what a data-aware control painted as a
// copy for another record shows. lParam: const CTLCOPY*. TRUE when the class painted it; 0 from
// windows of other classes (the default procedure does not know the message).
inline constexpr UINT WM_CTLPAINTCOPY = 0x03F0;
// One record serves both classes: an EDIT reads text, length and align, a BUTTON reads check. The
// defaults describe an empty, left-aligned edit and an unchecked button.
struct CTLCOPY {
  // A plain pointer that the record does not own or free, so the sender keeps the characters alive
  // until the send has returned.
  const char* text = nullptr;  // EDIT: the text shown instead of the window's, from the top
  // Not derived from text: a sender that sets text alone still passes 0 here.
  int length = 0;
  DWORD align = 0;             // EDIT: ES_LEFT, ES_CENTER or ES_RIGHT
  int check = 0;               // BUTTON: BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE
};

// ---- Edit -----------------------------------------------------------------------------------
inline constexpr DWORD ES_LEFT = 0x0000;
// ES_LEFT is 0 and cannot be tested with a bitwise and. An edit is left-aligned when neither this
// bit nor ES_RIGHT is set, that is when (style & 3) is 0.
inline constexpr DWORD ES_CENTER = 0x0001;
inline constexpr DWORD ES_RIGHT = 0x0002;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_UPPERCASE = 0x0008;
inline constexpr DWORD ES_LOWERCASE = 0x0010;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
// An edit normally hides its selection when it loses the focus; with this style the selection
// stays visible.
inline constexpr DWORD ES_NOHIDESEL = 0x0100;
inline constexpr DWORD ES_OEMCONVERT = 0x0400;
inline constexpr DWORD ES_READONLY = 0x0800;
// Matters for a multiline edit in a dialog: Enter then starts a new line instead of pressing the
// dialog's default button.
inline constexpr DWORD ES_WANTRETURN = 0x1000;
inline constexpr DWORD ES_NUMBER = 0x2000;
// The result packs the start in the low word and the end in the high word, where the end is the
// first character after the selection. With characters 2 to 4 selected it is 0x00050002. Positions
// beyond 16 bits need the pointers in wParam and lParam.
inline constexpr UINT EM_GETSEL = 0x00B0;
// Start 0 with end -1 selects the whole text; a start of -1 removes the selection.
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_GETRECT = 0x00B2;
inline constexpr UINT EM_SETRECT = 0x00B3;
// Works like EM_SETRECT but does not redraw the control.
inline constexpr UINT EM_SETRECTNP = 0x00B4;
inline constexpr UINT EM_SCROLL = 0x00B5;
inline constexpr UINT EM_LINESCROLL = 0x00B6;
inline constexpr UINT EM_SCROLLCARET = 0x00B7;
inline constexpr UINT EM_GETMODIFY = 0x00B8;
inline constexpr UINT EM_SETMODIFY = 0x00B9;
inline constexpr UINT EM_GETLINECOUNT = 0x00BA;
inline constexpr UINT EM_LINEINDEX = 0x00BB;
inline constexpr UINT EM_SETHANDLE = 0x00BC;
inline constexpr UINT EM_GETHANDLE = 0x00BD;
inline constexpr UINT EM_GETTHUMB = 0x00BE;
inline constexpr UINT EM_LINELENGTH = 0x00C1;
// A nonzero wParam makes the replacement undoable; with 0 it cannot be taken back by EM_UNDO.
inline constexpr UINT EM_REPLACESEL = 0x00C2;
// The first word of the buffer must hold the buffer's size before the message is sent, and the
// copied line gets no terminating null. The count returned is what marks its end.
inline constexpr UINT EM_GETLINE = 0x00C4;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
// The same number as EM_LIMITTEXT under a second name, so one switch cannot have a case for both.
inline constexpr UINT EM_SETLIMITTEXT = 0x00C5;
inline constexpr UINT EM_CANUNDO = 0x00C6;
inline constexpr UINT EM_UNDO = 0x00C7;
inline constexpr UINT EM_FMTLINES = 0x00C8;
inline constexpr UINT EM_LINEFROMCHAR = 0x00C9;
inline constexpr UINT EM_SETTABSTOPS = 0x00CB;
inline constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
inline constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
inline constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_SETWORDBREAKPROC = 0x00D0;
inline constexpr UINT EM_GETWORDBREAKPROC = 0x00D1;
inline constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
inline constexpr UINT EM_SETMARGINS = 0x00D3;
inline constexpr UINT EM_GETMARGINS = 0x00D4;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;
inline constexpr UINT EM_POSFROMCHAR = 0x00D6;
inline constexpr UINT EM_CHARFROMPOS = 0x00D7;
// The EC_ bits in wParam of EM_SETMARGINS choose which margins change; lParam carries the left
// width in its low word and the right one in its high word. Widths 4 and 6 with both bits set go
// as wParam 3 and lParam 0x00060004.
inline constexpr UINT EC_LEFTMARGIN = 0x1;
inline constexpr UINT EC_RIGHTMARGIN = 0x2;
// Contains the bits of both margin flags, so it has to be recognised by equality before
// EC_LEFTMARGIN and EC_RIGHTMARGIN are tested.
inline constexpr UINT EC_USEFONTINFO = 0xFFFF;
// Notification codes travel in the high word of WM_COMMAND's wParam, with the control id in the
// low word and the control's window in lParam. EN_CHANGE from control 7 arrives as 0x03000007.
inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
inline constexpr WORD EN_CHANGE = 0x0300;
// Sent before the changed text is drawn, while EN_CHANGE comes after it, although the numbers
// suggest the opposite order.
inline constexpr WORD EN_UPDATE = 0x0400;
inline constexpr WORD EN_ERRSPACE = 0x0500;
inline constexpr WORD EN_MAXTEXT = 0x0501;
inline constexpr WORD EN_HSCROLL = 0x0601;
inline constexpr WORD EN_VSCROLL = 0x0602;

// ---- List box -------------------------------------------------------------------------------
inline constexpr DWORD LBS_NOTIFY = 0x0001;
// Applies to LB_ADDSTRING, which then picks the sorted place. LB_INSERTSTRING uses the index it is
// given and can leave the list out of order.
inline constexpr DWORD LBS_SORT = 0x0002;
inline constexpr DWORD LBS_NOREDRAW = 0x0004;
inline constexpr DWORD LBS_MULTIPLESEL = 0x0008;
inline constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
// Decides what an owner-drawn list stores. Without it the lParam of LB_ADDSTRING is kept as the
// item's data and not read as a string.
inline constexpr DWORD LBS_HASSTRINGS = 0x0040;
inline constexpr DWORD LBS_USETABSTOPS = 0x0080;
inline constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
inline constexpr DWORD LBS_MULTICOLUMN = 0x0200;
inline constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x0400;
inline constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
inline constexpr DWORD LBS_DISABLENOSCROLL = 0x1000;
inline constexpr DWORD LBS_NODATA = 0x2000;
inline constexpr DWORD LBS_NOSEL = 0x4000;
// Combines class styles from the low word with general window styles from the high word: 0x0001 |
// 0x0002 | 0x00200000 | 0x00800000 gives 0x00A00003.
inline constexpr DWORD LBS_STANDARD = LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER;
inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_SELITEMRANGEEX = 0x0183;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
// For multiple-selection lists, where an index of -1 in lParam applies the change to the whole
// list. LB_SETCURSEL is the counterpart for single-selection lists.
inline constexpr UINT LB_SETSEL = 0x0185;
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETSEL = 0x0187;
inline constexpr UINT LB_GETCURSEL = 0x0188;
// The caller supplies the buffer and the message carries no size for it, so ask LB_GETTEXTLEN
// first and allow one more character for the terminating null.
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_SELECTSTRING = 0x018C;
inline constexpr UINT LB_DIR = 0x018D;
inline constexpr UINT LB_GETTOPINDEX = 0x018E;
inline constexpr UINT LB_FINDSTRING = 0x018F;
inline constexpr UINT LB_GETSELCOUNT = 0x0190;
inline constexpr UINT LB_GETSELITEMS = 0x0191;
inline constexpr UINT LB_SETTABSTOPS = 0x0192;
inline constexpr UINT LB_GETHORIZONTALEXTENT = 0x0193;
inline constexpr UINT LB_SETHORIZONTALEXTENT = 0x0194;
inline constexpr UINT LB_SETCOLUMNWIDTH = 0x0195;
inline constexpr UINT LB_ADDFILE = 0x0196;
inline constexpr UINT LB_SETTOPINDEX = 0x0197;
inline constexpr UINT LB_GETITEMRECT = 0x0198;
// An error is reported as LB_ERR, which is also what a stored value of -1 looks like; data that
// may be -1 cannot be told from a failure by the result alone.
inline constexpr UINT LB_GETITEMDATA = 0x0199;
inline constexpr UINT LB_SETITEMDATA = 0x019A;
inline constexpr UINT LB_SELITEMRANGE = 0x019B;
inline constexpr UINT LB_SETANCHORINDEX = 0x019C;
inline constexpr UINT LB_GETANCHORINDEX = 0x019D;
inline constexpr UINT LB_SETCARETINDEX = 0x019E;
inline constexpr UINT LB_GETCARETINDEX = 0x019F;
inline constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
inline constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
inline constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
inline constexpr UINT LB_SETLOCALE = 0x01A5;
inline constexpr UINT LB_GETLOCALE = 0x01A6;
inline constexpr UINT LB_SETCOUNT = 0x01A7;
inline constexpr UINT LB_INITSTORAGE = 0x01A8;
inline constexpr UINT LB_ITEMFROMPOINT = 0x01A9;
// 0 is also the index of the first item, so results that carry an index are tested against the
// negative codes and not for zero.
inline constexpr int LB_OKAY = 0;
inline constexpr int LB_ERR = -1;
inline constexpr int LB_ERRSPACE = -2;
// The code is negative but arrives in a 16-bit half of wParam, where it reads as 0xFFFE. Compared
// unsigned, that is 65534 and does not equal this constant; convert it to a signed 16-bit value
// first.
inline constexpr int LBN_ERRSPACE = -2;
// Selection and double-click notifications are sent by lists that have LBS_NOTIFY.
inline constexpr int LBN_SELCHANGE = 1;
inline constexpr int LBN_DBLCLK = 2;
inline constexpr int LBN_SELCANCEL = 3;
inline constexpr int LBN_SETFOCUS = 4;
inline constexpr int LBN_KILLFOCUS = 5;

// ---- Combo box ------------------------------------------------------------------------------
inline constexpr DWORD CBS_SIMPLE = 0x0001;
inline constexpr DWORD CBS_DROPDOWN = 0x0002;
// The three kinds are values of a two-bit field, and this one equals CBS_SIMPLE | CBS_DROPDOWN.
// Compare (style & 3) with the kind: testing the CBS_DROPDOWN bit alone also matches a drop-down
// list.
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;
inline constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
inline constexpr DWORD CBS_OEMCONVERT = 0x0080;
inline constexpr DWORD CBS_SORT = 0x0100;
// Same idea as LBS_HASSTRINGS but a different bit (0x0200 against 0x0040), so list box styles
// cannot be passed on to a combo box unchanged.
inline constexpr DWORD CBS_HASSTRINGS = 0x0200;
inline constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;
inline constexpr DWORD CBS_DISABLENOSCROLL = 0x0800;
inline constexpr DWORD CBS_UPPERCASE = 0x2000;
inline constexpr DWORD CBS_LOWERCASE = 0x4000;
inline constexpr UINT CB_GETEDITSEL = 0x0140;
inline constexpr UINT CB_LIMITTEXT = 0x0141;
inline constexpr UINT CB_SETEDITSEL = 0x0142;
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_DIR = 0x0145;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
// Matches the beginning of an item, while CB_FINDSTRINGEXACT needs the whole string, ignoring
// case. The search starts after the index in wParam and wraps round; -1 searches from the top.
inline constexpr UINT CB_FINDSTRING = 0x014C;
inline constexpr UINT CB_SELECTSTRING = 0x014D;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
// An index of -1 addresses the selection field and not a list item, so the field and the list can
// have different heights.
inline constexpr UINT CB_SETITEMHEIGHT = 0x0153;
inline constexpr UINT CB_GETITEMHEIGHT = 0x0154;
inline constexpr UINT CB_SETEXTENDEDUI = 0x0155;
inline constexpr UINT CB_GETEXTENDEDUI = 0x0156;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
inline constexpr UINT CB_SETLOCALE = 0x0159;
inline constexpr UINT CB_GETLOCALE = 0x015A;
inline constexpr UINT CB_GETTOPINDEX = 0x015B;
inline constexpr UINT CB_SETTOPINDEX = 0x015C;
inline constexpr UINT CB_GETHORIZONTALEXTENT = 0x015D;
inline constexpr UINT CB_SETHORIZONTALEXTENT = 0x015E;
inline constexpr UINT CB_GETDROPPEDWIDTH = 0x015F;
inline constexpr UINT CB_SETDROPPEDWIDTH = 0x0160;
inline constexpr UINT CB_INITSTORAGE = 0x0161;
inline constexpr int CB_OKAY = 0;
inline constexpr int CB_ERR = -1;
inline constexpr int CB_ERRSPACE = -2;
// This is -1, although CB_ERRSPACE is -2 and the list box uses -2 for both. Message results and
// notification codes must therefore be compared with their own constants.
inline constexpr int CBN_ERRSPACE = -1;
inline constexpr int CBN_SELCHANGE = 1;
inline constexpr int CBN_DBLCLK = 2;
// From here the codes differ from the list box's: 3 is LBN_SELCANCEL there, and LBN_SETFOCUS is 4.
// A handler shared by both controls has to know which one sent the code.
inline constexpr int CBN_SETFOCUS = 3;
inline constexpr int CBN_KILLFOCUS = 4;
inline constexpr int CBN_EDITCHANGE = 5;
// Comes before the edited text is drawn; CBN_EDITCHANGE follows once it is on the screen.
inline constexpr int CBN_EDITUPDATE = 6;
inline constexpr int CBN_DROPDOWN = 7;
inline constexpr int CBN_CLOSEUP = 8;
inline constexpr int CBN_SELENDOK = 9;
inline constexpr int CBN_SELENDCANCEL = 10;

// ---- Button ---------------------------------------------------------------------------------
// (The brush styles BS_SOLID .. BS_PATTERN8X8 of the graphics layer share the prefix.)
inline constexpr DWORD BS_PUSHBUTTON = 0x0;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
inline constexpr DWORD BS_CHECKBOX = 0x2;
// The AUTO kinds change their own check state when clicked; with the plain kinds the owner does it
// by sending BM_SETCHECK.
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;
inline constexpr DWORD BS_RADIOBUTTON = 0x4;
inline constexpr DWORD BS_3STATE = 0x5;
inline constexpr DWORD BS_AUTO3STATE = 0x6;
inline constexpr DWORD BS_GROUPBOX = 0x7;
inline constexpr DWORD BS_USERBUTTON = 0x8;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
inline constexpr DWORD BS_PUSHBOX = 0xA;
inline constexpr DWORD BS_OWNERDRAW = 0xB;
// The button kind is a number in the low four bits, not a set of flags. BS_MULTILINE | BS_CENTER |
// BS_AUTORADIOBUTTON is 0x2309, and masking gives 0x9; testing for BS_DEFPUSHBUTTON (0x1) by bit
// would wrongly match it.
inline constexpr DWORD BS_TYPEMASK = 0xF;
inline constexpr DWORD BS_LEFTTEXT = 0x20;
inline constexpr DWORD BS_RIGHTBUTTON = BS_LEFTTEXT;
inline constexpr DWORD BS_TEXT = 0x0;
inline constexpr DWORD BS_ICON = 0x40;
inline constexpr DWORD BS_BITMAP = 0x80;
inline constexpr DWORD BS_LEFT = 0x100;
inline constexpr DWORD BS_RIGHT = 0x200;
// Equals BS_LEFT | BS_RIGHT, so the two bits are read together: 0x100 is left, 0x200 right, 0x300
// centred, and 0 leaves the kind's own default. BS_VCENTER is built the same way from BS_TOP and
// BS_BOTTOM.
inline constexpr DWORD BS_CENTER = 0x300;
inline constexpr DWORD BS_TOP = 0x400;
inline constexpr DWORD BS_BOTTOM = 0x800;
inline constexpr DWORD BS_VCENTER = 0xC00;
inline constexpr DWORD BS_PUSHLIKE = 0x1000;
inline constexpr DWORD BS_MULTILINE = 0x2000;
// Needed for the focus and double-click notifications of ordinary buttons; BN_CLICKED is sent
// without it.
inline constexpr DWORD BS_NOTIFY = 0x4000;
inline constexpr DWORD BS_FLAT = 0x8000;
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_SETSTYLE = 0x00F4;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr UINT BM_GETIMAGE = 0x00F6;
inline constexpr UINT BM_SETIMAGE = 0x00F7;
inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;
inline constexpr int BST_INDETERMINATE = 2;
// A bit that BM_GETSTATE adds to the check state, as is BST_FOCUS. A checked button with the focus
// reports 1 | 8 = 9, so mask with 3 before comparing with BST_CHECKED.
inline constexpr int BST_PUSHED = 4;
inline constexpr int BST_FOCUS = 8;
// Zero is also the high word of a WM_COMMAND that comes from a menu. A nonzero lParam, the
// control's window, tells a button click from a menu choice.
inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD BN_PAINT = 1;
inline constexpr WORD BN_HILITE = 2;
inline constexpr WORD BN_UNHILITE = 3;
inline constexpr WORD BN_DISABLE = 4;
inline constexpr WORD BN_DOUBLECLICKED = 5;
inline constexpr WORD BN_DBLCLK = 5;
inline constexpr WORD BN_SETFOCUS = 6;
inline constexpr WORD BN_KILLFOCUS = 7;

// ---- Static ---------------------------------------------------------------------------------
inline constexpr DWORD SS_LEFT = 0x00;
inline constexpr DWORD SS_CENTER = 0x01;
inline constexpr DWORD SS_RIGHT = 0x02;
inline constexpr DWORD SS_ICON = 0x03;
inline constexpr DWORD SS_BLACKRECT = 0x04;
inline constexpr DWORD SS_GRAYRECT = 0x05;
inline constexpr DWORD SS_WHITERECT = 0x06;
inline constexpr DWORD SS_BLACKFRAME = 0x07;
inline constexpr DWORD SS_GRAYFRAME = 0x08;
inline constexpr DWORD SS_WHITEFRAME = 0x09;
inline constexpr DWORD SS_USERITEM = 0x0A;
inline constexpr DWORD SS_SIMPLE = 0x0B;
inline constexpr DWORD SS_LEFTNOWORDWRAP = 0x0C;
inline constexpr DWORD SS_OWNERDRAW = 0x0D;
inline constexpr DWORD SS_BITMAP = 0x0E;
inline constexpr DWORD SS_ENHMETAFILE = 0x0F;
inline constexpr DWORD SS_ETCHEDHORZ = 0x10;
inline constexpr DWORD SS_ETCHEDVERT = 0x11;
inline constexpr DWORD SS_ETCHEDFRAME = 0x12;
// Like the button kinds, the values below are numbers and not flags: SS_BLACKRECT | SS_CENTERIMAGE
// is 0x204, and masking gives back 0x04.
inline constexpr DWORD SS_TYPEMASK = 0x1F;
// Without this style an ampersand in the text is taken as a mnemonic mark and not shown, which
// matters for file names and other free text.
inline constexpr DWORD SS_NOPREFIX = 0x80;
// Needed for the STN_ notifications; a static without it does not report clicks to its parent.
inline constexpr DWORD SS_NOTIFY = 0x100;
inline constexpr DWORD SS_CENTERIMAGE = 0x200;
inline constexpr DWORD SS_RIGHTJUST = 0x400;
inline constexpr DWORD SS_REALSIZEIMAGE = 0x800;
inline constexpr DWORD SS_SUNKEN = 0x1000;
inline constexpr DWORD SS_ENDELLIPSIS = 0x4000;
inline constexpr DWORD SS_PATHELLIPSIS = 0x8000;
// Equals SS_ENDELLIPSIS | SS_PATHELLIPSIS, so mask with SS_ELLIPSISMASK and compare the result; a
// bit test for either of those would match this style too.
inline constexpr DWORD SS_WORDELLIPSIS = 0xC000;
inline constexpr DWORD SS_ELLIPSISMASK = 0xC000;
inline constexpr UINT STM_SETICON = 0x0170;
inline constexpr UINT STM_GETICON = 0x0171;
inline constexpr UINT STM_SETIMAGE = 0x0172;
inline constexpr UINT STM_GETIMAGE = 0x0173;
inline constexpr WORD STN_CLICKED = 0;
inline constexpr WORD STN_DBLCLK = 1;
inline constexpr WORD STN_ENABLE = 2;
inline constexpr WORD STN_DISABLE = 3;
inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT IMAGE_ICON = 1;
inline constexpr UINT IMAGE_CURSOR = 2;

// ---- Scroll bar -----------------------------------------------------------------------------
inline constexpr DWORD SBS_HORZ = 0x0;
inline constexpr DWORD SBS_VERT = 0x1;
inline constexpr DWORD SBS_TOPALIGN = 0x2;
// Shares its value with SBS_TOPALIGN: the same bit means top for a horizontal bar and left for a
// vertical one, so SBS_VERT has to be looked at first. The same holds for 0x4.
inline constexpr DWORD SBS_LEFTALIGN = 0x2;
inline constexpr DWORD SBS_BOTTOMALIGN = 0x4;
inline constexpr DWORD SBS_RIGHTALIGN = 0x4;
inline constexpr DWORD SBS_SIZEBOXTOPLEFTALIGN = 0x2;
inline constexpr DWORD SBS_SIZEBOXBOTTOMRIGHTALIGN = 0x4;
inline constexpr DWORD SBS_SIZEBOX = 0x8;
inline constexpr DWORD SBS_SIZEGRIP = 0x10;
inline constexpr UINT SBM_SETPOS = 0x00E0;
inline constexpr UINT SBM_GETPOS = 0x00E1;
inline constexpr UINT SBM_SETRANGE = 0x00E2;
inline constexpr UINT SBM_GETRANGE = 0x00E3;
inline constexpr UINT SBM_ENABLE_ARROWS = 0x00E4;
inline constexpr UINT SBM_SETRANGEREDRAW = 0x00E6;
inline constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
inline constexpr UINT SBM_GETSCROLLINFO = 0x00EA;

// ---- Owner-draw records ---------------------------------------------------------------------
inline constexpr UINT ODT_MENU = 1;
inline constexpr UINT ODT_LISTBOX = 2;
inline constexpr UINT ODT_COMBOBOX = 3;
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODT_STATIC = 5;
// The ODA_ values are bits telling why the item is drawn, while the ODS_ values below tell how it
// should look once drawn.
inline constexpr UINT ODA_DRAWENTIRE = 0x1;
inline constexpr UINT ODA_SELECT = 0x2;
inline constexpr UINT ODA_FOCUS = 0x4;
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_GRAYED = 0x0002;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_CHECKED = 0x0008;
inline constexpr UINT ODS_FOCUS = 0x0010;
inline constexpr UINT ODS_DEFAULT = 0x0020;
// Marks drawing in the combo box's selection field as opposed to its drop-down list.
inline constexpr UINT ODS_COMBOBOXEDIT = 0x1000;
inline constexpr UINT ODS_HOTLIGHT = 0x0040;
inline constexpr UINT ODS_INACTIVE = 0x0080;
inline constexpr UINT ODS_NOACCEL = 0x0100;
inline constexpr UINT ODS_NOFOCUSRECT = 0x0200;

// WM_DRAWITEM: lParam points to one (wParam the control id).
struct DRAWITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  // Check for this value before using the field as an index: as an unsigned number it is
  // 0xFFFFFFFF, which passes a test for being non-negative.
  UINT itemID = 0;   // (UINT)-1 for an empty list or combo field
  UINT itemAction = 0;
  UINT itemState = 0;
  HWND hwndItem = nullptr;
  // Borrowed for the time of the message: the owner puts back the objects it selected into it
  // before returning and does not delete it.
  HDC hDC = nullptr;
  RECT rcItem{};
  DWORD_PTR itemData = 0;
};
// WM_MEASUREITEM: the owner fills itemHeight (and itemWidth).
struct MEASUREITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  // The record has no window handle, unlike DRAWITEMSTRUCT, so the owner identifies the control by
  // CtlID.
  UINT itemID = 0;   // (UINT)-1: the selection field of a combo box
  UINT itemWidth = 0;
  // A fixed-height control asks once, about the time it is created; a variable-height one asks for
  // each item as it is added.
  UINT itemHeight = 0;
  DWORD_PTR itemData = 0;
};
// WM_DELETEITEM.
struct DELETEITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  HWND hwndItem = nullptr;
  // The value stored with the item, handed over as the item goes away: the owner's chance to
  // release what it points to.
  DWORD_PTR itemData = 0;
};
// WM_COMPAREITEM: the owner returns -1, 0 or 1 (item 1 before, equal to, after item 2).
struct COMPAREITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  HWND hwndItem = nullptr;
  UINT itemID1 = 0;
  // What the owner compares for a sorted owner-drawn control without strings, where the data is
  // the item's sole content.
  DWORD_PTR itemData1 = 0;
  UINT itemID2 = 0;
  DWORD_PTR itemData2 = 0;
  DWORD dwLocaleId = 0;
};
