// How the standard controls and string lists grow: each case runs at a base size, at 10 times
// and at 100 times that size on a shown form (painted after the work), and prints the times
// beside each other with the growth of the time per item from 1x to 100x (1.0: linear; a
// cost that grows with the square of the items shows as about 100). Cases whose 10x run takes
// longer than the budget skip 100x.
// Options: --only=WORD runs the cases whose name holds WORD; --budget=S (default 20).
#include "VclScene.h"

#include <vcl/ComCtrls.h>
#include <vcl/ComboBox.h>
#include <vcl/Forms.h>
#include <vcl/Grids.h>
#include <vcl/ListBox.h>
#include <vcl/Menus.h>
#include <vcl/StdCtrls.h>
#include <win/TestDriver.h>

#include <rtl/StringList.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Each size of each case gets its own scene, so controls left from a smaller run never add to the
// painting of a larger one.
struct Scene : VclScene {
  Scene() : VclScene(640, 480) {}
  // T must be constructible from the form, which becomes its owner; the parent is the form as
  // well. This runs inside a case's timed work, so creating the control counts in the time. Menus
  // are no windowed controls and are made without it.
  template <class T>
  T* Add(int w = 400, int h = 300) {
    auto* c = new T(form);
    c->SetParent(form);
    c->SetBounds(8, 8, w, h);
    return c;
  }
};

// Gives texts in scattered order, so a sorted list has to insert in the middle and not only at its
// end: i = 1 gives 7919, i = 126 gives 997794, i = 127 wraps round to 5710. Since 1000003 is
// prime, no two i below it share a text. The product stays within an int up to i = 271181; the
// largest index used here is 99999.
std::string Item(int i) { return "item " + std::to_string((i * 7919) % 1000003) + " of the list"; }

// Handlers for the owner-drawn list box. Heights run from 14 to 18 by index, so a row's position
// can't be had by multiplying its index by one height.
class THeights : public TObject {
public:
  void Measure(TWinControl*, int index, int& height) { height = 14 + index % 5; }
  // The cast holds only while this handler is attached to list boxes.
  void Draw(TWinControl* control, int index, TRect rect, TOwnerDrawState) {
    static_cast<TCustomListBox*>(control)->GetCanvas()->TextRect(rect, rect.left + 2, rect.top, Item(index));
  }
};

// The name is both the printed label and what --only is matched against, by case-sensitive
// substring. The sizes run are base, 10 * base and 100 * base.
struct Case {
  const char* name;
  int base;
  std::function<void(Scene&, int)> run;  // the timed work on n items; painting follows
};

// A file of n items, one a line, in the temporary folder.
std::string ItemFile(int n) {
  // The process id keeps runs going on side by side apart. Within one run every call uses the same
  // name, so the caller loads and removes the file before the next is written.
  const std::string file =
      (std::filesystem::temp_directory_path() / ("bench-vcl-growth-" + std::to_string(::getpid()) + ".txt")).string();
  std::ofstream out(file);
  for (int i = 0; i < n; ++i) out << Item(i) << "\r\n";
  return file;
}

