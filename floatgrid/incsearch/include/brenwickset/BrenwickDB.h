// The string-list incremental combo bound to one field of a dataset: it shows the field's
// value, puts the dataset into edit when the user changes the text and writes the chosen
// item (or its paired value with UseValues) into the field when the record is updated. It
// floats over that field's column of a data grid through its GridParent and paints, as a
// copy, each record's item text (in grid rows and in the panels of a control grid).
//
// A text that names no item when the record is updated is refused silently (OnNewItem may
// accept it); any other error while writing the field (a validation, a conversion) goes on
// to the caller: Post fails and the record stays in edit, leaving the control keeps the
// focus and the application shows the message.
#pragma once
#include <brenwickset/Brenwick.h>
#include <brenwickset/IncGrids.h>
#include <db/DB.h>

class TDBBrenwick;

class TBrenwickFieldDataLink : public TFieldDataLink {
  DECLARE_CLASS(TBrenwickFieldDataLink, TFieldDataLink)
public:
  TBrenwickFieldDataLink() = default;

protected:
  void DataSetChanged() override;
};

class TDBBrenwick : public TCustomIncListBoxCombo {
  DECLARE_CLASS(TDBBrenwick, TCustomIncListBoxCombo)
  DECLARE_MESSAGE_MAP
public:
  explicit TDBBrenwick(TComponent* owner);
  ~TDBBrenwick() override;

  TDataSource* GetDataSource() const { return dataLink_ ? dataLink_->GetDataSource() : nullptr; }
  void SetDataSource(TDataSource* value);
  std::string GetDataField() const { return dataLink_ ? dataLink_->GetFieldName() : std::string(); }
  void SetDataField(const std::string& value);
  TField* GetField() const { return dataLink_ ? dataLink_->GetField() : nullptr; }
  TIncGridParent* GetGridParent() const { return gridParent_; }
  void SetGridParent(TIncGridParent* value) { gridParent_->Assign(value); }
  TBrenwickFieldDataLink* GetDataLink() const { return dataLink_; }
  bool GetTextModified() const { return textModified_; }

  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  bool CanModify() override;
  void Refresh() override;
  void KeyPress(char& key) override;

  virtual void DataFieldChange(TObject* sender);
  virtual void DataFieldUpdate(TObject* sender);
  virtual void DataFieldActive(TObject* sender);
  void SyncToDataField();

protected:
  void GetDisplayText(bool paintCopy, std::string& s) override;
  void TextChanged() override;
  void ReSyncGrid(bool full) override;
  void CMExit(TMessage& message);
  void CMGetDataLink(TMessage& message);

private:
  TBrenwickFieldDataLink* dataLink_ = nullptr;
  TIncGridParent* gridParent_ = nullptr;
  bool editOnChange_ = true;
  bool textModified_ = false;
};
