// TPdfWriter: turns recorded pages (metafiles) into a PDF document.
//
// Each page is replayed from its recording: lines, rectangles, ellipses, arcs, polygons and fills
// become vector paths, text becomes PDF text in the standard faces (Helvetica for sans faces,
// Times for serif ones, Courier for fixed-pitch ones; Windows-1252 text is their WinAnsi
// encoding as it is), and pictures become images. The page's coordinates are pixels at the
// resolution given with it.
#pragma once
#include <rtl/Exceptions.h>

#include <memory>
#include <string>
#include <vector>

class TMetafile;

class EPdfError : public Exception {
public:
  using Exception::Exception;
};

class TPdfWriter {
public:
  TPdfWriter();
  ~TPdfWriter();
  TPdfWriter(const TPdfWriter&) = delete;
  TPdfWriter& operator=(const TPdfWriter&) = delete;

  void SetTitle(const std::string& value) { title_ = value; }
  void SetCreator(const std::string& value) { creator_ = value; }
  // Adds a page of widthPixels x heightPixels at dpi dots per inch with the metafile drawn on
  // it at its recorded coordinates. EPdfError "Page recording is not valid" for a damaged one.
  void AddPage(TMetafile* page, int widthPixels, int heightPixels, int dpi);
  int PageCount() const;
  // The document as bytes.
  std::string Data() const;
  // Writes the document whole or not at all (rtl/SaveFile.h); EPdfError "Cannot save <file>:
  // <cause>" when that fails.
  void SaveToFile(const std::string& fileName) const;

private:
  struct Page;
  std::vector<std::unique_ptr<Page>> pages_;
  std::string title_, creator_;
};
