// TTTS: the text-to-speech component. It picks an engine mode and an output device, keeps
// pitch, speed and volume (probed and clamped when the engine starts), speaks text and reports
// the engine's progress through events whose sender is the notification sink object.
#pragma once
#include <speech/SpeechComponent.h>

#include <classes/Events.h>
#include <classes/SetOf.h>
#include <sapi/Wave.h>

enum TInterfaceListOption { itAttributes, itBuffNotify, itDialogs, itNotifySink, itLexPronounce };
using TInterfaceList = SetOf<TInterfaceListOption>;
enum TChrSet : DWORD { csText = 0, csIPAPhonetic = 1, csEnginePhonetic = 2 };
enum TCtrlTags : DWORD { ctNone = 0, ctTagged = 1 };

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

class TTTS : public TSpeechComponent {
  DECLARE_CLASS(TTTS, TSpeechComponent)
public:
  explicit TTTS(TComponent* owner);
  ~TTTS() override;
  void Loaded() override;

  std::string GetModeName();
  void SetModeName(const std::string& value);
  GUID GetModeID() const;
  void SetModeID(const GUID& value);
  TTSMODEINFO GetModeInfo() const;
  void SetModeInfo(const TTSMODEINFO& value);
  TInterfaceList GetInterfaces() const { return interfaces_; }
  void SetInterfaces(TInterfaceList value) { interfaces_ = value; }
  WAVEOUTCAPS GetDeviceInfo();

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
  Comp PosnGet();
  TDateTime SpeechTimeToDateTime(Comp timeStamp);

  Integer GetAttribute(const std::string& name);
  void SetAttribute(const std::string& name, Integer value);
  bool DoAttributeError(const EOleSysError& error, const std::string& what);

  void ShowDlg(const std::string& name, HWND parent, const std::string& title);
  void ShowAboutDlg(HWND parent, const std::string& title) { ShowDlg("About", parent, title); }
  void ShowGeneralDlg(HWND parent, const std::string& title) { ShowDlg("Gemeral", parent, title); }
  void ShowLexiconDlg(HWND parent, const std::string& title) { ShowDlg("Lexicon", parent, title); }
  void ShowTranslateDlg(HWND parent, const std::string& title) { ShowDlg("Translate", parent, title); }

  void LexPronounceAdd(TChrSet charset, const std::string& text, const std::string& pronounce,
                       VOICEPARTOFSPEECH partOfSpeech, void* engineInfo, DWORD engineInfoSize);
  // The pronunciation; it stays valid until the next call or destruction.
  const char* LexPronounceGet(TChrSet charset, const std::string& text, Word sense, VOICEPARTOFSPEECH* partOfSpeech);
  void LexPronounceRemove(TChrSet charset, const std::string& text, Word sense);

  Integer GetMinPitch(); Integer GetMaxPitch();
  Integer GetMinRealTime(); Integer GetMaxRealTime();
  Integer GetMinSpeed(); Integer GetMaxSpeed();
  Integer GetMinLVolume(); Integer GetMaxLVolume();
  Integer GetMinRVolume(); Integer GetMaxRVolume();

  void AssignAttributeValues() override;
  void CreateAudioDestinationInterface();
  void CreateAttributeInterface();
  void CreateDialogsInterface();
  void CreateLexPronounceInterface();
  void CreateEngineNotificationSink();
  void CreateBufNotificationSink();
  void FreePhonemeOutMemory();
  void ShutDown() override;

  // The engine's central interface while active (for the pickers and tests).
  ITTSCentral* GetCentral() const { return central_.Get(); }

  TTextDataDoneEvent OnTextDataDoneEvent;
  TTextDataStartedEvent OnTextDataStartedEvent;
  TBookMarkEvent OnBookMarkEvent;
  TWordPositionEvent OnWordPositionEvent;
  TAttribChangedEvent OnAttribChangedEvent;
  TAudioStartEvent OnAudioStartEvent;
  TAudioStopEvent OnAudioStopEvent;
  TVisualEvent OnVisualEvent;

protected:
  void StartEngine() override;
  unsigned DeviceCount() const override { return waveOutGetNumDevs(); }

private:
  void Guard(const std::string& operation, bool extra = true) const;
  void CheckEngine(HRESULT hr, const std::string& what, bool always = false);
  void StoreChecked(TAttributeSlot& slot, bool supported, Integer value, const char* name, Integer (TTTS::*min)(), Integer (TTTS::*max)());
  void ClampAndApply(TAttributeSlot& slot, const char* name, void (TTTS::*setter)(Integer));
  void SetPitchI(Integer v) { SetPitch(v); }
  void SetRealTimeI(Integer v) { SetRealTime(v); }
  void SetSpeedI(Integer v) { SetSpeed(v); }
  void SetVolumeLI(Integer v) { SetVolumeL(static_cast<Word>(v)); }
  void SetVolumeRI(Integer v) { SetVolumeR(static_cast<Word>(v)); }
  Integer ProbeMin(char which);
  Integer ProbeMax(char which);
  void FreeLexBuffers();

  TTSMODEINFO* mode_ = nullptr;
  TInterfaceList interfaces_{itAttributes, itBuffNotify, itDialogs, itNotifySink};
  TAttributeSlot pitch_, realTime_, speed_, volumeL_, volumeR_;
  bool pitchOk_ = true, realTimeOk_ = false, speedOk_ = true, volumeOk_ = true;
  TChrSet charSet_ = csText;
  TCtrlTags ctrlTags_ = ctNone;
  bool engineReleasesAudio_ = false;
  bool audioPaused_ = false;
  SDATA phonemeOut_{nullptr, 0};
  char* pronBuf_ = nullptr;
  char* engBuf_ = nullptr;
  ComPtr<ITTSCentral> central_;
  ComPtr<ITTSAttributes> attributes_;
  ComPtr<ITTSDialogs> dialogs_;
  ComPtr<ITTSNotifySink> sink_;
  ComPtr<ITTSBufNotifySink> bufSink_;
  WAVEOUTCAPS caps_{};
};
