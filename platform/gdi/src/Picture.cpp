// TPicture and the registry of graphic file formats.
#include <classes/Filer.h>
#include <classes/Published.h>
#include <gdi/Metafile.h>
#include <gdi/Picture.h>
#include <rtl/CodePage.h>
#include <rtl/Streams.h>

#include <mutex>
#include <vector>

namespace {

// Lets a picture own one graphic and swap it for another kind as assignment, loading or streaming
// demands. A registry maps file extensions to graphic classes, and one mutex guards it; loading by
// file name looks up the extension, while reading from a stream looks up the class name. Graphics
// that come from a file, a stream or a copy are filled completely before Take installs them, so a
// failure leaves the old graphic in place. Take deletes the previous graphic, hooks the new one's
// change event and notifies the picture's listener.
struct FileFormat {
  std::string extension;  // lower case, no dot
  std::string description;
  TGraphicClass graphicClass;
};

// Built on first use, so a format can be registered from another file's static initialiser.
std::mutex& FormatsMutex() {
  static std::mutex m;
  return m;
}

// Callers hold FormatsMutex for as long as they use the returned reference.
std::vector<FileFormat>& Formats() {
  static std::vector<FileFormat> formats = {
      {"bmp", "Bitmaps", TBitmap::StaticClass()},
      {"ico", "Icons", TIcon::StaticClass()},
      {"emf", "Enhanced Metafiles", TMetafile::StaticClass()},
      {"wmf", "Metafiles", TMetafile::StaticClass()},
  };
  return formats;
}

std::string Lower(std::string s) {
  CharLower(s);
  return s;
}

std::string ExtensionOf(const std::string& fileName) {
  const auto slash = fileName.find_last_of("/\\");
  const auto dot = fileName.find_last_of('.');
  // A dot before the last slash belongs to a folder name: "dir.v2/image" has no extension, while
  // "a/photo.BMP" gives "bmp".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return Lower(fileName.substr(dot + 1));
}

TGraphic* NewGraphic(TGraphicClass cls) {
  TObject* o = CreateInstance(cls, nullptr);
  auto* g = dynamic_cast<TGraphic*>(o);
  if (!g) {
    // The instance exists before its type is known, so it has to be deleted before the throw.
    delete o;
    throw EInvalidGraphic("Not a graphic class");
  }
  return g;
}

}  // namespace

IMPLEMENT_CLASS(TPicture) {}

TPicture::~TPicture() { delete graphic_; }

void TPicture::Changed(TObject*) {
  if (OnChange) OnChange(this);
}

void TPicture::Take(TGraphic* graphic) {
  // Without this test the delete below would free the very graphic about to be stored.
  if (graphic == graphic_) return;
  delete graphic_;
  graphic_ = graphic;
  // Hooked only now, so filling the graphic beforehand does not notify through this picture; later
  // edits to it do.
  if (graphic_) graphic_->OnChange = TNotifyEvent(this, &TPicture::Changed);
  Changed(this);
}

void TPicture::SetGraphic(TGraphic* value) {
  if (value == graphic_) return;
  if (!value) {
    Take(nullptr);
    return;
  }
  // The picture keeps a copy of the same class, so the caller still owns the value it passed in.
  TGraphic* copy = NewGraphic(value->ClassType());
  try {
    copy->Assign(value);
  } catch (...) {
    delete copy;
    throw;
  }
  Take(copy);
}

void TPicture::Assign(TPersistent* source) {
  if (!source) {
    SetGraphic(nullptr);
  } else if (auto* p = dynamic_cast<TPicture*>(source)) {
    if (p != this) SetGraphic(p->graphic_);
  } else if (auto* g = dynamic_cast<TGraphic*>(source)) {
    SetGraphic(g);
  } else {
    TPersistent::Assign(source);
  }
}

// A graphic of another kind is not converted but deleted and replaced by a newly constructed T.
// Asking a picture that holds an icon for its bitmap thus discards the icon.
template <class T>
T* TPicture::ForceKind() {
  if (auto* t = dynamic_cast<T*>(graphic_)) return t;
  T* t = new T();
  Take(t);
  return t;
}

TBitmap* TPicture::GetBitmap() { return ForceKind<TBitmap>(); }
TIcon* TPicture::GetIcon() { return ForceKind<TIcon>(); }
TMetafile* TPicture::GetMetafile() { return ForceKind<TMetafile>(); }

int TPicture::GetWidth() const { return graphic_ ? graphic_->GetWidth() : 0; }
int TPicture::GetHeight() const { return graphic_ ? graphic_->GetHeight() : 0; }

