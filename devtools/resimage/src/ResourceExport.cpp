// The export of a whole resource tree. The tree is walked in the order a browser shows it,
// every node numbered; nodes with children and empty lists are passed over, data items are
// written by type.
#include <resimage/ResourceExport.h>

#include <resimage/ExeImage.h>

#include <gdi/Canvas.h>
#include <gdi/Graphic.h>
#include <gdi/Picture.h>
#include <gifwriter/GifMaker.h>
#include <rtl/Files.h>
#include <rtl/Paths.h>

#include <memory>

// Writes the items of an executable's resource tree to files below one folder. DumpAllResources
// first copies the nested lists into a tree of Nodes; an Exporter then walks that tree and picks
// folder, file name and format from the item's type. Pictures are named by their number in the
// walk and the other items by their text, so a change to the numbering renames files. Icons and
// converted bitmaps pass through one shared work bitmap, which has to be filled anew for each
// item.
std::string ExportFolderName(const std::string& programFolder, const std::string& imageFileName) {
  std::string name = ExtractFileName(imageFileName);
  const std::size_t dot = name.find('.');
  // Replaces the first dot alone: "setup.exe" gives the folder "setup_exe", and "app.v2.exe" gives
  // "app_v2.exe".
  if (dot != std::string::npos) name[dot] = '_';
  return IncludeTrailingBackslash(programFolder) + SafeFileName(name) + "/";
}

std::string SafeFileName(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    // Without the cast, a character above 127 could be negative where char is signed, pass the
    // test u < 32 and be lost as '_'.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
        c == '|')
      c = '_';
  }
  // A name made of dots alone could mean the current or the parent folder: ".." becomes "_.", and
  // an empty name becomes "_".
  if (out.empty()) out.push_back('_');
  else if (out.find_first_not_of('.') == std::string::npos) out[0] = '_';
  return out;
}

namespace {

struct Node {
  TResourceItem* item;
  std::string text;
  Node* parent;
  std::vector<std::unique_ptr<Node>> children;
};

void AddNodes(TResourceList* list, Node* parent, std::vector<std::unique_ptr<Node>>& into) {
  for (Integer i = 0; i < list->GetCount(); ++i) {
    TResourceItem* item = list->GetItem(i);
    auto node = std::make_unique<Node>(Node{item, item->NameText(), parent, {}});
    // The children may keep this raw parent pointer because the node lives on the heap: its
    // address stays the same when push_back moves the unique_ptr into the vector.
    if (item->IsList()) AddNodes(item->ItemList(), node.get(), node->children);
    into.push_back(std::move(node));
  }
}

class Exporter {
public:
  Exporter(const std::string& folder, const TExportOptions& options, TBmpToGif* gif,
           const std::function<void(int)>& visit)
      : folder_(IncludeTrailingBackslash(folder)), options_(options), gif_(gif), visit_(visit) {
    // A null gif is accepted: the exporter then makes a writer of its own, and ownGif_ frees it.
    if (!gif_) {
      ownGif_ = std::make_unique<TBmpToGif>(nullptr);
      gif_ = ownGif_.get();
    }
    background_.SetPixelFormat(pf8bit);
    background_.SetSize(32, 32);
    background_.GetCanvas()->GetBrush()->SetColor(clWhite);
    background_.GetCanvas()->FillRect(TRect{0, 0, 32, 32});
  }

  void Walk(const std::vector<std::unique_ptr<Node>>& nodes) {
    for (const auto& node : nodes) {
      // Parents and empty lists use up numbers too, so file numbers have gaps: a list numbered 0
      // with two bitmaps gives 1.bmp and 2.bmp.
      const int n = number_++;
      if (visit_) visit_(n);
      if (!node->children.empty()) {
        Walk(node->children);
        continue;
      }
      if (node->item->IsList()) continue;
      Export(*node, n);
    }
  }

  int Files() const { return files_; }

private:
  std::string Folder(const std::string& sub) {
    const std::string dir = folder_ + sub + "/";
    ForceDirectories(dir);
    return dir;
  }

  void WriteGif(TBitmap* bitmap, const std::string& fileName) {
    gif_->SetBitmap(bitmap);
    gif_->SetFileName(fileName);
    gif_->WriteGifFile();
  }

  void Export(const Node& node, int n) {
    TResourceItem* item = node.item;
    const std::string number = std::to_string(n);
    switch (item->GetResType()) {
      case rtCursorEntry:
        // Returns before ++files_, so a cursor image yields neither a file nor a count.
        return;
      case rtBitmap: {
        const std::string dir = Folder("BMPS");
        if (options_.Bmp == 1) {
          item->SaveToFile(dir + number + ".bmp");
        } else {
          TPicture picture;
          picture.Assign(item);
          work_.Assign(picture.GetBitmap());
          WriteGif(&work_, dir + number + ".gif");
        }
        break;
      }
      case rtIconEntry:
      case rtIcon: {
        const std::string dir = Folder("ICONS");
        // Puts the white 32 x 32 background back first; otherwise the previous picture would show
        // through the transparent parts of this icon.
        work_.Assign(&background_);
        TPicture icon;
        icon.Assign(item);
        work_.GetCanvas()->Draw(0, 0, icon.GetGraphic());
        if (options_.Ico == 1) item->SaveToFile(dir + number + ".ico");
        else if (options_.Ico == 2) work_.SaveToFile(dir + number + ".bmp");
        else WriteGif(&work_, dir + number + ".gif");
        break;
      }
      case rtMenu:
        item->SaveToFile(Folder("MENUS") + SafeFileName(node.text) + ".txt");
        break;
      case rtString:
        item->SaveToFile(Folder("STRINGS") + SafeFileName(node.text) + ".txt");
        break;
      default: {
        // The parent's text gives both folder and extension: "DATA" under "RCDATA" is written to
        // RCDATA/DATA.RCD. Without a parent, both become "_".
        const std::string type = node.parent ? node.parent->text : std::string();
        item->SaveToFile(Folder(SafeFileName(type)) + SafeFileName(node.text) + "." + SafeFileName(type.substr(0, 3)));
        break;
      }
    }
    ++files_;
  }

  std::string folder_;
  TExportOptions options_;
  TBmpToGif* gif_;
  std::function<void(int)> visit_;
  std::unique_ptr<TBmpToGif> ownGif_;
  TBitmap background_;
  TBitmap work_;
  int number_ = 0;
  int files_ = 0;
};

}  // namespace

int DumpAllResources(TExeImage* image, const std::string& folder, const TExportOptions& options, TBmpToGif* gif,
                     const std::function<void(int)>& visit) {
  std::vector<std::unique_ptr<Node>> tree;
  AddNodes(image->GetResources(), nullptr, tree);
  ForceDirectories(folder);
  Exporter exporter(folder, options, gif, visit);
  exporter.Walk(tree);
  return exporter.Files();
}
