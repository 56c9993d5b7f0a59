// The spell-check component driven as a user would: the check dialog's buttons clicked while
// the loop waits, message boxes answered by a script, results and texts compared.
#include <spell/Dictionary.h>
#include <spell/OvcSpellDlg.h>
#include <spell/SpellDlg.h>

#include <orvanel/OvcEditor.h>
#include <orvanel/OvcEntryField.h>
#include <orvanel/OvcNotebook.h>
#include <testing/DialogRules.h>
#include <testing/FormTest.h>
#include <testing/PublishedList.h>
#include <vcl/Dialogs.h>
#include <vcl/Notebook.h>
#include <vcl/StdExtCtrls.h>
#include <vcl/Buttons.h>
#include <classes/TypInfo.h>
#include <gdi/Picture.h>
#include <win/Window.h>
#include <win/Input.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Scripts a user's session with the spell-check component and compares the result code, the text,
// the words reported and the messages. SpellCheck blocks while its dialog waits, so a test queues
// its steps with Then or WhenIdle beforehand, and they run in order from inside the call. Message
// boxes are answered by a hook set in SetUp, which stores their text in messages_. The results
// used throughout are 0 for no replacement, 1 for at least one and 2 for a cancelled check. Later
// tests examine layout, captions, published properties and screen pixels.
class SpellDlgTest : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    // A box with a Yes button is a question and gets the answer in answerYes_; another box gets
    // OK. A form without a Message label is recorded by its caption, so an unexpected box still
    // shows up in messages_.
    vcl::dialogs::SetDialogHook([this](TCustomForm* form) {
      auto* text = dynamic_cast<TLabel*>(form->FindComponent("Message"));
      messages_.push_back(text ? text->GetCaption() : form->GetCaption());
      const char* answer = form->FindComponent("Yes") ? (answerYes_ ? "Yes" : "No") : "OK";
      if (auto* b = dynamic_cast<TButton*>(form->FindComponent(answer))) b->Click();
    });
    form_ = NewForm(500, 400);
    spell_ = new TOvcSpellDlg(form_);
    // Words added during a test go to a file under the test's own root.
    spell_->SetUserDictionary(Root() + "/custom.dic");
    form_->Show();
  }
  void TearDown() override {
    // The hook captures this, so it must go before the fixture does.
    vcl::dialogs::SetDialogHook(nullptr);
    FormTest::TearDown();
  }
  TMemo* NewMemo(const std::string& text, TWinControl* parent = nullptr) {
    auto* memo = Add<TMemo>(parent ? parent : form_, 10, 10, 300, 100);
    memo->SetText(text);
    return memo;
  }
  // One step of the person at the dialog: the word it shows, then an action.
  void Then(std::function<void(TAbsSpellDialog*)> action) {
    // The dialog is fetched when the step runs, not when it is queued, so a style set in between
    // takes effect. The word is recorded before the action, which may close the dialog or move it
    // to another word.
    WhenIdle([this, action] {
      TAbsSpellDialog* d = spell_->GetDialog();
      ASSERT_NE(d, nullptr);
      reported_.push_back(BadWord(d));
      action(d);
    });
  }
  // The word the dialog reports (the replacement field may hold a suggestion already).
  static std::string BadWord(TAbsSpellDialog* d) {
    // The dialogs name the control for the bad word differently, so the label is tried first, then
    // the edit field; the replacement is the last resort.
    if (auto* label = dynamic_cast<TLabel*>(d->FindComponent("lblNotFound"))) return label->GetCaption();
    if (auto* edit = dynamic_cast<TEdit*>(d->FindComponent("edtCurWord"))) return edit->GetText();
    return d->GetReplacement();
  }
  void Click(TAbsSpellDialog* d, const char* name) {
    auto* b = dynamic_cast<TControl*>(d->FindComponent(name));
    // A failed assertion leaves this helper but not the test, so the step goes on without a click.
    ASSERT_NE(b, nullptr) << name;
    ClickOn(b);
  }

  TForm* form_ = nullptr;
  TOvcSpellDlg* spell_ = nullptr;
  std::vector<std::string> messages_, reported_;
  bool answerYes_ = true;
};

// Four steps answer four reports, though the text holds six unknown words: Skip All on "tset" also
// covers the later "tset" and "TSET". One replacement is enough for result 1.
TEST_F(SpellDlgTest, ButtonsReplaceSkipAddAndReportTheResult) {
  TMemo* memo = NewMemo("Thiss is a tset. A tset, a TSET, and a qwzzy mistaek.");
  Then([this](TAbsSpellDialog* d) {  // Thiss
    d->SetReplacement("This");
    Click(d, "btnReplace");
  });
  Then([this](TAbsSpellDialog* d) { Click(d, "btnSkipAll"); });  // tset: later ones in any case skipped
  Then([this](TAbsSpellDialog* d) { Click(d, "btnAdd"); });      // qwzzy: asked, then added
  Then([this](TAbsSpellDialog* d) { Click(d, "btnSkipOnce"); }); // mistaek
  EXPECT_EQ(spell_->SpellCheck(memo), 1);
  EXPECT_EQ(memo->GetText(), "This is a tset. A tset, a TSET, and a qwzzy mistaek.");
  EXPECT_EQ(reported_, (std::vector<std::string>{"Thiss", "tset", "qwzzy", "mistaek"}));
  EXPECT_EQ(messages_, (std::vector<std::string>{"Add \"qwzzy\" to dictionary?", "Spell checking complete."}));
  EXPECT_FALSE(spell_->GetDialog()->GetVisible());
  std::ifstream user(Root() + "/custom.dic");
  std::string line;
  std::getline(user, line);
  // The line may end in CR LF, and getline removes just the LF.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  EXPECT_EQ(line, "qwzzy");
}

