// The diagram box's files: the binary "QZF095" file of tagged sections and the "QZI095" text
// exchange file.
#include <diagram/QZDiagramBox.h>
#include <diagram/QZStyles.h>

#include "QZReader.h"
#include "QZText.h"

#include <classes/Filer.h>
#include <gdi/Graphic.h>
#include <rtl/FileModes.h>
#include <rtl/SaveFile.h>
#include <rtl/Streams.h>
#include <rtl/TextFile.h>

#include <memory>

namespace {
// The reader compares a header with the whole text before it reads anything else, so a file of the
// other kind is refused while the box is still unchanged.
constexpr const char* kBinaryHeader = "QZF095";
constexpr const char* kTextHeader = "QZI095";

// A null library gives an empty name. ImportText compares this name with the one in the file, so
// saving and loading without a library agree with each other.
std::string LibraryComponentName(TQZStyleLibrary* library) { return library ? library->GetName() : std::string(); }

// The constructor of a class named in a file, or the error that refuses the name.
TQZObjectClass ReadableClass(const std::string& name, bool text) {
  TQZObjectClass cls = FindObjectClass(name);
  if (!cls) throw EQZError("Class not registered: " + name);
  // A class can be registered and still have no reader for a format. The records of TQZObject,
  // TQZHandle and TQZAdjacent carry neither reader, so their names are refused here.
  if (text ? !cls->Import : !cls->Load) throw EQZError("Class cannot be read: " + name);
  return cls;
}
}  // namespace

void TQZDiagramBox::SaveToFile(const std::string& fileName, TQZStyleLibrary* library) {
  TSaveStream file(fileName);
  WriteToStream(&file, library);
  // Commit is reached only after the whole stream is written. An exception from WriteToStream
  // leaves the method before it.
  file.Commit();
}

void TQZDiagramBox::LoadFromFile(const std::string& fileName, TQZStyleLibrary* library) {
  // While the file is read, other programs may open it for reading but not for writing.
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  ReadFromStream(&file, library);
}

void TQZDiagramBox::WriteToStream(TStream* stream, TQZStyleLibrary* library) {
  TWriter writer(stream, 128);
  writer.WriteString(kBinaryHeader);
  writer.WriteListBegin();
  // Styles go ahead of the diagram so that, on reading, the library is filled before ReadDiagram
  // looks up style names in it. Without a library the section is left out, even when the option is
  // set.
  if (SaveOptions.Contains(soStyles) && library) {
    writer.WriteString("QZSTYLE");
    library->WriteLibrary(&writer);
  }
  if (SaveOptions.Contains(soDiagram)) {
    writer.WriteString("QZGRAPH");
    WriteDiagram(&writer, library);
  }
  if (SaveOptions.Contains(soBoxOptions)) {
    writer.WriteString("QZOPT");
    WriteOptions(&writer);
  }
  if (SaveOptions.Contains(soBitmap)) {
    writer.WriteString("QZBMP");
    QZWritePixels(&writer, bitmap_);
  }
  // The list end is what stops the section loop in ReadFromStream, as no section count is written.
  writer.WriteListEnd();
  writer.FlushBuffer();
}

// Sections are taken in whatever order the file has them, and each one takes effect as it is read.
// Nothing here empties the box first: ReadDiagram adds to the objects already held, and an
// exception in a later section leaves the earlier ones applied.
void TQZDiagramBox::ReadFromStream(TStream* stream, TQZStyleLibrary* library) {
  TQZReader reader(stream);
  if (reader.ReadString() != kBinaryHeader) throw EQZError("Invalid file format");
  reader.ReadListBegin();
  while (!reader.EndOfList()) {
    std::string tag = reader.ReadString();
    if (tag == "QZSTYLE") {
      if (library) {
        library->ReadLibrary(&reader);
      } else {
        // Nowhere to put the styles: they are read and dropped, so the sections stay in step.
        TQZStyleLibrary scratch(nullptr);
        scratch.ReadLibrary(&reader);
      }
    } else if (tag == "QZGRAPH") {
      ReadDiagram(&reader, library);
    } else if (tag == "QZBMP") {
      QZReadPixels(&reader, bitmap_);
    } else if (tag == "QZOPT") {
      ReadOptions(&reader);
    } else {
      // An unknown section's body cannot be told from the next tag: refuse the file.
      throw EReadError("Unknown section: " + tag);
    }
  }
  reader.ReadListEnd();
  Invalidate();
}

// Values are written without names, so their order is the format. A change here needs the same
// change in ReadOptions.
void TQZDiagramBox::WriteOptions(TWriter* writer) {
  writer->WriteBoolean(AutoSize);
  writer->WriteBoolean(centerBitmap_);
  writer->WriteInteger(GetColor());
  writer->WriteInteger(gridColor_);
  writer->WriteInteger(gridStyle_);
  writer->WriteInteger(gridStep_);
  writer->WriteBoolean(ImmediateRedraw);
  writer->WriteInteger(AutoMinWidth);
  writer->WriteInteger(AutoMinHeight);
  writer->WriteInteger(scale_);
  writer->WriteInteger(printScale_);
  writer->WriteBoolean(showGrid_);
  writer->WriteBoolean(showPrinterPage_);
  for (TQZSaveOption o : {soDiagram, soStyles, soBitmap, soBoxOptions}) writer->WriteBoolean(SaveOptions.Contains(o));
}

