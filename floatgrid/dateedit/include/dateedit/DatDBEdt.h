// The data-aware date edit: the date edit bound to a date field through a field data link. It
// shows the field of the current record, puts the dataset into edit mode when the user changes
// the date, writes the date (or clears the field) when the record is updated, can take its
// formats from the field, and floats in data grids over the field's column.
#pragma once
#include <dateedit/DatEdit.h>
#include <db/DB.h>

class TDBQuennet;

// The display and edit formats of the data-aware edit: those of the date edit plus the
// field's own display format. Scoped, since their identifiers repeat TDisplayFormat's and
// TEditFormat's; form files store the bare names.
enum class TDBDisplayFormat { dfCustom, dfEditFormat, dfWindowsLong, dfWindowsShort, dfFieldDisplayFormat };
ENUM_TYPE_INFO(TDBDisplayFormat, dfCustom, dfEditFormat, dfWindowsLong, dfWindowsShort, dfFieldDisplayFormat)
enum class TDBEditFormat { efCustom, efWindowsLong, efWindowsShort, efFieldDisplayFormat };
ENUM_TYPE_INFO(TDBEditFormat, efCustom, efWindowsLong, efWindowsShort, efFieldDisplayFormat)

// The edit's field data link: hands the focus from the edit to its control-grid panel when
// the dataset returns to browsing.
class TDateEditFieldDataLink : public TFieldDataLink {
  DECLARE_CLASS(TDateEditFieldDataLink, TFieldDataLink)
public:
  TDateEditFieldDataLink() = default;

protected:
  void DataSetChanged() override;
};

class TDBQuennet : public TCustomQuennet {
  DECLARE_CLASS(TDBQuennet, TCustomQuennet)
  DECLARE_MESSAGE_MAP
public:
  explicit TDBQuennet(TComponent* owner);
  ~TDBQuennet() override;

  const std::string& GetDataField() const { return dataLink_->GetFieldName(); }
  void SetDataField(const std::string& name);
  TDataSource* GetDataSource() const { return dataLink_->GetDataSource(); }
  void SetDataSource(TDataSource* source);
  TField* GetField() const { return dataLink_->GetField(); }
  TDateEditFieldDataLink* GetDataLink() const { return dataLink_; }
  TDBDisplayFormat GetDBDisplayFormat() const { return dbDisplayFormat_; }
  void SetDBDisplayFormat(TDBDisplayFormat v);
  TDBEditFormat GetDBEditFormat() const { return dbEditFormat_; }
  void SetDBEditFormat(TDBEditFormat v);

  std::string GetCustomDisplayFormat() override;
  void SetCustomDisplayFormat(const std::string& s) override;
  std::string GetCustomEditFormat() override;
  void SetCustomEditFormat(const std::string& s) override;
  void SetEditing(bool value) override;
  bool CanModify() override;
  void KeyPress(char& key) override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;

protected:
  void GetDisplayText(bool paintingCopy, std::string& s) override;
  void CMGetDataLink(TMessage& message);
  void CMExit(TMessage& message);

private:
  void DataFieldChange(TObject* sender);
  void DataFieldUpdate(TObject* sender);
  void DataFieldActive(TObject* sender);
  std::string FieldFormat();

  TDateEditFieldDataLink* dataLink_;
  TDBDisplayFormat dbDisplayFormat_ = TDBDisplayFormat::dfEditFormat;
  TDBEditFormat dbEditFormat_ = TDBEditFormat::efWindowsShort;
  bool linkChangeEnabled_ = true;
};
