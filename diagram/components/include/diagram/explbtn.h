// TOfficeButton: a flat push button for toolbars. It shows a picture and a caption on the
// button face, raises a one-pixel bevel only while the mouse is over it, can show its picture
// in grey shades while the mouse is elsewhere, can stay down as a member of a group, and can
// open a drop-down menu instead of clicking. All painting goes through an off-screen bitmap.
#pragma once
#include <classes/Alignment.h>
#include <classes/TypInfo.h>
#include <vcl/Controls.h>
#include <vcl/StdExtCtrls.h>  // TBevelStyle

#include <functional>

class TBitmap;
class TStream;
class TPopupMenu;

enum TExplorerButtonLayout { blBitmapTop, blBitmapBottom, blBitmapLeft, blBitmapRight };
ENUM_TYPE_INFO(TExplorerButtonLayout, blBitmapTop, blBitmapBottom, blBitmapLeft, blBitmapRight)
enum TExplorerButtonOption { boMonoDisplay, boIconOnly, boPopupMark, boShowBevel };
ENUM_TYPE_INFO(TExplorerButtonOption, boMonoDisplay, boIconOnly, boPopupMark, boShowBevel)
using TExplorerButtonOptions = SetOf<TExplorerButtonOption>;
enum TExplorerButtonShadingType { stLight, stMedium, stDark };
ENUM_TYPE_INFO(TExplorerButtonShadingType, stLight, stMedium, stDark)

// The caption without accelerator marks ("&&" gives "&"; the last character stays as it is).
std::string RemoveAccelerators(const std::string& caption);
// The grey picture of a bitmap: its top-left colour stays (transparent), every other pixel
// becomes white, highlight, shadow or black by its brightness and the shading's thresholds.
void MakeGreyPicture(TBitmap* source, TBitmap* target, TExplorerButtonShadingType shading);
// True when the platform has the newer shell (Windows 95 family, NT 4 or later, or unknown).
bool HasNewShell();

class TOfficeButton : public TCustomControl {
  DECLARE_CLASS(TOfficeButton, TCustomControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TOfficeButton(TComponent* owner);
  ~TOfficeButton() override;

  std::string GetAbout() const { return "(about)"; }
  void SetAbout(const std::string&) {}
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  bool GetAllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool value);
  TBevelStyle GetBevelStyle() const { return bevelStyle_; }
  void SetBevelStyle(TBevelStyle value);
  TBitmap* GetNoFocusBitmap() const { return noFocusBitmap_; }
  void SetNoFocusBitmap(TBitmap* value);
  TBitmap* GetBitmap() const { return bitmap_; }
  void SetBitmap(TBitmap* value);
  std::string GetCaption() { return TControl::GetCaption(); }
  void SetCaption(const std::string& value);
  int GetGroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int value);
  TBitmap* GetDisabledBitmap() const { return disabledBitmap_; }
  void SetDisabledBitmap(TBitmap* value);
  bool GetDown() const { return down_; }
  void SetDown(bool value);
  TPopupMenu* GetDropDownMenu() const { return dropDownMenu_; }
  void SetDropDownMenu(TPopupMenu* value);
  void SetEnabled(bool value) override;
  TExplorerButtonLayout GetLayout() const { return layout_; }
  void SetLayout(TExplorerButtonLayout value);
  TExplorerButtonOptions GetOptions() const { return options_; }
  void SetOptions(TExplorerButtonOptions value);
  TExplorerButtonShadingType GetShadingType() const { return shadingType_; }
  void SetShadingType(TExplorerButtonShadingType value);
  bool GetShowDownPattern() const { return showDownPattern_; }
  void SetShowDownPattern(bool value);
  TColor GetUnselectedFontColor() const { return unselectedFontColor_; }
  void SetUnselectedFontColor(TColor value);
  bool GetWordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value);

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  // The computed grey picture (empty when there is none).
  TBitmap* GetGreyBitmap() const { return grey_; }
  bool IsHot() const { return hot_; }
  bool IsPressed() const { return pressed_; }
  // Where the last paint put the picture and the caption (button coordinates).
  TPoint GetPicturePos() const { return picturePos_; }
  TRect GetTextRect() const { return textRect_; }
  // Paints into the off-screen bitmap and copies it onto the button.
  void Paint() override;
  void Loaded() override;
  void Click() override;

protected:
  void DefineProperties(TFiler* filer) override;
  void Notification(TComponent* component, TOperation operation) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

  void CMMouseEnter(TMessage& message);
  void CMMouseLeave(TMessage& message);
  void CMDialogChar(TMessage& message);
  void WMRButtonUp(TMessage& message);

private:
  void RecomputeGrey(bool checkLoading);
  void RepaintNow();
  void AfterMenu();
  void MenuClosed(TObject* sender);
  bool CursorOver();
  void ReadGrey(TStream* stream);
  void WriteGrey(TStream* stream);
  void ForSiblings(const std::function<void(TOfficeButton*)>& f);

  TAlignment alignment_ = taCenter;
  bool allowAllUp_ = false;
  TBevelStyle bevelStyle_ = bsRaised;
  TBitmap* noFocusBitmap_;
  TBitmap* bitmap_;
  TBitmap* disabledBitmap_;
  TBitmap* grey_;
  int groupIndex_ = 0;
  bool down_ = false;
  TPopupMenu* dropDownMenu_ = nullptr;
  TExplorerButtonLayout layout_ = blBitmapTop;
  TExplorerButtonOptions options_{boMonoDisplay, boPopupMark, boShowBevel};
  TExplorerButtonShadingType shadingType_ = stMedium;
  bool showDownPattern_ = true;
  TColor unselectedFontColor_ = clWindowText;
  bool wordWrap_ = false;
  bool pressed_ = false;
  bool hot_ = false;
  bool menuOpen_ = false;
  bool clicking_ = false;  // Click comes only from the button's own mouse-up
  TPoint picturePos_{};
  TRect textRect_{};
};
