// CDrennicCtrl: properties, methods, events and the window (persistence in DrennicPersist.cpp,
// property pages and browsing in DrennicBrowsing.cpp).
#include "DrennicCtrl.h"

#include <rtl/Resources.h>

#include <ole/PropertyFrame.h>
#include <quillet/Quillet.h>

#include <gdi/Blit.h>
#include <gdi/Color.h>
#include <gdi/DeviceContext.h>
#include <gdi/Dib.h>
#include <gdi/Draw.h>
#include <gdi/Objects.h>
#include <gdi/Text.h>
#include <rtl/Crc32.h>
#include <win/CtlMessages.h>
#include <win/Input.h>
#include <win/Messages.h>
#include <win/Paint.h>
#include <win/System.h>
#include <win/Window.h>

#include <algorithm>
#include <cstring>

using namespace quillet;

namespace drennic {
namespace {
// The window property that leads from a window back to its control. CreateControlWindow sets it,
// ControlOf reads it and WM_NCDESTROY removes it, all by this name.
const char* kPropName = "DrennicCtrl";
// The command number the window is told to notify with. ControlProc recognises a notification by
// it in the low word of WM_COMMAND and lets other commands through.
constexpr int kNotifyId = 1000;

CDrennicCtrl* ControlOf(HWND w) { return static_cast<CDrennicCtrl*>(GetProp(w, kPropName)); }

// The class library's automation error: DISP_E_EXCEPTION with the code in the EXCEPINFO.
HRESULT Raise(EXCEPINFO* e, HRESULT code, const std::string& text) {
  if (e) {
    // The caller's structure may hold anything, so the fields not set below, such as the help
    // file, are zeroed first.
    std::memset(e, 0, sizeof *e);
    e->scode = code;
    e->wCode = Word(code & 0xFFFF);
    e->bstrSource = BstrFromAnsi("DRENNIC.Ctrl.1");
    e->bstrDescription = BstrFromAnsi(text);
  }
  return DISP_E_EXCEPTION;
}

// Limits the value before narrowing it to 16 bits. Narrowed first, 70000 would wrap to 4464
// instead of becoming the upper limit.
std::int16_t Clamp(std::int32_t v, int lo, int hi) { return std::int16_t(std::clamp<std::int32_t>(v, lo, hi)); }

// Properties by availability.
bool DesignOnly(DISPID id) {
  // Invoke refuses to set these in user mode. Reading them stays possible there, apart from
  // InitializeType.
  return id == DISPID_CanChangeFile || id == DISPID_CanChangeFont || id == DISPID_HasFile ||
         id == DISPID_GroupNumber || id == DISPID_InitializeType;
}
// Invoke refuses to read these at design time. Most depend on a running window or on the result of
// an earlier query.
bool RunOnlyRead(DISPID id) {
  switch (id) {
    case DISPID_EndLine: case DISPID_EndPos: case DISPID_StartLine: case DISPID_StartPos:
    case DISPID_WordCode: case DISPID_WordValue: case DISPID_WordText: case DISPID_CanClose:
    case DISPID_CanFindNext: case DISPID_CanUndo: case DISPID_CanRedo: case DISPID_FirstVisibleLine:
    case DISPID_FirstVisiblePos: case DISPID_IsQuillet: case DISPID_LineCount: case DISPID_SelLength:
    case DISPID_TextLength: case DISPID_UndoMaxBuffer: case DISPID_MenuHandle: case DISPID_UnitsHorizontal:
    case DISPID_UnitsVertical: case DISPID_Text: case DISPID_TextHandle: case DISPID_SelText:
    case DISPID_SelHandle: case DISPID_SearchDirection: case DISPID_SearchMatchCase:
    case DISPID_SearchWholeWords: case DISPID_SearchFindString: case DISPID_SearchReplaceString:
      return true;
    default:
      return false;
  }
}
// CanUndo and CanRedo are missing on purpose of behaviour: PutProp accepts them and empties the
// undo buffer.
bool ReadOnly(DISPID id) {
  switch (id) {
    case DISPID_CanClose: case DISPID_CanFindNext: case DISPID_FirstVisibleLine: case DISPID_FirstVisiblePos:
    case DISPID_IsQuillet: case DISPID_LineCount: case DISPID_SelLength: case DISPID_TextLength:
    case DISPID_UndoMaxBuffer: case DISPID_MenuHandle: case DISPID_UnitsHorizontal: case DISPID_UnitsVertical:
    case DISPID_Version: case DISPID_hWnd:
      return true;
    default:
      return false;
  }
}
}  // namespace

std::vector<std::pair<Byte, Byte>> EncodeSyntax(const std::string& t) {
  std::vector<std::pair<Byte, Byte>> pairs;
  // At most 254 pairs are taken and the rest of the text is ignored. An item cut short by the end
  // of the text is dropped.
  for (std::size_t i = 0; i < t.size() && pairs.size() < 254;) {
    char c = t[i];
    if (c == '0') {
      pairs.emplace_back(1, 1);
      i += 1;
    } else if (c == '1') {
      if (i + 1 >= t.size()) break;
      pairs.emplace_back(Byte(t[i + 1]), 0);
      i += 2;
    } else if (c == '2') {
      if (i + 2 >= t.size()) break;
      pairs.emplace_back(Byte(t[i + 1]), Byte(t[i + 2]));
      i += 3;
    } else {
      i += 1;
    }
  }
  return pairs;
}

// ---- The window.
LRESULT ControlProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  // Null before the property is set and after WM_NCDESTROY has removed it. Such messages get
  // default handling, as there is no control to ask.
  CDrennicCtrl* c = ControlOf(w);
  if (!c) return DefWindowProc(w, msg, wp, lp);
  // Calls the window class's own procedure, which SetWindowProc returned when this one took its
  // place.
  auto pass = [&] { return CallWindowProc(c->classProc_, w, msg, wp, lp); };
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wp) == kNotifyId) return c->OnNotify(HIWORD(wp));
      return pass();
    case QR_SELCOLORS: case QR_HIGHLIGHT: case QR_PAINT: case QR_FINDBRACE: case QR_WORDCLICK:
      return c->OnRequest(msg, wp, lp);
    case OCM__BASE + WM_CTLCOLORMSGBOX: case OCM__BASE + WM_CTLCOLOREDIT: case OCM__BASE + WM_CTLCOLORLISTBOX:
    case OCM__BASE + WM_CTLCOLORBTN: case OCM__BASE + WM_CTLCOLORDLG: case OCM__BASE + WM_CTLCOLORSCROLLBAR:
    case OCM__BASE + WM_CTLCOLORSTATIC:
      // Reflected by the container: the window's colours are the stock BackColor and ForeColor.
      SetBkColor(HDC(wp), OleTranslateColor(c->s_.BackColor));
      SetTextColor(HDC(wp), OleTranslateColor(c->s_.ForeColor));
      return 0;
    case WM_RBUTTONDOWN:
      // Bit 0 of HasMenu allows the pop-up menu and bit 1 offers the menu for merging in DoVerb.
      // The mode tested is the one the window was built in, since the container's answer may have
      // changed since then.
      if (c->createdInUserMode_ && !(c->s_.HasMenu & 1)) return 0;  // no pop-up menu: swallowed
      return pass();
    case WM_PAINT:
      if (!c->createdInUserMode_) {
        // PaintDesign validates the window through BeginPaint and EndPaint. Returning 0 without
        // that would bring WM_PAINT back at once.
        c->PaintDesign(w);
        return 0;
      }
      return pass();
    case WM_SETCURSOR:
      if (!c->createdInUserMode_) {
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        // A nonzero answer stops further cursor handling, which would otherwise replace the arrow.
        return 1;
      }
      return pass();
    case WM_NCDESTROY: {
      // The class procedure needs to see its last message before the link is cut. Clearing the
      // fields here also covers a window destroyed along with its parent and not through
      // DestroyControlWindow.
      LRESULT r = pass();
      RemoveProp(w, kPropName);
      c->windowExists_ = false;
      c->hwnd_ = nullptr;
      return r;
    }
    default:
      return pass();
  }
}

CDrennicCtrl::CDrennicCtrl() : font_(new ole::TStockFont(FontDesc())) {
  module::ObjectCreated();
  // Keeps the saved state in step with the font object. PutProp changes font attributes through
  // the object and does not write s_ itself, so this callback is what stores them, marks the state
  // modified and updates the window.
  font_->SetOnChanged([this](const ole::TFontDesc& d) {
    s_.FontName = d.name;
    s_.FontSize = d.size;
    s_.FontBold = d.bold, s_.FontItalic = d.italic, s_.FontUnderline = d.underline;
    s_.FontStrikethru = d.strikethrough;
    SetModified();
    ApplyFont();
  });
}

CDrennicCtrl::~CDrennicCtrl() {
  // Goes first because messages sent while the window is destroyed still reach this object through
  // ControlProc and use its members.
  DestroyControlWindow();
  font_->SetOnChanged(nullptr);  // others may still hold the font object
  font_->Release();
  // Deleted after the window is gone, since the window was using it and does not own it.
  if (windowFont_) DeleteObject(windowFont_);
  for (auto& [cookie, sink] : sinks_) sink->Release();
  // Frees the text blocks handed out by NewHandle that the client never passed to BurnHandle.
  for (auto& [id, block] : blocks_) GlobalFree(block);
  if (site_) site_->Release();
  module::ObjectDestroyed();
}

