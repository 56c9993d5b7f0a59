// Floatmere: floating an ordinary edit control over the cells of one column of a data grid.
//
// Every grid-aware control owns a TGridParent that names the grid and the column's field.
// Attaching it puts a TFloater for the control into the TGridSource of that grid: one
// non-visual source per grid, owned by the grid's owner (so the control and its grid must
// share an owner, normally the form). While a source is attached it has subclassed the grid's
// window (GridWndProc), and its controls live inside the grid (directly, or in a TGridPanel
// that fills the cell). Before the grid paints, the source paints copies of always-shown
// controls into the other visible rows, by making each row's record buffer the data link's
// active record, and it floats the real control over the focused cell; typed characters and
// F2 go to the control of the selected column; navigation, sideways scrolling and leaving
// the grid hide the controls.
#pragma once
#include <vcl/ControlMessages.h>
#include <vcl/StdExtCtrls.h>

#include <string>
#include <vector>

class TCustomGrid;
class TDataLink;
class TField;
class TFloater;
class TFloaters;
class TGridPanel;
class TGridSource;

enum TAlwaysShowEditing { seAuto, seTrue };
ENUM_TYPE_INFO(TAlwaysShowEditing, seAuto, seTrue)
enum TShowWhen { swAlways, swCellFocused };
ENUM_TYPE_INFO(TShowWhen, swAlways, swCellFocused)
using TShowWhenSet = SetOf<TShowWhen>;
// Told of every message the grid source handles, after the handling (Result already set).
using TGridMessage = TEvent<void(TObject* Sender, TMessage& Message)>;

// ---- Grid parent ------------------------------------------------------------------------------

// The floating settings a grid-aware control owns: over which grid and column it floats and
// how. A descendant per control kind sets its own defaults and publishes what suits it.
class TGridParent : public TPersistent {
  DECLARE_CLASS(TGridParent, TPersistent)
public:
  static constexpr const char* kVersion = "2.2";

  explicit TGridParent(TWinControl* AOwner);
  ~TGridParent() override;

  // Creates the control's floater in the grid's source; nothing at design time, without a
  // grid, when a floater already exists, or when the grid has another owner than the control.
  virtual void Attach();
  // Frees the control's floater, which puts the control back where it was, hidden.
  virtual void Detach();
  bool GetAttached() const;
  void SetAttached(bool value);
  TFloater* GetFloater() const;
  TGridSource* GetGridSource() const;

  TWinControl* GetControl() const { return control_; }
  TAlwaysShowEditing GetAlwaysShowEditing() const { return alwaysShowEditing_; }
  // Reaches the floater at the next Attach.
  void SetAlwaysShowEditing(TAlwaysShowEditing value) { alwaysShowEditing_ = value; }
  TPanelBevel GetBevel() const { return bevel_; }
  void SetBevel(TPanelBevel value);
  TColor GetColor() const { return color_; }
  void SetColor(TColor value);
  const std::string& GetField() const { return field_; }
  void SetField(const std::string& value);
  TCustomGrid* GetGrid() const { return grid_; }
  void SetGrid(TCustomGrid* value);
  bool GetResize() const { return resize_; }
  void SetResize(bool value);
  TShowWhen GetShowWhen() const { return showWhen_; }
  void SetShowWhen(TShowWhen value);
  bool GetUsePanel() const { return usePanel_; }
  void SetUsePanel(bool value);
  bool GetVisible() const { return visible_; }
  void SetVisible(bool value);
  std::string GetVersion() const { return kVersion; }
  // The version is fixed; whatever is written is ignored.
  void SetVersion(const std::string&) {}

private:
  TAlwaysShowEditing alwaysShowEditing_ = seAuto;
  TPanelBevel bevel_ = bvRaised;
  TColor color_ = clBtnFace;
  TCustomGrid* grid_ = nullptr;
  std::string field_;
  TWinControl* control_;
  bool resize_ = false;
  TShowWhen showWhen_ = swAlways;
  bool usePanel_ = false;
  bool visible_ = true;
};

// ---- Floaters ---------------------------------------------------------------------------------

