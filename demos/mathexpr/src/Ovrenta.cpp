// The expression evaluator: a two-pass rewrite into normal form and an operator-precedence
// machine whose priorities grow tenfold per open parenthesis.
#include <mathexpr/Ovrenta.h>

#include <classes/Published.h>
#include <rtl/Strings.h>

#include <cfenv>
#include <cmath>
#include <numbers>

namespace {

// Evaluates typed formulas in two calls: Analyse produces the text that Evaluate expects. Evaluate
// scans it once and hands operators to Push, which sets their priority; Reduce then applies the
// waiting operation or stacks it, and Apply computes under Guard and records a fault in Status.
// The scanning state lives in members that Evaluate resets on entry, so one object cannot run two
// evaluations at once.
constexpr Extended kE = std::numbers::e_v<long double>;
constexpr Extended kPi = std::numbers::pi_v<long double>;
constexpr char kSup2 = '\xB2';
constexpr char kSup3 = '\xB3';

bool IsFunction(char c) { return c != 0 && std::string_view("acstCSTLl").find(c) != std::string_view::npos; }
bool IsConstant(char c) { return c == 'e' || c == 'p' || c == 'x'; }
bool IsBinary(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }
bool StartsOperand(char c) { return c == '(' || IsFunction(c) || IsConstant(c); }

// The operation of one step, with the floating-point faults it raised.
struct Guarded {
  Extended Value;
  bool Fault;
};

template <class F>
Guarded Guard(F f) {
  // The flags are sticky, so a fault left by an earlier step would otherwise be charged to this
  // one.
  std::feclearexcept(FE_ALL_EXCEPT);
  Extended v = f();
  int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW);
  if ((raised & FE_INVALID) || std::isnan(v)) return {0, true};
  if ((raised & (FE_DIVBYZERO | FE_OVERFLOW)) || std::isinf(v)) return {1, true};
  // A subnormal result is a value like any other; only a result lost to zero is a fault.
  if ((raised & FE_UNDERFLOW) && v == 0) return {1, true};
  return {v, false};
}

Extended RaiseTo(Extended l, Extended r) {
  Extended whole = std::trunc(r);
  Extended frac = r - whole;
  if (frac != 0) {
    long m = 0, q = 1;
    // A negative base has a real fractional power only if the exponent, as a fraction n/q, has an
    // odd q; the parity of n then gives the sign. (-8)^(1/3) finds 1/3 and returns -2. An even q
    // takes the log of a negative number, which Guard turns into a fault.
    mathexpr::detail::NearestFraction(std::fabs(frac), m, q);
    if (frac < 0) m = -m;
    long n = long(q * whole) + m;
    bool qOdd = q % 2 != 0, nOdd = n % 2 != 0;
    if (qOdd && nOdd && l < 0) return -std::pow(std::fabs(l), r);
    if (!qOdd || nOdd || l >= 0) return std::exp(r * std::log(l));
    return std::pow(std::fabs(l), r);
  }
  Extended v = std::pow(std::fabs(l), r);
  if (l < 0 && std::fmod(whole, 2) != 0) v = -v;
  return v;
}

Extended Function(char f, Extended v) {
  switch (f) {
    case 'a': return std::fabs(v);
    case 'c': return std::cos(v);
    case 's': {
      Extended q = v / kPi;
      // kPi is rounded, so the sine of a multiple of pi would leave a tiny residue; a quotient
      // barely past a whole number gives exactly 0.
      if (std::fabs(q - std::trunc(q)) < 1E-13L) return 0;
      return std::sin(v);
    }
    case 't': return std::tan(v);
    case 'C': return std::acos(v);
    case 'S': return std::asin(v);
    case 'T': return std::atan(v);
    case 'L': return std::log10(v);
    case 'l': return v == kE ? 1 : std::log(v);
  }
  return v;
}

}  // namespace

