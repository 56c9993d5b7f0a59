// TOstrel: a data-aware masked edit that checks its contents when the user leaves it. A
// required field left empty (or "0" for a number) is refused with a beep and the focus goes
// back; OnValidate may refuse as well; leaving for a control named in CtlNames skips the
// check. A new record gets DefaultValue. Registered on the palette page "Specials".
#pragma once
#include <db/DB.h>
#include <vcl/Mask.h>

#include <string>

class TStringList;
class TOstrel;

using TOstrelNotifyEvent = TEvent<void(TOstrel* Sender)>;

class TOstrel : public TCustomMaskEdit {
  DECLARE_CLASS(TOstrel, TCustomMaskEdit)
  DECLARE_MESSAGE_MAP
public:
  explicit TOstrel(TComponent* AOwner);
  ~TOstrel() override;

  TDataSource* GetDataSource() const;
  void SetDataSource(TDataSource* Value);
  const std::string& GetDataField() const;
  void SetDataField(const std::string& Value);
  TField* GetField() const;
  bool GetReadOnly() const;
  void SetReadOnly(bool Value);
  bool GetValid() const { return valid_; }
  void SetValid(bool Value) { valid_ = Value; }
  bool GetDoBeep() const { return doBeep_; }
  void SetDoBeep(bool Value) { doBeep_ = Value; }
  const std::string& GetDefaultValue() const { return defaultValue_; }
  void SetDefaultValue(const std::string& Value) { defaultValue_ = Value; }
  bool GetRequired() const { return required_; }
  void SetRequired(bool Value) { required_ = Value; }
  TStrings* GetCtlNames() const;
  void SetCtlNames(TStrings* Value);
  // The margin the unfocused, aligned text keeps from the top and the side.
  int GetTextMargin() const { return textMargin_; }
  TFieldDataLink* GetDataLink() const { return dataLink_; }

  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Reset() override;

  TOstrelNotifyEvent OnValidate;

protected:
  bool EditCanModify() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void Change() override;
  void DoExit() override;
  void WMPaste(TMessage& Message);
  void WMCut(TMessage& Message);
  void CMEnter(TMessage& Message);
  void CMExit(TMessage& Message);
  void WMPaint(TWMPaint& Message);
  void CMFontChanged(TMessage& Message);

private:
  void DataChange(TObject* Sender);
  void EditingChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  void SetFocused(bool Value);
  void CalcTextMargin();
  // Gives the control the focus back, when it can take it (not while its form closes or
  // while it is hidden).
  void TakeFocusBack();
  // A line of CtlNames equals the name, case-sensitively.
  bool IsCtlName(const std::string& Name) const;

  TFieldDataLink* dataLink_ = nullptr;
  TControlCanvas* canvas_ = nullptr;
  TAlignment alignment_ = taLeftJustify;
  bool focused_ = false;
  int textMargin_ = 0;
  bool valid_ = true;
  TWinControl* focusTarget_ = nullptr;  // the control receiving the focus, while leaving
  bool doBeep_ = true;
  bool required_ = false;
  std::string defaultValue_;
  TStringList* ctlNames_ = nullptr;
};
