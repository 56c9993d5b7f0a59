// The expert host: a project with its units on disk, editor buffers read and written through
// the interface objects (also from worker threads), and add-ins found through the Experts key.
#include <ide/ExpertHost.h>
#include <ide/ToolHelpers.h>
#include <rtl/Registry.h>
#include <rtl/Strings.h>
#include <testing/TempRoot.h>
#include <vcl/Forms.h>
#include <vcl/Menus.h>
#include <win/TestDriver.h>
#include <win/Window.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

// Fixture giving each test its own scratch folder, test driver and small project on disk. The host
// itself is not made here but by the first call of Host(), so a test can prepare files before it
// exists.
class ExpertHostTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = std::make_unique<testing_support::TempRoot>("idexpert");
    driver_ = std::make_unique<win::TestDriver>();
    Application->Initialize();
    work_ = root_->Work();
    std::filesystem::create_directories(work_ + "/sub");
    // The three uses entries differ on purpose: Forms has no path, Main has a path and a form
    // name, and Utils has a comment before it and a backslash in its path.
    WriteFile(work_ + "/Project1.dpr",
              "program Project1;\r\n\r\nuses\r\n  Forms,\r\n  Main in 'Main.pas' {MainForm},\r\n"
              "  (* the helpers *) Utils in 'sub\\Utils.pas';\r\n\r\n{$R *.RES}\r\n\r\nbegin\r\nend.\r\n");
    WriteFile(work_ + "/Main.pas", "unit Main;\ninterface\nimplementation\nend.\n");  // LF only
    WriteFile(work_ + "/sub/Utils.pas", "unit Utils;\r\ninterface\r\nimplementation\r\nend.\r\n");
  }
  // Taken down in the reverse order of SetUp, so the host goes while the driver and the folder
  // still exist. The environment variable is cleared because it belongs to the process and would
  // make the add-in throw in later tests too.
  void TearDown() override {
    host_.reset();
    ::unsetenv("IDE_TEST_ADDIN_THROW");
    driver_.reset();
    root_.reset();
  }
  TIdeHost& Host() {
    if (!host_) host_ = std::make_unique<TIdeHost>(3);
    return *host_;
  }
  // The ASSERT inside leaves just this helper when the key cannot be opened; the calling test runs
  // on. The values are written in the order given, which is the order the error checks expect.
  void WriteExperts(const std::vector<std::pair<std::string, std::string>>& values) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Host().ExpertsKey(), true));
    for (const auto& [name, value] : values) reg.WriteString(name, value);
  }

  std::unique_ptr<testing_support::TempRoot> root_;
  std::unique_ptr<win::TestDriver> driver_;
  std::unique_ptr<TIdeHost> host_;
  std::string work_;
};

// Fetches at a growing offset until a fetch comes back short. A text whose length is a multiple of
// chunk needs one more fetch that returns 0: 45 bytes take 46 fetches at chunk 1, but 7 at chunk 7
// (six full, then 3 bytes). The chunk must be above 0, or the loop would not end.
std::string ReadAll(TIdeReader* reader, int chunk) {
  std::string text;
  std::vector<char> buffer(static_cast<std::size_t>(chunk));
  for (int offset = 0;;) {
    int n = reader->ReaderFetch(offset, buffer.data(), chunk);
    text.append(buffer.data(), static_cast<std::size_t>(n));
    offset += n;
    if (n < chunk) return text;
  }
}

// Callback for IdeWalkUnits: data is the caller's vector, passed through untyped. After the push
// the size is at least 1, so the result is False on the first call and the walk ends there.
bool CollectUnits(void* data, const std::string& file, const std::string& unit, const std::string& form) {
  auto* out = static_cast<std::vector<std::string>*>(data);
  out->push_back(unit + "|" + file + "|" + form);
  return out->size() < 1;  // stop after the first
}

