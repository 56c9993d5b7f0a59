// The drop-down edit box at design time, on a form in the IDE's design host: the list's item
// height follows its font, a press on the button previews the list for one second of virtual
// time, and scaling the form scales the list's stored rectangle, font and item height.
#include <gtest/gtest.h>

#include <vellup/Vellup.h>

#include <ide/Designer.h>
#include <vcl/Forms.h>
#include <win/TestDriver.h>
#include <win/Windows.h>

#include <memory>

namespace {

class VellupDesignTest : public ::testing::Test {
protected:
  void SetUp() override {
    driver_ = std::make_unique<win::TestDriver>();
    Application->Initialize();
    RegisterClasses({TVellup::StaticClass(), TVellupDates::StaticClass()});
    designer_ = std::make_unique<TFormDesigner>(nullptr, "Form1");
    designer_->GetForm()->SetBounds(50, 50, 400, 300);
  }
  void TearDown() override {
    designer_.reset();
    while (Screen->GetCustomFormCount() > 0) Screen->GetCustomForms(0)->Free();
    driver_.reset();
  }
  TVellup* Drop(int left, int top) {
    auto* v = dynamic_cast<TVellup*>(designer_->CreateComponent(TVellup::StaticClass(), "", left, top));
    v->SetWidth(150);
    for (const char* s : {"Athens", "Berlin", "Oslo"}) v->GetItems()->Add(s);
    return v;
  }
  std::unique_ptr<win::TestDriver> driver_;
  std::unique_ptr<TFormDesigner> designer_;
};

TEST_F(VellupDesignTest, ItemHeightFollowsTheFontAtDesignTime) {
  TVellup* v = Drop(20, 20);
  TVellupLB* list = v->GetListBox();
  ASSERT_TRUE(list->GetComponentState().Contains(csDesigning));
  int w = FontTextHeight(list->GetFont());
  ASSERT_GT(w, 0);
  EXPECT_EQ(list->GetItemHeight(), w + 5);
  v->GetList()->SetParentFont(false);
  v->GetList()->GetFont()->SetSize(20);
  int big = FontTextHeight(list->GetFont());
  EXPECT_GT(big, w);
  EXPECT_EQ(list->GetItemHeight(), big + 5);
  // At run time the font leaves the item height alone.
  auto* runtime = new TVellup(nullptr);
  int before = runtime->GetListBox()->GetItemHeight();
  runtime->GetList()->SetParentFont(false);
  runtime->GetList()->GetFont()->SetSize(20);
  EXPECT_EQ(runtime->GetListBox()->GetItemHeight(), before);
  delete runtime;
}

// A press (or a double click) on the button at design time opens the list with item 0 selected
// and starts a 1000 ms timer; when it fires the list closes and leaves the form.
TEST_F(VellupDesignTest, ButtonPressPreviewsTheListForOneSecond) {
  TVellup* v = Drop(20, 20);
  v->SetText("Oslo");
  // The designed form on the screen, as the IDE shows it (its controls stay in design state).
  TCustomForm* form = designer_->GetForm();
  form->SetDesigning(false, false);
  form->Show();
  form->SetDesigning(true, false);
  driver_->RunUntilIdle();
  TVellupLB* list = v->GetListBox();
  ASSERT_TRUE(IsWindowVisible(v->GetHandle()));
  driver_->Click(v->GetHandle(), v->GetClientWidth() - 3, v->GetClientHeight() / 2);
  ASSERT_TRUE(v->IsOpen());
  EXPECT_TRUE(v->IsPreviewRunning());
  EXPECT_EQ(list->GetParent(), form);
  EXPECT_TRUE(IsWindowVisible(list->GetHandle()));
  EXPECT_EQ(v->GetItemIndex(), 0);  // at design time the list shows its first item
  driver_->Advance(990);
  EXPECT_TRUE(v->IsOpen());
  driver_->Advance(20);
  EXPECT_FALSE(v->IsOpen());
  EXPECT_FALSE(v->IsPreviewRunning());
  EXPECT_EQ(list->GetParent(), nullptr);
  EXPECT_FALSE(list->HandleAllocated());
  // Again, by a double click; the timer runs once.
  driver_->DoubleClick(v->GetHandle(), v->GetClientWidth() - 3, 5);
  EXPECT_TRUE(v->IsOpen());
  driver_->Advance(1010);
  EXPECT_FALSE(v->IsOpen());
  EXPECT_EQ(list->GetParent(), nullptr);
}

// Scaling (a form read at another pixel density): the list's rectangle and its own font scale
// while it is not on the form, its item height always; a list using the parent's font keeps it.
TEST_F(VellupDesignTest, ChangeScaleScalesTheList) {
  auto* v = new TVellup(nullptr);
  v->GetList()->SetLeft(10);
  v->GetList()->SetWidth(160);
  v->GetList()->SetHeight(100);
  v->GetList()->SetItemHeight(20);
  v->GetList()->SetParentFont(false);
  v->GetList()->GetFont()->SetHeight(-13);
  v->ScaleBy(3, 2);
  EXPECT_EQ(v->GetList()->GetLeft(), 15);
  EXPECT_EQ(v->GetList()->GetTop(), 0);
  EXPECT_EQ(v->GetList()->GetWidth(), 240);
  EXPECT_EQ(v->GetList()->GetHeight(), 150);
  EXPECT_EQ(v->GetList()->GetItemHeight(), 30);
  EXPECT_EQ(v->GetList()->GetFont()->GetHeight(), -20);  // −19.5 rounded away from zero
  auto* p = new TVellup(nullptr);
  p->GetList()->SetItemHeight(21);
  int h = p->GetList()->GetFont()->GetHeight();
  p->ScaleBy(2, 3);
  EXPECT_EQ(p->GetList()->GetItemHeight(), 14);
  EXPECT_EQ(p->GetList()->GetFont()->GetHeight(), h);
  delete p;
  delete v;
}

}  // namespace
