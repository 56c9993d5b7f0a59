// The Example program's forms driven headless: captions in English and German, the input
// dialog ring, country lists changed through the menu with a scripted input box, the Cuba veto
// and codes cut to three characters, and the date list showing the selected day fifth.
#include <gtest/gtest.h>

#include <vellup/Example.h>

#include <rtl/DateFormat.h>
#include <rtl/DateTime.h>
#include <rtl/FormatSettings.h>
#include <vcl/ComCtrls.h>
#include <vcl/Dialogs.h>
#include <vcl/Menus.h>
#include <vcl/StdCtrls.h>
#include <win/TestDriver.h>
#include <win/Windows.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

class ExampleTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved_ = std::getenv("LANG") ? std::getenv("LANG") : "";
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "C", 1);
    driver_ = std::make_unique<win::TestDriver>();
    Application->Initialize();
    TForm1::RegisterFormClasses();
    // Message boxes are answered at once and their texts kept; input boxes get `answer`.
    vcl::dialogs::SetDialogHook([this](TCustomForm* dialog) {
      auto* label = dynamic_cast<TLabel*>(dialog->FindComponent("Message"));
      dialogs_.push_back(label ? label->GetCaption() : dialog->GetCaption());
      for (int i = 0; i < dialog->GetComponentCount(); ++i)
        if (auto* e = dynamic_cast<TEdit*>(dialog->GetComponents(i))) e->SetText(answer_);
      dialog->SetModalResult(mrOk);
    });
  }
  void TearDown() override {
    vcl::dialogs::SetDialogHook(nullptr);
    while (Screen->GetCustomFormCount() > 0) Screen->GetCustomForms(0)->Free();
    driver_.reset();
    setenv("LANG", saved_.c_str(), 1);
  }
  std::unique_ptr<win::TestDriver> driver_;
  std::vector<std::string> dialogs_;
  std::string answer_;
  std::string saved_;
};

TEST_F(ExampleTest, Form1CaptionsEnglishAndGerman) {
  auto* f = new TForm1(Application);
  f->FormCreate(f);
  EXPECT_EQ(f->GetCaption(), "A view of the Vellup Component");
  EXPECT_EQ(f->LHeader->GetCaption(), "Vellup Component  v3.2");
  ASSERT_NE(f->Vellup1, nullptr);
  EXPECT_EQ(f->Vellup1->GetItems()->GetCount(), 21);
  EXPECT_EQ(f->Vellup1->GetList()->GetHeight(), 102);
  EXPECT_EQ(f->Vellup1->GetList()->GetDoOnClick(), TVellupDoOn::doTakeValue);
  auto* b = dynamic_cast<TVellup*>(f->FindComponent("VellupB"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetList()->GetTop(), -15);
  EXPECT_EQ(b->GetList()->GetHeight(), 371);  // read Height then Top: the height is kept
  delete f;
  setenv("LANG", "de_DE.UTF-8", 1);
  f = new TForm1(Application);
  f->FormCreate(f);
  EXPECT_EQ(f->GetCaption(), "Vorstellung der Vellup");
  EXPECT_EQ(f->LHeader->GetCaption(), "Vellup - Komponente  v3.2");
  auto* other = dynamic_cast<TButton*>(f->FindComponent("BOther"));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->GetCaption(), "Beispiel 2");
  // The texts are in the Latin-1 code page the controls draw.
  auto* info4 = dynamic_cast<TLabel*>(f->FindComponent("LInfo4"));
  ASSERT_NE(info4, nullptr);
  EXPECT_EQ(info4->GetCaption().substr(0, 11), "Das n\xE4" "chste");
}

TEST_F(ExampleTest, Edit2EnterReturnsToEdit1) {
  auto* f = new TForm1(Application);
  f->Show();
  f->PageControl1->SetActivePage(f->PageControl1->GetPages(1));
  f->Edit2->SetFocus();
  char key = '\r';
  f->Edit2KeyPress(f->Edit2, key);
  EXPECT_EQ(key, 0);
  EXPECT_TRUE(f->Edit1->Focused());
}

