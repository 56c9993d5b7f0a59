// The rules form of the grammar's Rules editor.
#include <sonabel/GmRuleFm.h>

#include <speech/Grammar.h>

#include <classes/Published.h>
#include <gdi/Canvas.h>
#include <gdi/Graphic.h>
#include <gdi/Graphics.h>
#include <vcl/Buttons.h>
#include <vcl/ListBox.h>
#include <vcl/StdCtrls.h>

#include <memory>

// Edits a grammar's requested rules in a modal dialog that works on copies. EditRules fills both
// lists, the button and double-click handlers change only the requested one, and that list is
// written back after OK. Available rules stay listed once added, so the move to the left checks
// for duplicates. RulesForm is set only while EditRules runs.
TRulesForm* RulesForm = nullptr;

IMPLEMENT_CLASS(TRulesForm) {
  PublishedMethod("sbtMoveLeftClick", &TRulesForm::sbtMoveLeftClick);
  PublishedMethod("sbtMoveRightClick", &TRulesForm::sbtMoveRightClick);
  PublishedMethod("lbxAvailableRulesDblClick", &TRulesForm::lbxAvailableRulesDblClick);
  PublishedMethod("lbxRulesDblClick", &TRulesForm::lbxRulesDblClick);
}

namespace {
// A two-image glyph (enabled, disabled) of an arrow pointing left or right.
void ArrowGlyph(TSpeedButton* button, bool left) {
  if (!button) return;
  TBitmap glyph;
  glyph.SetSize(32, 16);
  TCanvas* c = glyph.GetCanvas();
  c->GetBrush()->SetColor(clOlive);  // the transparent colour (bottom-left pixel)
  c->FillRect(TRect{0, 0, 32, 16});
  for (int image = 0; image < 2; ++image) {
    TColor colour = image == 0 ? clNavy : clGray;
    // Column i is 2 * i pixels high around rows 7 and 8: i = 0 draws nothing, i = 1 is the tip, i
    // = 5 spans rows 3 to 12. The left arrow thus fills x = 6 to 10, and its disabled image x = 22
    // to 26.
    for (int i = 0; i < 6; ++i) {
      int x = image * 16 + (left ? 5 + i : 10 - i);
      for (int y = 8 - i; y <= 7 + i; ++y) c->SetPixels(x, y, colour);
    }
  }
  button->SetNumGlyphs(2);
  button->SetGlyph(&glyph);
}
}  // namespace

TRulesForm::TRulesForm(TComponent* owner) : TForm(owner) {
  // Registered before InitForm so that the form's stream can create the controls by class name;
  // the lookups below need them to exist.
  RegisterClasses({TListBox::StaticClass(), TLabel::StaticClass(), TButton::StaticClass(),
                   TSpeedButton::StaticClass(), TRulesForm::StaticClass()});
  InitForm();
  lbxRules = dynamic_cast<TListBox*>(FindComponent("lbxRules"));
  lbxAvailableRules = dynamic_cast<TListBox*>(FindComponent("lbxAvailableRules"));
  sbtMoveLeft = dynamic_cast<TSpeedButton*>(FindComponent("sbtMoveLeft"));
  sbtMoveRight = dynamic_cast<TSpeedButton*>(FindComponent("sbtMoveRight"));
  bOK = dynamic_cast<TButton*>(FindComponent("bOK"));
  bCancel = dynamic_cast<TButton*>(FindComponent("bCancel"));
  ArrowGlyph(sbtMoveLeft, true);
  ArrowGlyph(sbtMoveRight, false);
}

void TRulesForm::sbtMoveLeftClick(TObject*) {
  int i = lbxAvailableRules->GetItemIndex();
  if (i >= 0) {
    std::string rule = lbxAvailableRules->GetItems()->Get(i);
    bool present = false;
    for (int k = 0; k < lbxRules->GetItems()->GetCount(); ++k)
      if (lbxRules->GetItems()->Get(k) == rule) present = true;
    if (!present) lbxRules->GetItems()->Add(rule);
  }
  lbxAvailableRules->SetItemIndex(-1);
}

void TRulesForm::sbtMoveRightClick(TObject*) {
  int i = lbxRules->GetItemIndex();
  // Nothing goes back to the right, where exported rules are still listed; a removed rule that the
  // grammar does not export cannot be picked again here.
  if (i >= 0) lbxRules->GetItems()->Delete(i);
}

void TRulesForm::lbxAvailableRulesDblClick(TObject* sender) { sbtMoveLeftClick(sender); }
void TRulesForm::lbxRulesDblClick(TObject* sender) { sbtMoveRightClick(sender); }

bool EditRules(TStrings* rules, TGrammar* grammar) {
  // The grammar's rules first: a missing file or no exported rules is raised before showing.
  TChunkList* available = grammar->GetAvailableRules();
  std::unique_ptr<TRulesForm> form(new TRulesForm(nullptr));
  RulesForm = form.get();
  // Declared after form and so destroyed first: RulesForm is null before the form is deleted, also
  // on cancel or an exception.
  struct TClear {
    ~TClear() { RulesForm = nullptr; }
  } clear;
  for (int i = 0; i < rules->GetCount(); ++i) form->lbxRules->GetItems()->Add(rules->Get(i));
  for (int i = 0; i < available->GetCount(); ++i) form->lbxAvailableRules->GetItems()->Add(available->Get(i));
  if (form->ShowModal() != mrOk) return false;
  rules->Clear();
  for (int i = 0; i < form->lbxRules->GetItems()->GetCount(); ++i) rules->Add(form->lbxRules->GetItems()->Get(i));
  return true;
}
