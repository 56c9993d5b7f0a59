// The filter expression parser and evaluator.
#include "FilterExpr.h"

#include <rtl/Strings.h>

#include <cctype>
#include <vector>

namespace db::detail {

// Turns a filter's text into a tree of conditions once, then tests that tree against the current
// field values on each Evaluate call. The constructor hands the text to a local Parser, which
// splits it into tokens and descends through OR, AND, NOT, comparison and operand, so the nesting
// of the tree carries the precedence. Eval walks the finished tree and reads fields through the
// pointers bound while parsing. Nodes own their children but not the fields, so the fields must
// outlive the expression.
struct FilterExpression::Node {
  enum Kind { And, Or, Not, Compare, IsNull, Field, Const, Truth } kind;
  std::string op;  // for Compare
  // Not and IsNull use a alone and leave b null.
  std::unique_ptr<Node> a, b;
  TField* field = nullptr;
  Variant value;
  bool partial = false;  // a string constant ending in '*'
  bool negate = false;   // IS NOT NULL
};

namespace {

// text holds a string without its quotes, so type is what tells the constant 'AND' from the word
// AND.
struct Token {
  enum Type { End, Ident, String, Number, Op, LParen, RParen } type;
  std::string text;
};

class Parser {
public:
  Parser(const std::string& text, TDataSet* ds, TFilterOptions options) : text_(text), ds_(ds), options_(options) {
    Tokenize();
  }

  // Text left after a complete condition is an error: "A = 1 B = 2" stops at B.
  std::unique_ptr<FilterExpression::Node> Parse() {
    auto n = ParseOr();
    if (Peek().type != Token::End) Error("Unexpected '" + Peek().text + "'");
    return n;
  }

private:
  using Node = FilterExpression::Node;

  // DatabaseError throws, so callers need no return after an Error call.
  [[noreturn]] void Error(const std::string& what) {
    DatabaseError("Filter expression incorrectly terminated or invalid: " + what + " in \"" + text_ + "\"", ds_);
  }

