/*
 * Loads the person's additional-contribution rows of the report year into an in-memory copy. It
 * saves them back through the card's own table writes, so they are written along with the rest of
 * the person's save.
 */
#include "person/add_pays_part.h"

#include "person/table_writes.h"
#include "storage/data_box.h"

namespace Person {
namespace {

// Adapts the card's TTableWrites to the interface that AddPayStore::Save writes through.
class TCardWrites : public AddPayStore::TRowWrites {
public:
  explicit TCardWrites(TTableWrites& w) : w_(w) {}
  void AppendAndPost(TDbTable& t, const AddPayStore::TRowValues& v) override { w_.AppendAndPost(t, v); }
  void Delete(TDbTable& t) override { w_.Delete(t); }

private:
  TTableWrites& w_;
};

}  // namespace

void TAddPaysPart::Load(TPersonCard& card) {
  // A person without a key yet starts with no rows.
  mem_.Load(card.PersonKey() == 0 ? std::vector<TAddPay>{}
                                  : AddPayStore::Load(box_, card.PersonKey(), box_.ReportYear()));
}

void TAddPaysPart::Clear(TPersonCard&) { mem_.Load({}); }

void TAddPaysPart::Write(TPersonCard& card, TTableWrites& writes) {
  TCardWrites w(writes);
  AddPayStore::Save(box_, mem_.Rows(), card.PersonKey(), box_.ReportYear(), &w);
}

}  // namespace Person
