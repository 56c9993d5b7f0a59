/*
 * Gives the grid tests a form with a data grid over a small SQLite table, plus probes and a
 * message tap that record what reaches them. SetUp builds the table, data source and form in that
 * order, and TearDown takes them down in reverse. NewProbe only configures a probe; a test
 * attaches it itself.
 */
#include "GridFloatFixture.h"

#include <classes/Published.h>
#include <gdi/Gdi.h>

IMPLEMENT_CLASS(TProbeGridParent) {
  Published<&TGridParent::GetAlwaysShowEditing, &TGridParent::SetAlwaysShowEditing>("AlwaysShowEditing", seAuto);
  Published<&TGridParent::GetField, &TGridParent::SetField>("Field");
  Published<&TGridParent::GetGrid, &TGridParent::SetGrid>("Grid");
  Published<&TGridParent::GetVisible, &TGridParent::SetVisible>("Visible", true);
}

IMPLEMENT_CLASS(TFloatProbe) {
  Published<&TFloatProbe::GetGridParent>("GridParent");
}

TFloatProbe::TFloatProbe(TComponent* owner) : TDBEdit(owner), gridParent_(new TProbeGridParent(this)) {}

TFloatProbe::~TFloatProbe() { delete gridParent_; }

void TFloatProbe::FreeGridParent() {
  delete gridParent_;
  // The null is what Loaded and Notification test for, and it makes the destructor's delete do
  // nothing.
  gridParent_ = nullptr;
}

void TFloatProbe::Loaded() {
  TDBEdit::Loaded();
  // Attaches only at run time and only when both grid and field are set, after the base class has
  // finished loading.
  if (gridParent_ && !GetComponentState().Contains(csDesigning) && gridParent_->GetGrid() &&
      !gridParent_->GetField().empty())
    gridParent_->Attach();
}

void TFloatProbe::Notification(TComponent* component, TOperation operation) {
  TDBEdit::Notification(component, operation);
  // Clears the reference so the grid parent does not keep pointing to a grid that is being
  // removed.
  if (operation == opRemove && gridParent_ && component == gridParent_->GetGrid()) gridParent_->SetGrid(nullptr);
}

void TFloatProbe::WndProc(TMessage& message) {
  if (message.Msg == WM_PAINT) {
    if (GetControlState().Contains(csPaintCopy)) {
      copies.push_back(GetField() ? GetField()->GetAsString() : std::string("?"));
      POINT origin{};
      GetWindowOrgEx(HDC(message.WParam), &origin);
      // The origin is negated to get the position painted at: a window origin of (-120, -40) is
      // recorded as (120, 40).
      copyOrigins.push_back(TPoint{-origin.x, -origin.y});
      // Thrown after recording, so a failed copy still appears in both lists.
      if (failCopies) throw Exception("the copy failed");
    } else {
      ++refreshes;
    }
  }
  TDBEdit::WndProc(message);
}

void TFloatProbe::KeyPress(char& key) {
  typed += key;
  TDBEdit::KeyPress(key);
}

TMessageTap::TMessageTap(HWND window) : window_(window) {
  proc_ = MakeWndProc([this](HWND h, UINT m, WPARAM w, LPARAM l) {
    // Recorded before the callback and the forwarding, so a callback already finds its own message
    // in the list.
    seen.push_back(m);
    if (onMessage) onMessage(m, w);
    return CallWindowProc(previous_, h, m, w, l);
  });
  previous_ = SetWindowProc(window, proc_);
}

TMessageTap::~TMessageTap() {
  if (IsWindow(window_) && GetWindowProc(window_) == proc_) SetWindowProc(window_, previous_);
  FreeWndProc(proc_);
}

bool TMessageTap::Saw(UINT msg) const { return std::find(seen.begin(), seen.end(), msg) != seen.end(); }

void GridFloatTest::SetUp() {
  FormTest::SetUp();
  RegisterClasses({TDBGrid::StaticClass(), TFloatProbe::StaticClass()});
  file_ = Root() + "/clients.sqlite";
  std::string sql = "CREATE TABLE Client(Code VARCHAR(3) PRIMARY KEY, Name VARCHAR(20), City VARCHAR(20), Amount INTEGER);";
  for (int i = 1; i <= 20; ++i) {
    // Codes are padded to three characters so that they sort as text: row 7 becomes C07, Name 7,
    // City 7, 700.
    const std::string code = (i < 10 ? "C0" : "C") + std::to_string(i);
    sql += "INSERT INTO Client VALUES('" + code + "','Name " + std::to_string(i) + "','City " +
           std::to_string(i) + "'," + std::to_string(i * 100) + ");";
  }
  ASSERT_EQ(Sql(sql), "");
  table_ = new TTable(nullptr);
  table_->SetDatabaseName(file_);
  table_->SetTableName("Client");
  table_->Open();
  source_ = new TDataSource(nullptr);
  source_->SetDataSet(table_);
  form_ = NewForm(600, 400);
  grid_ = Add<TDBGrid>(form_, 10, 10, 560, 300);
  grid_->SetName("DBGrid1");
  grid_->SetDataSource(source_);
}

// The forms go first because their controls refer to the data source and table. The connections
// are dropped only once the table is gone.
void GridFloatTest::TearDown() {
  while (Screen->GetCustomFormCount() > 0) Screen->GetCustomForms(0)->Free();
  delete source_;
  delete table_;
  Session->DropConnections();
  FormTest::TearDown();
}

std::string GridFloatTest::Sql(const std::string& query) {
  // Error output is merged into the result, so an empty string from a statement without output
  // means success, as SetUp asserts.
  return testing_support::RunCommand("sqlite3 -batch '" + file_ + "' \"" + query + "\" 2>&1");
}

void GridFloatTest::ShowForm() {
  form_->Show();
  grid_->SetFocus();
  D().RunUntilIdle();
}

TFloatProbe* GridFloatTest::NewProbe(const std::string& field, TShowWhen showWhen, bool resize) {
  auto* probe = Add<TFloatProbe>(form_, 20, 330, 80, 21);
  probe->SetDataSource(source_);
  probe->SetDataField(field);
  TGridParent* gp = probe->GetGridParent();
  gp->SetShowWhen(showWhen);
  gp->SetResize(resize);
  gp->SetField(field);
  gp->SetGrid(grid_);
  return probe;
}

void GridFloatTest::SelectField(const std::string& field) {
  grid_->SetSelectedField(table_->FieldByName(field));
  D().RunUntilIdle();
}
