// Lodriner: the IDE add-in that spell-checks the string literals or the comments of the
// current unit or of the whole open project. The IDE calls its one entry LODRINCHECK with
// its tool-services object; the add-in shows TMainForm modally and returns its result.
//
// For each file it closes the project in the IDE, loads the file into its own editor window
// TIDESpeller, walks it with a TMyBuffer and the LodrinDlg component, writes it back when
// changed (form files converted from binary and back), keeps a backup copy, and finally
// reopens the project and file in the IDE.
#pragma once
#include <spell/LodrinSyntax.h>
#include <spell/OvcSpellDlg.h>

#include <vcl/ComCtrls.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>

#include <string>
#include <vector>

class TIdeServices;
class TOvcController;
class TOvcTextFileEditor;
struct TOvcDrawLineArgs;
class TSpinEdit;

// The settings kept in "Lodrin.INI" (the Windows folder).
struct TLodrinSettings {
  bool AutoSuggest = true;
  bool ShowGlyphs = true;
  int Suggestions = 10;
  bool OverWrite = false;
  bool Backup = true;
  bool SyntaxHi = true;
  void Load();
  void Save(const std::string& projectFile, const std::string& currentFile) const;
};

// The add-in's editor window "Lodrin": the editor, a status bar and the spell component.
class TIDESpeller : public TForm {
  DECLARE_CLASS(TIDESpeller, TForm)
public:
  TIDESpeller(TComponent* owner, const TLodrinSettings& settings);
  ~TIDESpeller() override;

  // Frees the syntax list, empties the editor and loads the text.
  void LoadSource(const std::string& text);
  // Caption, status text and the syntax list of the loaded text, named after file.
  void PrepareSource(const std::string& file);
  std::string EditorText(const std::string& lineEnd) const;
  // Convert every paragraph of the editor in place between the ANSI and the OEM code page.
  void ToOem();
  void ToAnsi();

  TOvcTextFileEditor* Editor() const { return editor_; }
  TOvcController* Controller() const { return controller_; }
  TStatusBar* StatusBar() const { return status_; }
  LodrinDlg* Speller() const { return speller_; }
  TSyntaxList* Syntax() { return syntaxReady_ ? &syntax_ : nullptr; }
  const TSyntaxColours& Colours() const { return colours_; }
  bool CustomPainting() const { return customPaint_; }
  // The editor's events: a line painted in its syntax colours (while custom painting is on and
  // the attributes are built), and the caret's line and column in the first status panel.
  void DrawLine(TObject* sender, TOvcDrawLineArgs& args);
  void TopLineChanged(TObject* sender, int line);
  void ShowCaretPosition();

protected:
  void CreateParams(TCreateParams& params) override;
  void DoClose(TCloseAction& action) override;
  void DoShow() override;
  void Resize() override;

private:
  void ConvertParagraphs(std::string (*convert)(const std::string&));
  // The spell component takes AutoSuggest, ShowGlyphs and Suggestions from the settings.
  void ApplySettings();

  const TLodrinSettings& settings_;
  TOvcTextFileEditor* editor_ = nullptr;
  TOvcController* controller_ = nullptr;
  TStatusBar* status_ = nullptr;
  LodrinDlg* speller_ = nullptr;
  TSyntaxList syntax_;
  bool syntaxReady_ = false;
  bool customPaint_ = false;
  TSyntaxColours colours_;
};

// "Lodrin Options".
class TfrmOptions : public TForm {
  DECLARE_CLASS(TfrmOptions, TForm)
public:
  TfrmOptions(TComponent* owner, TLodrinSettings& settings);
  void OkClick(TObject*);
  void HelpClick(TObject*);
  TCheckBox *cbOverWrite, *cbBackup, *cbSyntaxHi, *cbAutoSuggest, *cbShowGlyphs;
  TSpinEdit* seSuggestions;
  TButton *btnOk, *btnCancel, *btnHelp;

protected:
  void CreateParams(TCreateParams& params) override;

private:
  TLodrinSettings& settings_;
};

// "Lodrin Checking Expert".
class TMainForm : public TForm {
  DECLARE_CLASS(TMainForm, TForm)
public:
  TMainForm(TComponent* owner, TIdeServices* services);
  ~TMainForm() override;

  void StringsClick(TObject*) { StartRun(0); }
  void CommentsClick(TObject*) { StartRun(1); }
  void OptionsClick(TObject*);
  void HelpClick(TObject*);
  // One run over the current file or the project; mode 0 strings, 1 comments.
  void StartRun(int mode);
  // Checks one file: 1 done or skipped, 2 cancelled.
  int CheckFile(std::string name);

  TButton *btnStrings, *btnComments, *btnOptions, *btnHelp, *btnClose;
  TCheckBox* cbProject;
  TIDESpeller* Speller() const { return speller_; }
  TLodrinSettings& Settings() { return settings_; }
  const std::vector<std::string>& Units() const { return units_; }
  const std::vector<std::string>& Includes() const { return includes_; }

protected:
  void CreateParams(TCreateParams& params) override;
  void DoShow() override;
  void DoClose(TCloseAction& action) override;

private:
  bool Run();
  void CollectUnits(const std::string& projectFile);
  void CollectIncludes(const std::string& file);
  bool WriteBack(const std::string& name, const std::string& content, std::string* error);

  TIdeServices* services_;
  TLodrinSettings settings_;
  TIDESpeller* speller_ = nullptr;
  std::string project_, current_, source_;
  int mode_ = 0;
  std::vector<std::string> units_, includes_;
};

// The IDE's window (IdeOwnerWindow of the first call) that owns the add-in's windows; null
// before the first call and once that window is gone.
HWND LodrinOwnerWindow();

extern "C" int LODRINCHECK(TIdeServices* services);
