// Pairs of data-aware controls on one dataset, as a form from a text resource puts them: a
// lookup combo and a search combo, two lookups, a lookup and a date edit, a search combo and a
// control grid. Each form is moved through all 249 records of COUNTRY by the grid's Down key
// and by clicks on a data navigator's Next button; after every move each control's text must
// equal the row that sqlite3 reads, and no error may reach the application.
#include "LookupFixture.h"

#include <brenwickset/IncDBSrc.h>
#include <classes/Streaming.h>
#include <dateedit/DatDBEdt.h>
#include <dbctrls/DBCGrids.h>
#include <dbctrls/DBCtrls.h>
#include <dbctrls/DBGrids.h>
#include <dbctrls/DBNavigator.h>
#include <rtl/CodePage.h>
#include <rtl/Streams.h>

#include <map>
#include <sstream>

namespace {

// One row of COUNTRY as sqlite3 reads it, with the neighbour's name and founding date (in the
// field's display format, m/d/yyyy).
struct Expected {
  std::string name, neighbourName, neighbourFounded;
};

// What a control must show for the current record of the moved dataset.
enum class Shows { OwnName, NeighbourName, NeighbourFounded };

struct Check {
  const char* control;
  Shows shows;
};

struct PairCase {
  const char* name;
  const char* controls;  // the form text of the pair
  const char* moved;     // the dataset the grid and Next move: "Rows" or "Countries"
  std::vector<Check> checks;
};

// Rows: COUNTRY by its primary key, the records moved. Countries: COUNTRY by number, the
// lookup dataset. Every control but Rows' grid is bound to Countries in some way.
const PairCase kPairs[] = {
    {"lookup and search combo",
     "  object Lookup1: TDBIncLookupCombo\n    Left = 10\n    Top = 260\n    Width = 220\n    Height = 24\n"
     "    DataSource = RowSource\n    DataField = 'NEIGHBOUR'\n    LookupSource = CountrySource\n"
     "    LookupDisplay = 'NAME'\n    LinkField = 'CODE'\n  end\n"
     "  object Search1: TDBIncSearchCombo\n    Left = 250\n    Top = 260\n    Width = 220\n    Height = 24\n"
     "    LookupSource = CountrySource\n    LookupDisplay = 'NAME'\n  end\n",
     "Rows",
     {{"Lookup1", Shows::NeighbourName}, {"Search1", Shows::NeighbourName}}},
    {"two lookups",
     "  object Lookup1: TDBIncLookupCombo\n    Left = 10\n    Top = 260\n    Width = 220\n    Height = 24\n"
     "    DataSource = RowSource\n    DataField = 'NEIGHBOUR'\n    LookupSource = CountrySource\n"
     "    LookupDisplay = 'NAME'\n    LinkField = 'CODE'\n  end\n"
     "  object Lookup2: TDBIncLookupCombo\n    Left = 250\n    Top = 260\n    Width = 220\n    Height = 24\n"
     "    DataSource = RowSource\n    DataField = 'CODE'\n    LookupSource = CountrySource\n"
     "    LookupDisplay = 'NAME'\n    LinkField = 'CODE'\n  end\n",
     "Rows",
     {{"Lookup1", Shows::NeighbourName}, {"Lookup2", Shows::OwnName}}},
    {"lookup and date edit",
     "  object Lookup1: TDBIncLookupCombo\n    Left = 10\n    Top = 260\n    Width = 220\n    Height = 24\n"
     "    DataSource = RowSource\n    DataField = 'NEIGHBOUR'\n    LookupSource = CountrySource\n"
     "    LookupDisplay = 'NAME'\n    LinkField = 'CODE'\n  end\n"
     "  object Date1: TDBQuennet\n    Left = 250\n    Top = 260\n    Width = 120\n    Height = 24\n"
     "    DataSource = CountrySource\n    DataField = 'FOUNDED'\n  end\n",
     "Rows",
     {{"Lookup1", Shows::NeighbourName}, {"Date1", Shows::NeighbourFounded}}},
    {"search combo and control grid",
     "  object Search1: TDBIncSearchCombo\n    Left = 10\n    Top = 260\n    Width = 220\n    Height = 24\n"
     "    LookupSource = CountrySource\n    LookupDisplay = 'NAME'\n  end\n"
     "  object CtrlGrid1: TDBCtrlGrid\n    Left = 250\n    Top = 260\n    Width = 300\n    Height = 120\n"
     "    DataSource = CountrySource\n    RowCount = 3\n    PanelHeight = 40\n  end\n",
     "Countries",
     {{"Search1", Shows::OwnName}, {"PanelEdit", Shows::OwnName}}},
};

class SharedDatasetTest : public LookupTest {
protected:
  void SetUp() override {
    LookupTest::SetUp();
    // Each country's neighbour is the next one by number (the last wraps to the first); the
    // founding dates spread over the calendar.
    ASSERT_EQ(Sql("ALTER TABLE COUNTRY ADD COLUMN NEIGHBOUR VARCHAR(2);"
                  "ALTER TABLE COUNTRY ADD COLUMN FOUNDED DATE;"
                  "UPDATE COUNTRY SET NEIGHBOUR = COALESCE((SELECT c.CODE FROM COUNTRY c WHERE c.NUM > COUNTRY.NUM "
                  "ORDER BY c.NUM LIMIT 1), (SELECT CODE FROM COUNTRY ORDER BY NUM LIMIT 1)),"
                  " FOUNDED = date('1800-01-01', '+' || (NUM * 97) || ' days');"),
              "");
    std::istringstream in(Sql("SELECT r.CODE, r.NAME, n.NAME, CAST(strftime('%m', n.FOUNDED) AS INTEGER) || '/' || "
                              "CAST(strftime('%d', n.FOUNDED) AS INTEGER) || '/' || strftime('%Y', n.FOUNDED) FROM COUNTRY r "
                              "JOIN COUNTRY n ON n.CODE = r.NEIGHBOUR"));
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> cols;
      std::istringstream fields(line);
      for (std::string f; std::getline(fields, f, '|');) cols.push_back(Utf8ToAnsi(f));
      if (cols.size() == 4) rows_[cols[0]] = {cols[1], cols[2], cols[3]};
    }
    ASSERT_EQ(rows_.size(), 249u);
    RegisterClasses({TDBGrid::StaticClass(), TDBIncLookupCombo::StaticClass(), TDBIncSearchCombo::StaticClass(),
                     TDBQuennet::StaticClass(), TDBCtrlGrid::StaticClass(), TDBNavigator::StaticClass(),
                     TTable::StaticClass(),
                     TDataSource::StaticClass()});
  }

