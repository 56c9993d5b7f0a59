// The fixture of the grid-floating tests: a form with a data grid over a real SQLite table
// (written by the sqlite3 tool), and probe controls that float over its columns. A probe is
// a data-aware edit owning a grid parent as every grid-aware control does; it records the
// records it was painted for as a copy and the characters it was sent.
#pragma once
#include <testing/FormTest.h>

#include <db/DBTables.h>
#include <dbctrls/DBCtrls.h>
#include <dbctrls/DBGrids.h>
#include <gridfloat/GridSrc.h>

#include <functional>
#include <string>
#include <vector>

class TProbeGridParent : public TGridParent {
  DECLARE_CLASS(TProbeGridParent, TGridParent)
public:
  explicit TProbeGridParent(TWinControl* owner) : TGridParent(owner) {}
};

class TFloatProbe : public TDBEdit {
  DECLARE_CLASS(TFloatProbe, TDBEdit)
public:
  explicit TFloatProbe(TComponent* owner);
  ~TFloatProbe() override;
  TProbeGridParent* GetGridParent() const { return gridParent_; }
  // Frees the grid parent (as a control does when it goes).
  void FreeGridParent();

  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  void WndProc(TMessage& message) override;
  void KeyPress(char& key) override;

  // The field's text for every record painted as a copy, in painting order.
  std::vector<std::string> copies;
  // Where the copies went (the window origin of the context they were painted into).
  std::vector<TPoint> copyOrigins;
  std::string typed;
  int refreshes = 0;
  bool failCopies = false;

private:
  TProbeGridParent* gridParent_;
};

// Records the messages that reach the procedure a grid had before its grid source took over.
class TMessageTap {
public:
  explicit TMessageTap(HWND window);
  ~TMessageTap();
  std::vector<UINT> seen;
  // Called as each message arrives, before the grid handles it.
  std::function<void(UINT msg, WPARAM wParam)> onMessage;
  bool Saw(UINT msg) const;

private:
  HWND window_;
  WNDPROC previous_;
  WNDPROC proc_;
};

class GridFloatTest : public testing_support::FormTest {
protected:
  void SetUp() override;
  void TearDown() override;
  std::string Sql(const std::string& query);
  // A shown form with the grid focused.
  void ShowForm();
  // A probe on the form for the field (not attached yet).
  TFloatProbe* NewProbe(const std::string& field, TShowWhen showWhen = swCellFocused, bool resize = true);
  // Moves the grid to the data column of the field.
  void SelectField(const std::string& field);
  TFloater* FloaterOf(TFloatProbe* probe) { return probe->GetGridParent()->GetFloater(); }
  TGridSource* Source() { return ReturnGridSource(grid_); }
  // The options of the grid underneath the data grid's own.
  TGridOptions GridOptions() { return static_cast<TCustomGrid*>(grid_)->GetOptions(); }
  TRect CurrentCell() { return grid_->CellRect(grid_->GetCol(), grid_->GetRow()); }

  std::string file_;
  TForm* form_ = nullptr;
  TDBGrid* grid_ = nullptr;
  TTable* table_ = nullptr;
  TDataSource* source_ = nullptr;
};
