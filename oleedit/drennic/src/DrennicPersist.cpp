// CDrennicCtrl's persistence: the class id, a new state, saving and loading the state in a
// stream, and the state's byte layout.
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

// ---- Persistence.
HRESULT CDrennicCtrl::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_DrennicCtrl;
  return S_OK;
}

HRESULT CDrennicCtrl::InitNew() {
  s_ = TDrennicState();
  // Called after s_ is replaced, here and in Load, because the font fields are part of that state.
  FontChanged();
  startLine_ = endLine_ = 1;
  startPos_ = endPos_ = wordCode_ = 0;
  wordValue_ = 0;
  wordText_.clear();
  modified_ = false;
  return S_OK;
}

HRESULT CDrennicCtrl::Save(IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  std::vector<Byte> data = SaveState(s_);
  HRESULT hr = stream->Write(data.data(), ULONG(data.size()), nullptr);
  // The dirty flag survives a failed write, and also a successful one when the caller passes
  // FALSE, as for a copy saved elsewhere.
  if (SUCCEEDED(hr) && clearDirty) modified_ = false;
  return hr;
}

// Reads to the end of the stream, so the state must be the last thing in it. The bytes are parsed
// into a local state first, so a read error or a refused layout leaves s_ and modified_ as they
// were.
HRESULT CDrennicCtrl::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  std::vector<Byte> data;
  Byte chunk[4096];
  for (;;) {
    ULONG read = 0;
    HRESULT hr = stream->Read(chunk, sizeof chunk, &read);
    if (FAILED(hr)) return hr;
    data.insert(data.end(), chunk, chunk + read);
    // A short read marks the end: 5000 bytes arrive as 4096 and then 904. A stream of exactly 4096
    // bytes takes a second read that returns 0 and adds nothing.
    if (read < sizeof chunk) break;
    if (data.size() > (1u << 20)) return STG_E_READFAULT;  // no state is this large
  }
  TDrennicState loaded;
  if (!LoadState(data, loaded)) return STG_E_READFAULT;
  s_ = loaded;
  FontChanged();
  modified_ = false;
  return S_OK;
}

