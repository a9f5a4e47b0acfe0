/*
 * Holds a person's additional payments of one year in memory, sorted by pay order id, with one
 * current row. A row is checked for a taken order and for an already formed pack before saving.
 * AddPayStore loads the rows from the AddPays table and saves them back by difference: stored rows
 * without an equal in-memory twin are deleted, unmatched in-memory rows are appended, and equal
 * rows are not touched.
 */
#include "dues/add_pays.h"

#include <algorithm>

#include "dues/money.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "storage/schema.h"
#include "storage/view_guards.h"

// The stable sort keeps equal ids in load order. The old current index is kept, clamped to the new
// size, and -1 becomes 0.
void TMemAddPays::Load(std::vector<TAddPay> rows) {
  const int keep = current_;
  rows_ = std::move(rows);
  std::stable_sort(rows_.begin(), rows_.end(), [](const TAddPay& a, const TAddPay& b) { return a.payChargId < b.payChargId; });
  SetCurrent(keep < 0 ? 0 : keep);
}

// Example: 5 rows and row 7 give 4. An empty list gives -1.
void TMemAddPays::SetCurrent(int row) {
  current_ = rows_.empty() ? -1 : std::clamp(row, 0, int(rows_.size()) - 1);
}

const TAddPay* TMemAddPays::CurrentRow() const { return current_ >= 0 ? &rows_[size_t(current_)] : nullptr; }

// Adding, or having no current row, appends and moves current onto the new row. Otherwise the
// current row is replaced in place. Neither path re-sorts.
void TMemAddPays::Apply(bool adding, const TAddPay& row) {
  if (adding || current_ < 0) {
    rows_.push_back(row);
    current_ = int(rows_.size()) - 1;
  } else {
    rows_[size_t(current_)] = row;
  }
}

// After the erase the same index points to the next row, or is clamped to the new last row when
// the last was removed.
bool TMemAddPays::Delete(TUserIo& io) {
  if (current_ < 0) return false;
  io.Beep();
  if (!io.Ask(QStringLiteral("Вы действительно хотите удалить данную запись ?"))) return false;
  rows_.erase(rows_.begin() + current_);
  SetCurrent(current_);
  return true;
}

// A taken pay order refuses the save outright. An order that already has a pack leaves the choice
// to the user.
bool TMemAddPays::ConfirmSave(TDataBox& box, const TAddPay& row, int edited) const {
  TUserIo& io = box.Io();
  if (PayChargeRules::OrderTaken(rows_, row.payChargId, edited)) {
    io.Warning(QStringLiteral("Запись по указанному платежному поручению \rуже существует в выбранном отчетном "
                              "периоде!\r\rВыберите другое платежное поручение либо\rнайдите и измените запись с "
                              "указанным платежным поручением."));
    return false;
  }
  if (PayChargeStore::HasPack(box, row.payChargId))
    return io.Ask(QStringLiteral("Внимание! По данному платежному поручению уже сформирована пачка!\r\nДля добавления "
                                 "сведений о доп. взносах к сформированному реестру по данному\r\nплатежному поручению, "
                                 "необходимо расформировать пачку по указанному поручению.\r\nСохранить?"));
  return true;
}

namespace AddPayStore {
namespace {

bool AtRow(const TDbTable& t) { return t.RecNo() != 0 && !t.Eof(); }

TAddPay Read(const TDbTable& t) {
  return {t.GetInt("PayChargID"), Money::ParseOr0(t.GetString("Sum")), Money::ParseOr0(t.GetString("SumOrg"))};
}

// Clears any filter and scopes UniqLev1 to the person-year key, so only that person's rows of that
// year are seen.
void PersonRows(TDbTable& t, qint64 person, int year) {
  t.SetFiltered(false);
  t.SetTag(QStringLiteral("UniqLev1"));
  t.SetScope(TSchema::PersonYearKey(person, year));
}

// Used when Save is given no writer; it writes straight to the table.
class TDirectWrites : public TRowWrites {
public:
  void AppendAndPost(TDbTable& t, const TRowValues& values) override {
    t.Append();
    for (const auto& [field, value] : values) t.SetFieldValue(field, value);
    t.Post();
  }
  void Delete(TDbTable& t) override { t.Delete(); }
};

}  // namespace

std::vector<TAddPay> Load(TDataBox& box, qint64 person, int year) {
  TDbTable& t = box.Get(QStringLiteral("Dbf_AddPays"));
  TTableViewGuard guard(t, TTableViewGuard::TBack::First);
  PersonRows(t, person, year);
  std::vector<TAddPay> rows;
  for (t.First(); AtRow(t); t.Next()) rows.push_back(Read(t));
  return rows;
}

// Example: stored A, A, B and memory A, C. The first A pairs off, the second A and B are deleted,
// and C is appended, so deleted is 2 and appended is 1.
TSaveCount Save(TDataBox& box, const std::vector<TAddPay>& rows, qint64 person, int year, TRowWrites* writes) {
  TDirectWrites direct;
  TRowWrites& w = writes ? *writes : direct;
  TDbTable& t = box.Get(QStringLiteral("Dbf_AddPays"));
  TTableViewGuard guard(t, TTableViewGuard::TBack::First);
  PersonRows(t, person, year);
  std::vector<std::pair<quint32, TAddPay>> stored;
  for (t.First(); AtRow(t); t.Next()) stored.push_back({t.RecNo(), Read(t)});
  // Twins pair off one to one, so two equal rows on one side and one on
  // the other leave one to write.
  std::vector<bool> copyMatched(rows.size(), false);
  std::vector<quint32> doomed;
  for (const auto& [recNo, row] : stored) {
    bool twin = false;
    for (size_t i = 0; i < rows.size() && !twin; ++i)
      if (!copyMatched[i] && rows[i] == row) copyMatched[i] = twin = true;
    if (!twin) doomed.push_back(recNo);
  }
  TSaveCount count;
  // A record the table cannot go to is skipped and not counted.
  for (quint32 recNo : doomed)
    if (t.GoTo(recNo)) {
      w.Delete(t);
      ++count.deleted;
    }
  for (size_t i = 0; i < rows.size(); ++i) {
    if (copyMatched[i]) continue;
    // Numbers as their text: no kopeck passes through a binary fraction.
    w.AppendAndPost(t, {{QStringLiteral("UNIQLEV1"), QString::number(person)},
                        {QStringLiteral("InfoYear"), QString::number(year)},
                        {QStringLiteral("PayChargID"), QString::number(rows[i].payChargId)},
                        {QStringLiteral("Sum"), Money::Text(rows[i].sum)},
                        {QStringLiteral("SumOrg"), Money::Text(rows[i].sumOrg)}});
    ++count.appended;
  }
  return count;
}

}  // namespace AddPayStore
