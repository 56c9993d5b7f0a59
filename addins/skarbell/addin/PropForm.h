// TfrmProperties: the property expert's modal wizard. Three pages collect one new property of
// a class in the current unit (Property, Storage, Other); a fourth edits the defaults. The
// tabs are hidden: Back, Next and Insert move through the pages.
#pragma once
#include <skarbell/PropDefaults.h>
#include <skarbell/PropGen.h>
#include <vcl/Forms.h>

class TComboBox;
class TEdit;
class TCheckBox;
class TRadioButton;
class TButton;
class TPanel;
class TGroupBox;
class TStatusBar;
class TIdeServices;

class TfrmProperties : public TForm {
  DECLARE_CLASS(TfrmProperties, TForm)
public:
  TfrmProperties(TComponent* owner, TIdeServices* services);
  ~TfrmProperties() override;
  // Resets the wizard for the current unit; raises the parser's errors and EPropExpertError
  // "There are no classes in this unit".
  void Open();
  // The page shown: 0 Property, 1 Storage, 2 Other, 3 Options.
  int Page() const { return page_; }
  TPropertySpec Spec() const;

private:
  TPanel* NewPage(const char* name);
  TEdit* NewEdit(TWinControl* parent, const char* name, const char* label, int x, int y, int w);
  TComboBox* NewCombo(TWinControl* parent, const char* name, const char* label, int x, int y, int w, bool list,
                      std::initializer_list<const char*> items);
  TCheckBox* NewCheck(TWinControl* parent, const char* name, const char* caption, int x, int y, int w);
  TRadioButton* NewRadio(TWinControl* parent, const char* name, const char* caption, int x, int y, int w);
  TGroupBox* NewGroup(TWinControl* parent, const char* name, const char* caption, int x, int y, int w, int h);
  TButton* NewButton(const char* name, const char* caption, int x, void (TfrmProperties::*handler)(TObject*));

  void ShowPage(int page);
  void Inform(const std::string& text);
  int ReadKind() const;
  int WriteKind() const;
  void SetReadKind(int kind);
  void SetWriteKind(int kind);
  void UpdateAccess();
  void FillTypes();
  bool ValidatePage();

  void NameExit(TObject*);
  void NameChange(TObject*);
  void FieldExit(TObject*);
  void MethodExit(TObject*);
  void AccessClick(TObject*);
  void ArrayClick(TObject*);
  void TypeKindClick(TObject*);
  void SpecifierClick(TObject*);
  void BackClick(TObject*);
  void NextClick(TObject*);
  void InsertClick(TObject*);
  void OptionsClick(TObject*);
  void CancelClick(TObject*);
  void FormShow(TObject*);
  void FormHide(TObject*);
  // While the wizard shows, the application's current hint goes to the status bar's second
  // panel; the handler that was there before is called too and put back on hiding.
  void ApplicationHint(TObject* sender);
  TNotifyEvent previousHint_;
  bool hintHooked_ = false;

  TIdeServices* services_;
  TPropDefault defaults_;
  bool optionsMode_ = false;
  bool updating_ = false;
  int page_ = 0;
  std::string readField_, writeField_, readMethod_, writeMethod_;
  std::vector<std::string> enums_, events_;
  TPanel* pages_[4] = {};
  TStatusBar* status_ = nullptr;
  // Property page
  TComboBox *class_ = nullptr, *visibility_ = nullptr, *type_ = nullptr;
  TEdit *name_ = nullptr, *indexes_ = nullptr;
  TRadioButton *simple_ = nullptr, *enumerated_ = nullptr, *events_rb_ = nullptr;
  TCheckBox *array_ = nullptr, *defaultArray_ = nullptr;
  // Storage page
  TRadioButton *readNone_ = nullptr, *readField_rb_ = nullptr, *readMethod_rb_ = nullptr;
  TRadioButton *writeNone_ = nullptr, *writeField_rb_ = nullptr, *writeMethod_rb_ = nullptr;
  TEdit *readFieldEdit_ = nullptr, *readMethodEdit_ = nullptr, *writeFieldEdit_ = nullptr, *writeMethodEdit_ = nullptr;
  TCheckBox* sameField_ = nullptr;
  TComboBox *methodVisibility_ = nullptr, *override_ = nullptr;
  // Other page
  TCheckBox *hasDefault_ = nullptr, *hasIndex_ = nullptr, *hasStored_ = nullptr;
  TEdit *default_ = nullptr, *index_ = nullptr, *stored_ = nullptr;
  // Options page
  TEdit *optType_ = nullptr, *optIndex_ = nullptr, *optReadPrefix_ = nullptr, *optWritePrefix_ = nullptr,
        *optFieldPrefix_ = nullptr;
  TComboBox *optVisibility_ = nullptr, *optRead_ = nullptr, *optWrite_ = nullptr, *optMethodVisibility_ = nullptr,
            *optOverride_ = nullptr;
  TCheckBox* optArray_ = nullptr;
  // Buttons
  TButton *options_ = nullptr, *back_ = nullptr, *next_ = nullptr, *insert_ = nullptr, *cancel_ = nullptr;
};
