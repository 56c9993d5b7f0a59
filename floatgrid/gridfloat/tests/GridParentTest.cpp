// Attaching and detaching controls: grid parents, grid sources and floaters, their defaults,
// the grid's window being taken over and given back, and form files.
#include "GridFloatFixture.h"

#include <classes/Streaming.h>
#include <rtl/Streams.h>
#include <vcl/StdCtrls.h>

namespace {

TEST_F(GridFloatTest, NewGridParentAndFloaterHaveTheirDefaults) {
  TGridParent parent(nullptr);
  EXPECT_EQ(parent.GetAlwaysShowEditing(), seAuto);
  EXPECT_EQ(parent.GetBevel(), bvRaised);
  EXPECT_EQ(parent.GetColor(), clBtnFace);
  EXPECT_EQ(parent.GetShowWhen(), swAlways);
  EXPECT_FALSE(parent.GetResize());
  EXPECT_FALSE(parent.GetUsePanel());
  EXPECT_TRUE(parent.GetVisible());
  EXPECT_EQ(parent.GetVersion(), "2.2");
  EXPECT_EQ(parent.GetGrid(), nullptr);
  EXPECT_EQ(parent.GetControl(), nullptr);
  parent.SetVersion("3.0");
  EXPECT_EQ(parent.GetVersion(), "2.2");
  // Without a control nothing floats.
  parent.SetGrid(grid_);
  parent.Attach();
  EXPECT_FALSE(parent.GetAttached());
  EXPECT_EQ(Source(), nullptr);

  TFloater floater;
  EXPECT_EQ(floater.GetAlwaysShowEditing(), seAuto);
  EXPECT_EQ(floater.GetBevel(), bvNone);
  EXPECT_EQ(floater.GetColor(), clSilver);
  EXPECT_TRUE(floater.GetResize());
  EXPECT_EQ(floater.GetShowWhen(), swCellFocused);
  EXPECT_FALSE(floater.GetUsePanel());
  EXPECT_TRUE(floater.GetVisible());
  EXPECT_EQ(floater.GetCol(), 0);
  EXPECT_EQ(floater.GetGridSource(), nullptr);
}

TEST_F(GridFloatTest, AttachingTakesOverTheGridAndDetachingGivesItBack) {
  ShowForm();
  TMessageTap tap(grid_->GetHandle());
  const WNDPROC before = GetWindowProc(grid_->GetHandle());
  TFloatProbe* probe = NewProbe("City");
  TGridParent* gp = probe->GetGridParent();
  EXPECT_FALSE(gp->GetAttached());

  gp->Attach();
  ASSERT_TRUE(gp->GetAttached());
  TGridSource* source = Source();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->GetOwner(), form_);
  EXPECT_EQ(source->GetGrid(), grid_);
  EXPECT_EQ(gp->GetGridSource(), source);
  EXPECT_NE(GetWindowProc(grid_->GetHandle()), before);
  EXPECT_EQ(probe->GetParent(), grid_);
  TFloater* floater = gp->GetFloater();
  ASSERT_NE(floater, nullptr);
  EXPECT_EQ(floater->GetOldParent(), form_);
  EXPECT_EQ(floater->GetField(), "City");
  EXPECT_EQ(floater->GetShowWhen(), swCellFocused);

  // A second attach, and attaching what is attached, leave exactly one floater.
  gp->Attach();
  gp->SetAttached(true);
  EXPECT_EQ(source->GetFloaters()->GetCount(), 1);
  // Setting the grid it has changes nothing.
  floater = gp->GetFloater();
  gp->SetGrid(grid_);
  EXPECT_EQ(gp->GetFloater(), floater);

  gp->SetAttached(false);
  EXPECT_FALSE(gp->GetAttached());
  EXPECT_EQ(gp->GetFloater(), nullptr);
  EXPECT_FALSE(source->GetAttached());
  EXPECT_EQ(GetWindowProc(grid_->GetHandle()), before);
  EXPECT_EQ(probe->GetParent(), form_);
  EXPECT_FALSE(probe->GetVisible());
  gp->SetAttached(false);  // nothing to do
  // The source stays and is used again.
  gp->SetAttached(true);
  EXPECT_EQ(Source(), source);
  EXPECT_TRUE(source->GetAttached());
  // Messages passed on reach the procedure the grid had before.
  tap.seen.clear();
  grid_->Repaint();
  EXPECT_TRUE(tap.Saw(WM_PAINT));
}

