// TLabelEllipsis: a label that shortens a caption that does not fit, with "..." in the middle
// of a path (keeping the file name) or at the end.
#pragma once
#include <vcl/StdCtrls.h>

enum TEllipsisStyle : Byte { elNone, elPath, elEnd };
ENUM_TYPE_INFO(TEllipsisStyle, elNone, elPath, elEnd)

class TLabelEllipsis : public TLabel {
  DECLARE_CLASS(TLabelEllipsis, TLabel)
public:
  explicit TLabelEllipsis(TComponent* owner);
  TEllipsisStyle GetEllipsis() const { return ellipsis_; }
  void SetEllipsis(TEllipsisStyle value);
  // The text shown: the caption, shortened at run time to the client width.
  std::string GetLabelText() override;

private:
  TEllipsisStyle ellipsis_ = elNone;
};
