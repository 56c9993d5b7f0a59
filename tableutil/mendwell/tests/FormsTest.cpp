// The progress dialogs fed by real runs and the repair form run through TRepairDialog,
// driven by clicks on the headless desktop; screenshots are saved and probed.
#include "TableFixture.h"

#include <mendwell/Rebdlg.h>
#include <mendwell/TRepDlg.h>
#include <mendwell/Trepform.h>
#include <mendwell/Vantrel.h>
#include <mendwell/Verdlg.h>

#include <classes/Streaming.h>
#include <db/TableFiles.h>
#include <rtl/Streams.h>
#include <rtl/StringList.h>
#include <testing/DialogRules.h>
#include <testing/FormTest.h>
#include <testing/TestOutput.h>
#include <vcl/Buttons.h>
#include <vcl/ComboBox.h>
#include <vcl/Gauges.h>
#include <vcl/ListBox.h>
#include <vcl/StdCtrls.h>
#include <win/Windows.h>

#include <algorithm>
#include <filesystem>
#include <vector>

using namespace mendwell_test;

namespace {

// Screenshots are kept under the build folder for a person to look at.
std::string ShotPath(const std::string& name) {
  std::string dir = testing_support::TestOutputDir("screenshots/mendwell");
  std::filesystem::create_directories(dir);
  return dir + "/" + name;
}

bool IsBlue(COLORREF c) { return GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) > 192; }

// A point inside a graphic control, in screen coordinates: fraction fx, fy of its size.
POINT Inside(TControl* c, double fx, double fy) {
  TPoint p = c->ClientToScreen(TPoint{static_cast<int>(c->GetWidth() * fx), static_cast<int>(c->GetHeight() * fy)});
  return POINT{p.x, p.y};
}

class MendwellForms : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    data_ = Root() + "/data";
    borrow_ = Root() + "/borrow";
    priv_ = Root() + "/priv";
    std::filesystem::create_directories(data_);
    std::filesystem::create_directories(borrow_);
    std::filesystem::create_directories(priv_);
    Session->SetPrivateDir(priv_);
    cwd_ = GetCurrentDir();
  }
  void TearDown() override {
    SetCurrentDir(cwd_);  // the save dialog moves to the folder it saved in
    Session->DropConnections();
    Session->SetPrivateDir("");
    FormTest::TearDown();
  }
  std::string data_, borrow_, priv_, cwd_;
};

// Feeds the dialogs from a run and looks at them while they are shown.
class DialogWatcher : public TObject {
public:
  TVerifyDlg* verify = nullptr;
  TRebuildDlg* rebuild = nullptr;
  win::TestDriver* driver = nullptr;
  bool verifyShot = false, rebuildShot = false;
  std::string packed;
  void Verify(TObject*, const TVerifyCBData& d) {
    if (verifyShot || d.Process != TUVerifySXIntegrity || d.PercentDone != 100) return;
    verifyShot = true;
    ASSERT_TRUE(verify->IsCreated());
    EXPECT_EQ(FormVerifyStatus->GetCaption(), "Vantrel Verify");
    EXPECT_EQ(verify->GetGaugeData(), 100);
    EXPECT_EQ(verify->GetZeroOfLabel(), "1");
    EXPECT_EQ(verify->GetOfZeroLabel(), "1");
    EXPECT_NE(verify->GetStatusLabel().find("COUNTRY"), std::string::npos);
    driver->RunUntilIdle();
    driver->SaveWindowPng(FormVerifyStatus->GetHandle(), ShotPath("verify-dialog.png"));
    // The full data gauge is blue at its right end, an empty one is not.
    EXPECT_TRUE(IsBlue(driver->ScreenPixel(Inside(FormVerifyStatus->GaugeData, 0.9, 0.5).x,
                                           Inside(FormVerifyStatus->GaugeData, 0.9, 0.5).y)));
  }
  void Rebuild(TObject*, const TRebuildCBData& d) {
    if (rebuildShot || d.PercentDone >= 0) return;
    rebuildShot = true;
    ASSERT_TRUE(rebuild->IsCreated());
    packed = rebuild->GetNumPackekLabel();
    driver->RunUntilIdle();
    driver->SaveWindowPng(FormRebuildStatus->GetHandle(), ShotPath("rebuild-dialog.png"));
  }
};

