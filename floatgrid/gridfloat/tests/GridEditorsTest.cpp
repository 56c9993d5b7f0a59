// The design-time lists of a grid parent's Grid and Field, seen through the form designer's
// object inspector as a package's user sees them, and Floatmere loaded as a package.
#include "GridFloatFixture.h"

#include <classes/Published.h>
#include <gridfloat/GridSrcEditors.h>
#include <ide/Designer.h>
#include <ide/Packages.h>
#include <vcl/ExtCtrls.h>
#include <vcl/Grids.h>

namespace {

// A data grid under another class name: a grid parent could hold it, the list does not offer it.
class TMyDBGrid : public TDBGrid {
  DECLARE_CLASS(TMyDBGrid, TDBGrid)
public:
  explicit TMyDBGrid(TComponent* owner) : TDBGrid(owner) {}
};

// The other grid class offered by its name: a data grid of an outside component pack.
class TwwDBGrid : public TDBGrid {
  DECLARE_CLASS(TwwDBGrid, TDBGrid)
public:
  explicit TwwDBGrid(TComponent* owner) : TDBGrid(owner) {}
};

// A grid whose published DataSource holds some other component.
class TOddGrid : public TCustomGrid {
  DECLARE_CLASS(TOddGrid, TCustomGrid)
public:
  explicit TOddGrid(TComponent* owner) : TCustomGrid(owner) {}
  TComponent* GetDataSource() const { return source_; }
  void SetDataSource(TComponent* value) { source_ = value; }

private:
  TComponent* source_ = nullptr;
};

}  // namespace

IMPLEMENT_CLASS(TMyDBGrid) {}
IMPLEMENT_CLASS(TwwDBGrid) {}
IMPLEMENT_CLASS(TOddGrid) { Published<&TOddGrid::GetDataSource, &TOddGrid::SetDataSource>("DataSource"); }

namespace {

class GridEditorsTest : public GridFloatTest {
protected:
  void SetUp() override {
    GridFloatTest::SetUp();
    RegisterGridParentEditors();
    designer_ = std::make_unique<TFormDesigner>(nullptr, "Form1");
    dbGrid_ = Create<TDBGrid>("DBGrid1");
    Create<TStringGrid>("StringGrid1");
    myGrid_ = Create<TMyDBGrid>("MyGrid1");
    probe_ = Create<TFloatProbe>("Probe1");
    probe2_ = Create<TFloatProbe>("Probe2");
    dataSource_ = Create<TDataSource>("DataSource1");
    dataSource_->SetDataSet(table_);
    dbGrid_->SetDataSource(dataSource_);
  }
  void TearDown() override {
    designer_.reset();
    GridFloatTest::TearDown();
  }
  template <class T>
  T* Create(const std::string& name) {
    return dynamic_cast<T*>(designer_->CreateComponent(T::StaticClass(), name));
  }
  TInspectorRow Row(const std::vector<TPersistent*>& selection, const std::string& name) {
    TObjectInspector inspector(designer_.get());
    inspector.Select(selection);
    for (const TInspectorRow& r : inspector.Rows())
      if (r.Name == name) return r;
    ADD_FAILURE() << "no row " << name;
    return {};
  }

