// Mirelle driven headless: a library made through the editor, saved, reopened and saved
// again byte for byte; the questions, warnings and the faults the editor guards against
// (cancelled saves, close by the close box, damaged files, failed writes, bad numbers).
#include <mirelle/Mirelle.h>
#include <mirelle/uDialogs.h>
#include <mirelle/uGenerat.h>
#include <mirelle/uProp.h>
#include <mirelle/uStylEdt.h>

#include <testing/FormTest.h>
#include <testing/TestOutput.h>

#include <diagram/QZDiagramBox.h>
#include <diagram/QZStyles.h>
#include <diagram/explbtn.h>
#include <rtl/Exceptions.h>
#include <vcl/ComCtrls.h>
#include <vcl/ComboBox.h>
#include <vcl/Dialogs.h>
#include <testing/DialogRules.h>
#include <vcl/HelpFile.h>
#include <vcl/StdCtrls.h>
#include <diagram/kvForm.h>
#include <diagram/Kvgradnt.h>
#include <gdi/Color.h>
#include <win/System.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <random>
#include <unistd.h>

using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::WriteFile;

namespace {

class MirelleTest : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    dir_ = Root();
    vcl::dialogs::SetDialogHook([this](TCustomForm* form) {
      dialogs_.push_back(form->GetCaption());
      if (form->FindComponent("FontList")) {  // the font dialog: take the preset font
        dynamic_cast<TButton*>(form->FindComponent("OK"))->Click();
        return;
      }
      if (files_.empty()) return;
      std::string file = files_.front();
      files_.erase(files_.begin());
      if (file.empty()) {
        dynamic_cast<TButton*>(form->FindComponent("CancelButton"))->Click();
        return;
      }
      dynamic_cast<TEdit*>(form->FindComponent("FileNameEdit"))->SetText(file);
      dynamic_cast<TButton*>(form->FindComponent("OKButton"))->Click();
    });
    RegisterMirelleClasses();
    Application->SetTitle("Quazel - Style Editor");
    Application->SetHelpFile(MirelleHelpFile());
    CreateMirelleForms();
    frmMain->Show();
    D().RunUntilIdle();
  }
  void TearDown() override {
    vcl::dialogs::SetDialogHook(nullptr);
    LibraryChanged = false;
    FormTest::TearDown();
  }
  // The next file dialog takes this file ("" cancels it).
  void FileAnswer(const std::string& file) { files_.push_back(file); }
  int Boxes() const { return int(win::MessageBoxLog().size()); }
  std::string LastBox() const { return win::MessageBoxLog().empty() ? "" : win::MessageBoxLog().back().text; }
  TTreeNode* Node(TTreeNode* group, int i) { return group->GetItem(i); }
  void Select(TTreeNode* n) {
    frmMain->tvLibrary->SetSelected(n);
    D().RunUntilIdle();
  }
  // Builds Node (two draw items, a data item, a bitmap item) and Link through the editor.
  void MakeLibrary() {
    frmMain->NewLibraryClick(nullptr);
    frmMain->edLibname->SetText("Shapes");
    frmMain->LibApplyClick(nullptr);
    frmMain->NewVertexStyleClick(nullptr);
    frmMain->edVSName->SetText("Node");
    frmMain->edVSWidth->SetText("120");
    frmMain->edVSHeight->SetText("60");
    win::PushMessageBoxAnswer(IDNO);  // no draw item selected: do not create one
    frmMain->VSApplyClick(nullptr);
    frmMain->pcVS->SetActivePage(frmMain->tsDrawItems);
    frmMain->NewItemClick(nullptr);
    frmMain->NewItemClick(nullptr);
    frmMain->cbDIShape->SetItemIndex(2);
    frmMain->edCoord[0][2]->SetText("100");
    frmMain->edCoord[0][3]->SetText("100");
    frmMain->cbMode[0]->SetItemIndex(1);
    frmMain->VSApplyClick(nullptr);
    frmMain->pcVS->SetActivePage(frmMain->tsDataItems);
    frmMain->NewItemClick(nullptr);
    frmMain->edDAData->SetText("Title");
    frmMain->edCoord[1][2]->SetText("80");
    frmMain->edCoord[1][3]->SetText("20");
    frmMain->VSApplyClick(nullptr);
    frmMain->pcVS->SetActivePage(frmMain->tsBitmap);
    frmMain->NewItemClick(nullptr);
    frmMain->NewEdgeStyleClick(nullptr);
    frmMain->edESName->SetText("Link");
    frmMain->edESWidth->SetText("3");
    frmMain->cbESStyle->SetItemIndex(1);
    frmMain->chkESSource->SetChecked(true);
    frmMain->ESApplyClick(nullptr);
  }
  std::string dir_;
  std::vector<std::string> files_;
  std::vector<std::string> dialogs_;
};

