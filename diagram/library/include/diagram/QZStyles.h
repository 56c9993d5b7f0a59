// Vertex and edge styles and the style library (unit QZKit). A vertex style draws a vertex
// from draw items (shapes), data items (texts the application supplies) and bitmap items,
// each placed inside the vertex rectangle; an edge style gives an edge's pen and arrowheads.
// The library holds named styles and reads and writes them as one "SL0.95" file in the class
// library's typed-value encoding.
#pragma once
#include <classes/Component.h>
#include <classes/Events.h>
#include <classes/GraphicsTypes.h>
#include <gdi/Geometry.h>
#include <rtl/Exceptions.h>

#include <string>
#include <vector>

class TReader;
class TWriter;
class TStream;
class TCanvas;
class TPen;
class TBrush;
class TFont;
class TBitmap;

// The errors the diagram library reports with the texts of its messages.
RTL_DECLARE_EXCEPTION(EQZError, Exception)

// A notice that does not stop an operation, in a message box titled with the application.
void QZShowMessage(const std::string& message);

// The text of a data item: called with the vertex Id, the item's Name and the vertex's Data.
using TQZGetDataEvent = TEvent<std::string(int Id, const std::string& Fieldname, TObject* theObject)>;

enum TQZResizeMode : Byte { rmNoResize, rmKeepAspectRatio, rmToFirstDrawItem, rmFreeResize };
enum TQZAttachMode : Byte { amCentre, amSideMidpoint, amBorder };
enum TQZCoordMode : Byte { cmValue, cmPercentage };
enum TQZItemAlign : Byte { iaNone, iaStart, iaEnd, iaStretch, iaCenter };
enum TQZShape : Byte { shRectangle, shRoundRect, shEllipse, shLine, shDiamond, shCloud };
enum TQZTextAlign : Byte { txLeft, txRight, txCentered };

// A reader over a stream that knows how many bytes are left, so that counts read from a file
// can be checked against what the file can still hold before anything is allocated.
class TQZReader;
// Reads a pixel block's sizes and checks them: both in 0..32767, at most 16M pixels and no
// more pixels than the bytes left in the stream could encode. EReadError otherwise.
void QZCheckPixelBlock(TReader* reader, int width, int height);

class TQZStyleItem : public TObject {
public:
  TQZStyleItem() = default;
  TQZStyleItem(const TQZStyleItem&) = delete;
  TQZStyleItem& operator=(const TQZStyleItem&) = delete;
  ~TQZStyleItem() override;

  virtual void Save(TWriter* writer);
  virtual void Load(TReader* reader, const std::string& version);
  virtual void Draw(const TRect& vertex, TCanvas* canvas, TPoint origin, bool noHandles, int scale) = 0;
  virtual void Assign(const TQZStyleItem* source);

  // The item's place inside a vertex rectangle: offset from its top-left corner and size, for
  // the size hint (hw, hh) of the item's kind.
  void ItemRect(const TRect& vertex, int hw, int hh, int& x, int& y, int& w, int& h) const;

  std::string Name;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  TQZCoordMode CoordMode = cmValue;
  TQZItemAlign HorzAlign = iaNone;
  TQZItemAlign VertAlign = iaNone;
};

class TQZDrawItem : public TQZStyleItem {
public:
  TQZDrawItem();
  ~TQZDrawItem() override;
  void Save(TWriter* writer) override;
  void Load(TReader* reader, const std::string& version) override;
  void Draw(const TRect& vertex, TCanvas* canvas, TPoint origin, bool noHandles, int scale) override;
  void Assign(const TQZStyleItem* source) override;

  TQZShape Shape = shRectangle;
  TPen* Pen;
  TBrush* Brush;
};