  void Tokenize() {
    std::size_t i = 0;
    while (i < text_.size()) {
      // The character functions take values of unsigned char; a plain negative char would be
      // undefined behaviour.
      unsigned char ch = static_cast<unsigned char>(text_[i]);
      if (std::isspace(ch)) { ++i; continue; }
      if (ch == '\'' || ch == '"') {
        char q = static_cast<char>(ch);
        std::string s;
        ++i;
        for (;;) {
          if (i >= text_.size()) Error("unterminated string");
          if (text_[i] == q) {
            // A doubled quote stands for one quote inside the string: 'O''Hara' gives O'Hara.
            if (i + 1 < text_.size() && text_[i + 1] == q) { s += q; i += 2; continue; }
            ++i;
            break;
          }
          s += text_[i++];
        }
        tokens_.push_back({Token::String, s});
      } else if (ch == '[') {
        std::size_t end = text_.find(']', i);
        if (end == std::string::npos) Error("missing ]");
        // Brackets admit names that the plain form below would split, such as [Ship Date].
        tokens_.push_back({Token::Ident, text_.substr(i + 1, end - i - 1)});
        i = end + 1;
      } else if (std::isdigit(ch) || (ch == '.' && i + 1 < text_.size() && std::isdigit(static_cast<unsigned char>(text_[i + 1])))) {
        std::size_t j = i;
        // A sign belongs to the number only right after an exponent letter: 1.5e-3 is one token,
        // while 5-3 ends the number at the minus.
        while (j < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[j])) || text_[j] == '.' || text_[j] == 'e' || text_[j] == 'E' ||
                                    ((text_[j] == '+' || text_[j] == '-') && (text_[j - 1] == 'e' || text_[j - 1] == 'E'))))
          ++j;
        tokens_.push_back({Token::Number, text_.substr(i, j - i)});
        i = j;
      } else if (std::isalpha(ch) || ch == '_' || ch >= 0x80) {
        std::size_t j = i;
        // Bytes from 0x80 up count as letters, so names with national characters need no brackets.
        while (j < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[j])) || text_[j] == '_' ||
                                    static_cast<unsigned char>(text_[j]) >= 0x80))
          ++j;
        tokens_.push_back({Token::Ident, text_.substr(i, j - i)});
        i = j;
      } else if (ch == '(') { tokens_.push_back({Token::LParen, "("}); ++i; }
      else if (ch == ')') { tokens_.push_back({Token::RParen, ")"}); ++i; }
      else if (ch == '<' || ch == '>' || ch == '=') {
        std::string op(1, static_cast<char>(ch));
        // For "<>" the first increment moves to '>' and appends it; the one below steps past it.
        if (i + 1 < text_.size() && (text_[i + 1] == '=' || (ch == '<' && text_[i + 1] == '>'))) op += text_[++i];
        ++i;
        tokens_.push_back({Token::Op, op});
      } else {
        Error(std::string("unexpected character '") + static_cast<char>(ch) + "'");
      }
    }
    // The End token lets Peek work without a bounds check, as Next does not move beyond it.
    tokens_.push_back({Token::End, ""});
  }

  const Token& Peek() const { return tokens_[pos_]; }
  // Returns a copy, which ParseOperand may then alter without touching the token list.
  Token Next() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
  bool IsWord(const char* w) const { return Peek().type == Token::Ident && AnsiSameText(Peek().text, w); }

  // The loop makes chains lean left, and each side is a whole AND chain: a OR b AND c becomes
  // Or(a, And(b, c)).
  std::unique_ptr<Node> ParseOr() {
    auto left = ParseAnd();
    while (IsWord("OR")) {
      Next();
      auto n = std::make_unique<Node>();
      n->kind = Node::Or;
      n->a = std::move(left);
      n->b = ParseAnd();
      left = std::move(n);
    }
    return left;
  }

  std::unique_ptr<Node> ParseAnd() {
    auto left = ParseNot();
    while (IsWord("AND")) {
      Next();
      auto n = std::make_unique<Node>();
      n->kind = Node::And;
      n->a = std::move(left);
      n->b = ParseNot();
      left = std::move(n);
    }
    return left;
  }

  // NOT takes in a whole comparison, so NOT A = 1 means NOT (A = 1). The recursion allows NOT NOT.
  std::unique_ptr<Node> ParseNot() {
    if (IsWord("NOT")) {
      Next();
      auto n = std::make_unique<Node>();
      n->kind = Node::Not;
      n->a = ParseNot();
      return n;
    }
    return ParseCompare();
  }

  std::unique_ptr<Node> ParseCompare() {
    auto left = ParseOperand();
    if (IsWord("IS")) {
      Next();
      auto n = std::make_unique<Node>();
      n->kind = Node::IsNull;
      if (IsWord("NOT")) { Next(); n->negate = true; }
      if (!IsWord("NULL")) Error("NULL expected after IS");
      Next();
      n->a = std::move(left);
      return n;
    }
    if (Peek().type == Token::Op) {
      auto n = std::make_unique<Node>();
      n->kind = Node::Compare;
      n->op = Next().text;
      n->a = std::move(left);
      n->b = ParseOperand();
      // Two constants would give the same answer for every record, so such a comparison is refused
      // while parsing.
      if (n->a->kind == Node::Const && n->b->kind == Node::Const) Error("a comparison needs a field");
      return n;
    }
    // A bare constant ends up here and is refused; a bare field passes and is read as a boolean by
    // Eval.
    if (left->kind != Node::Field && left->kind != Node::Truth && left->kind != Node::And && left->kind != Node::Or &&
        left->kind != Node::Not && left->kind != Node::Compare && left->kind != Node::IsNull)
      Error("a condition expected");
    return left;
  }

  std::unique_ptr<Node> ParseOperand() {
    Token t = Next();
    auto n = std::make_unique<Node>();
    switch (t.type) {
      case Token::LParen: {
        // Starting again at the lowest precedence lets parentheses hold any condition; the inner
        // node is returned without a wrapper.
        auto inner = ParseOr();
        if (Next().type != Token::RParen) Error("missing )");
        return inner;
      }
      case Token::String:
        n->kind = Node::Const;
        // The star is cut off here, so 'A*' is stored as the prefix A. With foNoPartialCompare it
        // stays an ordinary character.
        if (!t.text.empty() && t.text.back() == '*' && !options_.Contains(foNoPartialCompare)) {
          n->partial = true;
          t.text.pop_back();
        }
        n->value = Variant(t.text);
        return n;
      case Token::Number: {
        Extended e;
        std::string s = t.text;
        bool ok = false;
        double d = 0;
        // std::stod throws on input out of range; catching it lets the error name the filter text.
        try {
          d = std::stod(s);
          ok = true;
        } catch (...) {
        }
        (void)e;
        if (!ok) Error("bad number " + s);
        n->kind = Node::Const;
        n->value = Variant(d);
        return n;
      }
      case Token::Ident:
        if (AnsiSameText(t.text, "NULL")) { n->kind = Node::Const; n->value = Null; return n; }
        if (AnsiSameText(t.text, "TRUE") || AnsiSameText(t.text, "FALSE")) {
          n->kind = Node::Const;
          n->value = Variant(AnsiSameText(t.text, "TRUE"));
          return n;
        }
        n->kind = Node::Field;
        // The name is looked up once here, so evaluating a record needs no search by name.
        n->field = ds_->FindField(t.text);
        if (!n->field) Error("field '" + t.text + "' not found");
        return n;
      default: Error(t.type == Token::End ? std::string("unexpected end") : "unexpected '" + t.text + "'");
    }
  }

  std::string text_;
  TDataSet* ds_;
  TFilterOptions options_;
  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
};

