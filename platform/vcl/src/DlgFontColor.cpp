// The font and colour dialogs.
#include "DlgInternal.h"

#include <classes/Published.h>
#include <gdi/Color.h>
#include <rtl/Format.h>
#include <rtl/Strings.h>
#include <vcl/StdExtCtrls.h>

#include <algorithm>
#include <cstdio>
#include <memory>

// Runs two modal dialogs, each on a form built for the call and freed when it returns. The font
// dialog works on a copy: each change in a control runs Update, which writes the controls into the
// copy and shows it in the sample, and the dialog's own font is assigned only after Accept has
// passed the size. The colour dialog shows the basic and custom colours in one grid and reads the
// selected swatch after the form closes. Cancelling leaves the font or colour as it was.
IMPLEMENT_CLASS(TFontDialog) {
  Published<&TFontDialog::GetFont, &TFontDialog::SetFont>("Font");
  Published<&TFontDialog::GetMinFontSize, &TFontDialog::SetMinFontSize>("MinFontSize", 0);
  Published<&TFontDialog::GetMaxFontSize, &TFontDialog::SetMaxFontSize>("MaxFontSize", 0);
}
IMPLEMENT_CLASS(TColorDialog) {
  Published<&TColorDialog::GetColor, &TColorDialog::SetColor>("Color", clBlack).Type(TypeInfo_TColor());
}

namespace vcl::dialogs {
namespace {

// The index is a pair of bits, 1 for italic and 2 for bold, so 3 is "Bold Italic". Update and
// Execute both work with it, so the order must stay.
const char* const kStyles[] = {"Regular", "Italic", "Bold", "Bold Italic"};
// Suggestions only; another size can be typed into the edit.
const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

class TFontDialogLogic : public TObject {
public:
  TForm* form = nullptr;
  TDlgListBox* faces = nullptr;
  TDlgListBox* styles = nullptr;
  TDlgListBox* sizes = nullptr;
  TEdit* sizeEdit = nullptr;
  TCheckBox* underline = nullptr;
  TCheckBox* strikeOut = nullptr;
  TPanel* sample = nullptr;
  // Not owned: it points to the copy on Execute's stack.
  TFont* font = nullptr;   // the font being chosen
  // A limit of 0 means no limit on that side.
  int minSize = 0, maxSize = 0;

  // Writes all controls into the font at once, whichever of them changed.
  void Update(TObject*) {
    int face = faces->GetItemIndex();
    // With no face selected the index is -1 and the font keeps its name.
    if (face >= 0) font->SetName(faces->Item(face));
    // No selection counts as index 0, "Regular".
    int style = std::max(0, styles->GetItemIndex());
    TFontStyles s;
    if (style & 1) s.Include(fsItalic);
    if (style & 2) s.Include(fsBold);
    if (underline->GetChecked()) s.Include(fsUnderline);
    if (strikeOut->GetChecked()) s.Include(fsStrikeOut);
    font->SetStyle(s);
    // Text that is not a number gives 0 and leaves the size alone, so the sample stays usable
    // while the edit is empty or half typed.
    int size = StrToIntDef(Trim(sizeEdit->GetText()), 0);
    if (size > 0) font->SetSize(size);
    sample->SetFont(font);
  }

  // The edit holds the size that counts, so a choice in the list is copied there before Update
  // reads it.
  void SizeListChange(TObject* sender) {
    int i = sizes->GetItemIndex();
    if (i >= 0) sizeEdit->SetText(sizes->Item(i));
    Update(sender);
  }

  // The OK button comes here instead of closing the form; a refused size returns without a modal
  // result and the form stays open.
  void Accept(TObject*) {
    int size = StrToIntDef(Trim(sizeEdit->GetText()), 0);
    if (size <= 0 || size > 1638) {
      MessageDlg("Size must be a number.", mtWarning, TMsgDlgButtons{mbOK}, 0);
      return;
    }
    // Each limit is tested only when it is above 0: with a minimum of 8 and no maximum, 7 is
    // refused and 200 passes.
    if ((minSize > 0 && size < minSize) || (maxSize > 0 && size > maxSize)) {
      MessageDlg(Format("Size must be between %d and %d points.", {minSize, maxSize}), mtWarning,
                 TMsgDlgButtons{mbOK}, 0);
      return;
    }
    Update(nullptr);
    form->SetModalResult(mrOk);
  }
};

}  // namespace
}  // namespace vcl::dialogs

using namespace vcl::dialogs;

