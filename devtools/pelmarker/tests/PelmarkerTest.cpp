// Pelmarker as a person uses it, headless: images opened from the command line and the Open
// dialog, the tree and list against llvm-readobj, the hex view against od, Save Resource,
// Dump All under every option pair, the options file, the splitter drag; and the hex view's
// own layout, scrolling and keys.
#include <pelmarker/PelmarkerForm.h>

#include <hexdump/HexDump.h>
#include <hexdump/SplitControl.h>

#include <gdi/Graphic.h>
#include <gifwriter/GifMaker.h>
#include <resimage/ExeImage.h>
#include <rtl/IniFiles.h>
#include <rtl/Streams.h>
#include <testing/DialogRules.h>
#include <testing/FormTest.h>
#include <testing/Required.h>
#include <testing/TestOutput.h>
#include <vcl/ComCtrls.h>
#include <vcl/Dialogs.h>
#include <vcl/Notebook.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>
#include <win/Input.h>
#include <win/Paint.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::RunCommand;

namespace {

const std::string kPe = std::string(PROJECT_SOURCE_DIR) + "/devtools/tests/data/pe/";
const std::string kReal = std::string(PROJECT_SOURCE_DIR) + "/data/devtools/";

class Pelmarker : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    TPelmarkerForm::ProgramFolder() = Root() + "/prog/";
    fs::create_directories(Root() + "/prog");
    TPelmarkerForm::RegisterFormClasses();
    Application->SetTitle("Pelview");
    Application->CreateForm(&PelmarkerForm);
    Application->CreateForm(&ExportOptionsDlg);
    form = PelmarkerForm;
    form->Show();
    D().RunUntilIdle();
    vcl::dialogs::SetDialogHook([this](TCustomForm* dialog) {
      dialogs.push_back(dialog->GetCaption());
      if (answer) {
        auto script = answer;
        WhenIdle([script, dialog] { script(dialog); });
      }
    });
  }
  void TearDown() override {
    vcl::dialogs::SetDialogHook(nullptr);
    FormTest::TearDown();
    fs::current_path(cwd);  // the file dialogs change it to the test's folder
  }
  std::string cwd = fs::current_path();
  // Selects the tree node whose path of texts is given.
  TTreeNode* Node(const std::vector<std::string>& path) {
    TTreeNode* node = nullptr;
    for (const std::string& text : path) {
      TTreeNode* child = node ? node->GetFirstChild() : form->TreeView->GetItems()->GetFirstNode();
      while (child && child->GetText() != text) child = child->GetNextSibling();
      if (!child) return nullptr;
      node = child;
    }
    return node;
  }
  void Select(const std::vector<std::string>& path) {
    TTreeNode* node = Node(path);
    ASSERT_NE(node, nullptr) << path.back();
    form->TreeView->SetSelected(node);
  }
  std::string Panel(int i) { return form->StatusBar->GetPanels()->GetItem(i)->GetText(); }

  TPelmarkerForm* form = nullptr;
  std::vector<std::string> dialogs;
  std::function<void(TCustomForm*)> answer;
};

// The types and data items llvm-readobj lists: type key -> (RVA, size) of each name's first
// language.
std::map<std::string, std::set<std::pair<unsigned, unsigned>>> OracleTypes(const std::string& file) {
  std::map<std::string, std::set<std::pair<unsigned, unsigned>>> out;
  std::istringstream in(RunCommand(testing_support::LlvmTool("llvm-readobj") + " --coff-resources '" + file + "' 2>/dev/null"));
  std::string line, type;
  bool taken = true;
  unsigned rva = 0;
  while (std::getline(in, line)) {
    std::string t = line.substr(std::min(line.size(), line.find_first_not_of(' ')));
    if (t.rfind("Type: ", 0) == 0) {
      std::string name = t.substr(6, t.find(" [") - 6);
      auto id = name.find("(ID ");
      if (id != std::string::npos) name = ResourceTypeName(std::stoi(name.substr(id + 4)));
      else if (name.rfind("ID ", 0) == 0) name = ResourceTypeName(std::stoi(name.substr(3)));
      type = name;
    } else if (t.rfind("Name: ", 0) == 0) {
      taken = false;
    } else if (t.rfind("DataRVA: ", 0) == 0) {
      rva = unsigned(std::stoul(t.substr(9), nullptr, 16));
    } else if (t.rfind("DataSize: ", 0) == 0 && !taken) {
      out[type].insert({rva, unsigned(std::stoul(t.substr(10)))});
      taken = true;
    }
  }
  return out;
}