TEST_F(MirelleTest, StartsWithTheVersionTitleAndNoLibrary) {
  EXPECT_EQ(Application->GetTitle(), "Mirelle ver. 0.95.173");
  EXPECT_EQ(frmMain->GetCaption(), "Style Library Editor");
  EXPECT_EQ(frmMain->tvLibrary->GetItems()->GetCount(), 0);
  EXPECT_FALSE(frmMain->pcEdit->GetEnabled());
  EXPECT_FALSE(LibraryChanged);
  // The toolbar's buttons at their places, moved right only by what earlier buttons grew to
  // fit their captions (PageControlHeightAndToolbarCaptionsFit).
  std::vector<std::pair<std::string, int>> places = {{"btnNew", 0},         {"btnOpen", 50},     {"btnSave", 100},
                                                     {"btnCloseLib", 150},  {"btnNewVertex", 204}, {"btnNewEdge", 254},
                                                     {"btnDelete", 304},    {"btnPreview", 356}, {"btnHelp", 488},
                                                     {"btnClose", 581}};
  for (auto& [name, x] : places) {
    auto* b = dynamic_cast<TOfficeButton*>(frmMain->FindComponent(name));
    ASSERT_NE(b, nullptr) << name;
    EXPECT_GE(b->GetLeft(), x) << name;
    EXPECT_GE(b->GetWidth(), 50);
    EXPECT_EQ(b->GetHelpContext(), 1100);
  }
  EXPECT_EQ(frmMain->QZB->GetHelpContext(), 1200);
  // Help asks for the main topic.
  HelpRequests().clear();
  frmMain->HelpClick(nullptr);
  ASSERT_FALSE(HelpRequests().empty());
  EXPECT_EQ(HelpRequests().back().Data, 1000u);
  // The program's own help file holds the topic of every help context of its forms.
  THelpTopic topic;
  ASSERT_TRUE(ReadHelpTopic(HelpRequests().back().File, 1000, topic)) << HelpRequests().back().File;
  EXPECT_EQ(topic.Title, "Style Library Editor");
  for (int context : {1100, 1110, 1130, 1140, 1150, 1200, 1300, 1310, 1330, 1400, 1500, 52, 53, 60, 71, 80})
    EXPECT_TRUE(ReadHelpTopic(HelpRequests().back().File, context, topic)) << context;
  EXPECT_FALSE(ReadHelpTopic(HelpRequests().back().File, 4711, topic));
  // The viewer a display shows the topic in.
  ASSERT_TRUE(ReadHelpTopic(HelpRequests().back().File, 1000, topic));
  vcl::detail::ShowHelpTopic(topic);
  auto viewer = static_cast<HWND>(vcl::detail::HelpViewerWindow());
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(GetWindowText(viewer), "Help - Style Library Editor");
}