TEST_F(ExpertHostTest, ProjectUnitsComeFromTheUsesClauseRelativeToTheProject) {
  ASSERT_TRUE(Host().LoadProject(work_ + "/Project1.dpr"));
  auto units = Host().ProjectUnits();
  // Two, not three: Forms stands in the uses clause without a path and is not counted as a unit of
  // the project.
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[0].UnitName, "Main");
  EXPECT_EQ(units[0].FileName, work_ + "/Main.pas");
  EXPECT_EQ(units[0].FormName, "MainForm");
  EXPECT_EQ(units[1].FileName, work_ + "/sub/Utils.pas");
  EXPECT_EQ(units[1].FormName, "");

  TIdeServices* services = Host().NewServices();
  EXPECT_EQ(services->IdeProjectName(), work_ + "/Project1.dpr");
  std::vector<std::string> seen;
  // The walk still returns True when the callback stopped it early; the single entry in seen shows
  // that Utils was not visited.
  EXPECT_TRUE(services->IdeWalkUnits(&CollectUnits, &seen));
  EXPECT_EQ(seen, (std::vector<std::string>{"Main|" + work_ + "/Main.pas|MainForm"}));  // False stopped it
  EXPECT_TRUE(services->IdeFileIsOpen(work_ + "/Project1.dpr"));
  EXPECT_TRUE(services->IdeShutProject());
  EXPECT_EQ(services->IdeProjectName(), "");
  EXPECT_FALSE(services->IdeFileIsOpen(work_ + "/Project1.dpr"));
  // A failed load returns False and leaves its cause as the last entry of Errors(), instead of
  // throwing.
  EXPECT_FALSE(services->IdeLoadProject(work_ + "/Missing.dpr"));
  EXPECT_EQ(Host().Errors().back(), "Cannot open project " + work_ + "/Missing.dpr");
  services->DropRef();
}

