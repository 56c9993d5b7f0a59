// The print preview form and the page box it shows.
#include <vcl/Preview.h>

#include <classes/Published.h>
#include <gdi/Metafile.h>
#include <vcl/Printers.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

#include <algorithm>

// Shows a document's pages one at a time on a drawn sheet of paper, with buttons and keys to move
// through them and print them. The form owns a copy of each page and lends the current one to the
// box, which only paints it. Loading, moving and clearing all end in UpdatePage, which brings the
// box, the label and the buttons in line with pages_ and pageIndex_. The box must let go of a
// metafile before the form deletes it.
IMPLEMENT_CLASS(TPreviewBox) {}
IMPLEMENT_CLASS(TPrintPreview) {}

// ---- TPreviewBox ----------------------------------------------------------------------------
TPreviewBox::TPreviewBox(TComponent* owner) : TCustomControl(owner) {
  // Paint fills the whole client area, so the background needs no erasing first.
  controlStyle_.Include(csOpaque);
  parentColor_ = false;
  color_ = clAppWorkSpace;
  brush_->SetColor(color_);
  width_ = 200;
  height_ = 280;
}

// The box borrows the metafile and does not delete it; null leaves the paper blank.
void TPreviewBox::SetPage(TMetafile* value) {
  page_ = value;
  Invalidate();
}

void TPreviewBox::SetPaperSize(int width, int height) {
  // At least 1 on both sides, because PaperRect divides by each of them.
  paperWidth_ = std::max(1, width);
  paperHeight_ = std::max(1, height);
  Invalidate();
}

TRect TPreviewBox::PaperRect() {
  const TRect client = GetClientRect();
  const int margin = 10;
  const int availW = std::max(1, int(client.right) - 2 * margin), availH = std::max(1, int(client.bottom) - 2 * margin);
  // Fits the paper to the width first and to the height only if that is too tall. With A4 as 2100
  // x 2970 in a 200 x 200 client, 180 x 180 is available; full width gives a height of 254, so the
  // height becomes 180 and the width 127. The products are taken in long long so that large sizes
  // don't overflow int.
  int w = availW, h = int(static_cast<long long>(availW) * paperHeight_ / paperWidth_);
  if (h > availH) {
    h = availH;
    w = int(static_cast<long long>(availH) * paperWidth_ / paperHeight_);
  }
  const int x = (client.right - w) / 2, y = (client.bottom - h) / 2;
  return TRect{x, y, x + w, y + h};
}

void TPreviewBox::Paint() {
  TCanvas* c = GetCanvas();
  c->GetBrush()->SetColor(GetColor());
  c->FillRect(GetClientRect());
  const TRect paper = PaperRect();
  c->GetBrush()->SetColor(clBlack);
  c->FillRect(TRect{paper.left + 3, paper.top + 3, paper.right + 3, paper.bottom + 3});  // the shadow
  c->GetBrush()->SetColor(clWhite);
  c->FillRect(paper);
  if (page_ && !page_->Empty()) c->StretchDraw(paper, page_);
}

// ---- TPrintPreview --------------------------------------------------------------------------
namespace {
TButton* NavButton(TPrintPreview* form, TWinControl* parent, const char* name, const char* caption, int x,
                   TNotifyEvent click) {
  auto* b = new TButton(form);
  b->SetName(name);
  b->SetParent(parent);
  b->SetBounds(x, 6, 60, 25);
  b->SetCaption(caption);
  b->OnClick = click;
  return b;
}
}  // namespace

TPrintPreview::TPrintPreview(TComponent* owner) : TForm(owner) {
  SetCaption("Print Preview");
  SetBounds(50, 30, 520, 640);
  auto* bar = new TPanel(this);
  bar->SetName("ToolBar");
  bar->SetParent(this);
  bar->SetAlign(alTop);
  bar->SetHeight(37);
  bar->SetCaption("");
  first_ = NavButton(this, bar, "FirstButton", "&First", 6, {this, &TPrintPreview::FirstClick});
  prior_ = NavButton(this, bar, "PriorButton", "P&rior", 70, {this, &TPrintPreview::PriorClick});
  next_ = NavButton(this, bar, "NextButton", "&Next", 134, {this, &TPrintPreview::NextClick});
  last_ = NavButton(this, bar, "LastButton", "&Last", 198, {this, &TPrintPreview::LastClick});
  NavButton(this, bar, "PrintButton", "&Print", 372, {this, &TPrintPreview::PrintClick});
  TButton* close = NavButton(this, bar, "CloseButton", "&Close", 436, {this, &TPrintPreview::CloseClick});
  close->SetCancel(true);
  pageLabel_ = new TLabel(this);
  pageLabel_->SetName("PageLabel");
  pageLabel_->SetParent(bar);
  pageLabel_->SetBounds(264, 12, 104, 16);  // room for "Page 999 of 999"
  box_ = new TPreviewBox(this);
  box_->SetName("PreviewBox");
  box_->SetParent(this);
  box_->SetAlign(alClient);
  SetKeyPreview(true);
  OnKeyDown = {this, &TPrintPreview::FormKeyDown};
  // Has to come last, as it uses the box, the label and the four navigation buttons.
  UpdatePage();
}