TEST_F(Pelmarker, TreeAndListEqualLlvmReadobj) {
  ASSERT_TRUE(testing_support::LlvmToolInstalled("llvm-readobj"));
  for (const std::string& file : {kPe + "res32.dll", kPe + "res64.dll", kReal + "nsis/InstallOptions.dll",
                                  kReal + "nsis/LangDLL.dll", kReal + "nsis/StartMenu.dll", kReal + "nsis/nsDialogs.dll"}) {
    SCOPED_TRACE(file);
    form->OpenFile(file);
    auto oracle = OracleTypes(file);
    std::string lower = file;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(form->GetCaption(), "Pelview - " + lower);
    // Every type of the oracle has a root node, except the hidden icon and cursor images.
    std::set<std::string> roots;
    for (TTreeNode* n = form->TreeView->GetItems()->GetFirstNode(); n; n = n->GetNextSibling()) roots.insert(n->GetText());
    for (const auto& [type, items] : oracle) {
      if (type == "IconEntry" || type == "CursorEntry") continue;
      EXPECT_TRUE(roots.count(type)) << type;
      if (type == "Icon" || type == "Cursor") continue;  // groups: their rows are lists
      Select({type});
      std::set<std::pair<unsigned, unsigned>> rows;
      for (int i = 0; i < form->ListView->GetItems()->GetCount(); ++i) {
        TListItem* li = form->ListView->GetItems()->GetItem(i);
        rows.insert({unsigned(std::stoul(li->GetSubItems()->GetStrings(0), nullptr, 16)),
                     unsigned(std::stoul(li->GetSubItems()->GetStrings(1), nullptr, 16))});
      }
      EXPECT_EQ(rows, items) << type;
      EXPECT_EQ(Panel(0), " " + std::to_string(items.size()) + " object(s)");
      EXPECT_EQ(form->CaptionPanel->GetCaption(), " " + type);
    }
    EXPECT_EQ(roots.size() - oracle.size() + (oracle.count("IconEntry") + oracle.count("CursorEntry")), 0u);
  }
}

// The images of a group icon or cursor are icon and cursor images: the list shows them with
// the image symbol (not the one of other resources), and selecting one shows it as a picture,
// not as a hex dump.
TEST_F(Pelmarker, ImagesOfGroupIconsAndCursorsShowAsPictures) {
  form->OpenFile(kPe + "res32.dll");
  struct Case {
    std::vector<std::string> group;
    int symbol;
    const char* typeName;
    int width;
  };
  const Case cases[] = {{{"Icon", "1"}, 3, "IconEntry", 32}, {{"Icon", "MAINICON"}, 3, "IconEntry", 16},
                        {{"Cursor"}, 4, "CursorEntry", 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group.back());
    TTreeNode* group = Node(c.group);
    ASSERT_NE(group, nullptr);
    if (c.group.size() == 1) group = group->GetFirstChild();  // the first group cursor
    form->TreeView->SetSelected(group);
    ASSERT_EQ(form->Notebook->GetPageIndex(), 0);
    ASSERT_GT(form->ListView->GetItems()->GetCount(), 0);
    for (int i = 0; i < form->ListView->GetItems()->GetCount(); ++i)
      EXPECT_EQ(form->ListView->GetItems()->GetItem(i)->GetImageIndex(), c.symbol) << i;
    TTreeNode* image = group->GetFirstChild();
    form->TreeView->SetSelected(image);
    EXPECT_EQ(form->Notebook->GetPageIndex(), 1);
    EXPECT_NE(dynamic_cast<TIcon*>(form->PictureView->GetPicture()->GetGraphic()), nullptr);
    EXPECT_EQ(form->PictureView->GetPicture()->GetWidth(), c.width);
    EXPECT_EQ(form->CaptionPanel->GetCaption(), std::string(" ") + c.typeName + ": " + image->GetText());
  }
}