  TForm* LoadForm(const PairCase& c) {
    const std::string text =
        "object Form1: TForm\n"
        "  Left = 20\n  Top = 20\n  Width = 620\n  Height = 480\n  Caption = 'Countries'\n"
        "  object Rows: TTable\n    DatabaseName = '" + dir_ + "'\n    TableName = 'COUNTRY'\n"
        "    Active = True\n  end\n"
        "  object RowSource: TDataSource\n    DataSet = Rows\n  end\n"
        "  object Countries: TTable\n    DatabaseName = '" + dir_ + "'\n    TableName = 'COUNTRY'\n"
        "    IndexName = 'ByNum'\n    Active = True\n  end\n"
        "  object CountrySource: TDataSource\n    DataSet = Countries\n  end\n"
        "  object Grid1: TDBGrid\n    Left = 10\n    Top = 10\n    Width = 590\n    Height = 230\n"
        "    DataSource = " + std::string(std::string(c.moved) == "Rows" ? "RowSource" : "CountrySource") +
        "\n  end\n"
        "  object Navigator1: TDBNavigator\n    Left = 10\n    Top = 400\n    Width = 240\n    Height = 25\n"
        "    DataSource = " + std::string(std::string(c.moved) == "Rows" ? "RowSource" : "CountrySource") +
        "\n  end\n" + c.controls + "end\n";
    auto* form = new TForm(Application);
    TStringStream binary(ObjectTextToBinary(text));
    ReadComponent(&binary, form);
    // The control grid's panel holds an edit of the name (its children are not read from forms).
    if (auto* grid = dynamic_cast<TDBCtrlGrid*>(form->FindComponent("CtrlGrid1"))) {
      auto* edit = new TDBEdit(form);
      edit->SetName("PanelEdit");
      edit->SetParent(grid->GetPanel());
      edit->SetBounds(4, 4, 200, 24);
      edit->SetDataSource(grid->GetDataSource());
      edit->SetDataField("NAME");
    }
    return form;
  }

