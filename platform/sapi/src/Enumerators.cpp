// The engine enumerators and finders (CLSID_TTSEnumerator, CLSID_SREnumerator) over the
// installed engines, and the class registrations of the speech platform.
#include "Internal.h"
#include "AudioObjects.h"

#include <cstring>
#include <map>
#include <mutex>

namespace sapi {
namespace {
// Keeps the lists of installed speech engines and exposes them as enumerator and finder objects,
// along with the class factories, the input processors and small helpers the engines share. A
// factory fills the default providers on first need, then builds an enumerator that takes its own
// snapshot of the providers' modes, so later changes to the lists do not reach it. Selecting a
// mode goes back to the provider that listed it. engineLock guards the provider lists and
// inputLock guards the processors.
std::mutex engineLock;
// One flag covers both lists: setting either list by hand also stops the defaults of the other
// from being chosen afterwards.
bool defaultsChosen = false;
std::vector<std::shared_ptr<TTTSProvider>> ttsProviders;
std::vector<std::shared_ptr<TSRProvider>> srProviders;

// The caller holds engineLock. The flag is set before the providers are asked, so an engine that
// is not available is not tried again until ResetEngines.
void ChooseDefaults() {
  if (defaultsChosen) return;
  defaultsChosen = true;
  if (auto p = EspeakProvider()) ttsProviders.push_back(p);
  if (auto p = PocketsphinxProvider()) srProviders.push_back(p);
}

// Adds up the weights of the criteria that match; a weight of zero leaves its criterion out. With
// dwLanguage 4 and dwModeID 2, a mode matching only the language scores 4, and one matching both
// scores 6. The name comparisons stop at the array size, so a field without a terminator is not
// overrun.
template <class Info, class Rank>
int Score(const Info& mode, const Info* want, const Rank* rank) {
  if (!want || !rank) return 0;
  int s = 0;
  if (rank->dwEngineID && mode.gEngineID == want->gEngineID) s += static_cast<int>(rank->dwEngineID);
  if (rank->dwModeID && mode.gModeID == want->gModeID) s += static_cast<int>(rank->dwModeID);
  if (rank->dwModeName && std::strncmp(mode.szModeName, want->szModeName, sizeof mode.szModeName) == 0)
    s += static_cast<int>(rank->dwModeName);
  if (rank->dwMfgName && std::strncmp(mode.szMfgName, want->szMfgName, sizeof mode.szMfgName) == 0)
    s += static_cast<int>(rank->dwMfgName);
  if (rank->dwProductName && std::strncmp(mode.szProductName, want->szProductName, sizeof mode.szProductName) == 0)
    s += static_cast<int>(rank->dwProductName);
  if (rank->dwLanguage && mode.language.LanguageID == want->language.LanguageID) s += static_cast<int>(rank->dwLanguage);
  return s;
}

// One enumerator class for both kinds.
template <class Info, class Rank, class Enum, class Finder, class Central, class Provider>
class TEnumerator : public TRefCounted, public Enum, public Finder {
public:
  TEnumerator(std::vector<std::shared_ptr<Provider>> providers, const IID& enumIid, const IID& findIid)
      : providers_(std::move(providers)), enumIid_(enumIid), findIid_(findIid) {
    for (auto& p : providers_) {
      for (const Info& m : p->Modes()) modes_.push_back({m, p});
      // The first provider error is kept; later ones do not replace it. Only Next reports it,
      // while Find and Select still work on the modes that were collected.
      if (FAILED(p->EnumError()) && SUCCEEDED(enumError_)) enumError_ = p->EnumError();
    }
  }
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Both bases lead to IUnknown, so it is answered through Enum each time: COM compares IUnknown
    // pointers to decide whether two interfaces belong to one object.
    if (iid == IID_IUnknown || iid == enumIid_) *object = static_cast<Enum*>(this);
    else if (iid == findIid_) *object = static_cast<Finder*>(this);
    else return E_NOINTERFACE;
    AddRefImpl();
    return S_OK;
  }
  ULONG AddRef() override { return AddRefImpl(); }
  ULONG Release() override { return ReleaseImpl(); }
  HRESULT Next(ULONG count, Info* modes, ULONG* fetched) override {
    if (FAILED(enumError_)) {
      if (fetched) *fetched = 0;
      return enumError_;
    }
    ULONG n = 0;
    while (n < count && pos_ < modes_.size()) modes[n++] = modes_[pos_++].Mode;
    if (fetched) *fetched = n;
    // S_FALSE tells of a short read. With three modes, Next(2) gives two and S_OK, and the
    // following Next(2) gives one and S_FALSE.
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    // Stops at the end of the list, so Next can rely on pos_ never exceeding the size.
    pos_ = std::min<std::size_t>(modes_.size(), pos_ + count);
    return S_OK;
  }
  HRESULT Reset() override {
    pos_ = 0;
    return S_OK;
  }
  HRESULT Select(const GUID& modeId, Central** central, IUnknown* audio) override {
    if (!central) return E_POINTER;
    *central = nullptr;
    for (auto& m : modes_)
      if (m.Mode.gModeID == modeId) return m.Owner->Select(modeId, audio, central);
    return static_cast<HRESULT>(0x80040000);  // invalid mode
  }
  HRESULT Find(const Info* want, const Rank* rank, Info* found) override {
    if (!found) return E_POINTER;
    if (modes_.empty()) return E_FAIL;
    std::size_t best = 0;
    // Starting below zero makes the first mode win even when nothing matches, and the strict
    // comparison keeps the earlier mode on a tie. Without want or rank, Find therefore returns the
    // first mode.
    int bestScore = -1;
    for (std::size_t i = 0; i < modes_.size(); ++i) {
      int s = Score(modes_[i].Mode, want, rank);
      if (s > bestScore) {
        bestScore = s;
        best = i;
      }
    }
    *found = modes_[best].Mode;
    return S_OK;
  }
private:
  struct TEntry {
    // The entry pairs a mode with the provider that must create it, which Select relies on.
    Info Mode;
    std::shared_ptr<Provider> Owner;
  };
  std::vector<std::shared_ptr<Provider>> providers_;
  std::vector<TEntry> modes_;
  std::size_t pos_ = 0;
  IID enumIid_, findIid_;
  HRESULT enumError_ = S_OK;
};

using TTTSEnumerator = TEnumerator<TTSMODEINFO, TTSMODEINFORANK, ITTSEnum, ITTSFind, ITTSCentral, TTTSProvider>;
using TSREnumerator = TEnumerator<SRMODEINFO, SRMODEINFORANK, ISREnum, ISRFind, ISRCentral, TSRProvider>;

std::mutex inputLock;
std::map<int, std::function<long()>> inputs;
// Numbers count upwards and are not handed out again after a removal, so an old id cannot remove a
// newer processor.
int nextInput = 1;
}  // namespace