TEST_F(Pelmarker, DataItemsShowAsPictureTextOrHexLinesEqualToOd) {
  form->OpenFile(kPe + "res32.dll");
  Select({"Bitmap"});
  TTreeNode* first = Node({"Bitmap"})->GetFirstChild();
  form->TreeView->SetSelected(first);
  EXPECT_EQ(form->Notebook->GetPageIndex(), 1);
  EXPECT_NE(form->PictureView->GetPicture()->GetGraphic(), nullptr);
  EXPECT_EQ(form->CaptionPanel->GetCaption(), " Bitmap: " + first->GetText());
  EXPECT_EQ(Panel(0), "");
  EXPECT_EQ(Panel(1).rfind(" Offset: ", 0), 0u);
  // On screen: the picture in the middle of its page, the tree's yellow folders on the left.
  D().RunUntilIdle();
  ASSERT_TRUE(D().SaveWindowPng(form->GetHandle(), testing_support::TestOutputPath("pelmarker_picture.png")));
  TPoint mid = form->PictureView->ClientToScreen(TPoint{form->PictureView->GetWidth() / 2, form->PictureView->GetHeight() / 2});
  TPoint origin = form->GetClientOrigin();
  int drawn = 0;
  for (int dx = -8; dx < 8; ++dx)
    for (int dy = -8; dy < 8; ++dy)
      drawn += D().ClientPixel(form->GetHandle(), mid.x - origin.x + dx, mid.y - origin.y + dy) != RGB(192, 192, 192);
  EXPECT_GT(drawn, 100);
  int yellow = 0;
  for (int x = 0; x < form->TreeView->GetWidth(); ++x)
    for (int y = 0; y < 60; ++y) yellow += D().ClientPixel(form->TreeView->GetHandle(), x, y) == RGB(255, 255, 0);
  EXPECT_GT(yellow, 50);

  form->TreeView->SetSelected(Node({"String"})->GetFirstChild());
  EXPECT_EQ(form->Notebook->GetPageIndex(), 2);
  EXPECT_GT(form->TextView->GetLines()->GetCount(), 0);

  // RCData 101 in the hex view: its lines against od over the same bytes.
  Select({"RCData", "101"});
  ASSERT_EQ(form->Notebook->GetPageIndex(), 3);
  THexDump* hex = form->HexView;
  auto* item = static_cast<TResourceItem*>(Node({"RCData", "101"})->GetData());
  std::vector<Byte> bytes = item->GetDataBytes();
  ASSERT_EQ(hex->GetDataSize(), bytes.size());
  std::string od = RunCommand("od -A x -t x1 -v -w" + std::to_string(hex->GetBytesPerLine()) + " '" + kPe + "raw.bin'");
  std::istringstream in(od);
  std::string line;
  int n = 0;
  while (std::getline(in, line) && n < hex->GetLineCount()) {
    std::istringstream words(line);
    std::string offset, byte, ours;
    words >> offset;
    while (words >> byte) ours += (ours.empty() ? "" : "\t") + byte;
    for (char& c : ours) c = char(std::toupper(static_cast<unsigned char>(c)));
    std::string text = hex->LineText(n);
    char address[16];
    std::snprintf(address, sizeof address, "%08X:", unsigned(std::stoul(offset, nullptr, 16)));
    EXPECT_EQ(text.substr(0, 9), address) << "the address column shows the offset within the resource";
    EXPECT_EQ(text.substr(9, ours.size()), ours) << n;
    ++n;
  }
  EXPECT_EQ(n, hex->GetLineCount());
  D().RunUntilIdle();
  ASSERT_TRUE(D().SaveWindowPng(form->GetHandle(), testing_support::TestOutputPath("pelmarker_hex.png")));
  int ink = 0;
  for (int x = 0; x < hex->GetClientWidth(); ++x)
    for (int y = 0; y < hex->GetLineHeight(); ++y) ink += D().ClientPixel(hex->GetHandle(), x, y) == RGB(0, 0, 0);
  EXPECT_GT(ink, 100) << "the first line's address, bytes and characters";
  EXPECT_EQ(ReadFile(kPe + "raw.bin"), std::string(bytes.begin(), bytes.end()));
}