// One floating control of a grid source.
class TFloater : public TPersistent {
  DECLARE_CLASS(TFloater, TPersistent)
public:
  TFloater() = default;
  // Removes itself from its grid source's list, which puts the control back.
  ~TFloater() override;
  // Copies the settings (not the grid source, old parent, column or callback).
  void Assign(TPersistent* source) override;

  TGridSource* GetGridSource() const { return gridSource_; }
  TAlwaysShowEditing GetAlwaysShowEditing() const { return alwaysShowEditing_; }
  void SetAlwaysShowEditing(TAlwaysShowEditing value) { alwaysShowEditing_ = value; }
  TPanelBevel GetBevel() const { return bevel_; }
  void SetBevel(TPanelBevel value);
  TColor GetColor() const { return color_; }
  void SetColor(TColor value);
  TWinControl* GetControl() const { return control_; }
  void SetControl(TWinControl* value) { control_ = value; }
  const std::string& GetField() const { return field_; }
  void SetField(const std::string& value) { field_ = value; }
  bool GetResize() const { return resize_; }
  void SetResize(bool value) { resize_ = value; }
  TShowWhen GetShowWhen() const { return showWhen_; }
  void SetShowWhen(TShowWhen value) { showWhen_ = value; }
  bool GetUsePanel() const { return usePanel_; }
  void SetUsePanel(bool value);
  bool GetVisible() const { return visible_; }
  void SetVisible(bool value);
  TWinControl* GetOldParent() const { return oldParent_; }
  // The grid column of Field, as the last paint mapped it.
  int GetCol() const { return col_; }
  void SetCol(int value) { col_ = value; }
  // The control's parent when that is a TGridPanel, else nil.
  TGridPanel* GetPanel() const;

  // Shows the real control over the cell, paints a copy of it there, or hides it.
  void FloatOverGrid(const TRect& ARect, bool AForce, int ACol);
  // Sizes the control (or its panel) for the cell, or centres it in the cell.
  void SetFloatPos(const TRect& ARect, int ACol);
  void HideFloater(bool ANoRedraw);
  // Paints the control as it looks for record buffer ARecord at X, Y of dc (the grid
  // window's own context when dc is null); the link's active record is kept.
  void DrawFloatControl(HDC dc, int ARecord, int X, int Y);

  TGridMessage OnGridMessage;

private:
  friend class TGridSource;
  friend class TFloaters;
  // The panel or, without one, the control.
  TWinControl* Target() const;
  TCustomGrid* Grid() const;
  // Field is set and names the field name (ignoring case).
  bool IsOfField(const std::string& name) const;
  bool OfSelectedField() const;

  TGridSource* gridSource_ = nullptr;
  TAlwaysShowEditing alwaysShowEditing_ = seAuto;
  TPanelBevel bevel_ = bvNone;
  TColor color_ = clSilver;
  TWinControl* control_ = nullptr;
  std::string field_;
  bool resize_ = true;
  TShowWhen showWhen_ = swCellFocused;
  bool usePanel_ = false;
  bool visible_ = true;
  TWinControl* oldParent_ = nullptr;
  int col_ = 0;
};

// The floaters of one grid source, in insertion order; owns them.
class TFloaters : public TPersistent {
  DECLARE_CLASS(TFloaters, TPersistent)
public:
  explicit TFloaters(TGridSource* AGridSource);
  ~TFloaters() override;
  // Replaces the list with copies of source's floaters.
  void Assign(TPersistent* source) override;
  // Frees the floaters, last first.
  void Clear();
  TGridSource* GetGridSource() const { return gridSource_; }
  int GetCount() const { return static_cast<int>(list_.size()); }
  TFloater* GetFloater(int index) const;
  // Assigns value into the existing item.
  void SetFloater(int index, TFloater* value);
  TFloater* FloatByField(const std::string& AField) const;
  TFloater* FloatByControl(TWinControl* AControl) const;
  void AddFloater(TFloater* AFloater);
  void RemoveFloater(TFloater* AFloater);

private:
  TGridSource* gridSource_;
  std::vector<TFloater*> list_;
};

// ---- Grid source ------------------------------------------------------------------------------

