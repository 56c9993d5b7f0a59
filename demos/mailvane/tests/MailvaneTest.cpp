// Mailvane's window headless: its starting state, and a merge with no word processor
// registered, which fails with "Class not registered" and keeps the button disabled until the
// query changes.
#include <mailvane/UnitMain.h>

#include <ole/Com.h>
#include <testing/FormTest.h>
#include <vcl/ComboBox.h>
#include <vcl/StdCtrls.h>

namespace {

class Mailvane : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    CoInitialize(nullptr);
    TfrmMailvane::RegisterFormClasses();
    Application->CreateForm(&form);
    ASSERT_NE(form, nullptr);
    form->Show();
    D().RunUntilIdle();
  }
  void TearDown() override {
    ReleaseMailMergeServer();
    FormTest::TearDown();
  }
  TfrmMailvane* form = nullptr;
};

TEST_F(Mailvane, StartsWithFormLetterAndTheQueryTemplate) {
  EXPECT_EQ(form->GetCaption(), "Word97 Mail Merge Demo");
  std::vector<std::string> types;
  for (int i = 0; i < form->DocTypeCombo->GetItems()->GetCount(); ++i) types.push_back(form->DocTypeCombo->GetItems()->Get(i));
  EXPECT_EQ(types, (std::vector<std::string>{"Catalog", "Envelope", "Form Letter", "Mailing Labels", "Not a Merge Document"}));
  EXPECT_EQ(form->DocTypeCombo->GetItemIndex(), 2);
  EXPECT_EQ(form->QueryText(), "SELECT *\r\nFROM <TABLENAME>\r\nWHERE <FIELDNAME>=[VALUE]");
  EXPECT_FALSE(form->TemplateEdit->GetEnabled());
}

TEST_F(Mailvane, NoWordProcessorMeetsClassNotRegisteredAndTheButtonWaitsForANewQuery) {
  std::string text;
  try {
    form->MergeClick(form->MergeButton);
  } catch (const Exception& e) {
    text = e.GetMessage();
  }
  EXPECT_EQ(text, "Class not registered");
  EXPECT_FALSE(form->MergeButton->GetEnabled());
  D().RunUntilIdle();
  EXPECT_FALSE(form->MergeButton->GetEnabled());
  ClickOn(form->QueryMemo);
  D().Type("x");
  D().RunUntilIdle();
  EXPECT_TRUE(form->MergeButton->GetEnabled());
}

}  // namespace