TEST_F(Pelmarker, SaveResourceWritesSaveDataAndRefusesWithoutAnItem) {
  form->OpenFile(kPe + "res32.dll");
  Select({"Bitmap"});
  EXPECT_THROW(form->SaveResourceClick(nullptr), Exception);  // a list, and no list row chosen
  TTreeNode* node = Node({"Bitmap"})->GetFirstChild();
  form->TreeView->SetSelected(node);
  std::string out = Root() + "/saved.bmp";
  answer = [&](TCustomForm* f) {
    dynamic_cast<TEdit*>(f->FindComponent("FileNameEdit"))->SetText(out);
    D().Key(VK_RETURN);
  };
  form->SaveResourceClick(nullptr);
  auto* item = static_cast<TResourceItem*>(node->GetData());
  TMemoryStream expected;
  item->SaveData(&expected);
  EXPECT_EQ(ReadFile(out), std::string(static_cast<const char*>(expected.GetMemory()), expected.GetSize()));
  EXPECT_EQ(form->SaveDialog->GetFilterIndex(), 2) << "bitmaps";
  ASSERT_TRUE(testing_support::ToolInstalled("bmptopnm", "netpbm"));
  int status = -1;
  RunCommand("bmptopnm '" + out + "' >/dev/null 2>&1", &status);
  EXPECT_EQ(status, 0);
}

// A program installed in a folder nobody can write to still dumps: the export folder is the
// program's folder under the settings root.
TEST_F(Pelmarker, DumpAllOfAProgramInAReadOnlyFolderGoesToTheSettingsRoot) {
  TPelmarkerForm::ProgramFolder() = "/proc/self/";  // a folder in which nobody can make a file
  form->OpenFile(kPe + "res32.dll");
  const std::string folder = std::string(std::getenv("COLLECTION_SETTINGS_ROOT")) + "/programs/Pelmarker/res32_dll/";
  EXPECT_EQ(form->GetExportFolder(), folder);
  ExportOptionsDlg->SetOptions(TExportOptions{1, 1});
  form->DumpAllClick(nullptr);
  EXPECT_EQ(form->CaptionPanel->GetCaption(), "SUCCESS! Resources Exported to " + folder);
  EXPECT_EQ(ReadFile(folder + "RCData/101.RCD"), ReadFile(kPe + "raw.bin"));
  EXPECT_EQ(ReadFile(folder + "BMPS/3.bmp"), ReadFile(kPe + "used.bmp"));
}

TEST_F(Pelmarker, DumpAllUnderEveryOptionPair) {
  ASSERT_TRUE(testing_support::ToolInstalled("icotool", "icoutils"));
  ASSERT_TRUE(testing_support::ToolInstalled("giftopnm", "netpbm"));
  form->OpenFile(kPe + "res32.dll");
  EXPECT_EQ(form->GetExportFolder(), Root() + "/prog/res32_dll/");
  for (int bmp : {1, 2})
    for (int ico : {1, 2, 3}) {
      SCOPED_TRACE(std::to_string(bmp) + "/" + std::to_string(ico));
      fs::remove_all(Root() + "/prog/res32_dll");
      ExportOptionsDlg->SetOptions(TExportOptions{bmp, ico});
      std::string folder = form->GetExportFolder();
      int status = -1;
      if (bmp == 2) {
        // The true-colour bitmap cannot be a GIF: the dump stops at it with the writer's error,
        // after the palette bitmap before it.
        EXPECT_THROW(form->DumpAllClick(nullptr), TgdImageGifException);
        std::string a = RunCommand("giftopnm '" + folder + "BMPS/3.gif' | pnmtoplainpnm");
        std::string b = RunCommand("bmptopnm '" + kPe + "used.bmp' 2>/dev/null | pnmtoplainpnm");
        EXPECT_FALSE(a.empty());
        EXPECT_EQ(a, b) << "the GIF shows the bitmap's pixels";
        continue;
      }
      form->DumpAllClick(nullptr);
      EXPECT_EQ(form->CaptionPanel->GetCaption(), "SUCCESS! Resources Exported to " + folder);
      EXPECT_EQ(ReadFile(folder + "RCData/101.RCD"), ReadFile(kPe + "raw.bin"));
      EXPECT_TRUE(fs::exists(folder + "Version/1.Ver"));
      EXPECT_EQ(ReadFile(folder + "BMPS/3.bmp"), ReadFile(kPe + "used.bmp"));
      const char* ext = ico == 1 ? "ico" : ico == 2 ? "bmp" : "gif";
      std::string icon = folder + "ICONS/21." + ext;
      ASSERT_TRUE(fs::exists(icon)) << icon;
      if (ico == 1) RunCommand("icotool -l '" + icon + "' >/dev/null 2>&1", &status);
      else if (ico == 2) RunCommand("bmptopnm '" + icon + "' >/dev/null 2>&1", &status);
      else RunCommand("giftopnm '" + icon + "' >/dev/null 2>&1", &status);
      EXPECT_EQ(status, 0) << icon;
    }
}

