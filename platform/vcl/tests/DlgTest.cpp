// The common dialogs answered by script: keys and clicks on the dialog forms as a person
// would give them, found through the dialog hook.
#include "StdTestSupport.h"
#include <testing/TestOutput.h>

#include <gdi/Gdi.h>
#include <gdi/Surface.h>
#include <gdi/Text.h>
#include <rtl/Files.h>
#include <rtl/Paths.h>
#include <rtl/SettingsRoot.h>
#include <vcl/Dialogs.h>
#include <vcl/FileCtrl.h>
#include <vcl/StdCtrls.h>
#include <win/Paint.h>
#include <win/System.h>
#include <win/TestDriver.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

// Drives the common dialogs by script and checks what their callers get back. A test queues
// answers and then runs a dialog; the hook notes the caption of each form shown and passes the
// form to the oldest answer, which finds controls by component name and sends keys and clicks. A
// message raised by a dialog takes the next answer, so answers must be queued in the order in
// which the forms appear. A derived fixture adds sample files and helpers for the file list. Modal
// dialogs finish inside the call, while find and replace need the message queue to run.
class DlgTest : public StdTest {
protected:
  void SetUp() override {
    StdTest::SetUp();
    vcl::dialogs::SetDialogHook([this](TCustomForm* form) {
      dialogs_.push_back(form->GetCaption());
      if (!answers_.empty()) {
        // The answer is copied out and removed before it is called, because it may itself raise
        // another dialog. That one enters this hook again and must find its own answer at the
        // front of the queue.
        auto answer = answers_.front();
        answers_.erase(answers_.begin());
        answer(form);
      }
    });
  }
  void TearDown() override {
    // The hook captures this fixture, so it is removed before the rest is torn down.
    vcl::dialogs::SetDialogHook(nullptr);
    StdTest::TearDown();
  }
  // The next dialog shown gets this answer.
  void Answer(std::function<void(TCustomForm*)> answer) { answers_.push_back(std::move(answer)); }
  template <class T>
  T* Find(TCustomForm* form, const char* name) {
    // A missing name and a component of another class both give null. The check is an EXPECT
    // because ASSERT cannot be used in a function that returns a value, so the null still reaches
    // the caller.
    auto* c = dynamic_cast<T*>(form->FindComponent(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  std::vector<std::string> dialogs_;
  std::vector<std::function<void(TCustomForm*)>> answers_;
};

TEST_F(DlgTest, MessageDlgCaptionsButtonsAndAnswers) {
  struct Case {
    TMsgDlgType type;
    TMsgDlgButtons buttons;
    const char* caption;
    // Compared in component order, so the sequence of the buttons counts as well as their
    // presence.
    std::vector<std::string> names;
    const char* defaultName;
    // Null when no button may have its Cancel property set, as with Abort, Retry and Ignore. A
    // lone OK button is both the default and the cancel button.
    const char* cancelName;
  };
  const Case cases[] = {
      {mtWarning, TMsgDlgButtons{mbOK}, "Warning", {"OK"}, "OK", "OK"},
      {mtError, mbAbortRetryIgnore, "Error", {"Abort", "Retry", "Ignore"}, "Retry", nullptr},
      {mtInformation, mbOKCancel, "Information", {"OK", "Cancel"}, "OK", "Cancel"},
      {mtConfirmation, mbYesNoCancel, "Confirm", {"Yes", "No", "Cancel"}, "Yes", "Cancel"},
      {mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbHelp}, "Confirm", {"Yes", "No", "Help"}, "Yes", "No"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    TForm* form = CreateMessageDialog("Message text", c.type, c.buttons);
    EXPECT_EQ(form->GetCaption(), c.caption);
    EXPECT_EQ(Find<TLabel>(form, "Message")->GetCaption(), "Message text");
    std::vector<std::string> names;
    for (int i = 0; i < form->GetComponentCount(); ++i)
      if (auto* b = dynamic_cast<TButton*>(form->GetComponents(i))) {
        names.push_back(b->GetName());
        EXPECT_EQ(b->GetDefault(), b->GetName() == c.defaultName) << b->GetName();
        // The null test comes first, since a std::string must not be compared with a null pointer.
        EXPECT_EQ(b->GetCancel(), c.cancelName && b->GetName() == c.cancelName) << b->GetName();
      }
    EXPECT_EQ(names, c.names);
    delete form;
  }
  Application->SetTitle("Tests");
  TForm* custom = CreateMessageDialog("x", mtCustom, TMsgDlgButtons{mbOK});
  EXPECT_EQ(custom->GetCaption(), "Tests");
  EXPECT_EQ(custom->FindComponent("Image"), nullptr);
  delete custom;

  // Enter takes the default button, Escape the cancel one, a click or a letter any.
  Answer([&](TCustomForm*) { D().Key(VK_RETURN); });
  EXPECT_EQ(MessageDlg("Save changes?", mtConfirmation, mbYesNoCancel, 0), mrYes);
  Answer([&](TCustomForm*) { D().Key(VK_ESCAPE); });
  EXPECT_EQ(MessageDlg("Save changes?", mtConfirmation, mbYesNoCancel, 0), mrCancel);
  Answer([&](TCustomForm* f) { ClickOn(Find<TButton>(f, "No")); });
  EXPECT_EQ(MessageDlg("Save changes?", mtConfirmation, mbYesNoCancel, 0), mrNo);
  Answer([&](TCustomForm*) { D().Key('R', win::ksAlt); });
  EXPECT_EQ(MessageDlg("Disk error", mtError, mbAbortRetryIgnore, 0), mrRetry);
  Answer([&](TCustomForm*) { D().Key(VK_ESCAPE); });
  ShowMessage("Done");
  // One caption for each dialog shown so far. The forms made by CreateMessageDialog were never
  // shown and leave no entry, and ShowMessage uses the application title set above.
  EXPECT_EQ(dialogs_, (std::vector<std::string>{"Confirm", "Confirm", "Confirm", "Error", "Tests"}));
  // Nobody answers: the headless desktop cancels the dialog.
  EXPECT_EQ(MessageDlg("Unanswered", mtWarning, mbOKCancel, 0), mrCancel);
}

// Pixels of a caption text in the title bar's text colour, counted in the title bar of a shown
// window left of its close box, and the same count for the text drawn whole in the caption font.
struct TCaptionPixels {
  int Shown = 0, Whole = 0;
};
TCaptionPixels CaptionPixels(win::TestDriver& d, HWND window, const std::string& caption) {
  TCaptionPixels result;
  const COLORREF text = GetSysColor(COLOR_CAPTIONTEXT);
  RECT wr{};
  GetWindowRect(window, &wr);
  POINT client{0, 0};
  ClientToScreen(window, &client);
  // The width of the left border, taken for the top and right borders too. With the window at x
  // 100 and its client area at x 103 it is 3, and the title bar's rows run from wr.top + 3 down to
  // the client area.
  const int frame = client.x - wr.left;
  for (int y = wr.top + frame; y < client.y; ++y)
    for (int x = wr.left + frame; x < wr.right - frame - GetSystemMetrics(SM_CXSIZE) - 2; ++x)
      if (d.ScreenPixel(x, y) == text) ++result.Shown;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen's DC because a new memory DC holds a monochrome bitmap, and one
  // compatible with that would lose the colours being counted.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 40);  // in the screen's colours
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HGDIOBJ oldFont = SelectObject(dc, win::CaptionFont());
  RECT all{0, 0, 400, 40};
  // The same background as an active title bar, so any pixels blended at the edges of the letters
  // come out alike and the two counts can be compared for equality.
  FillRect(dc, &all, GetSysColorBrush(COLOR_ACTIVECAPTION));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, text);
  TextOut(dc, 4, 4, caption.c_str(), int(caption.size()));
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 400; ++x)
      if (GetPixel(dc, x, y) == text) ++result.Whole;
  // The old objects go back first, since a bitmap should not be deleted while it is selected into
  // a DC. The caption font is not deleted here, only deselected.
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return result;
}

// A message dialog with a short text and one button is still wide enough for its caption: the
// title bar shows "Information" whole, not cut off with an ellipsis.
TEST_F(DlgTest, MessageDlgShowsItsCaptionWhole) {
  struct Case {
    TMsgDlgType type;
    const char* caption;
  };
  const Case cases[] = {{mtInformation, "Information"}, {mtWarning, "Warning"}, {mtConfirmation, "Confirm"},
                        {mtError, "Error"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    TCaptionPixels pixels;
    Answer([&](TCustomForm* f) {
      // Lets the title bar be painted before its pixels are read from the screen.
      D().RunUntilIdle();
      pixels = CaptionPixels(D(), f->GetHandle(), c.caption);
      D().Key(VK_ESCAPE);
    });
    MessageDlg("x", c.type, TMsgDlgButtons{mbOK}, 0);
    // Guards the equality below: if no text were drawn at all, 0 would equal 0 and the test would
    // pass.
    EXPECT_GT(pixels.Whole, 20);
    EXPECT_EQ(pixels.Shown, pixels.Whole);
  }
}

TEST_F(DlgTest, MessageDlgHelpButtonAsksForTheHelpContext) {
  Application->SetHelpFile("app.hlp");
  // Drops requests left by earlier calls, so that the checks below speak of this dialog alone.
  HelpRequests().clear();
  Answer([&](TCustomForm* f) {
    ClickOn(Find<TButton>(f, "Help"));
    // The Help button leaves the dialog open, so it takes Escape to end it, and the result is
    // mrCancel rather than an answer for Help.
    D().Key(VK_ESCAPE);
  });
  EXPECT_EQ(MessageDlg("With help", mtInformation, TMsgDlgButtons{mbOK, mbCancel, mbHelp}, 42), mrCancel);
  ASSERT_FALSE(HelpRequests().empty());
  EXPECT_EQ(HelpRequests().back().Data, 42u);
  Application->SetHelpFile("");
}

TEST_F(DlgTest, MessageDlgIsADialogOnTheScreen) {
  TCustomForm* shown = nullptr;
  std::string png;
  Answer([&](TCustomForm* f) {
    shown = f;
    EXPECT_TRUE(f->GetFormState().Contains(fsModal));
    EXPECT_TRUE(IsWindowVisible(f->GetHandle()));
    // With VCLSTD_SCREENSHOT_DIR set the picture is written to that folder; otherwise it goes into
    // the test's own root.
    const char* keep = std::getenv("VCLSTD_SCREENSHOT_DIR");
    png = (keep ? std::string(keep) : Root()) + "/messagedlg.png";
    EXPECT_TRUE(D().SaveWindowPng(f->GetHandle(), png));
    // The warning icon is yellow; the buttons sit below the message.
    TControl* icon = Find<TControl>(f, "Image");
    EXPECT_EQ(D().ClientPixel(f->GetHandle(), icon->GetLeft() + 16, icon->GetTop() + 26), RGB(255, 255, 0));
    EXPECT_GT(Find<TButton>(f, "OK")->GetTop(), Find<TLabel>(f, "Message")->GetTop());
    // The form is centred on the screen.
    EXPECT_NEAR(f->GetLeft() + f->GetWidth() / 2, Screen->GetWidth() / 2, 2);
    D().Key(VK_RETURN);
  });
  EXPECT_EQ(MessageDlg("The file has changed on disk.\nReload it?", mtWarning, mbOKCancel, 0), mrOk);
  EXPECT_NE(shown, nullptr);
  EXPECT_TRUE(FileExists(png));
}

TEST_F(DlgTest, InputQueryAndInputBox) {
  std::string value = "old";
  Answer([&](TCustomForm* f) {
    EXPECT_EQ(f->GetCaption(), "Rename");
    EXPECT_EQ(Find<TLabel>(f, "Prompt")->GetCaption(), "New name:");
    auto* edit = Find<TEdit>(f, "Edit");
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(edit->GetSelText(), "old");  // entered with its text selected
    // The typed text replaces the selected "old" instead of being added to it, and the newline
    // acts as Enter on the default button.
    D().Type("new name\n");
  });
  EXPECT_TRUE(InputQuery("Rename", "New name:", value));
  EXPECT_EQ(value, "new name");
  Answer([&](TCustomForm*) {
    D().Type("ignored");
    D().Key(VK_ESCAPE);
  });
  EXPECT_FALSE(InputQuery("Rename", "New name:", value));
  // Still the name from the first query: a cancelled query must leave the caller's string alone,
  // although text was typed into the edit.
  EXPECT_EQ(value, "new name");
  Answer([&](TCustomForm* f) {
    D().Type("typed");
    ClickOn(Find<TButton>(f, "OK"));
  });
  EXPECT_EQ(InputBox("Ask", "Value:", "default"), "typed");
  Answer([&](TCustomForm* f) { ClickOn(Find<TButton>(f, "Cancel")); });
  // InputBox has no separate success flag, so a cancelled one gives back the default text.
  EXPECT_EQ(InputBox("Ask", "Value:", "default"), "default");
}

}  // namespace

namespace {

// Adds a folder with a.txt, b.txt, notes.doc and sub/c.txt. The tests compare whole listings with
// these names, so another sample file here changes what they must expect.
class FileDlgTest : public DlgTest {
protected:
  void SetUp() override {
    DlgTest::SetUp();
    dir_ = Root();
    for (const char* name : {"a.txt", "b.txt", "notes.doc"}) testing_support::WriteFile(dir_ + "/" + name, "x");
    CreateDir(dir_ + "/sub");
    testing_support::WriteFile(dir_ + "/sub/c.txt", "x");
  }
  std::vector<std::string> Items(TCustomForm* f) {
    auto* list = dynamic_cast<TWinControl*>(f->FindComponent("FileList"));
    std::vector<std::string> items;
    int n = int(SendMessage(list->GetHandle(), LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      // LB_GETTEXT is given no buffer size, so an item's text has to fit in 255 characters and the
      // terminating zero.
      char buffer[256] = {};
      SendMessage(list->GetHandle(), LB_GETTEXT, WPARAM(i), LPARAM(buffer));
      items.push_back(buffer);
    }
    return items;
  }
  // Clicks (or double-clicks) the list item with that text.
  void ClickItem(TCustomForm* f, const std::string& text, bool dbl = false, UINT shift = 0) {
    auto* list = dynamic_cast<TWinControl*>(f->FindComponent("FileList"));
    std::vector<std::string> items = Items(f);
    auto it = std::find(items.begin(), items.end(), text);
    // A failed ASSERT leaves only this helper, not the test that called it, so the calling answer
    // carries on without the click.
    ASSERT_NE(it, items.end()) << text;
    RECT r{};
    // The rectangle is in the list's client coordinates, which is what the click below takes. The
    // click lands 5 pixels from the left edge at half the item's height: for an item from 16 to 32
    // that is y = 24.
    SendMessage(list->GetHandle(), LB_GETITEMRECT, WPARAM(it - items.begin()), LPARAM(&r));
    if (dbl) D().DoubleClick(list->GetHandle(), r.left + 5, (r.top + r.bottom) / 2);
    else D().Click(list->GetHandle(), r.left + 5, (r.top + r.bottom) / 2, VK_LBUTTON, shift);
  }
  // A listing as the dialog shows it: the folders, then the mapped drives ("[-c-]"), then the files.
  static std::vector<std::string> Listing(std::vector<std::string> folders, const std::vector<std::string>& files) {
    // Turns a drive letter into the list's form, so 'C' becomes "[-c-]". The drives are asked for
    // at run time, so the expected listing follows whatever is mapped when the test runs.
    for (char d : AvailableDrives()) folders.push_back(std::string("[-") + char(d - 'A' + 'a') + "-]");
    folders.insert(folders.end(), files.begin(), files.end());
    return folders;
  }
  std::string dir_;
};

TEST_F(FileDlgTest, OpenListsTheFolderThroughTheFilterAndReturnsTheChoice) {
  TOpenDialog dialog(nullptr);
  dialog.SetFilter("Text files (*.txt)|*.txt|All files (*.*)|*.*");
  dialog.SetInitialDir(dir_);
  dialog.SetOptions(TOpenOptions{ofFileMustExist, ofNoChangeDir});
  Answer([&](TCustomForm* f) {
    EXPECT_EQ(f->GetCaption(), "Open");
    EXPECT_EQ(Find<TLabel>(f, "FolderLabel")->GetCaption(), dir_);
    // The first filter applies at the start, so notes.doc is absent, while the folders are listed
    // whatever the mask.
    EXPECT_EQ(Items(f), Listing({"[..]", "[sub]"}, {"a.txt", "b.txt"}));
    EXPECT_TRUE(Find<TEdit>(f, "FileNameEdit")->Focused());
    ClickItem(f, "b.txt");
    EXPECT_EQ(Find<TEdit>(f, "FileNameEdit")->GetText(), "b.txt");
    D().Key(VK_RETURN);
  });
  std::string cwd = GetCurrentDir();
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.GetFileName(), dir_ + "/b.txt");
  EXPECT_EQ(dialog.GetFiles()->GetCount(), 1);
  EXPECT_EQ(dialog.GetFilterIndex(), 1);
  // With ofNoChangeDir the process stays in its folder, although the file chosen lies in another
  // one.
  EXPECT_EQ(GetCurrentDir(), cwd);

