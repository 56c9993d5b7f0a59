// Every drop-down of the package opened where a person meets the screen's edges: the combo in
// each corner of the screen, and floating in a data grid's cell at each edge, on a 1024 x 768
// and a 640 x 480 screen. The list's window rectangle must lie inside the screen.
#include "LookupFixture.h"

#include <brenwickset/BrenwickDB.h>
#include <brenwickset/IncDBSrc.h>
#include <dbctrls/DBGrids.h>

namespace {

enum class Kind { List, DBList, Lookup, Search };
// The order matters: the grid places stand together at the end, so that place >= Place::GridLeft
// picks them out, GridBottom is the last value the test's loop reaches, and the table in
// Name(Place) is indexed by the value.
enum class Place { TopLeft, TopRight, BottomLeft, BottomRight, GridLeft, GridRight, GridTop, GridBottom };

const char* Name(Kind k) {
  switch (k) {
    case Kind::List: return "TBrenwick";
    case Kind::DBList: return "TDBBrenwick";
    case Kind::Lookup: return "TDBIncLookupCombo";
    default: return "TDBIncSearchCombo";
  }
}
const char* Name(Place p) {
  static const char* names[] = {"top left", "top right", "bottom left", "bottom right",
                                "grid cell at the left edge", "grid cell at the right edge",
                                "grid cell at the top edge", "grid cell at the bottom edge"};
  return names[int(p)];
}

// Builds the screen and the combo under test. UseScreen swaps the whole desktop and comes before
// any form is made; NewDropDown then puts one combo of the wanted kind on a form, leaving its
// position and the opening of its list to the test.
class DropDownOnScreenTest : public LookupTest {
protected:
  // A new desktop of the given size (the driver's screen), with the application on it.
  void UseScreen(int width, int height) {
    while (Screen->GetCustomFormCount() > 0) Screen->GetCustomForms(0)->Free();
    // The old driver is destroyed before the new one is constructed; assigning alone would
    // construct the second desktop while the first still existed.
    driver_.reset();
    driver_ = std::make_unique<win::TestDriver>(width, height);
    Application->Initialize();
  }

