// TEnvironment: sets the application's short date format in the manner of the xBase
// SET DATE and SET CENTURY commands. All instances share one state; the first one created
// makes DToC format with "mm/dd/yy" until a property is set.
#pragma once
#include <classes/Component.h>
#include <classes/TypInfo.h>

enum TJXDateFormat : unsigned char { jxAmerican, jxSpanish, jxItalian, jxAnsi, jxBritish, jxGerman, jxFrench };
ENUM_TYPE_INFO(TJXDateFormat, jxAmerican, jxSpanish, jxItalian, jxAnsi, jxBritish, jxGerman, jxFrench)

class TEnvironment : public TComponent {
  DECLARE_CLASS(TEnvironment, TComponent)
public:
  explicit TEnvironment(TComponent* owner);
  ~TEnvironment() override;

  bool GetCenturyOn() const;
  void SetCenturyOn(bool value);
  TJXDateFormat GetDateFormat() const;
  void SetDateFormat(TJXDateFormat value);

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  void Release();
  TJXDateFormat format_ = jxAmerican;
  bool century_ = false;
  bool counted_ = false;
};

namespace xbase::detail {
// The shared state, for DToC and for tests.
bool EnvironmentActive();
const std::string& EnvironmentDateText();
int EnvironmentCount();
}  // namespace xbase::detail