  // Another filter shows every file; a folder is entered by double-click; typing a name.
  Answer([&](TCustomForm* f) {
    auto* combo = dynamic_cast<TWinControl*>(f->FindComponent("FilterCombo"));
    // CB_SETCURSEL sends no notification, so the CBN_SELCHANGE that a user's choice would cause is
    // sent to the form by hand on the next line.
    SendMessage(combo->GetHandle(), CB_SETCURSEL, 1, 0);
    SendMessage(f->GetHandle(), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), LPARAM(combo->GetHandle()));
    EXPECT_EQ(Items(f), Listing({"[..]", "[sub]"}, {"a.txt", "b.txt", "notes.doc"}));
    ClickItem(f, "[sub]", true);
    EXPECT_EQ(Find<TLabel>(f, "FolderLabel")->GetCaption(), dir_ + "/sub");
    EXPECT_EQ(Items(f), Listing({"[..]"}, {"c.txt"}));
    // The double-click left the focus in the list, so the edit needs it back before a name can be
    // typed.
    Find<TEdit>(f, "FileNameEdit")->SetFocus();
    D().Type("c.txt\n");
  });
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.GetFileName(), dir_ + "/sub/c.txt");
  // Filter indexes count from 1, while the combo box counts its items from 0: item 1, selected
  // above, is filter 2.
  EXPECT_EQ(dialog.GetFilterIndex(), 2);
}

