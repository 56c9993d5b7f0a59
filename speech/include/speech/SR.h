// TSR: the speech-recognition component. It opens a recognition engine on an input device,
// keeps its attributes (probed and clamped when the engine starts), its dialogs, lexicon and
// speaker profiles, and reports engine-wide notifications as events whose sender is the
// notification sink. Grammars (TGrammar) point at a TSR and load themselves into its engine.
#pragma once
#include <speech/SpeechComponent.h>

#include <classes/Events.h>
#include <classes/SetOf.h>
#include <rtl/Streams.h>
#include <sapi/Wave.h>

class TStringList;

enum TSRInterfaceListOption { isAttributes, isDialogs, isNotifySink, isLexPronounce, isSpeaker };
using TSRInterfaceList = SetOf<TSRInterfaceListOption>;

using TSRAttribChangedEvent = TEvent<void(TObject* Sender, Integer dwAttribute)>;
using TInterferenceEvent = TEvent<void(TObject* Sender, Comp TimeStampBegin, Comp TimeStampEnd, Integer InterferenceType)>;
using TBeginEndEvent = TEvent<void(TObject* Sender, Comp TimeStampBegin, Comp TimeStampEnd)>;
using TUtteranceBeginEvent = TEvent<void(TObject* Sender, Comp TimeStampBegin)>;
using TVUMeterEvent = TEvent<void(TObject* Sender, Comp TimeStampBegin, Word level)>;
using TSRActivationErrorEvent = TSpeechActivationErrorEvent;

// A read-only stream over memory that someone else owns; it never frees what it walks.
class TSimpMemoryStream : public TCustomMemoryStream {
public:
  TSimpMemoryStream(const void* memory, Int64 size) { SetPointer(const_cast<void*>(memory), size); }
  LongInt Write(const void*, LongInt) override;
};

class TSR : public TSpeechComponent {
  DECLARE_CLASS(TSR, TSpeechComponent)
public:
  explicit TSR(TComponent* owner);
  ~TSR() override;
  void Loaded() override;

  std::string GetModeName();
  void SetModeName(const std::string& value);
  GUID GetModeID() const;
  void SetModeID(const GUID& value);
  SRMODEINFO GetModeInfo() const;
  void SetModeInfo(const SRMODEINFO& value);
  TSRInterfaceList GetInterfaces() const { return interfaces_; }
  void SetInterfaces(TSRInterfaceList value) { interfaces_ = value; }
  WAVEINCAPS GetDeviceInfo();

  Integer GetAutoGainEnable() const { return autoGain_.Value; }
  void SetAutoGainEnable(Integer v);
  Integer GetEnergyFloor() const { return energyFloor_.Value; }
  void SetEnergyFloor(Integer v);
  Integer GetRealTime() const { return realTime_.Value; }
  void SetRealTime(Integer v);
  Integer GetThreshold() const { return threshold_.Value; }
  void SetThreshold(Integer v);
  Integer GetTimeOutComplete() const { return timeOutComplete_.Value; }
  void SetTimeOutComplete(Integer v);
  Integer GetTimeOutIncomplete() const { return timeOutIncomplete_.Value; }
  void SetTimeOutIncomplete(Integer v);
  bool GetEcho() const { return echo_; }
  void SetEcho(bool v);
  std::string GetMicrophone() const { return microphone_; }
  void SetMicrophone(const std::string& v);
  std::string GetSpeaker() const { return speaker_; }
  void SetSpeaker(const std::string& v);

  Integer GetMinAutoGainEnable(); Integer GetMaxAutoGainEnable();
  Integer GetMinEnergyFloor(); Integer GetMaxEnergyFloor();
  Integer GetMinRealTime(); Integer GetMaxRealTime();
  Integer GetMinThreshold(); Integer GetMaxThreshold();
  Integer GetMinTimeOutComplete(); Integer GetMaxTimeOutComplete();
  Integer GetMinTimeOutIncomplete(); Integer GetMaxTimeOutIncomplete();
  Integer GetTimeOutCompleteAttribute();
  void SetTimeOutCompleteAttribute(Integer v);
  Integer GetTimeOutIncompleteAttribute();
  void SetTimeOutIncompleteAttribute(Integer v);
  std::string GetMicrophoneAttribute();
  void SetMicrophoneAttribute(const std::string& v);
  std::string GetSpeakerAttribute();
  void SetSpeakerAttribute(const std::string& v);
  Integer GetAttribute(const std::string& name);
  void SetAttribute(const std::string& name, Integer value);
  bool DoAttributeError(const EOleSysError& error, const std::string& what);

