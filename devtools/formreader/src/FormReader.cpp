// Reading binary form files into the structure tree. The reader is a small recursive-descent
// parser over the file's bytes from the byte after "TPF0"; every read is checked against the
// end of the buffer, and a file cut short ends the reading with no tree.
#include <formreader/FormReader.h>

#include <classes/Streaming.h>

#include <rtl/CodePage.h>
#include <rtl/Exceptions.h>
#include <rtl/Format.h>
#include <rtl/Paths.h>
#include <rtl/SysErrors.h>
#include <rtl/TextFile.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

// ---- ObjectData -------------------------------------------------------------------------------

ObjectData::ObjectData(const std::string& name, const std::string& className, bool isComponent)
    : name_(name.substr(0, kMaxName)), className_(className.substr(0, kMaxName)), isComponent_(isComponent) {}

void ObjectData::Add(const std::string& entry, Byte kind) {
  entries_.push_back(entry);
  kinds_.push_back(kind);
}

std::string ObjectData::NamePart(int index) const {
  if (index < 0 || index >= Count()) return {};
  const std::string& e = entries_[std::size_t(index)];
  const std::size_t eq = e.find('=');
  return eq == std::string::npos ? std::string() : e.substr(0, eq);
}

std::string ObjectData::ValuePart(int index) const {
  if (index < 0 || index >= Count()) return {};
  const std::string& e = entries_[std::size_t(index)];
  const std::size_t eq = e.find('=');
  return eq == std::string::npos ? std::string() : e.substr(eq + 1);
}

int ObjectData::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (entries_[std::size_t(i)].find('=') != std::string::npos && NamePart(i) == name) return i;
  return -1;
}

TStructureNode* TStructureNode::AddChild(const std::string& text, std::unique_ptr<ObjectData> data) {
  auto node = std::make_unique<TStructureNode>();
  node->Text = text;
  node->Data = std::move(data);
  node->Parent = this;
  Children.push_back(std::move(node));
  return Children.back().get();
}

// ---- The reader -------------------------------------------------------------------------------

namespace {

// Reading past the end of the buffer.
struct CutShort {};

// The form's value types (the binary form format's tags).
enum : Byte {
  vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaString = 6, vaIdent = 7, vaFalse = 8,
  vaTrue = 9, vaBinary = 10, vaSet = 11, vaLString = 12, vaCollection = 14, vaWString = 18, vaUTF8String = 20
};

struct Value {
  std::string text;
  Byte kind = vkPlain;
};

class Parser {
public:
  Parser(const std::string& data, std::size_t pos, TClassPropertyTable* table) : data_(data), pos_(pos), table_(table) {}

  std::function<void(const std::string&)> message;
  std::string formClass, formName;

  std::unique_ptr<TStructureNode> ReadRoot() {
    auto root = std::make_unique<TStructureNode>();
    root->Text = "Dialog";
    ReadComponent(nullptr, root.get());
    return root;
  }

private:
  Byte Peek(std::size_t ahead = 0) const {
    if (pos_ + ahead >= data_.size()) throw CutShort();
    return Byte(data_[pos_ + ahead]);
  }
  Byte Next() {
    Byte b = Peek();
    ++pos_;
    return b;
  }
  std::string Bytes(std::uint64_t count) {
    if (count > data_.size() - pos_) throw CutShort();
    std::string s = data_.substr(pos_, std::size_t(count));
    pos_ += std::size_t(count);
    return s;
  }
  std::uint32_t U32() {
    const std::string b = Bytes(4);
    return std::uint32_t(Byte(b[0])) | std::uint32_t(Byte(b[1])) << 8 | std::uint32_t(Byte(b[2])) << 16 |
           std::uint32_t(Byte(b[3])) << 24;
  }
  std::string ShortString() { return Bytes(Next()); }
  std::string WideString(std::uint32_t count) {
    const std::string b = Bytes(std::uint64_t(count) * 2);
    std::string out;
    for (std::uint32_t i = 0; i < count; ++i) {
      const unsigned c = Byte(b[2 * i]) | Byte(b[2 * i + 1]) << 8;
      const int a = UnicodeToAnsiChar(c);
      out += a < 0 ? '?' : char(a);
    }
    return out;
  }

  static Value Unknown(Byte type) { return {Format("~~~%d~~~ Unknown code", {int(type)}), vkPlain}; }

  // One component: class and name, its properties, then its children. node is the tree node
  // that gets the component's data (the root node) or null to add one under parent.
  void ReadComponent(TStructureNode* parent, TStructureNode* node) {
    Nesting nest(depth_);
    const std::string className = ShortString();
    const std::string name = ShortString();
    auto data = std::make_unique<ObjectData>(name, className, true);
    table_->EnsureClassLoaded(className);
    if (parent) {
      node = parent->AddChild(className + ":" + name, std::move(data));
    } else {
      node->Data = std::move(data);
      formClass = className;
      formName = name;
    }
    for (;;) {
      if (Peek() != 0) {
        std::string propName = ShortString();
        Value v = ReadValue(node, propName);
        if (!propName.empty() && v.text.rfind("~~", 0) != 0) node->Data->Add(propName + "=" + v.text, v.kind);
        if (v.text.rfind("~~~", 0) == 0) {
          if (message) message(v.text);
          return;
        }
      } else if (Peek(1) != 0) {
        ++pos_;
        ReadComponent(node, nullptr);
      } else {
        ++pos_;
        return;
      }
    }
  }