TEST_F(SpellDlgTest, ReplaceAllAndAutoCorrectCountAsChanges) {
  TMemo* memo = NewMemo("teh cat and teh dog");
  Then([this](TAbsSpellDialog* d) {
    d->SetReplacement("the");
    Click(d, "btnReplaceAll");
  });
  // The step queued above looks up the dialog when it runs, so it meets the MSWord style set here.
  spell_->SetDialogStyle(dtMSWord);
  EXPECT_EQ(spell_->SpellCheck(memo), 1);
  EXPECT_EQ(memo->GetText(), "the cat and the dog");
  EXPECT_EQ(reported_.size(), 1u);  // the second one was corrected silently

  // A later check corrects silently, and that is a replacement (result 1, not "No errors").
  TMemo* second = NewMemo("teh end");
  // Drops the first check's closing message, so that the comparison below covers the second check
  // alone. No step is queued for it: "teh" has to be corrected without the dialog waiting for an
  // answer.
  messages_.clear();
  EXPECT_EQ(spell_->SpellCheck(second), 1);
  EXPECT_EQ(second->GetText(), "the end");
  EXPECT_EQ(messages_, (std::vector<std::string>{"Spell checking complete."}));
}

// The replacement differs from the word in case alone. Result 1 therefore says that a replacement
// was chosen, not that the text has changed.
TEST_F(SpellDlgTest, ReplacingAWordByItselfCountsButLeavesTheText) {
  TMemo* memo = NewMemo("Zorgle here");
  Then([this](TAbsSpellDialog* d) {
    d->SetReplacement("ZORGLE");
    Click(d, "btnReplace");
  });
  EXPECT_EQ(spell_->SpellCheck(memo), 1);
  EXPECT_EQ(memo->GetText(), "Zorgle here");
}

TEST_F(SpellDlgTest, CloseBoxCancelsWithoutMessage) {
  TMemo* memo = NewMemo("Fine wurds here");
  // Closing the window without a button counts as a cancel, which gives 2 and leaves out the
  // "complete" message.
  Then([](TAbsSpellDialog* d) { d->Close(); });
  EXPECT_EQ(spell_->SpellCheck(memo), 2);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SpellDlgTest, NoErrorsGivesZeroAndItsMessage) {
  TMemo* memo = NewMemo("The cat sat on the mat.");
  EXPECT_EQ(spell_->SpellCheck(memo), 0);
  EXPECT_EQ(messages_, (std::vector<std::string>{"No errors found. Spell checking complete..."}));
}

TEST_F(SpellDlgTest, AFiftyLetterWordEndsTheCheckAsCancelled) {
  // Sixty letters without a break form one word. No step is queued, because the check has to end
  // by its message box and not by waiting at the dialog.
  TMemo* memo = NewMemo("Start " + std::string(60, 'x') + " end");
  EXPECT_EQ(spell_->SpellCheck(memo), 2);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("Aborting spell check"), std::string::npos);
}

TEST_F(SpellDlgTest, MissingDictionaryIsReportedAndCancels) {
  spell_->SetDictionaryPath(Root() + "/nowhere");
  TMemo* memo = NewMemo("text");
  EXPECT_EQ(spell_->SpellCheck(memo), 2);
  ASSERT_EQ(messages_.size(), 1u);
  // rfind with position 0 tests for a prefix; the file name is looked for separately because the
  // path before it depends on the test root.
  EXPECT_EQ(messages_[0].rfind("Error opening dictionary ", 0), 0u);
  EXPECT_NE(messages_[0].find("ENGLISH.DCT"), std::string::npos);
  // After a failed open no dictionary may remain, just as after a finished check.
  EXPECT_FALSE(DictionaryExists());
}

// A file that exists but cannot be used is treated differently from a missing one: the exception
// passes out of SpellCheck instead of becoming result 2. The dictionary must still be closed on
// that way out, and the memo left as it was.
TEST_F(SpellDlgTest, DamagedDictionaryReachesTheCallerAndLeavesNoSetOpen) {
  std::ofstream(Root() + "/ENGLISH.DCT", std::ios::binary) << std::string(1024, '\x5A');
  spell_->SetDictionaryPath(Root());
  TMemo* memo = NewMemo("text");
  EXPECT_THROW(spell_->SpellCheck(memo), Exception);
  EXPECT_FALSE(DictionaryExists());
  EXPECT_EQ(memo->GetText(), "text");
}

