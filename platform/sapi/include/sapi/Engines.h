// The engines installed on this platform. The enumerators (CLSID_TTSEnumerator,
// CLSID_SREnumerator) list the modes of the installed engines; with none installed the
// enumerator's class is not registered (REGDB_E_CLASSNOTREG). By default espeak-ng
// (synthesis) and pocketsphinx (recognition) are installed where their data is present; tests
// replace them with the scriptable engine.
#pragma once
#include <sapi/Speech.h>

#include <memory>
#include <vector>

namespace sapi {
class TTTSProvider {
public:
  virtual ~TTTSProvider() = default;
  virtual std::vector<TTSMODEINFO> Modes() = 0;
  // An error the enumerator's Next answers instead of a record (S_OK: none).
  virtual HRESULT EnumError() { return S_OK; }
  // Creates the engine of a mode on an audio destination (the IAudioDest of CLSID_MMAudioDest).
  virtual HRESULT Select(const GUID& mode, IUnknown* audio, ITTSCentral** central) = 0;
};
class TSRProvider {
public:
  virtual ~TSRProvider() = default;
  virtual std::vector<SRMODEINFO> Modes() = 0;
  virtual HRESULT EnumError() { return S_OK; }
  virtual HRESULT Select(const GUID& mode, IUnknown* audio, ISRCentral** central) = 0;
};

void SetTTSProviders(std::vector<std::shared_ptr<TTTSProvider>> providers);
void SetSRProviders(std::vector<std::shared_ptr<TSRProvider>> providers);
// Back to the default engines.
void ResetEngines();
// The real engines; nullptr when the library or its data is missing.
std::shared_ptr<TTTSProvider> EspeakProvider();
std::shared_ptr<TSRProvider> PocketsphinxProvider();

// Delivers the audio heard on the input devices of active recognition engines to them, on the
// calling thread: the engines raise their notifications from inside this call. An
// application's message loop calls it when idle. Returns the number of samples processed.
long ProcessSpeechInput();
}  // namespace sapi
