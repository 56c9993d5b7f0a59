// THavelin: the data-aware image with an enlarged view. The view (TEnlargeImage) is a
// desktop window showing the picture at its own size, a percentage of it or a fixed size,
// next to the control; it opens on click, double click, focus or when the mouse rests over
// the control (fly-over) and closes by Escape, a click on it, loss of focus or the mouse
// leaving. Floating over a column of a data grid (TImgGridParent), the image is painted into
// every row and the fly-over shows the picture of the row under the mouse.
#pragma once
#include <dbctrls/DBCtrls.h>
#include <gridfloat/GridSrc.h>

class THavelin;

// What opened the view.
enum TEnlargeState { esClick, esDblClick, esFlyOver, esFocus };
ENUM_TYPE_INFO(TEnlargeState, esClick, esDblClick, esFlyOver, esFocus)
// The drop-down alignments of Floatmere use the same identifiers.
enum class TEnlargeAlignHorizontally { daLeft, daRight };
ENUM_TYPE_INFO(TEnlargeAlignHorizontally, daLeft, daRight)
enum class TEnlargeAlignVertically { daTop, daBottom };
ENUM_TYPE_INFO(TEnlargeAlignVertically, daTop, daBottom)
enum TEnlargeMethod { emOriginalSize, emPercentage, emFixed };
ENUM_TYPE_INFO(TEnlargeMethod, emOriginalSize, emPercentage, emFixed)
enum TEnlargeWhen { ewClick, ewDblClick, ewFlyOver, ewFocus };
ENUM_TYPE_INFO(TEnlargeWhen, ewClick, ewDblClick, ewFlyOver, ewFocus)
using TEnlargeWhens = SetOf<TEnlargeWhen>;

using TEnlargeEvent = TEvent<void(TObject* Sender, TEnlargeState State, TPoint ScreenPoint)>;

// How and when the image enlarges.
class TEnlargeOptions : public TPersistent {
  DECLARE_CLASS(TEnlargeOptions, TPersistent)
public:
  explicit TEnlargeOptions(THavelin* AOwner);
  TPersistent* GetOwner() override;

  TEnlargeAlignHorizontally GetAlignHorizontally() const { return alignHorizontally_; }
  void SetAlignHorizontally(TEnlargeAlignHorizontally Value) { alignHorizontally_ = Value; }
  TEnlargeAlignVertically GetAlignVertically() const { return alignVertically_; }
  void SetAlignVertically(TEnlargeAlignVertically Value) { alignVertically_ = Value; }
  TEnlargeMethod GetEnlargeMethod() const { return enlargeMethod_; }
  void SetEnlargeMethod(TEnlargeMethod Value) { enlargeMethod_ = Value; }
  // 0 or less is ignored; a value also selects emPercentage, except while a form file is read.
  int GetEnlargePercentage() const { return enlargePercentage_; }
  void SetEnlargePercentage(int Value);
  TEnlargeWhens GetEnlargeWhen() const { return enlargeWhen_; }
  // Starts or stops the image's 100 ms fly-over timer as ewFlyOver comes or goes.
  void SetEnlargeWhen(TEnlargeWhens Value);
  // Negative values are ignored; a value also selects emFixed, except while a form file is read.
  int GetFixedHeight() const { return fixedHeight_; }
  void SetFixedHeight(int Value);
  int GetFixedWidth() const { return fixedWidth_; }
  void SetFixedWidth(int Value);

  // The size of the view from its picture; unchanged without a view. Computed in 64 bits and
  // kept within what a window surface can hold.
  virtual void GetDimensions(int& AWidth, int& AHeight);

private:
  bool Reading() const;
  THavelin* image_;
  TEnlargeAlignHorizontally alignHorizontally_ = TEnlargeAlignHorizontally::daLeft;
  TEnlargeAlignVertically alignVertically_ = TEnlargeAlignVertically::daBottom;
  TEnlargeMethod enlargeMethod_ = emOriginalSize;
  int enlargePercentage_ = 100;
  TEnlargeWhens enlargeWhen_{ewDblClick};
  int fixedHeight_ = 0;
  int fixedWidth_ = 0;
};