// Dump All selects every node of the tree in turn, in tree order, and the views follow it.
TEST_F(Pelmarker, DumpAllSelectsEachNodeAsItGoes) {
  form->OpenFile(kPe + "res32.dll");
  ExportOptionsDlg->SetOptions(TExportOptions{1, 1});
  struct Recorder : TObject {
    TPelmarkerForm* form;
    std::vector<int> seen;
    void Changed(TObject* sender, TTreeNode* node) {
      if (node) seen.push_back(node->GetAbsoluteIndex());
      form->TreeViewChange(sender, node);
    }
  } recorder;
  recorder.form = form;
  form->TreeView->OnChange = TTVChangedEvent(&recorder, &Recorder::Changed);
  form->DumpAllClick(nullptr);
  form->TreeView->OnChange = TTVChangedEvent(form, &TPelmarkerForm::TreeViewChange);
  const int count = form->TreeView->GetItems()->GetCount();
  std::vector<int> expected;
  for (int i = 1; i < count; ++i) expected.push_back(i);  // node 0 was selected on opening
  EXPECT_EQ(recorder.seen, expected);
  ASSERT_NE(form->TreeView->GetSelected(), nullptr);
  EXPECT_EQ(form->TreeView->GetSelected()->GetAbsoluteIndex(), count - 1);
}

TEST_F(Pelmarker, OptionsFileIsReadAtFirstShowingAndWrittenEvenOnCancel) {
  {
    TIniFile ini("pelmarker.ini");
    ini.WriteInteger("Options", "BMP", 2);
    ini.WriteInteger("Options", "ICO", 2);
  }
  // A fresh window reads the file at its first showing.
  Screen->GetCustomForms(0)->Free();
  while (Screen->GetCustomFormCount() > 0) Screen->GetCustomForms(0)->Free();
  Application->CreateForm(&PelmarkerForm);
  Application->CreateForm(&ExportOptionsDlg);
  form = PelmarkerForm;
  form->Show();
  EXPECT_EQ(ExportOptionsDlg->BitmapsGroup->GetItemIndex(), 1);
  EXPECT_EQ(ExportOptionsDlg->IconsGroup->GetItemIndex(), 1);
  for (const char* button : {"OK", "Cancel"}) {
    SCOPED_TRACE(button);
    int pick = std::string(button) == "OK" ? 2 : 0;
    answer = [&, button, pick](TCustomForm* f) {
      ExportOptionsDlg->IconsGroup->SetItemIndex(pick);
      ClickOn(dynamic_cast<TControl*>(f->FindComponent(button)));
    };
    dialogs.clear();
    WhenIdle([&, button, pick] {
      ExportOptionsDlg->IconsGroup->SetItemIndex(pick);
      ClickOn(dynamic_cast<TControl*>(ExportOptionsDlg->FindComponent(button)));
    });
    form->OptionsClick(nullptr);
    TIniFile ini("pelmarker.ini");
    EXPECT_EQ(ini.ReadInteger("Options", "ICO", 0), pick + 1);
    EXPECT_EQ(ini.ReadInteger("Options", "BMP", 0), 2);
  }
}