TEST_F(MirelleTest, LibraryMadeInTheEditorSurvivesSaveAndOpen) {
  MakeLibrary();
  TQZStyleLibrary* sl = frmMain->SL;
  ASSERT_EQ(sl->VertexStyles.size(), 1u);
  TQZVertexStyle* node = sl->VertexStyles[0];
  EXPECT_EQ(node->Name, "Node");
  EXPECT_EQ(node->InitialWidth, 120);
  ASSERT_EQ(node->DrawItems.size(), 2u);
  EXPECT_EQ(node->DrawItems[0]->Name, "untitled0");
  EXPECT_EQ(node->DrawItems[1]->Name, "untitled1");
  EXPECT_EQ(node->DrawItems[1]->Shape, shEllipse);
  EXPECT_EQ(node->DrawItems[1]->CoordMode, cmPercentage);
  ASSERT_EQ(node->DataItems.size(), 1u);
  EXPECT_EQ(node->DataItems[0]->Data, "Title");
  ASSERT_EQ(node->BitmapItems.size(), 1u);
  ASSERT_EQ(sl->EdgeStyles.size(), 1u);
  EXPECT_EQ(sl->EdgeStyles[0]->PenWidth, 3);
  EXPECT_TRUE(LibraryChanged);

  std::string first = dir_ + "/shapes.slb", second = dir_ + "/again.slb";
  FileAnswer(first);
  frmMain->SaveLibraryClick(nullptr);
  EXPECT_FALSE(LibraryChanged);
  EXPECT_EQ(frmMain->GetCaption(), "Style Library Editor - " + first);

  frmMain->CloseLibraryClick(nullptr);
  EXPECT_TRUE(sl->VertexStyles.empty());
  FileAnswer(first);
  frmMain->OpenLibraryClick(nullptr);
  EXPECT_EQ(frmMain->RootNode->GetText(), "Shapes");
  ASSERT_EQ(frmMain->VertexNode->GetCount(), 1);
  ASSERT_EQ(frmMain->EdgeNode->GetCount(), 1);
  EXPECT_EQ(frmMain->EdgeNode->GetItem(0)->GetText(), "Link");
  TQZVertexStyle* back = sl->VertexStyles[0];
  EXPECT_EQ(back->DrawItems.size(), 2u);
  EXPECT_EQ(back->DataItems[0]->Data, "Title");
  EXPECT_EQ(back->DrawItems[1]->Shape, shEllipse);
  EXPECT_TRUE(sl->EdgeStyles[0]->SourceArrow);
  FileAnswer(second);
  frmMain->SaveLibraryClick(nullptr);
  EXPECT_EQ(ReadFile(first), ReadFile(second));

  // Selecting the style shows its preview at the style's initial size in the box's centre,
  // with the data item showing its field name.
  Select(frmMain->VertexNode->GetItem(0));
  ASSERT_NE(frmMain->PreviewVertex1, nullptr);
  TRect r = frmMain->PreviewVertex1->BoundsRect();
  EXPECT_EQ(r.right - r.left, 120);
  EXPECT_EQ((r.left + r.right) / 2, (frmMain->QZB->GetWidth() + 1) / 2);
  EXPECT_TRUE(frmMain->tsVertex->GetTabVisible());
  EXPECT_FALSE(frmMain->tsEdge->GetTabVisible());
  // Save Preview, read back by bmptopnm.
  std::string bmp = dir_ + "/preview.bmp";
  FileAnswer(bmp);
  frmMain->SavePreviewClick(nullptr);
  int rc = 0;
  std::string header = RunCommand("bmptopnm " + bmp + " 2>/dev/null | head -c 20 | head -2 | tail -1", &rc);
  EXPECT_EQ(header, std::to_string(frmMain->QZB->GetWidth()) + " " + std::to_string(frmMain->QZB->GetHeight()))
      << "bmptopnm (netpbm) reads the preview";
  // A group node disables the pages.
  Select(frmMain->VertexNode);
  EXPECT_FALSE(frmMain->pcEdit->GetEnabled());
}

// After Close Library the page control shows the library page under its own tab, whatever
// page was shown before.
TEST_F(MirelleTest, CloseLibraryShowsTheLibraryPageUnderItsOwnTab) {
  MakeLibrary();
  for (bool edge : {false, true}) {
    Select((edge ? frmMain->EdgeNode : frmMain->VertexNode)->GetItem(0));
    ASSERT_FALSE(frmMain->tsLibrary->GetTabVisible());
    LibraryChanged = false;
    frmMain->CloseLibraryClick(nullptr);
    EXPECT_EQ(frmMain->pcEdit->GetActivePage(), frmMain->tsLibrary);
    EXPECT_TRUE(frmMain->tsLibrary->GetTabVisible());
    EXPECT_FALSE(frmMain->tsVertex->GetTabVisible());
    EXPECT_FALSE(frmMain->tsEdge->GetTabVisible());
    EXPECT_FALSE(frmMain->pcEdit->GetEnabled());
    if (const char* keep = std::getenv("MIRELLE_SHOTS")) {
      frmMain->Update();
      D().SaveWindowPng(frmMain->GetHandle(), std::string(keep) + "/closed.png");
    }
    MakeLibrary();
  }
}

