// The scriptable engine: a text-to-speech and a recognition engine whose answers a test sets
// (modes, attribute ranges and unsupported attributes, lexicon error codes, speaker lists,
// a missing default rule, buffers too small, failing registration) and which records every
// call it receives, so a test can check how a component reacts to particular engine answers.
#pragma once
#include <sapi/Engines.h>

#include <map>
#include <string>
#include <vector>

namespace sapi {

struct TScriptAttribute {
  bool Supported = true;   // false: Set answers E_NOTIMPL (Get still answers)
  DWORD Value = 0;
  DWORD Min = 0;
  DWORD Max = 0xFFFFFFFFu;  // Set clamps into Min..Max
  HRESULT SetError = S_OK;  // answered by Set when not S_OK (after the supported test)
  std::string Text;         // for the string attributes (Microphone, Speaker)
};

class TScript {
public:
  TScript();
  std::vector<TTSMODEINFO> TTSModes;
  std::vector<SRMODEINFO> SRModes;
  // Attributes by name: text to speech "Pitch", "RealTime", "Speed", "Volume"; recognition
  // "AutoGainEnable", "Echo", "EnergyFloor", "Microphone", "RealTime", "Speaker",
  // "TimeOutComplete", "TimeOutIncomplete", "Threshold".
  std::map<std::string, TScriptAttribute> TTSAttributes, SRAttributes;
  HRESULT LexiconError = S_OK;        // answered by every lexicon call when set
  bool LexiconOffered = true;         // false: ILexPronounce is not offered
  bool SpeakerOffered = true;         // false: ISRSpeaker is not offered
  bool AttributesOffered = true;
  bool DialogsOffered = true;
  HRESULT RegisterError = S_OK;       // answered by Register
  HRESULT SelectError = S_OK;         // answered by Select
  HRESULT TextDataError = S_OK;
  HRESULT PhonemeError = S_OK;
  HRESULT ToFileTimeError = S_OK;
  bool ToFileTimeLeavesZero = false;
  std::string SpeakerBlock;           // what ISRSpeaker.Enum returns, bytes as they are
  bool NoDefaultRule = false;         // Activate with an empty rule answers 0x80040417
  std::string ArchiveData = "ARCHIVE";  // Archive answers 0x80040201 with its size for small buffers
  HRESULT DictationError = E_NOTIMPL; // answered by Context, Hint and Words
  HRESULT TrainDlgResult = E_NOTIMPL;
  HRESULT TrainQueryResult = E_NOTIMPL;
  std::vector<std::string> TrainPhrases;  // TrainPhrase answers these (E_NOTIMPL when empty)
  bool InsertionGUIOffered = false;
  HRESULT ListQueryResult = S_OK;
  std::map<std::string, std::string> Lists;  // ListGet answers the block stored for the name
  QWORD Position = 0;
  HRESULT EnumError = S_OK;           // answered by the enumerator's Next when set

  // Calls received, one line each ("PitchSet 100", "TextData 0 hello", ...).
  std::vector<std::string> Calls;
  bool Called(const std::string& prefix) const;
  int CountCalls(const std::string& prefix) const;
  // The grammar data of the last GrammarLoad, and its format.
  std::string LastGrammar;
  SRGRMFMT LastFormat = 0;
  int Engines = 0;  // engines alive

  // Raises the notifications of the most recently loaded grammar / active engine.
  void FirePhraseFinish(const std::vector<std::string>& words, DWORD flags = 3);
  void FireSRSound(QWORD begin, QWORD end);
  void FireTTSVisual(const TTSMOUTH& mouth);
  void FireTTSAttribChanged(DWORD attribute);

  // Internal: the engines' registered sinks.
  void* GramSink = nullptr;
  void* GramOwner = nullptr;
  void* SRSink = nullptr;
  void* TTSSink = nullptr;
};

// A provider pair over the script, to install with SetTTSProviders / SetSRProviders.
std::shared_ptr<TTTSProvider> ScriptTTSProvider(std::shared_ptr<TScript> script);
std::shared_ptr<TSRProvider> ScriptSRProvider(std::shared_ptr<TScript> script);
// A mode record for a script, with the names, GUIDs (from the number) and interfaces filled.
TTSMODEINFO MakeTTSMode(int number, const std::string& modeName, const std::string& productName, DWORD features = TTSFEATURE_TAGGED);
SRMODEINFO MakeSRMode(int number, const std::string& modeName, const std::string& productName);
}  // namespace sapi
