// Mailvane's window: prepares a mail merge in the word processor through its automation server
// "Word.Application": a new document made a main merge document of the chosen type, with a
// data source given by a data file, an alias used as the data source name and a query.
#pragma once
#include <vcl/Forms.h>

#include <string>

class TComboBox;
class TFileNameEdit;
class TMemo;
class TButton;

class TfrmMailvane : public TForm {
  DECLARE_CLASS(TfrmMailvane, TForm)
public:
  explicit TfrmMailvane(TComponent* owner);
  static void RegisterFormClasses();

  TComboBox* DocTypeCombo = nullptr;
  TFileNameEdit* DatabaseEdit = nullptr;
  TMemo* QueryMemo = nullptr;
  TComboBox* AliasCombo = nullptr;
  TFileNameEdit* TemplateEdit = nullptr;
  TButton* MergeButton = nullptr;
  TButton* CloseButton = nullptr;

  void MergeClick(TObject* sender);
  void QueryChange(TObject* sender);
  void CloseClick(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);

  // The query as sent: the memo's lines joined with line breaks.
  std::string QueryText() const;
};

// Drops the automation references kept between merges (the unit's finalisation).
void ReleaseMailMergeServer();