// The main window's and the export options' accelerators lead to one control each; Escape
// leaves the export options as Cancel does.
TEST_F(Pelmarker, UniqueAcceleratorsAndEscapeCancelsTheExportOptions) {
  EXPECT_EQ(testing_support::DuplicateAccelerators(form), "");
  EXPECT_EQ(testing_support::CutCaptions(form), "");
  std::string duplicates = "(not shown)";
  TModalResult byEscape = mrNone;
  WhenIdle([&] {
    duplicates = testing_support::DuplicateAccelerators(ExportOptionsDlg) + testing_support::CutCaptions(ExportOptionsDlg);
    EXPECT_FALSE(testing_support::CloseOrCancelButtons(ExportOptionsDlg).empty());
    D().Key(VK_ESCAPE);
    // Read at once: a headless modal loop left with nothing to do ends as Cancel too.
    byEscape = ExportOptionsDlg->GetModalResult();
  });
  form->OptionsClick(nullptr);
  EXPECT_EQ(duplicates, "");
  EXPECT_EQ(byEscape, mrCancel);
}

TEST_F(Pelmarker, OpeningABadFileKeepsTheOldImageAndAnotherEmptiesTheViewsFirst) {
  form->OpenFile(kPe + "res32.dll");
  Select({"RCData", "101"});
  TExeImage* before = form->GetImage();
  std::string bad = Root() + "/cut.dll";
  std::string data = ReadFile(kPe + "res64.dll");
  testing_support::WriteFile(bad, data.substr(0, 300));
  EXPECT_THROW(form->OpenFile(bad), EExeError);
  EXPECT_EQ(form->GetImage(), before);
  // An image without resources is refused the same way.
  EXPECT_THROW(form->OpenFile(kReal + "perf/pe-file.exe"), EExeError);
  EXPECT_EQ(form->GetImage(), before);
  EXPECT_EQ(form->HexView->GetLineCount(), (int)(form->HexView->GetDataSize() + form->HexView->GetBytesPerLine() - 1) /
                                               form->HexView->GetBytesPerLine());
  // Another image: the hex view lets go of the old mapping before it is unmapped.
  form->OpenFile(kPe + "res64.dll");
  EXPECT_NE(form->GetImage(), before);
  EXPECT_EQ(form->HexView->GetDataAddress(), nullptr);
  form->HexView->Repaint();
}

TEST_F(Pelmarker, TheSplitterDragResizesTheTreePanelAndACaptureLossEndsIt) {
  form->OpenFile(kPe + "res32.dll");
  TPanel* split = form->SplitterPanel;
  int before = form->TreePanel->GetWidth();
  TPoint start = split->ClientToScreen(TPoint{1, 100});
  D().MoveTo(start.x, start.y);
  D().ButtonDown();
  EXPECT_TRUE(form->Splitter->Sizing());
  D().MoveTo(start.x + 60, start.y);
  D().MoveTo(start.x + 60, start.y);
  D().ButtonUp();
  EXPECT_FALSE(form->Splitter->Sizing());
  // The line starts at the press (one pixel into the splitter) and moved 60 pixels.
  EXPECT_EQ(form->TreePanel->GetWidth(), before + 61);
  // A drag far to the right stays within the window.
  start = split->ClientToScreen(TPoint{1, 100});
  D().MoveTo(start.x, start.y);
  D().ButtonDown();
  D().MoveTo(start.x + 2000, start.y);
  D().MoveTo(start.x + 2000, start.y);
  D().ButtonUp();
  EXPECT_LE(form->TreePanel->GetWidth() + split->GetWidth(), form->GetClientWidth());
  // The capture taken away mid-drag ends it; the window paints again.
  start = split->ClientToScreen(TPoint{1, 100});
  D().MoveTo(start.x, start.y);
  D().ButtonDown();
  D().MoveTo(start.x - 30, start.y);
  ReleaseCapture();
  D().RunUntilIdle();
  EXPECT_FALSE(form->Splitter->Sizing());
  form->Invalidate();
  D().RunUntilIdle();
}

