// Free functions in the manner of an xBase language's run-time library: strings, numbers
// written through picture clauses and in words, and dates.
//
// Texts are Windows-1252 strings whose positions count from 1, as the rest of the system
// counts them. "Blank" is any character of code 32 or below; Upper changes only a..z.
// A pad argument is a string: "" and "\0" both stand for one blank; a length of 0 or below
// stands for 80.
//
// Encrypt/Decrypt are an autokey XOR scramble with a 16-bit key: they hide text from a casual
// look and nothing more. They are obfuscation, not encryption; never use them to protect
// secrets.
#pragma once
#include <rtl/Types.h>
#include <rtl/Currency.h>

#include <initializer_list>
#include <string>

// ---- strings -------------------------------------------------------------------------------
std::string Replicate(char ch, int count);
std::string Space(int count);
std::string LTrim(const std::string& s);
std::string RTrim(const std::string& s);
std::string AllTrim(const std::string& s);
std::string Upper(const std::string& s);
std::string PadL(const std::string& s, const std::string& pad, int len);
std::string PadR(const std::string& s, const std::string& pad, int len);
std::string PadC(const std::string& s, const std::string& pad, int len);
std::string StrZero(const std::string& s, int len);
std::string SubStr(const std::string& s, int start, int count);
std::string Left(const std::string& s, int count);
std::string Right(const std::string& s, int count);
int At(const std::string& sub, const std::string& s);
int AtI(const std::string& sub, const std::string& s);
int RAt(const std::string& sub, const std::string& s);
std::string Stuff(const std::string& s, int start, int delCount, const std::string& ins);
// Replaces the occurrences numbered start .. start+count-1 (count 0: all from start on).
std::string StrTran(const std::string& s, const std::string& find, const std::string& repl,
                    int start, int count);
bool ContainsAny(const std::string& items, const std::string& s, const std::string& delimiter);
bool IsAlpha(const std::string& s);
bool IsDigit(const std::string& s);
bool IsUpper(const std::string& s);
bool IsLower(const std::string& s);
bool IsNumeric(const std::string& s);
bool IsFloat(const std::string& s);
std::string IIFS(bool cond, const std::string& a, const std::string& b);
int IIFI(bool cond, int a, int b);
std::string Proper(const std::string& s);
// Four characters: the first letter and three digits. An empty name gives "".
std::string Soundex(const std::string& name);
// Obfuscation only (see the file comment). Decrypt(Encrypt(s, k), k) == s.
std::string Encrypt(const std::string& s, Word key);
std::string Decrypt(const std::string& s, Word key);
// The 16-bit key the demonstration scrambles its sample text with: the value Key of section
// [Cipher] of "xbasedemo.ini" in the settings root's Windows folder, 0x3E7A when absent or
// not a number from 0 to 65535.
Word DemoCipherKey();

// ---- picture clauses and words -----------------------------------------------------------
// The value handed to Transform: the kind and payload of one element of an open array.
struct TTransformArg {
  enum Kind : unsigned char {
    vtInteger, vtBoolean, vtChar, vtExtended, vtString, vtPointer, vtPChar, vtObject, vtClass,
    vtWideChar, vtPWideChar, vtAnsiString, vtCurrency, vtVariant
  };
  TTransformArg(int v) : VType(vtInteger), Int(v) {}
  TTransformArg(bool v) : VType(vtBoolean), Bool(v) {}
  TTransformArg(char v) : VType(vtChar), Text(1, v) {}
  TTransformArg(double v) : VType(vtExtended), Ext(v) {}
  TTransformArg(long double v) : VType(vtExtended), Ext(v) {}
  TTransformArg(const char* v) : VType(vtPChar), Text(v ? v : "") {}
  TTransformArg(const std::string& v) : VType(vtAnsiString), Text(v) {}
  TTransformArg(Currency v) : VType(vtCurrency), Curr(v.Scaled()) {}
  // Any kind by its code (used for the kinds Transform refuses, and for codes beyond 13).
  static TTransformArg OfKind(int kind) {
    TTransformArg a(0);
    a.VType = kind;
    return a;
  }
  int VType;
  Integer Int = 0;
  bool Bool = false;
  Extended Ext = 0;
  Int64 Curr = 0;
  std::string Text;
};

// Raises Exception with the messages of the picture errors.
std::string Transform(std::initializer_list<TTransformArg> value, const std::string& picture);
std::string NTransForm(const std::string& picture, double x);
std::string BTransForm(bool b, const std::string& picture);
std::string CTransForm(const std::string& s, const std::string& picture);
std::string NumberOfHundreds(int n);
std::string NumWord(double x);
// |base| raised to exponent.
double Power(double exponent, double base);

// ---- dates ---------------------------------------------------------------------------------
std::string DToC(TDateTime d);
std::string DToS(TDateTime d);
int DoW(TDateTime d);
std::string CDoW(int n);
std::string CMonth(int n);
int Month(TDateTime d);
int Year(TDateTime d);
std::string FirstOfMonth(TDateTime d);
std::string LastOfMonth(TDateTime d);
// 0 for a month outside 1..12.
int DaysPerMonth(int y, int m);
// The time of day in seconds as a 16-bit count: it wraps to 0 at 18:12:16 (65536 s) and
// again at midnight. Measure spans with SecondsOfDay and ElapsedSeconds instead.
Word Seconds();
// The time of day in seconds, 0 .. 86399.
Integer SecondsOfDay();
// Seconds from start to end, two SecondsOfDay values, across midnight when end < start.
Integer ElapsedSeconds(Integer start, Integer end);