TEST_F(ExampleTest, CubaRefusedOthersCutToThree) {
  auto* f = new TForm2(Application);
  ASSERT_NE(f->Vellup2, nullptr);
  int cuba = f->Vellup2->GetItems()->IndexOf("C   Cuba");
  ASSERT_GE(cuba, 0);
  f->Vellup2->SetItemIndex(cuba - 1);
  EXPECT_TRUE(f->Vellup2->TakeValue());
  std::string before = f->Vellup2->GetText();
  EXPECT_EQ(before.size(), 3u);
  f->Vellup2->SetItemIndex(cuba);
  EXPECT_FALSE(f->Vellup2->TakeValue());
  EXPECT_EQ(f->Vellup2->GetText(), before);
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0], "You can not select Cuba!!");
}

TEST_F(ExampleTest, CountriesAddedEditedDeletedByMenuAndKeys) {
  auto* f = new TForm2(Application);
  TStrings* items = f->Vellup1->GetItems();
  int n = items->GetCount();
  answer_ = "Bhutan";
  Word key = 'A';
  f->Vellup1KeyDown(f->Vellup1, key, TShiftState{ssCtrl});
  ASSERT_EQ(items->GetCount(), n + 1);
  int i = items->IndexOf("Bhutan");
  EXPECT_GT(i, 0);
  EXPECT_EQ(items->Get(i - 1) < "Bhutan", true);  // the sorted list stays sorted
  EXPECT_EQ(f->Vellup1->GetItemIndex(), i);
  answer_ = "Zambia";
  f->MenuEditClick(f);
  EXPECT_EQ(items->IndexOf("Bhutan"), -1);
  EXPECT_EQ(items->Get(items->GetCount() - 1), "Zambia");
  EXPECT_EQ(f->Vellup1->GetItemIndex(), items->GetCount() - 1);  // the edited entry stays selected
  key = VK_DELETE;
  f->Vellup1KeyDown(f->Vellup1, key, {});
  EXPECT_EQ(items->GetCount(), n);
  EXPECT_EQ(f->Vellup1->GetItemIndex(), n - 1);  // the new last one
  f->PopupMenu1Popup(f);
  EXPECT_TRUE(f->MenuDelete->GetEnabled());
  key = 'L';
  f->Vellup1KeyDown(f->Vellup1, key, TShiftState{ssCtrl});
  EXPECT_EQ(items->GetCount(), 0);
  f->PopupMenu1Popup(f);
  EXPECT_FALSE(f->MenuInsert->GetEnabled());
  EXPECT_FALSE(f->MenuEdit->GetEnabled());
  EXPECT_FALSE(f->MenuDelete->GetEnabled());
  EXPECT_FALSE(f->MenuDeleteAll->GetEnabled());
}

TEST_F(ExampleTest, DateListShowsTheSelectedDayFifth) {
  auto* f = new TForm2(Application);
  f->Show();
  f->VellupDates1->SetText(FormatDateTime("c", EncodeDate(1995, 6, 15)));
  f->VellupDates1->Popup();
  int sel = f->VellupDates1->GetItemIndex();
  EXPECT_EQ(sel, static_cast<int>(EncodeDate(1995, 6, 15) - EncodeDate(1990, 1, 1)));
  EXPECT_EQ(f->VellupDates1->GetListBox()->GetTopIndex(), sel - 4);
  f->VellupDates1->Shutup();
}

}  // namespace

#include <testing/Required.h>
#include <testing/TempRoot.h>

#include <fstream>
#include <iterator>

namespace {

// The maroon pixels of the binary PPM that pngtopnm makes of a PNG (−1 when it cannot be read).
int MaroonPixels(const std::string& png) {
  int status = -1;
  std::string ppm = testing_support::RunCommand("pngtopnm " + png, &status);
  if (status != 0 || ppm.compare(0, 2, "P6") != 0) return -1;
  std::istringstream in(ppm);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  in.get();
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() < size_t(w) * h * 3) return -1;
  int n = 0;
  for (size_t i = 0; i + 2 < size_t(w) * h * 3; i += 3)
    n += (uint8_t(data[i]) == 0x80 && data[i + 1] == 0 && data[i + 2] == 0) ? 1 : 0;
  return n;
}

// The program as started by ./run: headless, it writes its screen when idle and ends; the
// maroon header is on it in both languages.
TEST(ExampleProgram, WritesItsScreenshotInEnglishAndGerman) {
  ASSERT_TRUE(testing_support::ToolInstalled("pngtopnm", "netpbm"));
  testing_support::TempRoot root("example");
  for (const char* lang : {"C", "de_DE.UTF-8"}) {
    std::string png = root.Work() + "/example.png";
    int status = -1;
    std::string out = testing_support::RunCommand("cd " + root.Work() + " && LANG=" + lang +
                                                      " LC_ALL= COLLECTION_HEADLESS=1 COLLECTION_SCREENSHOT=" + png +
                                                      " " TEST_BINARY_DIR "/Example 2>&1",
                                                  &status);
    ASSERT_EQ(status, 0) << lang << ": " << out;
    EXPECT_GT(MaroonPixels(png), 200) << lang;
  }
}

}  // namespace

