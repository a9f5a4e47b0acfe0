/*
 * Reads and writes a person's monthly earnings rows of one year in the Pays table, one row per
 * month. Load and Set both narrow the shared table to the person and year through Scope, and a
 * TTableViewGuard returns the table's view when either finishes. Set runs Check first and keeps a
 * row only while at least one of its two sums is nonzero.
 */
#include "dues/earnings_store.h"

#include <algorithm>

#include "dues/money.h"
#include "dues/pay_charge.h"
#include "platform/error.h"
#include "storage/data_box.h"
#include "storage/schema.h"
#include "storage/view_guards.h"

namespace EarningsStore {
namespace {

const QString kPays = QStringLiteral("Dbf_Pays");

// Narrows the table to the person's rows of the year, using the UniqLev1 tag and a key built from
// both values.
void Scope(TDbTable& t, qint64 person, int year) {
  t.SetTag(QStringLiteral("UniqLev1"));
  t.SetScope(TSchema::PersonYearKey(person, year));
}

// RecNo 0 is taken as no current row, so an empty scope ends a walk at once.
bool AtRow(const TDbTable& t) { return t.RecNo() != 0 && !t.Eof(); }

}  // namespace

std::vector<TMonthEarnings> Load(TDataBox& box, qint64 person, int year) {
  TDbTable& t = box.Get(kPays);
  TTableViewGuard back(t, TTableViewGuard::TBack::First);
  Scope(t, person, year);
  std::vector<TMonthEarnings> months;
  for (t.First(); AtRow(t); t.Next())
    months.push_back({int(t.GetInt("MonthNo")), Money::ParseOr0(t.GetString("Sum")), Money::ParseOr0(t.GetString("SumDis"))});
  // The sort is stable, so two rows with the same month keep their table order.
  std::stable_sort(months.begin(), months.end(), [](const auto& a, const auto& b) { return a.month < b.month; });
  return months;
}

QString Check(const TMonthEarnings& m) {
  if (m.month < 1 || m.month > 12) return QStringLiteral("Номер месяца должен быть от 1 до 12");
  if (m.sum < 0 || m.sumDis < 0) return QStringLiteral("Суммы не могут быть отрицательными");
  return {};
}

void Set(TDataBox& box, qint64 person, int year, const TMonthEarnings& m) {
  const QString wrong = Check(m);
  if (!wrong.isEmpty()) throw TKvError(wrong);
  TDbTable& t = box.Get(kPays);
  TTableViewGuard back(t, TTableViewGuard::TBack::First);
  Scope(t, person, year);
  bool found = false;
  for (t.First(); AtRow(t) && !found; t.Next())
    if (t.GetInt("MonthNo") == m.month) {
      found = true;
      break;
    }
  // Both sums being 0 means the month must leave no row: a found row is deleted, and when none
  // exists nothing is written.
  if (m.sum == 0 && m.sumDis == 0) {
    if (found) t.Dbf::TDbfTable::Delete();
    return;
  }
  if (found) t.Edit();
  else t.Append();
  try {
    t.SetFieldValue(QStringLiteral("UNIQLEV1"), person);
    t.SetFieldValue(QStringLiteral("InfoYear"), year);
    t.SetFieldValue(QStringLiteral("MonthNo"), m.month);
    PayChargeStore::SetSum(t, "Sum", m.sum);
    PayChargeStore::SetSum(t, "SumDis", m.sumDis);
    t.Post();
  } catch (...) {
    if (t.State() != Dbf::TEditState::Browse) t.Cancel();
    throw;
  }
}

}  // namespace EarningsStore