HRESULT CDrennicCtrl::QueryInterface(const IID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  void* p = nullptr;
  // These three share one pointer. COM compares objects by their IUnknown pointer, so that answer
  // must be the same each time it is asked for.
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID_DDrennic) p = static_cast<IDispatch*>(this);
  else if (iid == IID_IPersistStreamInit) p = static_cast<IPersistStreamInit*>(this);
  else if (iid == IID_IOleObject) p = static_cast<IOleObject*>(this);
  else if (iid == IID_IOleControl) p = static_cast<IOleControl*>(this);
  else if (iid == IID_IOleInPlaceActiveObject) p = static_cast<IOleInPlaceActiveObject*>(this);
  else if (iid == IID_IConnectionPointContainer) p = static_cast<IConnectionPointContainer*>(this);
  else if (iid == IID_IConnectionPoint) p = static_cast<IConnectionPoint*>(this);
  else if (iid == IID_ISpecifyPropertyPages) p = static_cast<ISpecifyPropertyPages*>(this);
  else if (iid == IID_IPerPropertyBrowsing) p = static_cast<IPerPropertyBrowsing*>(this);
  else if (iid == IID_IViewObject2) p = static_cast<IViewObject2*>(this);
  if (!p) return E_NOINTERFACE;
  AddRefImpl();
  *object = p;
  return S_OK;
}

// Asks the container anew on each call. Without a site, or with a site that does not know the
// ambient property, the control behaves as running. The answer a window was built with is kept
// apart in createdInUserMode_.
bool CDrennicCtrl::UserMode() {
  if (!site_) return true;
  VARIANT v;
  VariantInit(&v);
  if (FAILED(site_->GetAmbientProperty(DISPID_AMBIENT_USERMODE, &v))) return true;
  std::int32_t n = 1;
  ole::ReadI4(v, n);
  VariantClear(&v);
  return n != 0;
}

// Without a window the answer is 0, so property reads give 0, false or an empty text with no test
// of their own. Where 0 means success, as in GetRestOfLine, the caller has to check windowExists_
// as well.
LRESULT CDrennicCtrl::Send(UINT msg, WPARAM wp, LPARAM lp) {
  return windowExists_ ? SendMessage(hwnd_, msg, wp, lp) : 0;
}

void CDrennicCtrl::Repaint() {
  if (windowExists_) InvalidateRect(hwnd_, nullptr, TRUE);
}

HRESULT CDrennicCtrl::CreateControlWindow(HWND parent, int x, int y, int width, int height) {
  // A second activation keeps the present window, and the new rectangle is ignored.
  if (windowExists_) return S_OK;
  if (!module::EnsureEditLibrary()) return E_FAIL;
  bool user = UserMode();
  DWORD style = WS_CHILD | WS_VISIBLE;
  // Two bits each: horizontal spacing at bit 12, vertical at bit 14, scroll bars at bit 20.
  // Spacings 2 and 1 with ScrollBars 3 give 0x2000 | 0x4000 | 0x300000 = 0x306000. The masks keep
  // a value from spilling into its neighbour.
  style |= DWORD(s_.ExtraHorzSpacing & 3) << 12 | DWORD(s_.ExtraVertSpacing & 3) << 14 |
           DWORD(s_.ScrollBars & 3) << 20;
  if (s_.CanChangeFile) style |= QS_CANCHANGEFILE;
  if (s_.CanChangeFont) style |= QS_CANCHANGEFONT;
  if (s_.HasFile) style |= QS_HASFILE;
  if (s_.Highlight) style |= QS_HIGHLIGHT;
  if (s_.PaintMode != 0) style |= QS_PAINTEVENTS;
  // The window gets one of the two mode bits. At design time the file and scroll bar bits are
  // removed too, whatever the properties say.
  if (user) style = (style | QS_USERMODE) & ~DWORD(QS_DESIGN);
  else style = (style | QS_DESIGN) & ~(DWORD(QS_HASFILE) | (3u << 20));
  if (s_.BorderStyle) style |= WS_BORDER;
  HWND w = CreateWindow(kEditClass, "", style, x, y, width, height, parent, nullptr, nullptr, nullptr);
  if (!w) return E_FAIL;
  hwnd_ = w;
  // The property is set before the procedure is replaced, because ControlProc finds the control
  // through it. Messages sent during CreateWindow itself still go to the class's own procedure.
  SetProp(w, kPropName, this);
  classProc_ = SetWindowProc(w, ControlProc);
  // Has to be set before the settings below, since Send and ApplyFont do nothing without it.
  windowExists_ = true;
  createdInUserMode_ = user;
  size_ = SIZE{width, height};
  // A design window is painted by PaintDesign from s_, so it needs none of the editing settings.
  if (!user) return S_OK;
  ApplyFont();
  Send(QM_SETOPTIONS, QO_CONTROLLED, 0);
  // Notifications are addressed to the window itself and so return through ControlProc, which
  // passes them to OnNotify.
  Send(QM_SETNOTIFY, kNotifyId, LPARAM(w));
  if (s_.GroupNumber != 0) module::JoinGroup(s_.GroupNumber, w);
  // May change the state: a saved depth that is negative or above the window's maximum is replaced
  // by that maximum.
  ApplyUndoDepth(s_.UndoDepth);
  Send(QM_SETREADONLY, s_.ReadOnly, 0);
  Send(QM_SETTABSIZE, WPARAM(s_.TabStopSize), 0);
  SetSyntax(s_.Syntax);
  Send(QM_SETFILEMASK, 0, LPARAM(s_.FileMask.c_str()));
  SetOption(s_.AutoIndent, QO_AUTOINDENT);
  SetOption(s_.DefaultSelection, QO_DEFAULTSEL);
  SetOption(s_.MultilineItems, QO_MULTILINE);
  SetOption(s_.CurrentWordAsText, QO_WORDASTEXT);
  SetOption(s_.UnixStyleSave, QO_UNIXSAVE);
  SetOption(s_.MacStyleSave, QO_MACSAVE);
  SetOption(s_.StartInComments, QO_STARTINCOMMENTS);
  // Comes last, so that the text arrives in a window that already has its tab size, syntax and
  // options. With InitializeType 1 the file is loaded through SetFileName, otherwise the container
  // is asked by an event to supply the text.
  if (s_.InitializeType == 1) SetFileName(s_.FileName);
  else Fire(EVENT_TimeToLoadText, {});
  return S_OK;
}

void CDrennicCtrl::DestroyControlWindow() {
  if (windowExists_ && hwnd_) DestroyWindow(hwnd_);
  windowExists_ = false;
  hwnd_ = nullptr;
}

// The message takes flags to switch on in its first argument and flags to switch off in its
// second, so a call changes one option and leaves the others as they are.
void CDrennicCtrl::SetOption(bool on, DWORD flag) {
  if (on) Send(QM_SETOPTIONS, flag, 0);
  else Send(QM_SETOPTIONS, 0, LPARAM(flag));
}

// Reads the window's format, replaces the bits under the mask and writes it back. Without a window
// nothing is lost, as CreateControlWindow takes the same settings from s_.
void CDrennicCtrl::SetFormatBits(DWORD mask, DWORD bits) {
  if (!windowExists_) return;
  DWORD format = DWORD(Send(QM_GETFORMAT));
  Send(QM_SETFORMAT, WPARAM((format & ~mask) | (bits & mask)), 0);
}

// The maximum is known to the window alone, so the limit is applied once there is one. With a
// maximum of 100, both -1 and 500 become 100, and the property then reads 100.
void CDrennicCtrl::ApplyUndoDepth(std::int16_t v) {
  if (windowExists_) {
    std::int16_t max = std::int16_t(Send(QM_GETUNDOMAX));
    if (v < 0 || v > max) v = max;
    s_.UndoDepth = v;
  }
  Send(QM_SETUNDODEPTH, WPARAM(std::uint16_t(v)), 0);
}

// Sends the pairs as consecutive bytes with a closing zero and their number alongside: "1;" gives
// the bytes 3B 00 00 and the count 1. An empty text sends nothing, and the window keeps the syntax
// it has.
void CDrennicCtrl::SetSyntax(const std::string& text) {
  if (!windowExists_ || text.empty()) return;
  auto pairs = EncodeSyntax(text);
  std::vector<Byte> bytes;
  for (auto [a, b] : pairs) bytes.push_back(a), bytes.push_back(b);
  bytes.push_back(0);
  Send(QM_SETSYNTAX, pairs.size(), LPARAM(bytes.data()));
}

// Without a running window the name is just stored for later. With one the name is an instruction:
// empty starts a new text, "+" opens the file dialog, anything else is loaded. In that case
// s_.FileName is not set here but taken from the window when QN_NEWFILE arrives.
void CDrennicCtrl::SetFileName(const std::string& name) {
  if (!windowExists_ || !createdInUserMode_) {
    s_.FileName = name;
    SetModified();
    return;
  }
  if (name.empty()) {
    // With file handling the window's New command is used, otherwise the whole text is cleared as
    // by the Clear method.
    if (s_.HasFile) Send(WM_COMMAND, QC_NEW, 0);
    else Send(WM_CLEAR, 1, 0);
    SetModified();
  } else if (name != "+") {
    Send(QM_LOADFILE, 0, LPARAM(name.c_str()));
    // The branch below means that "+" has no effect in a control without file handling.
    SetModified();
  } else if (s_.HasFile) {
    Send(WM_COMMAND, QC_OPEN, 0);
    SetModified();
  }
}

