// Tuckrell's window driven headless: a copy on the local receiver type hears its own lines,
// a payload without NUL is read as its size, and a second copy cannot take the mailslot.
#include <tuckrell/TestTerm.h>

#include <yarvick/Mailslot.h>

#include <rtl/Threads.h>
#include <testing/FormTest.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

namespace {

class Tuckrell : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    // This run's own UDP port for the domain modes, so parallel runs do not hear each other.
    const std::filesystem::path windows = std::filesystem::path(std::getenv("COLLECTION_SETTINGS_ROOT")) / "windows";
    std::filesystem::create_directories(windows);
    std::ofstream(windows / "net.ini") << "[Mailslot]\nPort=" << 56000 + ::getpid() % 4000
                                       << "\nBroadcastAddress=127.255.255.255\n";
    TTerminalForm::RegisterFormClasses();
    Application->CreateForm(&form);
    ASSERT_NE(form, nullptr);
    form->Show();
    D().RunUntilIdle();
  }
  // Runs the main thread's queued calls (the terminal's notifications) until done().
  bool PumpUntil(const std::function<bool()>& done, int ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      CheckSynchronize(10);
      D().Advance(20);
    }
    return done();
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    TStrings* lines = form->ReceivedMemo->GetLines();
    for (int i = 0; i < lines->GetCount(); ++i) out.push_back(lines->Get(i));
    return out;
  }
  TTerminalForm* form = nullptr;
};

TEST_F(Tuckrell, FormStartsOnTheLocalComputer) {
  EXPECT_EQ(form->GetCaption(), "MailslotTerminal Testing");
  EXPECT_EQ(form->ReceiverGroup->GetItemIndex(), 0);
  EXPECT_EQ(form->Terminal->GetReceiver(), rcLocalComputer);
  EXPECT_EQ(form->Terminal->GetInterval(), 250);
  EXPECT_EQ(form->Terminal->GetMailslotName(), "Testing\\Terminal");
  EXPECT_EQ(form->NameEdit->GetText(), "none");
  EXPECT_FALSE(form->NameEdit->GetEnabled());
  EXPECT_EQ(form->TextEdit->GetText(), "Experience");
  // Only "Domain or Computer" takes a name.
  const TReceiverType expected[] = {rcLocalComputer, rcDomainOrComputer, rcPrimaryDomain};
  for (int item = 0; item < 3; ++item) {
    form->ReceiverGroup->SetItemIndex(item);
    form->ReceiverGroupClick(form->ReceiverGroup);
    EXPECT_EQ(form->Terminal->GetReceiver(), expected[item]) << item;
    EXPECT_EQ(form->NameEdit->GetEnabled(), item == 1) << item;
  }
}

TEST_F(Tuckrell, LocalCopyReceivesItsOwnLinesOnceEach) {
  ClickOn(form->SendButton);
  form->TextEdit->SetText("");
  ClickOn(form->SendButton);
  form->TextEdit->SetText("third line");
  ClickOn(form->SendButton);
  ASSERT_TRUE(PumpUntil([&] { return Lines().size() >= 3; }));
  PumpUntil([] { return false; }, 600);  // two more polls: nothing is delivered twice
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Experience", "", "third line"}));
}

TEST_F(Tuckrell, PayloadWithoutNulIsTakenAsItsSize) {
  // A foreign sender's text without a terminating NUL, followed in memory by more text that
  // must not be read.
  const char bytes[] = "abcXYZ";
  form->Terminal->WriteMessage(bytes, 3);
  ASSERT_TRUE(PumpUntil([&] { return !Lines().empty(); }));
  EXPECT_EQ(Lines(), std::vector<std::string>{"abc"});
}

TEST_F(Tuckrell, SecondCopyCannotCreateTheMailslot) {
  // What the system says about a mailslot name already taken, from a bare server.
  std::string systemText;
  try {
    TMailslotServer probe(nullptr, "Testing\\Terminal");
  } catch (const EMailslotServerError& e) {
    systemText = e.GetMessage();
  }
  ASSERT_FALSE(systemText.empty());
  TTerminalForm* second = nullptr;
  try {
    Application->CreateForm(&second);
    FAIL() << "the second copy created its mailslot";
  } catch (const EMailslotServerError& e) {
    EXPECT_EQ(e.GetMessage(), systemText);
  }
}

}  // namespace
