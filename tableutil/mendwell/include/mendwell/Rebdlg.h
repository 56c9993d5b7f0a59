// The rebuild progress window: TRebuildDlg creates, feeds and frees the one
// TFormRebuildStatus window of the process (FormRebuildStatus), shared by every TRebuildDlg.
#pragma once
#include <classes/Component.h>
#include <vcl/Forms.h>

#include <string>

class TLabel;
class TGauge;

class TFormRebuildStatus : public TForm {
  DECLARE_CLASS(TFormRebuildStatus, TForm)
public:
  explicit TFormRebuildStatus(TComponent* owner);

  TGauge* GaugeRebuild = nullptr;
  TLabel* LabelNumPacked = nullptr;
};

extern TFormRebuildStatus* FormRebuildStatus;

class TRebuildDlg : public TComponent {
  DECLARE_CLASS(TRebuildDlg, TComponent)
public:
  explicit TRebuildDlg(TComponent* owner);

  void CreateShow();
  void HideDestroy();
  void ZeroGages();
  bool IsCreated() const;
  void Refresh();

  void SetGuageRebuild(Word value);
  Word GetGuageRebuild() const;  // 0 while no window exists
  void SetNumPackedLabel(const std::string& text);
  std::string GetNumPackekLabel() const;  // empty while no window exists
};
