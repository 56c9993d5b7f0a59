// TSpeechEngineComponent: what the text-to-speech and the recognition components do the same
// way over their own kind of engine: the current mode record (chosen by name, by GUID or as a
// whole record), the device capabilities, activation with its optional parts, the guards and
// the translation of engine errors, the position and the time stamps, the engine's dialogs
// and the pronunciation lexicon. Kind names the platform types, identifiers and the few
// choices of one kind (TTTSKind in speech/TTS.h, TSRKind in speech/SR.h). The members are
// defined in the package's private SpeechEngineComponentImpl.h and instantiated there for the
// two kinds; the class metadata of TTTS and TSR names TSpeechComponent as their parent.
#pragma once
#include <speech/SpeechComponent.h>

#include <optional>

// The platform identifiers of one kind of engine.
struct TSpeechEngineIds {
  const CLSID& Enumerator;
  const CLSID& Audio;  // the audio object the engine is opened on
  const IID& Find;
  const IID& Enum;
  const IID& Attributes;
  const IID& Dialogs;
  const IID& NotifySink;
  DWORD AttributesOffered;  // the mode record's interfaces flag of the attributes interface
};

// The platform types of one kind of engine, for its Kind description.
template <class ModeInfoType, class ModeRankType, class FindType, class EnumType, class CentralType,
          class AttributesType, class DialogsType, class NotifySinkType, class DeviceCapsType>
struct TSpeechEngineTypes {
  using ModeInfo = ModeInfoType;
  using ModeRank = ModeRankType;
  using Find = FindType;
  using Enum = EnumType;
  using Central = CentralType;
  using Attributes = AttributesType;
  using Dialogs = DialogsType;
  using NotifySink = NotifySinkType;
  using DeviceCaps = DeviceCapsType;
};

template <class Kind>
class TSpeechEngineComponent : public TSpeechComponent {
public:
  using ModeInfo = typename Kind::ModeInfo;
  using Options = typename Kind::Options;
  using CharSet = typename Kind::CharSet;
  using Central = typename Kind::Central;

  explicit TSpeechEngineComponent(TComponent* owner);
  ~TSpeechEngineComponent() override;
  void Loaded() override;

  std::string GetModeName();
  void SetModeName(const std::string& value);
  GUID GetModeID() const;
  void SetModeID(const GUID& value);
  ModeInfo GetModeInfo() const;
  void SetModeInfo(const ModeInfo& value);
  Options GetInterfaces() const { return interfaces_; }
  void SetInterfaces(Options value) { interfaces_ = value; }
  typename Kind::DeviceCaps GetDeviceInfo();

  void CreateAttributeInterface();
  void CreateEngineNotificationSink();
  void CreateDialogsInterface();
  void CreateLexPronounceInterface();
  // The engine's central interface while active (for the grammars, the pickers and tests).
  Central* GetCentral() const { return central_.Get(); }

  // An engine attribute by name, through the kind's table (ReadAttribute, WriteAttribute):
  // without the attributes interface 0 and nothing; the engine's answer is checked unless the
  // component streams.
  Integer GetAttribute(const std::string& name);
  void SetAttribute(const std::string& name, Integer value);
  bool DoAttributeError(const EOleSysError& error, const std::string& what);
  Comp PosnGet();
  TDateTime SpeechTimeToDateTime(Comp timeStamp);
  void ShowDlg(const std::string& name, HWND parent, const std::string& title);
  void ShowAboutDlg(HWND parent, const std::string& title) { ShowDlg("About", parent, title); }
  void ShowGeneralDlg(HWND parent, const std::string& title) { ShowDlg("Gemeral", parent, title); }
  void ShowLexiconDlg(HWND parent, const std::string& title) { ShowDlg("Lexicon", parent, title); }

  void LexPronounceAdd(CharSet charset, const std::string& text, const std::string& pronounce,
                       VOICEPARTOFSPEECH partOfSpeech, void* engineInfo, DWORD engineInfoSize);
  // The pronunciation; it stays valid until the next call or destruction.
  const char* LexPronounceGet(CharSet charset, const std::string& text, Word sense, VOICEPARTOFSPEECH* partOfSpeech);
  void LexPronounceRemove(CharSet charset, const std::string& text, Word sense);

protected:
  // Opens the audio object and selects the engine on it, then creates the optional parts in
  // the kind's order: attributes, engine sink, the kind's further sinks, dialogs, lexicon, the
  // kind's further interfaces.
  void StartEngine() override;
  unsigned DeviceCount() const override { return Kind::DeviceCount(); }
  virtual void CreateKindSinks() {}
  virtual void CreateKindInterfaces() {}
  // Whether the component lets go of the audio object once the engine holds it.
  virtual bool DropsAudioOnStart() const { return true; }
  // A new engine notification sink of the kind, with one reference.
  virtual typename Kind::NotifySink* NewNotifySink() = 0;
  // The platform call of the kind's attribute table for the name (the first letter and, where
  // two names share it, a further one); none for a name the table does not know.
  virtual std::optional<HRESULT> ReadAttribute(const std::string& name, Integer& value) = 0;
  virtual std::optional<HRESULT> WriteAttribute(const std::string& name, Integer value) = 0;
  // The character set that a failed lexicon operation names (the given one by default).
  virtual DWORD LexiconCharsetNamed(DWORD given) const { return given; }
  // Releases the parts both kinds have: attributes, dialogs, lexicon, the registered engine
  // sink, the engine and the audio object.
  void ReleaseEngine();
  // Frees the mode record and the lexicon buffers.
  void FreeOwnedBuffers();
  void Guard(const std::string& operation, bool extra = true) const;
  void CheckEngine(HRESULT hr, const std::string& what, bool always = false);
  std::string ProductName() const;

  ModeInfo* mode_ = nullptr;
  Options interfaces_ = Kind::DefaultInterfaces();
  char* pronBuf_ = nullptr;
  char* engBuf_ = nullptr;
  ComPtr<Central> central_;
  ComPtr<typename Kind::Attributes> attributes_;
  ComPtr<typename Kind::Dialogs> dialogs_;
  ComPtr<typename Kind::NotifySink> sink_;
  typename Kind::DeviceCaps caps_{};
};