TEST_F(ExpertHostTest, BuffersAreReadAndWrittenThroughEditorObjects) {
  TIdeServices* services = Host().NewServices();
  ASSERT_TRUE(services->IdeLoadFile(work_ + "/Main.pas"));
  EXPECT_EQ(services->IdeActiveFile(), work_ + "/Main.pas");
  // A name with "." parts finds the same buffer.
  TIdeModule* module = services->IdeModuleOf(work_ + "/sub/../Main.pas");
  ASSERT_NE(module, nullptr);
  TIdeEditor* editor = module->ModuleEditor();
  ASSERT_NE(editor, nullptr);
  // The line break at the end of the last line does not open a fifth, empty line.
  EXPECT_EQ(editor->EditorLineCount(), 4);
  EXPECT_EQ(editor->EditorViewCount(), 1);
  TIdeReader* reader = editor->EditorReader();
  // The file has bare LF ends, yet the buffer serves CRLF. All offsets below count in this form,
  // 45 bytes in total.
  const std::string crlf = "unit Main;\r\ninterface\r\nimplementation\r\nend.\r\n";
  // Chunk 1 splits each CR LF pair over two fetches, 7 ends in the middle of lines, and 2048 takes
  // the whole text at once; the joined text must be the same.
  for (int chunk : {1, 7, 2048}) EXPECT_EQ(ReadAll(reader, chunk), crlf) << chunk;
  char b[4];
  // An offset before the start or exactly at the end yields 0 bytes, which is what lets ReadAll
  // stop.
  EXPECT_EQ(reader->ReaderFetch(-1, b, 4), 0);
  EXPECT_EQ(reader->ReaderFetch(static_cast<int>(crlf.size()), b, 4), 0);

  TIdeWriter* writer = editor->EditorWriter();
  // 12 is an offset in the old text, not a count of lines: "unit Main;" is 10 bytes and its CRLF
  // 2.
  EXPECT_TRUE(writer->WriterCopyTo(12));  // keep the first line
  EXPECT_TRUE(writer->WriterInsert("{ added }\r\n"));
  EXPECT_FALSE(writer->WriterCopyTo(3));   // never backwards
  EXPECT_FALSE(writer->WriterCopyTo(999)); // never beyond the text
  EXPECT_EQ(Host().BufferText(work_ + "/Main.pas"), crlf);  // nothing lands before the release
  // Releasing the writer is what applies the edit. The old text behind the last copied offset is
  // carried over by itself, so the lines from "interface" on survive although they were never
  // copied.
  writer->DropRef();
  const std::string edited = "unit Main;\r\n{ added }\r\ninterface\r\nimplementation\r\nend.\r\n";
  EXPECT_EQ(Host().BufferText(work_ + "/Main.pas"), edited);
  EXPECT_EQ(ReadAll(reader, 64), crlf);  // the older reader keeps its copy
  EXPECT_TRUE(Host().IsModified(work_ + "/Main.pas"));
  // The edit lives in the buffer alone until IdeStoreAll; the file still has its old text with LF
  // ends. Storing then writes the CRLF form.
  EXPECT_EQ(ReadFile(work_ + "/Main.pas"), "unit Main;\ninterface\nimplementation\nend.\n");
  EXPECT_TRUE(services->IdeStoreAll());
  EXPECT_EQ(ReadFile(work_ + "/Main.pas"), edited);
  EXPECT_FALSE(Host().IsModified(work_ + "/Main.pas"));

  // Views: caret and top-left, 1-based, the column clamped to 16 bits for version 3.
  TIdeView* view = editor->EditorView(0);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(editor->EditorView(1), nullptr);
  EXPECT_TRUE(view->ViewSetPosition(vpCursor, TIdeEditPos{5, 3}));
  EXPECT_TRUE(view->ViewSetPosition(vpTopLeft, TIdeEditPos{100000, 0}));
  EXPECT_FALSE(view->ViewSetPosition(7, TIdeEditPos{1, 1}));
  EXPECT_EQ(view->ViewGetPosition(vpCursor).Line, 3);
  EXPECT_EQ(view->ViewGetPosition(vpCursor).Col, 5);
  EXPECT_EQ(view->ViewGetPosition(vpTopLeft).Col, 32767);
  EXPECT_EQ(view->ViewGetPosition(vpTopLeft).Line, 1);

  // Closing the file leaves the objects harmless.
  EXPECT_TRUE(services->IdeShutFile(work_ + "/Main.pas"));
  EXPECT_EQ(services->IdeActiveFile(), "");
  EXPECT_EQ(services->IdeModuleOf(work_ + "/Main.pas"), nullptr);
  // The objects are still held here, so they must answer for a buffer that is gone: a count of 0,
  // a null writer, False from the setters.
  EXPECT_EQ(editor->EditorViewCount(), 0);
  EXPECT_EQ(editor->EditorWriter(), nullptr);
  EXPECT_FALSE(view->ViewSetPosition(vpCursor, TIdeEditPos{1, 1}));
  EXPECT_FALSE(module->ModuleBringUp());
  // Each object obtained carries a reference of its own that is dropped by hand, here in the
  // reverse order of getting them. The writer is missing because its release above already landed
  // the edit.
  for (TInterface* o : std::initializer_list<TInterface*>{view, reader, editor, module, services}) o->DropRef();
  EXPECT_FALSE(Host().OpenFile(work_ + "/sub"));  // a folder is no file
}

