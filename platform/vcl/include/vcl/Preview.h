// Print preview: pages kept as metafiles, shown scaled on white paper in a preview form with
// page navigation. TPreviewBox is the control that shows one page; TPrintPreview the form.
//
// The form's controls are named "FirstButton", "PriorButton", "NextButton", "LastButton",
// "PrintButton", "CloseButton", "PageLabel" ("Page 1 of 3") and "PreviewBox".
#pragma once
#include <vcl/Forms.h>

#include <vector>

class TMetafile;
class TButton;
class TLabel;
class TPrinter;

class TPreviewBox : public TCustomControl {
  DECLARE_CLASS(TPreviewBox, TCustomControl)
public:
  explicit TPreviewBox(TComponent* owner);
  // The page shown (not owned; null shows blank paper) and the paper's size in page units.
  TMetafile* GetPage() const { return page_; }
  void SetPage(TMetafile* value);
  void SetPaperSize(int width, int height);
  // Where the paper is drawn, scaled to fit with a margin (client coordinates).
  TRect PaperRect();

protected:
  void Paint() override;

private:
  TMetafile* page_ = nullptr;
  int paperWidth_ = 2480, paperHeight_ = 3508;
};

class TPrintPreview : public TForm {
  DECLARE_CLASS(TPrintPreview, TForm)
public:
  // An empty preview; pages are added with AddPage.
  explicit TPrintPreview(TComponent* owner);
  ~TPrintPreview() override;
  // Shows copies of the pages of the printer's job in progress or last finished.
  void LoadFromPrinter(TPrinter* printer);
  // Adds a copy of page.
  void AddPage(TMetafile* page);
  void ClearPages();
  void SetPaperSize(int width, int height);
  int GetPageCount() const { return int(pages_.size()); }
  TMetafile* GetPages(int index) const;
  // 0-based; clamped to the pages.
  int GetPageIndex() const { return pageIndex_; }
  void SetPageIndex(int value);
  // Prints every page on the printer as one job.
  void PrintPages();
  TPreviewBox* GetPreviewBox() const { return box_; }
  // When assigned, the Print button calls it instead of printing the pages.
  TNotifyEvent OnPrint;

  void FirstClick(TObject* sender);
  void PriorClick(TObject* sender);
  void NextClick(TObject* sender);
  void LastClick(TObject* sender);
  void PrintClick(TObject* sender);
  void CloseClick(TObject* sender);
  void FormKeyDown(TObject* sender, Word& key, TShiftState shift);

private:
  void UpdatePage();
  std::vector<TMetafile*> pages_;
  int pageIndex_ = 0;
  int paperWidth_ = 2480, paperHeight_ = 3508;
  TPreviewBox* box_;
  TLabel* pageLabel_;
  TButton *first_, *prior_, *next_, *last_;
};
