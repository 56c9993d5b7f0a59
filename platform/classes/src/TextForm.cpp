// The text form format: conversion from and to binary form streams.
#include "FormValues.h"

#include <classes/Filer.h>
#include <classes/Persistent.h>
#include <classes/Streaming.h>
#include <rtl/CodePage.h>
#include <rtl/Currency.h>
#include <rtl/Format.h>
#include <rtl/Streams.h>
#include <rtl/Strings.h>

#include <cctype>
#include <cmath>
#include <cstring>

namespace classes::detail {

// ---- Binary to text -----------------------------------------------------------------------

class BinaryToText {
public:
  // Both references are kept, so the reader and the string must outlive the converter.
  BinaryToText(TReader& reader, std::string& out) : r_(reader), out_(out) {}

  // An object in the stream is a header, a list of properties and a list of child objects, each
  // list with its own end mark. Both lists are converted one level deeper than the header, and
  // "end" is written back at the header's indent. The depth limit keeps a malformed stream from
  // exhausting the call stack through recursion.
  void ConvertObject() {
    if (++depth_ > MaxFormNesting) throw EReadError("Form stream nested too deeply");
    ConvertHeader();
    ++nesting_;
    while (!r_.EndOfList()) ConvertProperty();
    r_.ReadListEnd();
    while (!r_.EndOfList()) ConvertObject();
    r_.ReadListEnd();
    --nesting_;
    WriteIndent();
    out_ += "end\r\n";
    --depth_;
  }

private:
  static constexpr std::size_t LineLength = 64;
  // Each byte takes two hex digits, so a full line of binary data is 64 digits long.
  static constexpr Longint BytesPerLine = 32;

  void WriteIndent() { out_.append(static_cast<std::size_t>(nesting_) * 2, ' '); }
  void NewLine() {
    out_ += "\r\n";
    WriteIndent();
  }

  // The stream has the class before the name, the text has them the other way round: "object
  // Edit1: TEdit". An unnamed object gets only its class. If both flags are set, "inherited" is
  // written and "inline" is not.
  void ConvertHeader() {
    TFilerFlags flags;
    Integer position;
    r_.ReadPrefix(flags, position);
    std::string className = r_.ReadStr();
    std::string objectName = r_.ReadStr();
    WriteIndent();
    if (flags.Contains(ffInherited)) out_ += "inherited ";
    else if (flags.Contains(ffInline)) out_ += "inline ";
    else out_ += "object ";
    if (!objectName.empty()) out_ += objectName + ": ";
    out_ += className;
    // The position is written only under its flag, so that an explicit [0] stays distinct from no
    // position.
    if (flags.Contains(ffChildPos)) out_ += " [" + IntToStr(position) + "]";
    out_ += "\r\n";
  }

  void ConvertProperty() {
    WriteIndent();
    out_ += r_.ReadStr() + " = ";
    ConvertValue();
    out_ += "\r\n";
  }

  // Printable ASCII goes between quotes; quotes, control characters and the upper half of
  // Windows-1252 are written as #nn, so the text is plain ASCII whatever its reader's code page.
  static bool Plain(unsigned char c) { return c >= ' ' && c < 0x7F && c != '\''; }

  // Writes quoted runs and #nn codes directly after one another, which Parser reads back as a
  // single string: it's becomes 'it'#39's'. Long strings are split over lines joined by " +". A
  // string of 100 plain characters starts on a new line, with 64 characters on the first and 36 on
  // the second.
  void ConvertString(const std::string& s) {
    if (s.empty()) {
      out_ += "''";
      return;
    }
    std::size_t i = 0, l = s.size();
    // Continuation lines are indented one level deeper than the property they belong to.
    ++nesting_;
    if (l > LineLength) NewLine();
    // k is the index in s where the current output line begins. Lengths are counted in characters
    // of s, not in characters written, so a line full of #nn codes comes out wider than
    // LineLength.
    std::size_t k = i;
    do {
      bool lineBreak = false;
      auto c = static_cast<unsigned char>(s[i]);
      if (Plain(c)) {
        std::size_t j = i;
        do {
          ++i;
        } while (i < l && Plain(static_cast<unsigned char>(s[i])) && i - k < LineLength);
        if (i - k >= LineLength) lineBreak = true;
        out_ += '\'';
        out_.append(s, j, i - j);
        out_ += '\'';
      } else {
        out_ += '#' + IntToStr(static_cast<int>(c));
        ++i;
        if (i - k >= LineLength) lineBreak = true;
      }
      // At the end of the string no " +" is written, as the parser would then demand another
      // string after it.
      if (lineBreak && i < l) {
        out_ += " +";
        NewLine();
        k = i;
      }
    } while (i < l);
    --nesting_;
  }