// Four threads read by two routes, reader objects and ReadEditorText, while the main thread keeps
// replacing the text. A read that mixes two versions is counted in torn.
TEST_F(ExpertHostTest, WorkerThreadsReadWholeSnapshotsWhileTheMainThreadWrites) {
  ASSERT_TRUE(Host().OpenFile(work_ + "/sub/Utils.pas"));
  const std::string file = work_ + "/sub/Utils.pas";
  TIdeServices* services = Host().NewServices();
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0}, reads{0};
  // Finds the filler letter just before the final CRLF and accepts the text if it has no
  // characters beyond the known ones and that letter, and not the other filler. An x text with a y
  // left in it fails. For the file's first content the letter is the dot of "end.", and neither x
  // nor y may appear. The size check keeps the index size - 3 in range.
  auto isWhole = [](const std::string& t) {
    // Every version the writer makes is "unit Utils;" lines of one repeated letter.
    if (t.size() < 13) return false;
    char c = t.back() == '\n' ? t[t.size() - 3] : 0;
    return c && t.find_first_not_of(std::string("unit Utils;\r\ninterface\r\nimplementation\r\nend.\r\n") + c) ==
                    std::string::npos &&
           t.rfind(std::string(1, c == 'x' ? 'y' : 'x')) == std::string::npos;
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      while (!stop) {
        TIdeModule* m = services->IdeModuleOf(file);
        if (!m) continue;
        TIdeEditor* e = m->ModuleEditor();
        TIdeReader* r = e->EditorReader();
        // A small chunk stretches the read: the 97 bytes of a written version take 20 fetches,
        // leaving the writer many chances to change the buffer in between. The reader must still
        // deliver one version.
        std::string text = ReadAll(r, 5);
        r->DropRef();
        e->DropRef();
        m->DropRef();
        std::string copy;
        Host().ReadEditorText(file, copy);
        // Failures are counted rather than asserted here; the main thread checks the count once
        // the workers are joined.
        if (!isWhole(text) || !isWhole(copy)) ++torn;
        ++reads;
        (void)Host().ProjectUnitFiles();
        (void)Host().ActiveFileHasView();
      }
    });
  for (int round = 0; round < 200; ++round) {
    TIdeModule* m = services->IdeModuleOf(file);
    TIdeEditor* e = m->ModuleEditor();
    TIdeWriter* w = e->EditorWriter();
    // Copying nothing and inserting nothing leaves the whole old text to be carried over at the
    // release, so this goes through the writer's landing path without changing the content.
    w->WriterCopyTo(0);
    w->WriterInsert("");
    w->DropRef();  // lands the same text again, under the lock, while the readers read
    // Even rounds write y and odd rounds x, so neighbouring versions never share a filler letter
    // and a mix of them shows.
    std::string line(40, round % 2 ? 'x' : 'y');
    e->DropRef();
    m->DropRef();
    Host().SetBufferText(file, "unit Utils;\r\n" + line + "\r\n" + line + "\r\n");
  }
  while (reads < 50) std::this_thread::yield();
  // Set only after at least 50 reads are counted, or the 200 rounds could be over before the
  // readers had done any work and the test would prove nothing.
  stop = true;
  // The threads use services and the local counters by reference, so they must be joined before
  // the release below and before the test returns.
  for (auto& t : threads) t.join();
  services->DropRef();
  EXPECT_EQ(torn, 0);
}