TEST_F(MendwellForms, ProgressDialogsFollowARun) {
  MakeCountriesIn(data_ + "/database.sqlite", Root());
  TVerifyDlg verify(nullptr), second(nullptr);
  TRebuildDlg rebuild(nullptr);
  EXPECT_FALSE(verify.IsCreated());
  verify.SetStatusLabel("nothing to show");  // no window: nothing happens
  EXPECT_EQ(verify.GetStatusLabel(), "");

  TVantrel v(nullptr);
  v.SetCBVerifyDialog(&verify);
  v.SetCBRebuildDialog(&rebuild);
  EXPECT_TRUE(v.GetCBActive());
  DialogWatcher w;
  w.verify = &verify;
  w.rebuild = &rebuild;
  w.driver = &D();
  v.OnInfoVerify = TInfoVerifyEvent(&w, &DialogWatcher::Verify);
  v.OnInfoRebuild = TInfoRebuildEvent(&w, &DialogWatcher::Rebuild);
  v.SetTableName(data_ + "/COUNTRY.DB");
  v.SetAlwaysRebuild(true);
  v.ExecuteVerifyRebuild();
  EXPECT_TRUE(w.verifyShot);
  EXPECT_TRUE(w.rebuildShot);
  EXPECT_FALSE(w.packed.empty());
  EXPECT_FALSE(verify.IsCreated());
  EXPECT_FALSE(rebuild.IsCreated());

  // Two components drive the one window.
  verify.CreateShow();
  EXPECT_TRUE(second.IsCreated());
  second.SetGaugeIntegrity(40);
  EXPECT_EQ(verify.GetGaugeIntegrity(), 40);
  verify.HideDestroy();
  EXPECT_FALSE(second.IsCreated());
}

// A status text wider than its window (a table's long path) is shortened in the middle with
// "..." and ends inside the window; the label keeps the whole text.
TEST_F(MendwellForms, LongPathsInTheProgressWindowsEndInsideThem) {
  const std::string path = "/" + std::string(60, 'd') + "/" + std::string(40, 'e') + "/COUNTRY";
  TVerifyDlg verify(nullptr);
  TRebuildDlg rebuild(nullptr);
  verify.CreateShow();
  rebuild.CreateShow();
  verify.SetStatusLabel(path);
  rebuild.SetNumPackedLabel("Saving a backup of " + path);
  D().RunUntilIdle();
  EXPECT_EQ(verify.GetStatusLabel(), path);
  EXPECT_EQ(rebuild.GetNumPackekLabel(), "Saving a backup of " + path);
  D().SaveWindowPng(FormVerifyStatus->GetHandle(), ShotPath("verify-long-path.png"));
  D().SaveWindowPng(FormRebuildStatus->GetHandle(), ShotPath("rebuild-long-path.png"));
  struct Case {
    TForm* form;
    TControl* label;
  } cases[] = {{FormVerifyStatus, FormVerifyStatus->LabelStatus}, {FormRebuildStatus, FormRebuildStatus->LabelNumPacked}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label->GetName());
    // No text in the last columns of the window beside the label.
    int ink = 0;
    for (int y = 0; y < c.label->GetHeight(); ++y)
      for (int x = c.form->GetClientWidth() - 6; x < c.form->GetClientWidth(); ++x) {
        TPoint p = c.form->ClientToScreen(TPoint{x, c.label->GetTop() + y});
        COLORREF color = D().ScreenPixel(p.x, p.y);
        if (GetRValue(color) < 64 && GetGValue(color) < 64 && GetBValue(color) < 64) ++ink;
      }
    EXPECT_EQ(ink, 0);
  }
  verify.HideDestroy();
  rebuild.HideDestroy();
}

// Wraps the form's own progress handler to look at the form during a batch.
class FormWatcher : public TObject {
public:
  TRepairForm* form = nullptr;
  win::TestDriver* driver = nullptr;
  TInfoVerifyEvent inner;
  std::vector<std::string> counters;
  bool shot = false;
  void Verify(TObject* sender, const TVerifyCBData& d) {
    inner(sender, d);
    if (d.Process == TUVerifyTableName && d.PercentDone == 0)
      counters.push_back(form->LabelTableOf->GetCaption() + " of " + form->LabelOfTable->GetCaption());
    if (!shot && d.Process == TUVerifyData && d.PercentDone == 100) {
      shot = true;
      driver->RunUntilIdle();
      driver->SaveWindowPng(form->GetHandle(), ShotPath("repair-form-running.png"));
      EXPECT_EQ(form->GaugeData->GetProgress(), 100);
      POINT p = Inside(form->GaugeData, 0.8, 0.5);  // the right half of the pie
      EXPECT_TRUE(IsBlue(driver->ScreenPixel(p.x, p.y)));
    }
  }
};

