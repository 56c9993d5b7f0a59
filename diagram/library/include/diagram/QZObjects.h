// The diagram object model (unit QZKit): vertices, edges between them, the grip handles by
// which the mouse changes them and the label of each edge. Every object draws itself at a
// scale, answers hit tests, moves, and writes and reads itself (binary and text forms).
//
// Ownership: the diagram box owns vertices and edges. A vertex owns its corner handles, its
// style and its data object; an edge owns its handles, its label and its style; a label owns
// its anchor handle. Destroying an edge takes its end handles out of its vertices.
#pragma once
#include <diagram/QZGeometry.h>
#include <diagram/QZStyles.h>
#include <rtl/Object.h>

#include <string>
#include <unordered_map>
#include <vector>

class TCanvas;
class TReader;
class TWriter;
class TTextReader;
class TTextWriter;
class TQZObject;
class TQZStyleLibrary;
class TQZCustomVertex;
class TQZCustomEdge;

enum TQZObjectKind : Byte { okHandle, okVertex, okEdge, okLabel };
enum TQZHandleKind : Byte {
  hkBend, hkSourceEnd, hkTargetEnd, hkTopLeft, hkTopRight, hkBottomLeft, hkBottomRight, hkLabelAnchor
};

using TQZObjectList = std::vector<TQZObject*>;

// What the readers of an object get: the box's vertex and edge lists as read so far and the
// style library.
struct TQZReadContext {
  TQZReadContext(TQZObjectList* vertices = nullptr, TQZObjectList* edges = nullptr, TQZStyleLibrary* library = nullptr)
      : Vertices(vertices), Edges(edges), Library(library) {}

  TQZObjectList* Vertices = nullptr;
  TQZObjectList* Edges = nullptr;
  TQZStyleLibrary* Library = nullptr;

  // Where each Id stands in Vertices (its last vertex), kept by the edge readers as vertices
  // are added, so that finding the ends of an edge does not walk the whole list.
  mutable std::unordered_map<int, size_t> VertexAt;
  mutable size_t VerticesSeen = 0;
};

// The class of a diagram object as the files name it: its name, its parent and its reading
// constructors (null for classes that cannot be read from a file).
struct TQZObjectClassInfo {
  const char* Name;
  const TQZObjectClassInfo* Parent;
  TQZObject* (*Load)(TReader* reader, const TQZReadContext& context);
  TQZObject* (*Import)(TTextReader* file, const TQZReadContext& context);
};
using TQZObjectClass = const TQZObjectClassInfo*;

// Application data carried by a vertex; Save writes its fields, the class's load function
// (registered with RegisterDataClass) reads them back.
class TQZDataObject : public TObject {
public:
  virtual void Save(TWriter* writer) = 0;
  // Called by the property setters of generated data classes after a value is stored.
  virtual void PropertyChanged(const std::string& propertyName) {}
  // The name the data-class registry knows the class by.
  virtual std::string DataClassName() const = 0;
};

class TQZObject : public TObject {
public:
  TQZObject(TQZObjectKind kind) : Kind(kind) {}
  TQZObject(const TQZObject&) = delete;
  TQZObject& operator=(const TQZObject&) = delete;
  // A selected object that goes away is taken out of every box's selection first.
  ~TQZObject() override;

  static TQZObjectClass Class();
  virtual TQZObjectClass GetClass() const { return Class(); }
  std::string ClassName() const override { return GetClass()->Name; }

  virtual void Draw(TCanvas* canvas, int scale, TPoint origin, bool noHandles) = 0;
  virtual void DrawDrag(TCanvas* canvas, int scale) = 0;
  virtual TQZObject* HitTest(TPoint p) = 0;
  virtual void MoveBy(TPoint delta) = 0;
  virtual bool InRect(const TRect& r) { return false; }
  virtual void Save(TWriter* writer) {}
  virtual void Export(TTextWriter* file) {}
  virtual TPoint ClipToBorder(TPoint from, TPoint to) { return to; }
  virtual void Offset(TPoint delta) {}
  virtual void ConstrainDelta(TPoint& delta, TPoint position) {}
  virtual void InsertBend(TPoint p) {}
  virtual void DeleteBend(class TQZHandle* handle) {}

