// Shared parts of the DRENNIC tests: the control is registered with the regsvr tool in a
// temporary registry store and created by its ProgID, in a container window with a client
// site whose user mode the test sets; an event sink records events; a logging class procedure
// on "Quillet32" records what the control sends its edit window.
#pragma once
#include <drennic/Drennic.h>
#include <ole/Control.h>
#include <quillet/Quillet.h>
#include <rtl/Library.h>
#include <testing/TempRoot.h>
#include <win/Messages.h>
#include <win/Window.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace drennic_test {
using testing_support::RunCommand;

// One message as it reached the window procedure. lp is the raw value, so a pointer in it must not
// be followed later; the bytes of QM_SETSYNTAX are copied into SyntaxLog for that reason.
struct TLogged {
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};
// Messages the edit windows' class procedure received (0x400 to 0x44F, WM_COMMAND, WM_CLEAR,
// WM_RBUTTONDOWN), with the pairs of 0x41C copied.
inline std::vector<TLogged>& Log() {
  static std::vector<TLogged> log;
  return log;
}
// One entry for each QM_SETSYNTAX, in the order received. Create empties Log but not this list, so
// a test clears it before counting.
inline std::vector<std::vector<Byte>>& SyntaxLog() {
  static std::vector<std::vector<Byte>> log;
  return log;
}

// Reaches the class procedure through a short-lived probe window and puts the logger in its place.
// Windows of the class created afterwards start with the logger, so this has to run before the
// first control is activated. The change lasts for the process, so later tests skip it.
inline void InstallLogger() {
  static bool done = false;
  if (done) return;
  done = true;
  ASSERT_NE(LoadLibrary("QUILLET32.DLL"), nullptr) << "libquillet32.so beside the test";
  HWND probe = CreateWindow(quillet::kEditClass, "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(probe, nullptr);
  static WNDPROC original = WNDPROC(GetClassLong(probe, GCL_WNDPROC));
  static WNDPROC logger = MakeWndProc([](HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if ((m >= 0x400 && m < 0x450) || m == WM_COMMAND || m == WM_CLEAR || m == WM_RBUTTONDOWN) {
      Log().push_back({m, wp, lp});
      if (m == quillet::QM_SETSYNTAX) {
        // wp counts pairs, not bytes: a wp of 2 copies 4 bytes. The sender need keep its buffer
        // only until the message returns.
        const Byte* p = reinterpret_cast<const Byte*>(lp);
        SyntaxLog().emplace_back(p, p + 2 * wp);
      }
    }
    // The message goes on after it is recorded, so the edit window still does its work; messages
    // sent while it handles this one are logged after it.
    return CallWindowProc(original, w, m, wp, lp);
  });
  SetClassLong(probe, GCL_WNDPROC, LONG_PTR(logger));
  DestroyWindow(probe);
}

// The default range leaves out WM_COMMAND, WM_CLEAR and WM_RBUTTONDOWN, whose numbers lie below
// 0x400; a test that wants those reads Log itself.
inline std::vector<UINT> Messages(UINT from = 0x400, UINT to = 0x44F) {
  std::vector<UINT> r;
  for (const auto& l : Log())
    if (l.msg >= from && l.msg <= to) r.push_back(l.msg);
  return r;
}

class TSite : public ole::TRefCounted, public IOleClientSite {
public:
  OLE_IUNKNOWN_IMPL
  HRESULT GetContainerWindow(HWND* w) override {
    *w = container;
    return S_OK;
  }
  // User mode is the one ambient property answered here. Changing userMode tells a live control
  // nothing: the test also has to call OnAmbientPropertyChange.
  HRESULT GetAmbientProperty(DISPID id, VARIANT* v) override {
    if (id != DISPID_AMBIENT_USERMODE) return DISP_E_MEMBERNOTFOUND;
    *v = ole::MakeBool(userMode);
    return S_OK;
  }
  HRESULT OnMenuForMerging(void* menu) override {
    ++mergeOffers;
    mergedMenu = menu;
    return S_OK;
  }
  HWND container = nullptr;
  bool userMode = true;
  int mergeOffers = 0;
  void* mergedMenu = nullptr;
private:
  void* QueryInterfaceImpl(const IID& iid) {
    if (iid == IID_IUnknown || iid == IID_IOleClientSite) return static_cast<IOleClientSite*>(this);
    return nullptr;
  }
};

// Records events; a handler may answer through by-reference arguments (natural order).
class TSink : public ole::TRefCounted, public IDispatch {
public:
  OLE_IUNKNOWN_IMPL
  HRESULT GetTypeInfoCount(unsigned* n) override { *n = 0; return S_OK; }
  HRESULT GetTypeInfo(unsigned, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const IID&, const std::string*, unsigned, LCID, DISPID*) override { return E_NOTIMPL; }
  // Records the event before calling the handler registered for it, so a handler that calls Count
  // already sees the event it is answering.
  HRESULT Invoke(DISPID id, const IID&, LCID, Word, DISPPARAMS* p, VARIANT*, EXCEPINFO*, unsigned*) override {
    fired.push_back(id);
    std::vector<VARIANT*> args;
    // rgvarg holds the arguments last to first, so with three of them slots 2, 1, 0 become args[0]
    // to args[2]. Pointers are kept, not copies, which lets a handler write through a by-reference
    // argument.
    for (unsigned i = p->cArgs; i > 0; --i) args.push_back(&p->rgvarg[i - 1]);
    if (id == drennic::EVENT_Error) {
      std::int32_t sc = 0;
      ole::ReadI4(*args[2], sc);
      errors.push_back(sc);
    }
    auto it = handlers.find(id);
    if (it != handlers.end()) it->second(args);
    return S_OK;
  }
  std::vector<DISPID> fired;
  std::vector<std::int32_t> errors;
  std::map<DISPID, std::function<void(std::vector<VARIANT*>&)>> handlers;
  std::size_t Count(DISPID id) const { return std::size_t(std::count(fired.begin(), fired.end(), id)); }
private:
  void* QueryInterfaceImpl(const IID& iid) {
    if (iid == IID_IUnknown || iid == IID_IDispatch) return static_cast<IDispatch*>(this);
    return nullptr;
  }
};

// The container's window reflects the control-colour messages of its children to them, as
// containers of controls do.
inline LRESULT ContainerProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  // Only colour messages about a direct child go back to it, and the child's answer is returned as
  // this window's own.
  if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC && lp && GetParent(HWND(lp)) == w)
    return SendMessage(HWND(lp), OCM__BASE + msg, wp, lp);
  return DefWindowProc(w, msg, wp, lp);
}