// The open and save dialogs hold their controls at the font's size on a large and a small
// screen: every control inside the client area, no scroll bars, the window on the screen;
// they can be made larger (the list grows, the buttons stay at the right) but not smaller than
// their controls need.
TEST_F(FileDlgTest, OpenAndSaveDialogsFitTheirControlsAndResizeDownToAMinimum) {
  struct Case {
    const char* name;
    bool save;
    int screenW, screenH;
  };
  const Case cases[] = {{"open-1024", false, 1024, 768}, {"save-1024", true, 1024, 768},
                        {"open-640", false, 640, 480}, {"save-640", true, 640, 480}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old driver is destroyed before the new one is made. Assigning alone would build the new
    // desktop while the old one still existed.
    driver_.reset();
    driver_ = std::make_unique<win::TestDriver>(c.screenW, c.screenH);
    Answer([&](TCustomForm* f) {
      D().RunUntilIdle();
      D().SaveScreenPng(testing_support::TestOutputPath(std::string("filedialog-") + c.name + ".png"));
      const int cw = f->GetClientWidth();
      auto everyControlInside = [&](const char* when) {
        for (int i = 0; i < f->GetControlCount(); ++i) {
          TControl* k = f->GetControls(i);
          SCOPED_TRACE(std::string(when) + ": " + k->GetName());
          EXPECT_GE(k->GetLeft(), 0);
          EXPECT_GE(k->GetTop(), 0);
          EXPECT_LE(k->GetLeft() + k->GetWidth(), f->GetClientWidth());
          EXPECT_LE(k->GetTop() + k->GetHeight(), f->GetClientHeight());
          // Compares each control with those before it, so every pair is tested once. Controls
          // that only share an edge do not count as overlapping, because their intersection is
          // empty.
          for (int j = 0; j < i; ++j) {
            TRect a = k->GetBoundsRect(), b = f->GetControls(j)->GetBoundsRect(), x;
            EXPECT_FALSE(IntersectRect(&x, &a, &b)) << "overlaps " << f->GetControls(j)->GetName();
          }
        }
      };
      everyControlInside("as shown");
      EXPECT_FALSE(GetWindowLong(f->GetHandle(), GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL)) << "scroll bars";
      RECT wr;
      GetWindowRect(f->GetHandle(), &wr);
      EXPECT_GE(wr.left, 0);
      EXPECT_GE(wr.top, 0);
      EXPECT_LE(wr.right, c.screenW);
      EXPECT_LE(wr.bottom, c.screenH);
      // Larger by the bottom-right corner: the list grows, the buttons move with the edge.
      auto* list = f->FindComponent("FileList") ? static_cast<TControl*>(f->FindComponent("FileList")) : nullptr;
      auto* cancel = static_cast<TControl*>(f->FindComponent("CancelButton"));
      ASSERT_TRUE(list && cancel);
      // The sizes before the drag. The gap runs from the left edge of Cancel to the right edge of
      // the client area: with a width of 400 and Cancel at 320 it is 80, and after growing by 40
      // Cancel must be at 360.
      const int listW = list->GetWidth(), listH = list->GetHeight(), cancelGap = cw - cancel->GetLeft();
      // Grips the frame 2 pixels inside its corner and moves it 40 to the right and 30 down, the
      // amounts expected of the dialog and the list below.
      D().Drag(POINT{wr.right - 2, wr.bottom - 2}, POINT{wr.right - 2 + 40, wr.bottom - 2 + 30});
      EXPECT_EQ(f->GetWidth(), wr.right - wr.left + 40) << "the dialog can be made larger";
      EXPECT_EQ(list->GetWidth(), listW + 40);
      EXPECT_EQ(list->GetHeight(), listH + 30);
      EXPECT_EQ(f->GetClientWidth() - cancel->GetLeft(), cancelGap);
      // Smaller stops at the minimum size, where the controls still fit.
      GetWindowRect(f->GetHandle(), &wr);
      // Asks for 398 pixels less in each direction, more than the dialog may give up, so the drag
      // ends at the minimum size. The rectangle was read again first because the corner had moved.
      D().Drag(POINT{wr.right - 2, wr.bottom - 2}, POINT{wr.right - 400, wr.bottom - 400});
      auto* form = static_cast<TForm*>(f);
      EXPECT_GT(form->GetMinWidth(), 0);
      EXPECT_EQ(f->GetWidth(), form->GetMinWidth());
      EXPECT_EQ(f->GetHeight(), form->GetMinHeight());
      everyControlInside("at the minimum size");
      static_cast<TForm*>(f)->SetModalResult(mrCancel);
    });
    if (c.save) {
      TSaveDialog dialog(nullptr);
      dialog.SetFilter("Text files (*.txt)|*.txt|All files (*.*)|*.*");
      EXPECT_FALSE(dialog.Execute());
    } else {
      TOpenDialog dialog(nullptr);
      dialog.SetFilter("Text files (*.txt)|*.txt|All files (*.*)|*.*");
      EXPECT_FALSE(dialog.Execute());
    }
  }
}