// Fetches a text of at most room bytes. The first four bytes of the buffer carry its size to the
// window, which writes the text over them. The result ends at the first zero byte.
std::string CDrennicCtrl::ReadBuffer(UINT msg, WPARAM wp, std::size_t room) {
  if (!windowExists_) return {};
  // The buffer must at least hold the four-byte size, even when the caller expects an empty text.
  room = std::max<std::size_t>(room, 8);
  std::vector<char> buf(room + 1, 0);
  std::uint32_t r = std::uint32_t(room);
  std::memcpy(buf.data(), &r, 4);
  Send(msg, wp, LPARAM(buf.data()));
  buf[room] = 0;
  return buf.data();
}

// Asks for a word and keeps its code, value and text for the WordCode, WordValue and WordText
// properties. The record holds the code at byte 4, the value at 6 and the text at 10. A nonzero
// low word in the answer means no word, and the earlier values stay.
std::int16_t CDrennicCtrl::WordQuery(UINT msg, WPARAM wp) {
  Byte rec[1036] = {};
  LRESULT r = Send(msg, wp, LPARAM(rec));
  if (r & 0xFFFF) return std::int16_t(r);
  // Makes sure the text ends inside the record: from byte 10 to the last byte there is room for
  // 1,025 characters and the zero.
  rec[1035] = 0;
  std::memcpy(&wordCode_, rec + 4, 2);
  std::memcpy(&wordValue_, rec + 6, 4);
  wordText_ = reinterpret_cast<const char*>(rec + 10);
  return std::int16_t(r);
}

// Reads a selection or scan range into the members behind StartPos, EndPos, StartLine and EndLine.
// The 12-byte record has two 16-bit positions followed by two 32-bit lines, and is filled when the
// answer is 0. SetSelection writes the same layout.
std::int16_t CDrennicCtrl::SelectionQuery(UINT msg) {
  Byte rec[12] = {};
  LRESULT r = Send(msg, 0, LPARAM(rec));
  if (r == 0) {
    std::memcpy(&startPos_, rec, 2);
    std::memcpy(&endPos_, rec + 2, 2);
    std::memcpy(&startLine_, rec + 4, 4);
    std::memcpy(&endLine_, rec + 8, 4);
  }
  return std::int16_t(r);
}

