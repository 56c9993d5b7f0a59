// The data-aware controls: each shows one field of the current record of a data source's
// dataset through a TFieldDataLink (DataSource, DataField) and, where it edits, puts the
// dataset into edit state through the link when the user starts typing and writes the field
// when the record is updated (on leaving the control or when the dataset posts). Every one
// answers CM_GETDATALINK with its data link.
#pragma once
#include <db/DB.h>
#include <vcl/Controls.h>
#include <vcl/Mask.h>
#include <vcl/StdCtrls.h>

class TGraphic;
class TPicture;

// An edit (with the field's EditMask) on a field. Read-only while the link cannot modify the
// field; Escape puts back the field's value; the text is written on exit. Painted as a copy
// (csPaintCopy, as a grid painting the control into its rows does) it shows the field's
// display text for the link's active record, aligned as the field says.
class TDBEdit : public TCustomMaskEdit {
  DECLARE_CLASS(TDBEdit, TCustomMaskEdit)
  DECLARE_MESSAGE_MAP
public:
  explicit TDBEdit(TComponent* owner);
  ~TDBEdit() override;

  TDataSource* GetDataSource() const { return dataLink_->GetDataSource(); }
  void SetDataSource(TDataSource* value);
  const std::string& GetDataField() const { return dataLink_->GetFieldName(); }
  void SetDataField(const std::string& value) { dataLink_->SetFieldName(value); }
  TField* GetField() const { return dataLink_->GetField(); }
  bool GetReadOnly() const { return dataLink_->GetReadOnly(); }
  void SetReadOnly(bool value);
  TFieldDataLink* GetDataLink() const { return dataLink_; }

  void Notification(TComponent* component, TOperation operation) override;

protected:
  void Change() override;
  bool EditCanModify() override;
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void Reset() override;
  void CMEnter(TMessage& message);
  void CMExit(TMessage& message);
  void CMGetDataLink(TMessage& message);
  void WMPaint(TWMPaint& message);

private:
  void DataChange(TObject* sender);
  void EditingChange(TObject* sender);
  void UpdateData(TObject* sender);
  void ActiveChange(TObject* sender);
  void UpdateReadOnly();
  TFieldDataLink* dataLink_;
  bool focused_ = false;
};

// A label showing a field's display text.
class TDBText : public TCustomLabel {
  DECLARE_CLASS(TDBText, TCustomLabel)
  DECLARE_MESSAGE_MAP
public:
  explicit TDBText(TComponent* owner);
  ~TDBText() override;

  TDataSource* GetDataSource() const { return dataLink_->GetDataSource(); }
  void SetDataSource(TDataSource* value);
  const std::string& GetDataField() const { return dataLink_->GetFieldName(); }
  void SetDataField(const std::string& value) { dataLink_->SetFieldName(value); }
  TField* GetField() const { return dataLink_->GetField(); }
  TFieldDataLink* GetDataLink() const { return dataLink_; }

  void Notification(TComponent* component, TOperation operation) override;

protected:
  std::string GetLabelText() override;
  void CMGetDataLink(TMessage& message);

private:
  void DataChange(TObject* sender);
  std::string FieldText();
  TFieldDataLink* dataLink_;
};

// A check box on a field: checked when a Boolean field is True or when the field's text is one
// of the ';'-separated ValueChecked (ignoring case), unchecked for ValueUnchecked, grayed for
// a null field or any other text. Writing puts the first of those values (or the Boolean).
// Painted as a copy (csPaintCopy) it shows the state of the link's active record.
class TDBCheckBox : public TCustomCheckBox {
  DECLARE_CLASS(TDBCheckBox, TCustomCheckBox)
  DECLARE_MESSAGE_MAP
public:
  explicit TDBCheckBox(TComponent* owner);
  ~TDBCheckBox() override;

  TDataSource* GetDataSource() const { return dataLink_->GetDataSource(); }
  void SetDataSource(TDataSource* value);
  const std::string& GetDataField() const { return dataLink_->GetFieldName(); }
  void SetDataField(const std::string& value) { dataLink_->SetFieldName(value); }
  TField* GetField() const { return dataLink_->GetField(); }
  bool GetReadOnly() const { return dataLink_->GetReadOnly(); }
  void SetReadOnly(bool value) { dataLink_->SetReadOnly(value); }
  const std::string& GetValueChecked() const { return valueChecked_; }
  void SetValueChecked(const std::string& value);
  const std::string& GetValueUnchecked() const { return valueUnchecked_; }
  void SetValueUnchecked(const std::string& value);
  TFieldDataLink* GetDataLink() const { return dataLink_; }

  void Notification(TComponent* component, TOperation operation) override;

protected:
  void Toggle() override;
  void CMExit(TMessage& message);
  void CMGetDataLink(TMessage& message);
  void WMPaint(TWMPaint& message);

private:
  void DataChange(TObject* sender);
  void UpdateData(TObject* sender);
  TCheckBoxState FieldState();
  TFieldDataLink* dataLink_;
  std::string valueChecked_ = "True";
  std::string valueUnchecked_ = "False";
};

