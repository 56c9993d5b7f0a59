// The xbasedemo form.
#include <xbasedemo/Main_32.h>

#include <xbase/BriskoFn32.h>
#include <xbase/Environment.h>

#include <classes/Published.h>
#include <rtl/DateTime.h>
#include <vcl/Dialogs.h>
#include <vcl/Menus.h>
#include <vcl/StdCtrls.h>
#include <win/Messages.h>
#include <win/Window.h>

// Builds the demo window: its menu, the screen print component, the date environment and the
// memo's text. DemoLines calls the library functions and returns their results as lines, which the
// constructor joins for the memo. The print actions in the menu and the F9 key go through
// RunSelection, which stores the choice in MenuSelection and starts the print. PrintScreen1Print
// then reads that choice to name the operation, so the field must be set before the print starts.
TForm1::TForm1(TComponent* owner) : TForm(owner) {
  InitForm();
  Memo1 = dynamic_cast<TMemo*>(FindComponent("Memo1"));
  MainMenu1 = new TMainMenu(this);
  // A null click leaves OnClick unset, as for the items that only open a submenu and for the "-"
  // separator. The form owns every item made here.
  auto item = [this](TMenuItem* parent, const std::string& caption, void (TForm1::*click)(TObject*)) {
    auto* m = new TMenuItem(this);
    m->SetCaption(caption);
    if (click) m->OnClick = TNotifyEvent(this, click);
    parent->Add(m);
    return m;
  };
  TMenuItem* file = item(MainMenu1->GetItems(), "&File", nullptr);
  TMenuItem* screenMenu = item(file, "&PrintScreen ", nullptr);
  screenMenu->SetHint("Displays form to demonstrate use of TPrintScreen component");
  ShowAbortItem = item(screenMenu, "&Show Abort Dlg...", &TForm1::ShowAbortClick);
  PrintScreenItem = item(screenMenu, "&Print Screen", &TForm1::PrintScreenClick);
  SaveItem = item(screenMenu, "&Save to BMP File", &TForm1::SaveClick);
  CopyItem = item(screenMenu, "&Copy to Clipboard", &TForm1::CopyClick);
  item(file, "-", nullptr);
  ExitItem = item(file, "&Exit", &TForm1::ExitClick);
  ExitItem->SetShortCut(ShortCut(VK_F4, TShiftState{ssAlt}));
  TMenuItem* help = item(MainMenu1->GetItems(), "&Help", nullptr);
  AboutItem = item(help, "&About...", &TForm1::AboutClick);
  AboutItem->SetHint("Displays application information dialog");
  SetMenu(MainMenu1);

  PrintScreen1 = new TPrintScreen(this);
  PrintScreen1->SetName("PrintScreen1");
  PrintScreen1->OnPrint = TPSProc(this, &TForm1::PrintScreen1Print);
  // The environment has to exist before DemoLines runs below: creating it makes the shared format
  // active, and the memo's dates are written by DToC in that format. As the form owns it, it goes
  // away with the form and leaves the shared count.
  Environment1 = new TEnvironment(this);
  Environment1->SetName("Environment1");

  Application->OnMessage = TMessageEvent(this, &TForm1::AppMessage);
  std::string text;
  for (const std::string& line : DemoLines()) text += line + "\r\n";
  Memo1->SetText(text);
}

// The handler points to this form, so it is taken off before the form is gone; a later message
// would otherwise call into a destroyed object.
TForm1::~TForm1() { Application->OnMessage = nullptr; }

void TForm1::RegisterFormClasses() { RegisterClasses({TForm1::StaticClass(), TMemo::StaticClass()}); }

