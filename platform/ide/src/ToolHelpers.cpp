// Helpers over the tool-services object (see ide/ToolHelpers.h).
#include <ide/ToolHelpers.h>
#include <ide/ToolIntf.h>

namespace {

// The unchecked cast needs data to point to the string vector that IdeProjectUnitFiles passes to
// the walk.
bool AddUnit(void* data, const std::string& unitFile, const std::string&, const std::string&) {
  static_cast<std::vector<std::string>*>(data)->push_back(unitFile);
  return true;
}

// Releases an interface object when it goes out of scope.
struct Held {
  TInterface* object;
  explicit Held(TInterface* o) : object(o) {}
  ~Held() { ReleaseRef(object); }
  // A copy would release the same reference a second time.
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
};

}  // namespace

// Without services the list is empty, the same result as a walk that reports no units.
std::vector<std::string> IdeProjectUnitFiles(TIdeServices* services) {
  std::vector<std::string> files;
  if (services) services->IdeWalkUnits(&AddUnit, &files);
  return files;
}

bool IdeActiveFileHasView(TIdeServices* services) {
  if (!services) return false;
  TIdeModule* module = services->IdeModuleOf(services->IdeActiveFile());
  if (!module) return false;
  Held m(module);
  TIdeEditor* editor = module->ModuleEditor();
  if (!editor) return false;
  // Declared after m, so the editor is released before its module on return.
  Held e(editor);
  return editor->EditorViewCount() > 0;
}

bool IdeFileOpen(TIdeServices* services, const std::string& fileName) {
  return services && services->IdeFileIsOpen(fileName);
}

// Gathers the text in a local string, so text keeps its old value whenever the result is false.
bool IdeReadEditorText(TIdeServices* services, const std::string& fileName, std::string& text) {
  if (!services) return false;
  TIdeModule* module = services->IdeModuleOf(fileName);
  if (!module) return false;
  Held m(module);
  TIdeEditor* editor = module->ModuleEditor();
  if (!editor) return false;
  Held e(editor);
  TIdeReader* reader = editor->EditorReader();
  if (!reader) return false;
  Held r(reader);
  std::string out;
  char chunk[4096];
  for (int offset = 0;;) {
    int n = reader->ReaderFetch(offset, chunk, static_cast<int>(sizeof chunk));
    if (n <= 0) break;
    out.append(chunk, static_cast<std::size_t>(n));
    offset += n;
    // A short chunk ends the loop without another fetch: 10000 bytes arrive as 4096, 4096 and
    // 1808, while exactly 8192 take a third fetch that returns 0.
    if (n < static_cast<int>(sizeof chunk)) break;
  }
  text = std::move(out);
  return true;
}
