// The diagram box: numbering, selection, registries, and its binary and text files.
#include "BoxSupport.h"

#include <classes/Filer.h>
#include <rtl/Streams.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Vetoes additions when set as a box's OnAddObject: Handle always answers false, and the pointer
// it takes by reference is left untouched.
class Refuser : public TObject {
public:
  int calls = 0;
  bool Handle(TQZObject*&, TQZMode) {
    ++calls;
    return false;
  }
};

// Follows one diagram through its life: interactive and reading adds, hit testing, a vetoed add, a
// rectangle selection, a move and Clear. The steps build on each other, so later counts and
// coordinates depend on the earlier ones.
TEST_F(DiagramBoxTest, NumbersSelectsAndFindsObjects) {
  AddStyles();
  TQZVertex* a = AddVertex({100, 100});
  EXPECT_EQ(a->Id, 1);
  // An interactive add makes the new object the whole selection, which is why a is no longer
  // selected once b has been added.
  EXPECT_EQ(box->Selection, TQZObjectList{a});
  TQZVertex* b = AddVertex({400, 100});
  EXPECT_EQ(b->Id, 2);
  EXPECT_FALSE(a->Selected);
  TQZEdge* e = AddEdge(a, b);
  EXPECT_EQ(e->Id, 3);
  // Objects added while reading keep their numbers and are not selected.
  auto* c = new TQZVertex({100, 300}, "Node", library);
  // The Id has to be set before AddObject, because mdReading takes the number as it stands instead
  // of giving out the next one.
  c->Id = 42;
  box->AddObject(c, mdReading);
  EXPECT_EQ(c->Id, 42);
  EXPECT_FALSE(c->Selected);
  // The end handle over the vertex wins: edges are asked first.
  EXPECT_EQ(box->ObjectAt(e->Handles.front()->Pos()), e->Handles.front());
  EXPECT_EQ(box->ObjectAt({100, 100}), a);
  // A refusing handler keeps the object out.
  Refuser refuser;
  box->OnAddObject = {&refuser, &Refuser::Handle};
  // A refused object stays with the caller, so the unique_ptr frees it; the box must not hold on
  // to it.
  std::unique_ptr<TQZVertex> d(new TQZVertex({0, 0}, "", library));
  EXPECT_FALSE(box->AddObject(d.get(), mdInteractive));
  EXPECT_EQ(box->Vertices.size(), 3u);
  // The handler points at a local, while the box lives on until TearDown, so it is detached before
  // the local goes out of scope.
  box->OnAddObject = nullptr;

  // A rectangle selects vertices inside it and bends, never the edge itself.
  e->InsertBend({250, 100});
  // A "Node" is 120 by 60 around its centre, so a spans 40 to 160 by 70 to 130 and lies inside, as
  // does the bend at (250, 100). Vertex b starts at x = 340, beyond the right side at 300, and c
  // lies below the rectangle.
  box->SelectInRect({30, 60, 300, 140}, false);
  ASSERT_EQ(box->Selection.size(), 2u);
  EXPECT_EQ(box->Selection[0], a);
  EXPECT_EQ(box->Selection[1], e->Handles[1]);
  box->MoveSelection({0, 10});
  // The top was 100 - 30 = 70 before the move by 10. The selected bend moves by the same offset,
  // from y = 100 to 110.
  EXPECT_EQ(a->Top, 80);
  EXPECT_EQ(e->Handles[1]->Pos(), (TPoint{250, 110}));

  // The extent reaches 10 past the rightmost vertex: b ends at 400 + 60 = 460, which gives 470.
  EXPECT_EQ(box->DiagramExtent().right, b->Right + 10);
  box->Clear();
  EXPECT_TRUE(box->Vertices.empty());
  EXPECT_TRUE(box->Selection.empty());
  // Clear resets the numbering along with the lists and the selection.
  EXPECT_EQ(box->MaxId, 0);
}

TEST_F(DiagramBoxTest, ScalesAndGridStepMustBePositive) {
  EXPECT_THROW(box->SetScale(0), EQZError);
  EXPECT_THROW(box->SetPrintScale(-5), EQZError);
  EXPECT_THROW(box->SetGridStep(0), EQZError);
  // The values a box starts with are still in place, so a refused setter leaves the old value
  // alone.
  EXPECT_EQ(box->GetScale(), 100);
  EXPECT_EQ(box->GetPrintScale(), 100);
  EXPECT_EQ(box->GetGridStep(), 50);
}