class TQZDataItem : public TQZStyleItem {
public:
  TQZDataItem();
  ~TQZDataItem() override;
  void Save(TWriter* writer) override;
  void Load(TReader* reader, const std::string& version) override;
  void Draw(const TRect& vertex, TCanvas* canvas, TPoint origin, bool noHandles, int scale) override;
  void Assign(const TQZStyleItem* source) override;

  std::string Data;
  TFont* Font;
  TBrush* Brush;
  TQZTextAlign FontAlign = txLeft;
};

class TQZBitmapItem : public TQZStyleItem {
public:
  TQZBitmapItem();
  ~TQZBitmapItem() override;
  void Save(TWriter* writer) override;
  void Load(TReader* reader, const std::string& version) override;
  void Draw(const TRect& vertex, TCanvas* canvas, TPoint origin, bool noHandles, int scale) override;
  void Assign(const TQZStyleItem* source) override;

  TBitmap* Bitmap;
  bool LockAspectRatio = true;
  bool VisibleDefault = true;
};

class TQZVertexStyle : public TObject {
public:
  TQZVertexStyle() = default;
  TQZVertexStyle(const TQZVertexStyle&) = delete;
  TQZVertexStyle& operator=(const TQZVertexStyle&) = delete;
  ~TQZVertexStyle() override;

  void Assign(const TQZVertexStyle* source);
  void ClearItems();
  // Reading frees the items the style has first.
  void Save(TWriter* writer);
  void Load(TReader* reader, const std::string& version);
  // The last item of that name, or null.
  TQZDrawItem* FindDrawItem(const std::string& name) const;
  TQZDataItem* FindDataItem(const std::string& name) const;
  TQZBitmapItem* FindBitmapItem(const std::string& name) const;
  bool HasItems() const { return !DrawItems.empty() || !DataItems.empty() || !BitmapItems.empty(); }

  std::string Name;
  TQZResizeMode ResizeMode = rmFreeResize;
  int InitialWidth = 80;
  int InitialHeight = 50;
  std::vector<TQZDrawItem*> DrawItems;
  std::vector<TQZDataItem*> DataItems;
  std::vector<TQZBitmapItem*> BitmapItems;
  TQZGetDataEvent OnGetData;
  TQZAttachMode AttachMode = amCentre;  // set by the vertex owning this copy; never stored
};

class TQZEdgeStyle : public TObject {
public:
  void Assign(const TQZEdgeStyle* source);
  void Save(TWriter* writer);
  void Load(TReader* reader);

  std::string Name;
  TColor PenColor = 0;
  int PenWidth = 1;
  Byte PenStyle = 0;
  bool SourceArrow = false;
  bool TargetArrow = true;
  TQZGetDataEvent OnGetData;
};

class TQZStyleLibrary : public TComponent {
  DECLARE_CLASS(TQZStyleLibrary, TComponent)
public:
  explicit TQZStyleLibrary(TComponent* owner);
  ~TQZStyleLibrary() override;

  const std::string& GetLibFile() const { return libFile_; }
  // Stores the name and loads the file when it exists; otherwise shows "Libfile not found".
  void SetLibFile(const std::string& value);
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);
  virtual void ReadLibrary(TReader* reader);
  virtual void WriteLibrary(TWriter* writer);

  // The library takes the style and gives it its current OnGetData.
  void AddVertexStyle(TQZVertexStyle* style);
  void AddEdgeStyle(TQZEdgeStyle* style);
  // Removes the style from the lists without freeing it.
  void DeleteStyle(TObject* style);
  TQZVertexStyle* FindVertexStyle(const std::string& name) const;
  TQZEdgeStyle* FindEdgeStyle(const std::string& name) const;
  void ClearStyles();

  std::string LibName = "untitled";
  std::vector<TQZVertexStyle*> VertexStyles;
  std::vector<TQZEdgeStyle*> EdgeStyles;
  TQZGetDataEvent OnGetData;

private:
  std::string libFile_;
};

// The header strings of the library's file.
inline constexpr const char* QZStyleLibraryHeader = "SL0.95";
