// The tray icon and the application bar through form files: a text form read into a module,
// every published value taken, and written back to the same text; an icon carried through a
// binary stream.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <classes/Streaming.h>
#include <rtl/Streams.h>
#include <gdi/Graphic.h>
#include <rtl/Paths.h>
#include <rtl/StringList.h>
#include <testing/FormTest.h>
#include <traydemo/QZAppBar.h>
#include <traydemo/QZTray95.h>
#include <vcl/Forms.h>
#include <vcl/Menus.h>

namespace {

// Both helpers go through the binary form format: Read turns text into binary and then into
// components, and Write goes the opposite way, so a round trip exercises the component reader and
// writer as well as the text conversion.
class TrayStreamingTest : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    // The reader creates components from the class names in the form, so each class the forms
    // mention has to be registered first, the module and the menu included.
    RegisterClasses({TQZSystemTray::StaticClass(), TQZAppBar::StaticClass(), TPopupMenu::StaticClass(),
                     TDataModule::StaticClass()});
  }
  // Reads a text form into a new data module.
  TDataModule* Read(const std::string& text) {
    std::string binary = ObjectTextToBinary(text);
    TMemoryStream in;
    in.WriteBuffer(binary.data(), Longint(binary.size()));
    // Writing leaves the position at the end of the stream, and reading has to start at 0.
    in.SetPosition(0);
    return static_cast<TDataModule*>(ReadComponent(&in, nullptr, Application));
  }
  std::string Write(TComponent* root) {
    TMemoryStream out;
    WriteComponent(&out, root);
    return ObjectBinaryToText(std::string(static_cast<const char*>(out.GetMemory()), std::size_t(out.GetSize())));
  }
};

// The last comparison is on the whole text, so the properties must stand in the order they are
// published, with the same indents and line ends. IconList stands before IconIndex for a further
// reason: index 1 is accepted only once both frames are in the list.
TEST_F(TrayStreamingTest, TrayAndBarPropertiesRoundTripThroughATextForm) {
  const std::string text =
      "object Module: TDataModule\r\n"
      "  Left = 0\r\n"
      "  Top = 0\r\n"
      "  object Menu: TPopupMenu\r\n"
      "  end\r\n"
      "  object Tray: TQZSystemTray\r\n"
      "    State = tsDisabled\r\n"
      "    ShowHint = True\r\n"
      "    Hint = 'Tray hint'\r\n"
      "    AnimationDelay = 250\r\n"
      "    IconList.Strings = (\r\n"
      "      'SMILEY1.ICO'\r\n"
      "      'SMILEY2.ICO')\r\n"
      "    IconIndex = 1\r\n"
      "    PopupMenu = Menu\r\n"
      "  end\r\n"
      "  object Bar: TQZAppBar\r\n"
      "    Orientation = aboLeft\r\n"
      "    Spacing = 4\r\n"
      "    BarHeight = 40\r\n"
      "    BarWidth = 48\r\n"
      "  end\r\n"
      "end\r\n";
  std::unique_ptr<TDataModule> module;
  try {
    module.reset(Read(text));
  } catch (const Exception& e) {
    // Reports the reader's own message, which says more than an uncaught exception would.
    FAIL() << e.GetMessage();
  }
  ASSERT_NE(module, nullptr);
  auto* tray = dynamic_cast<TQZSystemTray*>(module->FindComponent("Tray"));
  auto* bar = dynamic_cast<TQZAppBar*>(module->FindComponent("Bar"));
  ASSERT_TRUE(tray && bar);
  EXPECT_EQ(tray->GetState(), tsDisabled);
  EXPECT_TRUE(tray->GetShowHint());
  EXPECT_EQ(tray->GetHint(), "Tray hint");
  EXPECT_EQ(tray->GetAnimationDelay(), 250);
  EXPECT_EQ(tray->GetIconList()->GetCount(), 2);
  EXPECT_EQ(tray->GetIconIndex(), 1);
  // The reference is resolved by name to the sibling component. That menu belongs to the module
  // and not to the tray, so it is written back.
  EXPECT_EQ(tray->GetPopupMenu(), module->FindComponent("Menu"));
  EXPECT_EQ(bar->GetOrientation(), aboLeft);
  EXPECT_EQ(bar->GetSpacing(), 4);
  EXPECT_EQ(bar->GetBarHeight(), 40);
  EXPECT_EQ(bar->GetBarWidth(), 48);
  EXPECT_EQ(Write(module.get()), text) << "written back unchanged";

  // Defaults are not written; the components' own menus are not either.
  auto fresh = std::make_unique<TDataModule>(nullptr);
  fresh->SetName("Module");
  auto* t = new TQZSystemTray(fresh.get());
  t->SetName("Tray");
  auto* b = new TQZAppBar(fresh.get());
  b->SetName("Bar");
  std::string plain = Write(fresh.get());
  // The closing end right after the header line shows that no property was written between them.
  EXPECT_NE(plain.find("object Tray: TQZSystemTray\r\n  end"), std::string::npos) << plain;
  EXPECT_NE(plain.find("object Bar: TQZAppBar\r\n  end"), std::string::npos) << plain;
}

TEST_F(TrayStreamingTest, IconsTravelThroughABinaryStream) {
  auto module = std::make_unique<TDataModule>(nullptr);
  module->SetName("Module");
  auto* tray = new TQZSystemTray(module.get());
  tray->SetName("Tray");
  auto icon = std::make_unique<TIcon>();
  // The icon file is looked for next to the test program.
  icon->LoadFromFile(ExtractFilePath(ParamStr(0)) + "ENABLED.ICO");
  tray->SetEnabledIcon(icon.get());
  TMemoryStream stream;
  WriteComponent(&stream, module.get());
  stream.SetPosition(0);
  std::unique_ptr<TDataModule> copy(static_cast<TDataModule*>(ReadComponent(&stream, nullptr, Application)));
  auto* read = dynamic_cast<TQZSystemTray*>(copy->FindComponent("Tray"));
  ASSERT_NE(read, nullptr);
  ASSERT_FALSE(read->GetEnabledIcon()->Empty());
  EXPECT_EQ(read->GetEnabledIcon()->GetWidth(), icon->GetWidth());
  // The disabled icon was not set, so it must come back empty rather than pick up the enabled one.
  EXPECT_TRUE(read->GetDisabledIcon()->Empty());
}

}  // namespace