TFontDialog::TFontDialog(TComponent* owner) : TCommonDialog(owner), font_(new TFont) {}
TFontDialog::~TFontDialog() { delete font_; }

bool TFontDialog::Execute() {
  TFontDialogLogic logic;
  // The controls change this copy, so Cancel needs nothing undone.
  TFont chosen;
  chosen.Assign(font_);
  logic.font = &chosen;
  // Without fdLimitSize both limits stay 0 and Accept applies neither.
  if (options_.Contains(fdLimitSize)) {
    logic.minSize = minFontSize_;
    logic.maxSize = maxFontSize_;
  }
  TForm* form = NewDialogForm("Font");
  std::unique_ptr<TForm> formOwner(form);  // freed however the dialog ends
  logic.form = form;
  bool ok = false;
  form->SetClientWidth(430);
  form->SetClientHeight(290);
  auto label = [&](const char* name, const char* caption, int x, int y, TWinControl* focus) {
    auto* l = AddControl<TLabel>(form, form, name, x, y, 100, 17);
    l->SetCaption(caption);
    l->SetFocusControl(focus);
  };
  logic.faces = AddControl<TDlgListBox>(form, form, "FontList", 8, 26, 170, 140);
  logic.styles = AddControl<TDlgListBox>(form, form, "StyleList", 186, 26, 110, 140);
  logic.sizeEdit = AddControl<TEdit>(form, form, "SizeEdit", 304, 26, 50, 21);
  logic.sizes = AddControl<TDlgListBox>(form, form, "SizeList", 304, 50, 50, 116);
  label("FontLabel", "&Font:", 8, 6, logic.faces);
  label("StyleLabel", "F&ont style:", 186, 6, logic.styles);
  label("SizeLabel", "&Size:", 304, 6, logic.sizeEdit);
  logic.underline = AddControl<TCheckBox>(form, form, "Underline", 8, 180, 120, 17);
  logic.underline->SetCaption("&Underline");
  logic.strikeOut = AddControl<TCheckBox>(form, form, "StrikeOut", 8, 200, 120, 17);
  logic.strikeOut->SetCaption("Stri&keout");
  bool effects = options_.Contains(fdEffects);
  logic.underline->SetVisible(effects);
  logic.strikeOut->SetVisible(effects);
  logic.sample = AddControl<TPanel>(form, form, "Sample", 186, 176, 168, 60);
  logic.sample->SetBevelOuter(bvLowered);
  logic.sample->SetCaption("AaBbYyZz");
  // mrNone keeps the click from closing the form before Accept has checked the size.
  auto* okButton = AddButton(form, "OK", "OK", 362, 26, mrNone, true, false);
  AddButton(form, "Cancel", "Cancel", 362, 58, mrCancel, false, true);

  // The list may be empty when there is no Screen. The font's own name is added if it is missing,
  // so there is at least one face and the current one can be selected.
  std::vector<std::string> families = Screen ? Screen->GetFonts() : std::vector<std::string>{};
  if (std::find(families.begin(), families.end(), font_->GetName()) == families.end())
    families.push_back(font_->GetName());
  std::sort(families.begin(), families.end(), [](const std::string& a, const std::string& b) {
    return AnsiCompareText(a, b) < 0;
  });
  // Looked up after sorting, since sorting moves the names. The sort ignores case.
  int faceIndex = 0;
  for (int i = 0; i < int(families.size()); ++i) {
    logic.faces->Add(families[std::size_t(i)]);
    if (families[std::size_t(i)] == font_->GetName()) faceIndex = i;
  }
  logic.faces->SetItemIndex(faceIndex);
  for (const char* s : kStyles) logic.styles->Add(s);
  TFontStyles style = font_->GetStyle();
  // The reverse of the bit tests in Update: bold without italic gives 2, "Bold".
  logic.styles->SetItemIndex((style.Contains(fsItalic) ? 1 : 0) + (style.Contains(fsBold) ? 2 : 0));
  for (int s : kSizes) logic.sizes->Add(std::to_string(s));
  // The edit shows the size even when the list lacks it: for 13 the loop below selects nothing.
  logic.sizeEdit->SetText(std::to_string(font_->GetSize()));
  for (int i = 0; i < int(std::size(kSizes)); ++i)
    if (kSizes[i] == font_->GetSize()) logic.sizes->SetItemIndex(i);
  // Set even when the boxes are hidden, because Update reads them regardless; the font's underline
  // and strikeout would be lost otherwise.
  logic.underline->SetChecked(style.Contains(fsUnderline));
  logic.strikeOut->SetChecked(style.Contains(fsStrikeOut));
  logic.sample->SetFont(&chosen);
  // Tied after the controls are filled, so that Update can't run while some are still empty and
  // overwrite the copy.
  logic.faces->OnChange = TNotifyEvent(&logic, &TFontDialogLogic::Update);
  logic.styles->OnChange = TNotifyEvent(&logic, &TFontDialogLogic::Update);
  logic.sizes->OnChange = TNotifyEvent(&logic, &TFontDialogLogic::SizeListChange);
  logic.sizeEdit->OnChange = TNotifyEvent(&logic, &TFontDialogLogic::Update);
  logic.underline->OnClick = TNotifyEvent(&logic, &TFontDialogLogic::Update);
  logic.strikeOut->OnClick = TNotifyEvent(&logic, &TFontDialogLogic::Update);
  okButton->OnClick = TNotifyEvent(&logic, &TFontDialogLogic::Accept);
  logic.faces->SetTabOrder(0);

  DoShow();
  int result = RunModal(form);
  DoClose();
  if (result == mrOk) {
    // The dialog has no control for the colour, so the font's own colour is held over the
    // assignment.
    TColor color = font_->GetColor();
    font_->Assign(&chosen);
    font_->SetColor(color);
    ok = true;
  }
  return ok;
}

