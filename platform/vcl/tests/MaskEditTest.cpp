// The mask edit: a table of masks and what typing gives as EditText and Text, refusal of
// incomplete input, the cursor skipping literals, Reset, and the formatting helpers.
#include "StdTestSupport.h"

#include <vcl/Mask.h>

namespace {

class MaskEditTest : public StdTest {
protected:
  TMaskEdit* NewMaskEdit(TForm* form, const std::string& mask) {
    auto* edit = new TMaskEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 200, 21);
    edit->SetEditMask(mask);
    return edit;
  }
};

struct MaskCase {
  const char* mask;
  const char* typed;
  const char* editText;
  const char* text;
  bool valid;
};

TEST_F(MaskEditTest, TypingThroughMasksGivesEditTextAndText) {
  const MaskCase cases[] = {
      // Phone number: literals kept, skipped by the cursor.
      {"!\\(999\\)000-0000;1;_", "5551234567", "(555)123-4567", "(555)123-4567", true},
      {"!\\(999\\)000-0000;1;_", "555123", "(555)123-____", "(555)123-    ", false},
      // The same without keeping the literals.
      {"!\\(999\\)000-0000;0;_", "5551234567", "(555)123-4567", "5551234567", true},
      // Optional digits left out: blanks at the end of Text are dropped.
      {"99999;0;_", "12", "12___", "12", true},
      {"00000;0;_", "12", "12___", "12", false},
      // Letters only where L is; digits refused there.
      {"LL-00;1;_", "ab12", "ab-12", "ab-12", true},
      {"LL-00;1;_", "1a2b34", "ab-34", "ab-34", true},
      // Case conversion.
      {">LL<ll;0;_", "abCD", "ABcd", "ABcd", true},
      {">L<>L;0;_", "ab", "Ab", "Ab", true},
      // Any character, required and optional; a space blank.
      {"CCcc;0; ", "xyz", "xyz ", "xyz", true},
      {"CCcc;0; ", "x y", "x y ", "x y", false},  // a typed space is the blank here
      {"CC;0;*", "x", "x*", "x", false},
      // Alphanumeric; digits or signs.
      {"AAaa;0;_", "a1?b", "a1b_", "a1b", true},
      {"#99;0;_", "-12", "-12", "-12", true},
      {"#99;0;_", "x", "___", "", true},
      // Date and time separators are the locale's.
      {"!99/99/0000;1;_", "12311999", "12/31/1999", "12/31/1999", true},
      {"!90:00;1;_", "1230", "12:30", "12:30", true},
      // An escaped mask character is a literal; '_' in the mask is a space.
      {"\\L0_0;1;_", "12", "L1 2", "L1 2", true},
  };
  TForm* form = NewForm();
  form->Show();
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " typed " + c.typed);
    TMaskEdit* edit = NewMaskEdit(form, c.mask);
    edit->SetFocus();
    D().Type(c.typed);
    EXPECT_EQ(edit->GetEditText(), c.editText);
    EXPECT_EQ(edit->GetText(), c.text);
    EXPECT_EQ(edit->GetMaxLength(), int(std::string(c.editText).size()));
    if (c.valid) {
      EXPECT_NO_THROW(edit->ValidateEdit());
    } else {
      try {
        edit->ValidateEdit();
        ADD_FAILURE() << "incomplete input was accepted";
      } catch (const EDBEditError& e) {
        EXPECT_STREQ(e.what(), "Invalid input value.  Use escape key to abandon changes");
      }
    }
    delete edit;
  }
}