TEST_F(FileDlgTest, FileMustExistAndCancel) {
  TOpenDialog dialog(nullptr);
  dialog.SetInitialDir(dir_);
  dialog.SetOptions(TOpenOptions{ofFileMustExist, ofNoChangeDir});
  dialog.SetTitle("Pick a file");
  Answer([&](TCustomForm* f) {
    EXPECT_EQ(f->GetCaption(), "Pick a file");
    // The newline confirms the name and raises the warning, which takes the second answer and
    // closes before this call returns. The lines after it therefore deal with the file dialog
    // again.
    D().Type("missing.txt\n");
    // The file dialog stays after the warning; Escape then cancels it.
    EXPECT_TRUE(IsWindowVisible(f->GetHandle()));
    D().Key(VK_ESCAPE);
  });
  Answer([&](TCustomForm* f) {
    EXPECT_EQ(f->GetCaption(), "Warning");
    EXPECT_EQ(Find<TLabel>(f, "Message")->GetCaption(),
              "missing.txt\nFile not found.\nPlease verify the correct file name was given.");
    D().Key(VK_RETURN);
  });
  dialog.SetFileName("before");
  EXPECT_FALSE(dialog.Execute());
  // The missing name was typed and refused, then the dialog was cancelled, so the name set before
  // Execute has to survive.
  EXPECT_EQ(dialog.GetFileName(), "before");
  EXPECT_EQ(dialogs_, (std::vector<std::string>{"Pick a file", "Warning"}));
}

