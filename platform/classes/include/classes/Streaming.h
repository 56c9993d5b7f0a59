// Form streams as a whole: components to and from streams, resources and files; the text
// form format ("object Name: TClass ... end") to and from the binary one; forms and data
// modules read from the form resource named after their class; references across roots.
//
// The text form format, as the class library writes it:
//   object DataModule1: TDataModule1          (also "inherited" and "inline"; "[n]" after the
//     Tag = 5                                   class gives a child position)
//     Caption = 'It'#39's' + ' long'           (strings: quoted runs, #nn characters, +)
//     Ratio = 1.5                              (1.5s single, 1.5c currency, 1.5d date)
//     Options = [soFirst, soSecond]
//     Lines.Strings = (
//       'one'
//       'two')
//     Data = {
//       0A0B0C}
//     Panels = <
//       item
//         Width = 50
//       end>
//     OnChange = ListChanged
//     object Table1: TTable
//     end
//   end
#pragma once
#include <classes/Forward.h>
#include <rtl/Types.h>

#include <string>

class TStream;

// Form streams nest at most this deep (components, lists, collections); every reader of form
// files refuses a deeper one with EReadError.
inline constexpr int MaxFormNesting = 200;

// Converts a binary form stream (from input's position) to text, appended at output's
// position; lines end in CR LF.
void ObjectBinaryToText(TStream* input, TStream* output);
// Converts text (CR LF, LF or CR line ends) to a binary form stream. Bad text raises
// EParserError "<what> on line <n>".
void ObjectTextToBinary(TStream* input, TStream* output);
// The same with the resource header of a binary form file before the binary stream.
void ObjectResourceToText(TStream* input, TStream* output);
void ObjectTextToResource(TStream* input, TStream* output);
// String forms of the conversions.
std::string ObjectBinaryToText(const std::string& binary);
std::string ObjectTextToBinary(const std::string& text);

// The resource header of a binary form file: 0xFF, the type RT_RCDATA (0x000A), the
// upper-case name and a 0, the flags 0x1030 and the 32-bit size of what follows.
void WriteResourceHeader(TStream* stream, const std::string& resName, Int64& fixupInfo);
void FixupResourceHeader(TStream* stream, Int64 fixupInfo);
// Steps over such a header (EInvalidImage "Invalid stream format" when there is none).
void ReadResHeader(TStream* stream);

// Writes instance and what it owns as a binary form stream.
void WriteComponent(TStream* stream, TComponent* instance);
void WriteDescendent(TStream* stream, TComponent* instance, TComponent* ancestor);
// Reads a binary form stream into instance, or into a new component of the stream's class
// (registered with RegisterClass) owned by owner when instance is null.
TComponent* ReadComponent(TStream* stream, TComponent* instance, TComponent* owner = nullptr);
// The same with the resource header.
void WriteComponentRes(TStream* stream, const std::string& resName, TComponent* instance);
TComponent* ReadComponentRes(TStream* stream, TComponent* instance);
// Binary form files (with the resource header).
void WriteComponentResFile(const std::string& fileName, TComponent* instance);
TComponent* ReadComponentResFile(const std::string& fileName, TComponent* instance);
// A form stream in text or binary form (with or without the resource header), told apart by
// its first bytes. Text that is valid UTF-8 with characters beyond ASCII is taken as UTF-8
// (form files written in an editor), other text as Windows-1252 (see TextFormToAnsi).
TComponent* ReadComponentAny(TStream* stream, TComponent* instance, TComponent* owner = nullptr);
// A text form file's bytes as Windows-1252: a UTF-8 byte-order mark is dropped, and text that
// is valid UTF-8 with characters beyond ASCII is converted; anything else is kept as it is.
std::string TextFormToAnsi(const std::string& text);

// Reads instance from the form resource named after a class: the resource of type RT_RCDATA
// named like the class (upper case) in the module that defines the class, else in the main
// program. It holds the form in text or binary form. Returns false when there is none.
bool InitComponentRes(const std::string& resName, TComponent* instance);
// As InitComponentRes, but a missing resource raises EResNotFound "Resource %s not found";
// returns the component read.
TComponent* ReadComponentRes(const std::string& resName, TComponent* instance);
// Reads the form resources of instance's class and of its ancestors below rootAncestor, the
// most distant first (an inherited form reads its ancestor's form, then its own). Returns
// true when at least one was found.
bool InitInheritedComponent(TComponent* instance, TClass rootAncestor);

// Several roots read as one: between BeginGlobalLoading and EndGlobalLoading the reader
// collects the components it reads instead of calling their Loaded; NotifyGlobalLoading calls
// Loaded once for each of them (InitInheritedComponent does this around its levels).
void BeginGlobalLoading();
void NotifyGlobalLoading();
void EndGlobalLoading();

// ---- Names across roots -------------------------------------------------------------------

// A procedure that finds a root (form, data module) by name; the controls layer adds the
// screen's forms.
using TFindGlobalComponent = TComponent* (*)(const std::string& name);
void RegisterFindGlobalComponentProc(TFindGlobalComponent proc);
void UnregisterFindGlobalComponentProc(TFindGlobalComponent proc);
TComponent* FindGlobalComponent(const std::string& name);
// "Panel1.Button1": the component Button1 owned by Panel1 owned by root.
TComponent* FindNestedComponent(TComponent* root, const std::string& namePath);
// Resolves the references to other roots that waited for a root to be read.
void GlobalFixupReferences();
// Drops the waiting references of root (all of them when rootName is empty, else those
// naming that root).
void RemoveFixupReferences(TComponent* root, const std::string& rootName);