TEST_F(SpellDlgTest, ControlFreedWhileTheDialogWaitsEndsAsCancelled) {
  TForm* other = NewForm();
  other->Show();
  auto* memo = Add<TMemo>(other, 5, 5, 200, 80);
  memo->SetText("Badd words");
  // Release puts off the freeing until the form's messages are handled, so the memo disappears
  // while SpellCheck is still waiting on one of its words. The check has to notice this and return
  // 2 without using the memo again.
  Then([other](TAbsSpellDialog*) { other->Release(); });
  EXPECT_EQ(spell_->SpellCheck(memo), 2);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SpellDlgTest, ApplicationEndingWhileTheDialogWaitsEndsAsCancelled) {
  TMemo* memo = NewMemo("Badd wordz");
  // The wait must end without an answer from the dialog. The second misspelling, "wordz", is not
  // reported, which shows that the loop stops and does not move on to the next word.
  Then([](TAbsSpellDialog*) { Application->Terminate(); });
  EXPECT_EQ(spell_->SpellCheck(memo), 2);
  EXPECT_EQ(reported_, (std::vector<std::string>{"Badd"}));
  EXPECT_EQ(memo->GetText(), "Badd wordz");
  EXPECT_TRUE(messages_.empty());
  Application->Initialize();  // the next tests start the application anew
}

TEST_F(SpellDlgTest, EditWhileTheDialogWaitsIsCheckedFromTheWordOn) {
  TMemo* memo = NewMemo("Oen two thre");
  Then([memo](TAbsSpellDialog* d) {  // Oen: the user fixes it in the memo and skips
    memo->SetText("One two thre");
    // Setting the text from code does not count as a user's edit, so the modified flag is set by
    // hand to imitate typing.
    memo->SetModified(true);
    // The result code is set directly, which answers the dialog as a skip. The next report is
    // "thre" from the new text; the corrected "One" is not brought up again.
    d->SetResultCode(srSkipOnce);
  });
  Then([this](TAbsSpellDialog* d) {
    d->SetReplacement("three");
    Click(d, "btnReplace");
  });
  EXPECT_EQ(spell_->SpellCheck(memo), 1);
  EXPECT_EQ(memo->GetText(), "One two three");
  EXPECT_EQ(reported_, (std::vector<std::string>{"Oen", "thre"}));
}

// The replacement happens in the middle field, so result 1 has to survive the clean field checked
// after it. With true as the second argument one closing message appears for the whole run, not
// one per field; the editor test below passes false and gets none.
TEST_F(SpellDlgTest, CheckAllFieldsOverThreeEditsWhereOnlyTheSecondChanges) {
  auto* a = Add<TEdit>(form_, 10, 10, 200, 21);
  auto* b = Add<TEdit>(form_, 10, 40, 200, 21);
  auto* c = Add<TEdit>(form_, 10, 70, 200, 21);
  a->SetText("all good");
  b->SetText("one misspeled word");
  c->SetText("fine too");
  Then([this](TAbsSpellDialog* d) {
    d->SetReplacement("misspelled");
    Click(d, "btnReplace");
  });
  EXPECT_EQ(spell_->CheckAllFields(form_, true), 1);
  EXPECT_EQ(b->GetText(), "one misspelled word");
  EXPECT_EQ(messages_, (std::vector<std::string>{"Spell checking complete."}));
  EXPECT_FALSE(DictionaryExists());
}

// Checks two editor-pack controls in one run, one of them on a notebook page that is not in front.
// The page index is read while the dialog waits on "fiedl": it must have gone from 0 to 1 by then,
// so that the user can see the word.
TEST_F(SpellDlgTest, EditorPackControlsAndAPageNotInFront) {
  auto* book = new TOvcNotebook(form_);
  book->SetParent(form_);
  book->SetBounds(0, 0, 480, 300);
  book->AddPage("First");
  TOvcNotebookPage* second = book->AddPage("Second");
  book->SetPageIndex(0);
  auto* field = new TOvcSimpleField(form_);
  field->SetParent(second);
  field->SetBounds(5, 5, 200, 21);
  field->SetEditString("a fiedl here");
  auto* editor = new TOvcEditor(form_);
  editor->SetParent(form_);
  editor->SetBounds(5, 320, 300, 60);
  editor->GetLines()->SetText("line one\nsecnd line\n");
  int pageShown = -1;
  // The two steps are alike because they do not assume which control is checked first; each one
  // picks its replacement by the word it finds.
  Then([&](TAbsSpellDialog* d) {
    if (BadWord(d) == "fiedl") pageShown = book->GetPageIndex();
    d->SetReplacement(BadWord(d) == "fiedl" ? "field" : "second");
    Click(d, "btnReplace");
  });
  Then([&](TAbsSpellDialog* d) {
    if (BadWord(d) == "fiedl") pageShown = book->GetPageIndex();
    d->SetReplacement(BadWord(d) == "fiedl" ? "field" : "second");
    Click(d, "btnReplace");
  });
  EXPECT_EQ(spell_->CheckAllFields(form_, false), 1);
  EXPECT_EQ(field->GetEditString(), "a field here");
  // Paragraphs count from 1, so 2 is the line that held "secnd".
  EXPECT_EQ(editor->GetPara(2), "second line");
  EXPECT_EQ(pageShown, 1);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SpellDlgTest, AMemoOnATabbedNotebookPageIsBroughtToFront) {
  auto* book = Add<TTabbedNotebook>(form_, 0, 0, 480, 300);
  book->GetPages()->Add("First");
  book->GetPages()->Add("Second");
  book->SetPageIndex(0);
  auto* memo = new TMemo(form_);
  memo->SetParent(book->GetPage(1));
  memo->SetBounds(5, 5, 200, 80);
  memo->SetText("Wrnog");
  int pageShown = -1;
  Then([&](TAbsSpellDialog* d) {
    // Read during the wait, since the page has to be in front while the user decides. Turning the
    // page is no change to the text, so a skip still gives 0.
    pageShown = book->GetPageIndex();
    Click(d, "btnSkipOnce");
  });
  EXPECT_EQ(spell_->SpellCheck(memo), 0);
  EXPECT_EQ(pageShown, 1);
}