namespace {

// The composers' list opens above its edit (PopupAt vlkAbove), drawn by the form's handler;
// the open list of VellupE is maroon. Probed on the screen; EXAMPLE_SCREENSHOTS=dir keeps it.
TEST_F(ExampleTest, OtherStylesListsOnScreen) {
  auto* f = new TForm1(Application);
  f->Show();
  f->PageControl1->SetActivePage(f->PageControl1->GetPages(2));
  auto* g = dynamic_cast<TVellup*>(f->FindComponent("VellupG"));
  ASSERT_NE(g, nullptr);
  g->Popup();
  driver_->Advance(50);
  TVellupLB* list = g->GetListBox();
  ASSERT_TRUE(list->GetVisible());
  EXPECT_LT(list->GetTop(), g->GetTop() + g->GetParent()->GetTop());  // above the edit on the form
  POINT inside = list->ClientToScreen(POINT{list->GetClientWidth() - 3, list->GetClientHeight() / 2});
  EXPECT_EQ(driver_->ScreenPixel(inside.x, inside.y), ColorToRGB(clMoneyGreen));
  g->Shutup();
  auto* e = dynamic_cast<TVellup*>(f->FindComponent("VellupE"));
  ASSERT_NE(e, nullptr);
  e->Popup();
  driver_->Advance(50);
  TVellupLB* le = e->GetListBox();
  POINT p = le->ClientToScreen(POINT{le->GetClientWidth() - 3, le->GetClientHeight() - 6});
  EXPECT_EQ(driver_->ScreenPixel(p.x, p.y), ColorToRGB(clMaroon));
  if (const char* dir = std::getenv("EXAMPLE_SCREENSHOTS")) driver_->SaveScreenPng(std::string(dir) + "/other-styles.png");
}

}  // namespace