// The registry goes by exact name. Registering the same class info again is harmless, while a
// second info under a taken name is an error.
TEST_F(DiagramBoxTest, ClassRegistry) {
  RegisterObjectClass(TQZVertex::Class());  // twice: nothing new
  EXPECT_EQ(FindObjectClass("TQZVertex"), TQZVertex::Class());
  EXPECT_EQ(FindObjectClass("TQZCustomVertex"), TQZCustomVertex::Class());
  // Lookup is case-sensitive, and an unknown name gives null instead of an exception.
  EXPECT_EQ(FindObjectClass("tqzvertex"), nullptr);
  // Static, so that the pointer handed to the registry would stay valid after the test. It differs
  // from the real TQZEdge info only by being another object under the same name, which is what
  // must be refused.
  static const TQZObjectClassInfo impostor{"TQZEdge", TQZObject::Class(), nullptr, nullptr};
  try {
    RegisterObjectClass(&impostor);
    ADD_FAILURE();
  } catch (const EQZError& e) {
    EXPECT_EQ(e.GetMessage(), "Class already registered: TQZEdge");
  }
}

TEST_F(DiagramBoxTest, EmptyDiagramFileIs10Bytes) {
  // With no options set no section is written, so only the fixed frame of the file remains.
  box->SaveOptions = TQZSaveOptions{};
  std::string path = Work() + "/empty.qzf";
  box->SaveToFile(path, library);
  std::string bytes = testing_support::ReadFile(path);
  // The length 10 is passed explicitly because the literal ends in a zero byte; without it the
  // string would stop there and hold 9 bytes.
  EXPECT_EQ(bytes, std::string("\x06\x06QZF095\x01\x00", 10));
  box->LoadFromFile(path, library);
  EXPECT_TRUE(box->Vertices.empty());
}

// Application data carried by vertices.
class TNote : public TQZDataObject {
public:
  std::string Text;
  int Priority = 0;
  // The fields go out without names, so Load must read them in exactly this order and with the
  // matching types.
  void Save(TWriter* w) override {
    w->WriteString(Text);
    w->WriteInteger(Priority);
  }
  // Must equal the name in kNoteClass, since that name is how a reader finds Load again.
  std::string DataClassName() const override { return "TNote"; }
  // Mirrors Save field by field and hands the new object to its caller.
  static TQZDataObject* Load(TReader* r) {
    auto* n = new TNote;
    n->Text = r->ReadString();
    n->Priority = r->ReadInteger();
    return n;
  }
};
// Lives at namespace scope because more than one test registers its address.
const TQZDataClassInfo kNoteClass{"TNote", &TNote::Load};

class Titles : public TObject {
public:
  // Gives the text of a TNote, or else the field name followed by the Id: "title" for vertex 2
  // becomes "title2". The cast also yields null for null data, so a vertex without data takes the
  // second way.
  std::string Get(int id, const std::string& field, TObject* data) {
    auto* note = dynamic_cast<TNote*>(data);
    return note ? note->Text : field + std::to_string(id);
  }
};