  // NextValue only looks at the type. The structured cases must therefore consume it with
  // ReadValue, while the simple ones leave that to the typed read call.
  void ConvertValue() {
    // Shares its counter with ConvertObject but allows twice the depth, since lists and
    // collections nest inside objects. The counter isn't restored on an exception; a converter is
    // not used again after one.
    if (++depth_ > 2 * MaxFormNesting) throw EReadError("Form stream nested too deeply");
    switch (r_.NextValue()) {
      case vaList:
        r_.ReadValue();
        out_ += '(';
        ++nesting_;
        while (!r_.EndOfList()) {
          NewLine();
          ConvertValue();
        }
        r_.ReadListEnd();
        --nesting_;
        out_ += ')';
        break;
      case vaInt8: case vaInt16: case vaInt32:
        out_ += IntToStr(r_.ReadInteger());
        break;
      case vaInt64:
        out_ += IntToStr(static_cast<long long>(r_.ReadInt64()));
        break;
      case vaExtended: case vaDouble:
        out_ += FormFloatToText(r_.ReadFloat());
        break;
      case vaSingle:
        // The suffixes s, c and d keep the value's type in the text; without them the parser would
        // read all of these back as plain numbers.
        out_ += FormFloatToText(r_.ReadSingle()) + "s";
        break;
      case vaCurrency:
        // The class library writes the amount times 10000.
        out_ += FormFloatToText(static_cast<Extended>(r_.ReadCurrency().Scaled())) + "c";
        break;
      case vaDate:
        out_ += FormFloatToText(r_.ReadDate()) + "d";
        break;
      // The text doesn't record which string type was used, so the four look alike once converted.
      case vaString: case vaLString: case vaWString: case vaUTF8String:
        ConvertString(r_.ReadString());
        break;
      case vaIdent: case vaFalse: case vaTrue: case vaNil: case vaNull:
        out_ += r_.ReadIdent();
        break;
      case vaBinary: {
        r_.ReadValue();
        // The count is in bytes. With a count of zero the loop is skipped and the value is written
        // as {}.
        Longint count = r_.ReadLength();
        out_ += '{';
        ++nesting_;
        static const char hex[] = "0123456789ABCDEF";
        unsigned char buffer[BytesPerLine];
        while (count > 0) {
          NewLine();
          Longint n = std::min(count, BytesPerLine);
          r_.Read(buffer, n);
          for (Longint b = 0; b < n; ++b) {
            out_ += hex[buffer[b] >> 4];
            out_ += hex[buffer[b] & 15];
          }
          count -= n;
        }
        --nesting_;
        out_ += '}';
        break;
      }
      case vaSet: {
        r_.ReadValue();
        out_ += '[';
        bool first = true;
        // A set has no count; an empty string ends its list of element names.
        for (;;) {
          std::string s = r_.ReadStr();
          if (s.empty()) break;
          if (!first) out_ += ", ";
          out_ += s;
          first = false;
        }
        out_ += ']';
        break;
      }
      case vaCollection:
        r_.ReadValue();
        out_ += '<';
        ++nesting_;
        while (!r_.EndOfList()) {
          NewLine();
          out_ += "item";
          TValueType t = r_.NextValue();
          // An integer before the item's property list is its optional index, written as "item
          // [3]". Other types mean that the list follows at once.
          if (t == vaInt8 || t == vaInt16 || t == vaInt32) {
            out_ += " [";
            ConvertValue();
            out_ += ']';
          }
          r_.ReadListBegin();
          ++nesting_;
          while (!r_.EndOfList()) {
            out_ += "\r\n";
            ConvertProperty();
            // ConvertProperty ends with a line break, but here each line begins with one, so its
            // last two characters are taken off again. Otherwise empty lines would appear between
            // the properties and before "end".
            out_.resize(out_.size() - 2);
          }
          r_.ReadListEnd();
          --nesting_;
          NewLine();
          out_ += "end";
        }
        r_.ReadListEnd();
        --nesting_;
        out_ += '>';
        break;
      default:
        // ReadValue is called here just to put the number of the unknown type into the message.
        throw EReadError(Format("Invalid property value: unknown value type %d", {static_cast<int>(r_.ReadValue())}));
    }
    --depth_;
  }