TEST_F(MendwellForms, RepairFormRunsABatch) {
  MakeCountriesIn(data_ + "/database.sqlite", Root());
  MakeZonesIn(data_ + "/database.sqlite", Root());
  MakeCountriesIn(borrow_ + "/database.sqlite", Root());
  Sqlite(data_ + "/database.sqlite",
         "CREATE TABLE CITY (Name VARCHAR(40), PRIMARY KEY (Name)); INSERT INTO __dbe_tables VALUES ('CITY', 'PALVRIN');"
         " INSERT INTO CITY VALUES ('Lisbon'), ('Oslo'), ('Quito');");
  Session->AddStandardAlias("MWSRC", data_, "PALVRIN");
  Session->AddStandardAlias("MWBORROW", borrow_, "PALVRIN");

  TRepairDialog dlg(nullptr);
  dlg.SetSourceDBName("MWSRC");
  dlg.SetBorrowDBName("MWBORROW");
  EXPECT_THROW(dlg.SetSourceDBName("NOSUCHALIAS"), EDBEngineError);
  EXPECT_EQ(dlg.GetSourceDBName(), "MWSRC");
  EXPECT_EQ(RDOptionsMask(dlg.GetDlgOptions()), 0xF7FFu);
  dlg.GetTableList()->Add("ZONE.DB");
  dlg.GetTableList()->Add("COUNTRY.DB");
  dlg.GetTableList()->Add("NOSUCH.DB");  // skipped without error
  FormWatcher watch;
  watch.driver = &D();
  std::string logFile = Root() + "/batch.txt";

  WhenIdle([&] {
    TRepairForm* f = RepairForm;
    ASSERT_NE(f, nullptr);
    watch.form = f;
    watch.inner = f->VantrelVerReb->OnInfoVerify;
    f->VantrelVerReb->OnInfoVerify = TInfoVerifyEvent(&watch, &FormWatcher::Verify);
    EXPECT_EQ(f->GetCaption(), "Palvrin Table Verify & Repair Dialog");
    EXPECT_FALSE(f->butRebuild->GetVisible());
    EXPECT_TRUE(f->ButtonFixAll->GetVisible());
    TStrings* items = f->SelectFromLB->GetItems();
    ASSERT_EQ(items->GetCount(), 3);
    EXPECT_EQ(items->GetStrings(0), "CITY.DB");
    EXPECT_EQ(f->SelectFromLB->GetSelCount(), 2);
    EXPECT_EQ(f->ListBoxMissing->GetItems()->GetCount(), 1);  // ZONE is not in the borrow database
    EXPECT_EQ(f->ListBoxMissing->GetItems()->GetStrings(0), "ZONE.DB");

    ClickOn(f->SpeedButtonAll);
    EXPECT_EQ(f->SelectFromLB->GetSelCount(), 3);
    ClickOn(f->ButtonVerifyOnly);
    EXPECT_EQ(watch.counters, (std::vector<std::string>{"1 of 3", "2 of 3", "3 of 3"}));
    std::vector<std::string> log;
    for (Integer i = 0; i < f->ListBoxStatus->GetItems()->GetCount(); ++i) log.push_back(f->ListBoxStatus->GetItems()->GetStrings(i));
    EXPECT_EQ(log, (std::vector<std::string>{"STARTING VERIFY ONLY PROCESSING OF THE BATCH",
                                             "Verifying Table           :CITY.DB", "Verifying Status          : 0",
                                             "Verifying Table           :COUNTRY.DB", "Verifying Status          : 0",
                                             "Verifying Table           :ZONE.DB", "Verifying Status          : 0",
                                             "VERIFY ONLY PROCESSING - COMPLETE"}));
    EXPECT_EQ(f->SelectFromLB->GetSelCount(), 3);  // the selection is back
    // The later tables appended to the first one's error table.
    EXPECT_TRUE(TableFileExists(priv_ + "/__VERERR.DB"));

    // The error table in a report window.
    WhenIdle([&] {
      TForm* report = Screen->GetActiveForm();
      ASSERT_NE(report, nullptr);
      EXPECT_EQ(report->GetCaption(), "Verify Report");
      D().SaveWindowPng(report->GetHandle(), ShotPath("verify-report.png"));
      D().Key(VK_RETURN);  // the Close button has the focus
    });
    ClickOn(f->ButtonViewErrTable);
    for (auto& m : D().MessageBoxes()) ADD_FAILURE() << m.caption << ": " << m.text;

    // Save Batch Log: the file, then Yes to clearing the log.
    WhenIdle([&] { D().Type(logFile + "\n"); });
    WhenIdle([&] { D().Key('Y', win::ksAlt); });
    ClickOn(f->ButtonSaveLog);
    EXPECT_NE(ReadFile(logFile).find("VERIFY ONLY PROCESSING - COMPLETE"), std::string::npos);
    EXPECT_EQ(f->ListBoxStatus->GetItems()->GetCount(), 0);

    // Verify & Rebuild with the borrow-only box: ZONE is left out, COUNTRY borrows.
    f->CheckBoxAltStructOnly->SetChecked(true);
    f->VantrelVerReb->SetAlwaysRebuild(false);
    ClickOn(f->butRebuild->GetVisible() ? f->butRebuild : f->ButtonFixAll);
    std::string all;
    for (Integer i = 0; i < f->ListBoxStatus->GetItems()->GetCount(); ++i) all += f->ListBoxStatus->GetItems()->GetStrings(i) + "\n";
    EXPECT_NE(all.find("VERIFYING TABLE            :" + data_ + "\\COUNTRY.DB"), std::string::npos) << all;
    EXPECT_EQ(all.find("ZONE.DB"), std::string::npos) << all;
    EXPECT_EQ(all.find("CITY.DB"), std::string::npos) << all;
    EXPECT_NE(all.find("NO REBUILD REQUIRED"), std::string::npos) << all;
    EXPECT_FALSE(TableFileExists(priv_ + "/__VERERR.DB"));  // deleted after the batch
    // The lines naming the table by its full path are wider than the log: its horizontal
    // scroll bar reaches their ends.
    SCROLLINFO scroll{};
    scroll.cbSize = sizeof scroll;
    scroll.fMask = SIF_RANGE | SIF_PAGE;
    ASSERT_TRUE(GetScrollInfo(f->ListBoxStatus->GetHandle(), SB_HORZ, &scroll));
    EXPECT_GT(scroll.nMax + 1, int(scroll.nPage));
    D().SaveWindowPng(f->GetHandle(), ShotPath("repair-form.png"));
    ClickOn(f->ButtonClose);
  });
  dlg.Execute();
  EXPECT_EQ(RepairForm, nullptr);
}

