// The about box of the date edit package: a modal dialog naming the product and its version.
#pragma once
#include <vcl/Forms.h>

class TButton;
class TGroupBox;
class TImage;
class TLabel;
class TScrollBox;

class TDateEditAboutBox : public TForm {
  DECLARE_CLASS(TDateEditAboutBox, TForm)
public:
  explicit TDateEditAboutBox(TComponent* owner);
  // Lets every image and label recompute its size for the screen's current font size.
  void FormShow(TObject* sender);

  TButton* OkButton = nullptr;
  TGroupBox* Panel = nullptr;
  TImage* ProgramIcon = nullptr;
  TLabel* ProductName = nullptr;
  TLabel* Version = nullptr;
  TScrollBox* Notes = nullptr;
};