// The enlarged view: an unbound data-aware image used as a picture viewer in a window of the
// desktop.
class TEnlargeImage : public TDBImage {
  DECLARE_CLASS(TEnlargeImage, TDBImage)
public:
  explicit TEnlargeImage(TComponent* AOwner);
  THavelin* GetImage() const { return image_; }
  void SetImage(THavelin* Value) { image_ = Value; }

  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void WndProc(TMessage& Message) override;

protected:
  void Click() override;
  void Paint() override;

private:
  THavelin* image_ = nullptr;
};

// The image's grid parent: sized to the cell, shown in every row, no panel.
class TImgGridParent : public TGridParent {
  DECLARE_CLASS(TImgGridParent, TGridParent)
public:
  explicit TImgGridParent(TWinControl* AOwner);
};

class THavelin : public TDBImage {
  DECLARE_CLASS(THavelin, TDBImage)
  DECLARE_MESSAGE_MAP
public:
  explicit THavelin(TComponent* AOwner);
  ~THavelin() override;

  TImgGridParent* GetGridParent() const { return gridParent_; }
  TEnlargeOptions* GetEnlargeOptions() const { return enlargeOptions_; }
  void SetEnlargeOptions(TEnlargeOptions* Value) { enlargeOptions_->Assign(Value); }
  TEnlargeImage* GetEnlargeImage() const { return enlargeImage_; }
  bool GetFlyOverArmed() const { return flyOverArmed_; }
  bool GetFlyOverShown() const { return flyOverShown_; }
  int GetFlyOverRecord() const { return flyOverRecord_; }

  void Loaded() override;
  void CreateWnd() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  virtual void CreateEnlarge();
  virtual void DoEnlarge(TEnlargeState State, const TPoint& ScreenPoint);
  virtual void DoCloseUp();
  virtual void Enlarge(TEnlargeState State, const TPoint& ScreenPoint);
  virtual void CloseUp();

  bool IsFlyOver(TControl* AControl, const TPoint& ScreenPoint);
  void GridMessage(TObject* Sender, TMessage& Message);
  // The fly-over check a timer tick runs.
  void FlyOverTick();

  TEnlargeEvent OnEnlarge;
  TNotifyEvent OnCloseUp;

  // The timer of the fly-over check and its period.
  static constexpr UINT_PTR FlyOverTimer = 1;
  static constexpr UINT FlyOverPeriod = 100;

protected:
  void Click() override;
  void DblClick() override;
  void Paint() override;
  void CMEnter(TMessage& Message);
  void CMExit(TMessage& Message);
  void WMKeyDown(TWMKey& Message);
  void WMGetDlgCode(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void CMCancelMode(TCMCancelMode& Message);
  void WMTimer(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);

private:
  friend class TEnlargeOptions;
  friend class TEnlargeImage;
  bool Attached() const { return gridParent_ && gridParent_->GetAttached(); }
  TPoint ScreenOrigin() const;
  // The view's picture takes the field's picture of the active record (empty when it holds
  // none or no readable one).
  void LoadViewPicture();
  // Starts or stops the fly-over timer.
  void StartTimer();
  void StopTimer();
  // The picture of the field for the active record, for a paint copy: through the read-only
  // blob stream while the dataset inserts. Empty for a blob that holds no readable bitmap.
  void ReadCopyPicture(TPicture* Picture);
  // The view's picture for the fly-over's row (0 for a plain image): reloaded only when the
  // row or its blob changed since the last load.
  void RefreshView(int Record);
  void RememberView(int Record);
  void FieldDataChange(TObject* Sender);

  TImgGridParent* gridParent_ = nullptr;
  TEnlargeOptions* enlargeOptions_ = nullptr;
  TEnlargeImage* enlargeImage_ = nullptr;
  bool flyOverArmed_ = true;
  bool flyOverShown_ = false;
  int flyOverRecord_ = 0;
  // The row last loaded into the view by the fly-over (-1: none, or the data changed since):
  // a tick at rest decodes nothing.
  int flyOverLoadedRecord_ = -1;
  // The base image's data-change handler, called after the cache is dropped.
  TNotifyEvent baseDataChange_;
};
