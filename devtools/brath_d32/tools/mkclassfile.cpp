// Writes the generator's default class file: for each standard control, the published
// properties its class registers (name=type, in the class's order), and the section
// StringTypes naming the types whose values are quoted text. Run at build time; the file
// lands beside the program.
#include <classes/TypInfo.h>
#include <vcl/Buttons.h>
#include <vcl/ComCtrls.h>
#include <vcl/ComboBox.h>
#include <vcl/ExtCtrls.h>
#include <vcl/FileCtrl.h>
#include <vcl/Forms.h>
#include <vcl/Grids.h>
#include <vcl/ListBox.h>
#include <vcl/Mask.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkclassfile OUTPUT\n");
    return 2;
  }
  const TClass classes[] = {
      TPanel::StaticClass(),       TButton::StaticClass(),        TBitBtn::StaticClass(),
      TSpeedButton::StaticClass(), TLabel::StaticClass(),         TEdit::StaticClass(),
      TMaskEdit::StaticClass(),    TMemo::StaticClass(),          TCheckBox::StaticClass(),
      TRadioButton::StaticClass(), TListBox::StaticClass(),       TComboBox::StaticClass(),
      TGroupBox::StaticClass(),    TRadioGroup::StaticClass(),    TImage::StaticClass(),
      TShape::StaticClass(),       TBevel::StaticClass(),         TPaintBox::StaticClass(),
      TScrollBox::StaticClass(),   TStringGrid::StaticClass(),    TDrawGrid::StaticClass(),
      THeaderControl::StaticClass(), TStatusBar::StaticClass(),   TProgressBar::StaticClass(),
      TTreeView::StaticClass(),    TListView::StaticClass(),      TPageControl::StaticClass(),
      TTabSheet::StaticClass(),    TTimer::StaticClass(),         TScrollBar::StaticClass(),
      TDriveComboBox::StaticClass(), TDirectoryListBox::StaticClass(), TFileListBox::StaticClass(),
  };
  std::ofstream out(argv[1], std::ios::binary);
  out << "; The generator's class property file, made from the published properties of the\n"
         "; standard controls: a section per class (property=type) and the string types.\n";
  std::set<std::string> stringTypes;
  for (TClass cls : classes) {
    out << "\n[" << cls->ClassName() << "]\n";
    for (PPropInfo p : GetPropInfos(cls)) {
      if (!p->PropType) continue;
      std::string type = p->PropType->Name;
      if (type.empty() || p->Name == "Name") continue;  // the generator names components itself
      out << p->Name << "=" << type << "\n";
      if (p->PropType->Kind == tkString || p->PropType->Kind == tkLString) stringTypes.insert(type);
    }
  }
  out << "\n[StringTypes]\n";
  for (const std::string& t : stringTypes) out << t << "=s\n";
  return out ? 0 : 1;
}