  // One value; propName may be shortened (a string list is stored under the name before
  // its first ".").
  Value ReadValue(TStructureNode* node, std::string& propName) {
    const Byte type = Next();
    switch (type) {
      case vaList: {
        auto list = std::make_unique<ObjectData>(propName, "TStrings", false);
        Value result{propName, vkStringList};
        bool ended = false;
        while (!ended && Peek() != 0) {
          const Byte item = Next();
          switch (item) {
            case vaString: list->Add(ShortString(), vkText); break;
            case vaLString: list->Add(Bytes(U32()), vkText); break;
            case vaWString: list->Add(WideString(U32()), vkText); break;
            case vaUTF8String: list->Add(Utf8ToAnsi(Bytes(U32())), vkText); break;
            default:
              // An item that is no string cannot be stepped over: the list ends here and
              // with it the component.
              result = Unknown(item);
              ended = true;
          }
        }
        if (!ended) ++pos_;  // the list's end
        node->AddChild("TStrings:" + propName, std::move(list));
        const std::size_t dot = propName.find('.');
        if (dot != std::string::npos) propName.erase(dot);
        return result;
      }
      case vaInt8: return {std::to_string(int(std::int8_t(Next()))), vkPlain};
      case vaInt16: {
        const std::string b = Bytes(2);
        return {std::to_string(int(std::int16_t(Byte(b[0]) | Byte(b[1]) << 8))), vkPlain};
      }
      case vaString: return {ShortString(), vkText};
      case vaIdent: return {ShortString(), vkText};
      case vaFalse: return {"False", vkPlain};
      case vaTrue: return {"True", vkPlain};
      case vaBinary: {
        // A 32-bit length, then the data: stepped over whole.
        Bytes(U32());
        return {"~~", vkPlain};
      }
      case vaSet: {
        // Element names until an empty one; written as a set constructor.
        std::string text = "[";
        for (std::string element = ShortString(); !element.empty(); element = ShortString())
          text += (text.size() > 1 ? "," : "") + element;
        return {text + "]", vkPlain};
      }
      case vaCollection: return ReadCollection(node, propName);
      // Any other type, a 32-bit integer (4) among them like a floating value, a long string
      // or nil, is a value this reader does not take: the component stops with the message.
      default: return Unknown(type);
    }
  }

  Value ReadCollection(TStructureNode* node, const std::string& propName) {
    Nesting nest(depth_);
    TStructureNode* collection =
        node->AddChild("Sections", std::make_unique<ObjectData>(propName, "HeaderSections", false));
    for (;;) {
      // An item may carry its order as an integer before its start.
      if ((Peek() == vaInt8 || Peek() == vaInt16 || Peek() == vaInt32)) {
        const std::size_t width = Peek() == vaInt8 ? 1 : Peek() == vaInt16 ? 2 : 4;
        if (Peek(1 + width) != vaList) break;
        pos_ += 1 + width;
      } else if (Peek() != vaList) {
        break;
      } else {
        ++pos_;
      }
      auto item = std::make_unique<ObjectData>(propName, "Section", false);
      while (Peek() != 0) {
        std::string name = ShortString();
        Value v = ReadValue(node, name);
        if (v.text.rfind("~~~", 0) == 0) return v;
        if (!name.empty() && v.text.rfind("~~", 0) != 0) item->Add(name + "=" + v.text, v.kind);
      }
      if (item->HasProperties()) collection->AddChild("Sections", std::move(item));
      ++pos_;  // the item's end
    }
    ++pos_;  // the collection's end
    return {"Sections", vkCollection};
  }

  // Components and collections nest no deeper than the class library's own reader allows,
  // so a hostile file cannot exhaust the stack.
  struct Nesting {
    explicit Nesting(int& depth) : d(depth) {
      if (d >= MaxFormNesting) throw EReadError("Form stream nested too deeply");
      ++d;
    }
    ~Nesting() { --d; }
    int& d;
  };

  const std::string& data_;
  std::size_t pos_;
  TClassPropertyTable* table_;
  int depth_ = 0;
};

}  // namespace

std::string TFormFileReader::FormFileName(const std::string& path) {
  // The name is cut at its first "." (a unit "Main.old.pas" belongs to the form "Main.dfm");
  // dots of the folders stay, so a form in a folder like "v1.2" is still found.
  const std::size_t separator = path.find_last_of("/\\");
  const std::size_t dot = path.find('.', separator == std::string::npos ? 0 : separator + 1);
  return path.substr(0, dot) + ".dfm";
}

void TFormFileReader::ReadFormFile(const std::string& path) {
  const std::string fileName = FormFileName(path);
  if (!table_->IsLoaded("TPanel")) table_->EnsureClassLoaded("TPanel");
  std::ifstream in(ToSystemPath(fileName), std::ios::binary);
  if (!in) RaiseInOutError(errno == ENOENT || errno == 0 ? 2 : int(rtl::detail::ErrnoToError(errno)));
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) RaiseInOutError(100);

  const std::size_t start = data.find("TPF0");
  root_.reset();
  if (start == std::string::npos) throw EReadError("No form data in " + fileName);
  Parser parser(data, start + 4, table_);
  parser.message = [this](const std::string& text) {
    if (OnMessage) OnMessage(text);
    else Messages.push_back(text);
  };
  try {
    root_ = parser.ReadRoot();
  } catch (const CutShort&) {
    throw EReadError("The form file " + fileName + " is cut short");
  }
  formClass_ = parser.formClass;
  formName_ = parser.formName;
}