// One folder holding an intact table, one with values that do not fit their fields, one
// with a damaged leaf page, one with a damaged index page and one whose type entry is
// garbled: each gets its own level, all five are listed, and Verify & Rebuild, clicked,
// repairs every one that can be repaired (the garbled one from the structure it borrows).
TEST_F(MendwellForms, RepairFormMendsEachTableOfADamagedFolder) {
  std::string db = data_ + "/database.sqlite";
  for (const char* t : {"INTACT", "MISMATCH", "LEAFDMG", "IDXDMG", "GARBLED"})
    MakeItemsIn(db, Root(), t, std::string(t) == "INTACT" || std::string(t) == "GARBLED" ? 200 : 1000, "dense", Root() + "/ids.json");
  MakeItemsIn(borrow_ + "/database.sqlite", Root(), "GARBLED", 0, "dense", Root() + "/ids.json");
  Python("con = sqlite3.connect(db)\ncon.execute(\"UPDATE MISMATCH SET Amount='not a number' WHERE Id <= 3\")\ncon.commit()\n", db, Root());
  DamageIn(db, Root(), "LEAFDMG", "leaf");
  DamageIn(db, Root(), "IDXDMG", "index-leaf");
  DamageIn(db, Root(), "GARBLED", "meta-tables");
  Session->AddStandardAlias("MWFOLDER", data_, "PALVRIN");
  Session->AddStandardAlias("MWFOLDERB", borrow_, "PALVRIN");
  auto levelOf = [&](const std::string& t) {
    TVantrel v(nullptr);
    v.SetTableName(data_ + "/" + t + ".DB");
    v.ExecuteVerify();
    return v.GetErrorLevel();
  };

  TRepairDialog dlg(nullptr);
  dlg.SetSourceDBName("MWFOLDER");
  dlg.SetBorrowDBName("MWFOLDERB");
  auto lines = [](TRepairForm* f) {
    std::vector<std::string> out;
    for (Integer i = 0; i < f->ListBoxStatus->GetItems()->GetCount(); ++i) out.push_back(f->ListBoxStatus->GetItems()->GetStrings(i));
    return out;
  };
  WhenIdle([&] {
    TRepairForm* f = RepairForm;
    ASSERT_NE(f, nullptr);
    TStrings* items = f->SelectFromLB->GetItems();
    std::vector<std::string> listed;
    for (Integer i = 0; i < items->GetCount(); ++i) listed.push_back(items->GetStrings(i));
    EXPECT_EQ(listed, (std::vector<std::string>{"GARBLED.DB", "IDXDMG.DB", "INTACT.DB", "LEAFDMG.DB", "MISMATCH.DB"}));
    ClickOn(f->SpeedButtonAll);
    ClickOn(f->ButtonVerifyOnly);
    EXPECT_EQ(lines(f), (std::vector<std::string>{"STARTING VERIFY ONLY PROCESSING OF THE BATCH",
                                                  "Verifying Table           :GARBLED.DB", "Verifying Status          : 3",
                                                  "Verifying Table           :IDXDMG.DB", "Verifying Status          : 2",
                                                  "Verifying Table           :INTACT.DB", "Verifying Status          : 0",
                                                  "Verifying Table           :LEAFDMG.DB", "Verifying Status          : 4",
                                                  "Verifying Table           :MISMATCH.DB", "Verifying Status          : 2",
                                                  "VERIFY ONLY PROCESSING - COMPLETE"}));
    f->ListBoxStatus->GetItems()->Clear();
    ClickOn(f->ButtonFixAll);
    std::string all;
    for (const std::string& l : lines(f)) all += l + "\n";
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), static_cast<long>(lines(f).size()));
    std::size_t completed = 0;
    for (std::size_t at = all.find("REBUILD COMPLETED SUCCESSFULLY"); at != std::string::npos; at = all.find("REBUILD COMPLETED SUCCESSFULLY", at + 1)) ++completed;
    EXPECT_EQ(completed, 3u) << all;  // GARBLED (borrowed), IDXDMG, MISMATCH
    EXPECT_NE(all.find("NO REBUILD REQUIRED"), std::string::npos) << all;
    EXPECT_NE(all.find("LEAFDMG.DBCan not rebuild, status was:4"), std::string::npos) << all;
    D().SaveWindowPng(f->GetHandle(), ShotPath("repair-form-damaged-folder.png"));
    ClickOn(f->ButtonClose);
  });
  dlg.Execute();
  EXPECT_EQ(levelOf("INTACT"), 0);
  EXPECT_EQ(levelOf("MISMATCH"), 0);
  EXPECT_EQ(levelOf("IDXDMG"), 0);
  EXPECT_EQ(levelOf("GARBLED"), 0);
  EXPECT_EQ(levelOf("LEAFDMG"), 4);
  EXPECT_EQ(Sqlite(db, "SELECT count(*) FROM MISMATCH"), "997");
  EXPECT_EQ(Sqlite(priv_ + "/database.sqlite", "SELECT count(*) FROM PROBLEMS"), "3");
  EXPECT_EQ(Sqlite(db, "SELECT count(*) FROM IDXDMG INDEXED BY \\\"IDXDMG\\$ByName\\\""), "1000");
  EXPECT_EQ(Sqlite(db, "SELECT count(*) FROM GARBLED"), "200");
  EXPECT_EQ(Sqlite(db, "SELECT tabletype FROM __dbe_tables WHERE name='GARBLED'"), "PALVRIN");
}