// Being static, this needs no window. The date lines still depend on the shared environment state
// at the time of the call, and the Transform lines on the run-time library's format settings.
std::vector<std::string> TForm1::DemoLines() {
  std::vector<std::string> out;
  // Taken before any other work, so that the elapsed time at the end covers the building of all
  // groups.
  const Word start = Seconds();
  auto group = [&](const std::string& title) {
    out.push_back("");
    out.push_back(title);
    // The underline is as long as the title, so a changed title needs no other edit.
    out.push_back(Replicate('-', static_cast<int>(title.size())));
  };
  auto line = [&](const std::string& label, const std::string& value) { out.push_back(label + value); };
  out.push_back("This program shows the functions of the Brisko function library at work:");
  out.push_back("each line names a call and shows its result.");

  group("String functions");
  line("Space(50)                    : ", "[" + Space(50) + "]");
  const std::string padded = "   Hello World   ";
  line("LTrim('   Hello World   ')   : ", "[" + LTrim(padded) + "]");
  line("RTrim('   Hello World   ')   : ", "[" + RTrim(padded) + "]");
  line("AllTrim('   Hello World   ') : ", "[" + AllTrim(padded) + "]");
  // The zero character is replaced by a space in PadText, so the 34 places before the text show as
  // blanks.
  line("PadL('Hello World', #0, 45)  : ", "[" + PadL("Hello World", std::string(1, '\0'), 45) + "]");
  line("PadC('Hello World', '-', 45) : ", "[" + PadC("Hello World", "-", 45) + "]");
  line("PadR('Hello World', '-', 45) : ", "[" + PadR("Hello World", "-", 45) + "]");
  line("StrZero('123', 10)           : ", StrZero("123", 10));
  const std::string abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  line("SubStr(alphabet, 5, 10)      : ", SubStr(abc, 5, 10));
  line("Left(alphabet, 5)            : ", Left(abc, 5));
  line("Right(alphabet, 5)           : ", Right(abc, 5));
  line("At('DEF', alphabet)          : ", std::to_string(At("DEF", abc)));
  // Finds the last "a" and gives 6; At would give 2 for the same texts.
  line("RAt('a', 'banana')           : ", std::to_string(RAt("a", "banana")));
  line("AtI('def', alphabet)         : ", std::to_string(AtI("def", abc)));
  line("Stuff('Hello World', 7, 5, 'There') : ", Stuff("Hello World", 7, 5, "There"));
  line("StrTran('one two one two', 'one', '1', 1, 0) : ", StrTran("one two one two", "one", "1", 1, 0));
  line("StrTran('one two one two', 'one', '1', 2, 1) : ", StrTran("one two one two", "one", "1", 2, 1));

  group("Transform");
  line("Transform(today, '@D')               : ", Transform({Date()}, "@D"));
  line("Transform(12345.67, '$999,999.99')   : ", Transform({12345.67}, "$999,999.99"));
  line("Transform(12345.67, '@$999,999.99')  : ", Transform({12345.67}, "@$999,999.99"));
  line("Transform('hello world', '@P')       : ", Transform({"hello world"}, "@P"));
  line("Transform('hello world', '@!')       : ", Transform({"hello world"}, "@!"));
  line("Transform('abcdef', '!x!x!x')        : ", Transform({"abcdef"}, "!x!x!x"));

  group("Numbers in words");
  line("NumWord(123.45)  : ", NumWord(123.45));
  line("NumWord(2345.67) : ", NumWord(2345.67));

  group("Encrypt and Decrypt");
  const std::string sample = "This is a demo string for Encrypt/Decrypt";
  const std::string scrambled = Encrypt(sample, DemoCipherKey());
  std::string shown;
  // Only the copy for display has its unprintable bytes turned into dots. Decrypt below needs the
  // untouched scrambled text, and the same key, to get the sample back.
  for (unsigned char c : scrambled) shown += (c < 32 || c > 126) ? '.' : static_cast<char>(c);
  line("Encrypt : ", shown);
  line("Decrypt : ", Decrypt(scrambled, DemoCipherKey()));

  group("Soundex");
  // The names are grouped by sound: the three Robinsons all give R152, Smith and Smythe S530, and
  // Ware, Wear and Wary W600. One and Won differ, O500 and W500, because the first letter is kept
  // as it is.
  for (const char* name : {"Robinson", "Robinsen", "Robinsyn", "Smith", "Smythe", "Ware", "Wear", "Wary", "One", "Won"})
    line(PadR(std::string("Soundex('") + name + "')", " ", 20) + ": ", Soundex(name));

  group("Is functions");
  line("IsAlpha('abc')   : ", IIFS(IsAlpha("abc"), "True", "False"));
  line("IsDigit('123')   : ", IIFS(IsDigit("123"), "True", "False"));
  line("IsUpper('ABC')   : ", IIFS(IsUpper("ABC"), "True", "False"));
  line("IsLower('ABC')   : ", IIFS(IsLower("ABC"), "True", "False"));
  line("IsNumeric('12a') : ", IIFS(IsNumeric("12a"), "True", "False"));
  line("IsFloat('1.5')   : ", IIFS(IsFloat("1.5"), "True", "False"));

  group("Date functions");
  const TDateTime today = Date();
  line("DToC(today)         : ", DToC(today));
  line("DToS(today)         : ", DToS(today));
  // DoW counts from 1, and CDoW takes the same numbers, so the result can be passed on without
  // adjustment.
  line("CDoW(DoW(today))    : ", CDoW(DoW(today)));
  line("CMonth(Month(today)): ", CMonth(Month(today)));
  line("DoW(today)          : ", std::to_string(DoW(today)));
  line("Month(today)        : ", std::to_string(Month(today)));
  line("Year(today)         : ", std::to_string(Year(today)));
  line("FirstOfMonth(today) : ", FirstOfMonth(today));
  line("LastOfMonth(today)  : ", LastOfMonth(today));

  group("Seconds");
  Word end = start;
  // The repeated calls only spend time; end keeps the last reading.
  for (int i = 0; i < 2500; ++i) end = Seconds();
  line("Start   : ", std::to_string(start));
  line("End     : ", std::to_string(end));
  // Seconds returns 16 bits and starts again at 0 after 65535. The cast brings the difference back
  // into that range: from 65530 to 4 gives -65526, then 10.
  line("Elapsed : ", std::to_string(Word(end - start)) + " seconds");
  return out;
}

