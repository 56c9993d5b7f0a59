// TPicture: holds one graphic of any kind and picks the kind by file extension when loading.
// The kinds known from the start: .bmp (TBitmap), .ico (TIcon), .emf and .wmf (TMetafile);
// RegisterFileFormat adds others.
#pragma once
#include <gdi/Graphic.h>

#include <string>

class TMetafile;

class TPicture : public TPersistent {
  DECLARE_CLASS(TPicture, TPersistent)
public:
  TPicture() = default;
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;
  ~TPicture() override;
  void Assign(TPersistent* source) override;

  // The graphic held (owned); null when empty.
  TGraphic* GetGraphic() const { return graphic_; }
  // Holds a copy of value (null empties the picture).
  void SetGraphic(TGraphic* value);
  // The graphic as that kind: a graphic of another kind is replaced by an empty one.
  TBitmap* GetBitmap();
  void SetBitmap(TBitmap* value) { SetGraphic(value); }
  TIcon* GetIcon();
  void SetIcon(TIcon* value) { SetGraphic(value); }
  TMetafile* GetMetafile();
  int GetWidth() const;
  int GetHeight() const;

  // EInvalidGraphic "Unknown picture file extension (.xyz)" for an extension no kind has.
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);

  // Registers a graphic class for an extension (without the dot; case does not matter).
  static void RegisterFileFormat(const std::string& extension, const std::string& description,
                                 TGraphicClass graphicClass);
  static void UnregisterGraphicClass(TGraphicClass graphicClass);
  // The class for an extension, or null.
  static TGraphicClass FileFormatClass(const std::string& extension);
  // An open-dialog filter of the kinds of a class (null: every kind).
  static std::string GraphicFilter(TGraphicClass graphicClass);

  TNotifyEvent OnChange;

protected:
  virtual void Changed(TObject* sender);
  // Form streams keep the picture as "Data": the graphic's class name (a length byte and the
  // name), then the graphic's own data.
  void DefineProperties(TFiler* filer) override;

private:
  template <class T>
  T* ForceKind();
  void Take(TGraphic* graphic);
  TGraphic* graphic_ = nullptr;
};