// Puts the text in a global block and returns a number for it, not the block's handle. The block
// belongs to blocks_ until BurnHandle or the destructor frees it. 0 reports that no memory was
// available.
std::int32_t CDrennicCtrl::NewHandle(const std::string& text) {
  HANDLE block = GlobalAlloc(GMEM_MOVEABLE, std::max<std::size_t>(text.size() + 1, 4));
  if (!block) return 0;
  char* p = static_cast<char*>(GlobalLock(block));
  if (!p) {
    GlobalFree(block);
    return 0;
  }
  std::memcpy(p, text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  std::int32_t id = nextBlock_++;
  blocks_[id] = block;
  return id;
}

// ---- Properties.
HRESULT CDrennicCtrl::GetProp(DISPID id, VARIANT* r) {
  using ole::MakeBool;
  using ole::MakeBstr;
  using ole::MakeI2;
  using ole::MakeI4;
  switch (id) {
    case DISPID_WantTab: *r = MakeBool(s_.WantTab); break;
    case DISPID_Font:
      // The VARIANT carries a reference of its own, which whoever clears it releases.
      font_->AddRef();
      r->vt = VT_DISPATCH;
      r->pdispVal = font_;
      break;
    case DISPID_FontName: *r = MakeBstr(s_.FontName); break;
    case DISPID_FontSize: *r = MakeI4(s_.FontSize); break;
    case DISPID_FontBold: *r = MakeBool(s_.FontBold); break;
    case DISPID_FontItalic: *r = MakeBool(s_.FontItalic); break;
    case DISPID_FontStrikethru: *r = MakeBool(s_.FontStrikethru); break;
    case DISPID_FontUnderline: *r = MakeBool(s_.FontUnderline); break;
    case DISPID_AutoIndent: *r = MakeBool(s_.AutoIndent); break;
    case DISPID_BackColorSelected: *r = MakeI4(std::int32_t(s_.BackColorSelected)); break;
    case DISPID_CanChangeFile: *r = MakeBool(s_.CanChangeFile); break;
    case DISPID_CanChangeFont: *r = MakeBool(s_.CanChangeFont); break;
    case DISPID_CanClose: *r = MakeBool(Send(QM_CANCLOSE) != 0); break;
    case DISPID_CanFindNext: *r = MakeBool(Send(QM_CANFINDNEXT) != 0); break;
    case DISPID_CanUndo: *r = MakeBool(Send(QM_CANUNDO, 0) != 0); break;
    case DISPID_CanRedo: *r = MakeBool(Send(QM_CANUNDO, 1) != 0); break;
    case DISPID_DefaultSelection: *r = MakeBool(s_.DefaultSelection); break;
    case DISPID_ExtraHorzSpacing: *r = MakeI2(s_.ExtraHorzSpacing); break;
    case DISPID_ExtraVertSpacing: *r = MakeI2(s_.ExtraVertSpacing); break;
    case DISPID_FileMask: *r = MakeBstr(s_.FileMask); break;
    case DISPID_FileName: *r = MakeBstr(s_.FileName); break;
    case DISPID_FirstVisibleLine: *r = MakeI4(std::int32_t(Send(EM_GETFIRSTVISIBLELINE))); break;
    case DISPID_FirstVisiblePos: *r = MakeI2(std::int16_t(Send(QM_GETFIRSTPOS))); break;
    case DISPID_ForeColorSelected: *r = MakeI4(std::int32_t(s_.ForeColorSelected)); break;
    // HasFile is also the control's default property, reached as DISPID_VALUE.
    case DISPID_HasFile: case DISPID_VALUE: *r = MakeBool(s_.HasFile); break;
    case DISPID_HasMenu: *r = MakeI2(s_.HasMenu); break;
    case DISPID_Highlight: *r = MakeBool(s_.Highlight); break;
    case DISPID_InsertMode: *r = MakeI2(s_.InsertMode); break;
    case DISPID_IsQuillet: *r = MakeBool(std::uint32_t(Send(QM_PROBE, 0, LPARAM(kQuilletProbe))) == kQuilletAnswer); break;
    case DISPID_LineCount: *r = MakeI4(std::int32_t(Send(QM_GETLINECOUNT))); break;
    case DISPID_ScrollBars: *r = MakeI2(s_.ScrollBars); break;
    // The range members hold the result of the last GetSelection or GetScan, or what a client has
    // put there. They do not follow the live selection.
    case DISPID_EndLine: *r = MakeI4(endLine_); break;
    case DISPID_EndPos: *r = MakeI2(endPos_); break;
    case DISPID_SelLength: *r = MakeI4(std::int32_t(Send(QM_GETSELLENGTH))); break;
    case DISPID_StartLine: *r = MakeI4(startLine_); break;
    case DISPID_StartPos: *r = MakeI2(startPos_); break;
    case DISPID_Syntax: *r = MakeBstr(s_.Syntax); break;
    case DISPID_TextLength: *r = MakeI4(std::int32_t(Send(QM_GETTEXTLENGTH, 1))); break;
    case DISPID_PaintMode: *r = MakeI2(s_.PaintMode); break;
    case DISPID_TabStopSize: *r = MakeI2(s_.TabStopSize); break;
    case DISPID_ReadOnly: *r = MakeBool(s_.ReadOnly); break;
    case DISPID_UndoDepth: *r = MakeI2(s_.UndoDepth); break;
    case DISPID_UndoMaxBuffer: *r = MakeI2(std::int16_t(Send(QM_GETUNDOMAX))); break;
    case DISPID_InitializeType: *r = MakeI2(s_.InitializeType); break;
    case DISPID_WordCode: *r = MakeI2(wordCode_); break;
    case DISPID_WordValue: *r = MakeI4(wordValue_); break;
    case DISPID_WordText: *r = MakeBstr(wordText_); break;
    case DISPID_Version: *r = MakeI2(std::int16_t(module::EditLibraryVersion() & 0xFFFF)); break;
    case DISPID_MultilineItems: *r = MakeBool(s_.MultilineItems); break;
    case DISPID_CurrentWordAsText: *r = MakeBool(s_.CurrentWordAsText); break;
    case DISPID_UnixStyleSave: *r = MakeBool(s_.UnixStyleSave); break;
    case DISPID_MenuHandle: *r = MakeI4(std::int32_t(Send(QM_GETMENU, 2))); break;
    case DISPID_UnitsHorizontal: *r = MakeI2(std::int16_t(LOWORD(DWORD(Send(QM_GETUNITS))))); break;
    case DISPID_UnitsVertical: *r = MakeI2(std::int16_t(HIWORD(DWORD(Send(QM_GETUNITS))))); break;
    case DISPID_Text: {
      // The length is asked first and a negative answer is taken as 0. One more byte is added for
      // the closing zero.
      std::size_t n = std::size_t(std::max<LRESULT>(0, Send(QM_GETTEXTLENGTH, 1)));
      *r = MakeBstr(ReadBuffer(QM_GETTEXT, 1, n + 1));
      break;
    }
    case DISPID_TextHandle: {
      // Without this test the empty text read from no window would be given a block and a number.
      // A client sees 0 instead.
      if (!windowExists_) { *r = MakeI4(0); break; }
      std::size_t n = std::size_t(std::max<LRESULT>(0, Send(QM_GETTEXTLENGTH, 1)));
      *r = MakeI4(NewHandle(ReadBuffer(QM_GETTEXT, 1, n + 1)));
      break;
    }
    case DISPID_SelText: {
      std::size_t n = std::size_t(std::max<LRESULT>(0, Send(QM_GETSELLENGTH)));
      *r = MakeBstr(ReadBuffer(QM_GETSELTEXT, 0, n + 1));
      break;
    }
    case DISPID_SelHandle: {
      if (!windowExists_) { *r = MakeI4(0); break; }
      std::size_t n = std::size_t(std::max<LRESULT>(0, Send(QM_GETSELLENGTH)));
      *r = MakeI4(NewHandle(ReadBuffer(QM_GETSELTEXT, 0, n + 1)));
      break;
    }
    case DISPID_GroupNumber: *r = MakeI2(s_.GroupNumber); break;
    case DISPID_SearchDirection: {
      // The property counts differently from the window's flag bits: bits 0 read as 1, bits 1 as
      // 2, anything else as 0. PutProp maps the other way, so a written 2 becomes bits 1 and reads
      // as 2 again.
      DWORD bits = DWORD(Send(QM_GETSEARCHFLAGS)) & 3;
      *r = MakeI2(bits == 0 ? 1 : bits == 1 ? 2 : 0);
      break;
    }
    case DISPID_SearchMatchCase: *r = MakeBool(DWORD(Send(QM_GETSEARCHFLAGS)) & 0x100); break;
    case DISPID_SearchWholeWords: *r = MakeBool(DWORD(Send(QM_GETSEARCHFLAGS)) & 0x10); break;
    case DISPID_SearchFindString: *r = MakeBstr(ReadBuffer(QM_GETSEARCH, 0, 128)); break;
    case DISPID_SearchReplaceString: *r = MakeBstr(ReadBuffer(QM_GETSEARCH, 1, 128)); break;
    case DISPID_MacStyleSave: *r = MakeBool(s_.MacStyleSave); break;
    case DISPID_StartInComments: *r = MakeBool(s_.StartInComments); break;
    case DISPID_Enabled: *r = MakeBool(s_.Enabled); break;
    case DISPID_BackColor: *r = MakeI4(std::int32_t(s_.BackColor)); break;
    case DISPID_ForeColor: *r = MakeI4(std::int32_t(s_.ForeColor)); break;
    case DISPID_hWnd: *r = MakeI4(std::int32_t(reinterpret_cast<std::uintptr_t>(Window()))); break;
    case DISPID_BorderStyle: *r = MakeI2(s_.BorderStyle); break;
    default: return DISP_E_MEMBERNOTFOUND;
  }
  return S_OK;
}

HRESULT CDrennicCtrl::PutProp(DISPID id, const VARIANT& v, EXCEPINFO* e) {
  if (id == DISPID_Font) {
    // Some callers pass the value as a reference to another VARIANT, which is followed one level.
    const VARIANT& x = v.vt == (VT_VARIANT | VT_BYREF) && v.pvarVal ? *v.pvarVal : v;
    if (x.vt != VT_DISPATCH || !x.pdispVal) return DISP_E_TYPEMISMATCH;
    return font_->AssignFrom(x.pdispVal);
  }
  std::int32_t n = 0;
  std::string text;
  // Text properties are converted to a string and the rest to a number, in which a boolean is any
  // nonzero value. A property added to the switch below with a text value must be listed here too.
  bool isText = id == DISPID_FontName || id == DISPID_FileMask || id == DISPID_FileName || id == DISPID_Syntax ||
                id == DISPID_WordText || id == DISPID_Text || id == DISPID_SelText ||
                id == DISPID_SearchFindString || id == DISPID_SearchReplaceString;
  if (isText ? FAILED(ole::ReadString(v, text)) : FAILED(ole::ReadI4(v, n))) return DISP_E_TYPEMISMATCH;
  bool isSaved = id == DISPID_Syntax || id == DISPID_FileMask || id == DISPID_FileName;
  // The saved state holds at most 4,096 characters of each: a longer text could not be loaded
  // back, so it is refused with the limit named.
  if (isSaved && text.size() > kMaxStateText)
    return Raise(e, CTL_E_INVALIDPROPERTYVALUE,
                 "Invalid property value: the text is " + std::to_string(text.size()) +
                     " characters long; at most 4,096 are allowed");
  bool on = n != 0;
  // Sets a field of the state and marks it modified. It is generic because the fields have
  // different types.
  auto store = [&](auto& field, auto value) {
    field = value;
    SetModified();
  };
  switch (id) {
    case DISPID_WantTab: store(s_.WantTab, on); break;
    // The attributes of the stock font (which tells the control of the change).
    case DISPID_FontName: return ole::PutProperty(font_, DISPID_FONT_NAME, v);
    case DISPID_FontSize: return ole::PutProperty(font_, DISPID_FONT_SIZE, v);
    case DISPID_FontBold: return ole::PutProperty(font_, DISPID_FONT_BOLD, v);
    case DISPID_FontItalic: return ole::PutProperty(font_, DISPID_FONT_ITALIC, v);
    case DISPID_FontStrikethru: return ole::PutProperty(font_, DISPID_FONT_STRIKE, v);
    case DISPID_FontUnderline: return ole::PutProperty(font_, DISPID_FONT_UNDER, v);
    case DISPID_AutoIndent: store(s_.AutoIndent, on); SetOption(on, QO_AUTOINDENT); break;
    case DISPID_DefaultSelection: store(s_.DefaultSelection, on); SetOption(on, QO_DEFAULTSEL); break;
    case DISPID_MultilineItems: store(s_.MultilineItems, on); SetOption(on, QO_MULTILINE); break;
    case DISPID_CurrentWordAsText: store(s_.CurrentWordAsText, on); SetOption(on, QO_WORDASTEXT); break;
    case DISPID_UnixStyleSave: store(s_.UnixStyleSave, on); SetOption(on, QO_UNIXSAVE); break;
    case DISPID_MacStyleSave: store(s_.MacStyleSave, on); SetOption(on, QO_MACSAVE); break;
    case DISPID_StartInComments: store(s_.StartInComments, on); SetOption(on, QO_STARTINCOMMENTS); break;
    case DISPID_BackColorSelected: store(s_.BackColorSelected, DWORD(n)); Repaint(); break;
    case DISPID_ForeColorSelected: store(s_.ForeColorSelected, DWORD(n)); Repaint(); break;
    // CanChangeFile and the cases down to InitializeType are stored without a message. Invoke
    // refuses most of them in user mode, and CreateControlWindow reads them when the next window
    // is built.
    case DISPID_CanChangeFile: store(s_.CanChangeFile, on); break;
    case DISPID_CanChangeFont: store(s_.CanChangeFont, on); break;
    case DISPID_HasFile: case DISPID_VALUE: store(s_.HasFile, on); break;
    case DISPID_GroupNumber: store(s_.GroupNumber, std::int16_t(n)); break;
    case DISPID_InitializeType: store(s_.InitializeType, std::int16_t(on ? 1 : 0)); break;
    case DISPID_ExtraHorzSpacing: {
      std::int16_t c = Clamp(n, 0, 3);
      // An unchanged value neither marks the state modified nor disturbs the window.
      if (c == s_.ExtraHorzSpacing) break;
      store(s_.ExtraHorzSpacing, c);
      // The format message places its bits differently from the window style: horizontal spacing
      // is doubled in bits 0 to 3, vertical shifted by 5 within bits 4 to 7. Spacing 3 gives 0x6
      // here and 0x60 for the vertical one.
      SetFormatBits(0xF, DWORD(c) * 2);
      break;
    }
    case DISPID_ExtraVertSpacing: {
      std::int16_t c = Clamp(n, 0, 3);
      if (c == s_.ExtraVertSpacing) break;
      store(s_.ExtraVertSpacing, c);
      SetFormatBits(0xF0, DWORD(c) << 5);
      break;
    }
    case DISPID_ScrollBars: {
      std::int16_t c = Clamp(n, 0, 3);
      if (c == s_.ScrollBars) break;
      store(s_.ScrollBars, c);
      SetFormatBits(0x30000, DWORD(c) << 16);
      break;
    }
    case DISPID_HasMenu: store(s_.HasMenu, Clamp(n, 0, 3)); break;
    case DISPID_Highlight:
      if (on == s_.Highlight) break;
      store(s_.Highlight, on);
      Send(QM_SETHIGHLIGHT, on, 0);
      break;
    case DISPID_InsertMode:
      // The one state field of this kind set without marking the state modified. OnNotify does
      // that when the window reports a mode change.
      s_.InsertMode = on ? 1 : 0;
      Send(QM_SETINSERTMODE, on ? 1 : 0, 0);
      break;
    case DISPID_PaintMode: {
      std::int16_t c = Clamp(n, 0, 2);
      if (c == s_.PaintMode) break;
      store(s_.PaintMode, c);
      Send(QM_SETPAINTMODE, c != 0, 0);
      break;
    }
    case DISPID_TabStopSize: {
      std::int16_t c = Clamp(n, 0, 40);
      store(s_.TabStopSize, c);
      Send(QM_SETTABSIZE, WPARAM(c), 0);
      break;
    }
    case DISPID_ReadOnly: store(s_.ReadOnly, on); Send(QM_SETREADONLY, on, 0); break;
    // The value is stored as given, then ApplyUndoDepth corrects it if there is a window.
    // Otherwise the correction waits until one is created.
    case DISPID_UndoDepth: store(s_.UndoDepth, std::int16_t(n)); ApplyUndoDepth(std::int16_t(n)); break;
    case DISPID_Syntax: store(s_.Syntax, text); SetSyntax(text); break;
    case DISPID_FileMask: store(s_.FileMask, text); Send(QM_SETFILEMASK, 0, LPARAM(text.c_str())); break;
    // Not stored here, because SetFileName decides whether the name is kept or acted on, and marks
    // the change itself.
    case DISPID_FileName: SetFileName(text); break;
    case DISPID_BorderStyle: {
      std::int16_t c = on ? 1 : 0;
      store(s_.BorderStyle, c);
      if (windowExists_) {
        LONG_PTR st = GetWindowLong(hwnd_, GWL_STYLE);
        SetWindowLong(hwnd_, GWL_STYLE, c ? (st | WS_BORDER) : (st & ~LONG_PTR(WS_BORDER)));
        // A changed border style shows only after the frame is recalculated, which
        // SWP_FRAMECHANGED asks for. The other flags keep place, size and order.
        SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
      }
      break;
    }
    // The range members are just remembered. The window's selection moves when SetSelection is
    // called afterwards.
    case DISPID_EndLine: endLine_ = n; break;
    case DISPID_EndPos: endPos_ = std::int16_t(n); break;
    case DISPID_StartLine: startLine_ = n; break;
    case DISPID_StartPos: startPos_ = std::int16_t(n); break;
    case DISPID_WordCode: wordCode_ = std::int16_t(n); break;
    case DISPID_WordValue: wordValue_ = n; break;
    case DISPID_WordText: wordText_ = text; break;
    // Assigning any value, true or false, discards the undo history.
    case DISPID_CanUndo: case DISPID_CanRedo: Send(QM_EMPTYUNDO); break;
    case DISPID_Text: Send(QM_SETTEXT, 1, LPARAM(text.c_str())); SetModified(); break;
    case DISPID_TextHandle: case DISPID_SelHandle: {
      auto it = blocks_.find(n);
      if (it == blocks_.end()) break;  // only blocks this control handed out
      const char* p = static_cast<const char*>(GlobalLock(it->second));
      // The length is bounded by the size of the block, so a text without a closing zero is read
      // no further. The block stays in blocks_ and must still be burnt by the client.
      std::string t(p ? p : "", p ? strnlen(p, GlobalSize(it->second)) : 0);
      GlobalUnlock(it->second);
      if (id == DISPID_TextHandle) {
        Send(QM_SETTEXT, 1, LPARAM(t.c_str()));
        SetModified();
      } else {
        Send(QM_REPLACESEL, 0, LPARAM(t.c_str()));
      }
      break;
    }
    case DISPID_SelText: Send(QM_REPLACESEL, 0, LPARAM(text.c_str())); SetModified(); break;
    case DISPID_SearchDirection: {
      DWORD f = DWORD(Send(QM_GETSEARCHFLAGS)) & ~3u;
      Send(QM_SETSEARCHFLAGS, f | (n == 0 ? 2 : n == 1 ? 0 : 1), 0);
      break;
    }
    case DISPID_SearchMatchCase: case DISPID_SearchWholeWords: {
      DWORD bit = id == DISPID_SearchMatchCase ? 0x100 : 0x10;
      DWORD f = DWORD(Send(QM_GETSEARCHFLAGS));
      Send(QM_SETSEARCHFLAGS, on ? (f | bit) : (f & ~bit), 0);
      break;
    }
    case DISPID_SearchFindString: Send(QM_SETSEARCH, 0, LPARAM(text.c_str())); break;
    case DISPID_SearchReplaceString: Send(QM_SETSEARCH, 1, LPARAM(text.c_str())); break;
    case DISPID_Enabled:
      store(s_.Enabled, on);
      if (windowExists_) EnableWindow(hwnd_, on);
      break;
    case DISPID_BackColor: store(s_.BackColor, DWORD(n)); Repaint(); break;
    case DISPID_ForeColor: store(s_.ForeColor, DWORD(n)); Repaint(); break;
    default: return DISP_E_MEMBERNOTFOUND;
  }
  return S_OK;
}

// ---- Methods.
HRESULT CDrennicCtrl::CallMethod(DISPID id, DISPPARAMS* p, VARIANT* result) {
  // Arguments in natural order.
  std::vector<VARIANT> a;
  // Automation passes arguments last first. For SetBookmark(3, 10) rgvarg holds 10, 3, and the
  // loop makes it a[0] = 3 and a[1] = 10. These are plain copies, and the strings in them stay the
  // caller's.
  for (unsigned i = p ? p->cArgs : 0; i > 0; --i) a.push_back(p->rgvarg[i - 1]);
  // The argument readers below index a without a check, so a method that uses them must test its
  // count with this first.
  auto need = [&](std::size_t n) { return a.size() == n; };
  auto i4 = [&](std::size_t k) {
    std::int32_t v = 0;
    ole::ReadI4(a[k], v);
    return v;
  };
  auto str = [&](std::size_t k) {
    std::string s;
    ole::ReadString(a[k], s);
    return s;
  };
  VARIANT r;
  VariantInit(&r);
  auto cmd = [&](unsigned c) { Send(WM_COMMAND, c, 0); };
  switch (id) {
    case DISPID_BurnHandle: {
      if (!need(1)) return DISP_E_BADPARAMCOUNT;
      auto it = blocks_.find(i4(0));
      if (it != blocks_.end()) {  // only blocks handed out by this control, once
        GlobalFree(it->second);
        // Once erased, the number finds nothing when it is passed a second time, and the block is
        // not freed twice.
        blocks_.erase(it);
      }
      break;
    }
    case DISPID_Clear: Send(WM_CLEAR, 1, 0); break;
    case DISPID_ClearSelection: case DISPID_DeleteSelection: Send(WM_CLEAR, 0, 0); break;
    case DISPID_CopyToClipboard: Send(WM_COPY); break;
    case DISPID_CutToClipboard: Send(WM_CUT); break;
    case DISPID_Duplicate: cmd(QC_DUPLICATE); break;
    case DISPID_EmptyUndoBuffer: Send(QM_EMPTYUNDO); break;
    case DISPID_FindBookmark: cmd(QC_FINDBOOKMARK); break;
    case DISPID_FindBraceCmd: cmd(QC_FINDBRACE); break;
    case DISPID_FindNext: cmd(QC_FINDNEXT); break;
    case DISPID_GetRestOfLine: {
      std::vector<char> buf(kLineRoom + 1, 0);
      std::uint32_t room = kLineRoom;
      std::memcpy(buf.data(), &room, 4);
      LRESULT res = Send(QM_GETRESTOFLINE, 0, LPARAM(buf.data()));
      // Here 0 means success, which is also what Send answers without a window, hence the extra
      // test. GetLine reports success with a nonzero value and needs none.
      r = ole::MakeBstr(windowExists_ && res == 0 ? std::string(buf.data()) : std::string());
      break;
    }
    case DISPID_GetLine: {
      if (!need(1)) return DISP_E_BADPARAMCOUNT;
      std::vector<char> buf(kLineRoom + 1, 0);
      // The record starts with the line number, followed by the room in bytes. The window replaces
      // both with the text.
      std::uint32_t line = std::uint32_t(i4(0)), room = kLineRoom;
      std::memcpy(buf.data(), &line, 4);
      std::memcpy(buf.data() + 4, &room, 4);
      LRESULT res = Send(QM_GETLINE, 0, LPARAM(buf.data()));
      r = ole::MakeBstr(res != 0 ? std::string(buf.data()) : std::string());
      break;
    }
    case DISPID_GetCurrentWord: r = ole::MakeI2(WordQuery(QM_GETCURRENTWORD, 0)); break;
    case DISPID_GetWord:
      if (!need(1)) return DISP_E_BADPARAMCOUNT;
      r = ole::MakeI2(WordQuery(QM_GETWORD, i4(0) != 0));
      break;
    case DISPID_GetScan: r = ole::MakeI2(SelectionQuery(QM_GETSCAN)); break;
    case DISPID_GetSelection: SelectionQuery(QM_GETSEL); break;
    case DISPID_GetLineLength:
      if (!need(1)) return DISP_E_BADPARAMCOUNT;
      r = ole::MakeI2(std::int16_t(Send(QM_GETLINELENGTH, 0, LPARAM(i4(0)))));
      break;
    case DISPID_IsModified:
      if (!need(1)) return DISP_E_BADPARAMCOUNT;
      r = ole::MakeBool(Send(QM_ISMODIFIED, WPARAM(i4(0)), 0) != 0);
      break;
    case DISPID_NextLine: r = ole::MakeI2(std::int16_t(Send(QM_NEXTLINE))); break;
    case DISPID_PasteFromClipboard: Send(WM_PASTE); break;
    case DISPID_Redo: Send(QM_UNDO, 1, 0); break;
    case DISPID_ReloadFile: cmd(QC_RELOAD); break;
    case DISPID_SaveFile: cmd(QC_SAVE); break;
    case DISPID_SaveFileAs: cmd(QC_SAVEAS); break;
    case DISPID_SelectAll: cmd(QC_SELECTALL); break;
    case DISPID_NewFileCmd: cmd(QC_NEW); break;
    case DISPID_OpenFile: cmd(QC_OPEN); break;
    case DISPID_SetBookmarkOnCurrent: cmd(QC_SETBOOKMARK); break;
    case DISPID_SetScan: Send(QM_SETSCAN); break;
    case DISPID_SetSelection: {
      // Same layout as in SelectionQuery, filled from the members that GetSelection or the client
      // has set. GetSelection followed by SetSelection therefore restores a range.
      Byte rec[12];
      std::memcpy(rec, &startPos_, 2);
      std::memcpy(rec + 2, &endPos_, 2);
      std::memcpy(rec + 4, &startLine_, 4);
      std::memcpy(rec + 8, &endLine_, 4);
      Send(QM_SETSEL, 0, LPARAM(rec));
      break;
    }
    case DISPID_ShowFindDialog: cmd(QC_FIND); break;
    case DISPID_ShowGotoLineDialog: cmd(QC_GOTOLINE); break;
    case DISPID_ShowFontDialog: cmd(QC_FONT); break;
    case DISPID_ShowReplaceDialog: cmd(QC_REPLACE); break;
    case DISPID_Undo: Send(QM_UNDO, 0, 0); break;
    case DISPID_SetBookmark:
      if (!need(2)) return DISP_E_BADPARAMCOUNT;
      r = ole::MakeI2(std::int16_t(Send(QM_SETBOOKMARK, WPARAM(i4(0)), LPARAM(i4(1)))));
      break;
    case DISPID_GetBookmarkLine:
      if (!need(1)) return DISP_E_BADPARAMCOUNT;
      r = ole::MakeI4(std::int32_t(Send(QM_GETBOOKMARK, WPARAM(i4(0)), 0)));
      break;
    case DISPID_SetBookmarkBackColor: case DISPID_SetBookmarkForeColor:
      if (!need(2)) return DISP_E_BADPARAMCOUNT;
      // The bookmark number is cut to 0..15 and added to a base for the colour: bookmark 3 gives
      // 0x503 for the background and 0x1203 for the foreground, and 17 counts as 1. Removal uses
      // other bases.
      Send(QM_BOOKMARKCOLOR, WPARAM((i4(0) & 15) + (id == DISPID_SetBookmarkBackColor ? 0x500 : 0x1200)),
           LPARAM(std::uint32_t(i4(1))));
      break;
    case DISPID_RemoveBookmarkBackColor: case DISPID_RemoveBookmarkForeColor:
      if (!need(1)) return DISP_E_BADPARAMCOUNT;
      Send(QM_BOOKMARKCOLOR, WPARAM((i4(0) & 15) + (id == DISPID_RemoveBookmarkBackColor ? 0x800 : 0x2000)), 0);
      break;
    case DISPID_LoadFromFile: case DISPID_SaveToFile: {
      if (!need(1)) return DISP_E_BADPARAMCOUNT;
      std::string name = str(0);
      r = ole::MakeI2(std::int16_t(Send(id == DISPID_LoadFromFile ? QM_LOADFILE : QM_SAVEFILE, 0, LPARAM(name.c_str()))));
      break;
    }
    case DISPID_ClearModify:
      if (!need(1)) return DISP_E_BADPARAMCOUNT;
      Send(QM_CLEARMODIFY, 0, LPARAM(i4(0)));
      break;
    // One message serves all three, told apart by its first argument: 0 finds, 1 replaces, 2
    // replaces all. The last returns 32 bits, the others are narrowed to 16.
    case DISPID_Find: r = ole::MakeI2(std::int16_t(Send(QM_FIND, 0, 0))); break;
    case DISPID_Replace: r = ole::MakeI2(std::int16_t(Send(QM_FIND, 1, 0))); break;
    case DISPID_ReplaceAll: r = ole::MakeI4(std::int32_t(Send(QM_FIND, 2, 0))); break;
    case DISPID_AboutBox: module::ShowAboutBox(Window()); break;
    default: return DISP_E_MEMBERNOTFOUND;
  }
  // The result passes to the caller with any string in it. If the caller wants none, it is cleared
  // so that the string is not leaked.
  if (result) *result = r;
  else VariantClear(&r);
  return S_OK;
}

// ---- IDispatch.
namespace {
ITypeLib* TypeLib() {
  // Loaded at the first call and kept for as long as the module stays loaded. The callers do not
  // release it.
  static ITypeLib* lib = [] {
    ITypeLib* l = nullptr;
    LoadTypeLibFromModule(HInstance, &l);
    return l;
  }();
  return lib;
}
}  // namespace

HRESULT CDrennicCtrl::GetTypeInfoCount(unsigned* count) {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

HRESULT CDrennicCtrl::GetTypeInfo(unsigned index, LCID, ITypeInfo** info) {
  if (index != 0) return DISP_E_BADPARAMCOUNT;
  return TypeLib()->GetTypeInfoOfGuid(DIID_DDrennic, info);
}

HRESULT CDrennicCtrl::GetIDsOfNames(const IID&, const std::string* names, unsigned count, LCID, DISPID* ids) {
  ComPtr<ITypeInfo> info;
  HRESULT hr = TypeLib()->GetTypeInfoOfGuid(DIID_DDrennic, info.Put());
  if (FAILED(hr)) return hr;
  // The numbers come from the type library resource and not from the enum in Drennic.h, so a
  // member has to have the same number in both.
  return info->GetIDsOfNames(names, count, ids);
}

HRESULT CDrennicCtrl::Invoke(DISPID id, const IID&, LCID, Word flags, DISPPARAMS* params, VARIANT* result,
                             EXCEPINFO* e, unsigned*) {
  // Properties are 1 to 64, the default value 0 and the stock numbers from -517 to -501. Thus 64
  // goes to GetProp or PutProp, while 65 and AboutBox at -552 go to CallMethod.
  bool isProperty = (id >= 1 && id <= 64) || id == DISPID_VALUE ||
                    (id <= -501 && id >= -517 && id != DISPID_AboutBox);
  // A call can fire events, and a handler may release the last outside reference. This one keeps
  // the object alive until the call returns.
  ComPtr<CDrennicCtrl> keep = ComPtr<CDrennicCtrl>::From(this);
  if (!isProperty) {
    if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
    return CallMethod(id, params, result);
  }
  bool user = UserMode();
  if (flags & DISPATCH_PROPERTYPUT) {
    if (!params || params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
    // Refusals are raised as exceptions with a text, so that a script user sees why. Properties
    // that cannot be set in either mode are tested before those that depend on the mode.
    if (ReadOnly(id)) return Raise(e, CTL_E_SETNOTSUPPORTED, "Set not supported");
    if (DesignOnly(id) && user) return Raise(e, CTL_E_SETNOTSUPPORTED, "Set not supported at run time");
    return PutProp(id, params->rgvarg[0], e);
  }
  if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
  // InitializeType is the reverse of the others: it can be read at design time and is refused in
  // user mode.
  if ((RunOnlyRead(id) && !user) || (id == DISPID_InitializeType && user)) {
    return Raise(e, CTL_E_GETNOTSUPPORTED, "Get not supported");
  }
  VARIANT r;
  VariantInit(&r);
  HRESULT hr = GetProp(id, &r);
  if (SUCCEEDED(hr) && result) *result = r;
  else VariantClear(&r);
  return hr;
}

// ---- Events.
HRESULT CDrennicCtrl::FindConnectionPoint(const IID& iid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  // The control is its own connection point and has just this one, so another interface finds
  // nothing.
  if (iid != DIID_DDrennicEvents) return static_cast<HRESULT>(0x80040200);  // CONNECT_E_NOCONNECTION
  AddRefImpl();
  *point = static_cast<IConnectionPoint*>(this);
  return S_OK;
}

HRESULT CDrennicCtrl::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = DIID_DDrennicEvents;
  return S_OK;
}

HRESULT CDrennicCtrl::Advise(IUnknown* sink, DWORD* cookie) {
  if (!sink || !cookie) return E_POINTER;
  IDispatch* d = nullptr;
  // A sink that does not name the event interface is still accepted if it offers IDispatch, as
  // events are delivered through Invoke. The reference gained here is kept in sinks_ until
  // Unadvise or the destructor releases it.
  if (FAILED(sink->QueryInterface(DIID_DDrennicEvents, reinterpret_cast<void**>(&d))) &&
      FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))))
    return static_cast<HRESULT>(0x80040202);  // CONNECT_E_CANNOTCONNECT
  *cookie = nextCookie_++;
  sinks_[*cookie] = d;
  return S_OK;
}