TEST_F(GridFloatTest, ControlsOnOneGridShareItsSource) {
  ShowForm();
  TFloatProbe* city = NewProbe("City");
  TFloatProbe* name = NewProbe("Name");
  city->GetGridParent()->Attach();
  name->GetGridParent()->Attach();
  TGridSource* source = Source();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(city->GetGridParent()->GetGridSource(), source);
  EXPECT_EQ(name->GetGridParent()->GetGridSource(), source);
  EXPECT_EQ(source->GetFloaters()->GetCount(), 2);
  EXPECT_EQ(source->FloatByControl(name), name->GetGridParent()->GetFloater());

  city->GetGridParent()->Detach();
  EXPECT_TRUE(source->GetAttached());
  EXPECT_TRUE(name->GetGridParent()->GetAttached());
  EXPECT_EQ(name->GetParent(), grid_);
  EXPECT_EQ(city->GetParent(), form_);
  name->GetGridParent()->Detach();
  EXPECT_FALSE(source->GetAttached());
  EXPECT_EQ(source->GetFloaters()->GetCount(), 0);
  EXPECT_EQ(Source(), source);
}

TEST_F(GridFloatTest, MovingToAnotherGridAndFreeingTheGridParent) {
  ShowForm();
  auto* other = Add<TDBGrid>(form_, 10, 320, 300, 70);
  other->SetDataSource(source_);
  TFloatProbe* probe = NewProbe("City");
  TGridParent* gp = probe->GetGridParent();
  gp->Attach();
  TGridSource* first = Source();
  gp->SetGrid(other);
  ASSERT_TRUE(gp->GetAttached());
  EXPECT_EQ(probe->GetParent(), other);
  EXPECT_NE(gp->GetGridSource(), first);
  EXPECT_FALSE(first->GetAttached());
  // A grid parent that was not attached stays so when its grid changes.
  gp->SetAttached(false);
  gp->SetGrid(grid_);
  EXPECT_FALSE(gp->GetAttached());
  // Setting no grid while attached detaches.
  gp->Attach();
  ASSERT_TRUE(gp->GetAttached());
  gp->SetGrid(nullptr);
  EXPECT_FALSE(gp->GetAttached());

  // Freeing the grid parent of an attached control puts the control back, hidden.
  gp->SetGrid(grid_);
  gp->Attach();
  probe->SetVisible(true);
  probe->FreeGridParent();
  EXPECT_EQ(probe->GetParent(), form_);
  EXPECT_FALSE(probe->GetVisible());
  EXPECT_EQ(Source()->GetFloaters()->GetCount(), 0);
}

TEST_F(GridFloatTest, NothingFloatsAtDesignTimeOrAcrossOwners) {
  ShowForm();
  // A control being designed.
  TFloatProbe* designed = NewProbe("City");
  designed->SetDesigning(true);
  designed->GetGridParent()->Attach();
  EXPECT_EQ(Source(), nullptr);
  EXPECT_EQ(designed->GetParent(), form_);
  designed->SetDesigning(false);

  // A grid without owner has no grid source to take the floater.
  auto* orphan = new TDBGrid(nullptr);
  orphan->SetParent(form_);
  TFloatProbe* probe = NewProbe("City");
  probe->GetGridParent()->SetGrid(orphan);
  probe->GetGridParent()->Attach();
  EXPECT_FALSE(probe->GetGridParent()->GetAttached());
  EXPECT_EQ(probe->GetParent(), form_);
  probe->GetGridParent()->SetGrid(nullptr);
  delete orphan;

  // A grid of another owner: the floater could never be found again from the control.
  auto* otherForm = NewForm();
  auto* foreign = Add<TDBGrid>(otherForm, 0, 0, 200, 100);
  probe->GetGridParent()->SetGrid(foreign);
  probe->GetGridParent()->Attach();
  EXPECT_EQ(ReturnGridSource(foreign), nullptr);
  EXPECT_EQ(probe->GetParent(), form_);
  probe->GetGridParent()->SetGrid(nullptr);
}