// ---- TColorDialog ---------------------------------------------------------------------------
const TColor* TColorDialog::BasicColors(int& count) {
  // Static, so the returned pointer stays valid. The order is that of the swatches, eight to a row
  // as in the grid.
  static const TColor colors[] = {
      0x8080FF, 0x80FFFF, 0x80FF80, 0x80FF00, 0xFFFF80, 0xFF8000, 0xC080FF, 0xFF80FF,
      0x0000FF, 0x00FFFF, 0x00FF80, 0x40FF00, 0xFFFF00, 0xC08000, 0xC08080, 0xFF00FF,
      0x404080, 0x4080FF, 0x00FF00, 0x808000, 0x804000, 0xFF8080, 0x400080, 0x8000FF,
      0x000080, 0x0080FF, 0x008000, 0x408000, 0xFF0000, 0xA00000, 0x800080, 0xFF0080,
      0x000040, 0x004080, 0x004000, 0x404000, 0x800000, 0x400000, 0x400040, 0x800040,
      0x000000, 0x008080, 0x408080, 0x808080, 0x808040, 0xC0C0C0, 0x400040, 0xFFFFFF,
  };
  count = int(std::size(colors));
  return colors;
}

namespace vcl::dialogs {
namespace {

// The swatches: 8 columns of 20 x 18 cells; a click picks, a double click picks and accepts.
class TColorGrid : public TCustomControl {
  DECLARE_CLASS(TColorGrid, TCustomControl)
public:
  // The grid takes part in the tab order, so it can be reached and used from the keyboard.
  explicit TColorGrid(TComponent* owner) : TCustomControl(owner) { tabStop_ = true; }
  std::vector<TColor> colors;
  // An index into colors, or -1 for none.
  int selected = -1;
  static constexpr int kCols = 8, kW = 24, kH = 20;
  // Cells run left to right, then down: cell 10 lies in column 2 of row 1, with its corner at 48,
  // 20.
  TRect CellRect(int i) const {
    int x = (i % kCols) * kW, y = (i / kCols) * kH;
    return TRect{x, y, x + kW, y + kH};
  }

protected:
  void Paint() override {
    TCanvas* c = GetCanvas();
    c->GetBrush()->SetColor(clBtnFace);
    c->FillRect(GetClientRect());
    for (int i = 0; i < int(colors.size()); ++i) {
      TRect r = CellRect(i);
      c->GetPen()->SetColor(i == selected ? clBlack : clBtnShadow);
      c->GetPen()->SetWidth(i == selected ? 2 : 1);
      c->GetBrush()->SetColor(colors[std::size_t(i)]);
      // Drawn 2 pixels inside the cell, which leaves room between swatches for the wider outline
      // of the selected one.
      c->Rectangle(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
    }
  }
  // The reverse of CellRect: the point 50, 25 gives 8 + 2 = 10. Without the test on the right
  // edge, x = 200 in the first row would give 8, the first cell of the next row. Negative points
  // are tested too, because division rounds them towards 0.
  int CellAt(int x, int y) const {
    int i = (y / kH) * kCols + x / kW;
    return x >= 0 && y >= 0 && x < kCols * kW && i >= 0 && i < int(colors.size()) ? i : -1;
  }
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
    int i = CellAt(x, y);
    // A click beside the swatches keeps the selection.
    if (i >= 0) {
      selected = i;
      Invalidate();
    }
    if (CanFocus()) SetFocus();
    TCustomControl::MouseDown(button, shift, x, y);
  }
  void DblClick() override {
    TCustomControl::DblClick();
    // A double click carries no position, so the swatch selected by the mouse press is the one
    // accepted.
    if (selected >= 0)
      if (TCustomForm* f = GetParentForm(this)) f->SetModalResult(mrOk);
  }
  void KeyDown(Word& key, TShiftState shift) override {
    int n = int(colors.size());
    int move = key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : key == VK_UP ? -kCols : key == VK_DOWN ? kCols : 0;
    if (move && n > 0) {
      // The first arrow key selects cell 0 when nothing is selected. Later moves stop at the ends:
      // up from 2 gives 0, and down from 45 of 48 cells gives 47.
      selected = std::clamp(selected < 0 ? 0 : selected + move, 0, n - 1);
      Invalidate();
      // Marks the key as used, so the inherited handler doesn't act on it again.
      key = 0;
    }
    TCustomControl::KeyDown(key, shift);
  }
  // Asks for the arrow keys, which dialog handling would otherwise use to move the focus, so that
  // KeyDown gets them.
  void WMGetDlgCode(TMessage& message) { message.Result = DLGC_WANTARROWS; }
  DECLARE_MESSAGE_MAP
};
BEGIN_MESSAGE_MAP(TColorGrid)
  MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
END_MESSAGE_MAP
IMPLEMENT_CLASS(TColorGrid) {}

}  // namespace
}  // namespace vcl::dialogs

