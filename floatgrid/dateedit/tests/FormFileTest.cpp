// Date edits in form files: their enumerations stream by their bare names (the data-aware
// edit's scoped ones too); names outside an enumeration are refused by the reader without
// changing the control; odd custom formats (empty, 255 characters, only separators) show and
// take keystrokes without fault; and a control in a window without a parent control is torn
// down cleanly.
#include "QuennetFixture.h"

#include <classes/Streaming.h>
#include <dateedit/DatDBEdt.h>
#include <rtl/Exceptions.h>
#include <rtl/Streams.h>

namespace {

class FormFileTest : public QuennetTest {
protected:
  void SetUp() override {
    QuennetTest::SetUp();
    // The reader creates nested controls by the class names in the text, so both classes have to
    // be registered before a test reads a form.
    RegisterClasses({TQuennet::StaticClass(), TDBQuennet::StaticClass()});
  }
};

TEST_F(FormFileTest, EnumerationsStreamByTheirBareNames) {
  const std::string text =
      "object Form1: TForm\n"
      "  Left = 100\n  Top = 100\n  Width = 400\n  Height = 300\n"
      "  object Quennet1: TQuennet\n    Left = 10\n    Top = 10\n    Width = 150\n"
      "    ButtonDisplay = bdFocused\n    CustomEditFormat = 'DD-MMM-YYYY'\n"
      "    DisplayFormat = dfWindowsLong\n    CalendarOptions.StartOfWeek = swMonday\n"
      "    EditFormat = efCustom\n  end\n"
      "  object DBQuennet1: TDBQuennet\n    Left = 10\n    Top = 40\n    Width = 150\n"
      "    DisplayFormat = dfFieldDisplayFormat\n    EditFormat = efFieldDisplayFormat\n  end\n"
      "end\n";
  auto* form = new TForm(Application);
  TStringStream binary(ObjectTextToBinary(text));
  // Fills the form made above and creates both edits as its components, which is why FindComponent
  // finds them and deleting the form frees them.
  ReadComponent(&binary, form);
  auto* q = dynamic_cast<TQuennet*>(form->FindComponent("Quennet1"));
  auto* db = dynamic_cast<TDBQuennet*>(form->FindComponent("DBQuennet1"));
  ASSERT_TRUE(q && db);
  EXPECT_EQ(q->GetButtonDisplay(), bdFocused);
  EXPECT_EQ(q->GetDisplayFormat(), dfWindowsLong);
  EXPECT_EQ(q->GetEditFormat(), efCustom);
  EXPECT_EQ(q->GetCustomEditFormat(), "DD-MMM-YYYY");
  EXPECT_EQ(q->GetCalendarOptions()->GetStartOfWeek(), swMonday);
  EXPECT_TRUE(q->GetIsBlank());
  // The form is never shown, so the edit has no focus and its display format applies, not the
  // custom edit format.
  EXPECT_EQ(q->GetCurrentFormat(), LongDateFormat);
  EXPECT_EQ(db->GetDBDisplayFormat(), TDBDisplayFormat::dfFieldDisplayFormat);
  EXPECT_EQ(db->GetDBEditFormat(), TDBEditFormat::efFieldDisplayFormat);
  // The base enumeration has no name for a format taken from the field, so the base getter reports
  // dfCustom; GetDBDisplayFormat tells the two apart.
  EXPECT_EQ(db->GetDisplayFormat(), dfCustom);

  TStringStream out;
  WriteComponent(&out, form);
  const std::string written = ObjectBinaryToText(out.GetDataString());
  // The search covers the whole text, so it proves that each line is written with a bare name, not
  // under which object it stands.
  for (const char* line : {"DisplayFormat = dfFieldDisplayFormat", "EditFormat = efFieldDisplayFormat",
                           "DisplayFormat = dfWindowsLong", "CalendarOptions.StartOfWeek = swMonday",
                           "ButtonDisplay = bdFocused"})
    EXPECT_NE(written.find(line), std::string::npos) << line << "\n" << written;
  delete form;
}

TEST_F(FormFileTest, NamesOutsideAnEnumerationAreRefused) {
  struct Case {
    const char* cls;
    const char* line;
  } cases[] = {
      {"TQuennet", "DisplayFormat = dfFieldDisplayFormat"},  // only the data-aware edit has it
      {"TQuennet", "EditFormat = efBogus"},
      {"TQuennet", "ButtonStyle = bsRound"},
      {"TQuennet", "CalendarOptions.StartOfWeek = swOctober"},
      {"TDBQuennet", "DisplayFormat = dfNone"},
      {"TDBQuennet", "EditFormat = 4"},
  };
  for (const Case& c : cases) {
    TForm* form = NewForm();
    // The cast gives both branches the type TCustomQuennet*, so the rest of the loop treats either
    // class alike.
    TCustomQuennet* edit = std::string(c.cls) == "TQuennet" ? static_cast<TCustomQuennet*>(new TQuennet(form))
                                                              : new TDBQuennet(form);
    edit->SetName("Edit1");
    const std::string text = std::string("object Edit1: ") + c.cls + "\n  Width = 150\n  " + c.line + "\nend\n";
    std::string binary;
    try {
      binary = ObjectTextToBinary(text);
    } catch (const Exception&) {
      continue;  // refused already by the converter
    }
    TStringStream stream(binary);
    EXPECT_THROW(ReadComponent(&stream, edit), Exception) << c.line;
    // A new control starts with these four values. All are checked in every case, so a refused
    // name may neither change its own property nor spill into another.
    EXPECT_EQ(edit->GetDisplayFormat(), dfEditFormat) << c.line;
    EXPECT_EQ(edit->GetEditFormat(), efWindowsShort) << c.line;
    EXPECT_EQ(edit->GetButtonStyle(), bsCalendar) << c.line;
    EXPECT_EQ(edit->GetCalendarOptions()->GetStartOfWeek(), swSunday) << c.line;
    form->Free();
  }
}

TEST_F(FormFileTest, OddCustomFormatsShowAndTypeWithoutFault) {
  std::string longFormat;
  while (longFormat.size() < 255) longFormat += "MM/DD/YYYY-";
  // Each round adds 11 characters, so the loop stops at 264; the cut leaves 23 whole groups and a
  // final MM.
  longFormat.resize(255);
  for (const std::string& format : {std::string(), longFormat, std::string("/-., "), std::string("-"),
                                    std::string("XX/XX"), std::string("dddd/dddd")}) {
    TForm* form = NewForm();
    TQuennet* edit = NewEdit(form, format);
    edit->SetDate(EncodeDate(1997, 12, 25));
    Focus(form, edit);
    D().Type("12/25-97 a");
    D().Key(VK_LEFT);
    D().Key(VK_DELETE);
    // Backspace, the digit 9, then Escape.
    D().Type("\b9\x1b");
    form->Free();
    // Handles messages left by the freed form before the next format gets its own form.
    D().RunUntilIdle();
  }
  // No result is compared: the test passes when every format gets through the keys and the
  // teardown without a crash.
  SUCCEED();
}

TEST_F(FormFileTest, AControlWithoutAParentControlIsTornDownCleanly) {
  TForm* form = NewForm();
  form->Show();
  D().RunUntilIdle();
  auto* edit = new TQuennet(nullptr);
  // Only a window handle is given, so the control has a parent window but no parent control. It
  // has no owner either, so the test deletes it.
  edit->SetParentWindow(form->GetHandle());
  edit->HandleNeeded();
  ASSERT_TRUE(edit->HandleAllocated());
  // Kept now, because the edit cannot be asked for its handle after the delete.
  HWND window = edit->GetHandle();
  edit->SetDate(EncodeDate(1997, 12, 25));
  delete edit;  // puts the edit class's procedure back, parent or not
  EXPECT_FALSE(IsWindow(window));
  D().RunUntilIdle();
}

}  // namespace