// Stream layout: 16-bit minor version 8, 16-bit major 1, the fields in TDrennicState's order
// (Booleans one byte 0 or 1, 16-bit and 32-bit little-endian, strings a 32-bit length and the
// Windows-1252 bytes), then the CRC-32 of everything before it.
namespace {
// Appends each value at the end of b, low byte first: I16(-2) gives FE FF, and S("abc") gives 03
// 00 00 00 61 62 63.
struct TOut {
  std::vector<Byte> b;
  void B(bool v) { b.push_back(v ? 1 : 0); }
  void I16(std::int16_t v) { b.push_back(Byte(v)), b.push_back(Byte(std::uint16_t(v) >> 8)); }
  void U32(std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(Byte(v >> (8 * i))); }
  void S(const std::string& s) { U32(std::uint32_t(s.size())), b.insert(b.end(), s.begin(), s.end()); }
};
// Reads back what TOut writes. A failure clears ok for good, and later reads then return zero,
// false or an empty string, so a caller may read every field and test ok once at the end. It holds
// a reference, so the vector must outlive it.
struct TIn {
  const std::vector<Byte>& b;
  std::size_t pos = 0;
  bool ok = true;
  // pos never passes b.size(), so the subtraction cannot wrap below zero.
  bool Need(std::size_t n) { return ok = ok && b.size() - pos >= n; }
  bool B() {
    if (!Need(1)) return false;
    Byte v = b[pos++];
    // A Boolean byte other than 0 or 1 is refused, not taken as true.
    if (v > 1) ok = false;
    return v == 1;
  }
  std::int16_t I16(int lo = -32768, int hi = 32767) {
    if (!Need(2)) return 0;
    std::int16_t v = std::int16_t(b[pos] | (b[pos + 1] << 8));
    pos += 2;
    // An out-of-range value is still returned; only ok tells the caller to discard it.
    if (v < lo || v > hi) ok = false;
    return v;
  }
  std::uint32_t U32() {
    if (!Need(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(b[pos + i]) << (8 * i);
    pos += 4;
    return v;
  }
  std::string S(std::size_t max) {
    std::uint32_t n = U32();
    // The length is checked against both max and the bytes left before the string is built, so a
    // corrupt length cannot cause a huge allocation.
    if (n > max || !Need(n)) {
      ok = false;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(b.data() + pos), n);
    pos += n;
    return s;
  }
};
}  // namespace

// The order of these writes is the format: LoadState must read the same fields in the same order
// and widths.
std::vector<Byte> SaveState(const TDrennicState& s) {
  TOut o;
  o.I16(kTypeLibMinor);
  o.I16(kTypeLibMajor);
  o.B(s.AutoIndent); o.U32(s.BackColorSelected); o.I16(s.BorderStyle); o.B(s.CanChangeFile);
  o.B(s.CanChangeFont); o.B(s.DefaultSelection); o.B(s.UnixStyleSave); o.B(s.CurrentWordAsText);
  o.B(s.MultilineItems); o.I16(s.ExtraHorzSpacing); o.I16(s.ExtraVertSpacing); o.S(s.FileMask);
  o.S(s.FileName); o.U32(s.ForeColorSelected); o.B(s.HasFile); o.I16(s.HasMenu); o.B(s.Highlight);
  o.I16(s.InsertMode); o.I16(s.ScrollBars); o.S(s.Syntax); o.I16(s.PaintMode); o.I16(s.TabStopSize);
  o.B(s.ReadOnly); o.I16(s.UndoDepth); o.I16(s.InitializeType); o.I16(s.GroupNumber);
  o.B(s.StartInComments); o.B(s.MacStyleSave); o.B(s.WantTab);
  o.B(s.Enabled); o.U32(s.BackColor); o.U32(s.ForeColor); o.S(s.FontName); o.U32(std::uint32_t(s.FontSize));
  o.B(s.FontBold); o.B(s.FontItalic); o.B(s.FontStrikethru); o.B(s.FontUnderline);
  // The size is taken before U32 appends anything, so the checksum covers the version words and
  // fields but not itself.
  o.U32(Crc32Final(Crc32Update(Crc32Start(), o.b.data(), o.b.size())));
  return o.b;
}

// Accepts only a whole, undamaged state of exactly this version; out is written only on success.
bool LoadState(const std::vector<Byte>& data, TDrennicState& out) {
  // The two version words and the checksum alone take 8 bytes, so the subtractions of 4 below
  // cannot wrap.
  if (data.size() < 8) return false;
  std::uint32_t stored = 0;
  for (int i = 0; i < 4; ++i) stored |= std::uint32_t(data[data.size() - 4 + i]) << (8 * i);
  if (Crc32Final(Crc32Update(Crc32Start(), data.data(), data.size() - 4)) != stored) return false;
  TIn in{data};
  if (in.I16() != kTypeLibMinor || in.I16() != kTypeLibMajor) return false;
  TDrennicState s;
  // Each read is its own statement, which fixes the order. The ranges refuse values the state may
  // not hold, even when the checksum matches.
  s.AutoIndent = in.B(); s.BackColorSelected = in.U32(); s.BorderStyle = in.I16(0, 1); s.CanChangeFile = in.B();
  s.CanChangeFont = in.B(); s.DefaultSelection = in.B(); s.UnixStyleSave = in.B(); s.CurrentWordAsText = in.B();
  s.MultilineItems = in.B(); s.ExtraHorzSpacing = in.I16(0, 3); s.ExtraVertSpacing = in.I16(0, 3);
  s.FileMask = in.S(kMaxStateText); s.FileName = in.S(kMaxStateText); s.ForeColorSelected = in.U32(); s.HasFile = in.B();
  s.HasMenu = in.I16(0, 3); s.Highlight = in.B(); s.InsertMode = in.I16(0, 1); s.ScrollBars = in.I16(0, 3);
  s.Syntax = in.S(kMaxStateText); s.PaintMode = in.I16(0, 2); s.TabStopSize = in.I16(0, 40); s.ReadOnly = in.B();
  s.UndoDepth = in.I16(); s.InitializeType = in.I16(0, 1); s.GroupNumber = in.I16();
  s.StartInComments = in.B(); s.MacStyleSave = in.B(); s.WantTab = in.B();
  s.Enabled = in.B(); s.BackColor = in.U32(); s.ForeColor = in.U32(); s.FontName = in.S(255);
  s.FontSize = std::int32_t(in.U32()); s.FontBold = in.B(); s.FontItalic = in.B(); s.FontStrikethru = in.B();
  s.FontUnderline = in.B();
  // The reader can also see the checksum's 4 bytes, so the position must end exactly before them;
  // fields that run into them, or leave bytes over, are refused.
  if (!in.ok || in.pos != data.size() - 4) return false;
  out = s;
  return true;
}

}  // namespace drennic
