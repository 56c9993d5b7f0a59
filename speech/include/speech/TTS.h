// TTTS: the text-to-speech component. It picks an engine mode and an output device, keeps
// pitch, speed and volume (probed and clamped when the engine starts), speaks text and reports
// the engine's progress through events whose sender is the notification sink object.
#pragma once
#include <speech/SpeechEngineComponent.h>

#include <classes/Events.h>
#include <classes/SetOf.h>
#include <classes/TypInfo.h>
#include <sapi/Wave.h>

enum TInterfaceListOption { itAttributes, itBuffNotify, itDialogs, itNotifySink, itLexPronounce };
ENUM_TYPE_INFO(TInterfaceListOption, itAttributes, itBuffNotify, itDialogs, itNotifySink, itLexPronounce)
using TInterfaceList = SetOf<TInterfaceListOption>;
enum TChrSet : DWORD { csText = 0, csIPAPhonetic = 1, csEnginePhonetic = 2 };
ENUM_TYPE_INFO(TChrSet, csText, csIPAPhonetic, csEnginePhonetic)
enum TCtrlTags : DWORD { ctNone = 0, ctTagged = 1 };
ENUM_TYPE_INFO(TCtrlTags, ctNone, ctTagged)

using TTextDataDoneEvent = TEvent<void(TObject* Sender, Comp SpeechTimeStamp, Integer dwFlags)>;
using TTextDataStartedEvent = TEvent<void(TObject* Sender, Comp SpeechTimeStamp)>;
using TBookMarkEvent = TEvent<void(TObject* Sender, Comp SpeechTimeStamp, Integer dwMarkNum)>;
using TWordPositionEvent = TEvent<void(TObject* Sender, Comp SpeechTimeStamp, Integer dwByteOffset)>;
using TAttribChangedEvent = TEvent<void(TObject* Sender, Integer dwAttribute)>;
using TAudioStartEvent = TEvent<void(TObject* Sender, Comp qTimeStamp)>;
using TAudioStopEvent = TEvent<void(TObject* Sender, Comp qTimeStamp)>;
using TVisualEvent = TEvent<void(TObject* Sender, Comp qTimeStamp, char cIPAPhoneme, char cEnginePhoneme, Integer dwHints, const TTSMOUTH& aTTSMouth)>;
// Raised when activation fails, with the failure's text (the component stays inactive).
using TActivationErrorEvent = TSpeechActivationErrorEvent;

// The text-to-speech kind of the engine plumbing (see speech/SpeechEngineComponent.h).
struct TTTSKind : TSpeechEngineTypes<TTSMODEINFO, TTSMODEINFORANK, ITTSFind, ITTSEnum, ITTSCentral, ITTSAttributes,
                                     ITTSDialogs, ITTSNotifySink, WAVEOUTCAPS> {
  using CharSet = TChrSet;
  using Options = TInterfaceList;
  static constexpr TInterfaceListOption AttributesPart = itAttributes, NotifyPart = itNotifySink,
                                        DialogsPart = itDialogs, LexiconPart = itLexPronounce;
  static Options DefaultInterfaces() { return {itAttributes, itBuffNotify, itDialogs, itNotifySink}; }
  static const TSpeechEngineIds Ids;
  static unsigned DeviceCount() { return waveOutGetNumDevs(); }
  static constexpr auto GetDeviceCaps = &waveOutGetDevCaps;
  // A mode name is looked for through all installed modes; the lexicon's own error codes
  // have messages; "The PosnGet function" names a failed position.
  static constexpr int ModeNameError = SBadModeName;
  static constexpr bool WalksModesByName = true;
  static constexpr bool MapsLexiconErrors = true;
  static constexpr const char* PosnGetFailure = "The PosnGet function";
  // "ShowAboutDlg"; the failure text is "The ShowAboutDlg function". 'T' is the translation dialog.
  static std::string DialogOperation(const std::string& name) { return "Show" + name + "Dlg"; }
  static std::string DialogFailure(const std::string& name) { return "The Show" + name + "Dlg function"; }
  static HRESULT ShowKindDlg(ITTSDialogs* dialogs, const std::string&, HWND parent, const char* title) {
    return dialogs->TranslateDlg(parent, title);
  }
};

class TTTS : public TSpeechEngineComponent<TTTSKind> {
  DECLARE_CLASS(TTTS, TSpeechComponent)
public:
  explicit TTTS(TComponent* owner);
  ~TTTS() override;

