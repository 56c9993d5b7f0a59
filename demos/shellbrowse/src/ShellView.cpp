/*
 * Fills a tree view from the shell namespace one level at a time. CreateWnd calls Rebuild, which
 * lists the desktop's items through AddChildren. Expanding a node without children reaches
 * CanExpand, which binds to the node's folder and has AddChildren list it. The record on each node
 * holds what that binding needs, and Delete frees it with the node.
 */
#include <shellbrowse/ShellView.h>

#include <classes/Published.h>
#include <gdi/ImageList.h>
#include <vcl/Forms.h>

IMPLEMENT_CLASS(TShellTreeView) { Published<&TShellTreeView::OnChange>("OnChange"); }

TShellTreeView::TShellTreeView(TComponent* owner) : TCustomTreeView(owner) {}

// The clearing has to happen in this body: a virtual call from the base destructor would no longer
// reach this class's Delete.
TShellTreeView::~TShellTreeView() {
  // The nodes' records go first, while the allocator is still held.
  GetItems()->Clear();
  if (desktopList_ && malloc_) malloc_->Free(desktopList_);
  desktopList_ = nullptr;
  if (desktop_) desktop_->Release();
  if (malloc_) malloc_->Release();
}

IShellFolder* TShellTreeView::Desktop() {
  // Fetched once and kept until the destructor; callers borrow the pointer and must not release
  // it.
  if (!desktop_) SHGetDesktopFolder(&desktop_);
  return desktop_;
}

void TShellTreeView::CreateWnd() {
  TCustomTreeView::CreateWnd();
  if (!malloc_) SHGetMalloc(&malloc_);
  Rebuild();
}

void TShellTreeView::Reload() {
  if (OnChange) OnChange(this);
  Rebuild();
}

void TShellTreeView::Rebuild() {
  GetItems()->Clear();
  if (!malloc_) SHGetMalloc(&malloc_);
  if (desktopList_) malloc_->Free(desktopList_);
  desktopList_ = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(HandleAllocated() ? GetHandle() : nullptr, CSIDL_DESKTOP, &desktopList_)))
    return;
  if (!images_) {
    // The list shows the shell's system icons and never frees them.
    images_ = new TImageList(this);
    images_->SetShareImages(true);
    SetImages(images_);
    SHFILEINFO info;
    // With SHGFI_SYSICONINDEX the call returns the system image list itself, and info receives the
    // item's index in it.
    images_->SetHandle(reinterpret_cast<HIMAGELIST>(
        SHGetFileInfo(desktopList_, 0, &info, sizeof info, SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON)));
  }
  if (IShellFolder* desktop = Desktop()) AddChildren(desktop, desktopList_, nullptr);
}

void TShellTreeView::AddChildren(IShellFolder* folder, LPCITEMIDLIST parentAbsolute, TTreeNode* parentNode) {
  TCursor saved = Screen->GetCursor();
  Screen->SetCursor(crHourGlass);
  IEnumIDList* list = nullptr;
  try {
    ++foldersListed_;
    if (SUCCEEDED(folder->EnumObjects(HandleAllocated() ? GetHandle() : nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS,
                                      &list)) &&
        list) {
      LPITEMIDLIST item = nullptr;
      ULONG fetched = 0;
      while (list->Next(1, &item, &fetched) == S_OK && fetched == 1) {
        // The mask works both ways: it names the flags asked for and comes back with those the
        // item has.
        ULONG attributes = SFGAO_FOLDER | SFGAO_HASSUBFOLDER;
        LPCITEMIDLIST items[] = {item};
        folder->GetAttributesOf(1, items, &attributes);
        if (!(attributes & (SFGAO_FOLDER | SFGAO_HASSUBFOLDER))) {
          malloc_->Free(item);
          continue;
        }
        auto* record = static_cast<TShellNodeRecord*>(malloc_->Alloc(sizeof(TShellNodeRecord)));
        // Each record holds its own reference, so the folder outlives the caller's Release for as
        // long as a node needs it.
        folder->AddRef();
        record->ParentFolder = folder;
        // Both lists are copies, so the enumerated item can be freed at the end of the round.
        record->Relative = ILCloneFirst(item);
        record->Absolute = ILCombine(parentAbsolute, item);
        STRRET name;
        std::string caption;
        if (SUCCEEDED(folder->GetDisplayNameOf(item, SHGDN_NORMAL, &name))) caption = StrRetToString(name, item);
        TTreeNode* node = GetItems()->AddChildObject(parentNode, caption, record);
        // A folder without sub-folders is listed but gets no expand button.
        node->SetHasChildren((attributes & SFGAO_FOLDER) && (attributes & SFGAO_HASSUBFOLDER));
        SHFILEINFO info;
        SHGetFileInfo(record->Absolute, 0, &info, sizeof info, SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
        node->SetImageIndex(info.iIcon);
        SHGetFileInfo(record->Absolute, 0, &info, sizeof info,
                      SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_OPENICON);
        node->SetSelectedIndex(info.iIcon);
        malloc_->Free(item);
      }
    }
  } catch (...) {
    if (list) list->Release();
    Screen->SetCursor(saved);
    throw;
  }
  if (list) list->Release();
  Screen->SetCursor(saved);
}

bool TShellTreeView::CanExpand(TTreeNode* node) {
  // Children already read are reused, so expanding again lists nothing.
  if (node->GetCount() > 0) return TCustomTreeView::CanExpand(node);
  auto* record = static_cast<TShellNodeRecord*>(node->GetData());
  if (!record) return false;
  IShellFolder* sub = nullptr;
  // The identifier is relative to the folder that holds the item, so the binding starts there and
  // not at the desktop.
  if (FAILED(record->ParentFolder->BindToObject(record->Relative, nullptr, IID_IShellFolder,
                                                reinterpret_cast<void**>(&sub))) ||
      !sub)
    return false;
  AddChildren(sub, record->Absolute, node);
  sub->Release();
  if (node->GetCount() == 0) {
    node->SetHasChildren(false);  // nothing to show (a drive without a medium, say)
    return false;
  }
  return TCustomTreeView::CanExpand(node);
}

void TShellTreeView::Delete(TTreeNode* node) {
  // Each node's record and its folder reference go with the node.
  if (auto* record = static_cast<TShellNodeRecord*>(node->GetData())) {
    // Cleared first so that the base class's Delete does not find a pointer to freed memory.
    node->SetData(nullptr);
    if (record->ParentFolder) record->ParentFolder->Release();
    // SHGetMalloc hands out the COM task allocator, so CoTaskMemFree matches the Alloc that made
    // the record.
    CoTaskMemFree(record->Relative);
    CoTaskMemFree(record->Absolute);
    CoTaskMemFree(record);
  }
  TCustomTreeView::Delete(node);
}