TEST_F(SpellDlgTest, CheckAsYouTypeCorrectsTheWordBeforeTheCaret) {
  // Of the three lines only the first is a full pair; the second has no equals sign and the third
  // no word before it. Neither may keep "adn" from being corrected.
  std::ofstream(Root() + "/auto.txt") << "adn=and\nbad line\n=x\n";
  spell_->SetAutoCorrectList(Root() + "/auto.txt");
  auto* edit = Add<TEdit>(form_, 10, 10, 200, 21);
  edit->SetText("cats adn dogs");
  // "cats " is 5 characters and "adn" 3, so the word ends at 8. The correction is equally long,
  // and the caret is expected at 8 again.
  edit->SetSelStart(8);  // just after "adn"
  spell_->CheckAsYouType(edit, true, 32);
  EXPECT_EQ(edit->GetText(), "cats and dogs");
  EXPECT_EQ(edit->GetSelStart(), 8);
  auto* empty = Add<TEdit>(form_, 10, 40, 200, 21);
  spell_->CheckAsYouType(empty, true, 32);  // nothing before the caret
  EXPECT_EQ(empty->GetText(), "");
  // CheckAsYouType is called here without SpellCheck around it, so the test closes the dictionary
  // itself.
  spell_->CloseDictionary();
}

// A component whose unknown-word hook records what it is told.
class TRecordingSpellDlg : public TSpellDlg {
public:
  using TSpellDlg::TSpellDlg;
  std::vector<std::pair<std::string, int>> typed;
  // Replaces the inherited hook and records its arguments without calling the base version.
  void UnknownWordTyped(TCustomEdit*, const std::string& word, int position) override {
    typed.emplace_back(word, position);
  }
};

TEST_F(SpellDlgTest, CheckAsYouTypeReportsUnknownWordsToItsHook) {
  std::ofstream(Root() + "/auto.txt") << "adn=and\n";
  auto* spell = new TRecordingSpellDlg(form_);
  spell->SetUserDictionary(Root() + "/custom.dic");
  spell->SetAutoCorrectList(Root() + "/auto.txt");
  auto* edit = Add<TEdit>(form_, 10, 10, 200, 21);
  // Positions count from 0: in "the wrnog" the word starts at 4 and the caret at 9 stands right
  // behind it. An empty list means that the hook must stay silent, because the word is known, the
  // key does not end a word, or the word was corrected.
  struct Case {
    const char* text;
    int caret;
    bool autoCorrect;
    Word key;
    std::vector<std::pair<std::string, int>> typed;  // the word and where it starts
  } cases[] = {
      {"the wrnog ", 9, false, 32, {{"wrnog", 4}}},
      {"the wrnog", 9, false, 13, {{"wrnog", 4}}},
      {"the house", 9, false, 32, {}},            // a known word
      {"the wrnog", 9, false, 65, {}},            // not a word's end
      {"the house", 9, true, 32, {{"house", 4}}}, // auto-correcting: any word not in the list
      {"cats adn", 8, true, 32, {}},              // corrected instead
  };
  for (const Case& c : cases) {
    // One component serves all the cases, so the record of the case before must be dropped.
    spell->typed.clear();
    edit->SetText(c.text);
    edit->SetSelStart(c.caret);
    spell->CheckAsYouType(edit, c.autoCorrect, c.key);
    EXPECT_EQ(spell->typed, c.typed) << c.text << " key " << c.key;
  }
  // Looks at the text left by the last case, the one that corrects; a case added after it would
  // change what is seen here.
  EXPECT_EQ(edit->GetText(), "cats and");
  spell->CloseDictionary();
}

TEST_F(SpellDlgTest, MissingAutoCorrectFileAndBadSuggestionCount) {
  spell_->SetAutoCorrectList("NOSUCH.TXT");
  // A missing auto-correct list costs a message but does not stop the dictionary from opening.
  ASSERT_TRUE(spell_->OpenDictionary());
  // Zero is refused with a message, and the count reads 1 afterwards.
  spell_->SetSuggestions(0);
  EXPECT_EQ(spell_->GetSuggestions(), 1);
  EXPECT_EQ(messages_, (std::vector<std::string>{"NOSUCH.TXT file not found.", "Invlid number of suggestions."}));
  spell_->CloseDictionary();
}

// The pointer moves by the same distance as the dialog. From top 300 to 10 is a shift of -290,
// which takes the pointer from 400 to 110; the move to the bottom then adds the new top minus 10.
// The dialog keeps 10 pixels from the screen's edge in both places.
TEST_F(SpellDlgTest, AutoShiftMovesTheDialogAwayFromTheLineAndThePointerWithIt) {
  spell_->SetDialogType(dtWordPerfect);
  TAbsSpellDialog* d = spell_->GetDialog();
  d->SetTop(300);
  D().MoveTo(400, 400);
  spell_->MoveDialog(700);  // a line low on the screen: the dialog goes to the top
  EXPECT_EQ(d->GetTop(), 10);
  POINT p{};
  GetCursorPos(&p);
  EXPECT_EQ(p.y, 400 - 290);
  spell_->MoveDialog(50);  // a line high up: the dialog goes to the bottom
  EXPECT_EQ(d->GetTop(), Screen->GetHeight() - d->GetHeight() - 10);
  GetCursorPos(&p);
  EXPECT_EQ(p.y, 110 + d->GetTop() - 10);
  spell_->MoveDialog(0);  // nothing
  EXPECT_EQ(d->GetTop(), Screen->GetHeight() - d->GetHeight() - 10);
}