  void Pause();
  void Resume();
  Comp PosnGet();
  TDateTime SpeechTimeToDateTime(Comp timeStamp);
  void ShowDlg(const std::string& name, HWND parent, const std::string& title);
  void ShowAboutDlg(HWND p, const std::string& t) { ShowDlg("About", p, t); }
  void ShowGeneralDlg(HWND p, const std::string& t) { ShowDlg("Gemeral", p, t); }
  void ShowLexiconDlg(HWND p, const std::string& t) { ShowDlg("Lexicon", p, t); }
  void ShowTrainMicDlg(HWND p, const std::string& t) { ShowDlg("TrainMicDlg", p, t); }
  void ShowTrainGeneralDlg(HWND p, const std::string& t) { ShowDlg("TrainGeneralDlg", p, t); }

  void LexPronounceAdd(VOICECHARSET charset, const std::string& text, const std::string& pronounce,
                       VOICEPARTOFSPEECH partOfSpeech, void* engineInfo, DWORD engineInfoSize);
  const char* LexPronounceGet(VOICECHARSET charset, const std::string& text, Word sense, VOICEPARTOFSPEECH* partOfSpeech);
  void LexPronounceRemove(VOICECHARSET charset, const std::string& text, Word sense);

  void SpeakerDelete(const std::string& name);
  TStringList* SpeakerList();
  void SpeakerMerge(const std::string& name, void* data, DWORD size);
  void SpeakerNew(const std::string& name);
  std::string SpeakerQuery();
  void* SpeakerRead(const std::string& name, DWORD* size);
  void SpeakerRevert(const std::string& name);
  void SpeakerSelect(const std::string& name, bool lock);
  void SpeakerWrite(const std::string& name, void* data, DWORD size);

  void GrammarLoad(SRGRMFMT format, SDATA data, void* sink, const IID& sinkIid, IUnknown** grammar);

  void AssignAttributeValues() override;
  void CreateAudioSourceInterface();
  void CreateAttributeInterface();
  void CreateDialogsInterface();
  void CreateLexPronounceInterface();
  void CreateSpeakerInterface();
  void CreateEngineNotificationSink();
  void ShutDown() override;
  ISRCentral* GetCentral() const { return central_.Get(); }

  TSRAttribChangedEvent OnAttribChangedEvent;
  TInterferenceEvent OnInterferenceEvent;
  TBeginEndEvent OnSoundEvent;
  TUtteranceBeginEvent OnUtteranceBeginEvent;
  TBeginEndEvent OnUtteranceEndEvent;
  TVUMeterEvent OnVUMeterEvent;

protected:
  void StartEngine() override;
  unsigned DeviceCount() const override { return waveInGetNumDevs(); }

private:
  void Guard(const std::string& operation, bool extra = true) const;
  void CheckEngine(HRESULT hr, const std::string& what, bool always = false);
  void SpeakerGuard(const std::string& operation);
  std::string ProductName() const;
  Integer Probe(char which, bool max);
  Integer ProbeMin(char which) { return Probe(which, false); }
  Integer ProbeMax(char which) { return Probe(which, true); }
  Integer ProbeTimeOut(bool max, bool complete, const char* name);
  void SetNumeric(TAttributeSlot& slot, Integer v, const char* name, Integer (TSR::*min)(), Integer (TSR::*max)());
  void ProbeAndApply(TAttributeSlot& slot, char which, const char* name, bool supported);
  void FreeLexBuffers();
  void FreeSpeakerRead();

  SRMODEINFO* mode_ = nullptr;
  TSRInterfaceList interfaces_{isAttributes, isDialogs, isNotifySink};
  TAttributeSlot autoGain_, energyFloor_, realTime_, threshold_, timeOutComplete_, timeOutIncomplete_;
  bool echo_ = false;
  std::string microphone_, speaker_;
  bool autoGainOk_ = true, echoOk_ = true, energyOk_ = true, micOk_ = true, realTimeOk_ = true,
       speakerOk_ = true, thresholdOk_ = true, timeOutOk_ = true;
  bool speakerGranted_ = false;
  TStringList* speakerList_ = nullptr;
  void* speakerData_ = nullptr;
  DWORD speakerDataSize_ = 0;
  char* pronBuf_ = nullptr;
  char* engBuf_ = nullptr;
  ComPtr<ISRCentral> central_;
  ComPtr<ISRAttributes> attributes_;
  ComPtr<ISRDialogs> dialogs_;
  ComPtr<ISRSpeaker> speakerIf_;
  ComPtr<ISRNotifySink> sink_;
  WAVEINCAPS caps_{};
};