TEST_F(ExpertHostTest, AddInsFromTheExpertsKeyAreLoadedOrReportedAndSkipped) {
  const std::string addin = std::string(TEST_BINARY_DIR) + "/libIdeTestAddIn.so";
  WriteFile(work_ + "/notalib.so", "text, not a library");
  // Six values of which one loads: a missing file, a folder, a file that is no library, a library
  // without the entry, the add-in, and the same add-in again. One bad value must not keep the
  // later ones from being tried.
  WriteExperts({{"Missing", work_ + "/nothere.so"},
                {"Folder", work_},
                {"Text", work_ + "/notalib.so"},
                {"NoEntry", std::string(TEST_BINARY_DIR) + "/libIdeTestBase.so"},
                {"Test", addin},
                {"TestAgain", addin}});
  EXPECT_EQ(Host().LoadExperts(), 1);
  auto errors = Host().Errors();
  // An ASSERT, since the checks below index into the list; a shorter one would be read past its
  // end.
  ASSERT_EQ(errors.size(), 5u) << ::testing::PrintToString(errors);
  EXPECT_EQ(errors[0], "Expert Missing: library " + work_ + "/nothere.so not found");
  EXPECT_EQ(errors[1], "Expert Folder: " + work_ + " is not a library file");
  // Only the start is compared, as the words after the last colon give the loader's own reason.
  EXPECT_EQ(errors[2].rfind("Expert Text: cannot load " + work_ + "/notalib.so: ", 0), 0u) << errors[2];
  EXPECT_EQ(errors[3], "Expert NoEntry: " + std::string(TEST_BINARY_DIR) + "/libIdeTestBase.so has no expert entry");
  EXPECT_EQ(errors[4], "Expert TestAgain: its entry refused to start");  // a second call is refused

  auto addIns = Host().AddIns();
  ASSERT_EQ(addIns.size(), 1u);
  EXPECT_EQ(addIns[0].Entry, "INITEXPERT0017");
  EXPECT_EQ(addIns[0].Version, 3);
  EXPECT_EQ(addIns[0].Experts, (std::vector<std::string>{"Test Expert (Tests.TestExpert)"}));

  // Its item sits right after the named IDE item, with its key and hint.
  EXPECT_EQ(Host().MenuCaptions("SearchMenu"),
            (std::vector<std::string>{"Find...", "Replace...", "Search Again", "Incremental Search", "Test Expert",
                                      "Go to Line Number..."}));
  // Without this flag the checks inside the loop would pass unnoticed if the item were missing.
  bool found = false;
  for (const TIdeMenuEntry& e : Host().MenuItems())
    if (e.Name == "TestExpertItem") {
      found = true;
      EXPECT_EQ(e.ShortCut, 0x7072);
      EXPECT_EQ(e.Hint, "Checks the buffer");
      EXPECT_EQ(e.Level, 1);
    }
  EXPECT_TRUE(found);
  int forms = 0;
  for (int i = 0; i < Application->GetComponentCount(); ++i)
    if (Application->GetComponents(i)->ClassName() == "TTestAddInForm") ++forms;
  // One form although the entry was called twice: the refused second call left none behind.
  EXPECT_EQ(forms, 1);

  // A click reads the open buffer and edits it; the caret moves.
  Host().ClearErrors();
  // True means the item was found and clicked, not that its handler succeeded. The handler's
  // exception stops at the host and becomes an entry in Errors().
  EXPECT_TRUE(Host().ClickMenuItem("TestExpertItem"));
  ASSERT_EQ(Host().Errors(), (std::vector<std::string>{"No file is open"}));  // raised in the handler, reported
  ASSERT_TRUE(Host().OpenFile(work_ + "/Main.pas"));
  Host().SetBufferText(work_ + "/Main.pas", "unit Main;\r\n// unsaved\r\nend.\r\n");
  EXPECT_TRUE(Host().ClickMenuItem("TestExpertItem"));
  // The add-in counted the unsaved buffer, not the file: 12 + 12 + 6 bytes with the CRLFs make 30,
  // over 3 lines. Its own line goes in front and is not counted.
  EXPECT_EQ(Host().BufferText(work_ + "/Main.pas"), "// 3 lines, 30 bytes\r\nunit Main;\r\n// unsaved\r\nend.\r\n");
  EXPECT_EQ(Host().GetPosition(work_ + "/Main.pas", vpCursor).Line, 2);

  // Unloading: the expert removes its item, the terminate procedure runs, its form goes.
  Host().ClearErrors();
  Host().UnloadExperts();
  EXPECT_TRUE(Host().AddIns().empty());
  EXPECT_EQ(Host().Errors(), (std::vector<std::string>{"Test add-in terminated"}));
  EXPECT_EQ(Host().MenuCaptions("SearchMenu").size(), 5u);
  EXPECT_FALSE(Host().ClickMenuItem("TestExpertItem"));
  for (int i = 0; i < Application->GetComponentCount(); ++i)
    EXPECT_NE(Application->GetComponents(i)->ClassName(), "TTestAddInForm");

  // Loaded again after the unload, it starts afresh.
  EXPECT_TRUE(Host().LoadExpert(addin));
  // Six again, the five IDE items and the expert's. An add-in that still held state from its first
  // start would refuse, as TestAgain did above.
  EXPECT_EQ(Host().MenuCaptions("SearchMenu").size(), 6u);
}