TEST_F(SpellDlgTest, ForceModalDisablesOtherWindowsOnlyWhileChecking) {
  spell_->SetForceModal(true);
  TMemo* memo = NewMemo("Wrng");
  bool disabledMeanwhile = false;
  Then([&](TAbsSpellDialog* d) {
    // The state has to be read inside the step, while the dialog waits; after SpellCheck returns
    // the form must be enabled again, even though the check was cancelled.
    disabledMeanwhile = !form_->GetEnabled();
    d->Close();
  });
  EXPECT_EQ(spell_->SpellCheck(memo), 2);
  EXPECT_TRUE(disabledMeanwhile);
  EXPECT_TRUE(form_->GetEnabled());
}

// ---- The dialogs ----------------------------------------------------------------------------

TEST_F(SpellDlgTest, SuggestionListHeightsAndTheAccentPanel) {
  // The accent panel takes 28 pixels from the suggestion list. In the WordPerfect and MSWord
  // styles the list shrinks from 161 to 133 and from 137 to 109, with the panel above it; in
  // WordPro96 it goes from 76 to 48, with the panel below.
  struct Case {
    TDialogTypes style;
    int plain;
  } cases[] = {{dtWordPerfect, 161}, {dtMSWord, 137}, {dtWordPro96, 48 + 28}};
  for (const Case& c : cases) {
    // The component is shared by the cases, and the one before left the Spanish accents on.
    spell_->SetAccentIcons(TAccentSet{});
    spell_->SetDialogStyle(c.style);
    TAbsSpellDialog* d = spell_->GetDialog();
    EXPECT_EQ(d->lstSuggest->GetHeight(), c.plain) << c.style;
    EXPECT_FALSE(d->pnlIcons->GetVisible());
    spell_->SetAccentIcons(TAccentSet{acSpanish});
    EXPECT_TRUE(d->pnlIcons->GetVisible());
    EXPECT_EQ(d->lstSuggest->GetHeight(), c.style == dtWordPro96 ? 48 : c.plain - 28) << c.style;
    if (c.style == dtWordPro96)  // the panel shows below the list
      EXPECT_GE(d->pnlIcons->GetTop(), d->lstSuggest->GetTop() + d->lstSuggest->GetHeight());
    else
      EXPECT_GE(d->lstSuggest->GetTop(), d->pnlIcons->GetTop() + d->pnlIcons->GetHeight()) << c.style;
  }
}

// The component publishes every property of its table, the accent set, the language and the
// font among them, so that form files and the inspector reach them.
TEST_F(SpellDlgTest, EveryPropertyIsPublished) {
  // Looks the properties up by name alone; the next test compares types and order too.
  for (const char* name : {"AccentIcons", "AutoCorrectList", "AutoShift", "AutoSuggest", "ConfirmAdd", "DialogStyle",
                           "DictionaryName", "DictionaryPath", "DictionaryType", "ExclusionList", "Font", "ForceModal",
                           "HelpContext", "LabelLanguage", "Suggestions", "ShowGlyphs", "SupportHTML",
                           "UserDictionary"})
    EXPECT_TRUE(IsPublishedProp(spell_, name)) << name;
}

// The component and its two variants publish the property table, in its order and with its
// types.
TEST_F(SpellDlgTest, EachVariantPublishesThePropertyTable) {
  // The order of the rows is part of what is compared, so a new property belongs at the same place
  // here as in the component's published list.
  const std::vector<TPublishedProp> table = {
      {"AccentIcons", TypeInfo<TAccentSet>()},   {"AutoCorrectList", TypeInfo<std::string>()},
      {"AutoShift", TypeInfo<bool>()},           {"AutoSuggest", TypeInfo<bool>()},
      {"ConfirmAdd", TypeInfo<bool>()},          {"DialogStyle", TypeInfo<TDialogTypes>()},
      {"DictionaryName", TypeInfo<std::string>()}, {"DictionaryPath", TypeInfo<std::string>()},
      {"DictionaryType", TypeInfo<TLanguages>()}, {"ExclusionList", TypeInfo<std::string>()},
      {"Font", TypeInfo<TFont*>()},              {"ForceModal", TypeInfo<bool>()},
      {"HelpContext", TypeInfo<Integer>()},      {"LabelLanguage", TypeInfo<TLanguages>()},
      {"Suggestions", TypeInfo<Byte>()},         {"ShowGlyphs", TypeInfo<bool>()},
      {"SupportHTML", TypeInfo<bool>()},         {"UserDictionary", TypeInfo<std::string>()},
  };
  // The differences come back as text, so a failure prints what is wrong and an empty string means
  // that the class matches the table.
  for (TClass cls : {TSpellDlg::StaticClass(), TOvcSpellDlg::StaticClass(), LodrinDlg::StaticClass()})
    EXPECT_EQ(PublishedListDifferences(cls, table), "") << cls->ClassName();
}

