// The shell namespace: item identifier lists, the task allocator as IMalloc, the desktop
// folder and its children, folder enumeration, attributes, display names and binding.
//
// The desktop holds "Computer" (the drive table's named drives and "/"), "Home" and the
// folders of the XDG desktop folder. Every other item is a file-system entry whose identifier
// carries the raw file name (so a name Windows-1252 cannot show still opens). Children are
// listed sorted by name without regard to case; names starting with '.' appear only with
// SHCONTF_INCLUDEHIDDEN. A named drive whose folder is missing has no medium: listing it
// fails quietly.
#pragma once
#include <ole/Com.h>
#include <shell/ShellApi.h>

#include <string>

#pragma pack(push, 1)
struct SHITEMID {
  Word cb;      // the item's byte count, the count itself included
  Byte abID[1];
};
struct ITEMIDLIST {
  SHITEMID mkid;
};
#pragma pack(pop)
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;

// The size of a list: its items' counts plus 2 for the terminator (0 for null).
UINT ILGetSize(LPCITEMIDLIST list);
// The item after the first (null at the terminator).
LPCITEMIDLIST ILNext(LPCITEMIDLIST list);
// A copy of the first item with a terminator (task allocator).
LPITEMIDLIST ILCloneFirst(LPCITEMIDLIST list);
// parent (without its terminator) followed by child (task allocator).
LPITEMIDLIST ILCombine(LPCITEMIDLIST parent, LPCITEMIDLIST child);

struct IMalloc : IUnknown {
  virtual void* Alloc(std::size_t size) = 0;
  virtual void* Realloc(void* block, std::size_t size) = 0;
  virtual void Free(void* block) = 0;
  virtual std::size_t GetSize(void* block) = 0;
  virtual int DidAlloc(void* block) = 0;
  virtual void HeapMinimize() = 0;
protected:
  ~IMalloc() = default;
};
extern const IID IID_IMalloc;

struct IEnumIDList : IUnknown {
  virtual HRESULT Next(ULONG count, LPITEMIDLIST* items, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumIDList** copy) = 0;
protected:
  ~IEnumIDList() = default;
};
extern const IID IID_IEnumIDList;

enum : UINT { STRRET_WSTR = 0, STRRET_OFFSET = 1, STRRET_CSTR = 2 };
struct STRRET {
  UINT uType = STRRET_CSTR;
  union {
    char16_t* pOleStr;  // task allocator; the receiver frees it
    UINT uOffset;       // into the item's identifier
    char cStr[260];
  };
  STRRET() : cStr{} {}
};
// The text of a STRRET in Windows-1252 (freeing a wide string); item is the identifier a
// STRRET_OFFSET points into.
std::string StrRetToString(STRRET& value, LPCITEMIDLIST item);

enum : DWORD { SHCONTF_FOLDERS = 0x20, SHCONTF_NONFOLDERS = 0x40, SHCONTF_INCLUDEHIDDEN = 0x80 };
enum : DWORD { SHGDN_NORMAL = 0, SHGDN_INFOLDER = 1, SHGDN_FORPARSING = 0x8000 };
enum : ULONG { SFGAO_FOLDER = 0x20000000, SFGAO_HASSUBFOLDER = 0x80000000 };

struct IShellFolder : IUnknown {
  // Lists the folder's items (flags SHCONTF_*); fails when the folder cannot be read.
  virtual HRESULT EnumObjects(HWND owner, DWORD flags, IEnumIDList** list) = 0;
  // The folder of a relative identifier (IID_IShellFolder).
  virtual HRESULT BindToObject(LPCITEMIDLIST item, void* reserved, const IID& iid, void** object) = 0;
  // On entry the attributes asked for; on return those all the items have.
  virtual HRESULT GetAttributesOf(UINT count, LPCITEMIDLIST* items, ULONG* attributes) = 0;
  virtual HRESULT GetDisplayNameOf(LPCITEMIDLIST item, DWORD flags, STRRET* name) = 0;
protected:
  ~IShellFolder() = default;
};
extern const IID IID_IShellFolder;

HRESULT SHGetMalloc(IMalloc** malloc);
HRESULT SHGetDesktopFolder(IShellFolder** folder);
enum : int { CSIDL_DESKTOP = 0 };
// CSIDL_DESKTOP: the desktop's identifier list (the terminator alone).
HRESULT SHGetSpecialFolderLocation(HWND owner, int folder, LPITEMIDLIST* list);

enum : UINT {
  SHGFI_SMALLICON = 0x1, SHGFI_OPENICON = 0x2, SHGFI_PIDL = 0x8, SHGFI_SYSICONINDEX = 0x4000,
};
struct SHFILEINFO {
  HICON hIcon = nullptr;
  int iIcon = 0;
  DWORD dwAttributes = 0;
  char szDisplayName[260] = {};
  char szTypeName[80] = {};
};
// With SHGFI_PIDL | SHGFI_SYSICONINDEX (| SHGFI_SMALLICON, | SHGFI_OPENICON) for an absolute
// identifier list: iIcon is the item's index in the system small-icon list, whose handle
// (an HIMAGELIST, owned by the shell: a list shows it with SetHandle and ShareImages) is
// returned; 0 for other requests.
DWORD_PTR SHGetFileInfo(LPCITEMIDLIST path, DWORD attributes, SHFILEINFO* info, UINT size, UINT flags);
// The folder path of an absolute identifier list (UTF-8; empty for the desktop, Computer).
std::string ShellPathOf(LPCITEMIDLIST absolute);
