// TTavrelReport (unit Tavrelreport): prints what a TDBTavrel shows, as it is on screen, cut
// into pages across and down, with a header, a footer, logos, the cell texts and the grid
// lines with heading blocks merged; hands the pages to the report pack's printer object for
// preview and printing; and exports the grid as an HTML table.
//
// Margins, heights, logo widths and positions are report units (the grid's pixels; one
// 96-dpi pixel on paper). Pages are drawn at 1.875 canvas units per report unit.
#pragma once
#include <classes/Alignment.h>
#include <classes/Component.h>
#include <classes/TypInfo.h>
#include <gdi/Graphics.h>

#include <memory>
#include <string>
#include <vector>

class TCanvas;
class TDBTavrel;
class TFont;
class TImage;

enum TLogoPosition { lpBeforeText, lpAfterText };
ENUM_TYPE_INFO(TLogoPosition, lpBeforeText, lpAfterText)

using TPrintXCellEvent = TEvent<void(TObject* Sender, int Col, int Row, std::string& Xcell)>;

class TTavrelReport : public TComponent {
  DECLARE_CLASS(TTavrelReport, TComponent)
public:
  static constexpr int MinimumHeight = 24;

  explicit TTavrelReport(TComponent* owner);
  ~TTavrelReport() override;

  TDBTavrel* GetDBTavrel() const { return grid_; }
  void SetDBTavrel(TDBTavrel* value);
  int GetLeftMargin() const { return leftMargin_; }
  void SetLeftMargin(int v) { leftMargin_ = v; }
  int GetRightMargin() const { return rightMargin_; }
  void SetRightMargin(int v) { rightMargin_ = v; }
  int GetTopMargin() const { return topMargin_; }
  void SetTopMargin(int v) { topMargin_ = v; }
  int GetBottomMargin() const { return bottomMargin_; }
  void SetBottomMargin(int v) { bottomMargin_ = v; }
  // Below 24 keeps the old value and shows an information box.
  int GetHeaderHeight() const { return headerHeight_; }
  void SetHeaderHeight(int v);
  int GetFooterHeight() const { return footerHeight_; }
  void SetFooterHeight(int v);
  TFont* GetHeaderFont() const { return headerFont_.get(); }
  void SetHeaderFont(TFont* v);
  TFont* GetFooterFont() const { return footerFont_.get(); }
  void SetFooterFont(TFont* v);
  const std::string& GetHeaderText() const { return headerText_; }
  void SetHeaderText(const std::string& v) { headerText_ = v; }
  const std::string& GetFooterText() const { return footerText_; }
  void SetFooterText(const std::string& v) { footerText_ = v; }
  TAlignment GetHeaderAlign() const { return headerAlign_; }
  void SetHeaderAlign(TAlignment v) { headerAlign_ = v; }
  TAlignment GetFooterAlign() const { return footerAlign_; }
  void SetFooterAlign(TAlignment v) { footerAlign_ = v; }
  TImage* GetHeaderLogo() const { return headerLogo_; }
  void SetHeaderLogo(TImage* v);
  TImage* GetFooterLogo() const { return footerLogo_; }
  void SetFooterLogo(TImage* v);
  TLogoPosition GetHeaderLogoPos() const { return headerLogoPos_; }
  void SetHeaderLogoPos(TLogoPosition v) { headerLogoPos_ = v; }
  TLogoPosition GetFooterLogoPos() const { return footerLogoPos_; }
  void SetFooterLogoPos(TLogoPosition v) { footerLogoPos_ = v; }
  int GetHeaderLogoWidth() const { return headerLogoWidth_; }
  void SetHeaderLogoWidth(int v) { headerLogoWidth_ = v; }
  int GetFooterLogoWidth() const { return footerLogoWidth_; }
  void SetFooterLogoWidth(int v) { footerLogoWidth_ = v; }
  TPenStyle GetLineStyle() const { return lineStyle_; }
  void SetLineStyle(TPenStyle v) { lineStyle_ = v; }

  TPrintXCellEvent OnPrintXCell;

  // Lays the grid out on the printer object's pages.
  void BuildPages();
  // Prints the built pages on the printer (refused while a Print runs).
  void Print();
  // Shows the printer object's preview.
  void Preview();
  // Writes the grid as an HTML table (through a temporary file renamed over the target).
  void SaveToHTML(const std::string& fileName);
  bool GetPrinting() const { return printing_; }

  // The handler installed as the printer object's print event.
  void PrintEvent(TObject* sender);

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  std::string CellText(int col, int row, bool forHtml);
  void DrawPage(TCanvas* canvas, int pw, int ph, int firstCol, int lastCol, int firstRow, int lastRow,
                int rowBand, int colBand);
  void DrawLines(TCanvas* canvas, int firstCol, int lastCol, int firstRow, int lastRow);
  void DrawLogo(TCanvas* canvas, TImage* logo, int left, int top, int width, int height);

  TDBTavrel* grid_ = nullptr;
  int leftMargin_ = 0, rightMargin_ = 0, topMargin_ = 0, bottomMargin_ = 0;
  int headerHeight_ = MinimumHeight, footerHeight_ = MinimumHeight;
  std::unique_ptr<TFont> headerFont_, footerFont_;
  std::string headerText_, footerText_;
  TAlignment headerAlign_ = taLeftJustify, footerAlign_ = taLeftJustify;
  TImage* headerLogo_ = nullptr;
  TImage* footerLogo_ = nullptr;
  TLogoPosition headerLogoPos_ = lpBeforeText, footerLogoPos_ = lpBeforeText;
  int headerLogoWidth_ = 0, footerLogoWidth_ = 0;
  TPenStyle lineStyle_ = psSolid;
  TNotifyEvent keptPrintEvent_;
  bool printing_ = false;
  std::shared_ptr<bool> alive_;
  // Geometry of the page being drawn (report units).
  int x0_ = 0, y0_ = 0;
};