// Compares two boxes position by position, so the order of the lists must survive as well as their
// content. A failed ASSERT leaves only this helper, and the calling test goes on.
void ExpectSameDiagram(TQZDiagramBox* a, TQZDiagramBox* b) {
  ASSERT_EQ(a->Vertices.size(), b->Vertices.size());
  ASSERT_EQ(a->Edges.size(), b->Edges.size());
  for (size_t i = 0; i < a->Vertices.size(); ++i) {
    // The unchecked cast relies on callers putting only TQZVertex objects, each with a style, into
    // the boxes they compare.
    auto* x = static_cast<TQZVertex*>(a->Vertices[i]);
    auto* y = static_cast<TQZVertex*>(b->Vertices[i]);
    EXPECT_EQ(x->Id, y->Id);
    EXPECT_EQ(x->BoundsRect(), y->BoundsRect());
    EXPECT_EQ(x->Style->Name, y->Style->Name);
    EXPECT_EQ(x->Style->DrawItems.size(), y->Style->DrawItems.size());
    EXPECT_EQ(x->Style->DataItems.size(), y->Style->DataItems.size());
    auto* nx = dynamic_cast<TNote*>(x->GetData());
    auto* ny = dynamic_cast<TNote*>(y->GetData());
    // Either both vertices carry a note or neither does; it is an ASSERT because ny is
    // dereferenced below on the strength of nx alone.
    ASSERT_EQ(nx == nullptr, ny == nullptr);
    if (nx) {
      EXPECT_EQ(nx->Text, ny->Text);
      EXPECT_EQ(nx->Priority, ny->Priority);
    }
  }
  for (size_t i = 0; i < a->Edges.size(); ++i) {
    auto* x = static_cast<TQZCustomEdge*>(a->Edges[i]);
    auto* y = static_cast<TQZCustomEdge*>(b->Edges[i]);
    EXPECT_EQ(x->ClassName(), y->ClassName());
    EXPECT_EQ(x->Id, y->Id);
    // Ends are compared by Id, since each box has its own vertex objects and the pointers always
    // differ.
    EXPECT_EQ(x->Source->Id, y->Source->Id);
    EXPECT_EQ(x->Target->Id, y->Target->Id);
    ASSERT_EQ(x->Handles.size(), y->Handles.size());
    for (size_t k = 0; k < x->Handles.size(); ++k) EXPECT_EQ(x->Handles[k]->Pos(), y->Handles[k]->Pos());
    EXPECT_EQ(x->Label->Text, y->Label->Text);
    EXPECT_EQ(x->Label->X, y->Label->X);
    // The label rectangle is measured again whenever a label with text is drawn.
    if (x->Label->Text.empty()) {
      EXPECT_EQ(x->Label->LabelRect, y->Label->LabelRect);
    }
    EXPECT_EQ(x->Label->Anchor->Pos(), y->Label->Anchor->Pos());
    // Only TQZEdge has a style to compare. For a plain TQZCustomEdge both casts give null and the
    // check is skipped.
    auto* sx = dynamic_cast<TQZEdge*>(x);
    auto* sy = dynamic_cast<TQZEdge*>(y);
    if (sx && sy) {
      EXPECT_EQ(sx->Style->PenColor, sy->Style->PenColor);
      EXPECT_EQ(sx->Style->SourceArrow, sy->Style->SourceArrow);
    }
  }
}

// Saves a diagram with data, bends, labels, options and a bitmap, then loads it into a box and
// library that share nothing with the originals, so whatever matches must have come from the file.
TEST_F(DiagramBoxTest, FourSectionsRoundTripIntoAFreshBoxAndLibrary) {
  RegisterDataClass(&kNoteClass);
  AddStyles();
  Titles titles;
  TQZVertex* a = AddVertex({100, 100});
  TQZVertex* b = AddVertex({400, 120});
  TQZVertex* c = AddVertex({250, 300});
  auto* note = new TNote;
  note->Text = "Start";
  // Above 32767, so the value does not fit a signed 16-bit integer and needs the wider form in the
  // file.
  note->Priority = 40000;
  a->SetData(note);
  b->Style->OnGetData = {&titles, &Titles::Get};
  TQZEdge* e1 = AddEdge(a, b);
  e1->Label->Text = "yes";
  e1->Label->MoveBy({0, -30});
  e1->InsertBend(e1->Label->Anchor->Pos());
  TQZEdge* e2 = AddEdge(b, c);
  e2->Straighten();
  // Longer than the 255 characters a one-byte length can count, so the long string form is
  // exercised too.
  e2->Label->Text = std::string(300, 'L');
  box->SaveOptions = TQZSaveOptions{soDiagram, soStyles, soBitmap, soBoxOptions};
  box->SetGridStep(25);
  box->SetShowGrid(true);
  box->SetScale(150);
  box->GetBitmap()->SetWidth(4);
  box->GetBitmap()->SetHeight(3);
  // The last pixel of the 4 by 3 bitmap, so a lost row or column would show up after loading.
  box->GetBitmap()->GetCanvas()->SetPixels(3, 2, RGB(1, 2, 3));
  D().RunUntilIdle();
  std::string path = Work() + "/full.qzf";
  box->SaveToFile(path, library);

  auto* lib2 = new TQZStyleLibrary(form);
  lib2->SetName("Library2");
  auto* box2 = new TQZDiagramBox(form);
  box2->LoadFromFile(path, lib2);
  // LibName comes from the file although the component is named Library2. The binary load accepts
  // the differing component name, which the text import refuses.
  EXPECT_EQ(lib2->LibName, library->LibName);
  ASSERT_EQ(lib2->VertexStyles.size(), 1u);
  EXPECT_EQ(lib2->VertexStyles[0]->Name, "Node");
  ExpectSameDiagram(box, box2);
  // Three vertices and two edges, numbered 1 to 5.
  EXPECT_EQ(box2->MaxId, 5);
  EXPECT_EQ(box2->GetGridStep(), 25);
  EXPECT_TRUE(box2->GetShowGrid());
  EXPECT_EQ(box2->GetScale(), 150);
  EXPECT_EQ(box2->SaveOptions, box->SaveOptions);
  EXPECT_EQ(box2->GetBitmap()->GetCanvas()->GetPixels(3, 2), TColor(RGB(1, 2, 3)));
  // The data object came back with its class; the vertex's data item texts are filled in
  // again by the application's event at each draw.
  auto* back = dynamic_cast<TNote*>(static_cast<TQZVertex*>(box2->Vertices[0])->GetData());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Text, "Start");

  // Reading the same diagram section twice doubles the objects; the second copy's edges bind
  // to the second copy's vertices.
  box2->SaveOptions = TQZSaveOptions{soDiagram};
  box2->LoadFromFile(path, lib2);
  ASSERT_EQ(box2->Vertices.size(), 6u);
  auto* lastEdge = static_cast<TQZCustomEdge*>(box2->Edges.back());
  // The first copy holds indexes 0 to 2 and the second 3 to 5. The last edge is e2, which starts
  // at b, so its source is 3 + 1 = 4.
  EXPECT_EQ(lastEdge->Source, box2->Vertices[4]);
  // The second copy keeps the Ids of the file, so the highest number is still 5 although there are
  // now ten objects.
  EXPECT_EQ(box2->MaxId, 5);
}

