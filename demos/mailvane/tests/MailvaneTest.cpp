// Mailvane's window headless: its starting state, and a merge with no word processor
// registered, which fails with "Class not registered" and keeps the button disabled until the
// query changes.
#include <mailvane/UnitMain.h>

#include <ole/Com.h>

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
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

// The recording server registered for this settings root.
class MailvaneWithServer : public Mailvane {
protected:
  void SetUp() override {
    Mailvane::SetUp();
    const std::string library = std::string(TEST_BINARY_DIR) + "/libwordstub.so";
    handle_ = ::dlopen(library.c_str(), RTLD_NOW);
    ASSERT_NE(handle_, nullptr) << ::dlerror();
    auto reg = reinterpret_cast<HRESULT (*)()>(::dlsym(handle_, "DllRegisterServer"));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
    dataFile_ = Root() + "/countries.db";
    std::ofstream(dataFile_) << "data";
  }
  void TearDown() override {
    Mailvane::TearDown();
    if (handle_) ::dlclose(handle_);
  }
  std::vector<std::string> Journal() {
    std::ifstream in(std::string(std::getenv("COLLECTION_SETTINGS_ROOT")) + "/wordstub-journal.txt");
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  void* handle_ = nullptr;
  std::string dataFile_;
};

TEST_F(MailvaneWithServer, TheJournalHoldsTheMergeStepsAndASecondMergeRepeatsThem) {
  form->DatabaseEdit->SetText(dataFile_);
  form->DocTypeCombo->SetItemIndex(3);
  form->MergeClick(form->MergeButton);
  EXPECT_TRUE(form->MergeButton->GetEnabled());
  const std::vector<std::string> expected = {
      R"({"member":"Documents","kind":"get","args":{}})",
      R"({"member":"Add","kind":"call","args":{}})",
      R"({"member":"ActiveDocument","kind":"get","args":{}})",
      R"({"member":"MailMerge","kind":"get","args":{}})",
      R"({"member":"MainDocumentType","kind":"put","args":{"value":3}})",
      R"({"member":"OpenDataSource","kind":"call","args":{"Name":")" + dataFile_ +
          R"(","Connection":"DSN=","SQLStatement":"SELECT *\r\nFROM <TABLENAME>\r\nWHERE <FIELDNAME>=[VALUE]"}})",
      R"({"member":"Visible","kind":"put","args":{"value":true}})"};
  EXPECT_EQ(Journal(), expected);
  form->MergeClick(form->MergeButton);
  auto twice = expected;
  twice.insert(twice.end(), expected.begin(), expected.end());
  EXPECT_EQ(Journal(), twice);
}

TEST_F(MailvaneWithServer, AMissingDataFileRaisesTheServersTextAndDisablesTheButton) {
  form->DatabaseEdit->SetText(Root() + "/missing.db");
  std::string text;
  try {
    form->MergeClick(form->MergeButton);
  } catch (const Exception& e) {
    text = e.GetMessage();
  }
  EXPECT_EQ(text, "The data source file \"" + Root() + "/missing.db\" could not be found.");
  EXPECT_FALSE(form->MergeButton->GetEnabled());
}

}  // namespace
