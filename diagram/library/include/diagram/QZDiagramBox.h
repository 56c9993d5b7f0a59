// The diagram box: the panel control that owns, paints (double-buffered, over a colour, a
// background picture, a grid and printer-page lines), selects and numbers the objects of a
// diagram, reads and writes its files, and hands mouse input in model units to an
// exchangeable actor. Also the editing actors.
#pragma once
#include <classes/Events.h>
#include <classes/SetOf.h>
#include <diagram/QZObjects.h>
#include <classes/TypInfo.h>
#include <gdi/Graphics.h>
#include <vcl/StdExtCtrls.h>

#include <string>

// Declares a panel that displays and edits a diagram, and the actor classes that decide what the
// mouse does in it. The box keeps the vertex, edge and selection lists, and the scale, grid and
// background settings used for painting. Mouse events reach its private handlers, which hand them
// in model units to the current actor. The actor works back on the box through its Box pointer and
// keeps the state of a drag between calls. Reading and writing take a style library from the
// caller.
class TBitmap;
class TQZActor;
class TQZStyleLibrary;

enum TQZSaveOption { soDiagram, soStyles, soBitmap, soBoxOptions };
// Repeats the enumerators by hand, so a new option has to be added both here and in the enum.
ENUM_TYPE_INFO(TQZSaveOption, soDiagram, soStyles, soBitmap, soBoxOptions)
using TQZSaveOptions = SetOf<TQZSaveOption>;
enum TQZMode : Byte { mdInteractive, mdReading };
// May replace the object; returning false refuses it.
using TQZObjectEvent = TEvent<bool(TQZObject*& theObject, TQZMode Mode)>;

class TQZDiagramBox : public TCustomPanel {
  DECLARE_CLASS(TQZDiagramBox, TCustomPanel)
public:
  explicit TQZDiagramBox(TComponent* owner);
  ~TQZDiagramBox() override;

  // ---- Properties
  int GetScale() const { return scale_; }
  void SetScale(int value);
  int GetPrintScale() const { return printScale_; }
  void SetPrintScale(int value);
  bool GetShowGrid() const { return showGrid_; }
  void SetShowGrid(bool value);
  TBitmap* GetBitmap() const { return bitmap_; }
  void SetBitmap(TBitmap* value);
  bool GetCenterBitmap() const { return centerBitmap_; }
  void SetCenterBitmap(bool value);
  int GetGridStep() const { return gridStep_; }
  void SetGridStep(int value);
  TColor GetGridColor() const { return gridColor_; }
  void SetGridColor(TColor value);
  TPenStyle GetGridStyle() const { return gridStyle_; }
  void SetGridStyle(TPenStyle value);
  bool GetShowPrinterPage() const { return showPrinterPage_; }
  void SetShowPrinterPage(bool value);
  TQZActor* GetActor() const { return actor_; }
  void SetActor(TQZActor* value);

  bool AutoSize = false;
  TQZSaveOptions SaveOptions{soDiagram, soStyles};
  bool ImmediateRedraw = false;
  TQZObjectEvent OnAddObject;
  TQZObjectEvent OnDeleteObject;

  TQZObjectList Vertices;
  // Destroying an edge takes its end handles out of its vertices, so an edge has to be destroyed
  // while both of its vertices still exist.
  TQZObjectList Edges;
  // Refers to objects owned through Vertices and Edges. Each object also carries a Selected flag,
  // so list and flag have to change together.
  TQZObjectList Selection;
  TPoint Origin{0, 0};
  // Must not fall below an Id in use: edge readers resolve an Id to the last vertex that has it,
  // so a duplicate would attach edges to the wrong vertex.
  int MaxId = 0;
  int AutoMinWidth = 100;
  int AutoMinHeight = 100;

  // ---- Objects
  // Returns false when OnAddObject refused the object (the caller keeps it); added receives
  // the object the handler put in its place.
  bool AddObject(TQZObject* object, TQZMode mode, TQZObject** added = nullptr);
  void Clear();
  TQZObject* ObjectAt(TPoint p);
  void Select(TQZObject* object, bool add);
  void ClearSelection();
  void SelectInRect(const TRect& r, bool add);
  void MoveSelection(TPoint delta);
  TRect DiagramExtent();
  // XOR drawing undoes itself: a second call with the same four coordinates erases the rectangle,
  // so the caller must keep the old corners until then.
  void DrawXorRect(int x1, int y1, int x2, int y2);
  void SaveAsBitmap(const std::string& fileName);
  void DrawObjects(TCanvas* canvas, bool printing, TPoint origin);
  void DrawGrid(TCanvas* canvas);
  void DrawPrinterPages(TCanvas* canvas, TPoint origin);

