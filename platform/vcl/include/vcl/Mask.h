// Edit masks and the mask edit.
//
// An edit mask has up to three fields separated by ';': the mask itself, whether the
// literals are kept in Text ("0" drops them, anything else or nothing keeps them), and the
// character that shows an empty position in the edit (default '_'). In the mask:
//   !  optional characters are blanks at the start (else at the end) of Text
//   >  following characters upper case (until <);  <  lower case (until >);  <>  as typed
//   \  the next character is a literal
//   L  letter required          l  letter optional
//   A  letter or digit required a  letter or digit optional
//   C  any character required   c  any character optional
//   0  digit required           9  digit optional          #  digit or sign optional
//   :  the time separator       /  the date separator      _  a space
// Any other character is a literal. Positions in the public calls are 1-based.
#pragma once
#include <rtl/Exceptions.h>
#include <vcl/StdCtrls.h>

#include <string>

enum TMaskCharType { mcNone, mcLiteral, mcIntlLiteral, mcDirective, mcMask, mcMaskOpt, mcFieldSeparator, mcField };
enum TMaskDirective { mdReverseDir, mdUpperCase, mdLowerCase, mdLiteralChar };
using TMaskDirectives = SetOf<TMaskDirective>;

inline constexpr char mDirReverse = '!';
inline constexpr char mDirUpperCase = '>';
inline constexpr char mDirLowerCase = '<';
inline constexpr char mDirLiteral = '\\';
inline constexpr char mMskFieldSeparator = ';';
inline constexpr char mMskNoSave = '0';
inline constexpr char mMskBlank = '_';
inline constexpr char DefaultBlank = '_';

// The kind of the mask character at maskOffset (1-based) of editMask.
TMaskCharType MaskGetCharType(const std::string& editMask, int maskOffset);
// The directives in force at maskOffset (mdReverseDir holds for the whole mask).
TMaskDirectives MaskGetCurrentDirectives(const std::string& editMask, int maskOffset);
// The character a literal stands for (':' and '/' become the locale's separators, '_' a space).
char MaskIntlLiteralToChar(char ch);
// The second field: whether Text keeps the literals.
bool MaskGetMaskSave(const std::string& editMask);
// The third field: the blank character.
char MaskGetMaskBlank(const std::string& editMask);
// The number of positions of the edit text up to maskOffset (the length of the edit text for
// the whole mask).
int MaskOffsetToOffset(const std::string& editMask, int maskOffset);
// Formats value (without literals) into the mask: literals inserted, missing positions as
// blank (at the end, or at the start with '!').
std::string MaskDoFormatText(const std::string& editMask, const std::string& value, char blank);
// Formats a value as Text of the mask would hold it, with spaces for missing positions.
std::string FormatMaskText(const std::string& editMask, const std::string& value);

// The error of input that does not satisfy the mask.
class EDBEditError : public Exception {
public:
  using Exception::Exception;
};

class TCustomMaskEdit : public TCustomEdit {
  DECLARE_CLASS(TCustomMaskEdit, TCustomEdit)
  DECLARE_MESSAGE_MAP
public:
  explicit TCustomMaskEdit(TComponent* owner);

  const std::string& GetEditMask() const { return editMask_; }
  void SetEditMask(const std::string& value);
  // The text as the edit shows it: every position, blanks and literals.
  std::string GetEditText();
  void SetEditText(const std::string& value);
  // Without a mask the plain text; with one the edit text without blanks at the end (at the
  // start with '!'), the other blanks as spaces, and without the literals unless the mask
  // keeps them.
  std::string GetText();
  void SetText(const std::string& value);
  bool IsMasked() const { return !editMask_.empty(); }
  void SetMaxLength(int value) override;
  // EDBEditError when the text was changed and a required position is blank or does not fit
  // its mask character; the edit takes the focus with the cursor on that position.
  virtual void ValidateEdit();
  // Undoes the changes since the edit was entered.
  virtual void Reset();
  // Puts the cursor on position pos (0-based): that character selected, the caret before it.
  void SetCursor(int pos);
  void Clear();

protected:
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  virtual bool EditCanModify();
  // True when the edit text satisfies the mask; else pos is the first position that does not.
  virtual bool Validate(const std::string& value, int& pos);
  void ValidateError();
  std::string RemoveEditFormat(const std::string& value);
  std::string AddEditFormat(const std::string& value, bool active);
  void CheckCursor();
  void CMEnter(TMessage& message);
  void CMExit(TMessage& message);
  void CMWantSpecialKey(TWMKey& message);
  void WMLButtonUp(TWMMouse& message);
  void WMPaste(TMessage& message);
  void WMCut(TMessage& message);

private:
  struct Position {
    char maskChar = 0;
    TMaskCharType type = mcLiteral;
    char literal = 0;
    int caseMode = 0;  // 0 as typed, 1 upper, 2 lower
  };
  void Parse();
  bool IsInput(int pos) const;
  int NextInput(int pos) const;   // first input position at or after pos, else maxChars_
  int PrevInput(int pos) const;   // last input position before pos, else -1
  // The character ch as it goes into position pos, or 0 when it does not fit.
  char FitChar(int pos, char ch) const;
  void SelRange(int& start, int& stop);
  void StoreText(std::string text, int cursor);
  // Blanks the input positions in [start, stop).
  std::string BlankRange(std::string text, int start, int stop) const;
  bool InputChar(char ch);

  std::string editMask_;
  std::vector<Position> positions_;
  std::string oldValue_;
  int maxChars_ = 0;
  char blank_ = DefaultBlank;
  bool save_ = true;
  bool reverse_ = false;
  bool reEnter_ = false;
};

class TMaskEdit : public TCustomMaskEdit {
  DECLARE_CLASS(TMaskEdit, TCustomMaskEdit)
public:
  explicit TMaskEdit(TComponent* owner) : TCustomMaskEdit(owner) {}
};
