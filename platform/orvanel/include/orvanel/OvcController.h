// The editor pack's controller: named command tables that turn keys into editing commands.
// A controller holds the tables "Default" (active), "WordStar" and "Grid"; the editors it
// serves ask it for the command of a key and carry the command out themselves.
#pragma once
#include <vcl/Controls.h>

#include <memory>
#include <string>
#include <vector>

// Commands an editor carries out. ccExtend added to a moving command extends the selection.
enum TOvcCommand : int {
  ccNone = 0,
  ccLeft, ccRight, ccUp, ccDown, ccWordLeft, ccWordRight, ccHome, ccEnd,
  ccPrevPage, ccNextPage, ccTopOfText, ccEndOfText, ccScrollUp, ccScrollDown,
  ccBack, ccDel, ccDelWord, ccIns, ccNewLine, ccTab,
  ccCopy, ccCut, ccPaste, ccSelectAll, ccNextField, ccPrevField,
  ccExtend = 0x100,
};

struct TOvcCommandEntry {
  Word Key;           // virtual key
  TShiftState Shift;  // exactly these of Shift, Ctrl and Alt held
  int Command;
};

class TOvcCommandTable {
public:
  TOvcCommandTable(std::string name, bool active) : name_(std::move(name)), active_(active) {}
  const std::string& GetTableName() const { return name_; }
  bool GetIsActive() const { return active_; }
  void SetIsActive(bool value) { active_ = value; }
  void Add(Word key, TShiftState shift, int command);
  // ccNone when the table has no entry for the key.
  int Translate(Word key, TShiftState shift) const;
  int GetCount() const { return static_cast<int>(entries_.size()); }

private:
  std::string name_;
  bool active_;
  std::vector<TOvcCommandEntry> entries_;
};

// The tables of a controller, asked in order; inactive tables are passed over.
class TOvcCommandProcessor {
public:
  TOvcCommandProcessor();  // "Default" (active), "WordStar" and "Grid"
  int GetCount() const { return static_cast<int>(tables_.size()); }
  TOvcCommandTable* GetTable(int index) const;      // null out of range
  TOvcCommandTable* GetTable(const std::string& name) const;  // null when none has the name
  int Translate(Word key, TShiftState shift) const;

private:
  std::vector<std::unique_ptr<TOvcCommandTable>> tables_;
};

class TOvcController : public TComponent {
  DECLARE_CLASS(TOvcController, TComponent)
public:
  explicit TOvcController(TComponent* owner);
  TOvcCommandProcessor* GetEntryCommands() { return &commands_; }

private:
  TOvcCommandProcessor commands_;
};