// Every check dialog, as it waits on a word: each accelerator leads to one visible control,
// and Escape ends the check as its Close (Cancel, Done) button does, with no message.
TEST_F(SpellDlgTest, EveryDialogHasUniqueAcceleratorsAndEscapeCancels) {
  auto* lodrin = new LodrinDlg(form_);
  // SetUp gives a user dictionary to spell_ alone, so this second component needs its own.
  lodrin->SetUserDictionary(Root() + "/custom.dic");
  struct {
    const char* name;
    TSpellDlg* component;
    TDialogTypes style;
  } cases[] = {{"WordPerfect", spell_, dtWordPerfect},
               {"MSWord", spell_, dtMSWord},
               {"WordPro96", spell_, dtWordPro96},
               {"Lodrin", lodrin, dtWordPerfect}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.component->SetAccentIcons(TAccentSet{acSpanish});  // the accent buttons shown too
    c.component->SetDialogStyle(c.style);
    TMemo* memo = NewMemo("Some wurds here");
    // The starting values of these results are chosen to fail the checks below, so a dialog that
    // never appears cannot pass for a correct one.
    std::string duplicates = "(not shown)";
    bool cancelButton = false;
    int byEscape = srNone;  // the dialog's result code right after the key
    std::string cut = "(not shown)";
    // Then would ask spell_ for its dialog, but the component varies here, so the step is queued
    // directly. It may refer to the loop's locals because SpellCheck runs it before the iteration
    // ends.
    WhenIdle([&] {
      TAbsSpellDialog* d = c.component->GetDialog();
      ASSERT_NE(d, nullptr);
      duplicates = testing_support::DuplicateAccelerators(d);
      cut = testing_support::CutCaptions(d);
      for (int i = 0; i < d->GetComponentCount(); ++i)
        if (auto* b = dynamic_cast<TButton*>(d->GetComponents(i))) cancelButton = cancelButton || b->GetCancel();
      D().Key(VK_ESCAPE);
      // The key is handled within this step, so the result code can be read before the waiting
      // loop acts on it.
      D().RunUntilIdle();
      byEscape = d->GetResultCode();
    });
    messages_.clear();
    EXPECT_EQ(c.component->SpellCheck(memo), 2);
    EXPECT_EQ(byEscape, srClose);
    EXPECT_EQ(cut, "");
    EXPECT_EQ(duplicates, "");
    EXPECT_TRUE(cancelButton);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(memo->GetText(), "Some wurds here");
    // Leaves the form without the old memo before the next case adds one at the same place.
    delete memo;
  }
}

// Each style takes its captions from its caption table's row for the label language; the
// buttons show their pictures unless ShowGlyphs is off; the add-in's dialog keeps its design
// captions and shows its picture.
TEST_F(SpellDlgTest, CaptionTablesAndButtonPictures) {
  struct Case {
    TDialogTypes style;
    std::vector<std::pair<const char*, const char*>> captions;
  } cases[] = {
      {dtWordPerfect, {{"lblReplace", "Replace &With"}, {"lblSuggest", "Sugg&estions"}, {"btnSkipAll", "Skip A&lways"},
                       {"btnClose", "Close"}}},
      {dtMSWord, {{"lblChange", "Change &To:"}, {"btnReplaceAll", "C&hange All"}, {"btnOptions", "&Options"},
                  {"btnUndo", "&Undo Last"}}},
      {dtWordPro96, {{"lblTitle", "Spell Check"}, {"btnSkipAll", "Skip A&lways"}, {"btnClose", "&Done"}}},
  };
  const char* shots = std::getenv("SPELL_SHOT_DIR");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // The case before ended with the pictures off, so language and pictures are set again before
    // the style is chosen.
    spell_->SetLabelLanguage(lgEnglish);
    spell_->SetShowGlyphs(true);
    spell_->SetDialogStyle(c.style);
    TAbsSpellDialog* d = spell_->GetDialog();
    EXPECT_EQ(d->GetLabelLanguage(), lgEnglish);
    for (auto [name, caption] : c.captions) {
      auto* control = dynamic_cast<TControl*>(d->FindComponent(name));
      ASSERT_NE(control, nullptr) << name;
      EXPECT_EQ(control->GetCaption(), caption) << name;
    }
    auto* replace = dynamic_cast<TBitBtn*>(d->FindComponent("btnReplace"));
    ASSERT_NE(replace, nullptr);
    EXPECT_FALSE(replace->GetGlyph()->Empty());
    // On the screen: the replace button's green check mark left of its caption.
    d->SetBounds(20, 20, d->GetWidth(), d->GetHeight());
    d->Show();
    D().RunUntilIdle();
    // Counts clearly green pixels, with green above 100 and red and blue below 60, in the left
    // half of the button. A margin of 2 pixels keeps the border out, and more than 5 hits are
    // needed, so a stray pixel does not pass.
    int green = 0;
    for (int y = 2; y < replace->GetHeight() - 2; ++y)
      for (int x = 2; x < replace->GetWidth() / 2; ++x) {
        const TPoint p = replace->ClientToScreen(TPoint{x, y});
        const COLORREF px = D().ScreenPixel(p.x, p.y);
        green += GetGValue(px) > 100 && GetRValue(px) < 60 && GetBValue(px) < 60;
      }
    EXPECT_GT(green, 5) << "no check mark on the replace button";
    if (shots) D().SaveScreenPng(std::string(shots) + "/captions" + std::to_string(c.style) + ".png");
    d->Hide();
    spell_->SetShowGlyphs(false);
    // The style is set again after the picture setting, and the dialog is fetched anew instead of
    // through d, which need not be the current dialog any more.
    spell_->SetDialogStyle(c.style);
    EXPECT_TRUE(dynamic_cast<TBitBtn*>(spell_->GetDialog()->FindComponent("btnReplace"))->GetGlyph()->Empty());
  }
  auto* lodrin = new LodrinDlg(form_);
  lodrin->SetLabelLanguage(lgEnglish);
  lodrin->SetDialogType(dtWordPerfect);
  TAbsSpellDialog* d = lodrin->GetDialog();
  EXPECT_EQ(dynamic_cast<TControl*>(d->FindComponent("btnReplaceAll"))->GetCaption(), "C&hange All");
  EXPECT_EQ(dynamic_cast<TControl*>(d->FindComponent("lblFound"))->GetCaption(), "Not Found:");
  auto* picture = dynamic_cast<TImage*>(d->FindComponent("imgPicture"));
  ASSERT_NE(picture, nullptr);
  // The null test comes first, because a picture without a graphic has nothing to ask whether it
  // is empty.
  EXPECT_FALSE(picture->GetPicture()->GetGraphic() == nullptr || picture->GetPicture()->GetGraphic()->Empty());
  EXPECT_FALSE(dynamic_cast<TBitBtn*>(d->FindComponent("btnCancel"))->GetGlyph()->Empty());
}