namespace mathexpr::detail {
void NearestFraction(Extended f, long& numerator, long& denominator) {
  long ln = 0, ld = 1, un = 1, ud = 1;
  for (;;) {
    // The mediant replaces the bound on its own side of f, so the bounds close in: 0.75 is reached
    // through 1/2, 2/3 and 3/4.
    long mn = ln + un, md = ld + ud;
    if (md > 1000) {
      Extended dl = f - Extended(ln) / ld, du = Extended(un) / ud - f;
      if (du <= dl) numerator = un, denominator = ud;
      else numerator = ln, denominator = ld;
      return;
    }
    Extended m = Extended(mn) / md;
    if (std::fabs(m - f) <= 1E-6L) {
      numerator = mn;
      denominator = md;
      return;
    }
    if (m >= f) un = mn, ud = md;
    else ln = mn, ld = md;
  }
}
}  // namespace mathexpr::detail

IMPLEMENT_CLASS(TOvrenta) {}

TOvrenta::TOvrenta(TComponent* owner) : TComponent(owner) {}
TOvrenta::~TOvrenta() = default;

void TOvrenta::Analyse(const std::string& source, std::string& analysed) {
  // First pass: brackets, bars, names and superscripts.
  std::string mid;
  int brackets = 0;
  bool barOpen = false;
  static const struct { const char* Name; char Letter; } names[] = {
      {"cos", 'c'}, {"sin", 's'}, {"tan", 't'}, {"Cos", 'C'}, {"Sin", 'S'},
      {"Tan", 'T'}, {"Log", 'L'}, {"abs", 'a'}, {"ln", 'l'}};
  for (std::size_t i = 0; i < source.size();) {
    char c = source[i];
    if (c == '(' || c == '[') {
      mid += '(';
      ++brackets;
    } else if (c == ')' || c == ']') {
      mid += ')';
      --brackets;
    } else if (c == '|') {
      mid += barOpen ? ")" : "a(";
      barOpen = !barOpen;
    } else if (c == kSup2) {
      mid += "^(2)";
    } else if (c == kSup3) {
      mid += "^(3)";
    } else if (c != ' ') {
      bool matched = false;
      for (const auto& n : names) {
        std::size_t len = std::char_traits<char>::length(n.Name);
        if (source.compare(i, len, n.Name) == 0) {
          mid += n.Letter;
          i += len;
          matched = true;
          break;
        }
      }
      if (matched) continue;
      mid += c;
    }
    ++i;
  }
  if (brackets != 0) {
    LastMessage = "Missing parenthesis, result may not be accurate!";
    if (OnShowMessage) OnShowMessage(LastMessage);
  }

  // Second pass: explicit parentheses around exponents, divisors and function arguments.
  std::string out;
  int pending = 0;
  for (std::size_t i = 0; i < mid.size(); ++i) {
    char c = mid[i];
    char n = i + 1 < mid.size() ? mid[i + 1] : '\0';
    char b = i > 0 ? mid[i - 1] : '\0';
    bool nBlocks = IsBinary(n) || n == '^' || n == '(' || n == ')' || n == ' ' || n == kSup2 || n == kSup3;
    // Only the first ^ or / opens a parenthesis here; a later ^ falls inside it, so 2^3^2 becomes
    // 2^(3^2), which is 512. Likewise 1/2x becomes 1/(2x).
    if ((c == '^' || c == '/') && n != '(' && pending == 0) {
      out += c;
      out += '(';
      pending = 1;
    } else if ((IsFunction(c) || (IsConstant(c) && !IsFunction(n))) && n != '\0' && !nBlocks) {
      // Nested functions each add a pending parenthesis: sin cos x becomes s(c(x)). Left as scx,
      // both would have equal priority and s would be applied before its argument was read.
      out += c;
      out += '(';
      ++pending;
    } else if (pending > 0 && IsConstant(c) && (IsFunction(n) || n == ' ')) {
      out += c;
      out.append(std::size_t(pending), ')');
      pending = 0;
    } else {
      // A binary operator ends the open arguments, so sin 2x+1 becomes s(2x)+1; right after ^ or /
      // it is a sign and stays inside, as in 2^(-3).
      bool closes = (IsBinary(c) && b != '^' && b != '/') || c == ')' ||
                    (IsFunction(c) && b != '^' && b != '/' && !IsFunction(b));
      if (closes && pending > 0) {
        out.append(std::size_t(pending), ')');
        pending = 0;
      }
      out += c;
    }
  }
  out.append(std::size_t(pending), ')');
  analysed = out;
}

