// The traydemo forms driven headless: the tray form's activation, state and events through
// its controls, and the bar form's two speed buttons on the bar.
#include <gtest/gtest.h>

#include <rtl/StringList.h>
#include <testing/FormTest.h>
#include <testing/TempRoot.h>
#include <testing/TestOutput.h>
#include <traydemo/TrayDemoForms.h>
#include <vcl/Buttons.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

namespace {

class TrayDemoFormsTest : public testing_support::FormTest {};

TEST_F(TrayDemoFormsTest, TrayFormActivationReplacesTheFramesAndTheButtonsDriveTheTray) {
  auto* form = new TForm1(Application);
  // The icon shows from the start, Enabled as the radio group says.
  ASSERT_EQ(win::TrayIcons().size(), 1u);
  EXPECT_NE(win::TrayIcons()[0].icon, nullptr);
  form->Show();
  SetActiveWindow(form->GetHandle());
  // Activating again gives five frames, not ten.
  SetActiveWindow(nullptr);
  SetActiveWindow(form->GetHandle());
  D().Advance(0);
  EXPECT_EQ(form->Tray->GetIconList()->GetCount(), 5);
  EXPECT_FALSE(form->Tray->GetEnabledIcon()->Empty()) << "ENABLED.ICO is found beside the program";
  D().Click(form->ToggleButton->GetHandle(), 5, 5);
  EXPECT_TRUE(win::TrayIcons().empty());
  D().Click(form->ToggleButton->GetHandle(), 5, 5);
  ASSERT_EQ(win::TrayIcons().size(), 1u);
  form->StateGroup->SetItemIndex(2);
  form->Tray->SetState(tsAnimated);
  D().Advance(500);
  EXPECT_EQ(form->Tray->GetIconIndex(), 1);
  // The tray's events show in the panel.
  PostMessage(form->Tray->GetWindowHandle(), WM_TRAYICON_CALLBACK, 1, WM_LBUTTONDBLCLK);
  D().Advance(0);
  EXPECT_EQ(form->EventPanel->GetCaption(), "Double left click");
  D().Click(form->ToggleButton->GetHandle(), 5, 5);
  EXPECT_TRUE(win::TrayIcons().empty());
}

TEST_F(TrayDemoFormsTest, BarFormPutsItsSpeedButtonsOnTheBar) {
  auto* form = new TForm2(Application);
  form->Show();
  EXPECT_EQ(form->HButton->GetParent(), form->Bar->GetForm());
  EXPECT_EQ(form->IButton->GetParent(), form->Bar->GetForm());
  form->Bar->SetActive(true);
  D().Advance(0);
  RECT r;
  GetWindowRect(form->Bar->GetForm()->GetHandle(), &r);
  EXPECT_EQ(r.bottom, 768 - 28);
  EXPECT_EQ(r.top, 768 - 28 - 32);
  EXPECT_EQ(form->IButton->GetLeft(), form->HButton->GetWidth() + 2);
  testing_support::TempRoot temp;
  ASSERT_TRUE(D().SaveScreenPng(testing_support::TestOutputPath("traydemo-bar.png")));
  // "H" closes the form, which takes the bar away.
  POINT p{form->HButton->GetLeft() + 5, form->HButton->GetTop() + 5};
  D().Click(form->Bar->GetForm()->GetHandle(), p.x, p.y);
  D().Advance(0);
  EXPECT_FALSE(form->Bar->GetActive());
  RECT work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(work.bottom, 768 - 28);
}

}  // namespace
