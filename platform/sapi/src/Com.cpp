// The component object core: identifiers, class creation by identifier, the task allocator
// and the dialog hook of the engines.
#include <sapi/Speech.h>

#include <rtl/Exceptions.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

bool GUID::operator==(const GUID& o) const { return std::memcmp(this, &o, sizeof(GUID)) == 0; }
const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

std::string GUIDToString(const GUID& g) {
  char b[40];
  std::snprintf(b, sizeof b, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5],
                g.Data4[6], g.Data4[7]);
  return b;
}

HRESULT OleCheck(HRESULT hr) {
  if (FAILED(hr)) {
    char b[64];
    std::snprintf(b, sizeof b, "OLE error %08X", static_cast<unsigned>(hr));
    throw EOleSysError(b, hr);
  }
  return hr;
}

namespace {
struct TClassKey {
  GUID g;
  bool operator<(const TClassKey& o) const { return std::memcmp(&g, &o.g, sizeof(GUID)) < 0; }
};
std::mutex& ClassLock() {
  static std::mutex m;
  return m;
}
std::map<TClassKey, TClassFactoryFunc>& Classes() {
  static std::map<TClassKey, TClassFactoryFunc> m;
  return m;
}
std::atomic<long> taskBlocks{0};
}  // namespace

void CoRegisterClass(const CLSID& clsid, TClassFactoryFunc factory) {
  std::lock_guard<std::mutex> l(ClassLock());
  Classes()[TClassKey{clsid}] = std::move(factory);
}

void CoUnregisterClass(const CLSID& clsid) {
  std::lock_guard<std::mutex> l(ClassLock());
  Classes().erase(TClassKey{clsid});
}

namespace sapi::detail {
void EnsureSpeechClasses();
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD, const IID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return static_cast<HRESULT>(0x80040110);  // CLASS_E_NOAGGREGATION
  sapi::detail::EnsureSpeechClasses();
  TClassFactoryFunc factory;
  {
    std::lock_guard<std::mutex> l(ClassLock());
    auto it = Classes().find(TClassKey{clsid});
    if (it == Classes().end()) return REGDB_E_CLASSNOTREG;
    factory = it->second;
  }
  IUnknown* unk = factory();
  if (!unk) return REGDB_E_CLASSNOTREG;  // the class's server has nothing to offer
  HRESULT hr = unk->QueryInterface(iid, object);
  unk->Release();
  return hr;
}

HRESULT CoInitialize(void*) { return S_OK; }
void CoUninitialize() {}

void* CoTaskMemAlloc(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (p) ++taskBlocks;
  return p;
}

void CoTaskMemFree(void* block) {
  if (!block) return;
  --taskBlocks;
  std::free(block);
}

long sapi::TaskMemOutstanding() { return taskBlocks.load(); }

namespace {
std::mutex hookLock;
sapi::TDialogHook dialogHook;
}  // namespace

void sapi::SetDialogHook(TDialogHook hook) {
  std::lock_guard<std::mutex> l(hookLock);
  dialogHook = std::move(hook);
}

HRESULT sapi::ShowEngineDialog(const std::string& engine, const std::string& dialog, HWND parent, const char* title) {
  TDialogHook hook;
  {
    std::lock_guard<std::mutex> l(hookLock);
    hook = dialogHook;
  }
  if (!hook) return S_FALSE;  // headless: not shown
  return hook(engine, dialog, parent, title ? title : "");
}