HRESULT CDrennicCtrl::Unadvise(DWORD cookie) {
  auto it = sinks_.find(cookie);
  if (it == sinks_.end()) return CONNECT_E_NOCONNECTION;
  it->second->Release();
  sinks_.erase(it);
  return S_OK;
}

void CDrennicCtrl::Fire(DISPID id, std::vector<VARIANT> args) {
  // Callers list arguments in their natural order, and automation wants them last first. The
  // arguments stay the caller's to clear.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  // The loop runs over a copy, because a handler may call Advise or Unadvise and change sinks_
  // while events are being delivered.
  auto sinks = sinks_;
  for (auto& [cookie, sink] : sinks) {
    DISPPARAMS p{reversed.data(), nullptr, unsigned(reversed.size()), 0};
    sink->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &p, nullptr, nullptr, nullptr);
  }
}

void CDrennicCtrl::FireError(SCODE code, const std::string& description) {
  BSTR desc = BstrFromAnsi(description);
  VARIANT_BOOL cancel = VARIANT_FALSE;
  // The event carries the low word as its number and the full code separately: 0x800A0039 is
  // reported as 57.
  VARIANT number = ole::MakeI2(std::int16_t(code & 0xFFFF));
  VARIANT d;
  VariantInit(&d);
  d.vt = VT_BSTR | VT_BYREF;
  // Passed by reference, so a handler may replace the string. It is therefore freed through desc
  // at the end, which holds whichever string is current.
  d.pbstrVal = &desc;
  VARIANT sc = ole::MakeI4(code);
  VARIANT source = ole::MakeBstr("DRENNIC.Ctrl.1");
  VARIANT helpFile = ole::MakeBstr("");
  VARIANT helpContext = ole::MakeI4(0);
  VARIANT c;
  VariantInit(&c);
  c.vt = VT_BOOL | VT_BYREF;
  c.pboolVal = &cancel;
  Fire(EVENT_Error, {number, d, sc, source, helpFile, helpContext, c});
  VariantClear(&source);
  VariantClear(&helpFile);
  SysFreeString(desc);
}