TEST_F(DiagramBoxTest, TextExchangeRoundTrip) {
  TQZVertex* a = AddVertex({100, 100}, "");
  // Widens a to run from 50 to 250, away from the size a new vertex gets, so the import must take
  // the bounds from the file.
  a->Right = a->Left + 200;
  a->Bottom = a->Top + 100;
  a->UpdateHandles();
  TQZVertex* b = AddVertex({500, 100}, "");
  auto* e = new TQZCustomEdge(a, b, a->Centre(), b->Centre());
  box->AddObject(e, mdInteractive);
  e->InsertBend({350, 100});
  // An empty text also makes ExpectSameDiagram compare the label rectangles, which it leaves out
  // for labels with text.
  e->Label->Text = "";
  std::string path = Work() + "/diagram.txt";
  box->ExportText(path, library);
  std::string text = testing_support::ReadFile(path);
  // The 28 characters are 8 for the header line, 10 for the library line, 5 for the counts of
  // vertices and edges, and the first 5 of the class line.
  EXPECT_EQ(text.substr(0, 28), "QZI095\r\nLibrary1\r\n2 1\r\nTQZVe");

  auto* box2 = new TQZDiagramBox(form);
  box2->ImportText(path, library);
  ExpectSameDiagram(box, box2);
  EXPECT_EQ(static_cast<TQZVertex*>(box2->Vertices[0])->BoundsRect(), a->BoundsRect());

  // Another library component: refused with both names.
  auto* other = new TQZStyleLibrary(form);
  other->SetName("Other");
  try {
    box2->ImportText(path, other);
    ADD_FAILURE();
  } catch (const EQZError& ex) {
    EXPECT_EQ(ex.GetMessage(), "Library name in file (Library1) does not match library name (Other)");
  }
}