// ---- Identifiers. The speech platform's identifiers share one tail; Data1 tells them apart.
#define SAPI_GUID(name, d1) const GUID name = {d1, 0xC743, 0x11CD, {0x80, 0xE5, 0x00, 0xAA, 0x00, 0x3E, 0x4B, 0x50}};
SAPI_GUID(CLSID_TTSEnumerator, 0xD67C0280)
SAPI_GUID(CLSID_SREnumerator, 0xE02D16C0)
SAPI_GUID(CLSID_MMAudioDest, 0xCB96B400)
SAPI_GUID(CLSID_MMAudioSource, 0xD24FE500)
SAPI_GUID(CLSID_VCmd, 0x6D40D820)
SAPI_GUID(CLSID_VTxt, 0xF1DC95A0)
SAPI_GUID(CLSID_SRShare, 0x89F70C30)
SAPI_GUID(IID_IAudio, 0xF546B340)
SAPI_GUID(IID_IAudioDest, 0x2EC34DA0)
SAPI_GUID(IID_IAudioDestNotifySink, 0xACB08C00)
SAPI_GUID(IID_IAudioMultiMediaDevice, 0xB68AD320)
SAPI_GUID(IID_IAudioSource, 0xBC06A220)
SAPI_GUID(IID_IAudioSourceNotifySink, 0xC0BD9A80)
SAPI_GUID(IID_ILexPronounce, 0x090CD9A2)
SAPI_GUID(IID_ISRAttributes, 0x68A33AA0)
SAPI_GUID(IID_ISRCentral, 0xB9BD3860)
SAPI_GUID(IID_ISRDialogs, 0xBCFB4C60)
SAPI_GUID(IID_ISREnum, 0xBFF9E900)
SAPI_GUID(IID_ISRFind, 0xC2835060)
SAPI_GUID(IID_ISRGramCFG, 0xECC0B180)
SAPI_GUID(IID_ISRGramCommon, 0xE8C3E160)
SAPI_GUID(IID_ISRGramDictation, 0x090CD9A3)
SAPI_GUID(IID_ISRGramInsertionGUI, 0x090CD9A4)
SAPI_GUID(IID_ISRGramNotifySink, 0xF106BFA0)
SAPI_GUID(IID_ISRNotifySink, 0x090CD9B0)
SAPI_GUID(IID_ISRResAudio, 0x38CE1E20)
SAPI_GUID(IID_ISRResBasic, 0x533D3E20)
SAPI_GUID(IID_ISRResCorrection, 0x090CD9A5)
SAPI_GUID(IID_ISRResEval, 0x90D3BB80)
SAPI_GUID(IID_ISRResGraph, 0x090CD9AA)
SAPI_GUID(IID_ISRResMemory, 0x090CD9A8)
SAPI_GUID(IID_ISRResMerge, 0x090CD9A9)
SAPI_GUID(IID_ISRResModifyGUI, 0x090CD9A6)
SAPI_GUID(IID_ISRResSpeaker, 0x090CD9AB)
SAPI_GUID(IID_ISRSpeaker, 0x090CD9AC)
SAPI_GUID(IID_ITTSAttributes, 0x1287A280)
SAPI_GUID(IID_ITTSBufNotifySink, 0xE4963D40)
SAPI_GUID(IID_ITTSCentral, 0x28016060)
SAPI_GUID(IID_ITTSDialogs, 0x47F59D00)
SAPI_GUID(IID_ITTSEnum, 0x6B837B20)
SAPI_GUID(IID_ITTSFind, 0x7AA42960)
SAPI_GUID(IID_ITTSNotifySink, 0x05EB6C60)
SAPI_GUID(IID_IVCmdAttributes, 0xE5F24680)
SAPI_GUID(IID_IVCmdDialogs, 0xEE39B8A0)
SAPI_GUID(IID_IVCmdEnum, 0xD3CC0820)
SAPI_GUID(IID_IVCmdMenu, 0xDAE29B60)
SAPI_GUID(IID_IVCmdNotifySink, 0xCCFD7A60)
SAPI_GUID(IID_IVTxtAttributes, 0x6A8D6140)
SAPI_GUID(IID_IVTxtDialogs, 0xD9E2B3C0)
SAPI_GUID(IID_IVTxtNotifySink, 0xFD3A2430)
SAPI_GUID(IID_IVoiceCmd, 0x8EF40780)
SAPI_GUID(IID_IVoiceText, 0xC4FE8740)
SAPI_GUID(IID_IEnumSRShare, 0xE97F05C0)