LRESULT CDrennicCtrl::OnNotify(unsigned code) {
  // A handler may drop the container's last reference during the event. The members used after
  // Fire need the object to be alive still.
  ComPtr<CDrennicCtrl> keep = ComPtr<CDrennicCtrl>::From(this);
  // Fires an event with one 16-bit argument by reference and returns what the handlers left in it
  // to the window. It starts at 0, so that is the answer when nobody handles the event.
  auto answer = [&](DISPID event) {
    std::int16_t a = 0;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I2 | VT_BYREF;
    v.piVal = &a;
    Fire(event, {v});
    return LRESULT(a);
  };
  switch (code) {
    case QN_CHANGE: Fire(EVENT_Change, {}); break;
    case QN_INSERT: case QN_OVERWRITE:
      // The window has already changed its mode, so just the state follows. Sending the mode back
      // would be needless.
      s_.InsertMode = code == QN_INSERT ? 1 : 0;
      SetModified();
      Fire(EVENT_ChangeMode, {});
      break;
    case QN_NEWFILE:
      // Here the stored name catches up with the window, after a load by SetFileName as well as
      // after a file command.
      s_.FileName = ReadBuffer(QM_GETFILENAME, 0, 512);
      Fire(EVENT_NewFile, {});
      break;
    case QN_NEWFONT: Fire(EVENT_NewFont, {}); break;
    case QN_NOMEMORY: FireError(static_cast<SCODE>(0x800A0007), "Out of memory for text"); break;
    case QN_LONGLINE: FireError(static_cast<SCODE>(0x800A000E), "Too long line"); break;
    case QN_FILEERROR: FireError(static_cast<SCODE>(0x800A0039), "File Error"); break;
    case QN_CLIPBOARDERROR: FireError(static_cast<SCODE>(0x800A01CC), "Clipboard Error"); break;
    case QN_HSCROLL: Fire(EVENT_HorzScroll, {}); break;
    case QN_VSCROLL: Fire(EVENT_VertScroll, {}); break;
    case QN_GOINGTOCLOSE: return answer(EVENT_GoingToClose);
    case QN_ASKSTORE: return answer(EVENT_AskIfStoreFile);
    default: break;
  }
  return 0;
}