// The accent layout moves the suggestion list's label with the list: with the accents the
// panel takes the label's place and the label stands between the panel and the list.
TEST_F(SpellDlgTest, TheAccentPanelMovesTheListsLabelBelowIt) {
  for (TDialogTypes style : {dtWordPerfect, dtMSWord}) {
    SCOPED_TRACE(style);
    spell_->SetAccentIcons(TAccentSet{});
    spell_->SetDialogStyle(style);
    TAbsSpellDialog* d = spell_->GetDialog();
    auto* label = dynamic_cast<TControl*>(d->FindComponent("lblSuggest"));
    ASSERT_NE(label, nullptr);
    // The place without accents is the reference: the label must move down by exactly the panel's
    // height and return here when the accents are taken away.
    const int plainTop = label->GetTop();
    // The + 1 lets the label touch the list but not overlap it.
    EXPECT_LT(label->GetTop() + label->GetHeight(), d->lstSuggest->GetTop() + 1);
    spell_->SetAccentIcons(TAccentSet{acSpanish});
    EXPECT_EQ(label->GetTop(), plainTop + d->pnlIcons->GetHeight());
    EXPECT_GE(label->GetTop(), d->pnlIcons->GetTop() + d->pnlIcons->GetHeight());
    EXPECT_LE(label->GetTop() + label->GetHeight(), d->lstSuggest->GetTop() + 1);
    spell_->SetAccentIcons(TAccentSet{});  // and back
    EXPECT_EQ(label->GetTop(), plainTop);
  }
}

// While the check waits and the application is active, the dialog comes back in front when
// the user clicks another of the application's windows.
TEST_F(SpellDlgTest, TheWaitingDialogComesBackInFront) {
  TMemo* memo = NewMemo("a wrold apart");
  TForm* other = NewForm(600, 500);  // another window that stays on top, like the dialog
  other->SetFormStyle(fsStayOnTop);
  // Large enough to lie over the dialog, so that the point tested below belongs to this window
  // once it is in front.
  other->SetBounds(0, 0, 800, 600);
  other->Show();
  bool coveredFirst = false;
  HWND under = nullptr;
  // The work is split into two steps because the dialog comes back between them: the first covers
  // it and returns to the waiting loop, the second sees which window is on top after the loop has
  // run.
  WhenIdle([&] {
    TAbsSpellDialog* d = spell_->GetDialog();
    ASSERT_NE(d, nullptr);
    ClickOn(other, 10, other->GetClientHeight() - 10);  // the user works in the other window,
    other->BringToFront();                              // which comes to the front, over the dialog
    const TPoint centre = d->ClientToScreen(TPoint{d->GetClientWidth() / 2, 5});
    // WindowFromPoint may give a child control, so GA_ROOT climbs to its top-level window before
    // the handles are compared. Without coveredFirst the test would also pass if the dialog had
    // never been covered.
    coveredFirst = GetAncestor(WindowFromPoint(POINT{centre.x, centre.y}), GA_ROOT) == other->GetHandle();
  });
  WhenIdle([&] {
    TAbsSpellDialog* d = spell_->GetDialog();
    const TPoint centre = d->ClientToScreen(TPoint{d->GetClientWidth() / 2, 5});
    under = GetAncestor(WindowFromPoint(POINT{centre.x, centre.y}), GA_ROOT);
    d->btnSkipOnce->Click();  // not by the mouse: a covered dialog would not get the click
  });
  EXPECT_EQ(spell_->SpellCheck(memo), 0);
  EXPECT_TRUE(coveredFirst) << "the click did not bring the other window to the front";
  EXPECT_EQ(under, spell_->GetDialog()->GetHandle());
}