  std::unique_ptr<TFormDesigner> designer_;
  TDBGrid* dbGrid_ = nullptr;
  TMyDBGrid* myGrid_ = nullptr;
  TFloatProbe* probe_ = nullptr;
  TFloatProbe* probe2_ = nullptr;
  TDataSource* dataSource_ = nullptr;
};

TEST_F(GridEditorsTest, GridListsOnlyTheFormsDataGrids) {
  TPersistent* gp = probe_->GetGridParent();
  TInspectorRow grid = Row({gp}, "Grid");
  EXPECT_EQ(grid.EditorClass, "TGridParentGridProperty");
  EXPECT_EQ(grid.Values, std::vector<std::string>{"DBGrid1"});

  // Chosen from the list, the grid is stored as a reference; nothing floats at design time.
  TObjectInspector inspector(designer_.get());
  inspector.Select({gp});
  inspector.SetValue("Grid", "DBGrid1");
  EXPECT_EQ(probe_->GetGridParent()->GetGrid(), dbGrid_);
  inspector.SetValue("Field", "City");
  EXPECT_EQ(probe_->GetGridParent()->GetField(), "City");
  EXPECT_FALSE(probe_->GetGridParent()->GetAttached());
  EXPECT_EQ(ReturnGridSource(dbGrid_), nullptr);
  EXPECT_EQ(probe_->GetParent(), designer_->GetForm());

  // The sub-properties of the control's GridParent get the same editors.
  inspector.Select({probe_});
  bool found = false;
  for (const TInspectorRow& r : inspector.Rows(true))
    if (r.Level == 1 && r.Name == "Grid") {
      found = true;
      EXPECT_EQ(r.EditorClass, "TGridParentGridProperty");
      EXPECT_EQ(r.Value, "DBGrid1");
    }
  EXPECT_TRUE(found);
}

TEST_F(GridEditorsTest, FieldListsTheFieldsBehindTheChosenGrid) {
  TGridParent* gp = probe_->GetGridParent();
  // No grid: an empty list.
  TInspectorRow field = Row({gp}, "Field");
  EXPECT_EQ(field.EditorClass, "TGridParentFieldProperty");
  EXPECT_EQ(field.Attributes, (TPropertyAttributes{paValueList, paSortList, paMultiSelect}));
  EXPECT_TRUE(field.Values.empty());

  gp->SetGrid(dbGrid_);
  const std::vector<std::string> sorted{"Amount", "City", "Code", "Name"};
  EXPECT_EQ(Row({gp}, "Field").Values, sorted);
  // Several grid parents selected together still get the list.
  probe2_->GetGridParent()->SetGrid(dbGrid_);
  EXPECT_EQ(Row({gp, probe2_->GetGridParent()}, "Field").Values, sorted);

  // A data source without a dataset, or no data source: empty.
  auto* empty = Create<TDataSource>("DataSource2");
  dbGrid_->SetDataSource(empty);
  EXPECT_TRUE(Row({gp}, "Field").Values.empty());
  gp->SetGrid(myGrid_);
  EXPECT_TRUE(Row({gp}, "Field").Values.empty());
  // A grid without a DataSource property.
  gp->SetGrid(Create<TStringGrid>("StringGrid2"));
  EXPECT_TRUE(Row({gp}, "Field").Values.empty());
}

// A grid of the other class offered by name is listed beside the data grid, in the owner's
// order, and its data source gives the fields.
TEST_F(GridEditorsTest, TheOtherOfferedGridClassIsListedToo) {
  auto* ww = Create<TwwDBGrid>("WwGrid1");
  ww->SetDataSource(dataSource_);
  TGridParent* gp = probe_->GetGridParent();
  EXPECT_EQ(Row({gp}, "Grid").Values, (std::vector<std::string>{"DBGrid1", "WwGrid1"}));
  gp->SetGrid(ww);
  EXPECT_EQ(Row({gp}, "Field").Values, (std::vector<std::string>{"Amount", "City", "Code", "Name"}));
}

// A designer works on closed datasets: the list names the table's columns all the same, and
// the table stays closed.
TEST_F(GridEditorsTest, FieldListOfAClosedDatasetNamesItsColumns) {
  TGridParent* gp = probe_->GetGridParent();
  gp->SetGrid(dbGrid_);
  table_->Close();
  EXPECT_EQ(Row({gp}, "Field").Values, (std::vector<std::string>{"Amount", "City", "Code", "Name"}));
  EXPECT_FALSE(table_->GetActive());
  // A table that is not there: nothing to choose, and the inspector goes on.
  table_->SetTableName("Nowhere");
  EXPECT_TRUE(Row({gp}, "Field").Values.empty());
}

TEST_F(GridEditorsTest, AFieldListOverAnotherKindOfSourceIsAnInvalidCast) {
  auto* odd = Create<TOddGrid>("OddGrid1");
  TGridParent* gp = probe_->GetGridParent();
  gp->SetGrid(odd);
  TGridParentFieldProperty editor(designer_.get(), 1);
  editor.SetPropEntry(0, gp, GetPropInfo(gp, "Field"));
  EXPECT_TRUE(editor.ValueList().empty());  // nil: nothing to list
  odd->SetDataSource(Create<TTimer>("Timer1"));
  EXPECT_THROW(editor.ValueList(), EInvalidCast);
}

TEST_F(GridEditorsTest, GridSourceEditorListsItsOwnersDataGrids) {
  auto* source = Create<TGridSource>("GridSource1");
  TGridSourceGridProperty editor(designer_.get(), 1);
  editor.SetPropEntry(0, source, GetPropInfo(source, "Name"));
  std::vector<std::string> names;
  editor.GetValues([&](const std::string& s) { names.push_back(s); });
  EXPECT_EQ(names, std::vector<std::string>{"DBGrid1"});
}

TEST_F(GridFloatTest, FloatmereLoadsAsAPackageWithItsUnitAndRegistersNothing) {
  TPackageManager packages;
  packages.AddSearchPath(TEST_BINARY_DIR);
  const size_t pagesBefore = PalettePages().size();
  EXPECT_EQ(packages.LoadPackage("Floatmere"), "Floatmere");
  auto loaded = packages.Packages();
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].Units, std::vector<std::string>{"GridSrc"});
  EXPECT_EQ(GetClass("TGridSource"), TGridSource::StaticClass());
  EXPECT_EQ(PalettePages().size(), pagesBefore);
  packages.UnloadPackage("Floatmere");
  EXPECT_EQ(GetClass("TGridSource"), nullptr);
}

}  // namespace