TEST_F(MendwellForms, RepairFormRefusesBorrowOnlyWithoutBorrowDatabase) {
  MakeCountriesIn(data_ + "/database.sqlite", Root());
  Session->AddStandardAlias("MWSRC2", data_, "PALVRIN");
  TRepairDialog dlg(nullptr);
  dlg.SetSourceDBName("MWSRC2");
  dlg.SetBorrowRebuildOnly(true);
  WhenIdle([&] {
    TRepairForm* f = RepairForm;
    EXPECT_TRUE(f->CheckBoxAltStructOnly->GetChecked());
    D().AnswerMessageBox(IDOK);
    ClickOn(f->ButtonFixAll);
    ASSERT_FALSE(D().MessageBoxes().empty());
    EXPECT_EQ(D().MessageBoxes().back().text, "You must select an Database Alias to borrow the structure from.");
    EXPECT_EQ(D().MessageBoxes().back().caption, "\"Always Borrow Structure\" Checked");
    EXPECT_EQ(f->ListBoxStatus->GetItems()->GetCount(), 0);  // nothing started
    ClickOn(f->ButtonClose);
  });
  dlg.Execute();
}

// The repair form and its error-table report keep the dialog rules: every accelerator leads
// to one control, every caption fits its control, and Escape closes each, as their Close
// buttons do.
TEST_F(MendwellForms, RepairFormAndReportCloseOnEscapeWithWholeCaptions) {
  MakeCountriesIn(data_ + "/database.sqlite", Root());
  Session->AddStandardAlias("MWSRC3", data_, "PALVRIN");
  TRepairDialog dlg(nullptr);
  dlg.SetSourceDBName("MWSRC3");
  dlg.GetTableList()->Add("COUNTRY.DB");
  bool reportClosed = false, formClosed = true;
  WhenIdle([&] {
    TRepairForm* f = RepairForm;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(testing_support::DuplicateAccelerators(f), "");
    EXPECT_EQ(testing_support::CutCaptions(f), "");
    ClickOn(f->ButtonVerifyOnly);  // writes the error table the report shows
    WhenIdle([&] {
      TForm* report = Screen->GetActiveForm();
      ASSERT_NE(report, nullptr);
      EXPECT_EQ(report->GetCaption(), "Verify Report");
      EXPECT_EQ(testing_support::CutCaptions(report), "");
      D().Key(VK_ESCAPE);
      WhenIdle([&, report] {
        reportClosed = Screen->GetActiveForm() != report;
        if (!reportClosed) report->SetModalResult(mrCancel);
        WhenIdle([&] {
          D().Key(VK_ESCAPE);  // the repair form itself
          WhenIdle([&] {
            formClosed = false;  // still open: close it by its button
            ClickOn(RepairForm->ButtonClose);
          });
        });
      });
    });
    ClickOn(f->ButtonViewErrTable);
  });
  dlg.Execute();
  EXPECT_TRUE(reportClosed);
  EXPECT_TRUE(formClosed);
  EXPECT_EQ(RepairForm, nullptr);
}

