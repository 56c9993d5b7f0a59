// Edit-mask helpers: the kinds of mask characters, the mask's fields, and formatting a value
// into a mask.
#include <vcl/Mask.h>

#include <rtl/FormatSettings.h>

#include <vector>

namespace {

// The kind of every character of a mask: the mask part up to the first ';' that is not
// escaped, then the separator and the fields.
std::vector<TMaskCharType> ScanMask(const std::string& mask) {
  std::vector<TMaskCharType> types(mask.size(), mcNone);
  bool inMask = true;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    char c = mask[i];
    // After the first separator nothing is escaped any more: each further separator starts another
    // field. "00:00;1;_" scans as two inputs, a locale literal, two inputs, separator, field,
    // separator, field.
    if (!inMask) {
      types[i] = c == mMskFieldSeparator ? mcFieldSeparator : mcField;
      continue;
    }
    if (c == mDirLiteral) {
      // The escape itself takes no position, and the character after it is a literal even if it
      // would otherwise be a mask character. At the very end of the mask it stands alone.
      types[i] = mcDirective;
      if (i + 1 < mask.size()) types[++i] = mcLiteral;
      continue;
    }
    switch (c) {
      case mMskFieldSeparator: types[i] = mcFieldSeparator; inMask = false; break;
      case 'L': case 'A': case 'C': case '0': types[i] = mcMask; break;
      case 'l': case 'a': case 'c': case '9': case '#': types[i] = mcMaskOpt; break;
      case ':': case '/': types[i] = mcIntlLiteral; break;
      case mDirReverse: case mDirUpperCase: case mDirLowerCase: types[i] = mcDirective; break;
      default: types[i] = mcLiteral; break;
    }
  }
  return types;
}

// The fields after the mask: [0] save-literals, [1] blank; each may be missing.
std::vector<std::string> MaskFields(const std::string& mask) {
  std::vector<TMaskCharType> types = ScanMask(mask);
  std::vector<std::string> fields;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    // A field is opened by its separator, so an empty one keeps its index: "00;;_" gives "" and
    // "_".
    if (types[i] == mcFieldSeparator) fields.emplace_back();
    else if (types[i] == mcField && !fields.empty()) fields.back() += mask[i];
  }
  return fields;
}

bool IsPosition(TMaskCharType t) { return t == mcLiteral || t == mcIntlLiteral || t == mcMask || t == mcMaskOpt; }

}  // namespace

// maskOffset is one-based; anything outside the mask gives mcNone.
TMaskCharType MaskGetCharType(const std::string& editMask, int maskOffset) {
  if (maskOffset < 1 || maskOffset > int(editMask.size())) return mcNone;
  return ScanMask(editMask)[std::size_t(maskOffset - 1)];
}

// Collects what applies at the one-based maskOffset. The reverse directive counts wherever it
// stands, while case directives count only up to and including that offset. In ">L<>a" offset 2 is
// upper case and offset 5 has no conversion.
TMaskDirectives MaskGetCurrentDirectives(const std::string& editMask, int maskOffset) {
  TMaskDirectives result;
  std::vector<TMaskCharType> types = ScanMask(editMask);
  for (std::size_t i = 0; i < editMask.size(); ++i) {
    if (types[i] == mcDirective && editMask[i] == mDirReverse) result.Include(mdReverseDir);
  }
  int end = std::min<int>(maskOffset, int(editMask.size()));
  for (int i = 0; i < end; ++i) {
    // An escaped '<' or '>' was scanned as a literal and so does not switch the case.
    if (types[std::size_t(i)] != mcDirective) continue;
    char c = editMask[std::size_t(i)];
    if (c == mDirUpperCase) {
      result.Exclude(mdLowerCase);
      // "<>" ends case conversion; a '>' right after '<' belongs to it.
      if (i > 0 && editMask[std::size_t(i - 1)] == mDirLowerCase && types[std::size_t(i - 1)] == mcDirective) {
        result.Exclude(mdUpperCase);
      } else {
        result.Include(mdUpperCase);
      }
    } else if (c == mDirLowerCase) {
      result.Exclude(mdUpperCase);
      result.Include(mdLowerCase);
    }
  }
  return result;
}