namespace {

// Form2 driven by keys and clicks, in English and German: countries added (Ctrl+A), inserted
// (Insert), edited (Ctrl+E), deleted (Delete) and all deleted through the popup menu opened
// by the right button on the list; Cuba refused by a click in Vellup2's list (the text and the
// open list stay), another country's code taken by a click; the date list opened by its
// button shows the day of its text as the fifth row.
TEST_F(ExampleTest, Form2DrivenByKeysAndClicks) {
  for (const char* lang : {"C", "de_DE.UTF-8"}) {
    setenv("LANG", lang, 1);
    ASSERT_TRUE(LoadLocaleSettings());
    auto* f = new TForm2(Application);
    auto* pages = dynamic_cast<TPageControl*>(f->FindComponent("PageControl1"));
    ASSERT_NE(pages, nullptr);
    f->Show();
    driver_->RunUntilIdle();
    TVellup* v = f->Vellup1;
    TStrings* items = v->GetItems();
    const int n = items->GetCount();
    driver_->Click(v->GetHandle(), 10, 8);  // focuses it; the focus opens the list
    ASSERT_TRUE(v->Focused()) << lang;
    EXPECT_TRUE(v->IsOpen()) << lang;
    driver_->Key(VK_ESCAPE);
    EXPECT_FALSE(v->IsOpen()) << lang;

    answer_ = "Bhutan";
    driver_->Key('A', win::ksCtrl);
    ASSERT_EQ(items->GetCount(), n + 1) << lang;
    int i = items->IndexOf("Bhutan");
    EXPECT_EQ(v->GetItemIndex(), i) << lang;
    EXPECT_LT(items->Get(i - 1), std::string("Bhutan"));
    EXPECT_LT(std::string("Bhutan"), items->Get(i + 1));

    answer_ = "Chad";
    ASSERT_TRUE(v->Focused()) << lang;  // back from the input box
    driver_->Key(VK_INSERT);
    EXPECT_EQ(items->GetCount(), n + 2) << lang;
    EXPECT_EQ(v->GetItemIndex(), items->IndexOf("Chad")) << lang;

    answer_ = "Zambia";
    driver_->Key('E', win::ksCtrl);
    EXPECT_EQ(items->IndexOf("Chad"), -1) << lang;
    EXPECT_EQ(items->Get(items->GetCount() - 1), "Zambia");
    EXPECT_EQ(v->GetItemIndex(), items->GetCount() - 1) << lang;  // the edited one stays selected

    driver_->Key(VK_DELETE);
    EXPECT_EQ(items->GetCount(), n + 1) << lang;
    EXPECT_EQ(v->GetItemIndex(), n) << lang;  // the new last one

    // The popup menu by the right button on the open list; "De&lete all" by its letter.
    // (The focus coming back from an input box enters the control again, which opens it.)
    if (!v->IsOpen()) driver_->Key(VK_DOWN, win::ksAlt);
    ASSERT_TRUE(v->IsOpen()) << lang;
    TVellupLB* list = v->GetListBox();
    driver_->Click(list->GetHandle(), 20, list->GetItemHeight() / 2, VK_RBUTTON);
    ASSERT_NE(ActiveMenuWindow(), nullptr) << lang;
    EXPECT_TRUE(f->MenuDelete->GetEnabled());
    driver_->Key('L');
    EXPECT_EQ(ActiveMenuWindow(), nullptr) << lang;
    EXPECT_EQ(items->GetCount(), 0) << lang;
    EXPECT_EQ(list->ItemCount(), 0) << lang;

    // Vellup2: Cuba is refused, Austria's code taken.
    pages->SetActivePage(pages->GetPages(1));
    driver_->RunUntilIdle();
    TVellup* v2 = f->Vellup2;
    driver_->Click(v2->GetHandle(), 10, 8);
    ASSERT_TRUE(v2->IsOpen()) << lang;
    TVellupLB* l2 = v2->GetListBox();
    const std::string before = v2->GetText();
    const int cuba = v2->GetItems()->IndexOf("C   Cuba");
    ASSERT_GE(cuba, 0);
    l2->SetTopIndex(cuba);
    driver_->RunUntilIdle();
    dialogs_.clear();
    TRect r = l2->ItemRect(cuba);
    driver_->Click(l2->GetHandle(), 30, r.top + 3);
    ASSERT_EQ(dialogs_.size(), 1u) << lang;
    EXPECT_EQ(dialogs_[0], "You can not select Cuba!!");
    EXPECT_EQ(v2->GetText(), before) << lang;
    EXPECT_TRUE(v2->IsOpen()) << lang;
    const int austria = v2->GetItems()->IndexOf("A   Austria");
    ASSERT_GE(austria, 0);
    l2->SetTopIndex(austria);
    driver_->RunUntilIdle();
    r = l2->ItemRect(austria);
    driver_->Click(l2->GetHandle(), 30, r.top + 3);
    EXPECT_EQ(v2->GetText(), "A  ") << lang;
    EXPECT_FALSE(v2->IsOpen()) << lang;  // doGoAway: on to the next control

    // The date list by its button.
    pages->SetActivePage(pages->GetPages(2));
    driver_->RunUntilIdle();
    TVellupDates* d = f->VellupDates1;
    EXPECT_EQ(d->GetText(), FormatDateTime("c", Date())) << lang;
    d->SetText(FormatDateTime("c", EncodeDate(1996, 2, 29)));
    driver_->Click(d->GetHandle(), d->GetClientWidth() - 3, 8);
    ASSERT_TRUE(d->IsOpen()) << lang;
    const int sel = d->GetItemIndex();
    EXPECT_EQ(sel, static_cast<int>(EncodeDate(1996, 2, 29) - EncodeDate(1990, 1, 1))) << lang;
    EXPECT_EQ(d->GetListBox()->GetTopIndex(), sel - 4) << lang;
    driver_->Key(VK_ESCAPE);
    EXPECT_FALSE(d->IsOpen());
    // Enter in the open list takes the day and moves on to OK; the form stays open. Enter on
    // the closed box is the form's: its default button, OK, closes it.
    driver_->Click(d->GetHandle(), d->GetClientWidth() - 3, 8);
    ASSERT_TRUE(d->IsOpen()) << lang;
    driver_->Key(VK_DOWN);
    driver_->Key(VK_RETURN);
    EXPECT_EQ(f->GetModalResult(), mrNone) << lang;
    EXPECT_FALSE(d->IsOpen()) << lang;
    EXPECT_EQ(d->GetText(), FormatDateTime("c", EncodeDate(1996, 3, 1))) << lang;
    d->SetFocus();  // the focus opens the list again
    driver_->RunUntilIdle();
    driver_->Key(VK_ESCAPE);
    ASSERT_FALSE(d->IsOpen()) << lang;
    driver_->Key(VK_RETURN);
    EXPECT_EQ(f->GetModalResult(), mrOk) << lang;
    delete f;
  }
  ResetFormatSettings();
}

}  // namespace