bool TForm1::RunSelection(int selection) {
  MenuSelection = selection;
  bool done = false;
  try {
    done = ::PrintScreen();
  } catch (...) {
    // The choice is cleared on this path too before the exception goes on to the caller. Left
    // standing, it would decide a later print that was not started from here.
    MenuSelection = -1;
    throw;
  }
  MenuSelection = -1;
  return done;
}

void TForm1::ShowAbortClick(TObject*) { RunSelection(0); }
void TForm1::PrintScreenClick(TObject*) { RunSelection(1); }

void TForm1::CopyClick(TObject*) {
  // The message waits for a true result, so a print that was not carried out reports nothing.
  if (RunSelection(2)) ShowMessage("Copy to Windows Clipboard complete!");
}

void TForm1::SaveClick(TObject*) {
  // Only a file really written is reported; a cancelled dialog says nothing and a failed
  // write shows its own error.
  if (RunSelection(3)) ShowMessage("Save to Bitmap File complete!");
}

void TForm1::ExitClick(TObject*) { Application->Terminate(); }

// What the item's hint promises: the application's information, in a box.
void TForm1::AboutClick(TObject*) {
  MessageDlg("Brisko Functions 2.0 Demo (32 bit)\n\nThe string, number and date functions of the Brisko library "
             "and the screen print component at work.",
             mtInformation, TMsgDlgButtons{mbOK}, 0);
}

void TForm1::PrintScreen1Print(TObject*, TPSOperation& op) {
  switch (MenuSelection) {
    case 0:
      // This is the one selection that asks first; Cancel, or closing the box, gives psNone. The
      // F9 key and the Print Screen item use selection 1 and print without a question.
      op = MessageDlg("Print this screen to default printer?", mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0) == mrOk
               ? psPrint
               : psNone;
      break;
    case 1: op = psPrint; break;
    case 2: op = psClipboard; break;
    case 3: op = psSaveToFile; break;
    // With -1, when no action of this form is running, op keeps the value the caller put in.
    default: break;
  }
}

void TForm1::AppMessage(TMsg& msg, bool& handled) {
  // F9 is the program window's key: not while a modal box (which disables it) has the keyboard.
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_F9 && IsWindowEnabled(GetHandle())) {
    // Marking the message as handled keeps it from being dispatched to the focused control as
    // well.
    handled = true;
    RunSelection(1);
  }
}

IMPLEMENT_CLASS(TForm1) {}