// A help topic's lines make paragraphs that the viewer wraps to its width: no line break
// inside a paragraph, an empty line between paragraphs.
TEST_F(MirelleTest, HelpTextIsWrappedByParagraph) {
  HelpRequests().clear();
  frmMain->HelpClick(nullptr);
  ASSERT_FALSE(HelpRequests().empty());
  THelpTopic topic;
  ASSERT_TRUE(ReadHelpTopic(HelpRequests().back().File, 1000, topic));
  EXPECT_NE(topic.Text.find("named vertex styles, made of draw items"), std::string::npos) << topic.Text;
  const std::size_t breakAt = topic.Text.find("\r\n");
  ASSERT_NE(breakAt, std::string::npos);
  EXPECT_EQ(topic.Text.compare(breakAt, 7, "\r\n\r\nUse"), 0) << topic.Text;
  EXPECT_EQ(topic.Text.find("\r\n", breakAt + 4), std::string::npos) << topic.Text;
  vcl::detail::ShowHelpTopic(topic);
  auto viewer = static_cast<HWND>(vcl::detail::HelpViewerWindow());
  ASSERT_NE(viewer, nullptr);
  if (const char* keep = std::getenv("MIRELLE_SHOTS")) {
    D().RunUntilIdle();
    D().SaveWindowPng(viewer, std::string(keep) + "/help.png");
  }
}

// The page control is 275 pixels high at the right of the lower panel, also after the form
// is resized; the toolbar's captions fit their buttons, which do not overlap.
TEST_F(MirelleTest, PageControlHeightAndToolbarCaptionsFit) {
  for (TSize size : {TSize{640, 480}, TSize{800, 600}, TSize{700, 520}}) {
    frmMain->SetBounds(frmMain->GetLeft(), frmMain->GetTop(), size.cx, size.cy);
    D().RunUntilIdle();
    TWinControl* panel = frmMain->pcEdit->GetParent();
    EXPECT_EQ(frmMain->pcEdit->GetHeight(), 275) << size.cx;
    EXPECT_EQ(frmMain->pcEdit->GetWidth(), 500) << size.cx;
    EXPECT_EQ(frmMain->pcEdit->GetLeft() + frmMain->pcEdit->GetWidth(), panel->GetClientWidth()) << size.cx;
    EXPECT_EQ(frmMain->tvLibrary->GetLeft() + frmMain->tvLibrary->GetWidth(), frmMain->pcEdit->GetLeft()) << size.cx;
    EXPECT_EQ(frmMain->tvLibrary->GetHeight(), panel->GetClientHeight()) << size.cx;
  }
  frmMain->SetBounds(frmMain->GetLeft(), frmMain->GetTop(), 640, 480);
  D().RunUntilIdle();
  TCanvas* c = frmMain->GetCanvas();
  int right = 0;
  for (const char* name : {"btnNew", "btnOpen", "btnSave", "btnCloseLib", "btnNewVertex", "btnNewEdge", "btnDelete",
                           "btnPreview", "btnHelp", "btnClose"}) {
    auto* b = dynamic_cast<TOfficeButton*>(frmMain->FindComponent(name));
    ASSERT_NE(b, nullptr) << name;
    c->GetFont()->Assign(b->GetFont());
    std::istringstream words(b->GetCaption());
    // A centred line of the word-wrapped caption, with its blank, and 5 pixels at each side.
    for (std::string w; words >> w;) EXPECT_LE(c->TextWidth(w + " ") + 10, b->GetWidth()) << name << ": " << w;
    EXPECT_GE(b->GetLeft(), right) << name << " overlaps the button before it";
    right = b->GetLeft() + b->GetWidth();
  }
  EXPECT_LE(right, frmMain->pnlToolbar->GetClientWidth());
  if (const char* keep = std::getenv("MIRELLE_SHOTS")) {
    frmMain->Update();
    D().SaveWindowPng(frmMain->GetHandle(), std::string(keep) + "/toolbar.png");
  }
}

