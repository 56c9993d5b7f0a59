// Typing into the string-list combo as a person would: completion with the tail selected in
// both search styles, refused keys, Backspace, character case, length limits, the keys that
// open, move and close the list, and leaving with a text that names no item.
#include "ComboFixture.h"

#include <rtl/Exceptions.h>
#include <rtl/Strings.h>
#include <vcl/StdCtrls.h>

namespace {

TEST(CompareSearchText, CountsTheCommonPrefixIgnoringAsciiCase) {
  struct Case {
    const char* search;
    const char* found;
    bool caseSensitive, whole;
    bool match;
    int count;
  } cases[] = {
      {"ab", "ABC", false, false, true, 2},
      {"ab", "ABC", false, true, false, 2},
      {"abc", "ABC", false, true, true, 3},
      {"ab", "ABC", true, false, false, 0},
      {"", "ABC", false, false, false, 0},
      {"abx", "ABC", false, false, false, 2},
      {"abcd", "abc", false, false, false, 3},
      // Only a to z fold: an accented letter matches itself alone, in either direction.
      {"\xC4", "\xC4pfel", false, false, true, 1},
      {"\xE4", "\xE4pfel", false, false, true, 1},
      {"\xE4", "\xC4pfel", false, false, false, 0},
      {"\xC4", "\xE4pfel", false, false, false, 0},
      {"\xE5land", "\xC5land Islands", false, false, false, 0},
      {"\xC5LAND", "\xC5land Islands", false, false, true, 5},
      {"al", "\xC5land Islands", false, false, false, 0},
      {"\xE4", "\xC4", true, false, false, 0},
  };
  for (const Case& c : cases) {
    int count = -1;
    EXPECT_EQ(TCustomBrenwick::CompareSearchText(c.search, c.found, c.caseSensitive, c.whole, count), c.match)
        << c.search << " / " << c.found;
    EXPECT_EQ(count, c.count) << c.search << " / " << c.found;
  }
}

class TypingTest : public ComboTest {};

TEST_F(TypingTest, IncSearchCompletesRefusesAndBacksUp) {
  TForm* form = NewForm();
  TBrenwick* combo = NewCombo(form, {"Apple", "Apricot", "Banana"}, {"A1", "A2", "B1"});
  Focus(form, combo);
  D().Type("a");
  EXPECT_EQ(combo->GetText(), "Apple");
  EXPECT_EQ(combo->GetSelStart(), 1);
  EXPECT_EQ(Selected(combo), "pple");
  D().Type("pr");
  EXPECT_EQ(combo->GetText(), "Apricot");
  EXPECT_EQ(Selected(combo), "icot");
  EXPECT_EQ(combo->GetItemIndex(), 1);
  const int changes = log_.changes;
  D().Type("x");  // continues no item: dropped
  EXPECT_EQ(combo->GetText(), "Apricot");
  EXPECT_EQ(combo->GetSelStart(), 3);
  EXPECT_EQ(log_.changes, changes);
  D().Type("\b");
  EXPECT_EQ(combo->GetText(), "Apple");
  EXPECT_EQ(combo->GetSelStart(), 2);
  EXPECT_EQ(Selected(combo), "ple");
  EXPECT_EQ(combo->GetValue(), "Apple");
  combo->SetUseValues(true);
  D().Type("\b\bb");
  EXPECT_EQ(combo->GetText(), "Banana");
  EXPECT_EQ(Selected(combo), "anana");
  EXPECT_EQ(combo->GetItemIndex(), 2);
  EXPECT_EQ(combo->GetValue(), "B1");
}

TEST_F(TypingTest, IncSearchEditTypesFreeTextWhenNothingMatches) {
  TForm* form = NewForm();
  TBrenwick* combo = NewCombo(form, {"Apple", "Apricot", "Banana"});
  combo->SetStyle(csIncSearchEdit);
  Focus(form, combo);
  D().Type("ap");
  EXPECT_EQ(combo->GetText(), "Apple");
  EXPECT_EQ(Selected(combo), "ple");
  EXPECT_TRUE(combo->GetFound());
  D().Type("z");
  EXPECT_EQ(combo->GetText(), "Apz");
  EXPECT_EQ(combo->GetSelStart(), 3);
  EXPECT_EQ(combo->GetSelLength(), 0);
  EXPECT_FALSE(combo->GetFound());
  EXPECT_EQ(combo->GetItemIndex(), -1);
  // Backspace edits as in a plain edit; the text then completes again as typed.
  D().Type("\b");
  EXPECT_EQ(combo->GetText(), "Ap");
  D().Type("r");
  EXPECT_EQ(combo->GetText(), "Apricot");
  EXPECT_EQ(Selected(combo), "icot");
}

TEST_F(TypingTest, CharCaseAndMaxLengthApplyToTheSearchText) {
  TForm* form = NewForm();
  TBrenwick* combo = NewCombo(form, {"alpha", "ALPINE", "beta"});
  combo->SetCharCase(ecUpperCase);
  combo->SetMaxLength(3);
  Focus(form, combo);
  D().Type("alp");
  EXPECT_TRUE(AnsiSameText(combo->GetText(), "alpha"));
  EXPECT_EQ(combo->GetSelStart(), 3);
  D().Type("i");  // a fourth character: refused although ALPINE would match
  EXPECT_TRUE(AnsiSameText(combo->GetText(), "alpha"));
  EXPECT_EQ(combo->GetSelStart(), 3);
  EXPECT_EQ(combo->GetItemIndex(), 0);
}

TEST_F(TypingTest, ReadOnlyRefusesKeysAndEscapeRestoresTheEntryText) {
  TForm* form = NewForm();
  TBrenwick* combo = NewCombo(form, {"Apple", "Apricot", "Banana"});
  combo->SetValue("Banana");
  Focus(form, combo);
  EXPECT_EQ(combo->GetText(), "Banana");
  D().Type("ap");
  EXPECT_EQ(combo->GetText(), "Apple");
  D().Key(VK_ESCAPE);
  EXPECT_EQ(combo->GetText(), "Banana");
  EXPECT_EQ(combo->GetValue(), "Banana");
  EXPECT_EQ(Selected(combo), "Banana");
  combo->SetReadOnly(true);
  D().Type("a");
  D().Key(VK_DOWN);
  EXPECT_EQ(combo->GetText(), "Banana");
  EXPECT_FALSE(combo->DropDownList()->GetVisible());
}

// Items paired with values, some sharing a value and one past the end of the values: opening
// the list, and leaving and entering again, keep the item the user picked with its value.
TEST_F(TypingTest, OpeningTheListKeepsThePickedItemOfItsValue) {
  struct Case {
    const char* keys;
    const char* text;
    int index;
    const char* value;
  } cases[] = {
      {"apr", "Apricot", 1, "A"},  // shares its value with Apple
      {"a", "Apple", 0, "A"},
      {"b", "Banana", 2, "B"},
      {"c", "Cherry", 3, ""},      // no value of its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TForm* form = NewForm();
    TBrenwick* combo = NewCombo(form, {"Apple", "Apricot", "Banana", "Cherry"}, {"A", "A", "B"});
    combo->SetUseValues(true);
    auto* other = new TEdit(form);
    other->SetParent(form);
    other->SetTop(100);
    Focus(form, combo);
    D().Type(c.keys);
    ASSERT_EQ(combo->GetText(), c.text);
    D().Key(VK_DOWN);  // opens the list
    ASSERT_TRUE(combo->DropDownList()->GetVisible());
    EXPECT_EQ(combo->GetText(), c.text);
    EXPECT_EQ(combo->GetItemIndex(), c.index);
    EXPECT_EQ(combo->GetValue(), c.value);
    D().Key(VK_RETURN);  // closes it
    other->SetFocus();
    D().RunUntilIdle();
    combo->SetFocus();
    D().RunUntilIdle();
    EXPECT_EQ(combo->GetText(), c.text);
    EXPECT_EQ(combo->GetItemIndex(), c.index);
    EXPECT_EQ(combo->GetValue(), c.value);
    form->Free();
    D().RunUntilIdle();
  }
}

TEST_F(TypingTest, ArrowAndPageKeysOpenAndMoveTheList) {
  TForm* form = NewForm();
  std::vector<std::string> items;
  for (int i = 0; i < 20; ++i) items.push_back("Item " + std::string(1, char('A' + i)));
  TBrenwick* combo = NewCombo(form, items);
  Focus(form, combo);
  D().Type("item c");
  EXPECT_EQ(combo->GetText(), "Item C");
  TWinControl* list = combo->DropDownList();
  D().Key(VK_DOWN);  // opens, showing the located item
  ASSERT_TRUE(list->GetVisible());
  EXPECT_EQ(log_.dropDowns, 1);
  EXPECT_EQ(combo->GetDropDownRows(), 7);
  EXPECT_EQ(static_cast<TCustomListBox*>(list)->GetItemIndex(), 2);
  EXPECT_EQ(combo->GetText(), "Item C");
  D().Key(VK_DOWN);
  EXPECT_EQ(combo->GetText(), "Item D");
  EXPECT_EQ(Selected(combo), "Item D");
  D().Key(VK_NEXT);
  EXPECT_EQ(combo->GetItemIndex(), 9);
  D().Key(VK_NEXT);
  D().Key(VK_NEXT);
  D().Key(VK_NEXT);
  EXPECT_EQ(combo->GetItemIndex(), 19);
  D().Key(VK_PRIOR);
  EXPECT_EQ(combo->GetItemIndex(), 13);
  D().Key(VK_UP);
  EXPECT_EQ(combo->GetText(), "Item M");
  // The list hangs below the edit, as wide as the combo and its borders.
  RECT r{};
  GetWindowRect(list->GetHandle(), &r);
  TPoint origin = combo->ClientToScreen(TPoint{0, 0});
  EXPECT_GT(r.top, origin.y + combo->GetClientRect().bottom - 1);
  EXPECT_EQ(r.right - r.left, combo->GetWidth() + 2 * GetSystemMetrics(SM_CXBORDER));
  // Enter closes the list and keeps the text; the focus never left the edit.
  D().Key(VK_RETURN);
  EXPECT_FALSE(list->GetVisible());
  EXPECT_EQ(log_.closeUps, 1);
  EXPECT_EQ(combo->GetText(), "Item M");
  EXPECT_TRUE(combo->Focused());
  EXPECT_EQ(combo->GetDropDownRows(), 0);
  // Escape with the list open only closes it.
  D().Key(VK_UP);
  ASSERT_TRUE(list->GetVisible());
  D().Key(VK_ESCAPE);
  EXPECT_FALSE(list->GetVisible());
  EXPECT_EQ(combo->GetText(), "Item M");
}

TEST_F(TypingTest, AutoDropDownOnChangeOpensWhileTyping) {
  TForm* form = NewForm();
  TBrenwick* combo = NewCombo(form, {"Apple", "Apricot", "Banana"});
  combo->SetAutoDropDown(adChanged);
  combo->GetDropDownOptions()->SetMaxRows(0);
  Focus(form, combo);
  D().Type("b");
  auto* list = static_cast<TCustomListBox*>(combo->DropDownList());
  EXPECT_TRUE(list->GetVisible());
  EXPECT_EQ(combo->GetDropDownRows(), 1);
  EXPECT_EQ(list->GetHeight(), list->GetItemHeight() + 4);
  EXPECT_EQ(list->GetItemIndex(), 2);
  // Losing the focus closes it.
  auto* other = new TEdit(form);
  other->SetParent(form);
  other->SetBounds(20, 200, 100, 24);
  ClickOn(other, 5, 5);
  EXPECT_FALSE(list->GetVisible());
}

TEST_F(TypingTest, EnterReachesTheDefaultButtonOnlyWithTheListClosed) {
  TForm* form = NewForm();
  TBrenwick* combo = NewCombo(form, {"Apple", "Banana"});
  auto* ok = new TButton(form);
  ok->SetParent(form);
  ok->SetBounds(20, 200, 80, 26);
  ok->SetDefault(true);
  TComboLog clicks;
  ok->OnClick = {&clicks, &TComboLog::Change};
  Focus(form, combo);
  D().Key(VK_DOWN);
  D().Key(VK_RETURN);
  EXPECT_EQ(clicks.changes, 0);
  D().Key(VK_RETURN);
  EXPECT_EQ(clicks.changes, 1);
}

// Leaving with a text that names no item: without a handler text and value return to those
// on entry; a handler that raises reverts them too, and its error reaches the application.
class TNewItemHandler : public TObject {
public:
  int calls = 0;
  bool fail = false;
  void NewItem(TCustomIncListBoxCombo*) {
    ++calls;
    if (fail) throw Exception("Cannot add the item");
  }
};

TEST_F(TypingTest, LeavingWithANewTextAsksForTheItem) {
  TForm* form = NewForm();
  TBrenwick* combo = NewCombo(form, {"Apple", "Banana"}, {"A", "B"});
  combo->SetUseValues(true);
  combo->SetStyle(csIncSearchEdit);
  combo->SetValue("B");
  auto* other = new TEdit(form);
  other->SetParent(form);
  other->SetBounds(20, 200, 100, 24);
  Focus(form, combo);
  D().Key(VK_END);
  D().Type("zz");
  EXPECT_EQ(combo->GetText(), "Bananazz");
  ClickOn(other, 5, 5);
  EXPECT_EQ(combo->GetText(), "Banana");
  EXPECT_EQ(combo->GetValue(), "B");
  EXPECT_TRUE(log_.errors.empty());

  TNewItemHandler handler;
  combo->OnNewItem = {&handler, &TNewItemHandler::NewItem};
  ClickOn(combo, 5, 5);
  D().Key(VK_END);
  D().Type("q");
  ClickOn(other, 5, 5);  // accepted: the text stays
  EXPECT_EQ(handler.calls, 1);
  EXPECT_EQ(combo->GetText(), "Bananaq");

  handler.fail = true;
  ClickOn(combo, 5, 5);
  D().Key(VK_END);
  D().Type("r");
  ClickOn(other, 5, 5);
  EXPECT_EQ(handler.calls, 2);
  EXPECT_EQ(combo->GetText(), "Bananaq");
  ASSERT_EQ(log_.errors.size(), 1u);
  EXPECT_EQ(log_.errors[0], "Cannot add the item");
  EXPECT_TRUE(other->Focused());
}

TEST_F(TypingTest, EnterWithoutAFormAndLeavingToNoControlAreHarmless) {
  // A combo parented to a plain window: no form to send Enter to.
  HWND host = CreateWindowEx(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
  auto* combo = static_cast<TBrenwick*>(TWinControl::CreateParented(TBrenwick::StaticClass(), host));
  TStringList items;
  items.Add("Apple");
  combo->SetItems(&items);
  combo->SetBounds(10, 10, 150, 24);
  combo->SetVisible(true);
  D().RunUntilIdle();
  ::SetFocus(combo->GetHandle());
  D().Type("a\n");
  EXPECT_EQ(combo->GetText(), "Apple");
  ::SetFocus(nullptr);
  D().RunUntilIdle();
  delete combo;
  DestroyWindow(host);

  // On a form, taking the focus away to no control at all.
  TForm* form = NewForm();
  TBrenwick* c2 = NewCombo(form, {"Apple", "Banana"});
  c2->SetStyle(csIncSearchEdit);
  Focus(form, c2);
  D().Type("q");
  form->SetActiveControl(nullptr);
  ::SetFocus(nullptr);
  D().RunUntilIdle();
  EXPECT_EQ(c2->GetText(), "");
}

}  // namespace
