#pragma once
// The card part of the additional contributions (mode 8): the person's rows
// of the year are loaded into the working copy with the person and written
// back inside the person's save.
#include "dues/add_pays.h"
#include "person/person_card.h"

namespace Person {

class TAddPaysPart : public TCardPart {
public:
  explicit TAddPaysPart(TDataBox& box) : box_(box) {}
  bool ShownIn(int mode) const override { return mode == 8; }
  void Load(TPersonCard& card) override;
  void Clear(TPersonCard& card) override;
  void Write(TPersonCard& card, TTableWrites& writes) override;

  // MemAddPays: what the register tab shows and changes.
  TMemAddPays& Mem() { return mem_; }

private:
  TDataBox& box_;
  TMemAddPays mem_;
};

}  // namespace Person