// The rename dialog's caption holds the help button and nothing else.
TEST_F(MirelleTest, RenameDialogHasTheHelpButtonOnly) {
  std::set<LRESULT> hits;
  WhenIdle([&] {
    D().RunUntilIdle();
    RECT wr;
    GetWindowRect(InputDlg->GetHandle(), &wr);
    const int y = wr.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    for (int x = wr.left; x < wr.right; ++x)
      hits.insert(SendMessage(InputDlg->GetHandle(), WM_NCHITTEST, 0, MAKELPARAM(x, y)));
    if (const char* keep = std::getenv("MIRELLE_SHOTS")) D().SaveWindowPng(InputDlg->GetHandle(), std::string(keep) + "/rename.png");
    InputDlg->SetModalResult(mrCancel);
  });
  InputDlg->ShowModal();
  EXPECT_TRUE(hits.count(HTHELP));
  EXPECT_FALSE(hits.count(HTCLOSE));
  EXPECT_FALSE(hits.count(HTSYSMENU));
}

// The program's dialogs: each accelerator leads to one control, and Escape closes each that
// has a Close or Cancel button, as that button does.
TEST_F(MirelleTest, DialogsHaveUniqueAcceleratorsAndCloseOnEscape) {
  EXPECT_EQ(testing_support::DuplicateAccelerators(frmMain), "");
  TForm* const dialogs[] = {InputDlg, frmPen, frmBrush, frmGenerate};
  for (TForm* dialog : dialogs) {
    SCOPED_TRACE(dialog->GetCaption());
    std::string duplicates = "(not shown)";
    bool closable = false;
    int byEscape = mrNone;  // the modal result right after the key
    std::string cut = "(not shown)";
    WhenIdle([&] {
      duplicates = testing_support::DuplicateAccelerators(dialog);
      cut = testing_support::CutCaptions(dialog);
      closable = !testing_support::CloseOrCancelButtons(dialog).empty();
      D().Key(VK_ESCAPE);
      D().RunUntilIdle();
      byEscape = dialog->GetModalResult();
    });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(byEscape, mrCancel);
    EXPECT_EQ(cut, "");
    EXPECT_EQ(duplicates, "");
    EXPECT_TRUE(closable);
    EXPECT_FALSE(dialog->GetVisible());
  }
}

TEST_F(MirelleTest, QuestionsBeforeDiscardingAndCancelledSaves) {
  MakeLibrary();
  int boxes = Boxes();
  // Yes, then the save dialog cancelled: New does not go on.
  win::PushMessageBoxAnswer(IDYES);
  FileAnswer("");
  frmMain->NewLibraryClick(nullptr);
  EXPECT_EQ(Boxes(), boxes + 1);
  EXPECT_EQ(LastBox(), "The library has changed.\n\rDo you want to save the current changes.");
  EXPECT_EQ(frmMain->SL->VertexStyles.size(), 1u);
  EXPECT_EQ(frmMain->RootNode->GetText(), "Shapes");
  // No discards.
  win::PushMessageBoxAnswer(IDNO);
  frmMain->NewLibraryClick(nullptr);
  EXPECT_TRUE(frmMain->SL->VertexStyles.empty());
  EXPECT_EQ(frmMain->RootNode->GetText(), "untitled");
  EXPECT_EQ(frmMain->VertexNode->GetText(), "Vertex Styles");
  EXPECT_EQ(frmMain->GetCaption(), "Style Library Editor - untitled");
}

TEST_F(MirelleTest, CloseByTheCloseBoxAsksOnce) {
  MakeLibrary();
  int boxes = Boxes();
  win::PushMessageBoxAnswer(IDYES);
  FileAnswer("");  // the save cancelled: the form stays
  frmMain->Close();
  D().RunUntilIdle();
  EXPECT_EQ(Boxes(), boxes + 1);
  EXPECT_TRUE(frmMain->GetVisible());
  // The Close command asks once, not again in the close query.
  win::PushMessageBoxAnswer(IDNO);
  frmMain->CloseClick(nullptr);
  D().RunUntilIdle();
  EXPECT_EQ(Boxes(), boxes + 2);
}