TEST_F(GridFloatTest, OneSourcePerGrid) {
  ShowForm();
  auto* first = new TGridSource(form_);
  first->SetName("GridSource1");
  first->SetGrid(grid_);
  EXPECT_FALSE(first->GetAttached());  // never attached: stays so until a floater comes
  auto* second = new TGridSource(form_);
  auto* other = Add<TDBGrid>(form_, 10, 320, 300, 70);
  second->SetGrid(other);
  try {
    second->SetGrid(grid_);
    FAIL() << "a second source took the grid";
  } catch (Exception& e) {
    EXPECT_EQ(e.GetMessage(), "There is already a GridSource attached to this grid. <GridSource1>");
  }
  EXPECT_EQ(second->GetGrid(), other);
  EXPECT_EQ(CreateGridSource(form_, grid_), first);
  EXPECT_EQ(ReturnGridSource(grid_), first);
  // A control attaching to the grid joins the source that is there.
  TFloatProbe* probe = NewProbe("City");
  probe->GetGridParent()->Attach();
  EXPECT_EQ(probe->GetGridParent()->GetGridSource(), first);
  EXPECT_TRUE(first->GetAttached());
  // Not at design time.
  auto* third = Add<TDBGrid>(form_, 320, 320, 100, 70);
  form_->SetDesigning(true, false);
  EXPECT_EQ(CreateGridSource(form_, third), nullptr);
  form_->SetDesigning(false, false);
  TGridSource* made = CreateGridSource(form_, third);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetGrid(), third);
  EXPECT_FALSE(made->GetAttached());
  AttachAll(form_);
  EXPECT_TRUE(made->GetAttached());
  EXPECT_TRUE(second->GetAttached());
}

TEST_F(GridFloatTest, PanelsComeAndGoWithTheFloater) {
  ShowForm();
  TFloatProbe* probe = NewProbe("City", swAlways, false);
  TGridParent* gp = probe->GetGridParent();
  gp->SetUsePanel(true);
  gp->SetColor(clAqua);
  gp->SetBevel(bvLowered);
  gp->Attach();
  TFloater* floater = gp->GetFloater();
  TGridPanel* panel = floater->GetPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetParent(), grid_);
  EXPECT_EQ(panel->GetOwner(), form_);
  EXPECT_FALSE(panel->GetTabStop());
  EXPECT_EQ(panel->GetColor(), clAqua);
  EXPECT_EQ(panel->GetBevelOuter(), bvLowered);
  gp->SetColor(clLime);
  EXPECT_EQ(panel->GetColor(), clLime);

  // Switching the panel off while attached puts the control straight into the grid.
  gp->SetUsePanel(false);
  EXPECT_EQ(floater->GetPanel(), nullptr);
  EXPECT_EQ(probe->GetParent(), grid_);
  for (int i = 0; i < form_->GetComponentCount(); ++i)
    EXPECT_EQ(dynamic_cast<TGridPanel*>(form_->GetComponents(i)), nullptr);
  gp->SetUsePanel(true);
  ASSERT_NE(floater->GetPanel(), nullptr);
  EXPECT_EQ(floater->GetPanel()->GetParent(), grid_);

  // Detached, the flag is only stored; the panel comes with the next attach.
  gp->Detach();
  EXPECT_EQ(probe->GetParent(), form_);
  TFloater loose;
  loose.SetControl(probe);
  loose.SetUsePanel(true);
  EXPECT_EQ(probe->GetParent(), form_);
  loose.SetControl(nullptr);
  gp->Attach();
  EXPECT_NE(gp->GetFloater()->GetPanel(), nullptr);
}