TColorDialog::TColorDialog(TComponent* owner) : TCommonDialog(owner), customColors_(new TStringList) {}
TColorDialog::~TColorDialog() { delete customColors_; }

bool TColorDialog::Execute() {
  TForm* form = NewDialogForm("Color");
  std::unique_ptr<TForm> formOwner(form);  // freed however the dialog ends
  bool ok = false;
  int count = 0;
  const TColor* basic = BasicColors(count);
  auto* grid = AddControl<TColorGrid>(form, form, "Palette", 8, 8, TColorGrid::kCols * TColorGrid::kW, 10);
  // The basic colours come first and the custom ones follow in the same list, so one index covers
  // both.
  grid->colors.assign(basic, basic + count);
  // Custom colours "ColorA=RRGGBB": hex red, green, blue.
  for (int i = 0; i < customColors_->GetCount(); ++i) {
    std::string line = customColors_->Get(i);
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string hex = Trim(line.substr(eq + 1));
    // Exactly six hex digits are required, so the conversion below can neither throw nor overflow.
    // Other lines are skipped.
    if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) continue;
    unsigned rgb = unsigned(std::stoul(hex, nullptr, 16));
    // TColor keeps red in the low byte, so red and blue change places: FF8000 becomes 0x0080FF.
    grid->colors.push_back(TColor(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16)));
  }
  // Rounded up, so a started row counts: 48 colours give 6 rows and 49 give 7.
  int rows = (int(grid->colors.size()) + TColorGrid::kCols - 1) / TColorGrid::kCols;
  grid->SetHeight(rows * TColorGrid::kH);
  // Both sides go through ColorToRGB, so a system colour finds the swatch with the same value. The
  // loop runs on after a match, so the last equal swatch is selected.
  for (int i = 0; i < int(grid->colors.size()); ++i)
    if (ColorToRGB(grid->colors[std::size_t(i)]) == ColorToRGB(color_)) grid->selected = i;
  // The buttons lie below the grid, whose height depends on the number of colours: with 6 rows
  // they start at 8 + 120 + 12 = 140.
  int top = grid->GetTop() + grid->GetHeight() + 12;
  // Closes the form directly, as there is no input to check; whether a swatch is selected is
  // tested after the form has run.
  AddButton(form, "OK", "OK", 8, top, mrOk, true, false);
  AddButton(form, "Cancel", "Cancel", 91, top, mrCancel, false, true);
  form->SetClientWidth(grid->GetWidth() + 16);
  form->SetClientHeight(top + 25 + 8);
  grid->SetTabOrder(0);
  DoShow();
  int result = RunModal(form);
  DoClose();
  // OK without a selected swatch returns false and leaves the colour alone. The grid can still be
  // read here because its form is freed only on return.
  if (result == mrOk && grid->selected >= 0) {
    color_ = grid->colors[std::size_t(grid->selected)];
    ok = true;
  }
  return ok;
}
