// The Broadcaster and Receiver windows side by side on the loopback network: a person starts
// both, types a chat line into the Broadcaster's memo and sends it, and reads it and the time
// stamps in the Receiver's window.
#include "DemoFormSupport.h"

#include <broadcaster/BroadcasterForm.h>
#include <receiver/ReceiverForm.h>

#include <rtl/FormatSettings.h>
#include <vcl/Dialogs.h>
#include <vcl/ExtCtrls.h>
#include <vcl/StdCtrls.h>
#include <testing/WaitUntil.h>

#include <functional>

#include <unistd.h>

namespace {

constexpr DWORD kFormsLoopbackBroadcast = 0x7FFFFFFF;  // 127.255.255.255

// Ports of this run, away from the programs' own 2221/2222, from the library tests' ports
// and from parallel runs.
Word FormsBasePort() { return Word(40000 + (::getpid() % 1000) * 20); }

class BroadcastForms : public DemoFormTest {
protected:
  void SetUp() override {
    DemoFormTest::SetUp();
    ResetFormatSettings();
    TBroadcasterForm::RegisterFormClasses();
    TReceiverForm::RegisterFormClasses();
    Application->CreateForm(&receiver);
    Application->CreateForm(&sender);
    ASSERT_NE(receiver, nullptr);
    ASSERT_NE(sender, nullptr);
    TReceiverConfig rx;
    // Bound to any address: a socket bound to 127.0.0.1 would not see broadcasts; the
    // datagrams still stay on the loopback network, sent to 127.255.255.255.
    rx.Port = Word(FormsBasePort() + 2);
    receiver->UseConfig(rx);
    TBroadcastConfig tx;
    tx.BroadcastAddress = kFormsLoopbackBroadcast;
    tx.LocalPort = Word(FormsBasePort() + 1);
    tx.RemotePort = rx.Port;
    sender->UseConfig(tx);
    // Side by side instead of both in the middle of the screen.
    receiver->SetPosition(poDesigned);
    sender->SetPosition(poDesigned);
    receiver->SetBounds(40, 60, receiver->GetWidth(), receiver->GetHeight());
    sender->SetBounds(520, 60, sender->GetWidth(), sender->GetHeight());
    receiver->Show();
    sender->Show();
    D().RunUntilIdle();
    vcl::dialogs::SetDialogHook([this](TCustomForm* dialog) {
      std::string text;
      if (auto* message = dynamic_cast<TControl*>(dialog->FindComponent("Message"))) text = message->GetText();
      dialogs.push_back(text);
      WhenIdle([this, dialog] { ClickOn(dynamic_cast<TControl*>(dialog->FindComponent("OK"))); });
    });
  }
  void TearDown() override {
    vcl::dialogs::SetDialogHook(nullptr);
    DemoFormTest::TearDown();
  }
  TButton* Button(TForm* form, const char* name) { return dynamic_cast<TButton*>(form->FindComponent(name)); }
  // Lets virtual time pass in steps while the datagrams travel in real time; true once the
  // condition holds.
  bool WaitFor(const std::function<bool()>& done) {
    return testing_support::WaitUntil(done, [this] {
      ::usleep(2000);
      D().Advance(20);
    });
  }

