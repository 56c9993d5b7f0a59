// The about box of the Sorrelbyset package: a modal dialog naming the product and its version.
#pragma once
#include <vcl/Forms.h>

class TButton;
class TGroupBox;
class TImage;
class TLabel;
class TScrollBox;

class TSorrelbyAboutBox : public TForm {
  DECLARE_CLASS(TSorrelbyAboutBox, TForm)
public:
  explicit TSorrelbyAboutBox(TComponent* owner);
  // Lets every image and label recompute its size for the dialog's font.
  void FormShow(TObject* sender);

  TButton* OkButton = nullptr;
  TGroupBox* Panel = nullptr;
  TImage* ProgramIcon = nullptr;
  TLabel* ProductName = nullptr;
  TLabel* Version = nullptr;
  TScrollBox* Notes = nullptr;
};
