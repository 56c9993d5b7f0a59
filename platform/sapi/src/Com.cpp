// The speech identifiers, the registration of the speech classes with the component object
// core and the dialog hook of the engines.
#include <sapi/Speech.h>

#include <rtl/Exceptions.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace sapi::detail {
// Ties the speech platform to the component object core: it defines the class and interface
// identifiers, hands the core a callback that registers the speech classes, and passes engine
// dialogs on to a hook the program can install. The callback is handed over during static
// initialisation, so no explicit call is needed. The hook is the one piece of mutable state here;
// setting it and showing a dialog both go through hookLock.
void EnsureSpeechClasses();
}

namespace {
// The speech classes register themselves on the first class look-up.
[[maybe_unused]] const bool speechProvider = (CoAddClassProvider(&sapi::detail::EnsureSpeechClasses), true);
}  // namespace

namespace {
std::mutex hookLock;
sapi::TDialogHook dialogHook;
}  // namespace

// Replaces any earlier hook. Passing an empty function puts ShowEngineDialog back to answering
// S_FALSE.
void sapi::SetDialogHook(TDialogHook hook) {
  std::lock_guard<std::mutex> l(hookLock);
  dialogHook = std::move(hook);
}

HRESULT sapi::ShowEngineDialog(const std::string& engine, const std::string& dialog, HWND parent, const char* title) {
  // The hook is copied under the lock and called after the lock is released. A dialog can stay
  // open for long, and a hook may itself call SetDialogHook, which would deadlock on this
  // non-recursive mutex.
  TDialogHook hook;
  {
    std::lock_guard<std::mutex> l(hookLock);
    hook = dialogHook;
  }
  // S_FALSE is a success code, so a caller testing with SUCCEEDED does not take the absent dialog
  // for an error.
  if (!hook) return S_FALSE;  // headless: not shown
  return hook(engine, dialog, parent, title ? title : "");
}

// ---- Identifiers. The speech platform's identifiers share one tail; Data1 tells them apart.
#define SAPI_GUID(name, d1) const GUID name = {d1, 0xC743, 0x11CD, {0x80, 0xE5, 0x00, 0xAA, 0x00, 0x3E, 0x4B, 0x50}};
// This line yields {D67C0280-C743-11CD-80E5-00AA003E4B50}. A new entry needs a Data1 not yet used
// in the list, or two identifiers compare equal.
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