// A memo on a memo (or string) field. With AutoDisplay off the text is loaded only by
// LoadMemo (double-click or Enter); until then the field name shows in brackets. Painted as
// a copy (csPaintCopy) it shows the text of the link's active record (or, with AutoDisplay
// off, the field name in brackets).
class TDBMemo : public TCustomMemo {
  DECLARE_CLASS(TDBMemo, TCustomMemo)
  DECLARE_MESSAGE_MAP
public:
  explicit TDBMemo(TComponent* owner);
  ~TDBMemo() override;

  TDataSource* GetDataSource() const { return dataLink_->GetDataSource(); }
  void SetDataSource(TDataSource* value);
  const std::string& GetDataField() const { return dataLink_->GetFieldName(); }
  void SetDataField(const std::string& value) { dataLink_->SetFieldName(value); }
  TField* GetField() const { return dataLink_->GetField(); }
  bool GetReadOnly() const { return dataLink_->GetReadOnly(); }
  void SetReadOnly(bool value);
  bool GetAutoDisplay() const { return autoDisplay_; }
  void SetAutoDisplay(bool value);
  void LoadMemo();
  TFieldDataLink* GetDataLink() const { return dataLink_; }

  void Notification(TComponent* component, TOperation operation) override;

protected:
  void Change() override;
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void DblClick() override;
  void CMExit(TMessage& message);
  void CMGetDataLink(TMessage& message);
  void WMPaint(TWMPaint& message);

private:
  void DataChange(TObject* sender);
  void EditingChange(TObject* sender);
  void UpdateData(TObject* sender);
  void UpdateReadOnly();
  TFieldDataLink* dataLink_;
  bool autoDisplay_ = true;
  bool memoLoaded_ = false;
  bool loading_ = false;
};

// A picture from a graphic (blob) field: drawn at the top left, centred (Center) or
// stretched over the client area (Stretch). With AutoDisplay off the picture is loaded only
// by LoadPicture (double-click or Enter). Assigning a picture edits the field. Painted as a
// copy (csPaintCopy) it shows the picture of the link's active record, read for that paint
// only.
// Whether the first 8 bytes of a graphic blob are the class library's graphic header (a
// 16-bit count of 1, a 16-bit type of 0x0100, a 32-bit size equal to the blob's size less 8).
// Pictures read from fields skip such a header; assigning a blob field to a TPicture reads
// its bitmap that way.
bool IsGraphicHeader(const Byte header[8], Int64 blobSize);

class TDBImage : public TCustomControl {
  DECLARE_CLASS(TDBImage, TCustomControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TDBImage(TComponent* owner);
  ~TDBImage() override;

  TDataSource* GetDataSource() const { return dataLink_->GetDataSource(); }
  void SetDataSource(TDataSource* value);
  const std::string& GetDataField() const { return dataLink_->GetFieldName(); }
  void SetDataField(const std::string& value) { dataLink_->SetFieldName(value); }
  TField* GetField() const { return dataLink_->GetField(); }
  bool GetReadOnly() const { return dataLink_->GetReadOnly(); }
  void SetReadOnly(bool value) { dataLink_->SetReadOnly(value); }
  TPicture* GetPicture() const { return picture_; }
  // Puts a picture into the field (the dataset goes into edit state).
  void SetPicture(TPicture* value);
  bool GetStretch() const { return stretch_; }
  void SetStretch(bool value);
  bool GetCenter() const { return center_; }
  void SetCenter(bool value);
  bool GetAutoDisplay() const { return autoDisplay_; }
  void SetAutoDisplay(bool value);
  TBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle value);
  // Whether pictures read from the field ignore their palette: a stored flag (the 32-bit
  // surfaces of this platform draw without palettes).
  bool GetQuickDraw() const { return quickDraw_; }
  void SetQuickDraw(bool value) { quickDraw_ = value; }
  void LoadPicture();
  // Where the picture is drawn, in client coordinates.
  TRect DestRect();
  TFieldDataLink* GetDataLink() const { return dataLink_; }

  void CreateParams(TCreateParams& params) override;
  void Notification(TComponent* component, TOperation operation) override;

protected:
  void Paint() override;
  void KeyPress(char& key) override;
  void DblClick() override;
  void CMExit(TMessage& message);
  void CMGetDataLink(TMessage& message);

private:
  void DataChange(TObject* sender);
  void UpdateData(TObject* sender);
  TRect GraphicRect(TGraphic* graphic);
  TFieldDataLink* dataLink_;
  TPicture* picture_;
  bool stretch_ = false;
  bool center_ = true;
  bool autoDisplay_ = true;
  bool pictureLoaded_ = false;
  bool quickDraw_ = true;
  TBorderStyle borderStyle_ = bsSingle;
};