  TReader& r_;
  std::string& out_;
  int nesting_ = 0;
  int depth_ = 0;
};

// ---- Text to binary -----------------------------------------------------------------------

namespace {

// Punctuation uses its own character code as the token. The named values can't collide with it,
// because SkipBlanks passes over characters up to the space before a token is read.
enum Token : int { toEOF = 0, toSymbol = 1, toString = 2, toInteger = 3, toFloat = 4 };

class Parser {
public:
  // Reads the first token at once, so Token is valid from the start. The text is held by reference
  // and must outlive the parser.
  explicit Parser(const std::string& text) : text_(text) { NextToken(); }

  int Token() const { return token_; }
  const std::string& TokenString() const { return tokenString_; }
  char FloatType() const { return floatType_; }

  [[noreturn]] void Error(const std::string& message) const {
    throw EParserError(Format("%s on line %d", {message, line_}));
  }

  // Error doesn't return, so the cases need no break. Tokens other than the named ones are shown
  // in the message as their character.
  void CheckToken(int t) const {
    if (token_ == t) return;
    switch (t) {
      case toSymbol: Error("Identifier expected");
      case toString: Error("String expected");
      case toInteger: case toFloat: Error("Number expected");
      default: Error(Format("'%s' expected", {std::string(1, static_cast<char>(t))}));
    }
  }
  bool TokenSymbolIs(const char* s) const { return token_ == toSymbol && SameText(tokenString_, s); }
  void CheckTokenSymbol(const char* s) const {
    if (!TokenSymbolIs(s)) Error(Format("'%s' expected", {s}));
  }

  // The symbol with any ".Name" parts that follow it.
  std::string TokenComponentIdent() {
    // Extends the current token in place and doesn't move on to the next one; the caller does
    // that. The dots must follow without blanks, since the text is scanned directly.
    CheckToken(toSymbol);
    while (At(pos_) == '.') {
      std::size_t p = pos_ + 1;
      if (!IsIdentStart(At(p))) Error("Identifier expected");
      while (IsIdentChar(At(p))) ++p;
      tokenString_.append(text_, pos_, p - pos_);
      pos_ = p;
    }
    return tokenString_;
  }

  Int64 TokenInt() const {
    Int64 v;
    if (!TryStrToInt64(tokenString_, v)) Error(Format("Invalid integer value '%s'", {tokenString_}));
    return v;
  }
  Extended TokenFloat() const {
    Extended v;
    if (!FormTextToFloat(tokenString_, v)) Error(Format("Invalid floating point value '%s'", {tokenString_}));
    return v;
  }

