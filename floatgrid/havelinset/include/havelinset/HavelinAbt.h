// The about box of the Havelinset package: a modal dialog naming the product and its version.
#pragma once
#include <vcl/Forms.h>

class TButton;
class TGroupBox;
class TLabel;

class THavelinAbout : public TForm {
  DECLARE_CLASS(THavelinAbout, TForm)
public:
  explicit THavelinAbout(TComponent* owner);
  // Lets every automatically sized label fit its text in the dialog's font.
  void FormShow(TObject* sender);

  TButton* OkButton = nullptr;
  TGroupBox* Panel = nullptr;
  TLabel* ProductName = nullptr;
  TLabel* Version = nullptr;
};
