// The speech pickers: the engine-mode picker (TEngineModeForm, opened by TModeDlg) and the
// audio-device picker (TAudioDeviceIDDlg, opened by TAuDevDlg). A dialog component is pointed
// at a TTTS or a TSR with LookAt and opened with Execute; the design-time editors open the
// same forms.
#pragma once
#include <speech/SpeechComponent.h>
#include <vcl/Forms.h>

#include <exception>
#include <vector>

class TListBox;
class TLabel;
class TEdit;
class TButton;
class TStrings;

// The upper-case name of a primary language (looked up by the low 8 bits); empty when unknown.
std::string SpeechLanguageName(Word languageId);
// The coded texts of the mode picker.
std::string GenderText(Word gender);
std::string AgeText(Word age);
std::string SequencingText(DWORD sequencing);
std::string GrammarsText(DWORD grammars);
std::string TTSFeaturesText(DWORD features);
std::string SRFeaturesText(DWORD features);
std::string TTSInterfacesText(DWORD interfaces);
std::string SRInterfacesText(DWORD interfaces);
// The mode names the kind's enumerator lists, in its order.
void SpeechModeNames(TDlgUse kind, TStrings* list);
// The format and support texts of the audio picker.
std::string WaveFormatsText(DWORD formats);
std::string WaveSupportText(DWORD support);

class TEngineModeForm : public TForm {
  DECLARE_CLASS(TEngineModeForm, TForm)
public:
  explicit TEngineModeForm(TComponent* owner);
  ~TEngineModeForm() override;

  TDlgUse GetKind() const { return kind_; }
  void SetKind(TDlgUse kind) { kind_ = kind; }
  void SetTTSModeInfo(const TTSMODEINFO& mode);
  void SetSRModeInfo(const SRMODEINFO& mode);
  TTSMODEINFO GetTTSModeInfo();
  SRMODEINFO GetSRModeInfo();

  void FormCreate(TObject* sender);
  void FormActivate(TObject* sender);
  void FormDeactivate(TObject* sender);
  void ListBox1Click(TObject* sender);
  void ListBox1DblClick(TObject* sender);
  // Shows the form modally; an enumerator failure while listing closes it and is raised here,
  // to the caller, instead of ending in the application's error box.
  TModalResult ShowPicker();

  TListBox* ListBox1 = nullptr;
  TLabel *lName = nullptr, *lLanguage = nullptr, *lManufacturer = nullptr, *lProduct = nullptr,
         *lEngineID = nullptr, *lSpeaker = nullptr, *lStyle = nullptr, *lGender = nullptr, *lAge = nullptr,
         *llFeatures = nullptr, *lInterfaces = nullptr, *lEngineFeatures = nullptr;
  TLabel *Label7 = nullptr, *Label8 = nullptr, *Label9 = nullptr, *Label10 = nullptr;
  TEdit* eModeID = nullptr;

private:
  // The current mode, large enough for either kind; allocated zero-filled when first needed.
  union TModeRecord {
    TTSMODEINFO tts;
    SRMODEINFO sr;
  };
  TModeRecord* mode_ = nullptr;
  TModeRecord& Mode();
  void FillList();
  bool filled_ = false;
  std::exception_ptr failure_;
  TDlgUse kind_ = duTTS;
  ComPtr<ITTSEnum> ttsEnum_;
  ComPtr<ISREnum> srEnum_;
};
extern TEngineModeForm* EngineModeForm;

// What the two dialog components share: the speech component they look at (forgotten when it
// is freed, wherever it lives) and the kind derived from it.
class TSpeechDlg : public TComponent {
  DECLARE_CLASS(TSpeechDlg, TComponent)
public:
  explicit TSpeechDlg(TComponent* owner);
  ~TSpeechDlg() override;
  TSpeechComponent* GetLookAt() const { return lookAt_; }
  // A TTTS sets the kind to text-to-speech, a TSR to recognition, anything else leaves it.
  void SetLookAt(TSpeechComponent* value);
  TDlgUse GetKind() const { return kind_; }
protected:
  void Notification(TComponent* component, TOperation operation) override;
  // LookAt, or an error naming what to do when there is none.
  TSpeechComponent* Target() const;
private:
  TSpeechComponent* lookAt_ = nullptr;
  TDlgUse kind_ = duTTS;
};

class TModeDlg : public TSpeechDlg {
  DECLARE_CLASS(TModeDlg, TSpeechDlg)
public:
  explicit TModeDlg(TComponent* owner);
  bool Execute();
};

class TAudioDeviceIDDlg : public TForm {
  DECLARE_CLASS(TAudioDeviceIDDlg, TForm)
public:
  explicit TAudioDeviceIDDlg(TComponent* owner);

  TDlgUse GetKind() const { return kind_; }
  void SetKind(TDlgUse kind) { kind_ = kind; }
  Integer GetAudioDeviceID();
  void SetAudioDeviceID(Integer device);
  // The device number of a list item (-1 for the wave mapper and for no item).
  Integer DeviceOfItem(int item) const;

  void FormCreate(TObject* sender);
  void FormActivate(TObject* sender);
  void ListBox1Click(TObject* sender);
  void ListBox1DblClick(TObject* sender);

  TListBox* ListBox1 = nullptr;
  TLabel *lSupports = nullptr, *lDeviceID = nullptr, *lManufacturer = nullptr, *lProduct = nullptr,
         *lVersion = nullptr, *lFormat = nullptr, *lChannels = nullptr;

private:
  UINT DeviceCount() const;
  TDlgUse kind_ = duTTS;
  Integer device_ = -1;
  bool filled_ = false;
  std::vector<Integer> devices_;  // device number of each list item
};
extern TAudioDeviceIDDlg* AudioDeviceIDDlg;

class TAuDevDlg : public TSpeechDlg {
  DECLARE_CLASS(TAuDevDlg, TSpeechDlg)
public:
  explicit TAuDevDlg(TComponent* owner);
  bool Execute();
};

// Registers the classes the pickers' form resources name (called by the forms themselves).
void RegisterSpeechFormClasses();