  TQZObjectList Adjacent;
  bool Selected = false;
  TQZObjectKind Kind;
  int Id = 0;
};

class TQZHandle : public TQZObject {
public:
  TQZHandle(TQZObject* owner, TQZHandleKind kind, TPoint p);
  static TQZObjectClass Class();
  TQZObjectClass GetClass() const override { return Class(); }

  void Draw(TCanvas* canvas, int scale, TPoint origin, bool noHandles) override;
  void DrawDrag(TCanvas* canvas, int scale) override;
  TQZObject* HitTest(TPoint p) override;
  void MoveBy(TPoint delta) override;
  void Offset(TPoint delta) override;
  // Puts the centre (and the hit square with it) at p.
  void MoveTo(TPoint p) { Offset(TPoint{p.x - X, p.y - Y}); }
  TQZObject* GetOwner() const { return Adjacent.empty() ? nullptr : Adjacent[0]; }
  TPoint Pos() const { return TPoint{X, Y}; }

  TQZHandleKind HandleKind;
  int X, Y;
  TRect HitRect;

private:
  TPoint AnchorDelta(TPoint d);
};

class TQZCustomVertex : public TQZObject {
public:
  // CreateAt: a 100 x 50 rectangle centred on p with its four corner handles.
  explicit TQZCustomVertex(TPoint p);
  ~TQZCustomVertex() override;
  static TQZObjectClass Class();
  TQZObjectClass GetClass() const override { return Class(); }

  void Draw(TCanvas* canvas, int scale, TPoint origin, bool noHandles) override;
  void DrawDrag(TCanvas* canvas, int scale) override;
  TQZObject* HitTest(TPoint p) override;
  void MoveBy(TPoint delta) override;
  bool InRect(const TRect& r) override;
  void Save(TWriter* writer) override;
  void Export(TTextWriter* file) override;
  TPoint ClipToBorder(TPoint from, TPoint to) override;
  void ConstrainDelta(TPoint& delta, TPoint position) override;

  virtual void AttachEdge(TPoint& end, TQZObject* other) {}
  virtual void UpdateHandles();
  virtual void ResizeBy(TPoint delta, TQZHandleKind kind);
  void DrawHandles(TCanvas* canvas, int scale, TPoint origin);
  TRect BoundsRect() const { return TRect{Left, Top, Right, Bottom}; }
  TPoint Centre() const;

  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  std::vector<TQZHandle*> Handles;

  static TQZObject* LoadObject(TReader* reader, const TQZReadContext& context);
  static TQZObject* ImportObject(TTextReader* file, const TQZReadContext& context);
};

class TQZVertex : public TQZCustomVertex {
public:
  // CreateWithStyle: the library's first vertex style of that name, if any, sizes the vertex.
  TQZVertex(TPoint p, const std::string& styleName, TQZStyleLibrary* library);
  ~TQZVertex() override;
  static TQZObjectClass Class();
  TQZObjectClass GetClass() const override { return Class(); }

  void Draw(TCanvas* canvas, int scale, TPoint origin, bool noHandles) override;
  void Save(TWriter* writer) override;
  void Export(TTextWriter* file) override;
  void ConstrainDelta(TPoint& delta, TPoint position) override;
  void AttachEdge(TPoint& end, TQZObject* other) override;
  void UpdateHandles() override;
  void ResizeBy(TPoint delta, TQZHandleKind kind) override;
  void ApplyStyle(const TQZVertexStyle* style);

  // The vertex owns its data object: replacing it frees the old one, and so does the vertex.
  TObject* GetData() const { return data_; }
  void SetData(TObject* value);

  TQZVertexStyle* Style;

  static TQZObject* LoadObject(TReader* reader, const TQZReadContext& context);
  static TQZObject* ImportObject(TTextReader* file, const TQZReadContext& context);

private:
  TObject* data_ = nullptr;
};

class TQZAdjacent : public TQZObject {
public:
  TQZAdjacent(TQZObject* edge, TPoint p);
  ~TQZAdjacent() override;
  static TQZObjectClass Class();
  TQZObjectClass GetClass() const override { return Class(); }

