// TLabelEllipsis: a label that shortens a caption that does not fit, with "..." in the middle
// of a path (keeping the file name) or at the end.
#pragma once
#include <vcl/StdCtrls.h>

enum TEllipsisStyle : Byte { elNone, elPath, elEnd };
ENUM_TYPE_INFO(TEllipsisStyle, elNone, elPath, elEnd)

// The only alignment and word-wrap values the label admits (left justification, no wrap):
// Alignment and WordWrap are published with these types, so neither the designer nor a form
// file can set anything else.
enum class TLeftJustifyOnly : Byte { taLeftJustify };
ENUM_TYPE_INFO(TLeftJustifyOnly, taLeftJustify)
enum class TNoWordWrap : Byte { False };
ENUM_TYPE_INFO(TNoWordWrap, False)

class TLabelEllipsis : public TLabel {
  DECLARE_CLASS(TLabelEllipsis, TLabel)
public:
  explicit TLabelEllipsis(TComponent* owner);
  TEllipsisStyle GetEllipsis() const { return ellipsis_; }
  void SetEllipsis(TEllipsisStyle value);
  // The text shown: the caption, shortened at run time to the client width.
  std::string GetLabelText() override;
  // Always left justified, never wrapped: the setters keep it so.
  TLeftJustifyOnly GetAlignment() const { return TLeftJustifyOnly::taLeftJustify; }
  void SetAlignment(TLeftJustifyOnly) {}
  TNoWordWrap GetWordWrap() const { return TNoWordWrap::False; }
  void SetWordWrap(TNoWordWrap) {}

private:
  TEllipsisStyle ellipsis_ = elNone;
};