TEST_F(FileDlgTest, SaveAddsTheDefaultExtensionAndAsksBeforeReplacing) {
  TSaveDialog dialog(nullptr);
  dialog.SetInitialDir(dir_);
  dialog.SetDefaultExt("txt");
  dialog.SetOptions(TOpenOptions{ofOverwritePrompt, ofNoChangeDir});
  Answer([&](TCustomForm* f) {
    EXPECT_EQ(f->GetCaption(), "Save As");
    EXPECT_EQ(Find<TButton>(f, "OKButton")->GetCaption(), "&Save");
    D().Type("a\n");  // a.txt exists: asked, answered No
    // After the refusal the dialog is still open and the typed text takes the place of the refused
    // name: the result is new.txt, not anew.txt.
    D().Type("new\n");
  });
  Answer([&](TCustomForm* f) {
    EXPECT_EQ(Find<TLabel>(f, "Message")->GetCaption(), "a.txt already exists.\nDo you want to replace it?");
    D().Key(VK_ESCAPE);
  });
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.GetFileName(), dir_ + "/new.txt");
  // Yes replaces.
  Answer([&](TCustomForm*) { D().Type("b.txt\n"); });
  // This answers the question about replacing b.txt, which the newline in the first answer raises.
  Answer([&](TCustomForm*) { D().Key('Y', win::ksAlt); });
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.GetFileName(), dir_ + "/b.txt");
}

