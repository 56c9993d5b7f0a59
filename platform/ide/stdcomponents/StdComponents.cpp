// The IDE's own components as a design package: the standard controls on the palette page
// "Standard", the data-access components on "Data Access" and the data grid with the
// data-aware controls on "Data Controls", with the value lists of a dataset's DatabaseName
// (the session's database names), a table's TableName (the tables of its database) and a
// data-aware control's DataField (the fields of its data source). idehost loads it when it
// starts on the desktop.
#include <db/DB.h>
#include <db/DBTables.h>
#include <dbctrls/DBCGrids.h>
#include <dbctrls/DBCtrls.h>
#include <dbctrls/DBGrids.h>
#include <dbctrls/DBNavigator.h>
#include <ide/DsgnIntf.h>
#include <ide/Packages.h>
#include <vcl/ComboBox.h>
#include <vcl/ListBox.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

#include <memory>

namespace {

// A string property picked from a list the descendant fills (sorted, several components at
// once).
class TDBStringProperty : public TStringProperty {
public:
  using TStringProperty::TStringProperty;
  TPropertyAttributes GetAttributes() override { return {paValueList, paSortList, paMultiSelect}; }
  void GetValues(const TGetStrProc& proc) override {
    TStringList list;
    try {
      GetValueList(&list);
    } catch (Exception&) {
      return;  // a database that cannot be read offers no names
    }
    for (Integer i = 0; i < list.GetCount(); ++i) proc(list.GetStrings(i));
  }
  virtual void GetValueList(TStrings* list) = 0;
};

// The default session's database names: its aliases and open databases.
class TDatabaseNameProperty : public TDBStringProperty {
public:
  using TDBStringProperty::TDBStringProperty;
  void GetValueList(TStrings* list) override {
    if (Session) Session->GetDatabaseNames(list);
  }
};

// The tables of the table's database.
class TTableNameProperty : public TDBStringProperty {
public:
  using TDBStringProperty::TDBStringProperty;
  void GetValueList(TStrings* list) override {
    auto* table = dynamic_cast<TTable*>(GetComponent(0));
    if (!table || table->GetDatabaseName().empty() || !Session) return;
    Session->GetTableNames(table->GetDatabaseName(), "*", false, false, list);
  }
};

// The fields of the dataset behind the component's published DataSource, for a data-aware
// control's DataField (a closed table lists its columns).
class TDataFieldProperty : public TDBStringProperty {
public:
  using TDBStringProperty::TDBStringProperty;
  void GetValueList(TStrings* list) override {
    TPersistent* component = GetComponent(0);
    PPropInfo prop = component ? ::GetPropInfo(component, "DataSource") : nullptr;
    if (!prop || !prop->PropType || prop->PropType->Kind != tkClass) return;
    auto* source = dynamic_cast<TDataSource*>(GetObjectProp(component, prop));
    if (source && source->GetDataSet()) source->GetDataSet()->GetFieldNames(list);
  }
};

const TPackageUnit kUnits[] = {{"StdReg", nullptr, nullptr}, {"DBReg", nullptr, nullptr}, {"DBCtrlReg", nullptr, nullptr}};

}  // namespace

extern "C" const TPackageInfo* PackageInfo() {
  static const TPackageInfo info{"Standard, data access and data control components", nullptr, kUnits,
                                 static_cast<int>(sizeof kUnits / sizeof kUnits[0])};
  return &info;
}

extern "C" void Register() {
  RegisterComponents("Standard", {TLabel::StaticClass(), TEdit::StaticClass(), TMemo::StaticClass(),
                                  TButton::StaticClass(), TCheckBox::StaticClass(), TRadioButton::StaticClass(),
                                  TListBox::StaticClass(), TComboBox::StaticClass(), TGroupBox::StaticClass(),
                                  TPanel::StaticClass()});
  RegisterComponents("Data Access", {TDataSource::StaticClass(), TTable::StaticClass(), TQuery::StaticClass(),
                                     TDatabase::StaticClass()});
  RegisterComponents("Data Controls", {TDBGrid::StaticClass(), TDBNavigator::StaticClass(), TDBText::StaticClass(),
                                       TDBEdit::StaticClass(), TDBMemo::StaticClass(), TDBImage::StaticClass(),
                                       TDBCheckBox::StaticClass(), TDBCtrlGrid::StaticClass()});
  RegisterPropertyEditor<TDatabaseNameProperty>(TypeInfo<std::string>(), TDBDataSet::StaticClass(), "DatabaseName");
  RegisterPropertyEditor<TTableNameProperty>(TypeInfo<std::string>(), TTable::StaticClass(), "TableName");
  // Every data-aware control's, also those of the packages installed later.
  RegisterPropertyEditor<TDataFieldProperty>(TypeInfo<std::string>(), TComponent::StaticClass(), "DataField");
}