TPrintPreview::~TPrintPreview() {
  // The box is destroyed later, by the base class as its owner, so it must not keep a pointer to a
  // deleted page.
  box_->SetPage(nullptr);
  for (TMetafile* m : pages_) delete m;
}

void TPrintPreview::LoadFromPrinter(TPrinter* printer) {
  ClearPages();
  SetPaperSize(printer->GetPageWidth(), printer->GetPageHeight());
  for (int i = 0; i < printer->GetPageCount(); ++i) AddPage(printer->GetPage(i));
}

// Stores a separate metafile, so pages taken from a printer outlive the printer's own, which its
// next BeginDoc deletes. A null page still takes a place in the numbering.
void TPrintPreview::AddPage(TMetafile* page) {
  auto* copy = new TMetafile;
  if (page) copy->Assign(page);
  pages_.push_back(copy);
  UpdatePage();
}

void TPrintPreview::ClearPages() {
  box_->SetPage(nullptr);
  for (TMetafile* m : pages_) delete m;
  pages_.clear();
  // Reset before UpdatePage, which indexes pages_ without a check of its own once there are pages.
  pageIndex_ = 0;
  UpdatePage();
}

void TPrintPreview::SetPaperSize(int width, int height) {
  paperWidth_ = std::max(1, width);
  paperHeight_ = std::max(1, height);
  box_->SetPaperSize(paperWidth_, paperHeight_);
}

TMetafile* TPrintPreview::GetPages(int index) const {
  if (index < 0 || index >= int(pages_.size())) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return pages_[index];
}

void TPrintPreview::SetPageIndex(int value) {
  // Callers may pass an index out of range: with 3 pages, Next on the last asks for 3 and gets 2,
  // and Last on an empty list asks for -1 and gets 0.
  pageIndex_ = std::clamp(value, 0, std::max(0, int(pages_.size()) - 1));
  UpdatePage();
}

void TPrintPreview::UpdatePage() {
  const int count = int(pages_.size());
  box_->SetPage(count ? pages_[pageIndex_] : nullptr);
  pageLabel_->SetCaption(count ? "Page " + std::to_string(pageIndex_ + 1) + " of " + std::to_string(count) : "No pages");
  first_->SetEnabled(pageIndex_ > 0);
  prior_->SetEnabled(pageIndex_ > 0);
  next_->SetEnabled(pageIndex_ + 1 < count);
  last_->SetEnabled(pageIndex_ + 1 < count);
}

void TPrintPreview::PrintPages() {
  TPrinter* p = Printer();
  p->SetTitle(GetCaption());
  p->BeginDoc();
  try {
    // Measured after BeginDoc, which reads the printer's settings and holds them for the job.
    const TRect page{0, 0, p->GetPageWidth(), p->GetPageHeight()};
    for (std::size_t i = 0; i < pages_.size(); ++i) {
      // BeginDoc has already started the first page.
      if (i > 0) p->NewPage();
      p->GetCanvas()->StretchDraw(page, pages_[i]);
    }
  } catch (...) {
    p->Abort();
    throw;
  }
  // Outside the try block, because EndDoc ends the job before it writes the file; an Abort after
  // that would throw its own error in place of the real one.
  p->EndDoc();
}

void TPrintPreview::FirstClick(TObject*) { SetPageIndex(0); }
void TPrintPreview::PriorClick(TObject*) { SetPageIndex(pageIndex_ - 1); }
void TPrintPreview::NextClick(TObject*) { SetPageIndex(pageIndex_ + 1); }
void TPrintPreview::LastClick(TObject*) { SetPageIndex(int(pages_.size()) - 1); }
void TPrintPreview::PrintClick(TObject*) {
  if (OnPrint) OnPrint(this);
  else PrintPages();
}
void TPrintPreview::CloseClick(TObject*) { Close(); }

void TPrintPreview::FormKeyDown(TObject*, Word& key, TShiftState) {
  switch (key) {
    case VK_NEXT: NextClick(this); break;
    case VK_PRIOR: PriorClick(this); break;
    case VK_HOME: FirstClick(this); break;
    case VK_END: LastClick(this); break;
    default: return;
  }
  // A zero key tells the form that the key is used up; other keys return above and go on to the
  // focused control.
  key = 0;
}