// The text exchange file read by an outside reader that knows only the file's layout: the
// header, the library's name, the counts, then per object its class line and its fields, one
// line each; what it reads is what the diagram holds.
TEST_F(DiagramBoxTest, TextExchangeFileReadByAnOutsideReader) {
  TQZVertex* a = AddVertex({100, 100}, "");
  TQZVertex* b = AddVertex({500, 300}, "");
  auto* e = new TQZCustomEdge(a, b, a->Centre(), b->Centre());
  box->AddObject(e, mdInteractive);
  e->InsertBend({225, 150});  // on the line from (150, 100) to (450, 300)
  // Two ends and one bend; Handles[1] is read below as the bend.
  ASSERT_EQ(e->Handles.size(), 3u);
  e->Label->Text = "goes to";
  const std::string path = Work() + "/diagram.txt", reader = Work() + "/read.py";
  box->ExportText(path, library);
  // A raw string, so the \r\n escapes reach Python as written. The closing assert demands that
  // every line was consumed, which catches extra fields as well as missing ones.
  testing_support::WriteFile(reader, R"(import sys
lines = open(sys.argv[1], 'rb').read().decode('cp1252').split('\r\n')
pos = 0
def line():
    global pos
    pos += 1
    return lines[pos - 1]
def ints():
    return [int(v) for v in line().split()]
assert line() == 'QZI095'
print('library', line())
nv, ne = ints()[:2]
for _ in range(nv):
    cls = line()
    ident = ints()[0]
    l, t, r, b = ints()[:4]
    style = line() if cls == 'TQZVertex' else ''
    print('vertex', cls, ident, l, t, r, b, repr(style))
for _ in range(ne):
    cls = line()
    ident = ints()[0]
    src, tgt = ints()[:2]
    sx, sy = ints()[:2]
    tx, ty = ints()[:2]
    text = line()
    lx, ly = ints()[:2]
    rl, rr, rt, rb = ints()[:4]
    ax, ay = ints()[:2]
    bends = [ints()[:2] for _ in range(ints()[0])]
    print('edge', cls, ident, src, tgt, sx, sy, tx, ty, repr(text), lx, ly, rl, rr, rt, rb, ax, ay, bends)
assert pos == len(lines) - 1 and lines[-1] == '', 'trailing data'
)");
  int rc = 0;
  // Python's error output is merged into out, so a failed assert in the script shows up in the
  // message of the check below.
  const std::string out = testing_support::RunCommand("cd '" + Work() + "' && python3 read.py diagram.txt 2>&1", &rc);
  ASSERT_EQ(rc, 0) << out;
  // Builds the line the script prints for a vertex; the closing '' is Python's repr of the empty
  // style name.
  auto vertex = [](TQZVertex* v) {
    return "vertex TQZVertex " + std::to_string(v->Id) + " " + std::to_string(v->Left) + " " + std::to_string(v->Top) +
           " " + std::to_string(v->Right) + " " + std::to_string(v->Bottom) + " ''\n";
  };
  auto pair = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
  const TQZHandle* first = e->Handles.front();
  const TQZHandle* last = e->Handles.back();
  const TQZHandle* bend = e->Handles[1];
  // The file stores this rectangle as left, right, top, bottom, unlike a vertex's left, top,
  // right, bottom, and the expected text follows that order.
  const TRect r = e->Label->LabelRect;
  const std::string expected =
      "library Library1\n" + vertex(a) + vertex(b) + "edge TQZCustomEdge " + std::to_string(e->Id) + " " +
      pair(a->Id, b->Id) + " " + pair(first->X, first->Y) + " " + pair(last->X, last->Y) + " 'goes to' " +
      pair(e->Label->X, e->Label->Y) + " " + pair(r.left, r.right) + " " + pair(r.top, r.bottom) + " " +
      pair(e->Label->Anchor->X, e->Label->Anchor->Y) + " [[" + std::to_string(bend->X) + ", " +
      std::to_string(bend->Y) + "]]";
  // Drops the newline that print adds at the end. If out held nothing but newlines, npos + 1 wraps
  // to 0 and the result is empty.
  EXPECT_EQ(out.substr(0, out.find_last_not_of('\n') + 1), expected);
}