TEST_F(GridFloatTest, TheGridGoingFirstLeavesEverythingSound) {
  ShowForm();
  TFloatProbe* probe = NewProbe("City");
  probe->GetGridParent()->Attach();
  TGridSource* source = Source();
  ASSERT_TRUE(source->GetAttached());
  // The grid's window goes: the source lets go of it and the controls come back.
  grid_->DestroyHandle();
  EXPECT_FALSE(source->GetAttached());
  EXPECT_EQ(probe->GetParent(), form_);
  // Its re-created window is not taken over until the source attaches again.
  HWND window = grid_->GetHandle();
  TMessageTap tap(window);
  source->SetAttached(true);
  EXPECT_TRUE(source->GetAttached());
  EXPECT_EQ(probe->GetParent(), grid_);
  // The grid itself goes: the source forgets it, the control is back on the form.
  delete grid_;
  grid_ = nullptr;
  EXPECT_EQ(source->GetGrid(), nullptr);
  EXPECT_FALSE(source->GetAttached());
  EXPECT_EQ(probe->GetParent(), form_);
  EXPECT_EQ(probe->GetGridParent()->GetGrid(), nullptr);
  EXPECT_FALSE(probe->GetGridParent()->GetAttached());
}

TEST_F(GridFloatTest, FloaterListsCopyAndClear) {
  ShowForm();
  TFloatProbe* a = NewProbe("City");
  TFloatProbe* b = NewProbe("Name", swAlways, false);
  a->GetGridParent()->Attach();
  b->GetGridParent()->Attach();
  TFloaters* list = Source()->GetFloaters();
  EXPECT_EQ(list->FloatByField("City"), a->GetGridParent()->GetFloater());
  EXPECT_EQ(list->FloatByField("CITY"), nullptr);  // exact
  EXPECT_THROW(list->GetFloater(2), EListError);

  // Copies go into a second source's list.
  auto* other = Add<TDBGrid>(form_, 10, 320, 300, 70);
  TGridSource* second = CreateGridSource(form_, other);
  second->GetFloaters()->Assign(list);
  ASSERT_EQ(second->GetFloaters()->GetCount(), 2);
  TFloater* c = second->GetFloaters()->GetFloater(1);
  EXPECT_EQ(c->GetControl(), b);
  EXPECT_EQ(c->GetField(), "Name");
  EXPECT_FALSE(c->GetResize());
  EXPECT_EQ(c->GetShowWhen(), swAlways);
  // Clearing the copies hands nothing back to the first source's controls' parents.
  second->GetFloaters()->Clear();
  EXPECT_EQ(second->GetFloaters()->GetCount(), 0);
  EXPECT_EQ(a->GetParent(), grid_);
  EXPECT_EQ(b->GetParent(), grid_);
}

TEST_F(GridFloatTest, FormFilesAttachOnLoadingAndKeepTheVersion) {
  const std::string text =
      "object Form1: TForm\n"
      "  Left = 100\n  Top = 100\n  Width = 600\n  Height = 400\n"
      "  object DBGrid1: TDBGrid\n    Left = 10\n    Top = 10\n    Width = 560\n    Height = 300\n  end\n"
      "  object Probe1: TFloatProbe\n    Left = 20\n    Top = 330\n    Width = 80\n    Height = 21\n"
      "    GridParent.Field = 'City'\n    GridParent.Grid = DBGrid1\n    GridParent.Version = '1.0'\n  end\n"
      "end\n";
  auto* form = new TForm(Application);
  TStringStream binary(ObjectTextToBinary(text));
  ReadComponent(&binary, form);
  auto* probe = dynamic_cast<TFloatProbe*>(form->FindComponent("Probe1"));
  auto* grid = dynamic_cast<TDBGrid*>(form->FindComponent("DBGrid1"));
  ASSERT_NE(probe, nullptr);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(probe->GetGridParent()->GetVersion(), "2.2");
  EXPECT_TRUE(probe->GetGridParent()->GetAttached());
  EXPECT_EQ(probe->GetParent(), grid);
  EXPECT_EQ(probe->GetGridParent()->GetFloater()->GetOldParent(), form);

  // Written out again, the form carries the fixed version.
  probe->GetGridParent()->Detach();
  TStringStream out;
  WriteComponent(&out, form);
  const std::string written = ObjectBinaryToText(out.GetDataString());
  EXPECT_NE(written.find("GridParent.Version = '2.2'"), std::string::npos) << written;
  EXPECT_NE(written.find("GridParent.Grid = DBGrid1"), std::string::npos) << written;
  delete form;
}

}  // namespace
