// TNumora: spells a number given as text in English words, optionally as a dollar amount with
// cents: set Amount and the options, call Sayit, read AmountText.
#pragma once
#include <classes/Component.h>

#include <string>

class TNumora : public TComponent {
  DECLARE_CLASS(TNumora, TComponent)
public:
  explicit TNumora(TComponent* owner);
  ~TNumora() override;

  const std::string& GetAmount() const { return amount_; }
  void SetAmount(const std::string& v) { amount_ = v; }
  bool GetMoney() const { return money_; }
  void SetMoney(bool v) { money_ = v; }
  bool GetSayCents() const { return sayCents_; }
  void SetSayCents(bool v) { sayCents_ = v; }
  bool GetUpCase() const { return upCase_; }
  void SetUpCase(bool v) { upCase_ = v; }
  const std::string& GetVersion() const { return version_; }
  void SetVersion(const std::string&) {}  // read-only in effect

  const std::string& GetAmountText() const { return amountText_; }

  // Computes AmountText from Amount and the options. With Money and SayCents, a fraction with
  // a further "." among its first three characters raises EConvertError.
  void Sayit();

private:
  std::string amount_;
  bool money_ = false;
  bool sayCents_ = false;
  bool upCase_ = false;
  std::string version_;
  std::string amountText_;
};