// Edges find their ends by Id while a diagram is read, the last vertex of an Id when two
// share it, in both the binary and the text file; a band selection adds each object once.
TEST_F(DiagramBoxTest, EdgesFindTheirEndsByIdWhenRead) {
  struct Case {
    const char* what;
    std::vector<int> vertexIds;                    // in list order
    std::vector<std::pair<int, int>> edgeEnds;  // indexes into the vertex list
  };
  // In the last case indexes 1 and 2 share Id 2. Its edges use index 2 only, because a file that
  // stores Ids cannot tell a reader that index 1 was meant.
  const Case cases[] = {
      {"in order", {1, 2, 3}, {{0, 1}, {1, 2}, {2, 0}}},
      {"out of order", {7, 3, 5, 1}, {{3, 0}, {2, 1}, {1, 3}}},
      {"a shared Id takes the later vertex", {1, 2, 2, 3}, {{0, 2}, {3, 2}, {2, 0}}},
  };
  for (const Case& c : cases) {
    for (bool text : {false, true}) {
      auto* source = new TQZDiagramBox(form);
      std::vector<TQZVertex*> vs;
      for (size_t i = 0; i < c.vertexIds.size(); ++i) {
        // Centres lie 150 apart, at 100, 250, 400 and so on, so the vertices stand side by side in
        // list order.
        auto* v = new TQZVertex({100 + 150 * static_cast<int>(i), 100}, "", library);
        v->Id = c.vertexIds[i];
        source->AddObject(v, mdReading);
        vs.push_back(v);
      }
      for (auto [from, to] : c.edgeEnds) {
        auto* e = new TQZCustomEdge(vs[from], vs[to], vs[from]->Centre(), vs[to]->Centre());
        // Builds a number from both ends, such as 130 for the edge from 3 to 0, which stays clear
        // of the small vertex Ids.
        e->Id = 100 + from * 10 + to;
        source->AddObject(e, mdReading);
      }
      const std::string path = Work() + (text ? "/ends.txt" : "/ends.qzf");
      if (text) source->ExportText(path, library);
      else source->SaveToFile(path, library);

      auto* read = new TQZDiagramBox(form);
      if (text) read->ImportText(path, library);
      else read->LoadFromFile(path, library);
      const std::string what = std::string(c.what) + (text ? " (text)" : " (binary)");
      ASSERT_EQ(read->Vertices.size(), c.vertexIds.size()) << what;
      ASSERT_EQ(read->Edges.size(), c.edgeEnds.size()) << what;
      for (size_t i = 0; i < c.edgeEnds.size(); ++i) {
        auto* e = static_cast<TQZCustomEdge*>(read->Edges[i]);
        // Compares the vertex objects themselves: with a shared Id, comparing Ids would pass for
        // the wrong vertex too.
        EXPECT_EQ(e->Source, read->Vertices[c.edgeEnds[i].first]) << what << ", edge " << i;
        EXPECT_EQ(e->Target, read->Vertices[c.edgeEnds[i].second]) << what << ", edge " << i;
      }
      // Selected twice over, every object is in the selection once.
      const TRect all = read->DiagramExtent();
      read->SelectInRect(all, false);
      // Passing true adds to the selection instead of replacing it, so this call meets objects
      // that are already selected. The edges have no bends, hence the expected count is that of
      // the vertices.
      read->SelectInRect(all, true);
      EXPECT_EQ(read->Selection.size(), c.vertexIds.size()) << what;
      // Both boxes go before the next round instead of piling up on the form until TearDown.
      delete read;
      delete source;
    }
  }
}

// The two directions fail differently: export shows a message box and still leaves a file behind,
// while import throws when it meets the edge.
TEST_F(DiagramBoxTest, StyledEdgesHaveNoTextFormAndAreRefusedOnImport) {
  TQZVertex* a = AddVertex({100, 100}, "");
  TQZVertex* b = AddVertex({400, 100}, "");
  AddEdge(a, b, "");
  std::string path = Work() + "/edge.txt";
  // The log is global, so earlier entries would spoil the count of one below.
  win::MessageBoxLog().clear();
  box->ExportText(path, library);
  ASSERT_EQ(win::MessageBoxLog().size(), 1u);
  EXPECT_EQ(win::MessageBoxLog()[0].text, "Edge Export not yet implemented");
  std::string text = testing_support::ReadFile(path);
  // The class name and its line break make 9 characters, and nothing follows them.
  EXPECT_EQ(text.substr(text.size() - 9), "TQZEdge\r\n");  // the class line only

  auto* box2 = new TQZDiagramBox(form);
  try {
    box2->ImportText(path, library);
    ADD_FAILURE();
  } catch (const EQZError& ex) {
    EXPECT_EQ(ex.GetMessage(), "Edge Import not yet implemented");
  }
  EXPECT_EQ(box2->Vertices.size(), 2u);  // what was read before stays
  EXPECT_TRUE(box2->Edges.empty());
}