TEST_F(MirelleTest, WarningsAndBadNumbers) {
  MakeLibrary();
  Select(frmMain->VertexNode->GetItem(0));
  frmMain->pcVS->SetActivePage(frmMain->tsDrawItems);
  frmMain->cbItems[0]->SetItemIndex(-1);
  frmMain->cbItems[0]->SetText("nothing");
  frmMain->DeleteItemClick(nullptr);
  EXPECT_EQ(LastBox(), "There is no DrawItem currently selected");
  frmMain->cbItems[0]->SetText("nothing");
  frmMain->RenameItemClick(nullptr);
  EXPECT_EQ(LastBox(), "There is no DrawItem currently selected");
  // Delete confirms with the item's name.
  frmMain->pcVS->SetActivePage(frmMain->tsDataItems);
  frmMain->cbItems[1]->SetText("untitled0");
  win::PushMessageBoxAnswer(IDYES);
  frmMain->DeleteItemClick(nullptr);
  EXPECT_EQ(LastBox(), "Really delete DataItem untitled0");
  EXPECT_TRUE(frmMain->SL->VertexStyles[0]->DataItems.empty());
  // A bad number changes nothing at all.
  frmMain->edVSName->SetText("Renamed");
  frmMain->edVSHeight->SetText("abc");
  EXPECT_THROW(frmMain->VSApplyClick(nullptr), EConvertError);
  EXPECT_EQ(frmMain->SL->VertexStyles[0]->Name, "Node");
  EXPECT_EQ(frmMain->VertexNode->GetItem(0)->GetText(), "Node");
}

TEST_F(MirelleTest, DamagedLibrariesAreRefusedAndChangeNothing) {
  MakeLibrary();
  std::string good = dir_ + "/good.slb";
  FileAnswer(good);
  frmMain->SaveLibraryClick(nullptr);
  std::string bytes = ReadFile(good);
  std::mt19937 random(32);
  int refused = 0;
  for (int i = 0; i < 300; ++i) {
    std::string bad = bytes;
    if (i % 2) bad.resize(random() % bad.size());
    else
      for (int k = 0; k < 3; ++k) bad[random() % bad.size()] ^= char(1 + random() % 255);
    std::string file = dir_ + "/bad.slb";
    WriteFile(file, bad);
    int boxes = Boxes();
    FileAnswer(file);
    frmMain->OpenLibraryClick(nullptr);
    if (Boxes() > boxes) {
      ++refused;
      // Refused: the library and the tree as before.
      ASSERT_EQ(frmMain->RootNode->GetText(), "Shapes") << i;
      ASSERT_EQ(frmMain->SL->VertexStyles.size(), 1u) << i;
      ASSERT_EQ(frmMain->VertexNode->GetCount(), 1) << i;
    } else {
      // A change that still reads: open the good file again for the next round.
      FileAnswer(good);
      frmMain->OpenLibraryClick(nullptr);
    }
  }
  EXPECT_GT(refused, 100);
}

TEST_F(MirelleTest, FailedSaveKeepsTheFileAndTheChangedFlag) {
  MakeLibrary();
  std::string file = dir_ + "/kept.slb";
  FileAnswer(file);
  frmMain->SaveLibraryClick(nullptr);
  std::string before = ReadFile(file);
  frmMain->edLibname->SetText("Other");
  frmMain->LibApplyClick(nullptr);
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);  // a read-only file is not overwritten
  int boxes = Boxes();
  FileAnswer(file);
  frmMain->SaveLibraryClick(nullptr);
  EXPECT_EQ(Boxes(), boxes + 1);
  EXPECT_EQ(ReadFile(file), before);
  EXPECT_TRUE(LibraryChanged);
}