  // Decides by the first character which kind of token follows, and leaves pos_ just behind it.
  // The end is tested by position, since At also returns a zero character there.
  int NextToken() {
    SkipBlanks();
    tokenString_.clear();
    floatType_ = 0;
    char c = At(pos_);
    if (pos_ >= text_.size()) {
      token_ = toEOF;
    } else if (IsIdentStart(c)) {
      std::size_t start = pos_;
      while (IsIdentChar(At(pos_))) ++pos_;
      tokenString_.assign(text_, start, pos_ - start);
      token_ = toSymbol;
    } else if (c == '#' || c == '\'') {
      ReadString();
      token_ = toString;
    } else if (c == '$') {
      std::size_t start = pos_++;
      while (std::isxdigit(static_cast<unsigned char>(At(pos_)))) ++pos_;
      // The '$' stays in the token string and is handed to TryStrToInt64 with the digits.
      tokenString_.assign(text_, start, pos_ - start);
      token_ = toInteger;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      std::size_t start = pos_++;
      while (std::isdigit(static_cast<unsigned char>(At(pos_)))) ++pos_;
      // A number counts as an integer until a point, an exponent or a type suffix turns up: 12 is
      // an integer, while 12.5, 1e3 and 12s are floats.
      token_ = toInteger;
      // A sign belongs to the number only right after the exponent letter, so 1e-5 is one token,
      // while the minus in 1-5 starts another.
      while (std::isdigit(static_cast<unsigned char>(At(pos_))) || At(pos_) == '.' || At(pos_) == 'e' ||
             At(pos_) == 'E' || ((At(pos_) == '+' || At(pos_) == '-') && (At(pos_ - 1) == 'e' || At(pos_ - 1) == 'E'))) {
        ++pos_;
        token_ = toFloat;
      }
      tokenString_.assign(text_, start, pos_ - start);
      char s = At(pos_);
      if (s == 'c' || s == 'C' || s == 'd' || s == 'D' || s == 's' || s == 'S') {
        // The suffix is kept in lower case and left out of the token string, so TokenFloat sees
        // only the number. Plain numbers leave floatType_ at 0.
        floatType_ = static_cast<char>(std::tolower(static_cast<unsigned char>(s)));
        token_ = toFloat;
        ++pos_;
      }
    } else {
      token_ = static_cast<unsigned char>(c);
      ++pos_;
    }
    return token_;
  }

  // The bytes of a "{ hex }" block; the current token is '{'.
  std::string HexToBinary() {
    std::string result;
    int digits = 0;
    unsigned value = 0;
    for (;;) {
      SkipBlanks();
      if (pos_ >= text_.size()) Error("Invalid binary value");
      char c = text_[pos_++];
      if (c == '}') break;
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else Error("Invalid binary value");
      value = value * 16 + static_cast<unsigned>(d);
      if (++digits == 2) {
        result += static_cast<char>(value);
        digits = 0;
        value = 0;
      }
    }
    if (digits) Error("Invalid binary value");
    // Moves past the block itself, so the caller must not call NextToken again.
    NextToken();
    return result;
  }

private:
  static bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
  static bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
  char At(std::size_t p) const { return p < text_.size() ? text_[p] : '\0'; }

  void SkipBlanks() {
    while (pos_ < text_.size()) {
      auto c = static_cast<unsigned char>(text_[pos_]);
      // A CR directly before an LF isn't counted, so CRLF is one line, while a lone CR or LF
      // counts as one too.
      if (c == '\n') ++line_;
      else if (c == '\r' && At(pos_ + 1) != '\n') ++line_;
      else if (c > ' ') break;
      ++pos_;
    }
  }