class DrennicTest : public ::testing::Test {
protected:
  void SetUp() override {
    int status = 0;
    std::string out = RunCommand(Regsvr() + " " + LibraryFile() + " 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
    InstallLogger();
    WNDCLASS wc{};
    wc.lpfnWndProc = ContainerProc;
    wc.lpszClassName = "DrennicTestContainer";
    RegisterClass(&wc);
    site_->container = CreateWindow("DrennicTestContainer", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480,
                                    nullptr, nullptr, nullptr, nullptr);
  }
  // Controls go first, while the container window still exists. The last Release gives up the
  // reference the fixture has held since new.
  void TearDown() override {
    controls_.clear();
    sinks_.clear();
    if (site_->container) DestroyWindow(site_->container);
    site_->Release();
  }
  static std::string Regsvr() { return std::string(TEST_BINARY_DIR) + "/regsvr"; }
  static std::string LibraryFile() { return std::string(TEST_BINARY_DIR) + "/DRENNIC.DLL"; }

  // A control created by ProgID, its design-time properties set first, then activated.
  ComPtr<IDispatch> Create(const std::function<void(IDispatch*)>& before = nullptr, bool userMode = true) {
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID("DRENNIC.Ctrl.1", clsid), S_OK);
    ComPtr<IDispatch> d;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, d.PutVoid()), S_OK);
    if (!d) return d;
    auto obj = QueryAs<IOleObject>(d.Get(), IID_IOleObject);
    // The site reports design mode while the before callback runs, so properties that can be set
    // only at design time are accepted. The mode asked for is put in place just ahead of
    // activation. The site is shared, so it then holds for earlier controls too.
    site_->userMode = false;
    obj->SetClientSite(site_);
    auto* sink = new TSink();
    auto cpc = QueryAs<IConnectionPointContainer>(d.Get(), IID_IConnectionPointContainer);
    ComPtr<IConnectionPoint> cp;
    cpc->FindConnectionPoint(drennic::DIID_DDrennicEvents, cp.Put());
    DWORD cookie = 0;
    cp->Advise(static_cast<IDispatch*>(sink), &cookie);
    // Listed before the callback runs, so the callback can already reach the sink through Sink,
    // and events fired during activation are recorded.
    sinks_.push_back(ComPtr<TSink>::Attach(sink));
    if (before) before(d.Get());
    site_->userMode = userMode;
    Log().clear();
    std::int32_t rect[4] = {10, 10, 410, 310};
    EXPECT_EQ(obj->DoVerb(OLEIVERB_INPLACEACTIVATE, site_->container, rect), S_OK);
    // Keeps the control alive until TearDown even when the caller's pointer is gone; a test about
    // unloading must clear the list.
    controls_.push_back(d);
    return d;
  }
  TSink& Sink(std::size_t i = 0) { return *sinks_.at(i).Get(); }

  static DISPID Id(IDispatch* d, const std::string& name) {
    DISPID id = 0;
    EXPECT_EQ(d->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id), S_OK) << name;
    return id;
  }
  // Clears v whatever the outcome, so a caller can pass a fresh MakeBstr. scode receives 0 when no
  // exception information was filled in.
  static HRESULT Put(IDispatch* d, const std::string& name, VARIANT v, SCODE* scode = nullptr) {
    EXCEPINFO e{};
    HRESULT hr = ole::PutProperty(d, Id(d, name), v, &e);
    if (scode) *scode = e.scode;
    ClearExcepInfo(&e);
    VariantClear(&v);
    return hr;
  }
  // A caller that passes hr takes on checking the result; without it a failed read counts as a
  // test failure.
  static std::int32_t GetI4(IDispatch* d, const std::string& name, HRESULT* hr = nullptr, SCODE* scode = nullptr) {
    VARIANT v;
    VariantInit(&v);
    EXCEPINFO e{};
    HRESULT r = ole::GetProperty(d, Id(d, name), &v, &e);
    if (hr) *hr = r;
    else EXPECT_EQ(r, S_OK) << name;
    if (scode) *scode = e.scode;
    ClearExcepInfo(&e);
    std::int32_t n = 0;
    ole::ReadI4(v, n);
    VariantClear(&v);
    return n;
  }
  static std::string GetStr(IDispatch* d, const std::string& name) {
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(ole::GetProperty(d, Id(d, name), &v), S_OK) << name;
    std::string s;
    ole::ReadString(v, s);
    VariantClear(&v);
    return s;
  }
  static VARIANT Call(IDispatch* d, const std::string& name, std::vector<VARIANT> args = {}) {
    VARIANT r;
    VariantInit(&r);
    EXPECT_EQ(ole::CallMethod(d, Id(d, name), args, &r), S_OK) << name;
    for (auto& a : args) VariantClear(&a);
    return r;
  }
  static std::int32_t CallI4(IDispatch* d, const std::string& name, std::vector<VARIANT> args = {}) {
    VARIANT r = Call(d, name, std::move(args));
    std::int32_t n = 0;
    ole::ReadI4(r, n);
    return n;
  }
  static std::string CallStr(IDispatch* d, const std::string& name, std::vector<VARIANT> args = {}) {
    VARIANT r = Call(d, name, std::move(args));
    std::string s;
    ole::ReadString(r, s);
    VariantClear(&r);
    return s;
  }
  // hWnd is a signed 32-bit property. Going through uint32 widens it with zeros: 0x80000001 does
  // not become 0xFFFFFFFF80000001.
  static HWND WindowOf(IDispatch* d) { return reinterpret_cast<HWND>(std::uintptr_t(std::uint32_t(GetI4(d, "hWnd")))); }

  testing_support::TempRoot root_{"drennic"};
  TSite* site_ = new TSite();
  std::vector<ComPtr<IDispatch>> controls_;
  std::vector<ComPtr<TSink>> sinks_;
};
}  // namespace drennic_test