TEST_F(FileDlgTest, TheListOffersTheMappedDrivesAndADriveIsEnteredByDoubleClick) {
  // Drive D: as the settings map it.
  const std::string driveD = Root() + "/drive-d";
  CreateDir(driveD);
  testing_support::WriteFile(driveD + "/on-d.txt", "d");
  testing_support::WriteFile(GetSettingsRoot() + "/drives", "D=" + driveD + "\n");
  // Has the drive map read again, now that the settings name drive D; the dialog has to be run
  // after this.
  ResetDriveMap();
  TOpenDialog dialog(nullptr);
  dialog.SetInitialDir(dir_);
  dialog.SetOptions(TOpenOptions{ofNoChangeDir});
  std::vector<std::string> items;
  Answer([&](TCustomForm* f) {
    items = Items(f);
    ClickItem(f, "[-d-]", true);
    EXPECT_EQ(Find<TLabel>(f, "FolderLabel")->GetCaption(), "D:/");
    // Only a difference is checked, since the listing of the drive also holds whatever other
    // drives are mapped.
    EXPECT_NE(Items(f), items);
    Find<TEdit>(f, "FileNameEdit")->SetFocus();
    D().Type("on-d.txt\n");
  });
  EXPECT_TRUE(dialog.Execute());
  EXPECT_NE(std::find(items.begin(), items.end(), "[-c-]"), items.end());
  EXPECT_NE(std::find(items.begin(), items.end(), "[-d-]"), items.end());
  EXPECT_EQ(ExtractFileName(dialog.GetFileName()), "on-d.txt");
  // The result keeps the drive form in which the user went there, not the path of the folder that
  // the drive is mapped to.
  EXPECT_EQ(ExtractFileDrive(dialog.GetFileName()), "D:");
}

// Without an initial folder or file name a dialog starts where a file dialog was last
// confirmed (kept under the settings root, so another program starts there too), not in the
// process's current folder; a cancelled dialog changes nothing, a folder that has gone is
// passed over.
TEST_F(FileDlgTest, TheNextDialogStartsInTheFolderLastConfirmed) {
  const std::string cwd = GetCurrentDir();
  // A precondition: if the process already stood in this folder, the starts compared at the end
  // could not be told apart.
  ASSERT_NE(cwd, dir_ + "/sub");
  std::vector<std::string> started;
  auto note = [&](TCustomForm* f) { started.push_back(Find<TLabel>(f, "FolderLabel")->GetCaption()); };
  {
    TOpenDialog first(nullptr);
    first.SetOptions(TOpenOptions{ofNoChangeDir});
    Answer([&](TCustomForm* f) {
      note(f);
      // A full path typed as the name confirms a file in another folder, and that folder is the
      // one to be remembered.
      D().Type(dir_ + "/sub/c.txt\n");
    });
    ASSERT_TRUE(first.Execute());
  }
  EXPECT_EQ(GetCurrentDir(), cwd);
  TSaveDialog second(nullptr);
  Answer([&](TCustomForm* f) {
    note(f);
    D().Key(VK_ESCAPE);
  });
  EXPECT_FALSE(second.Execute());
  EXPECT_TRUE(FileExists(GetSettingsRoot() + "/lastfolder"));
  Answer([&](TCustomForm* f) {
    note(f);
    D().Key(VK_ESCAPE);
  });
  // Runs the cancelled dialog once more to show that the cancel before it did not change the
  // remembered folder.
  EXPECT_FALSE(second.Execute());
  std::filesystem::remove_all(dir_ + "/sub");
  Answer([&](TCustomForm* f) {
    note(f);
    D().Key(VK_ESCAPE);
  });
  EXPECT_FALSE(second.Execute());
  // The four starts in order: nothing remembered yet, so the current folder; the confirmed folder;
  // the same one after a cancel; and the current folder again once the remembered one has been
  // deleted.
  EXPECT_EQ(started, (std::vector<std::string>{cwd, dir_ + "/sub", dir_ + "/sub", cwd}));
}