  // Joins quoted parts and #codes that touch into one string: 'A'#66'C' gives ABC. A blank ends
  // the string, and only a '+' handled by TextToBinary can continue it.
  void ReadString() {
    for (;;) {
      char c = At(pos_);
      if (c == '\'') {
        ++pos_;
        for (;;) {
          char d = At(pos_);
          // A quoted part must close on its own line, so a missing quote is reported there and
          // doesn't swallow the following lines.
          if (pos_ >= text_.size() || d == '\r' || d == '\n') Error("Invalid string constant");
          ++pos_;
          if (d == '\'') {
            // Two quotes in a row stand for one quote character; a single one ends the part.
            if (At(pos_) != '\'') break;
            ++pos_;
          }
          tokenString_ += d;
        }
      } else if (c == '#') {
        ++pos_;
        unsigned code = 0;
        std::size_t start = pos_;
        if (At(pos_) == '$') {
          ++pos_;
          // Digits stop being read once the code reaches 0x110000, beyond the last Unicode code
          // point. The value therefore can't overflow, and the check after the loops refuses it.
          while (std::isxdigit(static_cast<unsigned char>(At(pos_))) && code < 0x110000) {
            char h = At(pos_++);
            code = code * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (std::toupper(h) - 'A' + 10));
          }
        } else {
          while (std::isdigit(static_cast<unsigned char>(At(pos_))) && code < 0x110000) code = code * 10 + static_cast<unsigned>(At(pos_++) - '0');
        }
        if (pos_ == start || code >= 0x110000) Error("Invalid string constant");
        // Codes below 256 are taken as the byte itself, except 0x80 to 0x9F, which go through the
        // code page conversion first. If that gives no character, a code below 256 still keeps its
        // byte and a larger one becomes '?'.
        if (code < 256 && !(code >= 0x80 && code < 0xA0)) {
          tokenString_ += static_cast<char>(code);
        } else {
          int ansi = UnicodeToAnsiChar(code);
          tokenString_ += ansi < 0 ? (code < 256 ? static_cast<char>(code) : '?') : static_cast<char>(ansi);
        }
      } else {
        break;
      }
    }
  }

  const std::string& text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int token_ = toEOF;
  std::string tokenString_;
  char floatType_ = 0;
};

class TextToBinary {
public:
  TextToBinary(Parser& parser, TWriter& writer) : p_(parser), w_(writer) {}

  // Writes the layout that BinaryToText reads: header, properties, list end, children, list end.
  // Expects the object's keyword as the current token and leaves the token after its "end"
  // current.
  void ConvertObject() {
    if (++depth_ > MaxFormNesting) p_.Error("Form text nested too deeply");
    bool isInherited = false, isInline = false;
    if (p_.TokenSymbolIs("INHERITED")) isInherited = true;
    else if (p_.TokenSymbolIs("INLINE")) isInline = true;
    else p_.CheckTokenSymbol("OBJECT");
    p_.NextToken();
    ConvertHeader(isInherited, isInline);
    // Keywords are matched without regard to case. The first child keyword closes the property
    // list for good, so a property written after a child object is an error. At the end of the
    // text ConvertProperty raises, which ends the loop for an object without "end".
    while (!p_.TokenSymbolIs("END") && !p_.TokenSymbolIs("OBJECT") && !p_.TokenSymbolIs("INHERITED") &&
           !p_.TokenSymbolIs("INLINE"))
      ConvertProperty();
    w_.WriteListEnd();
    while (!p_.TokenSymbolIs("END")) ConvertObject();
    w_.WriteListEnd();
    p_.NextToken();
    --depth_;
  }

private:
  void ConvertHeader(bool isInherited, bool isInline) {
    p_.CheckToken(toSymbol);
    // The first identifier is taken as the class until a colon shows that it was the object's
    // name, as in "Edit1: TEdit".
    std::string className = p_.TokenString(), objectName;
    if (p_.NextToken() == ':') {
      p_.NextToken();
      p_.CheckToken(toSymbol);
      objectName = className;
      className = p_.TokenString();
      p_.NextToken();
    }
    TFilerFlags flags;
    Integer position = 0;
    if (isInherited) flags.Include(ffInherited);
    if (isInline) flags.Include(ffInline);
    if (p_.Token() == '[') {
      p_.NextToken();
      p_.CheckToken(toInteger);
      Int64 v = p_.TokenInt();
      // Checked while still 64 bits wide, since the cast below would silently change a larger
      // number.
      if (v < INT32_MIN || v > INT32_MAX) p_.Error("Number out of range");
      position = static_cast<Integer>(v);
      p_.NextToken();
      p_.CheckToken(']');
      p_.NextToken();
      flags.Include(ffChildPos);
    }
    // Lengths are checked before any part of the header is written.
    if (className.size() > 255 || objectName.size() > 255) p_.Error("Identifier too long");
    w_.WritePrefix(flags, position);
    w_.WriteStr(className);
    w_.WriteStr(objectName);
  }