TEST_F(MaskEditTest, LeavingWithIncompleteInputIsRefusedAndKeepsTheFocus) {
  TForm* form = NewForm();
  TMaskEdit* edit = NewMaskEdit(form, "000-000;1;_");
  auto* other = new TEdit(form);
  other->SetParent(form);
  other->SetBounds(10, 60, 100, 21);
  std::vector<std::string> errors;
  struct Catcher : TObject {
    std::vector<std::string>* errors;
    void Handle(TObject*, Exception* e) { errors->push_back(e->what()); }
  } catcher;
  catcher.errors = &errors;
  Application->OnException = {&catcher, &Catcher::Handle};
  form->Show();
  edit->SetFocus();
  D().Type("12345");
  D().Key(VK_TAB);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Invalid input value.  Use escape key to abandon changes");
  EXPECT_TRUE(edit->Focused());
  // The cursor is on the first blank position: the one character selected, caret before it.
  EXPECT_EQ(edit->GetSelStart(), 6);
  EXPECT_EQ(edit->GetSelLength(), 1);
  D().Type("6");
  D().Key(VK_TAB);
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_TRUE(other->Focused());
  EXPECT_EQ(edit->GetText(), "123-456");

  // An unchanged field is not checked, even when incomplete.
  edit->SetText("");
  edit->SetFocus();
  D().Key(VK_TAB);
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(MaskEditTest, CursorSkipsLiteralsAndEditingKeysKeepTheMask) {
  TForm* form = NewForm();
  TMaskEdit* edit = NewMaskEdit(form, "!\\(999\\)000-0000;1;_");
  form->Show();
  edit->SetAutoSelect(false);
  edit->SetFocus();
  D().Key(VK_HOME);
  EXPECT_EQ(edit->GetSelStart(), 1);  // past the "("
  D().Type("555");
  EXPECT_EQ(edit->GetSelStart(), 5);  // past the ")"
  D().Key(VK_LEFT);
  EXPECT_EQ(edit->GetSelStart(), 3);
  D().Key(VK_RIGHT);
  EXPECT_EQ(edit->GetSelStart(), 5);
  D().Type("123");
  EXPECT_EQ(edit->GetSelStart(), 9);  // past the "-"
  // Backspace blanks the position before the cursor, skipping the literal.
  D().Key(VK_BACK);
  EXPECT_EQ(edit->GetEditText(), "(555)12_-____");
  EXPECT_EQ(edit->GetSelStart(), 7);
  // Delete blanks the character at the cursor; nothing moves.
  D().Key(VK_HOME);
  D().Key(VK_DELETE);
  EXPECT_EQ(edit->GetEditText(), "(_55)12_-____");
  // A character that does not fit is refused.
  D().Type("x");
  EXPECT_EQ(edit->GetEditText(), "(_55)12_-____");
  // Typing over a selection blanks it first.
  edit->SelectAll();
  D().Type("9");
  EXPECT_EQ(edit->GetEditText(), "(9__)___-____");
  // Paste fits the clipboard text into the positions, passing over its literals.
  edit->SelectAll();
  win::SetClipboardText("(212)555-0100");
  D().Key('V', win::ksCtrl);
  EXPECT_EQ(edit->GetEditText(), "(212)555-0100");
  // Escape undoes the changes made since the edit was entered.
  D().Key(VK_ESCAPE);
  EXPECT_EQ(edit->GetEditText(), "(___)___-____");
  EXPECT_FALSE(edit->GetModified());
}

TEST_F(MaskEditTest, TextAndMaskChanges) {
  TForm* form = NewForm();
  TMaskEdit* edit = NewMaskEdit(form, "00/00/0000;0;_");
  form->Show();
  edit->SetText("12252023");
  EXPECT_EQ(edit->GetEditText(), "12/25/2023");
  EXPECT_EQ(edit->GetText(), "12252023");
  EXPECT_TRUE(edit->IsMasked());
  // A new mask keeps the characters typed.
  edit->SetEditMask("0000-0000;1;_");
  EXPECT_EQ(edit->GetEditText(), "1225-2023");
  EXPECT_EQ(edit->GetText(), "1225-2023");
  // Text with the literals lines up with the positions; what does not fit is left blank.
  edit->SetText("12-34");
  EXPECT_EQ(edit->GetEditText(), "12_3-____");
  // No mask: a plain edit.
  edit->SetEditMask("");
  EXPECT_FALSE(edit->IsMasked());
  edit->SetText("free text");
  EXPECT_EQ(edit->GetText(), "free text");
  EXPECT_EQ(edit->GetMaxLength(), 0);
  edit->SetMaxLength(3);
  EXPECT_EQ(edit->GetMaxLength(), 3);
}

TEST(MaskUtilsTest, FieldsKindsAndFormatting) {
  EXPECT_TRUE(MaskGetMaskSave("000;1;_"));
  EXPECT_TRUE(MaskGetMaskSave("000"));
  EXPECT_FALSE(MaskGetMaskSave("000;0;_"));
  EXPECT_EQ(MaskGetMaskBlank("000;0;*"), '*');
  EXPECT_EQ(MaskGetMaskBlank("000"), '_');
  EXPECT_EQ(MaskGetCharType("\\(0)", 1), mcDirective);
  EXPECT_EQ(MaskGetCharType("\\(0)", 2), mcLiteral);
  EXPECT_EQ(MaskGetCharType("\\(0)", 3), mcMask);
  EXPECT_EQ(MaskGetCharType("a9#", 3), mcMaskOpt);
  EXPECT_EQ(MaskGetCharType("00/00;1;_", 3), mcIntlLiteral);
  EXPECT_EQ(MaskGetCharType("00;1;_", 3), mcFieldSeparator);
  EXPECT_EQ(MaskGetCharType("00;1;_", 4), mcField);
  EXPECT_EQ(MaskOffsetToOffset("!\\(999\\)000;1;_", 15), 8);
  EXPECT_TRUE(MaskGetCurrentDirectives("!>L<L", 3).Contains(mdUpperCase));
  EXPECT_TRUE(MaskGetCurrentDirectives("!>L<L", 4).Contains(mdLowerCase));
  EXPECT_TRUE(MaskGetCurrentDirectives("!>L<L", 1).Contains(mdReverseDir));

  EXPECT_EQ(FormatMaskText("!\\(999\\)000-0000;0;_", "5551234567"), "(555)123-4567");
  EXPECT_EQ(FormatMaskText("!\\(999\\)000-0000;1;_", "(555)123-4567"), "(555)123-4567");
  EXPECT_EQ(FormatMaskText("000-000;0;_", "12"), "12 -   ");
  EXPECT_EQ(MaskDoFormatText("000-000;0;_", "12", '_'), "12_-___");
  EXPECT_EQ(MaskDoFormatText("!000-000;0;_", "12", '_'), "___-_12");
  EXPECT_EQ(MaskDoFormatText("", "abc", '_'), "");
}

}  // namespace