// Uses the suggestion list in two ways within one step. Typing "teh" into the emptied word field
// fills it with words that start so; they are copied at once because the list is filled again for
// "wrold". A double click on "world" must then replace the word without the Replace button, giving
// result 1.
TEST_F(SpellDlgTest, TypedStartGivesCompletionsAndDoubleClickReplacesAtOnce) {
  TMemo* memo = NewMemo("a wrold apart");
  std::vector<std::string> completions;
  Then([&](TAbsSpellDialog* d) {
    d->edtWord->SetFocus();
    d->edtWord->SetText("");
    D().Type("teh");
    for (int i = 0; i < d->lstSuggest->GetItems()->GetCount(); ++i)
      completions.push_back(d->lstSuggest->GetItems()->Get(i));
    d->SetReplacement("wrold");
    d->FillSuggestions();
    int world = d->lstSuggest->GetItems()->IndexOf("world");
    // IndexOf gives -1 for a missing entry, which must not be used as an item index.
    ASSERT_GE(world, 0);
    d->lstSuggest->SetItemIndex(world);
    TRect r = d->lstSuggest->ItemRect(world);
    TPoint p = d->lstSuggest->ClientToScreen(TPoint{r.left + 5, r.top + 3});
    D().DoubleClick(p.x, p.y);
  });
  EXPECT_EQ(spell_->SpellCheck(memo), 1);
  EXPECT_EQ(memo->GetText(), "a world apart");
  // An empty list would let the loop below pass without testing a single word.
  ASSERT_FALSE(completions.empty());
  for (const std::string& w : completions) EXPECT_EQ(w.substr(0, 3), "teh") << w;
}

TEST_F(SpellDlgTest, LodrinDialogStaysNarrow) {
  auto* lodrin = new LodrinDlg(form_);
  lodrin->SetDialogType(dtWordPerfect);
  auto* d = dynamic_cast<TLodrinDlg*>(lodrin->GetDialog());
  ASSERT_NE(d, nullptr);
  d->Show();
  D().RunUntilIdle();
  // The user drags the right border outwards.
  const int edge = d->GetLeft() + d->GetWidth() - 2, middle = d->GetTop() + d->GetHeight() / 2;
  D().Drag(POINT{edge, middle}, POINT{edge + 200, middle + 40});
  D().RunUntilIdle();
  EXPECT_LE(d->GetWidth(), 197);
  EXPECT_EQ(d->GetCaption(), "Object Inspector");
  auto* cancel = dynamic_cast<TControl*>(d->FindComponent("btnCancel"));
  // The Cancel button's right edge stays one pixel short of the client width after the drag.
  EXPECT_EQ(cancel->GetLeft() + cancel->GetWidth(), d->GetClientWidth() - 1);
}

}  // namespace

namespace {

// The dialogs as the screen shows them: the accent panel's buttons above a white list.
TEST_F(SpellDlgTest, ScreenshotsOfTheDialogs) {
  // With the variable set the pictures are kept in that directory; otherwise they go to the test's
  // root. The pixel checks run either way.
  const char* shots = std::getenv("SPELL_SHOT_DIR");
  for (TDialogTypes style : {dtWordPerfect, dtMSWord, dtWordPro96}) {
    spell_->SetDialogStyle(style);
    spell_->SetAccentIcons(TAccentSet{acSpanish});
    TAbsSpellDialog* d = spell_->GetDialog();
    d->SetBounds(20, 20, d->GetWidth(), d->GetHeight());
    // No check is running here, so the label, the words and the list entry are filled in by hand.
    d->SetMessageLabel("Not found:");
    d->SetBadWord("wrold");
    d->SetReplacement("world");
    d->lstSuggest->GetItems()->Add("world");
    d->Show();
    D().RunUntilIdle();
    const std::string file = std::string(shots ? shots : Root().c_str()) + "/dialog" + std::to_string(style) + ".png";
    ASSERT_TRUE(D().SaveScreenPng(file));
    // The list is white; the panel's buttons are not.
    TPoint list = d->lstSuggest->ClientToScreen(TPoint{0, 0});
    // Samples every third pixel, starting 20 below the top of the list to stay clear of the
    // entry's text, and wants more than nine tenths white. With 100 samples, 91 white ones pass
    // and 90 do not.
    int white = 0, total = 0;
    for (int y = list.y + 20; y < list.y + d->lstSuggest->GetClientHeight() - 2; y += 3)
      for (int x = list.x + 2; x < list.x + d->lstSuggest->GetClientWidth() - 2; x += 3, ++total)
        white += D().ScreenPixel(x, y) == 0xFFFFFF;
    EXPECT_GT(white * 10, total * 9) << style;
    auto* accent = dynamic_cast<TControl*>(d->FindComponent("sbAccent1"));
    ASSERT_NE(accent, nullptr);
    // A point just inside the first accent button; white there would mean that the list is drawn
    // where the button should be.
    TPoint a = accent->ClientToScreen(TPoint{2, 2});
    EXPECT_NE(D().ScreenPixel(a.x, a.y), 0xFFFFFFu) << style;
    d->Hide();
  }
  auto* lodrin = new LodrinDlg(form_);
  lodrin->SetDialogType(dtWordPerfect);
  TAbsSpellDialog* d = lodrin->GetDialog();
  // Asks for 197 pixels, the widest the drag test allows, and expects to get that width unchanged.
  d->SetBounds(1, 99, 197, 380);
  d->Show();
  D().RunUntilIdle();
  ASSERT_TRUE(D().SaveScreenPng(std::string(shots ? shots : Root().c_str()) + "/lodrin.png"));
  EXPECT_EQ(d->GetWidth(), 197);
}

}  // namespace