LRESULT CDrennicCtrl::OnRequest(UINT msg, WPARAM wp, LPARAM lp) {
  HDC dc = reinterpret_cast<HDC>(wp);
  // The word requests and QR_HIGHLIGHT pass a record in lp, while QR_PAINT and QR_SELCOLORS use
  // just the device context in wp and get a null record.
  Byte* rec = reinterpret_cast<Byte*>(msg == QR_HIGHLIGHT ? lp : msg == QR_PAINT || msg == QR_SELCOLORS ? 0 : lp);
  auto recordText = [&] {
    // The text lies at byte 10, as in WordQuery, and reading stops after 1,025 characters if no
    // zero is met.
    std::string t(reinterpret_cast<const char*>(rec + 10), strnlen(reinterpret_cast<const char*>(rec + 10), 1025));
    return t;
  };
  switch (msg) {
    case QR_SELCOLORS:
      SetBkColor(dc, OleTranslateColor(s_.BackColorSelected));
      SetTextColor(dc, OleTranslateColor(s_.ForeColorSelected));
      return 0;
    case QR_HIGHLIGHT: {
      if (!rec) return 0;
      std::int16_t code;
      std::int32_t value, back = 0, text = 0;
      std::int16_t flags = 0;
      std::memcpy(&code, rec + 4, 2);
      std::memcpy(&value, rec + 6, 4);
      VARIANT vb, vt, vf;
      VariantInit(&vb), VariantInit(&vt), VariantInit(&vf);
      // The handler writes its colours through these references and says in flags which ones
      // count: 1 for the background, 2 for the text. With flags left at 0 the window's colours
      // stay.
      vb.vt = vt.vt = VT_I4 | VT_BYREF;
      vb.plVal = &back;
      vt.plVal = &text;
      vf.vt = VT_I2 | VT_BYREF;
      vf.piVal = &flags;
      VARIANT s = ole::MakeBstr(recordText());
      Fire(EVENT_ControlHighlight, {ole::MakeI2(code), ole::MakeI4(value), s, vb, vt, vf});
      VariantClear(&s);
      if (flags & 1) SetBkColor(dc, OleTranslateColor(DWORD(back)));
      if (flags & 2) SetTextColor(dc, OleTranslateColor(DWORD(text)));
      return 0;
    }
    case QR_PAINT: {
      // In mode 2 the handler draws on a bitmap of the client area, which is returned to the
      // window. In the other modes, and when the bitmap cannot be made, it draws straight on the
      // window's device context and 0 is returned.
      if (s_.PaintMode == 2 && windowExists_) {
        RECT rc;
        GetClientRect(hwnd_, &rc);
        HDC mem = CreateCompatibleDC(dc);
        HBITMAP bmp = mem ? CreateCompatibleBitmap(dc, std::max<LONG>(rc.right, 1), std::max<LONG>(rc.bottom, 1)) : nullptr;
        if (mem && bmp) {
          HGDIOBJ old = SelectObject(mem, bmp);
          Fire(EVENT_Paint, {ole::MakeI4(OleHandleToLong(mem))});
          // The number given to the handler is released as soon as the event is over, so a handler
          // must not keep it.
          OleReleaseHandleLong(mem);
          // A bitmap can be selected into one device context at a time, so it is taken out before
          // it is handed over.
          SelectObject(mem, old);
          DeleteDC(mem);
          return reinterpret_cast<LRESULT>(bmp);  // the window uses and frees it
        }
        if (mem) DeleteDC(mem);
      }
      Fire(EVENT_Paint, {ole::MakeI4(OleHandleToLong(dc))});
      OleReleaseHandleLong(dc);
      return 0;
    }
    case QR_FINDBRACE: {
      if (!rec) return 0;
      std::int16_t code, result = 0;
      std::int32_t value;
      std::memcpy(&code, rec + 4, 2);
      std::memcpy(&value, rec + 6, 4);
      BSTR text = BstrFromAnsi(recordText());
      VARIANT vc, vv, vs, vr;
      VariantInit(&vc), VariantInit(&vv), VariantInit(&vs), VariantInit(&vr);
      // Code, value and text go by reference, and what the handler leaves in them is copied back
      // into the record below. The window thus sees the changes along with the result.
      vc.vt = VT_I2 | VT_BYREF, vc.piVal = &code;
      vv.vt = VT_I4 | VT_BYREF, vv.plVal = &value;
      vs.vt = VT_BSTR | VT_BYREF, vs.pbstrVal = &text;
      vr.vt = VT_I2 | VT_BYREF, vr.piVal = &result;
      Fire(EVENT_FindBrace, {vc, vv, vs, vr});
      std::memcpy(rec + 4, &code, 2);
      std::memcpy(rec + 6, &value, 4);
      // Cut to 1,022 characters, so with its zero the text ends at byte 1032, within the 1,036
      // bytes WordQuery uses for such a record.
      std::string back = AnsiFromBstr(text).substr(0, 1022);
      std::memcpy(rec + 10, back.c_str(), back.size() + 1);
      SysFreeString(text);
      return result;
    }
    case QR_WORDCLICK: {
      if (!rec) return 0;
      std::int16_t code, result = 0;
      std::int32_t value;
      std::memcpy(&code, rec + 4, 2);
      std::memcpy(&value, rec + 6, 4);
      VARIANT s = ole::MakeBstr(recordText());
      VARIANT vr;
      VariantInit(&vr);
      vr.vt = VT_I2 | VT_BYREF, vr.piVal = &result;
      // Unlike in QR_FINDBRACE, the word goes by value and the handler can change just the result.
      Fire(EVENT_WordClick, {ole::MakeI2(code), ole::MakeI4(value), s, vr});
      VariantClear(&s);
      return result;
    }
    default: return 0;
  }
}

