// TGauge: a progress indicator drawn as a bar (across or up), a pie, a needle or only its
// percentage.
#pragma once
#include <vcl/StdCtrls.h>

enum TGaugeKind { gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle };
ENUM_TYPE_INFO(TGaugeKind, gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle)

class TGauge : public TGraphicControl {
  DECLARE_CLASS(TGauge, TGraphicControl)
public:
  explicit TGauge(TComponent* owner);
  TGaugeKind GetKind() const { return kind_; }
  void SetKind(TGaugeKind value);
  long GetMinValue() const { return minValue_; }
  // Progress is kept within MinValue..MaxValue; MinValue never passes MaxValue.
  void SetMinValue(long value);
  long GetMaxValue() const { return maxValue_; }
  void SetMaxValue(long value);
  long GetProgress() const { return progress_; }
  void SetProgress(long value);
  void AddProgress(long value) { SetProgress(progress_ + value); }
  // The progress in whole percent of the range (0 for an empty range).
  long GetPercentDone() const;
  bool GetShowText() const { return showText_; }
  void SetShowText(bool value);
  TColor GetForeColor() const { return foreColor_; }
  void SetForeColor(TColor value);
  TColor GetBackColor() const { return backColor_; }
  void SetBackColor(TColor value);
  TBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle value);

protected:
  void Paint() override;

private:
  TGaugeKind kind_ = gkHorizontalBar;
  long minValue_ = 0, maxValue_ = 100, progress_ = 0;
  bool showText_ = true;
  TColor foreColor_ = clBlack, backColor_ = clWhite;
  TBorderStyle borderStyle_ = bsSingle;
};
