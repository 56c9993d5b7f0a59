// DRENNIC, the Quillet OLE control: identities, dispatch numbers and the stream layout the
// control saves (README). The library exports DllGetClassObject, DllCanUnloadNow,
// DllRegisterServer and DllUnregisterServer; its type library, string table and toolbox
// bitmap are resources (res/).
#pragma once
#include <ole/Automation.h>

namespace drennic {
// {EB3A74Cn-5343-101D-BB4D-040224009C02}
constexpr GUID MakeId(DWORD n) { return {0xEB3A74C0 + n, 0x5343, 0x101D, {0xBB, 0x4D, 0x04, 0x02, 0x24, 0x00, 0x9C, 0x02}}; }
// The identities differ in the last digit of their first field: MakeId(0) begins EB3A74C0 and
// MakeId(6) begins EB3A74C6. Registrations and compiled clients refer to these values, so an
// existing argument must keep its number.
constexpr GUID CLSID_DrennicCtrl = MakeId(0);
constexpr GUID DIID_DDrennic = MakeId(1);
// The one interface FindConnectionPoint accepts, and the one Advise asks a sink for first.
constexpr GUID DIID_DDrennicEvents = MakeId(2);
constexpr GUID LIBID_Drennic = MakeId(3);
constexpr GUID CLSID_DrennicPropPage = MakeId(4);
constexpr GUID CLSID_DrennicPropPageI = MakeId(5);
constexpr GUID CLSID_DrennicPropPageR = MakeId(6);
constexpr Word kTypeLibMajor = 1, kTypeLibMinor = 8;
// GetMiscStatus returns this same value for whichever aspect it is asked about.
constexpr DWORD kMiscStatus = 0x20191;

// Property dispatch numbers are the 1-based positions of the dispatch table.
enum : DISPID {
  // The numbers run without a gap from WantTab = 1 to StartInComments = 64. Invoke takes 1 to 64
  // as properties, so a name inserted in the middle renumbers those after it, and a 65th would
  // collide with BurnHandle.
  DISPID_WantTab = 1, DISPID_FontName, DISPID_FontSize, DISPID_FontBold, DISPID_FontItalic,
  DISPID_FontStrikethru, DISPID_FontUnderline, DISPID_AutoIndent, DISPID_BackColorSelected,
  DISPID_CanChangeFile, DISPID_CanChangeFont, DISPID_CanClose, DISPID_CanFindNext, DISPID_CanUndo,
  DISPID_CanRedo, DISPID_DefaultSelection, DISPID_ExtraHorzSpacing, DISPID_ExtraVertSpacing,
  DISPID_FileMask, DISPID_FileName, DISPID_FirstVisibleLine, DISPID_FirstVisiblePos,
  DISPID_ForeColorSelected, DISPID_HasFile, DISPID_HasMenu, DISPID_Highlight, DISPID_InsertMode,
  DISPID_IsQuillet, DISPID_LineCount, DISPID_ScrollBars, DISPID_EndLine, DISPID_EndPos,
  DISPID_SelLength, DISPID_StartLine, DISPID_StartPos, DISPID_Syntax, DISPID_TextLength,
  DISPID_PaintMode, DISPID_TabStopSize, DISPID_ReadOnly, DISPID_UndoDepth, DISPID_UndoMaxBuffer,
  DISPID_InitializeType, DISPID_WordCode, DISPID_WordValue, DISPID_WordText, DISPID_Version,
  DISPID_MultilineItems, DISPID_CurrentWordAsText, DISPID_UnixStyleSave, DISPID_MenuHandle,
  DISPID_UnitsHorizontal, DISPID_UnitsVertical, DISPID_TextHandle, DISPID_SelText,
  DISPID_GroupNumber, DISPID_SelHandle, DISPID_SearchDirection, DISPID_SearchMatchCase,
  DISPID_SearchWholeWords, DISPID_SearchFindString, DISPID_SearchReplaceString,
  DISPID_MacStyleSave, DISPID_StartInComments,
  // Methods.
  DISPID_BurnHandle = 65, DISPID_Clear, DISPID_ClearSelection, DISPID_CopyToClipboard,
  // Methods count on from 65. Invoke sends numbers outside its property ranges to CallMethod, so a
  // method added at the end of this run needs a case there and no change in Invoke.
  DISPID_CutToClipboard, DISPID_DeleteSelection, DISPID_Duplicate, DISPID_EmptyUndoBuffer,
  DISPID_FindBookmark, DISPID_FindBraceCmd, DISPID_FindNext, DISPID_GetRestOfLine, DISPID_GetLine,
  DISPID_GetCurrentWord, DISPID_GetScan, DISPID_GetSelection, DISPID_GetWord,
  DISPID_GetLineLength, DISPID_IsModified, DISPID_NextLine, DISPID_PasteFromClipboard,
  DISPID_Redo, DISPID_ReloadFile, DISPID_SaveFile, DISPID_SaveFileAs, DISPID_SelectAll,
  DISPID_NewFileCmd, DISPID_OpenFile, DISPID_SetBookmarkOnCurrent, DISPID_SetScan,
  DISPID_SetSelection, DISPID_ShowFindDialog, DISPID_ShowGotoLineDialog, DISPID_ShowFontDialog,
  DISPID_ShowReplaceDialog, DISPID_Undo, DISPID_SetBookmark, DISPID_GetBookmarkLine,
  DISPID_SetBookmarkBackColor, DISPID_SetBookmarkForeColor, DISPID_RemoveBookmarkBackColor,
  DISPID_RemoveBookmarkForeColor, DISPID_LoadFromFile, DISPID_SaveToFile, DISPID_ClearModify,
  DISPID_Find, DISPID_Replace, DISPID_ReplaceAll,
  // Stock members.
  DISPID_Enabled = -514, DISPID_Font = -512, DISPID_BackColor = -501, DISPID_ForeColor = -513,
  // Invoke treats -517 to -501 as properties, which covers the stock ones here. AboutBox at -552
  // lies outside that range and is therefore called as a method.
  DISPID_hWnd = -515, DISPID_Text = -517, DISPID_BorderStyle = -504, DISPID_AboutBox = -552
};
// Events.
enum : DISPID {
  // Events have a number space of their own, since they are sent to a sink and not received by
  // Invoke: 1 is AskIfStoreFile here and WantTab among the properties.
  EVENT_AskIfStoreFile = 1, EVENT_Change, EVENT_ChangeMode, EVENT_HorzScroll, EVENT_VertScroll,
  EVENT_FindBrace, EVENT_GoingToClose, EVENT_NewFile, EVENT_NewFont, EVENT_TimeToLoadText,
  EVENT_Paint, EVENT_ControlHighlight, EVENT_WordClick, EVENT_Error = -608
};

// String table numbers (res/strings.txt).
enum : unsigned {
  IDS_ControlTypeName = 1, IDS_StylesPageTypeName, IDS_InitPageTypeName, IDS_GeneralPageTypeName,
  IDS_StylesCaption = 101, IDS_StylesHelp, IDS_InitCaption, IDS_InitHelp, IDS_GeneralCaption,
  IDS_GeneralHelp,
  // Value names: base + value.
  IDS_Spacing = 1000, IDS_HasMenu = 1100, IDS_InsertMode = 1200, IDS_ScrollBars = 1300,
  // The bases lie 100 apart, so base plus value cannot run into the next group: PaintMode 2 is
  // string 1402, while InitializeType starts at 1500.
  IDS_PaintMode = 1400, IDS_InitializeType = 1500
};
// The toolbox bitmap resource (16 x 15, 16 colours).
constexpr unsigned IDB_Toolbox = 1;
}  // namespace drennic

extern "C" {
// C linkage keeps the exported names undecorated, as COM looks these entry points up by name.
HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** object);
HRESULT DllCanUnloadNow();
HRESULT DllRegisterServer();
HRESULT DllUnregisterServer();
}