  void Draw(TCanvas* canvas, int scale, TPoint origin, bool noHandles) override;
  void DrawDrag(TCanvas* canvas, int scale) override;
  TQZObject* HitTest(TPoint p) override;
  void MoveBy(TPoint delta) override;

  std::string Text;
  int X, Y;
  TQZHandle* Anchor;
  TRect LabelRect;
};

class TQZCustomEdge : public TQZObject {
public:
  TQZCustomEdge(TQZCustomVertex* source, TQZCustomVertex* target, TPoint sourcePoint, TPoint targetPoint);
  ~TQZCustomEdge() override;
  static TQZObjectClass Class();
  TQZObjectClass GetClass() const override { return Class(); }

  void Draw(TCanvas* canvas, int scale, TPoint origin, bool noHandles) override;
  void DrawDrag(TCanvas* canvas, int scale) override;
  TQZObject* HitTest(TPoint p) override;
  void MoveBy(TPoint delta) override {}
  void Save(TWriter* writer) override;
  void Export(TTextWriter* file) override;
  void InsertBend(TPoint p) override;
  void DeleteBend(TQZHandle* handle) override;

  virtual void DrawSegmentsAt(TCanvas* canvas, TQZHandle* handle, int scale);
  virtual void Straighten();
  void CenterAnchor();
  void RemoveBends();
  void DrawHandles(TCanvas* canvas, int scale, TPoint origin);
  int BendCount() const { return Handles.size() < 2 ? 0 : static_cast<int>(Handles.size()) - 2; }

  std::vector<TQZHandle*> Handles;
  TQZCustomVertex* Source;
  TQZCustomVertex* Target;
  TQZAdjacent* Label;

  static TQZObject* LoadObject(TReader* reader, const TQZReadContext& context);
  static TQZObject* ImportObject(TTextReader* file, const TQZReadContext& context);

protected:
  void DrawLines(TCanvas* canvas, int scale, TPoint origin);
  void SaveTail(TWriter* writer);
  void LoadTail(TReader* reader);
};

class TQZEdge : public TQZCustomEdge {
public:
  TQZEdge(TQZCustomVertex* source, TQZCustomVertex* target, TPoint sourcePoint, TPoint targetPoint,
          const std::string& styleName, TQZStyleLibrary* library);
  ~TQZEdge() override;
  static TQZObjectClass Class();
  TQZObjectClass GetClass() const override { return Class(); }

  void Draw(TCanvas* canvas, int scale, TPoint origin, bool noHandles) override;
  void Save(TWriter* writer) override;
  // Shows "Edge Export not yet implemented" and writes nothing.
  void Export(TTextWriter* file) override;

  TQZEdgeStyle* Style;

  static TQZObject* LoadObject(TReader* reader, const TQZReadContext& context);
  // Shows "Edge Import not yet implemented" and refuses the entry.
  static TQZObject* ImportObject(TTextReader* file, const TQZReadContext& context);
};

// Hooks the diagram box installs so that objects going away leave no dangling references
// in a selection or an actor.
namespace qzkit::detail {
void AddFreeListener(void (*listener)(void* data, TQZObject* object), void* data);
void RemoveFreeListener(void* data);
}  // namespace qzkit::detail

// ---- Class registries -----------------------------------------------------------------------
// The diagram object classes that files may name, and the application data classes that
// vertices may carry. Both live for the whole program.

// Registers cls and its ancestors up to TQZObject, stopping at the first already present;
// EQZError "Class already registered: <name>" when another class has the name.
void RegisterObjectClass(TQZObjectClass cls);
// The first registered class of that name (case-sensitive), or null.
TQZObjectClass FindObjectClass(const std::string& name);

struct TQZDataClassInfo {
  const char* Name;
  // Reads the fields Save wrote and returns the new object.
  TQZDataObject* (*Load)(TReader* reader);
};
using TQZDataClass = const TQZDataClassInfo*;
// Adds a data class; a second class of the same name replaces nothing (the first is found).
void RegisterDataClass(TQZDataClass cls);
TQZDataClass FindDataClass(const std::string& name);
