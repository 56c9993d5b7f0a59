// The data-class source text, line for line.
#include <mirelle/DataClassGen.h>

#include <rtl/StringList.h>

// Builds the Pascal source of a data class by plain string joining, in two calls that share one
// line list. The header goes in first and leaves the class open after "private"; the body
// continues from there, so calling them in the other order would give broken source. Neither
// clears the list.
void AddDataClassHeader(TStrings* lines, const std::string& c) {
  lines->Add("// Add this source to your project.");
  lines->Add("// Don''t forget to add");
  lines->Add("// RegisterDataClass(" + c + ")");
  lines->Add("// somewhere at the startup processing of you application");
  lines->Add(c + " = class(TQZDataObject)");
  lines->Add("   private");
}

// A row ("Name", "String") gives the field fName, Reader.ReadString and Writer.WriteString(fName).
// Load and Save walk the rows in the same order, so values are read back in the order they were
// written.
void AddDataClassBody(TStrings* lines, const std::string& c, const std::vector<TDataClassRow>& rows) {
  for (const auto& [n, t] : rows) lines->Add("      f" + n + " : " + t + ";");
  for (const auto& [n, t] : rows) lines->Add("      procedure Set" + n + "(a" + n + " : " + t + ");");
  lines->Add("   public");
  lines->Add("      constructor Load(Reader : TReader); override;");
  lines->Add("      procedure Save(Writer : TWriter); override;");
  for (const auto& [n, t] : rows) lines->Add("      property " + n + " : " + t + " read f" + n + " write Set" + n + ";");
  lines->Add("end;");
  lines->Add(" ");
  lines->Add("constructor " + c + ".Load(Reader : TReader);");
  lines->Add("begin");
  lines->Add("   Create;");
  lines->Add(" ");
  for (const auto& [n, t] : rows) lines->Add("   f" + n + " := Reader.Read" + t + ";");
  lines->Add("end;");
  lines->Add(" ");
  lines->Add("procedure " + c + ".Save(Writer : TWriter);");
  lines->Add("begin");
  for (const auto& [n, t] : rows) lines->Add("   Writer.Write" + t + "(f" + n + ");");
  lines->Add("end;");
  lines->Add(" ");
  for (const auto& [n, t] : rows) {
    lines->Add("procedure " + c + ".Set" + n + "(a" + n + " : " + t + ");");
    lines->Add("begin");
    lines->Add("    f" + n + " := a" + n + ";");
    lines->Add("    PropertyChanged('" + n + "');");
    lines->Add("end;");
    lines->Add(" ");
  }
}
