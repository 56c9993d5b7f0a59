// The verify progress window: TVerifyDlg creates, feeds and frees the one TFormVerifyStatus
// window of the process (FormVerifyStatus), shared by every TVerifyDlg.
#pragma once
#include <classes/Component.h>
#include <vcl/Forms.h>

#include <string>

class TLabel;
class TGauge;

class TFormVerifyStatus : public TForm {
  DECLARE_CLASS(TFormVerifyStatus, TForm)
public:
  explicit TFormVerifyStatus(TComponent* owner);

  TLabel* LabelStatus = nullptr;
  TLabel* LabelZeroOf = nullptr;
  TLabel* LabelOfZero = nullptr;
  TGauge* GaugeHeader = nullptr;
  TGauge* GaugeIndex = nullptr;
  TGauge* GaugeData = nullptr;
  TGauge* GaugeHeaderIdx = nullptr;
  TGauge* GaugeIndexIdx = nullptr;
  TGauge* GaugeDataIdx = nullptr;
  TGauge* GaugeIntegrity = nullptr;
};

// The window while a verify runs; nullptr otherwise.
extern TFormVerifyStatus* FormVerifyStatus;

class TVerifyDlg : public TComponent {
  DECLARE_CLASS(TVerifyDlg, TComponent)
public:
  explicit TVerifyDlg(TComponent* owner);

  void CreateShow();
  void HideDestroy();
  void ZeroGages();
  bool IsCreated() const;
  void Refresh();

  void SetGuageHeader(Word value);
  void SetGuageIndex(Word value);
  void SetGaugeData(Word value);
  void SetGaugeHeaderIdx(Word value);
  void SetGaugeIndexIdx(Word value);
  void SetGaugeDataIdx(Word value);
  void SetGaugeIntegrity(Word value);
  // The gauges' progress; 0 while no window exists.
  Word GetGuageHeader() const;
  Word GetGuageIndex() const;
  Word GetGaugeData() const;
  Word GetGaugeHeaderIdx() const;
  Word GetGaugeIndexIdx() const;
  Word GetGaugeDataIdx() const;
  Word GetGaugeIntegrity() const;

  void SetStatusLabel(const std::string& text);
  void SetZeroOfLabel(const std::string& text);
  void SetOfZeroLabel(const std::string& text);
  // The labels' texts; empty while no window exists.
  std::string GetStatusLabel() const;
  std::string GetZeroOfLabel() const;
  std::string GetOfZeroLabel() const;
};