Extended TOvrenta::Apply(char op, Extended left, Extended right) {
  Guarded g = Guard([&]() -> Extended {
    switch (op) {
      case '+': return left + right;
      case '-': return left - right;
      case '*': return left * right;
      case '/': return left / right;
      case '^': return RaiseTo(left, right);
      default: return Function(op, right);
    }
  });
  if (g.Fault) Status = 0;
  return g.Value;
}

void TOvrenta::Reduce() {
  // Equal priorities apply at once, so operators group from the left: 8-3-2 is 5-2. In 2+3*4 the *
  // outranks the waiting +, so 2 and + are stacked and 3 becomes the left operand.
  if (pendPri_ <= curPri_) {
    acc_ = Apply(curOp_, acc_, operand_);
  } else {
    stack_.push_back({curPri_, curOp_, acc_});
    acc_ = operand_;
  }
  curOp_ = pendOp_;
  curPri_ = pendPri_;
  // The new operator may also release stacked ones: at the end of 2+3*4 the product gives 12, then
  // the stacked 2+ is popped to give 14.
  while (stack_.size() > 1 && curPri_ <= stack_.back().Priority) {
    Entry top = stack_.back();
    stack_.pop_back();
    acc_ = Apply(top.Op, top.Value, acc_);
  }
}

void TOvrenta::Push(char op, Extended factor) {
  pendOp_ = op;
  pendPri_ = level_ * factor;
  Reduce();
  number_.clear();
}

Extended TOvrenta::Evaluate(const std::string& analysed, Extended x) {
  PreviousStatus = Status;
  Status = 1;
  // Starting with a waiting 1* lets the first operand enter like any other.
  acc_ = 1;
  operand_ = 0;
  curOp_ = '*';
  curPri_ = 2;
  level_ = 1;
  stack_.assign(1, Entry{0, '*', 0});  // the bottom entry, never popped
  number_.clear();
  // The added + forces out the last waiting operation.
  std::string text = analysed + "+";
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    char n = i + 1 < text.size() ? text[i + 1] : '\0';
    char b = i > 0 ? text[i - 1] : '\0';
    if (c == '(') {
      level_ *= 10;
    } else if (c == ')') {
      // The level drops first so that an implied product, as in (x+1)2, binds outside the
      // parenthesis.
      level_ /= 10;
      if (!(IsBinary(n) || n == '^' || n == ')')) Push('*', 2);
    } else if (c == '*' || c == '/') {
      Push(c, 2);
    } else if (c == '^') {
      Push(c, 3);
    } else if (IsFunction(c)) {
      Push(c, 4);
    } else if (c == '+' || c == '-') {
      bool sign = i == 0 || b == '(' || b == '*' || b == '+' || b == '-' || b == '/' || b == '^';
      if (sign) {
        number_ += c;
        // A leading sign becomes a factor of 1 or -1, so -x^2 at x = 3 is -1*9. Elsewhere a sign
        // before digits stays in number_, so 3*-2 reads -2.
        if (StartsOperand(n) || i == 0) {
          number_ += '1';
          operand_ = StrToFloat(number_);
          Push('*', 2);
        }
      } else {
        Push(c, 1);
      }
    } else if ((c >= '0' && c <= '9') || c == '.') {
      number_ += c;
      operand_ = StrToFloat(number_);
      if (StartsOperand(n)) Push('*', 2);
    } else if (IsConstant(c)) {
      operand_ = c == 'e' ? kE : c == 'p' ? kPi : x;
      if (StartsOperand(n)) Push('*', 2);
    }
  }
  return acc_;
}
