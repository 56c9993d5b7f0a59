// The rules form: the requested rules of a grammar on the left, the rules its loaded grammar
// exports on the right, moved between the two with speed buttons or double clicks.
#pragma once
#include <vcl/Forms.h>

class TListBox;
class TSpeedButton;
class TButton;
class TStrings;
class TGrammar;

class TRulesForm : public TForm {
  DECLARE_CLASS(TRulesForm, TForm)
public:
  explicit TRulesForm(TComponent* owner);
  void sbtMoveLeftClick(TObject* sender);
  void sbtMoveRightClick(TObject* sender);
  void lbxAvailableRulesDblClick(TObject* sender);
  void lbxRulesDblClick(TObject* sender);

  TListBox* lbxRules = nullptr;
  TListBox* lbxAvailableRules = nullptr;
  TSpeedButton* sbtMoveLeft = nullptr;
  TSpeedButton* sbtMoveRight = nullptr;
  TButton* bOK = nullptr;
  TButton* bCancel = nullptr;
};
extern TRulesForm* RulesForm;

// Shows the rules form over rules and the grammar's available rules; on OK the rules become
// the form's requested list and the result is true. The grammar's errors (no file, no
// exported rules) are raised before the form shows.
bool EditRules(TStrings* rules, TGrammar* grammar);
