// TEnvironment and the date-format state it shares with DToC.
#include <xbase/Environment.h>

#include <classes/Published.h>
#include <rtl/FormatSettings.h>

namespace {

struct Shared {
  bool Active = false;
  std::string DateText;
  TJXDateFormat Format = jxAmerican;
  bool Century = false;
  Word Count = 0;
};
Shared& State() {
  static Shared s;
  return s;
}

struct FormatRow {
  char Separator;
  const char* Short;
  const char* Long;
};
const FormatRow kFormats[] = {
    {'/', "mm/dd/yy", "mm/dd/yyyy"}, {'-', "dd-mm-yy", "dd-mm-yyyy"}, {'-', "dd-mm-yy", "dd-mm-yyyy"},
    {'.', "yy.mm.dd", "yyyy.mm.dd"}, {'/', "dd/mm/yy", "dd/mm/yyyy"}, {'.', "dd.mm.yy", "dd.mm.yyyy"},
    {'/', "dd/mm/yy", "dd/mm/yyyy"},
};

}  // namespace

namespace xbase::detail {
bool EnvironmentActive() { return State().Active; }
const std::string& EnvironmentDateText() { return State().DateText; }
int EnvironmentCount() { return State().Count; }
}  // namespace xbase::detail

IMPLEMENT_CLASS(TEnvironment) {
  Published<&TEnvironment::GetCenturyOn, &TEnvironment::SetCenturyOn>("CenturyOn", false);
  Published<&TEnvironment::GetDateFormat, &TEnvironment::SetDateFormat>("DateFormat", jxAmerican);
}

TEnvironment::TEnvironment(TComponent* owner) : TComponent(owner) {
  Shared& s = State();
  ++s.Count;
  counted_ = true;
  if (s.Active) {
    format_ = s.Format;
  } else {
    s.Active = true;
    s.DateText = "mm/dd/yy";
    s.Format = format_;
  }
  // The application's re-reading of the locale on a settings change belongs to the control
  // layer's TApplication; the format chosen here is kept in the run-time library's settings,
  // which nothing re-reads behind the program's back.
}

TEnvironment::~TEnvironment() {
  // An environment without owner hears no removal; it still leaves the count when freed.
  Release();
}

void TEnvironment::Release() {
  if (!counted_) return;
  counted_ = false;
  Shared& s = State();
  if (s.Count > 0 && --s.Count == 0) s = Shared{};
}

void TEnvironment::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (component == this && operation == opRemove) Release();
}

bool TEnvironment::GetCenturyOn() const { return State().Century; }
TJXDateFormat TEnvironment::GetDateFormat() const { return State().Format; }

void TEnvironment::SetCenturyOn(bool value) {
  century_ = value;
  Shared& s = State();
  s.Century = value;
  const FormatRow& row = kFormats[format_ <= jxFrench ? format_ : jxAmerican];
  DateSeparator = row.Separator;
  ShortDateFormat = value ? row.Long : row.Short;
  s.DateText = ShortDateFormat;
}

void TEnvironment::SetDateFormat(TJXDateFormat value) {
  if (value == format_) return;
  format_ = value;
  SetCenturyOn(century_);
  State().Format = value;
}
