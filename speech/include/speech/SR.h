// TSR: the speech-recognition component. It opens a recognition engine on an input device,
// keeps its attributes (probed and clamped when the engine starts), its dialogs, lexicon and
// speaker profiles, and reports engine-wide notifications as events whose sender is the
// notification sink. Grammars (TGrammar) point at a TSR and load themselves into its engine.
#pragma once
#include <speech/SpeechEngineComponent.h>

#include <classes/Events.h>
#include <classes/SetOf.h>
#include <classes/TypInfo.h>
#include <rtl/Streams.h>
#include <sapi/Wave.h>

// Only pointers to the list appear in this header, so a forward declaration is enough; a source
// that looks inside the list must include rtl/StringList.h itself.
class TStringList;

// The macro below repeats these names in the same order, so the two lists have to change together.
enum TSRInterfaceListOption { isAttributes, isDialogs, isNotifySink, isLexPronounce, isSpeaker };
ENUM_TYPE_INFO(TSRInterfaceListOption, isAttributes, isDialogs, isNotifySink, isLexPronounce, isSpeaker)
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
  // SetPointer takes a non-const pointer, hence the cast. The memory is not copied, so it must
  // outlive the stream and keep at least size bytes readable.
  TSimpMemoryStream(const void* memory, Int64 size) { SetPointer(const_cast<void*>(memory), size); }
  LongInt Write(const void*, LongInt) override;
};

// The recognition kind of the engine plumbing (see speech/SpeechEngineComponent.h).
struct TSRKind : TSpeechEngineTypes<SRMODEINFO, SRMODEINFORANK, ISRFind, ISREnum, ISRCentral, ISRAttributes, ISRDialogs,
                                    ISRNotifySink, WAVEINCAPS> {
  using CharSet = VOICECHARSET;
  using Options = TSRInterfaceList;
  // Common names under which the shared template can refer to this kind's options. isSpeaker has
  // none, because the speaker interface belongs to recognition alone and is made through
  // CreateKindInterfaces.
  static constexpr TSRInterfaceListOption AttributesPart = isAttributes, NotifyPart = isNotifySink,
                                          DialogsPart = isDialogs, LexiconPart = isLexPronounce;
  // Lexicon and speaker support are left out of the default set, so code that relies on either has
  // to add isLexPronounce or isSpeaker to the options.
  static Options DefaultInterfaces() { return {isAttributes, isDialogs, isNotifySink}; }
  static const TSpeechEngineIds Ids;
  // Wave input devices are numbered from 0, so a count of 2 means ids 0 and 1, and 0 means there
  // is no input device.
  static unsigned DeviceCount() { return waveInGetNumDevs(); }
  static constexpr auto GetDeviceCaps = &waveInGetDevCaps;
  // A mode name is accepted only as the mode found; "PosnGet" names a failed position.
  static constexpr int ModeNameError = SFindFailed;
  static constexpr bool WalksModesByName = false;
  static constexpr bool MapsLexiconErrors = false;
  static constexpr const char* PosnGetFailure = "PosnGet";
  // "Show About Dlg"; the failure text adds " function ". 'T' is a training dialog.
  static std::string DialogOperation(const std::string& name) { return "Show " + name + " Dlg"; }
  static std::string DialogFailure(const std::string& name) { return "Show " + name + " Dlg function "; }
  static HRESULT ShowKindDlg(ISRDialogs* dialogs, const std::string& name, HWND parent, const char* title);
};

class TSR : public TSpeechEngineComponent<TSRKind> {
  // The class info names TSpeechComponent as the parent, although the C++ base is the template
  // instance; the template layer therefore does not show up as a class of its own.
  DECLARE_CLASS(TSR, TSpeechComponent)
public:
  explicit TSR(TComponent* owner);
  ~TSR() override;

  // This and the plain getters after it return the stored setting without calling the engine, so
  // they also work while no engine is open. The variants ending in Attribute are separate and not
  // const.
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

