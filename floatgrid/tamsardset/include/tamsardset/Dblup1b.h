// TDBTamsard: the grid combo bound to one field of a dataset through a field data link. The
// field holds the row's value; in lookup mode the edit shows the display text of the row whose
// hidden value equals the field, and a field value no row holds shows as it is.
#pragma once
#include <db/DB.h>
#include <tamsardset/Dblup1a.h>

class TDBTamsard : public TTamsard {
  DECLARE_CLASS(TDBTamsard, TTamsard)
  DECLARE_MESSAGE_MAP
public:
  explicit TDBTamsard(TComponent* owner);
  ~TDBTamsard() override;

  const std::string& GetDataField() const { return dataLink_->GetFieldName(); }
  void SetDataField(const std::string& v) { dataLink_->SetFieldName(v); }
  TDataSource* GetDataSource() const { return dataLink_->GetDataSource(); }
  void SetDataSource(TDataSource* source);
  bool GetReadOnly() const { return dataLink_->GetReadOnly(); }
  void SetReadOnly(bool value);
  TFieldDataLink* GetDataLink() const { return dataLink_; }

  bool CanEdit() override;
  bool CanModify() override;
  void edit() override;
  bool Editable() override;
  bool editing() override;
  void Reset() override;
  void DataModified() override;
  void UpdateRecord() override;

  void Loaded() override;
  void CreateWnd() override;

protected:
  void Notification(TComponent* component, TOperation operation) override;
  void Change() override;
  void DataChange(TObject* sender);
  void EditingChange(TObject* sender);
  void UpdateData(TObject* sender);
  void ActiveChange(TObject* sender);
  void CMGetDataLink(TMessage& message);

private:
  TFieldDataLink* dataLink_;
};
