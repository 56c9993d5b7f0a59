// The editor pack's notebook, as far as its users here need it: pages with captions, one
// shown at a time, chosen by index or by caption.
#pragma once
#include <vcl/Controls.h>

#include <string>
#include <vector>

class TOvcNotebookPage : public TWinControl {
  DECLARE_CLASS(TOvcNotebookPage, TWinControl)
public:
  explicit TOvcNotebookPage(TComponent* owner);
};

class TOvcNotebook : public TWinControl {
  DECLARE_CLASS(TOvcNotebook, TWinControl)
public:
  explicit TOvcNotebook(TComponent* owner);

  // Adds a page with that caption (owned by the notebook's owner) and returns it.
  TOvcNotebookPage* AddPage(const std::string& caption);
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  TOvcNotebookPage* GetPage(int index) const;  // null out of range
  int GetPageIndex() const { return pageIndex_; }
  void SetPageIndex(int index);  // out-of-range indexes are ignored
  // The caption of the page shown; a caption no page has changes nothing.
  std::string GetActivePage() const;
  void SetActivePage(const std::string& caption);

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  std::vector<TOvcNotebookPage*> pages_;
  int pageIndex_ = -1;
};