  void ConvertProperty() {
    p_.CheckToken(toSymbol);
    std::string name = p_.TokenString();
    p_.NextToken();
    // The dots of a name such as Font.Name arrive here as separate tokens, so they are joined
    // again into one string before it is written.
    while (p_.Token() == '.') {
      p_.NextToken();
      p_.CheckToken(toSymbol);
      name += "." + p_.TokenString();
      p_.NextToken();
    }
    if (name.size() > 255) p_.Error("Identifier too long");
    w_.WriteStr(name);
    p_.CheckToken('=');
    p_.NextToken();
    ConvertValue();
  }

  // Expects the first token of the value as the current one and leaves the token after the value.
  // Most cases stop on their last token and share the NextToken at the end; strings and binary
  // blocks have already moved on, so they return early and lower depth_ themselves.
  void ConvertValue() {
    if (++depth_ > 2 * MaxFormNesting) p_.Error("Form text nested too deeply");
    if (p_.Token() == toString) {
      std::string s = p_.TokenString();
      // Undoes the line splitting of BinaryToText: 'abc' + 'def' is written as one string.
      while (p_.NextToken() == '+') {
        p_.NextToken();
        p_.CheckToken(toString);
        s += p_.TokenString();
      }
      w_.WriteString(s);
      --depth_;
      return;
    }
    switch (p_.Token()) {
      case toSymbol: {
        std::string ident = p_.TokenComponentIdent();
        if (ident.size() > 255) p_.Error("Identifier too long");
        w_.WriteIdent(ident);
        break;
      }
      case toInteger:
        w_.WriteInteger(p_.TokenInt());
        break;
      case toFloat:
        switch (p_.FloatType()) {
          case 's': w_.WriteSingle(static_cast<float>(p_.TokenFloat())); break;
          // The number in the text is the amount times 10000, so 125000c gives 12.5. Rounding
          // comes first because the scaled value is a whole number.
          case 'c': w_.WriteCurrency(Currency::FromScaled(std::llround(static_cast<double>(p_.TokenFloat())))); break;
          case 'd': w_.WriteDate(static_cast<TDateTime>(p_.TokenFloat())); break;
          default: w_.WriteFloat(p_.TokenFloat()); break;
        }
        break;
      case '[':
        p_.NextToken();
        w_.WriteValue(vaSet);
        if (p_.Token() != ']') {
          for (;;) {
            // An integer is accepted as an element besides a name, and is written as its text.
            // After a comma another element must follow.
            if (p_.Token() != toInteger) p_.CheckToken(toSymbol);
            w_.WriteStr(p_.TokenString());
            if (p_.NextToken() == ']') break;
            p_.CheckToken(',');
            p_.NextToken();
          }
        }
        // The empty string is the end mark that the reader looks for, so it is written for [] as
        // well.
        w_.WriteStr({});
        break;
      case '(':
        p_.NextToken();
        w_.WriteListBegin();
        while (p_.Token() != ')') {
          // Without this test a list left open would be reported as an invalid value instead of a
          // missing ')'.
          if (p_.Token() == toEOF) p_.CheckToken(')');
          ConvertValue();
        }
        w_.WriteListEnd();
        break;
      case '{': {
        std::string data = p_.HexToBinary();
        w_.WriteValue(vaBinary);
        // The layout is the type, a four-byte count and then the raw bytes, as BinaryToText reads
        // it.
        auto n = static_cast<Longint>(data.size());
        w_.Write(&n, 4);
        w_.Write(data.data(), n);
        --depth_;
        return;  // HexToBinary has read the next token
      }
      case '<':
        p_.NextToken();
        w_.WriteValue(vaCollection);
        while (p_.Token() != '>') {
          // Also ends the loop when the text runs out, since the end token isn't "item" and raises
          // here.
          p_.CheckTokenSymbol("item");
          p_.NextToken();
          if (p_.Token() == '[') {
            p_.NextToken();
            p_.CheckToken(toInteger);
            // The index goes before the item's property list, where BinaryToText looks for an
            // integer.
            w_.WriteInteger(p_.TokenInt());
            p_.NextToken();
            p_.CheckToken(']');
            p_.NextToken();
          }
          w_.WriteListBegin();
          while (!p_.TokenSymbolIs("end")) ConvertProperty();
          w_.WriteListEnd();
          p_.NextToken();
        }
        w_.WriteListEnd();
        break;
      default:
        p_.Error("Invalid property value");
    }
    p_.NextToken();
    --depth_;
  }