TEST_F(FileDlgTest, MultiSelectReturnsEveryFile) {
  TOpenDialog dialog(nullptr);
  dialog.SetInitialDir(dir_);
  dialog.SetFilter("Text|*.txt");
  dialog.SetOptions(TOpenOptions{ofAllowMultiSelect, ofFileMustExist, ofNoChangeDir});
  Answer([&](TCustomForm* f) {
    ClickItem(f, "a.txt");
    // Shift extends the selection from a.txt to the item clicked. The two are neighbours in the
    // list, so exactly two files are selected.
    ClickItem(f, "b.txt", false, win::ksShift);
    EXPECT_EQ(Find<TEdit>(f, "FileNameEdit")->GetText(), "\"a.txt\" \"b.txt\"");
    ClickOn(Find<TButton>(f, "OKButton"));
  });
  EXPECT_TRUE(dialog.Execute());
  ASSERT_EQ(dialog.GetFiles()->GetCount(), 2);
  EXPECT_EQ(dialog.GetFiles()->Get(0), dir_ + "/a.txt");
  EXPECT_EQ(dialog.GetFiles()->Get(1), dir_ + "/b.txt");
  // With several files chosen, the single name is the first of them.
  EXPECT_EQ(dialog.GetFileName(), dir_ + "/a.txt");
}

}  // namespace

namespace {

TEST_F(DlgTest, FontDialogChoosesFaceStyleSizeAndEffects) {
  TFontDialog dialog(nullptr);
  dialog.GetFont()->SetName("DejaVu Sans");
  dialog.GetFont()->SetSize(10);
  dialog.GetFont()->SetColor(clRed);
  Answer([&](TCustomForm* f) {
    EXPECT_EQ(f->GetCaption(), "Font");
    auto* styles = Find<TWinControl>(f, "StyleList");
    // LB_SETCURSEL does not notify the parent either, so LBN_SELCHANGE is sent by hand for the
    // dialog to take up the style.
    SendMessage(styles->GetHandle(), LB_SETCURSEL, 3, 0);  // Bold Italic
    SendMessage(f->GetHandle(), WM_COMMAND, MAKEWPARAM(0, LBN_SELCHANGE), LPARAM(styles->GetHandle()));
    auto* size = Find<TEdit>(f, "SizeEdit");
    size->SetFocus();
    // Selects the old size so that typing replaces it; otherwise 14 would be added to the 10
    // already there.
    size->SelectAll();
    D().Type("14");
    ClickOn(Find<TCheckBox>(f, "Underline"), 6);
    // The sample shows the font as chosen so far.
    EXPECT_EQ(Find<TControl>(f, "Sample")->GetFont()->GetSize(), 14);
    D().Key(VK_RETURN);
  });
  EXPECT_TRUE(dialog.Execute());
  TFont* font = dialog.GetFont();
  EXPECT_EQ(font->GetSize(), 14);
  EXPECT_TRUE(font->GetStyle().Contains(fsBold));
  EXPECT_TRUE(font->GetStyle().Contains(fsItalic));
  EXPECT_TRUE(font->GetStyle().Contains(fsUnderline));
  EXPECT_EQ(font->GetColor(), clRed);
  EXPECT_EQ(font->GetName(), "DejaVu Sans");
  // A size outside the limits is refused; cancelling keeps the font.
  dialog.SetOptions(TFontDialogOptions{fdLimitSize});
  dialog.SetMinFontSize(8);
  dialog.SetMaxFontSize(20);
  Answer([&](TCustomForm* f) {
    auto* size = Find<TEdit>(f, "SizeEdit");
    size->SetFocus();
    size->SelectAll();
    // 30 is above the maximum of 20, so Enter raises the message that the second answer closes.
    // The font dialog stays open and needs the Escape that follows.
    D().Type("30\n");
    D().Key(VK_ESCAPE);
  });
  Answer([&](TCustomForm* f) {
    EXPECT_EQ(Find<TLabel>(f, "Message")->GetCaption(), "Size must be between 8 and 20 points.");
    D().Key(VK_RETURN);
  });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(font->GetSize(), 14);
}

TEST_F(DlgTest, ColorDialogPicksFromThePalette) {
  TColorDialog dialog(nullptr);
  dialog.SetColor(clBlack);
  dialog.GetCustomColors()->Add("ColorA=123456");
  int count = 0;
  const TColor* basic = TColorDialog::BasicColors(count);
  EXPECT_EQ(count, 48);
  Answer([&](TCustomForm* f) {
    EXPECT_EQ(f->GetCaption(), "Color");
    auto* grid = Find<TControl>(f, "Palette");
    // The cell of the basic colour 10 (row 1, column 2), then the keyboard one to the right.
    ClickOn(grid, 2 * 24 + 12, 1 * 20 + 10);
    // Cells are 24 by 20 pixels with 8 to a row, so the click at x 60, y 30 hits row 1, column 2,
    // which is index 1 * 8 + 2 = 10. The arrow key moves on to 11.
    D().Key(VK_RIGHT);
    D().Key(VK_RETURN);
  });
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.GetColor(), basic[11]);
  // The custom colour follows the basic ones (hex RRGGBB).
  Answer([&](TCustomForm* f) {
    auto* grid = Find<TControl>(f, "Palette");
    // The 48 basic colours fill rows 0 to 5, so the first custom colour is at the start of row 6,
    // at y = 130.
    ClickOn(grid, 12, 6 * 20 + 10);
    D().Key(VK_RETURN);
  });
  EXPECT_TRUE(dialog.Execute());
  // The entry 123456 means red 12, green 34 and blue 56, and a TColor keeps red in its lowest
  // byte, so the digits pairs appear in reverse as 563412.
  EXPECT_EQ(dialog.GetColor(), TColor(0x563412));
  Answer([&](TCustomForm*) { D().Key(VK_ESCAPE); });
  EXPECT_FALSE(dialog.Execute());
}