void TQZDiagramBox::ReadOptions(TReader* reader) {
  // Everything is read and checked before anything is applied.
  bool autoSize = reader->ReadBoolean();
  bool centerBitmap = reader->ReadBoolean();
  TColor color = reader->ReadInteger();
  TColor gridColor = reader->ReadInteger();
  // The style stays an int until its range has been checked, and only then is it cast to
  // TPenStyle.
  int gridStyle = reader->ReadInteger();
  int gridStep = reader->ReadInteger();
  bool immediate = reader->ReadBoolean();
  int minWidth = reader->ReadInteger();
  int minHeight = reader->ReadInteger();
  int scale = reader->ReadInteger();
  int printScale = reader->ReadInteger();
  bool showGrid = reader->ReadBoolean();
  bool showPages = reader->ReadBoolean();
  TQZSaveOptions options;
  for (TQZSaveOption o : {soDiagram, soStyles, soBitmap, soBoxOptions})
    if (reader->ReadBoolean()) options.Include(o);
  if (scale <= 0 || printScale <= 0 || gridStep <= 0 || gridStyle < psSolid || gridStyle > psInsideFrame)
    throw EReadError("Invalid property value");
  AutoSize = autoSize;
  SetCenterBitmap(centerBitmap);
  SetColor(color);
  SetGridColor(gridColor);
  SetGridStyle(static_cast<TPenStyle>(gridStyle));
  SetGridStep(gridStep);
  ImmediateRedraw = immediate;
  AutoMinWidth = minWidth;
  AutoMinHeight = minHeight;
  SetScale(scale);
  SetPrintScale(printScale);
  SetShowGrid(showGrid);
  SetShowPrinterPage(showPages);
  // Loading also changes what the next WriteToStream writes, because it tests this same set.
  SaveOptions = options;
}

void TQZDiagramBox::WriteDiagram(TWriter* writer, TQZStyleLibrary* library) {
  writer->WriteString(LibraryComponentName(library));
  writer->WriteInteger(static_cast<Int64>(Vertices.size()));
  writer->WriteInteger(static_cast<Int64>(Edges.size()));
  // Vertices must come before edges. An edge record names its ends by Id, and loading it throws
  // unless both vertices are already in the box.
  for (TQZObject* v : Vertices) {
    // The class name stands outside the object's own record, because the reader needs it to choose
    // the loader.
    writer->WriteString(v->ClassName());
    v->Save(writer);
  }
  for (TQZObject* e : Edges) {
    writer->WriteString(e->ClassName());
    e->Save(writer);
  }
}

void TQZDiagramBox::ReadDiagram(TReader* reader, TQZStyleLibrary* library) {
  reader->ReadString();  // the library component's name, not checked in binary files
  long long count = static_cast<long long>(reader->ReadInteger()) + reader->ReadInteger();
  // The context points at the box's live lists, so an edge read later in this loop finds the
  // vertices added earlier in it.
  TQZReadContext context{&Vertices, &Edges, library};
  for (long long i = 0; i < count; ++i) {
    std::string name = reader->ReadString();
    TQZObjectClass cls = ReadableClass(name, false);
    // The unique_ptr owns the object until AddObject accepts it, so an exception or a refusal
    // frees it.
    std::unique_ptr<TQZObject> object(cls->Load(reader, context));
    TQZObject* added = object.get();
    if (!AddObject(object.get(), mdReading, &added)) continue;  // refused: freed here
    object.release();  // kept by the box, or by the handler that replaced it
    // The Id is taken from added, not from the object read, since a handler may have put another
    // in its place. MaxId ends at least as high as every Id added here.
    if (added->Id > MaxId) MaxId = added->Id;
  }
}

void TQZDiagramBox::ExportText(const std::string& fileName, TQZStyleLibrary* library) {
  TTextWriter file(fileName);
  file.WriteLn(kTextHeader);
  file.WriteLn(LibraryComponentName(library));
  // ImportText reads both counts from this one line, for example "3 2" for three vertices and two
  // edges.
  file.WriteLn(std::to_string(Vertices.size()) + " " + std::to_string(Edges.size()));
  for (TQZObject* v : Vertices) {
    file.WriteLn(v->ClassName());
    v->Export(&file);
  }
  for (TQZObject* e : Edges) {
    file.WriteLn(e->ClassName());
    e->Export(&file);
  }
  file.Close();
}

void TQZDiagramBox::ImportText(const std::string& fileName, TQZStyleLibrary* library) {
  TTextReader file(fileName);
  // The end-of-file test comes first, so an empty file gets the format error without a read being
  // tried.
  if (file.Eof() || file.ReadLn() != kTextHeader) throw EQZError("Invalid file format: " + fileName);
  std::string name = qzkit::detail::ReadLine(&file);
  std::string own = LibraryComponentName(library);
  // The names must match exactly. Text records carry only a style's name, so the look of a vertex
  // depends on having the right library.
  if (name != own)
    throw EQZError("Library name in file (" + name + ") does not match library name (" + own + ")");
  std::vector<int> counts = qzkit::detail::ReadInts(&file, 2);
  // The first count is widened before the addition, so 2147483647 plus 1 gives 2147483648 instead
  // of overflowing int. A sum of zero or less reads no objects.
  long long count = static_cast<long long>(counts[0]) + counts[1];
  TQZReadContext context{&Vertices, &Edges, library};
  for (long long i = 0; i < count; ++i) {
    std::string className = qzkit::detail::ReadLine(&file);
    TQZObjectClass cls = ReadableClass(className, true);
    std::unique_ptr<TQZObject> object(cls->Import(&file, context));
    TQZObject* added = object.get();
    // Ownership passes as in ReadDiagram: the unique_ptr frees a refused object and releases an
    // accepted one.
    if (!AddObject(object.get(), mdReading, &added)) continue;
    object.release();  // kept by the box, or by the handler that replaced it
    if (added->Id > MaxId) MaxId = added->Id;
  }
  file.Close();
  Invalidate();
}
