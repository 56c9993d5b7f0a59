// TIdxUtl: checks whether the indexes of one Palvrin table are up to date and regenerates
// them through the database engine. Naming the table opens a cursor on its index list that
// stays open until the next naming or destruction.
#pragma once
#include <classes/Component.h>
#include <classes/Events.h>
#include <db/Dbi.h>
#include <mendwell/Vantrel.h>

#include <string>

class TTable;

using TInfoIdxCheckEvent = TEvent<void(TObject* Sender, const std::string& IndexName, bool IsUptoDate)>;
using TInfoIdxRegenEvent = TEvent<void(TObject* Sender, const std::string& IndexName, bool IsUptoDate, bool& Skip)>;

class TIdxUtl : public TComponent {
  DECLARE_CLASS(TIdxUtl, TComponent)
public:
  explicit TIdxUtl(TComponent* owner);
  ~TIdxUtl() override;

  const std::string& GetPassword() const { return password_; }
  void SetPassword(const std::string& value);
  bool GetRegenAll() const { return regenAll_; }
  void SetRegenAll(bool v) { regenAll_ = v; }
  TTable* GetTable() const { return table_; }
  void SetTable(TTable* value);
  const std::string& GetTableName() const { return tableName_; }
  void SetTableName(const std::string& value);

  TInfoIdxCheckEvent onInfoIdxCheck;
  TInfoIdxRegenEvent onInfoIdxRegen;

  // True when no index of the table is out of date.
  bool CheckIndexes();
  void RegenIndex();

  // The table's entry of the engine's extended table list.
  const TBLFullDesc& GetTableDesc() const { return entry_; }

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  void NameTable(const std::string& file, bool raiseWhenMissing);
  void ReadEntry(const std::string& file);
  void OpenIndexList(const std::string& file);
  void CloseIndexList();
  std::string DatabaseDir(const std::string& file) const;

  std::string password_;
  bool regenAll_ = false;
  TTable* table_ = nullptr;
  std::string tableName_;
  std::string dbName_;
  TBLFullDesc entry_{};
  hDBICur indexList_ = nullptr;
  hDBIDb listDb_ = nullptr;
};
