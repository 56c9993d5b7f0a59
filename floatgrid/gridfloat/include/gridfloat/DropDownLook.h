// The look of a floating edit's drop-down (a combo's list, the date edit's calendar) that its
// published options object keeps: the side it opens on, its colour, 3D look and cursor, and
// whether it takes the edit's colour, 3D look and font. A setting reaches a shown drop-down at
// once. Each package keeps its own options class (its published properties in its own order
// and what it adds: fonts, rows, widths) and says how its window shows the 3D look and the
// edit's font.
#pragma once
#include <classes/Persistent.h>
#include <classes/GraphicsTypes.h>
#include <gridfloat/DropDown.h>

class TFloatingEdit;
class TObject;
class TWinControl;

class TDropDownLook : public TPersistent {
  DECLARE_CLASS(TDropDownLook, TPersistent)
public:
  TFloatingEdit* GetEdit() const { return edit_; }
  TDropDownAlignHorizontally GetAlignHorizontally() const { return alignH_; }
  void SetAlignHorizontally(TDropDownAlignHorizontally v) { alignH_ = v; }
  TDropDownAlignVertically GetAlignVertically() const { return alignV_; }
  void SetAlignVertically(TDropDownAlignVertically v) { alignV_ = v; }
  TColor GetColor() const { return color_; }
  // Unless the edit is loading, ParentColor goes off.
  void SetColor(TColor value);
  bool GetCtl3D() const { return ctl3D_; }
  // Unless the edit is loading, ParentCtl3D goes off.
  void SetCtl3D(bool value);
  TCursor GetCursor() const { return cursor_; }
  void SetCursor(TCursor value);
  bool GetParentColor() const { return parentColor_; }
  // True copies the edit's colour; the drop-down takes the flag and, when true, the colour.
  void SetParentColor(bool value);
  bool GetParentCtl3D() const { return parentCtl3D_; }
  void SetParentCtl3D(bool value);
  bool GetParentFont() const { return parentFont_; }
  // True copies the edit's font into the options' fonts (whose change notification would clear
  // the flag: it is stored afterwards) and the drop-down's.
  virtual void SetParentFont(bool value);
  // The fonts are stored only while they are the options' own.
  bool IsFontStored() const { return !parentFont_; }

protected:
  TDropDownLook(TFloatingEdit* edit, TColor color);
  bool Loading() const;
  // The drop-down window while it exists.
  TWinControl* Window() const;
  // The change handler of the options' fonts: they are no longer the edit's.
  void FontChanged(TObject* sender);
  // Re-applies the three parent flags with their current values (the last step of handing
  // every setting to a new drop-down).
  void ApplyParentFlags();
  // How the window shows a 3D look: by its own Ctl3D unless a package draws it otherwise.
  virtual void ShowCtl3D(TWinControl* window, bool value);
  // How the window follows ParentCtl3D.
  virtual void ShowParentCtl3D(TWinControl* window, bool value);
  // Copies the edit's font into the options' own fonts.
  virtual void TakeEditFont() = 0;
  // Gives the window the edit's font.
  virtual void ShowEditFont(TWinControl* window);

  TFloatingEdit* edit_;
  bool ctl3D_ = true;
  bool parentFont_ = true;

private:
  TDropDownAlignHorizontally alignH_ = daLeft;
  TDropDownAlignVertically alignV_ = daBottom;
  TColor color_;
  TCursor cursor_ = crDefault;
  bool parentColor_ = false;
  bool parentCtl3D_ = true;
};