  TReceiverForm* receiver = nullptr;
  TBroadcasterForm* sender = nullptr;
  std::vector<std::string> dialogs;
};

TEST_F(BroadcastForms, ChatLineAndTimeStampsArriveInTheReceiverWindow) {
  ClickOn(Button(receiver, "StartButton"));
  ASSERT_TRUE(receiver->Receiver().GetReceiving()) << (dialogs.empty() ? "" : dialogs.back());
  ClickOn(Button(sender, "StartButton"));
  ASSERT_TRUE(sender->Sender().GetSending()) << (dialogs.empty() ? "" : dialogs.back());
  EXPECT_TRUE(dialogs.empty()) << dialogs.front();
  ASSERT_TRUE(WaitFor([&] { return sender->Sender().GetWritable(); })) << "the sender's socket never became writable";

  // The time stamps of the 331 ms timer arrive in the edit box.
  ASSERT_TRUE(WaitFor([&] { return !receiver->TimeEdit->GetText().empty(); })) << "no time stamp arrived";

  // A chat line of two lines up to the empty one.
  ClickOn(sender->MessageMemo);
  D().Type("Hello over\nthe loopback\n\nnot sent");
  ClickOn(Button(sender, "SendButton"));
  EXPECT_EQ(sender->MessageMemo->GetText(), "");
  ASSERT_TRUE(WaitFor([&] { return !receiver->MessageMemo->GetText().empty(); })) << "the chat line never arrived";
  EXPECT_EQ(receiver->MessageMemo->GetText(), "Hello over the loopback");
  EXPECT_TRUE(dialogs.empty());

  // The receiver's window shows the line: dark text pixels inside the white memo.
  std::string shot = Root() + "/broadcast.png";
  ASSERT_TRUE(D().SaveScreenPng(shot));
  TDemoPicture pic;
  ASSERT_TRUE(pic.Load(shot, Root()));
  TPoint memo = receiver->MessageMemo->ClientToScreen(TPoint{0, 0});
  int w = receiver->MessageMemo->GetClientWidth(), h = receiver->MessageMemo->GetClientHeight();
  EXPECT_GT(pic.Count(0x000000, memo.x, memo.y, memo.x + w, memo.y + 16), 60);
  EXPECT_GT(pic.Count(0xFFFFFF, memo.x, memo.y, memo.x + w, memo.y + h), w * h * 3 / 4);

  // Server's IP names the loopback sender.
  ClickOn(Button(receiver, "ServerIPButton"));
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0], "address = 127.0.0.1");

  // Stopping both: the sender's timer goes off, a second stop says so.
  ClickOn(Button(sender, "StopButton"));
  EXPECT_FALSE(sender->Sender().GetSending());
  EXPECT_FALSE(sender->SendTimer->GetEnabled());
  ClickOn(Button(receiver, "StopButton"));
  EXPECT_FALSE(receiver->Receiver().GetReceiving());
  ClickOn(Button(receiver, "StopButton"));
  ClickOn(Button(sender, "StopButton"));
  EXPECT_EQ(dialogs, (std::vector<std::string>{"address = 127.0.0.1", "Not curently in receive mode",
                                               "Not Currently Sending"}));
}

TEST_F(BroadcastForms, ButtonsAnswerWhenTheyHaveNothingToDo) {
  ClickOn(Button(sender, "SendButton"));
  ClickOn(Button(receiver, "ServerIPButton"));
  ClickOn(Button(sender, "StartButton"));
  ClickOn(Button(sender, "StartButton"));
  ClickOn(Button(receiver, "StartButton"));
  ClickOn(Button(receiver, "StartButton"));
  EXPECT_EQ(dialogs, (std::vector<std::string>{"Not Currently Sending", "address = 0.0.0.0", "Already Sending",
                                               "You are already in receive mode"}));
  EXPECT_TRUE(sender->SendTimer->GetEnabled());
}

TEST(BroadcastPrograms, ShowTheirFormsHeadless) {
  struct Case {
    const char* program;
    int whiteAtLeast;  // the memo (and the receiver's edit box)
  };
  const Case cases[] = {{"Broadcaster", 380 * 120}, {"Receiver", 380 * 88 + 380 * 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    testing_support::TempRoot root(c.program);
    std::string shot = root.Path("screen.png"), out;
    ASSERT_EQ(RunProgramForScreenshot(c.program, root.Work(), shot, out), 0) << out;
    TDemoPicture pic;
    ASSERT_TRUE(pic.Load(shot, root.Work()));
    ASSERT_EQ(pic.Width, 1024);
    // A centred form of 420 x 260 client pixels with its caption bar.
    int left = 512 - 230, right = 512 + 230, top = 384 - 150, bottom = 384 + 150;
    EXPECT_GT(pic.Count(0xFFFFFF, left, top, right, bottom), c.whiteAtLeast);
    EXPECT_GT(pic.Count(0xC0C0C0, left, top, right, bottom), 440 * 260 / 4);
    EXPECT_GT(pic.Count(0x000080, left, top, right, bottom), 300 * 13);
    EXPECT_EQ(pic.Pixel(100, 100), 0x008080u);
  }
}

}  // namespace