void TPicture::LoadFromFile(const std::string& fileName) {
  const std::string ext = ExtensionOf(fileName);
  TGraphicClass cls = FileFormatClass(ext);
  if (!cls) throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
  TGraphic* g = NewGraphic(cls);
  try {
    g->LoadFromFile(fileName);
  } catch (...) {
    delete g;
    throw;
  }
  Take(g);
}

void TPicture::SaveToFile(const std::string& fileName) {
  // Without a graphic no file is written and no error is raised.
  if (graphic_) graphic_->SaveToFile(fileName);
}

void TPicture::RegisterFileFormat(const std::string& extension, const std::string& description,
                                  TGraphicClass graphicClass) {
  if (!graphicClass) return;
  std::lock_guard<std::mutex> lock(FormatsMutex());
  std::string ext = Lower(extension);
  // ".PNG" and "png" name the same format. FileFormatClass strips the dot the same way, so both
  // sides must stay in step.
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  for (FileFormat& f : Formats())
    if (f.extension == ext) {
      // A known extension is updated in place, so it keeps its position in the filter list.
      f.description = description;
      f.graphicClass = graphicClass;
      return;
    }
  Formats().push_back({ext, description, graphicClass});
}

void TPicture::UnregisterGraphicClass(TGraphicClass graphicClass) {
  std::lock_guard<std::mutex> lock(FormatsMutex());
  auto& v = Formats();
  // Removes all extensions of exactly this class: unregistering TMetafile drops both emf and wmf,
  // while entries of derived classes stay.
  std::erase_if(v, [&](const FileFormat& f) { return f.graphicClass == graphicClass; });
}

TGraphicClass TPicture::FileFormatClass(const std::string& extension) {
  std::lock_guard<std::mutex> lock(FormatsMutex());
  std::string ext = Lower(extension);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  for (const FileFormat& f : Formats())
    if (f.extension == ext) return f.graphicClass;
  return nullptr;
}

std::string TPicture::GraphicFilter(TGraphicClass graphicClass) {
  std::lock_guard<std::mutex> lock(FormatsMutex());
  std::string all, each;
  int count = 0;
  for (const FileFormat& f : Formats()) {
    if (graphicClass && !f.graphicClass->InheritsFrom(graphicClass)) continue;
    const std::string mask = "*." + f.extension;
    if (count++) all += ';';
    all += mask;
    each += '|' + f.description + " (" + mask + ")|" + mask;
  }
  // With the two built-in metafile formats this gives "All (*.emf;*.wmf)|*.emf;*.wmf|Enhanced
  // Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf". A single match gets no "All" entry and just
  // loses its leading bar.
  if (count > 1) return "All (" + all + ")|" + all + each;
  return each.empty() ? std::string() : each.substr(1);
}

void TPicture::DefineProperties(TFiler* filer) {
  // The data is a length byte, the graphic's class name, then whatever the graphic writes itself.
  // A length of 0 means no graphic.
  filer->DefineBinaryProperty(
      "Data",
      [this](TStream* stream) {
        Byte len = 0;
        stream->ReadBuffer(&len, 1);
        std::string name(len, '\0');
        if (len) stream->ReadBuffer(name.data(), len);
        if (name.empty()) {
          Take(nullptr);
          return;
        }
        // Only graphic kinds this picture knows by a file format are made from a stream.
        TGraphicClass cls = nullptr;
        {
          // The inner block releases the lock before the graphic is read and OnChange fires, since
          // either may lead back into the registry.
          std::lock_guard<std::mutex> lock(FormatsMutex());
          for (const FileFormat& f : Formats())
            if (Lower(f.graphicClass->ClassName()) == Lower(name)) cls = f.graphicClass;
        }
        if (!cls) throw EInvalidGraphic("Unknown picture format " + name);
        TGraphic* g = NewGraphic(cls);
        try {
          g->ReadData(stream);
        } catch (...) {
          delete g;
          throw;
        }
        Take(g);
      },
      [this](TStream* stream) {
        const std::string name = graphic_ ? graphic_->ClassName() : std::string();
        // The length must fit one byte, so at most 255 characters of the name are written.
        const Byte len = static_cast<Byte>(std::min<std::size_t>(name.size(), 255));
        stream->WriteBuffer(&len, 1);
        if (len) stream->WriteBuffer(name.data(), len);
        if (graphic_) graphic_->WriteData(stream);
      },
      graphic_ != nullptr && !graphic_->Empty());
}