// Damaged and hostile files: each is refused with a clear error, nothing crashes.
TEST_F(DiagramBoxTest, DamagedFilesAreRefused) {
  RegisterDataClass(&kNoteClass);
  TQZVertex* a = AddVertex({100, 100}, "");
  TQZVertex* b = AddVertex({400, 100}, "");
  auto* note = new TNote;
  note->Text = "x";
  a->SetData(note);
  AddEdge(a, b, "");
  box->SaveOptions = TQZSaveOptions{soDiagram, soBoxOptions, soBitmap};
  TStringStream out;
  box->WriteToStream(&out, library);
  // The intact stream that the cases below start from, each damaging one place in it.
  const std::string good = out.GetDataString();

  // Changes the first occurrence only. The check on the position keeps a case from running on
  // undamaged bytes when its pattern is absent.
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
  };
  // Box options: AutoSize, CenterBitmap, Color, GridColor, GridStyle, GridStep ... Scale.
  size_t opt = good.find("QZOPT") + 5;
  // Replaces one value of the options section by position, for instance index 0 for AutoSize and 5
  // for GridStep. The values differ in size, so the offset has to be found by walking.
  auto optionsWith = [&](int index, const std::string& value) {
    // Walk the values to the one at index (each Boolean 1 byte; integers by their tag).
    std::string s = good;
    size_t p = opt;
    for (int i = 0; i < index; ++i) {
      char tag = s[p];
      // Tag plus payload: an 8-bit integer takes 2 bytes, a 16-bit one 3 and a 32-bit one 5.
      // Anything else counts as a Boolean, whose tag is the value itself.
      p += tag == vaInt8 ? 2 : tag == vaInt16 ? 3 : tag == vaInt32 ? 5 : 1;
    }
    char tag = s[p];
    size_t len = tag == vaInt8 ? 2 : tag == vaInt16 ? 3 : tag == vaInt32 ? 5 : 1;
    s.replace(p, len, value);
    return s;
  };
  // The integer tag followed by the value 0. The explicit length keeps the zero byte in the
  // string.
  std::string zero("\x02\x00", 2);
  // One damaged stream and the message it must raise; a null message accepts any, as for the
  // truncated stream. The swapped names are as long as the originals, so the lengths stored before
  // them still fit.
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"header", replace("QZF095", "QZF096"), "Invalid file format"},
      {"unknown section", replace("QZOPT", "QZXXX"), "Unknown section: QZXXX"},
      {"zero grid step", optionsWith(5, zero), "Invalid property value"},
      {"zero scale", optionsWith(9, zero), "Invalid property value"},
      {"zero print scale", optionsWith(10, zero), "Invalid property value"},
      {"Boolean with an integer tag", optionsWith(0, zero), "Invalid property value"},
      {"unknown object class", replace("TQZVertex", "TQZVortex"), "Class not registered: TQZVortex"},
      {"a class that cannot be read", replace("TQZVertex", "TQZObject"), "Class cannot be read: TQZObject"},
      {"unknown data class", replace("TNote", "TNotX"), "Data class not registered: TNotX"},
      {"bitmap of gigabytes", replace("QZBMP\x02\x00\x02\x00", std::string("QZBMP\x04\xFF\xFF\x00\x00\x04\xFF\xFF\x00\x00", 15)),
       "Invalid property value"},
      {"truncated", good.substr(0, good.size() - 7), nullptr},
  };
  for (const Case& c : cases) {
    // A new box for each case, since a failed read can leave behind the objects it had already
    // read.
    auto* target = new TQZDiagramBox(form);
    int scaleBefore = target->GetScale();
    TStringStream in(c.bytes);
    try {
      target->ReadFromStream(&in, library);
      ADD_FAILURE() << c.what << ": read without error";
    } catch (const Exception& e) {
      if (c.message) {
        EXPECT_EQ(e.GetMessage(), c.message) << c.what;
      }
    }
    EXPECT_EQ(target->GetScale(), scaleBefore) << c.what;
    delete target;
  }
  // An edge whose vertex is missing: "Vertex Id not found".
  std::string noVertex = good;
  {
    TStringStream in(good);
    auto* target = new TQZDiagramBox(form);
    // Keep only the edge: read it into a box without vertices.
    TQZReadContext ctx{&target->Vertices, &target->Edges, library};
    // Load expects the reader to stand just behind the class name, so the 7 characters of
    // "TQZEdge" are skipped.
    size_t at = good.find("TQZEdge") + 7;
    TStringStream tail(good.substr(at));
    TReader r(&tail, 128);
    try {
      // Called directly, without the lookup by class name. The context lists the empty vertices of
      // target, so the Ids stored for the edge's ends match nothing.
      TQZEdge::Class()->Load(&r, ctx);
      ADD_FAILURE();
    } catch (const EQZError& e) {
      EXPECT_EQ(e.GetMessage(), "Vertex Id not found");
    }
    delete target;
  }
}

}  // namespace