TEST_F(ExpertHostTest, SearchHelpersAnswerFromWorkerThreads) {
  ASSERT_TRUE(Host().LoadProject(work_ + "/Project1.dpr"));
  ASSERT_TRUE(Host().OpenFile(work_ + "/Main.pas"));
  Host().SetBufferText(work_ + "/Main.pas", std::string(10000, 'q'));  // unsaved and larger than a fetch
  TIdeServices* services = Host().NewServices();
  std::vector<std::string> units;
  // Each flag starts as the opposite of the expected answer, so a call that never ran cannot pass
  // for a right one.
  bool hasView = false, open = false, closedRead = true;
  std::string text;
  std::thread worker([&] {
    units = IdeProjectUnitFiles(services);
    hasView = IdeActiveFileHasView(services);
    open = IdeFileOpen(services, work_ + "/Main.pas");
    IdeReadEditorText(services, work_ + "/Main.pas", text);
    std::string ignored;
    closedRead = IdeReadEditorText(services, work_ + "/sub/Utils.pas", ignored);
  });
  // The worker fills plain variables; the join is what makes them ready to be read here.
  worker.join();
  EXPECT_EQ(units, (std::vector<std::string>{work_ + "/Main.pas", work_ + "/sub/Utils.pas"}));
  EXPECT_TRUE(hasView);
  EXPECT_TRUE(open);
  EXPECT_EQ(text, std::string(10000, 'q'));
  EXPECT_FALSE(closedRead);  // not open: the search reads the file from disk
  // The host answers the same directly.
  EXPECT_EQ(Host().ProjectUnitFiles(), units);
  EXPECT_TRUE(Host().ActiveFileHasView());
  services->DropRef();
}

TEST_F(ExpertHostTest, AnExceptionLeavingTheEntryIsCaughtAndReported) {
  ::setenv("IDE_TEST_ADDIN_THROW", "1", 1);
  // The second argument is the name the host puts in its report, standing in for the registry
  // value's name.
  EXPECT_FALSE(Host().LoadExpert(std::string(TEST_BINARY_DIR) + "/libIdeTestAddIn.so", "Thrower"));
  EXPECT_EQ(Host().Errors(), (std::vector<std::string>{"Expert Thrower: The test add-in was told to fail"}));
  EXPECT_TRUE(Host().AddIns().empty());
}

TEST_F(ExpertHostTest, TheOlderIdeGivesVersionTwoAndItsOwnKey) {
  // A second host beside the fixture's: the version given to the constructor chooses both the
  // registry key and the entry looked for in a library.
  TIdeHost older(2);
  EXPECT_EQ(older.ExpertsKey(), "\\SOFTWARE\\Tevanne\\Lumbrel\\2.0\\Experts");
  EXPECT_EQ(Host().ExpertsKey(), "\\SOFTWARE\\Tevanne\\Lumbrel\\3.0\\Experts");
  // The test add-in has only the newer entry: the older IDE finds none.
  EXPECT_FALSE(older.LoadExpert(std::string(TEST_BINARY_DIR) + "/libIdeTestAddIn.so", "New"));
  EXPECT_NE(older.Errors().back().find("has no expert entry"), std::string::npos);
}

