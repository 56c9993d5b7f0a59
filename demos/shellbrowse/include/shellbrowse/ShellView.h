// TShellTreeView: a tree of the shell namespace's folders below the desktop, with the
// system's small icons; a folder's sub-folders are read only when it is first expanded.
#pragma once
#include <vcl/ComCtrls.h>

#include <shell/ShellObj.h>

class TImageList;

// What each node keeps (allocated with the shell's allocator): the folder that holds the item
// (one reference), the item's relative identifier and its absolute identifier list.
struct TShellNodeRecord {
  IShellFolder* ParentFolder;
  LPITEMIDLIST Relative;
  LPITEMIDLIST Absolute;
};

class TShellTreeView : public TCustomTreeView {
  DECLARE_CLASS(TShellTreeView, TCustomTreeView)
public:
  explicit TShellTreeView(TComponent* owner);
  ~TShellTreeView() override;

  // Fires OnChange, then rebuilds the tree.
  void Reload();
  void Rebuild();
  void AddChildren(IShellFolder* folder, LPCITEMIDLIST parentAbsolute, TTreeNode* parentNode);

  TNotifyEvent OnChange;

  // How many folders have been listed (each expand of an unread node lists one).
  int FoldersListed() const { return foldersListed_; }

protected:
  void CreateWnd() override;
  bool CanExpand(TTreeNode* node) override;
  void Delete(TTreeNode* node) override;

private:
  IShellFolder* Desktop();
  IShellFolder* desktop_ = nullptr;
  IMalloc* malloc_ = nullptr;
  LPITEMIDLIST desktopList_ = nullptr;
  TImageList* images_ = nullptr;
  int foldersListed_ = 0;
};