// ---- The hex view alone ---------------------------------------------------------------------
class HexView : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    host = NewForm(500, 400);
    hex = Add<THexDump>(host, 0, 0, 300, 200);
    host->Show();
    D().RunUntilIdle();
  }
  void SetData(const std::vector<Byte>& bytes) {
    data = bytes;
    hex->SetDataAddress(data.empty() ? nullptr : data.data());
    hex->SetDataSize(std::uint32_t(data.size()));
  }
  void Scroll(int code, int pos = 0) { SendMessage(hex->GetHandle(), WM_VSCROLL, MAKEWPARAM(code, pos), 0); }
  TForm* host = nullptr;
  THexDump* hex = nullptr;
  std::vector<Byte> data;
};

TEST_F(HexView, LayoutFollowsTheWidthAndTheSize) {
  EXPECT_EQ(hex->GetBorder(), bsSingle);
  EXPECT_EQ(hex->GetColor(), clWhite);
  EXPECT_TRUE(hex->GetShowAddress());
  EXPECT_TRUE(hex->GetShowCharacters());
  EXPECT_EQ(SendMessage(hex->GetHandle(), WM_GETDLGCODE, 0, 0), LRESULT(DLGC_WANTARROWS));
  // 100 columns wide with both columns: (100 - 10) / 4 = 22, kept at 16.
  int border = hex->GetWidth() - hex->GetClientWidth();
  hex->SetWidth(100 * hex->GetColumnWidth() + border);
  EXPECT_EQ(hex->GetBytesPerLine(), 16);
  SetData(std::vector<Byte>(33, 0x41));
  EXPECT_EQ(hex->GetLineCount(), 3);
  EXPECT_EQ(hex->LineText(2), "00000020:41A");
  EXPECT_EQ(hex->LineText(3), "");
  // Narrow: no characters gives /3, and at least one byte a line.
  hex->SetShowCharacters(false);
  hex->SetWidth(40 * hex->GetColumnWidth() + border);
  EXPECT_EQ(hex->GetBytesPerLine(), 10);
  hex->SetWidth(5 * hex->GetColumnWidth() + border);
  EXPECT_EQ(hex->GetBytesPerLine(), 1);
  EXPECT_EQ(hex->GetLineCount(), 33);
}

TEST_F(HexView, ScrollingAndKeysStayWithinTheLines) {
  std::vector<Byte> bytes(16 * 100);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = Byte(i);
  SetData(bytes);
  int lines = hex->GetLineCount();
  ASSERT_GT(lines, hex->GetVisibleLines());
  Scroll(SB_THUMBPOSITION, 30000);
  EXPECT_EQ(hex->GetTopLine(), lines - 1) << "the thumb beyond the end stops at the last line";
  Scroll(SB_PAGEUP);
  EXPECT_EQ(hex->GetTopLine(), lines - 1 - (hex->GetVisibleLines() - 1));
  Scroll(SB_THUMBPOSITION, 0);
  Scroll(SB_LINEUP);
  EXPECT_EQ(hex->GetTopLine(), 0);
  // Keys move the current line and keep it in view.
  hex->SetFocus();
  D().Key(VK_END);
  EXPECT_EQ(hex->GetCurrentLine(), lines - 1);
  EXPECT_EQ(hex->GetTopLine(), lines - 1 - hex->GetVisibleLines() + 2);
  D().Key(VK_HOME);
  EXPECT_EQ(hex->GetCurrentLine(), 0);
  EXPECT_EQ(hex->GetTopLine(), 0);
  D().Key(VK_DOWN);
  D().Key(VK_NEXT);
  EXPECT_EQ(hex->GetCurrentLine(), 1 + hex->GetVisibleLines());
  D().Key(VK_UP);
  EXPECT_EQ(hex->GetCurrentLine(), hex->GetVisibleLines());
  // A click makes the clicked line current.
  Scroll(SB_THUMBPOSITION, 0);
  ClickOn(hex, 20, hex->GetLineHeight() * 3 + 1);
  EXPECT_EQ(hex->GetCurrentLine(), 3);
}