TEST_F(ExpertHostTest, MenuObjectsFindNamedItemsAndAddChildrenWithUniqueNames) {
  TIdeServices* services = Host().NewServices();
  TIdeMainMenu* menu = services->IdeMenuBar();
  EXPECT_EQ(menu->MenuItemNamed("NoSuchItem"), nullptr);
  TIdeMenuItem* options = menu->MenuItemNamed("ToolsOptionsItem");
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->ItemPlace(), 0);
  TIdeMenuItem* tools = options->ItemOwner();
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(tools->ItemOwner(), nullptr);  // a menu bar item has no parent item
  // Two insertions after the same item: the later one ends up above the earlier.
  TIdeMenuItem* a = tools->ItemAddChild(options->ItemPlace() + 1, "Quick", "QuickItem", "", 0, 0, 0, 6, nullptr);
  TIdeMenuItem* b = tools->ItemAddChild(options->ItemPlace() + 1, "Property", "PropItem", "", 0, 0, 0, 6, nullptr);
  EXPECT_EQ(Host().MenuCaptions("ToolsMenu"),
            (std::vector<std::string>{"Environment Options...", "Property", "Quick", "Configure Tools..."}));
  // The item name is what must be unique, not the caption; a name already taken yields null and
  // adds nothing.
  EXPECT_EQ(tools->ItemAddChild(0, "Again", "QuickItem", "", 0, 0, 0, 6, nullptr), nullptr);
  EXPECT_TRUE(a->ItemRemove());
  // The object outlives its item and answers -1 for the place. It still holds a reference, so it
  // is released with the others below.
  EXPECT_EQ(a->ItemPlace(), -1);
  EXPECT_EQ(b->ItemPlace(), 1);
  for (TInterface* o : std::initializer_list<TInterface*>{a, b, tools, options, menu, services}) o->DropRef();
}

TEST_F(ExpertHostTest, MakeModuleOpensTheEditWindowOrANewBuffer) {
  TIdeServices* services = Host().NewServices();
  EXPECT_EQ(FindWindow("TEditWindow", nullptr), nullptr);
  EXPECT_TRUE(services->IdeMakeModule("", nullptr, nullptr, 0x202));
  EXPECT_NE(FindWindow("TEditWindow", nullptr), nullptr);
  EXPECT_TRUE(services->IdeMakeModule(work_ + "/New.pas", "unit New;\nend.\n", nullptr, 0));
  // Source passed in gets CRLF ends like text loaded from disk.
  EXPECT_EQ(Host().BufferText(work_ + "/New.pas"), "unit New;\r\nend.\r\n");
  EXPECT_NE(services->IdeOwnerWindow(), nullptr);
  services->DropRef();
  // Destroying the host must take its edit window along. TearDown resets the pointer again, which
  // does nothing on an empty one.
  host_.reset();
  EXPECT_EQ(FindWindow("TEditWindow", nullptr), nullptr);
}

TEST_F(ExpertHostTest, TheMenuShowsInAClassLibraryMainMenuAndItsItemsClick) {
  // Application owns the form and the form owns the menu, so deleting the form at the end frees
  // both.
  auto* form = new TForm(Application);
  auto* bar = new TMainMenu(form);
  form->SetMenu(bar);
  Host().BindMainMenu(bar);
  ASSERT_EQ(bar->GetItems()->GetCount(), 7);
  TMenuItem* search = bar->GetItems()->GetItems(2);
  EXPECT_EQ(search->GetCaption(), "&Search");
  ASSERT_EQ(search->GetCount(), 5);
  TMenuItem* incremental = search->GetItems(3);

  ASSERT_TRUE(Host().LoadExpert(std::string(TEST_BINARY_DIR) + "/libIdeTestAddIn.so"));
  ASSERT_EQ(search->GetCount(), 6);
  // Compares pointers: adding the expert's item must not rebuild the menu, or references held to
  // its items would dangle.
  EXPECT_EQ(search->GetItems(3), incremental);  // the IDE's items stay the same objects
  TMenuItem* added = search->GetItems(4);
  EXPECT_EQ(added->GetCaption(), "&Test Expert");
  EXPECT_EQ(added->GetShortCut(), 0x7072);
  EXPECT_EQ(added->GetHint(), "Checks the buffer");

  ASSERT_TRUE(Host().OpenFile(work_ + "/sub/Utils.pas"));
  added->Click();
  // Only the line count is checked, for the 4 lines of Utils.pas; the click went through the
  // class-library item instead of ClickMenuItem.
  EXPECT_EQ(Host().BufferText(work_ + "/sub/Utils.pas").rfind("// 4 lines, ", 0), 0u);
  Host().UnloadExperts();
  EXPECT_EQ(search->GetCount(), 5);
  // The host lives on until TearDown, so it lets go of the menu before the form that owns it is
  // deleted. Unbinding also empties the bar.
  Host().BindMainMenu(nullptr);
  EXPECT_EQ(bar->GetItems()->GetCount(), 0);
  delete form;
}

