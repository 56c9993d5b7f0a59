// TGradient: fills a rectangle with a horizontal gradient of ColorLevels solid bands, from
// ForeColor at the left towards BackColor at the right. The band colours are built once
// into a level table (system colours are resolved when it is built) and rebuilt when a
// colour or the number of levels changes.
#pragma once
#include <classes/Events.h>
#include <classes/GraphicsTypes.h>
#include <classes/Persistent.h>
#include <gdi/Geometry.h>
#include <rtl/Exceptions.h>
#include <rtl/Types.h>

#include <vector>

class TCanvas;

RTL_DECLARE_EXCEPTION(EInvalidIndex, Exception)

class TGradient : public TPersistent {
  DECLARE_CLASS(TGradient, TPersistent)
public:
  TGradient();
  ~TGradient() override;

  TColor GetBackColor() const { return backColor_; }
  void SetBackColor(TColor value);
  TColor GetForeColor() const { return foreColor_; }
  void SetForeColor(TColor value);
  Byte GetColorLevels() const { return colorLevels_; }
  void SetColorLevels(Byte value);

  // Drops the table and builds it again (colours resolved now).
  void Rebuild();
  // The RGB colour of band `level`; EInvalidIndex "Index out of range" outside 0..levels-1.
  TColor GetLevelColor(int level);
  // Fills r with the bands; with no levels, nothing is painted.
  void Paint(TCanvas* canvas, const TRect& r);
  // How many times the table has been built (lets callers see that a set did not rebuild).
  int GetBuildCount() const { return buildCount_; }

  TNotifyEvent OnChanged;

protected:
  virtual void Changed();

private:
  void Build();
  TColor backColor_ = 0;
  TColor foreColor_ = 0xFFFFFF;
  Byte colorLevels_ = 128;
  std::vector<Byte> table_;
  bool built_ = false;
  int builtFor_ = 0;
  int buildCount_ = 0;
};