// Option masks show and hide the form's parts.
TEST_F(MendwellForms, OptionMasks) {
  struct Case {
    unsigned mask;
    bool combosVisible, combosEnabled, rebuildVisible, logVisible, gaugesVisible;
  } cases[] = {
      {0xF7FF, true, true, false, true, true},
      {0xFFFF, true, true, true, true, true},
      {0x0000, false, false, false, false, false},
      {0x0002 | 0x8000, true, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    TRepairDialog dlg(nullptr);
    dlg.SetDlgOptions(RDOptionsFromMask(c.mask));
    EXPECT_EQ(RDOptionsMask(dlg.GetDlgOptions()), c.mask);
    dlg.SetCallBackActive(false);
    WhenIdle([&] {
      TRepairForm* f = RepairForm;
      EXPECT_EQ(f->ComboBoxTblAlias->GetVisible(), c.combosVisible);
      EXPECT_EQ(f->ComboBoxTblAlias->GetEnabled(), c.combosEnabled);
      EXPECT_EQ(f->butRebuild->GetVisible(), c.rebuildVisible);
      EXPECT_EQ(f->ListBoxStatus->GetVisible(), c.logVisible);
      EXPECT_EQ(f->GroupBoxVerify->GetVisible(), c.gaugesVisible);
      EXPECT_FALSE(f->VantrelVerReb->GetCBActive());
      EXPECT_EQ(testing_support::CutCaptions(f), "");
      EXPECT_EQ(testing_support::DuplicateAccelerators(f), "");
      f->Close();
    });
    dlg.Execute();
  }
}

}  // namespace