TEST_F(DlgTest, FindAndReplaceDialogsAreModelessAndReport) {
  TForm* main = NewForm();
  auto* memo = new TMemo(main);
  memo->SetParent(main);
  memo->SetBounds(10, 10, 300, 200);
  main->Show();
  memo->SetText("one two one");

  // Writes one line for each event from the options the dialog holds at that moment. The direction
  // is always logged, the other words only when their option is set. The dialog pointers must be
  // set before the events can fire.
  struct TListener : TObject {
    std::vector<std::string> log;
    TFindDialog* find = nullptr;
    TReplaceDialog* replace = nullptr;
    void Find(TObject*) {
      TFindOptions o = find->GetOptions();
      log.push_back("find " + find->GetFindText() + (o.Contains(frMatchCase) ? " case" : "") +
                    (o.Contains(frDown) ? " down" : " up") + (o.Contains(frFindNext) ? " next" : ""));
    }
    void Replace(TObject*) {
      TFindOptions o = replace->GetOptions();
      log.push_back("replace " + replace->GetFindText() + "->" + replace->GetReplaceText() +
                    (o.Contains(frReplaceAll) ? " all" : "") + (o.Contains(frReplace) ? " one" : ""));
    }
  } listener;
  TFindDialog find(nullptr);
  listener.find = &find;
  find.OnFind = {&listener, &TListener::Find};
  find.SetFindText("one");
  Answer([&](TCustomForm* f) {
    EXPECT_EQ(f->GetCaption(), "Find");
    EXPECT_FALSE(f->GetFormState().Contains(fsModal));
    EXPECT_TRUE(Find<TRadioButton>(f, "Down")->GetChecked());
    D().Key(VK_RETURN);                 // Find Next
    D().Key('C', win::ksAlt);           // Match case
    ClickOn(Find<TRadioButton>(f, "Up"), 6);
    ClickOn(Find<TButton>(f, "FindNext"));
  });
  EXPECT_TRUE(find.Execute());
  // Execute returns at once; the dialog answers while the program runs.
  D().RunUntilIdle();
  // Enter searched with the initial options, down and without case. The second search came after
  // Alt+C and a click on Up, so both changes must show in its line.
  EXPECT_EQ(listener.log, (std::vector<std::string>{"find one down next", "find one case up next"}));
  EXPECT_TRUE(find.GetForm()->GetVisible());
  // The main form still takes input while the dialog shows.
  ClickOn(memo, 5, 5);
  D().Type("!");
  EXPECT_NE(memo->GetText().find('!'), std::string::npos);
  find.CloseDialog();
  EXPECT_FALSE(find.GetForm()->GetVisible());

  TReplaceDialog replace(nullptr);
  listener.replace = &replace;
  replace.OnReplace = {&listener, &TListener::Replace};
  listener.log.clear();
  Answer([&](TCustomForm* f) {
    EXPECT_EQ(f->GetCaption(), "Replace");
    Find<TEdit>(f, "FindEdit")->SetText("two");
    Find<TEdit>(f, "ReplaceEdit")->SetText("2");
    ClickOn(Find<TButton>(f, "Replace"));
    ClickOn(Find<TButton>(f, "ReplaceAll"));
    // Neither replace button closes the dialog, so it takes Escape to hide it; the replacement
    // text can still be read afterwards.
    D().Key(VK_ESCAPE);
  });
  EXPECT_TRUE(replace.Execute());
  D().RunUntilIdle();
  EXPECT_EQ(listener.log, (std::vector<std::string>{"replace two->2 one", "replace two->2 all"}));
  EXPECT_EQ(replace.GetReplaceText(), "2");
  EXPECT_FALSE(replace.GetForm()->GetVisible());
}

}  // namespace