Variant ValueOf(const FilterExpression::Node* n) {
  if (n->kind == FilterExpression::Node::Field) return n->field->GetAsVariant();
  return n->value;
}

}  // namespace

FilterExpression::FilterExpression(const std::string& text, TDataSet* dataSet, TFilterOptions options)
    : options_(options) {
  Parser p(text, dataSet, options);
  root_ = p.Parse();
}

// Defined here because unique_ptr needs the complete Node type to delete the tree, and the header
// only declares it.
FilterExpression::~FilterExpression() = default;

static bool Eval(const FilterExpression::Node* n, TFilterOptions options) {
  using N = FilterExpression::Node;
  switch (n->kind) {
    // The right side is skipped when the left one decides, so its fields are not read.
    case N::And: return Eval(n->a.get(), options) && Eval(n->b.get(), options);
    case N::Or: return Eval(n->a.get(), options) || Eval(n->b.get(), options);
    // Logic has two values: a condition that is false because of a null becomes true under NOT.
    case N::Not: return !Eval(n->a.get(), options);
    case N::IsNull: {
      bool isNull = ValueOf(n->a.get()).IsClear();
      return n->negate ? !isNull : isNull;
    }
    case N::Field: {
      Variant v = n->field->GetAsVariant();
      return !v.IsClear() && v.AsBoolean();
    }
    case N::Compare: {
      Variant a = ValueOf(n->a.get()), b = ValueOf(n->b.get());
      const std::string& op = n->op;
      // Nulls are settled before any conversion. Capital = Null is true for a null field, <> is
      // true when just one side is null, and the ordering operators are false.
      if (a.IsClear() || b.IsClear()) {
        bool both = a.IsClear() && b.IsClear();
        if (op == "=") return both;
        if (op == "<>") return !both;
        return false;
      }
      // The full value is cut to the length of the prefix: for Name = 'A*' and the value Anna, len
      // is 1 and A is compared with A. The cut applies to the ordering operators too.
      bool partial = n->a->partial || n->b->partial;
      int c;
      if (a.VarType() == varString || b.VarType() == varString) {
        std::string sa = a.AsString(), sb = b.AsString();
        if (partial) {
          std::size_t len = n->b->partial ? sb.size() : sa.size();
          if (n->b->partial && sa.size() > len) sa.resize(len);
          if (n->a->partial && sb.size() > len) sb.resize(len);
        }
        c = options.Contains(foCaseInsensitive) ? AnsiCompareText(sa, sb) : AnsiCompareStr(sa, sb);
        // The collation may call two different strings equal; a case-sensitive filter then falls
        // back on byte order, so = holds only for identical text.
        if (!options.Contains(foCaseInsensitive) && c == 0 && sa != sb) c = sa < sb ? -1 : 1;
      } else {
        // Without a string on either side, both values are compared as floating-point numbers.
        double x = a.AsFloat(), y = b.AsFloat();
        c = x < y ? -1 : x > y ? 1 : 0;
      }
      if (op == "=") return c == 0;
      if (op == "<>") return c != 0;
      if (op == "<") return c < 0;
      if (op == ">") return c > 0;
      if (op == "<=") return c <= 0;
      if (op == ">=") return c >= 0;
      return false;
    }
    default: return false;
  }
}

bool FilterExpression::Evaluate(TDataSet*) const { return Eval(root_.get(), options_); }

}  // namespace db::detail