namespace {

// A protected table: asked for once, masked; a wrong password is refused by the rebuild; the
// password appears in clear nowhere: not in the files, the settings, or a saved form.
TEST_F(MendwellForms, PasswordsAskedOnceMaskedAndNeverInClear) {
  std::string dbFile = data_ + "/database.sqlite";
  MakeCountriesIn(dbFile, Root());
  Python("import hashlib, os\ncon = sqlite3.connect(db)\n"
         "con.execute('CREATE TABLE __dbe_security (tablename TEXT, kind TEXT, hash TEXT)')\n"
         "def h(pw):\n"
         "    salt = os.urandom(16)\n"
         "    return 'scrypt$16384$8$1$' + salt.hex() + '$' + hashlib.scrypt(pw, salt=salt, n=16384, r=8, p=1, dklen=32).hex()\n"
         "con.execute(\"INSERT INTO __dbe_security VALUES ('COUNTRY', 'master', ?)\", (h(b'Secret1'),))\n"
         "con.execute(\"INSERT INTO __dbe_security VALUES ('COUNTRY', 'aux', ?)\", (h(b'Reader9'),))\n"
         "con.commit()\n",
         dbFile, Root());
  std::string master = Sqlite(dbFile, "SELECT hash FROM __dbe_security WHERE kind='master'");

  TVantrel v(nullptr);
  int asked = 0;
  WhenIdle([&] {
    TForm* box = Screen->GetActiveForm();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetCaption(), "Table Password");
    auto* edit = dynamic_cast<TEdit*>(box->FindComponent("Edit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetPasswordChar(), '*');
    D().Type("Wrong1");
    D().SaveWindowPng(box->GetHandle(), ShotPath("password-box.png"));
    ++asked;
    D().Key(VK_RETURN);
  });
  v.SetTableName(data_ + "/COUNTRY.DB");
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(v.GetTableInfo().Protected);
  EXPECT_EQ(v.GetTableInfo().AuxPasswordCount, 1);
  EXPECT_EQ(v.GetPassword(), "Wrong1");

  // The wrong password: the rebuild is refused and the table stays as it was.
  v.SetAlwaysRebuild(true);
  try {
    v.ExecuteVerifyRebuild();
    ADD_FAILURE() << "rebuilt with a wrong password";
  } catch (const EVantrelError& e) {
    EXPECT_EQ(e.GetMessage().substr(0, 21), "Not a valid password.");
    EXPECT_EQ(e.GetMessage().substr(e.GetMessage().size() - 24), "\r\nTrying TUFillCRTblDesc");
  }
  EXPECT_EQ(Sqlite(dbFile, "SELECT count(*) FROM COUNTRY"), "249");

  // With the right one set nothing is asked, and the rebuilt table keeps its protection.
  v.SetPassword("Secret1");
  v.SetTableName(data_ + "/COUNTRY.DB");
  v.ExecuteVerifyRebuild();
  EXPECT_EQ(v.GetLastOutcome(), vrRebuilt);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Sqlite(dbFile, "SELECT hash FROM __dbe_security WHERE tablename='COUNTRY' AND kind='master'"), master);
  EXPECT_EQ(Sqlite(dbFile, "SELECT count(*) FROM __dbe_security WHERE tablename='COUNTRY_'"), "2");

  // Nowhere in clear.
  auto* form = new TForm(Application);
  auto* saved = new TVantrel(form);
  saved->SetName("Vantrel1");
  saved->SetPassword("Secret1");
  TMemoryStream stream;
  WriteComponent(&stream, saved);
  std::string binary(static_cast<const char*>(stream.GetMemory()), static_cast<std::size_t>(stream.GetSize()));
  std::string text = ObjectBinaryToText(binary);
  EXPECT_EQ(text.find("Secret1"), std::string::npos) << text;
  EXPECT_EQ(text.find("Password"), std::string::npos) << text;
  for (const std::string& file : {dbFile, priv_ + "/database.sqlite"}) {
    std::string dump = RunCommand("sqlite3 '" + file + "' .dump");
    EXPECT_NE(dump.find("CREATE TABLE"), std::string::npos);
    EXPECT_EQ(dump.find("Secret1"), std::string::npos) << file;
    EXPECT_EQ(dump.find("Wrong1"), std::string::npos) << file;
  }
  std::filesystem::remove(Root() + "/script.py");  // the test's own script that made the hashes
  EXPECT_EQ(RunCommand("grep -rl -e Secret1 -e Wrong1 '" + root_->Settings() + "' '" + Root() + "' 2>/dev/null"), "");
}

}  // namespace