void SetTTSProviders(std::vector<std::shared_ptr<TTTSProvider>> providers) {
  std::lock_guard<std::mutex> l(engineLock);
  defaultsChosen = true;
  ttsProviders = std::move(providers);
}

void SetSRProviders(std::vector<std::shared_ptr<TSRProvider>> providers) {
  std::lock_guard<std::mutex> l(engineLock);
  defaultsChosen = true;
  srProviders = std::move(providers);
}

void ResetEngines() {
  std::lock_guard<std::mutex> l(engineLock);
  defaultsChosen = false;
  ttsProviders.clear();
  srProviders.clear();
}

long ProcessSpeechInput() {
  // The processors run from a copy, outside inputLock, so they may add or remove processors
  // themselves. One removed during the pass may still be called from the copy.
  std::vector<std::function<long()>> pending;
  {
    std::lock_guard<std::mutex> l(inputLock);
    for (auto& [id, f] : inputs) pending.push_back(f);
  }
  long total = 0;
  for (auto& f : pending) total += f();
  return total;
}

namespace detail {
int AddInputProcessor(std::function<long()> processor) {
  std::lock_guard<std::mutex> l(inputLock);
  inputs[nextInput] = std::move(processor);
  return nextInput++;
}

void RemoveInputProcessor(int id) {
  std::lock_guard<std::mutex> l(inputLock);
  inputs.erase(id);
}

void EnsureSpeechClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    CoRegisterClass(CLSID_TTSEnumerator, []() -> IUnknown* {
      // The factory runs at each object creation, not at registration. The enumerator's
      // constructor calls Modes() with engineLock held, so a provider must not call
      // SetTTSProviders, SetSRProviders or ResetEngines from there.
      std::lock_guard<std::mutex> l(engineLock);
      ChooseDefaults();
      if (ttsProviders.empty()) return nullptr;
      return static_cast<ITTSEnum*>(new TTTSEnumerator(ttsProviders, IID_ITTSEnum, IID_ITTSFind));
    });
    CoRegisterClass(CLSID_SREnumerator, []() -> IUnknown* {
      std::lock_guard<std::mutex> l(engineLock);
      ChooseDefaults();
      if (srProviders.empty()) return nullptr;
      return static_cast<ISREnum*>(new TSREnumerator(srProviders, IID_ISREnum, IID_ISRFind));
    });
    CoRegisterClass(CLSID_MMAudioDest, []() -> IUnknown* { return static_cast<IAudio*>(new TAudioDest()); });
    CoRegisterClass(CLSID_MMAudioSource, []() -> IUnknown* { return static_cast<IAudio*>(new TAudioSource()); });
  });
}

