// What the Plennard packages' about boxes share: the box's parts as its text form resource
// names them, reading that resource, the program icon, fitting the labels and images to the
// dialog's font when the box shows, and the one component verb "About..." that shows it.
// Each package keeps its own box class (named as its form resource), its resource and its
// show handler, which calls FitToFont.
#pragma once
#include <ide/DsgnIntf.h>
#include <rtl/Resources.h>
#include <vcl/Forms.h>

#include <memory>
#include <string>

class TButton;
class TGroupBox;
class TImage;
class TLabel;
class TScrollBox;

class TPlennardAboutBox : public TForm {
  DECLARE_CLASS(TPlennardAboutBox, TForm)
public:
  // The parts the form resource names; a box without an icon or notes leaves those null.
  TButton* OkButton = nullptr;
  TGroupBox* Panel = nullptr;
  TImage* ProgramIcon = nullptr;
  TLabel* ProductName = nullptr;
  TLabel* Version = nullptr;
  TScrollBox* Notes = nullptr;

protected:
  explicit TPlennardAboutBox(TComponent* owner);
  // Called by the package's own constructor (the form resource is read by the class the box
  // really is): reads the resource, finds the parts and, when the box has an icon and
  // iconBitmap is given, loads that bitmap resource of the package's module (its HInstance)
  // into it; the box shows without it when it is missing.
  void ReadForm(HMODULE module = nullptr, const char* iconBitmap = nullptr);
  // Lets every image and label recompute its size for the screen's current font size.
  void FitToFont();
};

// The one component verb of a Plennard control: "About..." shows the package's box modally.
template <class TBox>
class TPlennardAboutVerb : public TComponentEditor {
public:
  using TComponentEditor::TComponentEditor;
  int GetVerbCount() override { return 1; }
  std::string GetVerb(int) override { return "About..."; }
  void ExecuteVerb(int) override {
    std::unique_ptr<TBox> box(new TBox(Application));
    box->ShowModal();
  }
};
