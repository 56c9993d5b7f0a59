// The about box of the Brenwickset package: a modal dialog naming the product and its version.
#pragma once
#include <vcl/Forms.h>

class TButton;
class TGroupBox;
class TImage;
class TLabel;
class TScrollBox;

class TIncAboutBox : public TForm {
  DECLARE_CLASS(TIncAboutBox, TForm)
public:
  explicit TIncAboutBox(TComponent* owner);
  // Lets every image and label recompute its size for the screen's current font size.
  void FormShow(TObject* sender);

  TButton* OkButton = nullptr;
  TGroupBox* Panel = nullptr;
  TImage* ProgramIcon = nullptr;
  TLabel* ProductName = nullptr;
  TLabel* Version = nullptr;
  TScrollBox* Notes = nullptr;
};