  Integer GetPitch() const { return pitch_.Value; }
  void SetPitch(Integer value);
  Integer GetRealTime() const { return realTime_.Value; }
  void SetRealTime(Integer value);
  Integer GetSpeed() const { return speed_.Value; }
  void SetSpeed(Integer value);
  Word GetVolumeL() const { return static_cast<Word>(volumeL_.Value); }
  void SetVolumeL(Word value);
  Word GetVolumeR() const { return static_cast<Word>(volumeR_.Value); }
  void SetVolumeR(Word value);
  TChrSet GetCharacterSet() const { return charSet_; }
  void SetCharacterSet(TChrSet value);
  TCtrlTags GetControlTags() const { return ctrlTags_; }
  void SetControlTags(TCtrlTags value);
  bool GetEngineReleasesAudio() const { return engineReleasesAudio_; }
  void SetEngineReleasesAudio(bool value) { engineReleasesAudio_ = value; }
  bool GetAudioPaused() const { return audioPaused_; }
  void SetAudioPaused(bool value);
  bool GetPitchSupported() const { return pitchOk_; }
  bool GetRealTimeSupported() const { return realTimeOk_; }
  bool GetSpeedSupported() const { return speedOk_; }
  bool GetVolumeSupported() const { return volumeOk_; }

  virtual void Speak(const std::string& text);
  virtual void ConvertToPhoneme(TChrSet charset, Byte flags, const std::string& text);
  SDATA GetPhonemeOut() const { return phonemeOut_; }
  void Inject(const std::string& text);
  void AudioReset();


  void ShowTranslateDlg(HWND parent, const std::string& title) { ShowDlg("Translate", parent, title); }

  Integer GetMinPitch(); Integer GetMaxPitch();
  Integer GetMinRealTime(); Integer GetMaxRealTime();
  Integer GetMinSpeed(); Integer GetMaxSpeed();
  Integer GetMinLVolume(); Integer GetMaxLVolume();
  Integer GetMinRVolume(); Integer GetMaxRVolume();

  void AssignAttributeValues() override;
  void CreateAudioDestinationInterface();
  void CreateBufNotificationSink();
  void FreePhonemeOutMemory();
  void ShutDown() override;

  TTextDataDoneEvent OnTextDataDoneEvent;
  TTextDataStartedEvent OnTextDataStartedEvent;
  TBookMarkEvent OnBookMarkEvent;
  TWordPositionEvent OnWordPositionEvent;
  TAttribChangedEvent OnAttribChangedEvent;
  TAudioStartEvent OnAudioStartEvent;
  TAudioStopEvent OnAudioStopEvent;
  TVisualEvent OnVisualEvent;

protected:
  void CreateKindSinks() override { CreateBufNotificationSink(); }
  bool DropsAudioOnStart() const override { return engineReleasesAudio_; }
  ITTSNotifySink* NewNotifySink() override;
  std::optional<HRESULT> ReadAttribute(const std::string& name, Integer& value) override;
  std::optional<HRESULT> WriteAttribute(const std::string& name, Integer value) override;
  // A failed lexicon operation names the component's character set.
  DWORD LexiconCharsetNamed(DWORD) const override { return charSet_; }

private:
  void StoreChecked(TAttributeSlot& slot, bool supported, Integer value, const char* name, Integer (TTTS::*min)(), Integer (TTTS::*max)());
  // Activation's step for one attribute: unsupported reads -1; otherwise the range is probed,
  // an unknown value becomes the engine's current one and the value is applied within range.
  void ProbeAndApply(TAttributeSlot& slot, bool supported, char which, const char* name,
                     void (TTTS::*setter)(Integer), Integer current);
  void SetPitchI(Integer v) { SetPitch(v); }
  void SetRealTimeI(Integer v) { SetRealTime(v); }
  void SetSpeedI(Integer v) { SetSpeed(v); }
  void SetVolumeLI(Integer v) { SetVolumeL(static_cast<Word>(v)); }
  void SetVolumeRI(Integer v) { SetVolumeR(static_cast<Word>(v)); }
  Integer ProbeMin(char which);
  Integer ProbeMax(char which);

  TAttributeSlot pitch_, realTime_, speed_, volumeL_, volumeR_;
  bool pitchOk_ = true, realTimeOk_ = false, speedOk_ = true, volumeOk_ = true;
  TChrSet charSet_ = csText;
  TCtrlTags ctrlTags_ = ctNone;
  bool engineReleasesAudio_ = false;
  bool audioPaused_ = false;
  SDATA phonemeOut_{nullptr, 0};
  ComPtr<ITTSBufNotifySink> bufSink_;
};