  // ---- Files
  virtual void LoadFromFile(const std::string& fileName, TQZStyleLibrary* library);
  virtual void SaveToFile(const std::string& fileName, TQZStyleLibrary* library);
  virtual void ReadDiagram(TReader* reader, TQZStyleLibrary* library);
  virtual void WriteDiagram(TWriter* writer, TQZStyleLibrary* library);
  virtual void ImportText(const std::string& fileName, TQZStyleLibrary* library);
  virtual void ExportText(const std::string& fileName, TQZStyleLibrary* library);
  // The binary file from and to a stream.
  void ReadFromStream(TStream* stream, TQZStyleLibrary* library);
  void WriteToStream(TStream* stream, TQZStyleLibrary* library);

  void Notification(TComponent* component, TOperation operation) override;

protected:
  void Paint() override;
  void Resize() override;

private:
  // Mouse positions arrive in pixels while actors expect model units. Leaving the origin aside,
  // pixel 300 at scale 200 is model 150, since 150 * 200 / 100 = 300.
  void ActorMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void ActorMouseMove(TObject* sender, TShiftState shift, int x, int y);
  void ActorMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  double PrinterRatio();
  // Has the signature AddFreeListener expects. A plain function pointer carries no object, so the
  // box has to come in through data.
  static void ObjectFreed(void* data, TQZObject* object);
  // The reader is sequential, so values must be read in exactly the order and types WriteOptions
  // wrote them.
  void ReadOptions(TReader* reader);
  void WriteOptions(TWriter* writer);

  // Percent. Scaled values round halves to even, so 25 at 50 percent is 12.5 and shows as 12; the
  // exact model value cannot be recovered from it.
  int scale_ = 100;
  int printScale_ = 100;
  bool showGrid_ = false;
  // Neither this pointer nor offscreen_ has an initialiser here, so the constructor must set both
  // before anything paints.
  TBitmap* bitmap_;
  TBitmap* offscreen_;
  bool centerBitmap_ = false;
  int gridStep_ = 50;
  TColor gridColor_ = clBlack;
  TPenStyle gridStyle_ = psSolid;
  bool showPrinterPage_ = false;
  TQZActor* actor_ = nullptr;
};

// ---- Actors ------------------------------------------------------------------------------------

enum TQZSelMode : Byte { smReplace, smAdd };
using TQZMouseEvent = TEvent<void(TQZObject* DiagramObject, TPoint P, TQZSelMode& SelMode, bool& DoDefaults)>;

// Values for TQZActor::State. They are not bit flags: asIdle (3) equals asPressed | asRubberBand,
// so compare with == and never by mask.
enum : Byte {
  asMoving = 0, asPressed = 1, asRubberBand = 2, asIdle = 3, asInsertBend = 6, asDeleteBend = 7
};

class TQZActor : public TComponent {
  DECLARE_CLASS(TQZActor, TComponent)
public:
  explicit TQZActor(TComponent* owner) : TComponent(owner) {}
  // The base handlers do nothing and return false, so a derived actor overrides just the events it
  // needs.
  virtual bool MouseDown(TObject* sender, TMouseButton button, TShiftState shift, TPoint p) { return false; }
  virtual bool MouseMove(TObject* sender, TShiftState shift, TPoint p) { return false; }
  virtual bool MouseUp(TObject* sender, TMouseButton button, TShiftState shift, TPoint p) { return false; }

  // Not set from the constructor's owner, so it has to be assigned before a handler uses the box.
  TQZDiagramBox* Box = nullptr;
  Byte State = 0;
  // A plain pointer to an object the actor does not own; it must be cleared when that object is
  // freed, or the next mouse event would use a dangling pointer.
  TQZObject* Current = nullptr;
  TPoint LastPoint{0, 0};
  TPoint BandStart{0, 0};
};

class TQZEditActor : public TQZActor {
  DECLARE_CLASS(TQZEditActor, TQZActor)
public:
  explicit TQZEditActor(TComponent* owner) : TQZActor(owner) {}
  bool MouseDown(TObject* sender, TMouseButton button, TShiftState shift, TPoint p) override;
  bool MouseMove(TObject* sender, TShiftState shift, TPoint p) override;
  bool MouseUp(TObject* sender, TMouseButton button, TShiftState shift, TPoint p) override;

  // Handlers receive SelMode and DoDefaults by reference and may leave them untouched, so both
  // need a value before the event is fired.
  TQZMouseEvent OnClick;
  TQZMouseEvent OnRightClick;

private:
  TPoint ScreenPoint(TPoint p);
};