void CDrennicCtrl::PaintDesign(HWND w) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  RECT rc;
  GetClientRect(w, &rc);
  DrawFace(dc, rc);
  EndPaint(w, &ps);
}

// The face without a window or at design time: BackColor filled, "Quillet OCX" centred in
// ForeColor with the stock font.
void CDrennicCtrl::DrawFace(HDC dc, const RECT& rc) {
  // A colour the device can show directly keeps the background from being dithered.
  HBRUSH brush = CreateSolidBrush(GetNearestColor(dc, OleTranslateColor(s_.BackColor)));
  FillRect(dc, &rc, brush);
  DeleteObject(brush);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, OleTranslateColor(s_.ForeColor));
  LOGFONT lf = ole::LogFontOf(FontDesc());
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(dc, font ? HGDIOBJ(font) : GetStockObject(DEFAULT_GUI_FONT));
  RECT box = rc;
  DrawText(dc, std::string("Quillet OCX"), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // The font must be out of the device context before it is deleted.
  SelectObject(dc, old);
  if (font) DeleteObject(font);
}

// Builds the font description from the state. The callback set in the constructor copies the other
// way, so a new font attribute has to be added in both places.
ole::TFontDesc CDrennicCtrl::FontDesc() const {
  ole::TFontDesc d;
  d.name = s_.FontName;
  d.size = s_.FontSize;
  d.bold = s_.FontBold, d.italic = s_.FontItalic, d.underline = s_.FontUnderline;
  d.strikethrough = s_.FontStrikethru;
  return d;
}

// The state's font was replaced (new or loaded state): the font object follows, and the window.
void CDrennicCtrl::FontChanged() {
  font_->Reset(FontDesc());
  ApplyFont();
}

// The window shows the stock font (user mode); the font before it is freed once replaced.
void CDrennicCtrl::ApplyFont() {
  if (!windowExists_) return;
  // Comes before the mode test because a design window needs no font set: DrawFace makes its own
  // from the state at the next paint.
  Repaint();
  if (!createdInUserMode_) return;
  LOGFONT lf = ole::LogFontOf(FontDesc());
  HFONT font = CreateFontIndirect(&lf);
  // If no font can be made, the window keeps the one it has.
  if (!font) return;
  // The window uses the font without owning it, so the old one may be deleted only after this
  // message has replaced it.
  SendMessage(hwnd_, WM_SETFONT, WPARAM(font), TRUE);
  if (windowFont_) DeleteObject(windowFont_);
  windowFont_ = font;
}

HRESULT CDrennicCtrl::Draw(DWORD aspect, HDC dc, const RECT* bounds) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!dc || !bounds) return E_POINTER;
  // With no running window to copy from, the design face is drawn straight into the bounds.
  if (!windowExists_ || !createdInUserMode_) {
    DrawFace(dc, *bounds);
    return S_OK;
  }
  // The window's picture at its own size, scaled into the bounds.
  RECT rc;
  GetClientRect(hwnd_, &rc);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = mem ? CreateCompatibleBitmap(dc, std::max(1, int(rc.right)), std::max(1, int(rc.bottom))) : nullptr;
  // Also true when the memory context failed, since bmp is null in that case.
  if (!bmp) {
    if (mem) DeleteDC(mem);
    return E_OUTOFMEMORY;
  }
  HGDIOBJ old = SelectObject(mem, bmp);
  // Asks the window to paint its client area into the given device context, which works even where
  // it is covered on screen.
  SendMessage(hwnd_, WM_PRINTCLIENT, WPARAM(mem), PRF_CLIENT);
  int mode = SetStretchBltMode(dc, COLORONCOLOR);  // a smaller picture keeps colours, not ANDs them
  StretchBlt(dc, bounds->left, bounds->top, bounds->right - bounds->left, bounds->bottom - bounds->top, mem, 0, 0,
             rc.right, rc.bottom, SRCCOPY);
  // The device context belongs to the caller and gets its own mode back.
  SetStretchBltMode(dc, mode);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  return S_OK;
}

HRESULT CDrennicCtrl::GetExtent(DWORD aspect, SIZE* size) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!size) return E_POINTER;
  // Pixels at 96 per inch in HIMETRIC (0.01 mm): x 2540 / 96.
  size->cx = LONG((std::int64_t(size_.cx) * 2540 + 48) / 96);
  size->cy = LONG((std::int64_t(size_.cy) * 2540 + 48) / 96);
  return S_OK;
}

// ---- Keys.
HRESULT CDrennicCtrl::TranslateAccelerator(MSG* msg) {
  if (!msg || !windowExists_ || msg->message != WM_KEYDOWN) return S_FALSE;
  // The key is first offered to the window class's own procedure. An answer of 0 means it was
  // used, and S_OK tells the container to leave it alone.
  if (CallWindowProc(classProc_, hwnd_, msg->message, msg->wParam, msg->lParam) == 0) return S_OK;
  // The window did not use the Tab, yet WantTab claims it. The message is sent on with the
  // control's window as target, translated so that the character follows, and the container does
  // not move the focus.
  if (msg->wParam == VK_TAB && s_.WantTab) {
    MSG m = *msg;
    m.hwnd = hwnd_;
    TranslateMessage(&m);
    DispatchMessage(&m);
    return S_OK;
  }
  return S_FALSE;
}

// ---- Object protocol.
HRESULT CDrennicCtrl::SetClientSite(IOleClientSite* site) {
  // The new site is referenced before the old one is released, so setting the same site again
  // cannot destroy it in between.
  if (site) site->AddRef();
  if (site_) site_->Release();
  site_ = site;
  return S_OK;
}

HRESULT CDrennicCtrl::GetMiscStatus(DWORD, DWORD* status) {
  if (!status) return E_POINTER;
  *status = kMiscStatus;
  return S_OK;
}

HRESULT CDrennicCtrl::DoVerb(long verb, HWND parent, const std::int32_t* rect) {
  switch (verb) {
    case OLEIVERB_PRIMARY: case OLEIVERB_SHOW: case OLEIVERB_INPLACEACTIVATE: case OLEIVERB_UIACTIVATE: {
      if (!parent && site_) site_->GetContainerWindow(&parent);
      int x = rect ? rect[0] : 0, y = rect ? rect[1] : 0;
      // The rectangle is left, top, right, bottom: 10, 20, 110, 70 makes a window 100 wide and 50
      // high. Without one it is 200 by 100 at the origin.
      int w = rect ? rect[2] - rect[0] : 200, h = rect ? rect[3] - rect[1] : 100;
      HRESULT hr = CreateControlWindow(parent, x, y, w, h);
      // Bit 1 of HasMenu offers the menu to the container for merging. This needs the window to
      // exist, because the menu is fetched from it.
      if (SUCCEEDED(hr) && site_ && createdInUserMode_ && (s_.HasMenu & 2))
        site_->OnMenuForMerging(reinterpret_cast<void*>(Send(QM_GETMENU, 2, 0)));
      return hr;
    }
    case OLEIVERB_PROPERTIES: {
      CAUUID pages{};
      HRESULT hr = GetPages(&pages);
      if (FAILED(hr)) return hr;
      // The page list is copied and the COM memory freed before the frame opens, so nothing has to
      // be released after it.
      std::vector<CLSID> list(pages.pElems, pages.pElems + pages.cElems);
      CoTaskMemFree(pages.pElems);
      return ole::OleCreatePropertyFrame(parent ? parent : Window(), module::String(IDS_ControlTypeName),
                                         static_cast<IDispatch*>(this), list);
    }
    default: return OLEOBJ_S_INVALIDVERB;
  }
}

HRESULT CDrennicCtrl::Close() {
  // Just the window goes. State, sinks and site are kept, and a later DoVerb can build a new
  // window from them.
  DestroyControlWindow();
  return S_OK;
}

HRESULT CDrennicCtrl::OnAmbientPropertyChange(DISPID id) {
  // DISPID_UNKNOWN announces that several ambient properties may have changed, the mode among
  // them. The mode is fixed in a window when it is created, so the window is replaced.
  if ((id == DISPID_AMBIENT_USERMODE || id == DISPID_UNKNOWN) && windowExists_) {
    HWND parent = GetParent(hwnd_);
    RECT rc;
    GetWindowRect(hwnd_, &rc);
    POINT tl{rc.left, rc.top};
    // GetWindowRect answers in screen coordinates, while a child is placed relative to its
    // parent's client area. A window at 310, 220 in a parent whose client area starts at 300, 200
    // is recreated at 10, 20.
    ScreenToClient(parent, &tl);
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    // Must come before the new window, as CreateControlWindow returns at once while one exists.
    // The new window takes its settings from s_.
    DestroyControlWindow();
    HRESULT hr = CreateControlWindow(parent, tl.x, tl.y, w, h);
    // Active again in the new mode: in user mode the menu is offered once more.
    if (SUCCEEDED(hr) && site_ && createdInUserMode_ && (s_.HasMenu & 2))
      site_->OnMenuForMerging(reinterpret_cast<void*>(Send(QM_GETMENU, 2, 0)));
    return hr;
  }
  return S_OK;
}

}  // namespace drennic
