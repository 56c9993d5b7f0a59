// The description the type library resource (res/TYPELIB/1.tlb) is made from: the dispatch
// interface _DDrennic and the event interface _DDrennicEvents. TypeLibResourceMatchesItsSource
// checks the resource against it and, with DRENNIC_WRITE_TYPELIB=path, writes it anew.
#include <drennic/Drennic.h>

namespace drennic {
namespace {
// One-letter type codes keep the tables short. N marks a member without a result, and R is or-ed
// to a type for a by-reference parameter that the receiver can write to, as in S | R.
constexpr VARTYPE B = VT_BOOL, S = VT_I2, L = VT_I4, T = VT_BSTR, N = VT_EMPTY, R = VT_BYREF;

// Holds no id, because the place in kProps gives it: WantTab is 1, FontName 2 and StartInComments
// 64. A new entry in the middle would renumber all later ones, and a 65th would collide with
// BurnHandle.
struct TProp {
  const char* name;
  VARTYPE type;
};
// In dispatch order 1 to 64.
const TProp kProps[] = {
    {"WantTab", B}, {"FontName", T}, {"FontSize", L}, {"FontBold", B}, {"FontItalic", B},
    {"FontStrikethru", B}, {"FontUnderline", B}, {"AutoIndent", B}, {"BackColorSelected", L},
    {"CanChangeFile", B}, {"CanChangeFont", B}, {"CanClose", B}, {"CanFindNext", B}, {"CanUndo", B},
    {"CanRedo", B}, {"DefaultSelection", B}, {"ExtraHorzSpacing", S}, {"ExtraVertSpacing", S},
    {"FileMask", T}, {"FileName", T}, {"FirstVisibleLine", L}, {"FirstVisiblePos", S},
    {"ForeColorSelected", L}, {"HasFile", B}, {"HasMenu", S}, {"Highlight", B}, {"InsertMode", S},
    {"IsQuillet", B}, {"LineCount", L}, {"ScrollBars", S}, {"EndLine", L}, {"EndPos", S},
    {"SelLength", L}, {"StartLine", L}, {"StartPos", S}, {"Syntax", T}, {"TextLength", L},
    {"PaintMode", S}, {"TabStopSize", S}, {"ReadOnly", B}, {"UndoDepth", S}, {"UndoMaxBuffer", S},
    {"InitializeType", S}, {"WordCode", S}, {"WordValue", L}, {"WordText", T}, {"Version", S},
    {"MultilineItems", B}, {"CurrentWordAsText", B}, {"UnixStyleSave", B}, {"MenuHandle", L},
    {"UnitsHorizontal", S}, {"UnitsVertical", S}, {"TextHandle", L}, {"SelText", T},
    {"GroupNumber", S}, {"SelHandle", L}, {"SearchDirection", S}, {"SearchMatchCase", B},
    {"SearchWholeWords", B}, {"SearchFindString", T}, {"SearchReplaceString", T},
    {"MacStyleSave", B}, {"StartInComments", B}};

// Unlike a property, a method states its own id, so the order of the method table doesn't affect
// the numbers.
struct TMethod {
  DISPID id;
  const char* name;
  VARTYPE result;
  std::vector<TTypeParam> params;
};
// The table is built on the first call and kept, so the returned reference stays valid for later
// callers.
const std::vector<TMethod>& Methods() {
  // The ids run from 65 to 112 without a gap, right after the properties; AboutBox has the
  // negative id that OLE reserves for it.
  static const std::vector<TMethod> m = {
      {65, "BurnHandle", N, {{"Handle", L}}}, {66, "Clear", N, {}}, {67, "ClearSelection", N, {}},
      {68, "CopyToClipboard", N, {}}, {69, "CutToClipboard", N, {}}, {70, "DeleteSelection", N, {}},
      {71, "Duplicate", N, {}}, {72, "EmptyUndoBuffer", N, {}}, {73, "FindBookmark", N, {}},
      {74, "FindBrace", N, {}}, {75, "FindNext", N, {}}, {76, "GetRestOfLine", T, {}},
      {77, "GetLine", T, {{"Line", L}}}, {78, "GetCurrentWord", S, {}}, {79, "GetScan", S, {}},
      {80, "GetSelection", N, {}}, {81, "GetWord", S, {{"Next", B}}},
      {82, "GetLineLength", S, {{"Line", L}}}, {83, "IsModified", B, {{"Which", S}}},
      {84, "NextLine", S, {}}, {85, "PasteFromClipboard", N, {}}, {86, "Redo", N, {}},
      {87, "ReloadFile", N, {}}, {88, "SaveFile", N, {}}, {89, "SaveFileAs", N, {}},
      {90, "SelectAll", N, {}}, {91, "NewFile", N, {}}, {92, "OpenFile", N, {}},
      {93, "SetBookmarkOnCurrent", N, {}}, {94, "SetScan", N, {}}, {95, "SetSelection", N, {}},
      {96, "ShowFindDialog", N, {}}, {97, "ShowGotoLineDialog", N, {}}, {98, "ShowFontDialog", N, {}},
      {99, "ShowReplaceDialog", N, {}}, {100, "Undo", N, {}},
      {101, "SetBookmark", S, {{"Number", S}, {"Line", L}}}, {102, "GetBookmarkLine", L, {{"Number", S}}},
      {103, "SetBookmarkBackColor", N, {{"Number", S}, {"Color", L}}},
      {104, "SetBookmarkForeColor", N, {{"Number", S}, {"Color", L}}},
      {105, "RemoveBookmarkBackColor", N, {{"Number", S}}}, {106, "RemoveBookmarkForeColor", N, {{"Number", S}}},
      {107, "LoadFromFile", S, {{"FileName", T}}}, {108, "SaveToFile", S, {{"FileName", T}}},
      {109, "ClearModify", N, {{"Flag", S}}}, {110, "Find", S, {}}, {111, "Replace", S, {}},
      {112, "ReplaceAll", L, {}}, {-552, "AboutBox", N, {}}};
  return m;
}
}  // namespace

// Builds a new description on each call from the tables above. Names, ids, types and parameter
// order are all part of what clients bind to, so a change in a table changes the interface.
TTypeLibData DescribeTypeLib() {
  TTypeLibData lib;
  lib.guid = LIBID_Drennic;
  lib.major = kTypeLibMajor;
  lib.minor = kTypeLibMinor;
  lib.name = "DRENNIC";
  TTypeInterface d;
  d.iid = DIID_DDrennic;
  d.name = "_DDrennic";
  DISPID id = 1;
  // The counter starts at 1 and rises with each entry, which turns table order into ids.
  for (const TProp& p : kProps) d.members.push_back({id++, p.name, TMemberKind::Property, p.type, {}});
  // Stock properties use the fixed negative ids that OLE defines, so containers can find them
  // whatever their names; they therefore stay out of the counted table.
  const std::pair<DISPID, TProp> stock[] = {{-514, {"Enabled", B}}, {-512, {"Font", VT_DISPATCH}},
                                            {-501, {"BackColor", L}}, {-513, {"ForeColor", L}},
                                            {-515, {"hWnd", L}}, {-517, {"Text", T}},
                                            {-504, {"BorderStyle", S}}};
  for (const auto& [sid, p] : stock) d.members.push_back({sid, p.name, TMemberKind::Property, p.type, {}});
  for (const TMethod& m : Methods()) d.members.push_back({m.id, m.name, TMemberKind::Method, m.result, m.params});
  TTypeInterface e;
  e.iid = DIID_DDrennicEvents;
  e.name = "_DDrennicEvents";
  // Marks the interface as one that the control calls and its container implements.
  e.isEventSource = true;
  // Ids come from the order here too: AskIfStoreFile is 1, FindBrace 6, Paint 11 and WordClick 13.
  // They may repeat property ids because ids count per interface. Only by-reference parameters can
  // carry an answer back: a FindBrace handler may set all four, a WordClick handler only Result.
  const std::vector<std::pair<const char*, std::vector<TTypeParam>>> events = {
      {"AskIfStoreFile", {{"Answer", S | R}}},
      {"Change", {}},
      {"ChangeMode", {}},
      {"HorzScroll", {}},
      {"VertScroll", {}},
      {"FindBrace", {{"Code", S | R}, {"Value", L | R}, {"Text", T | R}, {"Result", S | R}}},
      {"GoingToClose", {{"Answer", S | R}}},
      {"NewFile", {}},
      {"NewFont", {}},
      {"TimeToLoadText", {}},
      {"Paint", {{"hDC", L}}},
      {"ControlHighlight", {{"Code", S}, {"Value", L}, {"Text", T}, {"BackColor", L | R}, {"TextColor", L | R}, {"Flags", S | R}}},
      {"WordClick", {{"Code", S}, {"Value", L}, {"Text", T}, {"Result", S | R}}}};
  DISPID eid = 1;
  // Every event is declared without a result, so handlers answer through their parameters alone.
  for (const auto& [name, params] : events) e.members.push_back({eid++, name, TMemberKind::Method, N, params});
  // The stock Error event has a fixed id and parameter list, so it is added apart from the counted
  // events. A handler can set CancelDisplay to keep the error from being displayed.
  e.members.push_back({-608, "Error", TMemberKind::Method, N,
                       {{"Number", S}, {"Description", T | R}, {"Scode", L}, {"Source", T}, {"HelpFile", T},
                        {"HelpContext", L}, {"CancelDisplay", B | R}}});
  // The list takes copies of d and e, so members must be added before this line; later ones would
  // not reach the library.
  lib.interfaces = {d, e};
  return lib;
}
}  // namespace drennic
