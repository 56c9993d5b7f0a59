// TMetafile: a recorded drawing that replays at any size, and TMetafileCanvas, the canvas that
// records it.
//
// Every drawing call made on a TMetafileCanvas (lines, shapes, fills, text, pixels and the
// graphics drawn on it) is recorded with the pen, brush and font in force; destroying the
// canvas stores the recording in the metafile. Drawing the metafile into a rectangle replays
// the calls with coordinates, pen widths and font heights scaled from the metafile's size to
// the rectangle. The size is the one set before recording, or else the extent of what was drawn.
//
// Streams and files hold the recording in this library's own format ("CLMF", version 1, then
// the size and the records); it is not the platform's enhanced-metafile format, although the
// ".emf" and ".wmf" extensions load through it.
#pragma once
#include <gdi/Canvas.h>
#include <gdi/Graphic.h>

#include <string>
#include <vector>

class TBitmap;

class TMetafile : public TGraphic {
  DECLARE_CLASS(TMetafile, TGraphic)
public:
  TMetafile() = default;
  ~TMetafile() override;
  void Assign(TPersistent* source) override;

  bool Empty() const override { return records_.empty(); }
  int GetWidth() const override { return width_; }
  void SetWidth(int value) override;
  int GetHeight() const override { return height_; }
  void SetHeight(int value) override;
  // The size in hundredths of a millimetre at 96 pixels per inch.
  int GetMMWidth() const;
  void SetMMWidth(int value);
  int GetMMHeight() const;
  void SetMMHeight(int value);
  bool GetEnhanced() const { return enhanced_; }
  void SetEnhanced(bool value) { enhanced_ = value; }
  const std::string& GetCreatedBy() const { return createdBy_; }
  const std::string& GetDescription() const { return description_; }
  // Forgets the recording.
  void Clear();
  // The number of recorded calls (state changes included).
  int RecordCount() const { return static_cast<int>(records_.size()); }

  // EInvalidGraphic "Metafile is not valid" for a stream that is not a recording, or one that is
  // cut short or damaged.
  void LoadFromStream(TStream* stream) override;
  void SaveToStream(TStream* stream) override;

  // One recorded call: the operation number, its integer arguments and its text (a font's
  // name, the text drawn, or a graphic's bitmap stream).
  struct Record {
    int op = 0;
    std::vector<int> ints;
    std::string text;
  };
  // Loads the bitmap a recorded graphic (a drawn picture) holds; false for a damaged one, which
  // replaying leaves out.
  static bool LoadRecordedBitmap(const Record& record, TBitmap& bitmap);
  // The recorded calls in order, state records included.
  const std::vector<Record>& Records() const { return records_; }
  // Replaces the whole recording, as loading a stream holding it would; EInvalidGraphic
  // "Metafile is not valid" for a size that no stream could hold.
  void SetRecording(int width, int height, const std::string& createdBy, const std::string& description,
                    std::vector<Record> records);

protected:
  void DrawOn(TCanvas* canvas, const TRect& rect) override;

private:
  friend class TMetafileCanvas;
  std::vector<Record> records_;
  int width_ = 0, height_ = 0;
  bool enhanced_ = true;
  std::string createdBy_, description_;
};

class TMetafileCanvas : public TCanvas, private TCanvasRecorder {
  DECLARE_CLASS(TMetafileCanvas, TCanvas)
public:
  // referenceDevice measures text (null: the screen).
  TMetafileCanvas(TMetafile* metafile, HDC referenceDevice);
  TMetafileCanvas(TMetafile* metafile, HDC referenceDevice, const std::string& createdBy,
                  const std::string& description);
  ~TMetafileCanvas() override;

protected:
  void CreateHandle() override;
  // For canvases that record several drawings in turn (a printer's pages): forgets what was
  // recorded and the tools last recorded, so the next call records them afresh.
  void RestartRecording();
  // Hands over what was recorded since construction or the last restart.
  std::vector<TMetafile::Record> TakeRecording();

private:
  void Record(TCanvas* canvas, int op, const std::vector<int>& ints, const std::string& text) override;
  void RecordGraphic(TCanvas* canvas, const TRect& rect, TGraphic* graphic) override;
  void Extend(int x, int y);
  void SyncState();

  TMetafile* metafile_;
  std::vector<TMetafile::Record> records_;
  std::vector<int> pen_, brush_, font_;
  std::string fontName_;
  TCopyMode copyMode_ = cmSrcCopy;
  bool haveState_ = false;
  int right_ = 0, bottom_ = 0;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  std::string createdBy_, description_;
};