std::vector<Case> Cases() {
  return {
      {"TListBox Items.Add", 1000, [](Scene& s, int n) {
         auto* lb = s.Add<TListBox>();
         for (int i = 0; i < n; ++i) lb->GetItems()->Add(Item(i));
       }},
      {"TListBox sorted Items.Add", 1000, [](Scene& s, int n) {
         auto* lb = s.Add<TListBox>();
         // Sorting is turned on while the list is empty, so each Add has to find its place; set
         // afterwards, it would time a single sort.
         lb->SetSorted(true);
         for (int i = 0; i < n; ++i) lb->GetItems()->Add(Item(i));
       }},
      {"TListBox Items.IndexOf (100 look-ups of the last)", 1000, [](Scene& s, int n) {
         auto* lb = s.Add<TListBox>();
         for (int i = 0; i < n; ++i) lb->GetItems()->Add(Item(i));
         // The number of look-ups stays at 100 for every n, so a front-to-back search still counts
         // as linear growth. The last item is the farthest for such a search.
         for (int k = 0; k < 100; ++k) lb->GetItems()->IndexOf(Item(n - 1));
       }},
      {"TListBox owner-draw variable Items.Add", 1000, [](Scene& s, int n) {
         // Static because the list box keeps pointers to it and is painted after this function has
         // returned; a local object would be gone by then.
         static THeights heights;
         auto* lb = s.Add<TListBox>();
         lb->SetStyle(lbOwnerDrawVariable);
         lb->OnMeasureItem = {&heights, &THeights::Measure};
         lb->OnDrawItem = {&heights, &THeights::Draw};
         for (int i = 0; i < n; ++i) lb->GetItems()->Add(Item(i));
       }},
      {"TListBox Items.Text set", 1000, [](Scene& s, int n) {
         auto* lb = s.Add<TListBox>();
         std::string text;
         for (int i = 0; i < n; ++i) text += Item(i) + "\r\n";
         lb->GetItems()->SetTextStr(text);
       }},
      {"TComboBox Items.Add", 1000, [](Scene& s, int n) {
         auto* cb = s.Add<TComboBox>(300, 24);
         for (int i = 0; i < n; ++i) cb->GetItems()->Add(Item(i));
       }},
      {"TComboBox sorted owner-draw Items.Add", 1000, [](Scene& s, int n) {
         auto* cb = s.Add<TComboBox>(300, 24);
         cb->SetStyle(csOwnerDrawFixed);
         cb->SetSorted(true);
         for (int i = 0; i < n; ++i) cb->GetItems()->Add(Item(i));
       }},
      {"TTreeView Items.Add (flat)", 1000, [](Scene& s, int n) {
         auto* tv = s.Add<TTreeView>();
         for (int i = 0; i < n; ++i) tv->GetItems()->Add(nullptr, Item(i));
       }},
      {"TTreeView Items.AddChild (100 parents)", 1000, [](Scene& s, int n) {
         auto* tv = s.Add<TTreeView>();
         std::vector<TTreeNode*> parents;
         for (int i = 0; i < 100; ++i) parents.push_back(tv->GetItems()->Add(nullptr, Item(i)));
         // The parents stay at 100 while the children are dealt out in turn: 10 each at n = 1000,
         // 1000 each at n = 100000. Expanding comes last, so adding is timed on collapsed nodes
         // and the painting meets open ones.
         for (int i = 0; i < n; ++i) tv->GetItems()->AddChild(parents[std::size_t(i % 100)], Item(i));
         for (TTreeNode* p : parents) p->Expand(false);
       }},
      {"TListView Items.Add (report)", 1000, [](Scene& s, int n) {
         auto* lv = s.Add<TListView>();
         lv->SetViewStyle(vsReport);
         // The report view shows its items in columns, so without one the captions would not
         // appear.
         lv->GetColumns()->Add()->SetCaption("Name");
         for (int i = 0; i < n; ++i) lv->GetItems()->Add()->SetCaption(Item(i));
       }},
      {"TListView Items.Add (icons)", 1000, [](Scene& s, int n) {
         auto* lv = s.Add<TListView>();
         lv->SetViewStyle(vsIcon);
         for (int i = 0; i < n; ++i) lv->GetItems()->Add()->SetCaption(Item(i));
       }},
      {"TStringGrid rows set", 1000, [](Scene& s, int n) {
         auto* grid = s.Add<TStringGrid>();
         // One row more than n, because row 0 is the fixed heading row; the items fill rows 1 to n
         // of column 1.
         grid->SetRowCount(n + 1);
         for (int i = 0; i < n; ++i) grid->SetCells(1, i + 1, Item(i));
       }},
      {"TStatusBar Panels.Add", 10, [](Scene& s, int n) {
         auto* bar = new TStatusBar(s.form);
         bar->SetParent(s.form);
         for (int i = 0; i < n; ++i) {
           TStatusPanel* p = bar->GetPanels()->Add();
           p->SetText(std::to_string(i));
           p->SetWidth(40);
         }
       }},
      {"TPopupMenu items added", 10, [](Scene& s, int n) {
         auto* menu = new TPopupMenu(s.form);
         for (int i = 0; i < n; ++i) {
           auto* item = new TMenuItem(menu);
           item->SetCaption(Item(i));
           menu->GetItems()->Add(item);
         }
       }},
      {"TMainMenu submenu items added", 10, [](Scene& s, int n) {
         auto* menu = new TMainMenu(s.form);
         auto* top = new TMenuItem(menu);
         top->SetCaption("&File");
         menu->GetItems()->Add(top);
         // The menu is attached to the form before the items come, so each Add changes a menu
         // already in use.
         s.form->SetMenu(menu);
         for (int i = 0; i < n; ++i) {
           auto* item = new TMenuItem(menu);
           item->SetCaption(Item(i));
           top->Add(item);
         }
       }},
      {"TMemo Lines.Add", 1000, [](Scene& s, int n) {
         auto* memo = s.Add<TMemo>();
         for (int i = 0; i < n; ++i) memo->GetLines()->Add(Item(i));
       }},
      {"TStringList Add", 1000, [](Scene&, int n) {
         // The list is local, so freeing it is part of the measured time.
         TStringList list;
         for (int i = 0; i < n; ++i) list.Add(Item(i));
       }},
      {"TStringList Insert at 0", 1000, [](Scene&, int n) {
         TStringList list;
         for (int i = 0; i < n; ++i) list.Insert(0, Item(i));
       }},
      {"TStringList sorted Add", 1000, [](Scene&, int n) {
         TStringList list;
         list.SetSorted(true);
         for (int i = 0; i < n; ++i) list.Add(Item(i));
       }},
      {"TStringList IndexOf (100 look-ups of the last)", 1000, [](Scene&, int n) {
         TStringList list;
         for (int i = 0; i < n; ++i) list.Add(Item(i));
         for (int k = 0; k < 100; ++k) list.IndexOf(Item(n - 1));
       }},
      {"TStringList Text get and set", 1000, [](Scene&, int n) {
         TStringList list, copy;
         for (int i = 0; i < n; ++i) list.Add(Item(i));
         // The time covers the n Adds that fill the list as well as the round trip through one
         // string.
         copy.SetTextStr(list.GetTextStr());
       }},
      {"TStringList LoadFromFile", 1000, [](Scene&, int n) {
         // Writing and removing the file fall within the timed work too, beside the load itself.
         const std::string file = ItemFile(n);
         TStringList list;
         list.LoadFromFile(file);
         std::filesystem::remove(file);
       }},
      {"TStringList sorted LoadFromFile", 1000, [](Scene&, int n) {
         const std::string file = ItemFile(n);
         TStringList list;
         list.SetSorted(true);
         list.SetDuplicates(dupAccept);
         list.LoadFromFile(file);
         std::filesystem::remove(file);
       }},
  };
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

int main(int argc, char** argv) {
  std::string only;
  double budget = 20;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--only=", 0) == 0) only = a.substr(7);
    // atof yields 0 for text that is no number, and with a budget of 0 the 100x runs are skipped.
    if (a.rfind("--budget=", 0) == 0) budget = std::atof(a.c_str() + 9);
  }
  {
    Scene warmUp;  // fonts and the desktop are made once, outside the timings
  }
  std::printf("%-50s %8s %10s %10s %10s %8s\n", "case", "1x", "time 1x", "10x", "100x", "growth");
  for (const Case& c : Cases()) {
    if (!only.empty() && std::string(c.name).find(only) == std::string::npos) continue;
    double times[3] = {0, 0, 0};
    bool skipped = false;
    for (int k = 0; k < 3; ++k) {
      // Only the 10x time is tested, so the budget does not cap the 100x run: a case with
      // quadratic cost that takes 19 s at 10x passes a budget of 20 and then needs about 1900 s.
      if (k == 2 && times[1] > budget) {
        skipped = true;
        break;
      }
      const int n = c.base * (k == 0 ? 1 : k == 1 ? 10 : 100);
      // Built before the clock starts and destroyed after the time is taken, so neither counts.
      Scene s;
      auto start = Clock::now();
      c.run(s, n);
      // Handles the pending messages, painting among them, before the clock is read; without it,
      // work the controls put off would go unmeasured.
      s.driver.RunUntilIdle();
      times[k] = Seconds(start);
    }
    char last[32];
    if (skipped) std::snprintf(last, sizeof last, "skipped");
    else std::snprintf(last, sizeof last, "%.4f s", times[2]);
    // Time ratio divided by size ratio: 2 ms at 1x and 200 ms at 100x give 1.0, while 20 s gives
    // 100. When 100x was skipped the 10x run stands in, so quadratic cost shows as about 10, and
    // the row is marked (10x).
    const double growth = skipped ? times[1] / times[0] / 10 : times[2] / times[0] / 100;
    std::printf("%-50s %8d %8.4f s %8.4f s %10s %8.2f%s\n", c.name, c.base, times[0], times[1], last, growth,
                skipped ? " (10x)" : "");
    // Shows each row as soon as its case ends, even when the output goes to a pipe or file.
    std::fflush(stdout);
  }
  return 0;
}