  static std::string TextOf(TComponent* c) {
    if (auto* w = dynamic_cast<TControl*>(c)) return w->GetText();
    return "?";
  }

  void ExpectShown(TForm* form, const PairCase& c, const std::string& step) {
    TDataSet* moved = dynamic_cast<TDataSet*>(form->FindComponent(c.moved));
    const std::string code = moved->FieldByName("CODE")->GetAsString();
    auto it = rows_.find(code);
    ASSERT_NE(it, rows_.end()) << step << ": no row " << code;
    for (const Check& check : c.checks) {
      const std::string want = check.shows == Shows::OwnName         ? it->second.name
                               : check.shows == Shows::NeighbourName ? it->second.neighbourName
                                                                     : it->second.neighbourFounded;
      EXPECT_EQ(TextOf(form->FindComponent(check.control)), want) << step << " " << code << " " << check.control;
    }
  }

  std::map<std::string, Expected> rows_;
};

TEST_F(SharedDatasetTest, EveryPairFollowsEveryRecordByKeyAndByTheNavigator) {
  for (const PairCase& c : kPairs) {
    SCOPED_TRACE(c.name);
    log_.errors.clear();
    TForm* form = nullptr;
    ASSERT_NO_THROW(form = LoadForm(c));
    form->Show();
    D().RunUntilIdle();
    auto* moved = dynamic_cast<TDataSet*>(form->FindComponent(c.moved));
    auto* grid = dynamic_cast<TDBGrid*>(form->FindComponent("Grid1"));
    ASSERT_TRUE(moved && grid);

    // By key: Down in the grid through every record.
    ASSERT_NO_THROW(moved->First());
    grid->SetFocus();
    D().RunUntilIdle();
    ExpectShown(form, c, "key 0");
    // 248 presses reach the last record (one more would append a new one).
    int steps = 0;
    for (; steps < 248; ++steps) {
      const std::string before = moved->FieldByName("CODE")->GetAsString();
      D().Key(VK_DOWN);
      D().RunUntilIdle();
      if (moved->FieldByName("CODE")->GetAsString() == before) break;
      ExpectShown(form, c, "key " + std::to_string(steps + 1));
      if (HasFailure()) break;
    }
    EXPECT_TRUE(moved->GetEOF() || (moved->Next(), moved->GetEOF()));
    EXPECT_EQ(steps, 248);

    // By the navigator: First, then Next clicked until the last record disables it.
    auto* navigator = dynamic_cast<TDBNavigator*>(form->FindComponent("Navigator1"));
    ASSERT_NE(navigator, nullptr);
    auto press = [&](TNavigateBtn b) {
      TNavButton* button = navigator->GetButton(b);
      const TPoint p = button->ClientToScreen(TPoint{button->GetWidth() / 2, button->GetHeight() / 2});
      D().Click(p.x, p.y);
      D().RunUntilIdle();
    };
    press(nbFirst);
    int records = 1;
    ExpectShown(form, c, "navigator 1");
    // On the last record Next is still enabled; pressed there it finds the end and disables.
    while (!HasFailure() && navigator->GetButton(nbNext)->GetEnabled() && records < 300) {
      const std::string before = moved->FieldByName("CODE")->GetAsString();
      press(nbNext);
      if (moved->FieldByName("CODE")->GetAsString() == before) break;
      ++records;
      ExpectShown(form, c, "navigator " + std::to_string(records));
    }
    EXPECT_FALSE(navigator->GetButton(nbNext)->GetEnabled());
    EXPECT_EQ(records, 249);
    EXPECT_EQ(moved->GetState(), dsBrowse);
    EXPECT_TRUE(log_.errors.empty()) << log_.errors.front();
    form->Free();
    D().RunUntilIdle();
    if (HasFailure()) break;
  }
}

}  // namespace
