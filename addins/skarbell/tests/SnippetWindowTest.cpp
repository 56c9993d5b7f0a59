// The quick-code expert's window driven by clicks over a version-2 host: loading, Add, Save,
// Cancel, Delete, Refresh, the Close question, Insert, and its settings.
#include "SkarbellFixture.h"

#include <rtl/Registry.h>
#include <skarbell/PropDefaults.h>
#include <vcl/ListBox.h>
#include <vcl/StdCtrls.h>
#include <win/Messages.h>
#include <win/System.h>

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

const std::string kLibrary = std::string(TEST_BINARY_DIR) + "/libSKARBELL.so";
const std::string kTemplates =
    "; kept\r\n[while | while loop]\r\nwhile  do\r\nbegin\r\nend;\r\n[case | case statement]\r\ncase  of\r\nend;\r\n";

class SnippetWindowTest : public SkarbellTest {
protected:
  void SetUp() override {
    SkarbellTest::SetUp();
    file_ = work_ + "/snippets.dci";
    WriteFile(file_, kTemplates);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(SkarbellKey, true));
    reg.WriteString("CodeFile", file_);
  }
  void TearDown() override {
    host_->UnloadExperts();
    SkarbellTest::TearDown();
  }
  TForm* OpenWindow() {
    if (host_->AddIns().empty()) {
      EXPECT_TRUE(host_->LoadExpert(kLibrary, "Skarbell"));
    }
    EXPECT_TRUE(host_->ClickMenuItem("ToolsQuickCodeExpertItem"));
    driver_->RunUntilIdle();
    form_ = dynamic_cast<TForm*>(Application->FindComponent("frmCodeForm"));
    return form_;
  }
  template <class T>
  T* Part(const char* name) {
    auto* c = dynamic_cast<T*>(form_->FindComponent(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  void Press(const char* button) {
    TControl* c = Part<TControl>(button);
    ASSERT_TRUE(c->GetEnabled()) << button;
    TPoint p = c->ClientToScreen(TPoint{c->GetWidth() / 2, c->GetHeight() / 2});
    driver_->Click(p.x, p.y);
    driver_->RunUntilIdle();
  }
  void Pick(int index) {
    auto* list = Part<TListBox>("lbSnippets");
    TRect r = list->ItemRect(index);
    TPoint p = list->ClientToScreen(TPoint{r.left + 5, (r.top + r.bottom) / 2});
    driver_->Click(p.x, p.y);
    driver_->RunUntilIdle();
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    auto* items = Part<TListBox>("lbSnippets")->GetItems();
    for (int i = 0; i < items->GetCount(); ++i) names.push_back(items->Get(i));
    return names;
  }
  std::string file_;
  TForm* form_ = nullptr;
};

TEST_F(SnippetWindowTest, AddSaveCancelDeleteAndRefreshByClicks) {
  ASSERT_NE(OpenWindow(), nullptr);
  EXPECT_TRUE(form_->GetVisible());
  EXPECT_EQ(form_->GetCaption(), "Quick Code Expert");
  EXPECT_EQ(Names(), (std::vector<std::string>{"case", "while"}));
  EXPECT_FALSE(Part<TControl>("btnInsert")->GetEnabled());
  EXPECT_FALSE(Part<TControl>("btnSave")->GetEnabled());

  Pick(1);
  EXPECT_EQ(Part<TEdit>("edDescription")->GetText(), "while loop");
  EXPECT_EQ(Part<TMemo>("mmCode")->GetText(), "while  do\r\nbegin\r\nend;\r\n");
  EXPECT_TRUE(Part<TControl>("btnInsert")->GetEnabled());

  // Typing in the description makes the snippet modified; Cancel brings it back.
  Part<TEdit>("edDescription")->SetFocus();
  driver_->Type("!");
  driver_->RunUntilIdle();
  EXPECT_TRUE(Part<TControl>("btnSave")->GetEnabled());
  Press("btnCancel");
  EXPECT_EQ(Part<TEdit>("edDescription")->GetText(), "while loop");
  EXPECT_FALSE(Part<TControl>("btnSave")->GetEnabled());

  // Add a snippet: it lands sorted, and the file is written sorted with CR LF.
  Press("btnAdd");
  EXPECT_TRUE(Part<TControl>("edName")->GetVisible());
  EXPECT_FALSE(Part<TControl>("lbSnippets")->GetEnabled());
  Part<TEdit>("edName")->SetFocus();
  driver_->Type("ifthen");
  driver_->RunUntilIdle();
  EXPECT_EQ(Part<TEdit>("edName")->GetText(), "ifthen");
  Part<TEdit>("edDescription")->SetFocus();
  driver_->Type("if statement");
  Part<TMemo>("mmCode")->SetFocus();
  driver_->Type("if  then");
  driver_->RunUntilIdle();
  Press("btnSave");
  EXPECT_TRUE(driver_->MessageBoxes().empty());
  EXPECT_EQ(Names(), (std::vector<std::string>{"case", "ifthen", "while"}));
  EXPECT_EQ(ReadFile(file_),
            "; kept\r\n[case | case statement]\r\ncase  of\r\nend;\r\n[ifthen | if statement]\r\nif  then\r\n"
            "[while | while loop]\r\nwhile  do\r\nbegin\r\nend;\r\n");
  EXPECT_EQ(Part<TListBox>("lbSnippets")->GetItemIndex(), 1);

  // Adding under a name that exists is refused with a message; nothing is overwritten.
  Press("btnAdd");
  Part<TEdit>("edName")->SetFocus();
  driver_->Type("case");
  Part<TMemo>("mmCode")->SetFocus();
  driver_->Type("other");
  driver_->AnswerMessageBox(IDOK);
  Press("btnSave");
  ASSERT_FALSE(driver_->MessageBoxes().empty());
  EXPECT_NE(driver_->MessageBoxes().back().text.find("already exists"), std::string::npos);
  EXPECT_NE(ReadFile(file_).find("case  of"), std::string::npos);
  Press("btnCancel");

  // Delete asks nothing: the selection moves to the one before when the last goes.
  Pick(2);
  std::size_t boxes = driver_->MessageBoxes().size();
  Press("btnDelete");
  EXPECT_EQ(driver_->MessageBoxes().size(), boxes);
  EXPECT_EQ(Names(), (std::vector<std::string>{"case", "ifthen"}));
  EXPECT_EQ(Part<TListBox>("lbSnippets")->GetItemIndex(), 1);
  EXPECT_EQ(ReadFile(file_).find("[while"), std::string::npos);

  // Refresh reads the file again.
  WriteFile(file_, kTemplates);
  Press("btnRefresh");
  EXPECT_EQ(Names(), (std::vector<std::string>{"case", "while"}));
}

TEST_F(SnippetWindowTest, CloseAsksWhileModifiedAndCancelKeepsTheWindow) {
  ASSERT_NE(OpenWindow(), nullptr);
  Pick(0);
  Part<TMemo>("mmCode")->SetFocus();
  driver_->Type("x");
  driver_->RunUntilIdle();
  driver_->AnswerMessageBox(IDCANCEL);
  Press("btnClose");
  EXPECT_EQ(driver_->MessageBoxes().back().text, "Quick Code Expert\r\nDo you want to save your changes ?");
  EXPECT_TRUE(form_->GetVisible());
  driver_->AnswerMessageBox(IDYES);
  Press("btnClose");
  EXPECT_FALSE(form_->GetVisible());
  EXPECT_NE(ReadFile(file_).find("xcase  of"), std::string::npos);
  // The settings were written and a second click shows the same window again.
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(SkarbellKey));
  EXPECT_EQ(reg.ReadInteger("PosLeft"), form_->GetLeft());
  TForm* again = OpenWindow();
  EXPECT_EQ(again, form_);
  EXPECT_TRUE(again->GetVisible());
}

TEST_F(SnippetWindowTest, InsertPutsTheSnippetAtTheCaret) {
  std::string unit = Open("Unit1.pas", "begin\r\n\r\nend.\r\n");
  host_->SetPosition(unit, vpCursor, TIdeEditPos{5, 2});
  ASSERT_NE(OpenWindow(), nullptr);
  Pick(0);
  Press("btnInsert");
  EXPECT_EQ(Buffer(), "begin\r\n    case  of\r\n    end;\r\n\r\nend.\r\n");
  EXPECT_EQ(host_->GetPosition(unit, vpCursor).Line, 2);
  // In a form file the parser's error is shown and nothing is inserted.
  Open("Form1.dfm", "object Form1: TForm1\r\nend\r\n");
  driver_->AnswerMessageBox(IDOK);
  Press("btnInsert");
  EXPECT_EQ(driver_->MessageBoxes().back().text, "You can only insert code into a Unit or Project file");
  EXPECT_EQ(Buffer(), "object Form1: TForm1\r\nend\r\n");
}

TEST_F(SnippetWindowTest, SettingsOffTheScreenAreClamped) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(SkarbellKey, true));
  reg.WriteInteger("PosLeft", 5000);
  reg.WriteInteger("PosTop", -3000);
  reg.WriteInteger("PosRight", 5010);
  reg.WriteInteger("PosBottom", 90000);
  reg.WriteInteger("ListWidth", 100000);
  reg.WriteInteger("FontSize", 5000);
  ASSERT_NE(OpenWindow(), nullptr);
  TRect work = Screen->GetWorkAreaRect();
  EXPECT_GE(form_->GetLeft(), work.left);
  EXPECT_LE(form_->GetLeft() + form_->GetWidth(), work.right);
  EXPECT_GE(form_->GetTop(), work.top);
  EXPECT_LE(form_->GetTop() + form_->GetHeight(), work.bottom);
  EXPECT_LE(Part<TControl>("pnlList")->GetWidth(), (work.right - work.left) / 2);
  EXPECT_LE(Part<TMemo>("mmCode")->GetFont()->GetSize(), 72);
}

}  // namespace
