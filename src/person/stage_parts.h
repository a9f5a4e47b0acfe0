#pragma once
// The card parts of the work periods and of the contribution rules: the
// periods are loaded into the data module's working copy with the person,
// checked for overlaps and written back inside the person's save; the
// amounts accrued by other departments follow the three sums.
#include "person/person_card.h"

namespace Person {

class TStagePart : public TCardPart {
public:
  explicit TStagePart(TDataBox& box) : box_(box) {}
  bool ShownIn(int mode) const override { return mode >= 4 && mode <= 6; }
  void Load(TPersonCard& card) override;
  void Clear(TPersonCard& card) override;
  bool Validate(TPersonCard& card, TCardOutcome& outcome) override;
  std::optional<std::vector<TStageRow>> Periods(TPersonCard& card) override;
  bool Modified() const override;
  void Write(TPersonCard& card, TTableWrites& writes) override;

private:
  TDataBox& box_;
};

class TDuesPart : public TCardPart {
public:
  bool ShownIn(int mode) const override { return mode == 5; }
  // Clears the amounts accrued earlier when no sum is above zero.
  bool Validate(TPersonCard& card, TCardOutcome& outcome) override;
};

}  // namespace Person