  // Both data sources and the combo are owned by the form, so freeing the form frees them too,
  // while the two tables stay with the caller. Both sources are made for every kind, though a kind
  // may use one or neither.
  TCustomBrenwick* NewDropDown(Kind kind, TForm* form, TTable* customers, TTable* countries) {
    auto* customerSource = new TDataSource(form);
    customerSource->SetDataSet(customers);
    auto* countrySource = new TDataSource(form);
    countrySource->SetDataSet(countries);
    TStringList items, values;
    for (const char* s : {"Sweden", "Germany", "France", "Ireland", "Czechia", "T\xFCrkiye", "Iceland", "Norway",
                          "Finland", "Denmark"})
      items.Add(s);
    // Values pair with the items by position: the second item, Germany, goes with DE, which is the
    // form the customers' COUNTRY field holds.
    for (const char* s : {"SE", "DE", "FR", "IE", "CZ", "TR", "IS", "NO", "FI", "DK"}) values.Add(s);
    switch (kind) {
      case Kind::List: {
        auto* c = new TBrenwick(form);
        c->SetParent(form);
        c->SetItems(&items);
        return c;
      }
      case Kind::DBList: {
        auto* c = new TDBBrenwick(form);
        c->SetParent(form);
        c->SetItems(&items);
        c->SetValues(&values);
        c->SetUseValues(true);
        c->SetDataSource(customerSource);
        c->SetDataField("COUNTRY");
        return c;
      }
      // Bound on both sides: the customer's COUNTRY field holds a code such as SE, LinkField
      // matches it against CODE in the country table, and the list shows three columns of the row.
      case Kind::Lookup: {
        auto* c = new TDBIncLookupCombo(form);
        c->SetParent(form);
        c->SetDataSource(customerSource);
        c->SetDataField("COUNTRY");
        c->SetLookupSource(countrySource);
        c->SetLookupDisplay("NAME;CODE;NUM");
        c->SetLinkField("CODE");
        return c;
      }
      // The search combo has no data field of its own; it works on the country table alone.
      default: {
        auto* c = new TDBIncSearchCombo(form);
        c->SetParent(form);
        c->SetLookupSource(countrySource);
        c->SetLookupDisplay("NAME;CODE;NUM");
        return c;
      }
    }
  }
};

// Runs 28 cases on each screen: four kinds in four corners, and the three data-bound kinds in four
// grid cells. Each case builds its own tables, form and combo and removes them again, so no open
// list or moved record carries over to the next.
TEST_F(DropDownOnScreenTest, EveryListOpensInsideTheScreen) {
  struct ScreenSize {
    int width, height;
  };
  for (ScreenSize screen : {ScreenSize{1024, 768}, ScreenSize{640, 480}}) {
    UseScreen(screen.width, screen.height);
    for (Kind kind : {Kind::List, Kind::DBList, Kind::Lookup, Kind::Search}) {
      for (int p = 0; p <= int(Place::GridBottom); ++p) {
        const Place place = Place(p);
        const bool inGrid = place >= Place::GridLeft;
        if (inGrid && kind == Kind::List) continue;  // the string-list combo does not float in grids
        SCOPED_TRACE(std::string(Name(kind)) + ", " + Name(place) + ", " + std::to_string(screen.width) + "x" +
                     std::to_string(screen.height));
        TTable* customers = OpenTable("CUSTOMER");
        TTable* countries = OpenTable("COUNTRY", "ByName");
        const int formWidth = 420, formHeight = 220;
        auto* form = new TForm(Application);
        const bool right = place == Place::TopRight || place == Place::BottomRight || place == Place::GridRight;
        const bool bottom = place == Place::BottomLeft || place == Place::BottomRight || place == Place::GridBottom;
        // Pushes the form flush against the edges it is tested at: at the bottom right of the 1024
        // x 768 screen it starts at 604, 548, and on 640 x 480 at 220, 260.
        form->SetBounds(right ? screen.width - formWidth : 0, bottom ? screen.height - formHeight : 0, formWidth,
                        formHeight);
        TCustomBrenwick* combo = NewDropDown(kind, form, customers, countries);
        if (inGrid) {
          auto* source = new TDataSource(form);
          source->SetDataSet(customers);
          auto* grid = new TDBGrid(form);
          grid->SetParent(form);
          grid->SetAlign(alClient);
          grid->SetDataSource(source);
          form->Show();
          D().RunUntilIdle();
          // Moving to the last customer comes before the row is read, because GetRow gives the
          // grid row of the current record.
          if (bottom) customers->Last();
          // The cell nearest the edge: the first or last data column, the first or last row shown.
          const int col = right ? grid->GetColCount() - 1 : 1;
          const int row = bottom ? grid->GetRow() : 1;
          TRect cell = grid->CellRect(col, row);
          // The cell rectangle is in the grid's client coordinates, so the grid becomes the
          // combo's parent before the combo is floated over it.
          combo->SetParent(grid);
          combo->FloatOverGrid(cell, true);
        } else {
          const TRect client = form->GetClientRect();
          // 182 is the combo's width of 180 plus a margin of 2, so it ends two pixels short of the
          // client area's right side.
          combo->SetBounds(right ? client.right - 182 : 2, 0, 180, combo->GetHeight());
          combo->SetTop(bottom ? client.bottom - combo->GetHeight() - 2 : 2);
          form->Show();
          D().RunUntilIdle();
          combo->SetFocus();
        }
        D().RunUntilIdle();
        combo->DropDown(dsUserAction);
        D().RunUntilIdle();
        TWinControl* list = combo->DropDownList();
        // These two checks end the whole test on failure, since the rectangle below would mean
        // nothing without a visible list.
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->GetVisible());
        RECT r{};
        // GetWindowRect gives screen coordinates whose right and bottom lie one past the last
        // pixel, so a list ending exactly at 1024 on the wide screen is still inside and the
        // checks below allow equality.
        GetWindowRect(list->GetHandle(), &r);
        EXPECT_GE(r.left, 0) << r.left << ".." << r.right;
        EXPECT_LE(r.right, screen.width) << r.left << ".." << r.right;
        EXPECT_GE(r.top, 0) << r.top << ".." << r.bottom;
        EXPECT_LE(r.bottom, screen.height) << r.top << ".." << r.bottom;
        // An empty rectangle at 0, 0 would pass the four edge checks, so the list must also have
        // some width.
        EXPECT_GT(r.right - r.left, 0);
        combo->CloseUp();
        // The form goes first, taking the data sources and the combo along, and only then the
        // tables they were attached to. The tables belong to the fixture's owner, so freeing the
        // form does not remove them.
        form->Free();
        D().RunUntilIdle();
        delete customers;
        delete countries;
      }
    }
  }
}

}  // namespace