// The separators are read at the time of the call, so a mask that was already parsed keeps the
// ones it had then.
char MaskIntlLiteralToChar(char ch) {
  switch (ch) {
    case ':': return TimeSeparator;
    case '/': return DateSeparator;
    case mMskBlank: return ' ';
    default: return ch;
  }
}

// Literals are saved unless the first field starts with mMskNoSave; a missing or empty field means
// they are saved.
bool MaskGetMaskSave(const std::string& editMask) {
  std::vector<std::string> fields = MaskFields(editMask);
  return fields.empty() || fields[0].empty() || fields[0][0] != mMskNoSave;
}

char MaskGetMaskBlank(const std::string& editMask) {
  std::vector<std::string> fields = MaskFields(editMask);
  if (fields.size() >= 2 && !fields[1].empty()) return fields[1][0];
  return DefaultBlank;
}

// Counts the text positions among the first maskOffset mask characters. In ">(00" offset 3 gives
// 2, as the directive takes no place in the text.
int MaskOffsetToOffset(const std::string& editMask, int maskOffset) {
  std::vector<TMaskCharType> types = ScanMask(editMask);
  int n = 0;
  for (int i = 0; i < maskOffset && i < int(types.size()); ++i)
    if (IsPosition(types[std::size_t(i)])) ++n;
  return n;
}

// Spreads a value without literals over the mask and fills the rest with blank. With "00:00", ':'
// as time separator and blank '_', "123" gives "12:3_", or "_1:23" when the mask is reversed.
std::string MaskDoFormatText(const std::string& editMask, const std::string& value, char blank) {
  std::vector<TMaskCharType> types = ScanMask(editMask);
  // The literal or the input slot of every position, in order.
  std::vector<int> slots;  // -1 input, else the literal character
  for (std::size_t i = 0; i < editMask.size(); ++i) {
    // The Byte conversion below keeps characters above 0x7F positive, so none of them can be
    // mistaken for the -1 of an input slot.
    if (types[i] == mcLiteral || types[i] == mcIntlLiteral)
      slots.push_back(Byte(MaskIntlLiteralToChar(editMask[i])));
    else if (types[i] == mcMask || types[i] == mcMaskOpt)
      slots.push_back(-1);
  }
  std::string result(slots.size(), blank);
  bool reverse = MaskGetCurrentDirectives(editMask, 1).Contains(mdReverseDir);
  if (!reverse) {
    std::size_t v = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
      if (slots[i] >= 0) result[i] = char(slots[i]);
      else if (v < value.size()) result[i] = value[v++];
    }
  } else {
    std::size_t v = value.size();
    for (std::size_t i = slots.size(); i-- > 0;) {
      if (slots[i] >= 0) result[i] = char(slots[i]);
      else if (v > 0) result[i] = value[--v];
    }
  }
  return result;
}

std::string FormatMaskText(const std::string& editMask, const std::string& value) {
  if (!MaskGetMaskSave(editMask)) return MaskDoFormatText(editMask, value, ' ');
  // The value holds the literals already: it lines up with the positions.
  std::vector<TMaskCharType> types = ScanMask(editMask);
  std::string result;
  std::size_t v = 0;
  for (std::size_t i = 0; i < editMask.size(); ++i) {
    if (types[i] == mcLiteral || types[i] == mcIntlLiteral) {
      result += MaskIntlLiteralToChar(editMask[i]);
      // v also moves past the literals, because the value has a character for each of them; the
      // mask's own literal is the one written.
      ++v;
    } else if (types[i] == mcMask || types[i] == mcMaskOpt) {
      result += v < value.size() ? value[v] : ' ';
      ++v;
    }
  }
  return result;
}