// Cuts the name to size - 1 bytes and zeroes the rest, so the result is terminated: "abcdef" into
// 4 bytes gives "abc". The size must be at least 1, or size - 1 wraps around.
void CopyName(char* to, std::size_t size, const std::string& from) {
  std::memset(to, 0, size);
  std::memcpy(to, from.data(), std::min(size - 1, from.size()));
}

HRESULT FileTimeOf(QWORD base, const QWORD* stamp, FILETIME* ft) {
  if (!stamp || !ft) return E_POINTER;
  QWORD v = base + *stamp;
  ft->dwLowDateTime = static_cast<DWORD>(v);
  ft->dwHighDateTime = static_cast<DWORD>(v >> 32);
  return S_OK;
}

// Builds a total size followed by one record per word: record size, word number from 1, then the
// zero-padded text. An empty list gives just the four-byte total, holding 4.
std::string PhraseBlock(const std::vector<std::string>& words) {
  std::string block(4, '\0');
  DWORD num = 1;
  for (const std::string& w : words) {
    // Room for the terminator, rounded up to a multiple of four: "hello" takes 8 bytes and its
    // record 16, "hi" takes 4 and its record 12, so the block of both is 32 bytes.
    DWORD n = static_cast<DWORD>((w.size() + 1 + 3) & ~3u);
    std::string rec(8 + n, '\0');
    DWORD size = 8 + n;
    std::memcpy(&rec[0], &size, 4);
    std::memcpy(&rec[4], &num, 4);
    std::memcpy(&rec[8], w.data(), w.size());
    block += rec;
    ++num;
  }
  DWORD total = static_cast<DWORD>(block.size());
  std::memcpy(&block[0], &total, 4);
  return block;
}

QWORD FileTimeNow() {
  // 100-ns units since 1601-01-01 of the platform clock's current time.
  auto now = std::chrono::system_clock::now().time_since_epoch();
  QWORD units = static_cast<QWORD>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) * 10;
  // The constant is the distance from 1601-01-01 to 1970-01-01, where the system clock's count
  // begins.
  return units + 116444736000000000ull;
}
}  // namespace detail
}  // namespace sapi
