// The Shellbrowse program's form: a shell tree view filling the client area.
#pragma once
#include <vcl/Forms.h>

#include <shellbrowse/ShellView.h>

class TForm1 : public TForm {
  DECLARE_CLASS(TForm1, TForm)
public:
  explicit TForm1(TComponent* owner);
  static void RegisterFormClasses();
  TShellTreeView* Tree = nullptr;
};

extern TForm1* Form1;