  Parser& p_;
  TWriter& w_;
  int depth_ = 0;
};

}  // namespace

// Returns what lies between the current position and the end, and leaves the stream at its end. A
// string stream positioned at or past its end gives an empty string.
std::string ReadRest(TStream* input) {
  // A string stream hands over its rest in one copy.
  if (auto* strings = dynamic_cast<TStringStream*>(input)) {
    const std::string& data = strings->GetDataString();
    const Int64 at = strings->GetPosition();
    if (at < 0 || std::size_t(at) >= data.size()) return {};
    // Moves the stream to its end, as reading it in pieces would have done. The start was saved
    // above, so the copy still begins there.
    strings->Seek(0, soFromEnd);
    return data.substr(std::size_t(at));
  }
  std::string text;
  char chunk[4096];
  for (;;) {
    Longint n = input->Read(chunk, sizeof chunk);
    if (n <= 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  return text;
}

// Converts one root object with its children and writes the signature ahead of it. The parser
// refers to text directly, so text must not change during the call.
void ConvertTextToBinary(const std::string& text, TStream* output) {
  Parser parser(text);
  TWriter writer(output, 4096);
  writer.WriteSignature();
  TextToBinary converter(parser, writer);
  converter.ConvertObject();
  // The writer collects up to 4096 bytes, so the last part of the form reaches output only here.
  writer.FlushBuffer();
}

}  // namespace classes::detail

using namespace classes::detail;

// The text is built completely before output is touched, so a malformed form raises without
// leaving half a text behind.
void ObjectBinaryToText(TStream* input, TStream* output) {
  std::string text;
  {
    TReader reader(input, 4096);
    reader.ReadSignature();
    BinaryToText converter(reader, text);
    converter.ConvertObject();
  }
  output->WriteBuffer(text.data(), static_cast<Longint>(text.size()));
}

void ObjectTextToBinary(TStream* input, TStream* output) {
  // Made whole before any of it reaches output.
  TMemoryStream binary;
  ConvertTextToBinary(ReadRest(input), &binary);
  output->WriteBuffer(binary.GetMemory(), static_cast<Longint>(binary.GetSize()));
}

// Expects a resource header at the current position; input without one raises.
void ObjectResourceToText(TStream* input, TStream* output) {
  ReadResHeader(input);
  ObjectBinaryToText(input, output);
}

void ObjectTextToResource(TStream* input, TStream* output) {
  TMemoryStream binary;
  ObjectTextToBinary(input, &binary);
  // The resource is named after the root's class.
  binary.SetPosition(0);
  std::string className;
  {
    // The class name is read back from the finished binary form. The signature and the prefix come
    // before it in the stream and have to be read first.
    TReader reader(&binary, 256);
    reader.ReadSignature();
    TFilerFlags flags;
    Integer position;
    reader.ReadPrefix(flags, position);
    className = reader.ReadStr();
  }
  Int64 fixup;
  WriteResourceHeader(output, className, fixup);
  // Writes from the start of the memory block, so it doesn't matter where the reader left the
  // position.
  output->WriteBuffer(binary.GetMemory(), static_cast<Longint>(binary.GetSize()));
  FixupResourceHeader(output, fixup);
}

// Wraps both strings in streams, so the results and exceptions are those of the stream version.
std::string ObjectBinaryToText(const std::string& binary) {
  TStringStream in(binary), out;
  ObjectBinaryToText(&in, &out);
  return out.GetDataString();
}

std::string ObjectTextToBinary(const std::string& text) {
  TStringStream in(text), out;
  ObjectTextToBinary(&in, &out);
  return out.GetDataString();
}