// Resizing the preview vertex with the mouse and then applying keeps the preview's rectangle.
TEST_F(MirelleTest, ResizedPreviewKeepsItsRectangleAfterApply) {
  MakeLibrary();
  Select(frmMain->VertexNode->GetItem(0));
  ASSERT_NE(frmMain->PreviewVertex1, nullptr);
  TRect before = frmMain->PreviewVertex1->BoundsRect();
  HWND box = frmMain->QZB->GetHandle();
  // Select the vertex, then drag its bottom-right handle 30 pixels right and 20 down.
  D().Click(box, (before.left + before.right) / 2, (before.top + before.bottom) / 2);
  D().Drag(box, POINT{before.right, before.bottom}, POINT{before.right + 30, before.bottom + 20});
  D().RunUntilIdle();
  TRect resized = frmMain->PreviewVertex1->BoundsRect();
  ASSERT_NE(resized.right, before.right) << "the drag resized the preview";
  frmMain->pcVS->SetActivePage(frmMain->tsDrawItems);
  frmMain->cbItems[0]->SetItemIndex(-1);
  win::PushMessageBoxAnswer(IDNO);
  frmMain->VSApplyClick(nullptr);
  ASSERT_NE(frmMain->PreviewVertex1, nullptr);
  TRect after = frmMain->PreviewVertex1->BoundsRect();
  EXPECT_EQ(after.left, resized.left);
  EXPECT_EQ(after.top, resized.top);
  EXPECT_EQ(after.right, resized.right);
  EXPECT_EQ(after.bottom, resized.bottom);
}

// Choosing a font the printer does not draw gives the notice; the sample takes the font.
TEST_F(MirelleTest, FontCheckAgainstThePrinter) {
  MakeLibrary();
  Select(frmMain->VertexNode->GetItem(0));
  frmMain->pnlDAFont->GetFont()->SetName("MS Sans Serif");
  int boxes = Boxes();
  frmMain->FontSelectClick(nullptr);
  EXPECT_EQ(Boxes(), boxes + 1);
  EXPECT_EQ(LastBox(), "Your current printer is not capable of printing MS Sans Serif");
  frmMain->pnlDAFont->GetFont()->SetName("Arial");
  frmMain->FontSelectClick(nullptr);
  EXPECT_EQ(Boxes(), boxes + 1);
  EXPECT_EQ(frmMain->pnlDAFont->GetFont()->GetName(), "Arial");
}

// Screenshots of the main window's pages and of each dialog, kept in the build's test-output
// folder (mirelle-shots) for a look, with probes of what they show.
TEST_F(MirelleTest, ScreenshotsOfThePagesAndDialogs) {
  std::string shots = testing_support::TestOutputDir("mirelle-shots");
  std::filesystem::create_directories(shots);
  MakeLibrary();
  Select(frmMain->VertexNode->GetItem(0));
  ASSERT_TRUE(D().SaveWindowPng(frmMain->GetHandle(), shots + "/vertex.png"));
  // The preview shows the data item by its field name: the text is drawn inside the vertex.
  ASSERT_NE(frmMain->PreviewVertex1, nullptr);
  // The toolbar: a button's picture area is plain face until hovered (none of them has a
  // picture but New Library), and the caption band starts with the gradient's first level.
  auto* kv = dynamic_cast<TkvForm*>(frmMain->FindComponent("kvForm1"));
  ASSERT_NE(kv, nullptr);
  RECT wr;
  GetWindowRect(frmMain->GetHandle(), &wr);
  int x = kv->FrameX() + 40, y = kv->FrameY() + 1;
  COLORREF band = D().ScreenPixel(wr.left + x, wr.top + y);
  bool found = false;
  for (int level = 0; level < kv->Gradient(true)->GetColorLevels() && !found; ++level)
    found = band == ColorToRGB(kv->Gradient(true)->GetLevelColor(level));
  EXPECT_TRUE(found) << "the caption pixel is one of the gradient's bands";
  Select(frmMain->EdgeNode->GetItem(0));
  ASSERT_TRUE(D().SaveWindowPng(frmMain->GetHandle(), shots + "/edge.png"));
  EXPECT_NE(frmMain->PreviewEdge, nullptr);
  // The dialogs, each shown and captured by a script, then closed.
  for (TForm* dialog : std::initializer_list<TForm*>{frmPen, frmBrush, InputDlg, frmGenerate, frmProperties}) {
    std::string name = dialog->GetName();
    WhenIdle([this, dialog, shots, name] {
      D().RunUntilIdle();
      D().SaveWindowPng(dialog->GetHandle(), shots + "/" + name + ".png");
      dialog->SetModalResult(mrCancel);
    });
    dialog->ShowModal();
    EXPECT_TRUE(std::filesystem::exists(shots + "/" + name + ".png")) << name;
  }
}

}  // namespace