  void Pause();
  void Resume();
  // The leading 'T' of the name marks a training dialog for ShowKindDlg, so it must be kept if the
  // name changes.
  void ShowTrainMicDlg(HWND p, const std::string& t) { ShowDlg("TrainMicDlg", p, t); }
  void ShowTrainGeneralDlg(HWND p, const std::string& t) { ShowDlg("TrainGeneralDlg", p, t); }

  void SpeakerDelete(const std::string& name);
  TStringList* SpeakerList();
  void SpeakerMerge(const std::string& name, void* data, DWORD size);
  void SpeakerNew(const std::string& name);
  std::string SpeakerQuery();
  void* SpeakerRead(const std::string& name, DWORD* size);
  void SpeakerRevert(const std::string& name);
  void SpeakerSelect(const std::string& name, bool lock);
  void SpeakerWrite(const std::string& name, void* data, DWORD size);

  // The sink is untyped, so the compiler cannot check it against sinkIid; the caller must pass a
  // pointer to exactly the interface that the id names.
  void GrammarLoad(SRGRMFMT format, SDATA data, void* sink, const IID& sinkIid, IUnknown** grammar);

  void AssignAttributeValues() override;
  void CreateAudioSourceInterface();
  void CreateSpeakerInterface();
  void ShutDown() override;

  TSRAttribChangedEvent OnAttribChangedEvent;
  TInterferenceEvent OnInterferenceEvent;
  TBeginEndEvent OnSoundEvent;
  TUtteranceBeginEvent OnUtteranceBeginEvent;
  TBeginEndEvent OnUtteranceEndEvent;
  TVUMeterEvent OnVUMeterEvent;

protected:
  void CreateKindInterfaces() override { CreateSpeakerInterface(); }
  ISRNotifySink* NewNotifySink() override;
  // An empty optional carries no HRESULT at all, which differs from a failed one. Testing the
  // optional tells only whether a code is present: one holding S_OK (0) and one holding E_FAIL
  // both test true, so the code inside needs its own check.
  std::optional<HRESULT> ReadAttribute(const std::string& name, Integer& value) override;
  std::optional<HRESULT> WriteAttribute(const std::string& name, Integer value) override;

private:
  void SpeakerGuard(const std::string& operation);
  Integer Probe(char which, bool max);
  Integer ProbeMin(char which) { return Probe(which, false); }
  Integer ProbeMax(char which) { return Probe(which, true); }
  Integer ProbeTimeOut(bool max, bool complete, const char* name);
  // The bounds come as member functions rather than numbers, so one routine can serve several
  // attributes and obtain each range from this object at the time of the call.
  void SetNumeric(TAttributeSlot& slot, Integer v, const char* name, Integer (TSR::*min)(), Integer (TSR::*max)());
  void ProbeAndApply(TAttributeSlot& slot, char which, const char* name, bool supported);
  void FreeSpeakerRead();
  // A name the engine keeps (microphone, speaker): read into a bounded buffer, or written.
  std::string ReadNameAttribute(HRESULT (ISRAttributes::*get)(char*, DWORD, DWORD*), const std::string& what);
  void WriteNameAttribute(HRESULT (ISRAttributes::*set)(const char*), const std::string& value, const std::string& what);

  TAttributeSlot autoGain_, energyFloor_, realTime_, threshold_, timeOutComplete_, timeOutIncomplete_;
  bool echo_ = false;
  std::string microphone_, speaker_;
  // Support starts out assumed for each attribute. Both time-outs share timeOutOk_, since the
  // engine interface reads and writes them as a pair.
  bool autoGainOk_ = true, echoOk_ = true, energyOk_ = true, micOk_ = true, realTimeOk_ = true,
       speakerOk_ = true, thresholdOk_ = true, timeOutOk_ = true;
  bool speakerGranted_ = false;
  // This list and the buffer below are raw pointers, so unlike speakerIf_ they are not released by
  // their own destruction.
  TStringList* speakerList_ = nullptr;
  void* speakerData_ = nullptr;
  // Kept beside the buffer because a void pointer carries no length.
  DWORD speakerDataSize_ = 0;
  // Declared last, so it is the first member destroyed and lets go of its interface before the
  // base class is torn down.
  ComPtr<ISRSpeaker> speakerIf_;
};
