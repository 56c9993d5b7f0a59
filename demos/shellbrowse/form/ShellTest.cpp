/*
 * Builds a form that creates, owns and parents one shell tree view, aligned to its client area.
 */
#include <shellbrowse/ShellTest.h>

#include <classes/Published.h>

TForm1* Form1 = nullptr;

IMPLEMENT_CLASS(TForm1) {}

TForm1::TForm1(TComponent* owner) : TForm(owner) {
  InitForm();
  Tree = new TShellTreeView(this);
  Tree->SetParent(this);
  Tree->SetAlign(alClient);
}

void TForm1::RegisterFormClasses() { RegisterClasses({TForm1::StaticClass()}); }
