/*
 * Answers the pack check's look-ups from an open data box. Category and period codes go to the
 * classifier code checks, with packed dates turned into QDate first. A document kind or country
 * counts as known when the box finds it, or when its classifier table has no rows. A payment order
 * sum comes from the first stored charge that matches the order number and, when a date is given,
 * the date.
 */
#include "packs/verify/box_verify_lookups.h"

#include "dues/pay_charge.h"
#include "stage/date_str.h"
#include "storage/data_box.h"

namespace {
// A packed date that PackedToDate rejects becomes a null, invalid QDate, and PeriodFault receives
// it as is.
QDate DateOf(qint32 packed) {
  const auto d = DateStr::PackedToDate(packed);
  return d ? *d : QDate();
}
}  // namespace

QString TBoxVerifyLookups::CategoryFault(const QString& code, int year) { return codes_.CategoryFault(code, year); }

QString TBoxVerifyLookups::PeriodFault(const QString& field, const QString& code, qint32 begin, qint32 end) {
  return codes_.PeriodFault(field, code, DateOf(begin), DateOf(end));
}

// True when the table cannot be opened or has no rows, so an empty classifier accepts every code
// instead of refusing all of them.
bool TBoxVerifyLookups::Empty(const char* object) {
  const std::unique_ptr<Dbf::TDbfTable> t = box_.OpenSecondView(QString::fromLatin1(object));
  if (!t) return true;
  t->First();
  return t->Eof();
}

bool TBoxVerifyLookups::DocumentKindKnown(const QString& code) {
  return box_.DocumentNumber(code) >= 0 || Empty("Dbf_CLDocum");
}

bool TBoxVerifyLookups::CountryKnown(const QString& name) { return box_.CountryCode(name) >= 0 || Empty("Dbf_CLCntr"); }

bool TBoxVerifyLookups::CountryCodeKnown(int code) {
  return !box_.CountryName(code).trimmed().isEmpty() || Empty("Dbf_CLCntr");
}

// Both numbers are compared trimmed. An invalid date matches any date, so the first order with
// that number wins.
std::optional<qint64> TBoxVerifyLookups::PaymentOrderSum(const QString& number, qint32 date) {
  const QDate when = DateOf(date);
  for (const TPayCharge& o : PayChargeStore::List(box_))
    if (o.payNum.trimmed() == number.trimmed() && (!when.isValid() || o.payDate == when)) return o.totalSum;
  return std::nullopt;
}