class TGridSource : public TComponent {
  DECLARE_CLASS(TGridSource, TComponent)
public:
  explicit TGridSource(TComponent* AOwner);
  ~TGridSource() override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  bool GetAttached() const { return attached_; }
  void SetAttached(bool value);
  TFloaters* GetFloaters() const { return floaters_; }
  TCustomGrid* GetGrid() const { return grid_; }
  // Raises "There is already a GridSource attached to this grid. <name>" when another
  // source of the same owner serves value.
  void SetGrid(TCustomGrid* value);
  bool GetRefreshPending() const { return refreshPending_; }
  void SetRefreshPending(bool value) { refreshPending_ = value; }

  // Subclasses the grid's window and moves every control into the grid.
  void Attach();
  // Restores the grid's window procedure and gives the controls back to their parents.
  void Detach();
  void AttachFloater(TFloater* AFloater);
  void DetachFloater(TFloater* AFloater);
  void AddFloater(TFloater* AFloater);
  // Detaches the source when its last floater goes; the source itself stays.
  void RemoveFloater(TFloater* AFloater);
  TFloater* FloatByField(const std::string& AField) const { return floaters_->FloatByField(AField); }
  TFloater* FloatByControl(TWinControl* AControl) const { return floaters_->FloatByControl(AControl); }

  // The field name of the grid's selected column ("" unless a data grid with a selected field).
  void GetSelectedField(std::string& AName) const;
  std::string SelectedField() const;
  // The field of data column ACol (without the indicator column) of a data grid, else nil.
  TField* GetColField(int ACol) const;
  // The data grid's data link, else nil.
  TDataLink* GetDataLink() const;
  void HideAllFloaters(bool ANoRedraw);
  void HideSpecificFloaters(bool ANoRedraw, TShowWhenSet AShowWhen);
  // Hides the floaters whose cell in the current row is off screen.
  void HideInvalidFloaters(bool ANoRedraw);
  // Floats the floaters that belong over the current row.
  void ShowValidFloaters();
  void RefreshAllFloaters();

  // The grid window's procedure while attached.
  void GridWndProc(TMessage& Message);

private:
  // Calls the grid's previous window procedure and stores its result.
  void PassOn(TMessage& message);
  // What Detach does; without a live grid (it is being destroyed) the grid is not touched.
  void LetGo(bool gridAlive);
  void MapColumns();
  void Paint(TMessage& message);
  void MouseMessage(TMessage& message);
  void FloatSelected(const TMessage* charMessage);
  void NotifyFloaters(TMessage& message);
  // Floaters' controls and panels may lose their old parent while they float.
  void WatchParent(TWinControl* parent);

  bool attached_ = false;
  TFloaters* floaters_ = nullptr;
  TCustomGrid* grid_ = nullptr;
  HWND gridWindow_ = nullptr;
  WNDPROC previousProc_ = nullptr;
  WNDPROC instance_ = nullptr;
  bool refreshPending_ = false;
};

// The panel that hosts a floating control when the floater asks for one: fills the cell, is
// painted around its child, and hands mouse messages to the child.
class TGridPanel : public TPanel {
  DECLARE_CLASS(TGridPanel, TPanel)
public:
  explicit TGridPanel(TComponent* AOwner);
  void WndProc(TMessage& Message) override;
};

// ---- Unit routines ----------------------------------------------------------------------------

// Puts AFloater into the grid source of AGrid (made, owned by AGrid's owner, when there is
// none). Nothing without a floater, a grid or the grid's owner.
void AddFloater(TFloater* AFloater, TCustomGrid* AGrid);
// The first grid source of AGrid's owner that serves AGrid.
TGridSource* ReturnGridSource(TCustomGrid* AGrid);
// The floater of AControl among the grid sources of AControl's owner.
TFloater* ReturnFloater(TWinControl* AControl);
// The last grid source of AOwner serving AGrid; else a new one (not at design time).
TGridSource* CreateGridSource(TComponent* AOwner, TCustomGrid* AGrid);
// Attaches every grid source of AOwner.
void AttachAll(TComponent* AOwner);

// Registers the design-time lists of grids and fields for every grid parent's Grid and Field
// (gridfloat/GridSrcEditors.h). Called last by each package that derives a grid parent.
void RegisterGridParentEditors();
