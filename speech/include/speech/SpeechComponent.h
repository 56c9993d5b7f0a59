// TSpeechComponent: the common type of the speech components, the message table of the
// package (62300-62377) and what the components share: raising a message, the streaming
// test, engine time stamps as date-times, the attribute slots and the numeric setters' range
// check, and the engine's life: the audio device, activation (a failed one reported, not
// silent), the dialogs and lexicon parts. What the text-to-speech and the recognition
// components further do alike over their kind of engine is TSpeechEngineComponent
// (speech/SpeechEngineComponent.h).
#pragma once
#include <classes/Component.h>
#include <classes/Events.h>
#include <rtl/Format.h>
#include <rtl/Strings.h>
#include <sapi/Speech.h>

#include <string>

using Comp = Int64;  // a 64-bit engine time stamp

enum TDlgUse { duTTS, duSR };

// Message numbers of the package's string table.
enum : int {
  SActiveMustBeFalse = 62300, SBadAudioDeviceID = 62301, SBadModeName = 62302,
  SNoAttributesObject = 62303, SNotImplemented = 62304, SActiveMustBeTrue = 62305,
  SNoDialogsObject = 62307, SNoLexPronounce = 62308, SNotRegistered = 62309,
  SToFileTimeFailed = 62310, SFindFailed = 62311, SNoSpeaker = 62312, SOutOfRange = 62313,
  SSpeakFailed = 62314, SConvertToPhonemeFailed = 62320, SLexAddFailed = 62321,
  SLexGetFailed = 62322, SLexRemoveFailed = 62323, SDefault = 62324, SFailed = 62325,
  SBadSpeakerList = 62326, SChunkListIndex = 62327, SListReadOnly = 62328,
  SGramDataRelease = 62329, SGrammarFileInvalid = 62330, SEngineNotAssigned = 62331,
  SEngineMustBeActive = 62332, SNoArchive = 62333, SNoGramCommon = 62334, SNoDefaultRule = 62335,
  SGrammarFileMissing = 62340, SNoExportRules = 62341, SNoTrainPhrases = 62342,
  SNoTrainQuery = 62343, SNoGramDictation = 62344, SNoDictationContext = 62345,
  SNoDictationHint = 62346, SNoDictationWords = 62347, SNoInsertHide = 62348,
  SNoInsertMove = 62349, SNoInsertShow = 62350, SLexInvalidTextChar = 62370
};

// The text of a message of the table.
std::string SpeechMessage(int id);
// Raises EOleError with the message formatted with the arguments.
[[noreturn]] void RaiseSpeechError(int id, std::initializer_list<TVarRec> args = {});

using TSpeechActivationErrorEvent = TEvent<void(TObject* Sender, const std::string& Message)>;

// An engine attribute as the components keep it.
struct TAttributeSlot {
  Integer Value = -1;  // -1: not known (after activation: not supported)
  Integer Min = 0;
  Integer Max = 0;
};

class TSpeechComponent : public TComponent {
  DECLARE_CLASS(TSpeechComponent, TComponent)
public:
  explicit TSpeechComponent(TComponent* owner);
  ~TSpeechComponent() override;

  bool GetActive() const { return active_; }
  // Starts the engine (true) or shuts it down (false). A start that fails leaves the
  // component inactive, keeps the text (GetActivationError), announces it (OnActivationError)
  // and raises it unless a form streams the component in.
  void SetActive(bool value);
  // The input or output device (-1: the wave mapper); read as -1 when it names no present
  // device, set only while inactive.
  Integer GetAudioDeviceID() const;
  void SetAudioDeviceID(Integer value);
  // The text of the last failed activation (empty after a successful one).
  const std::string& GetActivationError() const { return activationError_; }
  // Releases the engine and every part of it.
  virtual void ShutDown() {}

  TSpeechActivationErrorEvent OnActivationError;

protected:
  // True while the component is loading, reading or writing its stream.
  bool Streaming() const;
  // The conversion of an engine time stamp through ToFileTime (steps shared by the kinds).
  static TDateTime FileTimeToDateTime(const FILETIME& ft);
  // Opens the engine and its parts; sets active_ once the engine is there.
  virtual void StartEngine() {}
  // How many devices of the component's kind (input or output) there are.
  virtual unsigned DeviceCount() const { return 0; }
  // Creates the audio object of the kind (source or destination) on the chosen device.
  void CreateAudioObject(const CLSID& audioClass);
  // The engine's dialogs interface, when wanted; an engine without one is an error.
  void QueryDialogs(IUnknown* central, bool wanted, const IID& iid, void** dialogs);
  // The engine's lexicon, when wanted; an engine without one just has none.
  void QueryLexicon(IUnknown* central, bool wanted);
  // Probes the engine's attributes and applies the kept values to them.
  virtual void AssignAttributeValues() {}
  // The first step of a numeric attribute's setter: a value to be kept (the component is
  // inactive, or the kind keeps it while the engine lacks the attribute) is stored for
  // activation: false. Otherwise a value outside the range probed on activation is refused
  // with the range probed anew; one within it is for the engine to take: true.
  template <class Self>
  bool AcceptNumeric(TAttributeSlot& slot, Integer value, bool keep, const char* name, Integer (Self::*min)(),
                     Integer (Self::*max)()) {
    if (keep) {
      slot.Value = value;
      return false;
    }
    Self* self = static_cast<Self*>(this);
    if (value < slot.Min || value > slot.Max)
      RaiseSpeechError(SOutOfRange, {name, IntToStr((self->*min)()), IntToStr((self->*max)())});
    return true;
  }

  GUID modeId_{};
  std::string modeName_;
  Integer audioDevice_ = -1;
  bool active_ = false;
  std::string activationError_;
  bool lexAvailable_ = false;
  ComPtr<IUnknown> audio_;
  ComPtr<ILexPronounce> lexicon_;
  DWORD sinkKey_ = 0;
};

// The text naming a character set ("csText", "csIPAPhonetic", "csEnginePhonetic").
std::string CharacterSetName(DWORD charset);