#include <gdi/DeviceContext.h>
#include <gdi/Graphics.h>
#include <gdi/Text.h>
#include <gdi/TextFlags.h>
#include <vcl/Controls.h>
#include <vcl/StdExtCtrls.h>

namespace {

// Where a label's text lies, in its parent's client coordinates: measured with the label's
// font as the label lays it out (wrapped to its width when WordWrap, line breaks kept).
TRect LabelTextRect(TLabel* label) {
  HDC dc = CreateCompatibleDC(nullptr);
  TCanvas canvas;
  canvas.SetHandle(dc);
  canvas.GetFont()->Assign(label->GetFont());
  RECT r{0, 0, label->GetWordWrap() || !label->GetAutoSize() ? label->GetWidth() : 10000, 0};
  UINT flags = DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX;
  if (label->GetWordWrap()) flags |= DT_WORDBREAK;
  DrawText(canvas.GetHandle(), label->GetCaption(), &r, flags);
  canvas.SetHandle(nullptr);
  DeleteDC(dc);
  int left = label->GetLeft();
  const int width = r.right - r.left;
  if (!label->GetAutoSize() && label->GetAlignment() == taCenter) left += (label->GetWidth() - width) / 2;
  if (!label->GetAutoSize() && label->GetAlignment() == taRightJustify) left += label->GetWidth() - width;
  return TRect{left, label->GetTop(), left + width, label->GetTop() + (r.bottom - r.top)};
}

bool Overlaps(const TRect& a, const TRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Every shown label on the page (or form) `root`: its text inside its parent's client area and
// inside its own bounds, no sibling control shown over it and no other label's text on it.
void ProbeLabels(TWinControl* root, const std::string& where) {
  std::vector<TWinControl*> parents{root};
  for (std::size_t i = 0; i < parents.size(); ++i) {
    TWinControl* parent = parents[i];
    for (int c = 0; c < parent->GetControlCount(); ++c) {
      TControl* child = parent->GetControls(c);
      if (!child->GetVisible()) continue;
      if (auto* w = dynamic_cast<TWinControl*>(child)) parents.push_back(w);
      auto* label = dynamic_cast<TLabel*>(child);
      if (!label || label->GetCaption().empty()) continue;
      const TRect text = LabelTextRect(label);
      const TRect client = parent->GetClientRect();
      EXPECT_TRUE(text.left >= 0 && text.top >= 0 && text.right <= client.right && text.bottom <= client.bottom)
          << where << ": " << label->GetName() << " text " << text.left << "," << text.top << ".." << text.right << ","
          << text.bottom << " outside its parent's client area " << client.right << "x" << client.bottom;
      if (!label->GetAutoSize()) {
        EXPECT_TRUE(text.bottom <= label->GetTop() + label->GetHeight() &&
                    text.right <= label->GetLeft() + label->GetWidth() + 1)
            << where << ": " << label->GetName() << " cut at its own bounds";
      }
      for (int s = 0; s < parent->GetControlCount(); ++s) {
        TControl* sibling = parent->GetControls(s);
        if (sibling == label || !sibling->GetVisible()) continue;
        if (auto* other = dynamic_cast<TWinControl*>(sibling)) {
          EXPECT_FALSE(Overlaps(text, other->GetBoundsRect()))
              << where << ": " << label->GetName() << " covered by " << other->GetName();
        } else if (auto* otherLabel = dynamic_cast<TLabel*>(sibling); otherLabel && !otherLabel->GetCaption().empty()) {
          EXPECT_FALSE(Overlaps(text, LabelTextRect(otherLabel)))
              << where << ": " << label->GetName() << " runs into " << otherLabel->GetName();
        }
      }
    }
  }
}

// Both forms, every page, in English and German at 96 and 120 pixels per inch: screenshots
// (EXAMPLE_SCREENSHOTS=dir keeps them) and the label probe; Image1 shows a picture and the
// tabs have their sizes.
TEST_F(ExampleTest, EveryPageReadableInEnglishAndGermanAt96And120Dpi) {
  const char* keep = std::getenv("EXAMPLE_SCREENSHOTS");
  testing_support::TempRoot root("example-pages");
  const std::string dir = keep ? std::string(keep) : root.Work();
  for (int dpi : {96, 120}) {
    for (const char* lang : {"C", "de_DE.UTF-8"}) {
      setenv("LANG", lang, 1);
      SetScreenDpi(dpi);
      const std::string tag = std::string(lang[0] == 'C' ? "en" : "de") + "-" + std::to_string(dpi);
      auto* f1 = new TForm1(Application);
      f1->FormCreate(f1);
      f1->Show();
      driver_->RunUntilIdle();
      auto* image = dynamic_cast<TImage*>(f1->FindComponent("Image1"));
      ASSERT_NE(image, nullptr);
      EXPECT_FALSE(image->GetPicture()->GetGraphic() == nullptr || image->GetPicture()->GetGraphic()->Empty())
          << "Image1 has no picture";
      EXPECT_EQ(f1->PageControl1->GetTabWidth(), 120) << tag;
      EXPECT_EQ(f1->PageControl1->GetTabHeight(), 25) << tag;
      for (int p = 0; p < f1->PageControl1->GetPageCount(); ++p) {
        TTabSheet* page = f1->PageControl1->GetPages(p);
        f1->PageControl1->SetActivePage(page);
        driver_->RunUntilIdle();
        driver_->SaveScreenPng(dir + "/form1-" + tag + "-page" + std::to_string(p + 1) + ".png");
        ProbeLabels(page, "Form1 " + tag + " " + page->GetName());
      }
      ProbeLabels(f1, "Form1 " + tag);
      auto* f2 = new TForm2(Application);
      f2->FormCreate(f2);
      f2->Show();
      driver_->RunUntilIdle();
      auto* pages2 = dynamic_cast<TPageControl*>(f2->FindComponent("PageControl1"));
      ASSERT_NE(pages2, nullptr);
      EXPECT_EQ(pages2->GetTabWidth(), 140) << tag;
      EXPECT_EQ(pages2->GetTabHeight(), 25) << tag;
      for (int p = 0; p < pages2->GetPageCount(); ++p) {
        TTabSheet* page = pages2->GetPages(p);
        pages2->SetActivePage(page);
        driver_->RunUntilIdle();
        driver_->SaveScreenPng(dir + "/form2-" + tag + "-page" + std::to_string(p + 1) + ".png");
        ProbeLabels(page, "Form2 " + tag + " " + page->GetName());
      }
      delete f2;
      delete f1;
      driver_->RunUntilIdle();
    }
  }
  SetScreenDpi(96);
}

}  // namespace

#include <testing/DialogRules.h>

namespace {

// Both forms, every page, in English and German: each accelerator leads to one control, no
// caption of a button, check box or radio button is cut, and the popup menu's letters are
// unique.
TEST_F(ExampleTest, EveryPageKeepsTheDialogRules) {
  for (const char* lang : {"C", "de_DE.UTF-8"}) {
    setenv("LANG", lang, 1);
    std::vector<TForm*> forms{new TForm1(Application), new TForm2(Application)};
    for (TForm* f : forms) {
      f->Show();
      auto* pages = dynamic_cast<TPageControl*>(f->FindComponent("PageControl1"));
      ASSERT_NE(pages, nullptr);
      for (int i = 0; i < pages->GetPageCount(); ++i) {
        pages->SetActivePage(pages->GetPages(i));
        driver_->RunUntilIdle();
        const std::string where = std::string(lang) + " " + f->ClassName() + " page " + std::to_string(i + 1);
        EXPECT_EQ(testing_support::DuplicateAccelerators(f), "") << where;
        EXPECT_EQ(testing_support::CutCaptions(f), "") << where;
      }
      delete f;
    }
  }
  auto* f = new TForm2(Application);
  auto* menu = dynamic_cast<TPopupMenu*>(f->FindComponent("PopupMenu1"));
  ASSERT_NE(menu, nullptr);
  std::string letters;
  for (int i = 0; i < menu->GetItems()->GetCount(); ++i)
    if (char a = testing_support::AcceleratorOf(menu->GetItems()->GetItems(i)->GetCaption())) {
      EXPECT_EQ(letters.find(a), std::string::npos) << "Alt+" << a << " twice in the popup menu";
      letters += a;
    }
  EXPECT_EQ(letters, "AIEDL");
  delete f;
}

}  // namespace