// 64,000 lines: dragging the thumb near the bottom of the bar reaches lines far past 32,767
// (the scroll message's 16-bit position alone would give a line near 0 or a negative one).
TEST_F(HexView, TheThumbReachesLinesPast32767) {
  SetData(std::vector<Byte>(std::size_t(64000) * std::size_t(hex->GetBytesPerLine()), 0x5A));
  ASSERT_EQ(hex->GetLineCount(), 64000);
  RECT window{}, client{};
  GetWindowRect(hex->GetHandle(), &window);
  POINT origin{0, 0};
  ClientToScreen(hex->GetHandle(), &origin);
  GetClientRect(hex->GetHandle(), &client);
  // The bar lies right of the client area; its thumb starts just below the up arrow.
  int barX = origin.x + client.right + GetSystemMetrics(SM_CXVSCROLL) / 2;
  int arrow = GetSystemMetrics(SM_CYVSCROLL);
  POINT thumb{barX, origin.y + arrow + 3};
  POINT nearBottom{barX, origin.y + client.bottom - arrow - 6};
  D().Drag(thumb, nearBottom, VK_LBUTTON, 8);
  D().RunUntilIdle();
  ASSERT_TRUE(D().SaveWindowPng(host->GetHandle(), testing_support::TestOutputPath("hexview_thumb_past_32767.png")));
  EXPECT_GT(hex->GetTopLine(), 50000);
  EXPECT_LE(hex->GetTopLine(), 63999);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS;
  GetScrollInfo(hex->GetHandle(), SB_VERT, &info);
  EXPECT_EQ(info.nPos, hex->GetTopLine());
}

TEST_F(HexView, EmptyDataReadsNothingAndStaysAtLineZero) {
  std::vector<Byte> one{1};
  hex->SetDataAddress(one.data());
  hex->SetDataSize(0);
  EXPECT_EQ(hex->GetLineCount(), 0);
  hex->SetFocus();
  for (int key : {VK_END, VK_NEXT, VK_DOWN, VK_UP, VK_PRIOR, VK_HOME}) {
    D().Key(key);
    EXPECT_EQ(hex->GetCurrentLine(), 0);
    EXPECT_EQ(hex->GetTopLine(), 0);
  }
  Scroll(SB_THUMBPOSITION, 5);
  Scroll(SB_LINEDOWN);
  EXPECT_EQ(hex->GetTopLine(), 0);
  hex->Repaint();
  EXPECT_EQ(hex->LineText(0), "");
  // Without an address the keys do nothing.
  SetData(std::vector<Byte>(500, 7));
  hex->SetDataAddress(nullptr);
  D().Key(VK_END);
  EXPECT_EQ(hex->GetCurrentLine(), 0);
}

TEST_F(HexView, AOneLineScrollInvalidatesOneLine) {
  SetData(std::vector<Byte>(16 * 200, 0x55));
  hex->Repaint();
  D().RunUntilIdle();
  Scroll(SB_LINEDOWN);
  RECT r{};
  ASSERT_TRUE(GetUpdateRect(hex->GetHandle(), &r, FALSE));
  EXPECT_EQ(r.bottom - r.top, hex->GetLineHeight()) << "only the line that came into view";
  D().RunUntilIdle();
  Scroll(SB_PAGEDOWN);
  ASSERT_TRUE(GetUpdateRect(hex->GetHandle(), &r, FALSE));
  EXPECT_EQ(r.bottom - r.top, hex->GetClientHeight());
  D().RunUntilIdle();
  // The painted page shows the digits of the data in the hex colour.
  hex->SetHexDataColor(clRed);
  D().RunUntilIdle();
  int red = 0;
  for (int x = 0; x < hex->GetClientWidth(); ++x)
    for (int y = 0; y < hex->GetLineHeight(); ++y) red += D().ClientPixel(hex->GetHandle(), x, y) == RGB(255, 0, 0);
  EXPECT_GT(red, 20);
}

}  // namespace