// The IDE's own items get handlers and new items; the bound menu shows only items that do
// something: a handler, or a shown item below.
class TClickCounter : public TObject {
public:
  void Click(TIdeMenuItem*) { ++clicks; }
  int clicks = 0;
};

TEST_F(ExpertHostTest, TheBoundMenuShowsOnlyItemsThatDoSomething) {
  auto* form = new TForm(Application);
  auto* bar = new TMainMenu(form);
  form->SetMenu(bar);
  Host().BindMainMenu(bar);
  // Looks a bar menu up by caption and returns its visibility. A missing caption is recorded as a
  // failure, because the False returned alone would satisfy the EXPECT_FALSE calls below.
  auto shown = [&](const std::string& caption) {
    for (int i = 0; i < bar->GetItems()->GetCount(); ++i)
      if (bar->GetItems()->GetItems(i)->GetCaption() == caption) return bar->GetItems()->GetItems(i)->GetVisible();
    ADD_FAILURE() << "no " << caption;
    return false;
  };
  EXPECT_FALSE(shown("&File")) << "no File item has a handler yet";
  TClickCounter counter;
  ASSERT_TRUE(Host().SetMenuItemClick("FileExitItem", TIdeMenuClick(&counter, &TClickCounter::Click)));
  EXPECT_TRUE(shown("&File"));
  EXPECT_FALSE(Host().SetMenuItemClick("NoSuchItem", TIdeMenuClick(&counter, &TClickCounter::Click)));
  // An empty parent name means the menu bar itself. Place 2 puts Component where Search stood.
  ASSERT_TRUE(Host().AddMenuItem("", 2, "ComponentMenu", "&Component", TIdeMenuClick()));
  ASSERT_TRUE(Host().AddMenuItem("ComponentMenu", -1, "ComponentInstallPackageItem", "&Install Package...",
                                 TIdeMenuClick(&counter, &TClickCounter::Click)));
  // Names are unique over the whole menu: FileExitItem sits under File, yet it cannot be used
  // under Component either.
  EXPECT_FALSE(Host().AddMenuItem("ComponentMenu", -1, "FileExitItem", "Again", TIdeMenuClick()));
  EXPECT_FALSE(Host().AddMenuItem("NoSuchMenu", -1, "AnItem", "An item", TIdeMenuClick()));
  EXPECT_EQ(bar->GetItems()->GetItems(2)->GetCaption(), "&Component");
  // Component has no handler of its own; it shows because the item below it has one.
  EXPECT_TRUE(shown("&Component"));
  EXPECT_FALSE(shown("&Edit"));
  EXPECT_TRUE(Host().ClickMenuItem("ComponentInstallPackageItem"));
  bar->GetItems()->GetItems(0)->GetItems(5)->Click();  // File > Exit
  // One click came by name through the host, the other through the bound class-library item; both
  // reach the same counter.
  EXPECT_EQ(counter.clicks, 2);
  Host().BindMainMenu(nullptr);
  delete form;
}

}  // namespace
