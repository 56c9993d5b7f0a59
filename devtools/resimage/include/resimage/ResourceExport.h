// Exporting every resource of an executable image into a folder tree ("Dump All"): bitmaps
// under BMPS, icon images under ICONS (as .ico, .bmp drawn on white, or GIF), menus and
// string blocks under MENUS and STRINGS as their raw data, everything else in a folder named
// after its type. Files are numbered by their node's position in the whole resource tree.
#pragma once
#include <functional>
#include <string>

class TExeImage;
class TBmpToGif;

struct TExportOptions {
  int Bmp = 1;  // bitmaps: 1 as .bmp, 2 as GIF
  int Ico = 1;  // icons: 1 as .ico, 2 as .bmp, 3 as GIF
};

// The export folder of an image: the program folder, then the image's file name with its
// first "." replaced by "_", then a separator (notepad.exe gives <folder>notepad_exe/).
std::string ExportFolderName(const std::string& programFolder, const std::string& imageFileName);

// A resource or type name made fit to be one file name: separators, drive colons, control
// characters and the characters file systems refuse become "_", and a name of dots only (or
// an empty one) becomes "_", so an export never leaves its folder.
std::string SafeFileName(const std::string& name);

// Writes every resource of image below folder (created as needed; existing files are
// overwritten) and returns the number of files written. gif is the writer used for GIF
// output (its Interlaced setting is kept); null uses a writer of its own. The first error
// stops the export and is raised. visit, when given, is called with each node's number (its
// place in the whole resource tree, tree order) before that node is handled: the browser
// selects the node so that its views follow the export.
int DumpAllResources(TExeImage* image, const std::string& folder, const TExportOptions& options,
                     TBmpToGif* gif = nullptr, const std::function<void(int node)>& visit = {});
