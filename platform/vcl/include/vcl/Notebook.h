// TNotebook: a stack of pages (TPage) of which one shows at a time, chosen by index or by name;
// TTabbedNotebook: the same with a row of tabs to pick the page.
//
// Pages lists the pages' names; adding, deleting or renaming a string adds, deletes or renames
// a page (its controls go with it).
#pragma once
#include <vcl/ComCtrls.h>

class TPage : public TCustomControl {
  DECLARE_CLASS(TPage, TCustomControl)
public:
  explicit TPage(TComponent* owner);

protected:
  void Paint() override;
};

class TNotebook : public TCustomControl {
  DECLARE_CLASS(TNotebook, TCustomControl)
public:
  explicit TNotebook(TComponent* owner);
  ~TNotebook() override;
  TStrings* GetPages() const;
  void SetPages(TStrings* value);
  int GetPageCount() const { return int(pages_.size()); }
  TPage* GetPage(int index) const;
  int GetPageIndex() const { return pageIndex_; }
  // Out-of-range indexes are ignored.
  void SetPageIndex(int value);
  // The name of the page shown; setting a name not among the pages changes nothing.
  std::string GetActivePage() const;
  void SetActivePage(const std::string& value);
  TNotifyEvent OnPageChanged;

private:
  void PagesChanged();
  TStringList* names_;
  std::vector<TPage*> pages_;
  int pageIndex_ = -1;
  bool syncing_ = false;
};

class TTabPage : public TWinControl {
  DECLARE_CLASS(TTabPage, TWinControl)
public:
  explicit TTabPage(TComponent* owner);
};

class TTabbedNotebook : public TCustomTabControl {
  DECLARE_CLASS(TTabbedNotebook, TCustomTabControl)
public:
  explicit TTabbedNotebook(TComponent* owner);
  ~TTabbedNotebook() override;
  TStrings* GetPages() const;
  void SetPages(TStrings* value);
  TTabPage* GetPage(int index) const;
  int GetPageIndex() const { return pageIndex_; }
  void SetPageIndex(int value);
  std::string GetActivePage() const;
  void SetActivePage(const std::string& value);
  // The page with that name, or -1.
  int GetIndexForPage(const std::string& name) const;
  using TPageChangeEvent = TEvent<void(TObject* Sender, int NewTab, bool& AllowChange)>;
  TPageChangeEvent OnChange;
  TNotifyEvent OnClick;

protected:
  int TabCount() override;
  std::string TabCaption(int index) override;
  int CurrentTab() override { return pageIndex_; }
  bool SelectTab(int index) override;

private:
  void PagesChanged();
  void ShowPage(int index);
  TStringList* names_;
  std::vector<TTabPage*> pages_;
  int pageIndex_ = -1;
  bool syncing_ = false;
};
