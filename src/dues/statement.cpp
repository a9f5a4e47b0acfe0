/*
 * Implements TStatement's list access and the rules over it that do not touch tables. These map
 * each list to its DUETYPE code, round kopecks to roubles, total the rows, derive the
 * end-of-period debt from the beginning debt, the payments and the accrued sums, and limit how
 * many rows may be added. They also fill defaults on load and run the checks before a pack is
 * formed. All of it works on the statement in memory; only CheckFinish talks to the user, through
 * TUserIo.
 */
#include "dues/statement.h"

#include <algorithm>

#include "platform/user_io.h"

// Any value other than Paid or BegDebt gives the end-debt list.
std::vector<TDueRow>& TStatement::List(TDueList l) {
  switch (l) {
    case TDueList::Paid: return paid;
    case TDueList::BegDebt: return begDebt;
    default: return endDebt;
  }
}

// Reuses the non-const overload, which only returns a reference and changes nothing.
const std::vector<TDueRow>& TStatement::List(TDueList l) const { return const_cast<TStatement*>(this)->List(l); }

namespace StatementRules {

QString DueType(TDueList l) {
  switch (l) {
    case TDueList::Paid: return QStringLiteral("УПЛЧ");
    case TDueList::BegDebt: return QStringLiteral("ЗНЧЛ");
    default: return QStringLiteral("ЗКНЦ");
  }
}

// Matches trimmed upper-case text. l is left untouched when nothing matches.
bool ListOfDueType(const QString& dueType, TDueList& l) {
  const QString t = dueType.trimmed().toUpper();
  for (TDueList c : {TDueList::Paid, TDueList::BegDebt, TDueList::EndDebt})
    if (t == DueType(c)) {
      l = c;
      return true;
    }
  return false;
}

// Halves go to even whole roubles. Examples: 250 gives 200, 350 gives 400, -151 gives -200, and
// -250 gives -200.
qint64 Round(qint64 kopecks, bool roubles) {
  if (!roubles) return kopecks;
  const bool negative = kopecks < 0;
  // Split before negating so that the smallest value cannot overflow.
  qint64 whole = kopecks / 100, rest = kopecks % 100;
  if (negative) {
    whole = -whole;
    rest = -rest;
  }
  if (rest > 50 || (rest == 50 && whole % 2 != 0)) ++whole;
  return (negative ? -whole : whole) * 100;
}

// Each part is rounded once, after summing. Example: two live rows of 49 kopecks give 98, which
// becomes 100, where rounding each row first would give 0.
TDueTotals Totals(const std::vector<TDueRow>& rows, bool roubles) {
  TDueTotals t;
  for (const TDueRow& r : rows) {
    if (r.deleted) continue;
    t.ins += r.ins;
    t.acc += r.acc;
    t.add += r.add;
  }
  return {Round(t.ins, roubles), Round(t.acc, roubles), Round(t.add, roubles)};
}

int LiveCount(const std::vector<TDueRow>& rows) {
  return int(std::count_if(rows.begin(), rows.end(), [](const TDueRow& r) { return !r.deleted; }));
}

namespace {

// Only the first live row of the year counts. A year without one gives a row of zeros.
TDueRow FirstOfYear(const std::vector<TDueRow>& rows, int year) {
  for (const TDueRow& r : rows)
    if (!r.deleted && r.year == year) return r;
  TDueRow none;
  none.year = year;
  return none;
}

// The returned reference is used at once, before any later push_back can move the rows.
TDueRow& RowOfYear(std::vector<TDueRow>& rows, int year) {
  for (TDueRow& r : rows)
    if (r.year == year) return r;
  TDueRow r;
  r.year = year;
  rows.push_back(r);
  return rows.back();
}

}  // namespace

// Example for statement year 2003: 2002 debt 1000, 2002 payment 1200 gives -200, which stays in
// 2002. For 2003, accrued 500 and paid 700 give -200, so 2003 gets 0 and a 2004 row gets -200. The
// result can therefore hold a row for the year after the statement. A statement year before
// kFirstYear gives an empty list.
std::vector<TDueRow> EndDebt(const TStatement& s, bool roubles) {
  std::vector<TDueRow> end;
  for (int y = kFirstYear; y <= s.year; ++y) {
    TDueRow d = FirstOfYear(s.begDebt, y);
    if (y == s.year) {
      d.ins += s.insPart;
      d.acc += s.accPart;
      d.add += s.addPart;
    }
    const TDueRow p = FirstOfYear(s.paid, y);
    const qint64 diff[3] = {d.ins - p.ins, d.acc - p.acc, d.add - p.add};
    // Member pointers let the three parts share one loop.
    qint64 TDueRow::* const parts[3] = {&TDueRow::ins, &TDueRow::acc, &TDueRow::add};
    for (int i = 0; i < 3; ++i) {
      if (y < s.year || diff[i] >= 0) {
        RowOfYear(end, y).*parts[i] = Round(diff[i], roubles);
      } else {
        // An overpayment of the period is carried into the next one.
        RowOfYear(end, y).*parts[i] = 0;
        RowOfYear(end, y + 1).*parts[i] = Round(diff[i], roubles);
      }
    }
  }
  return end;
}

void SortByYear(std::vector<TDueRow>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const TDueRow& a, const TDueRow& b) { return a.year < b.year; });
}

// Counts only live rows, not distinct years. For 2005: at most 4 payment rows (2002–2005) and 5
// beginning-debt rows (2001–2005).
bool CanAdd(const TStatement& s, TDueList l) {
  switch (l) {
    case TDueList::Paid: return LiveCount(s.paid) < s.year - 2001;
    case TDueList::BegDebt: return LiveCount(s.begDebt) < s.year - 2000;
    default: return false;
  }
}

bool CanEditOrDelete(const TStatement& s, TDueList l) {
  return l != TDueList::EndDebt && LiveCount(s.List(l)) > 0;
}

// From March on the first form type is chosen, in January and February the second.
QString DefaultFormType(const QDate& today) {
  return QString::fromUtf8(today.month() > 2 ? kFormTypes[0] : kFormTypes[1]);
}

QString DefaultTariff(int year) { return year < 2005 ? QStringLiteral("М") : QStringLiteral("Р"); }

bool IsFormType(const QString& text) {
  for (const char* f : kFormTypes)
    if (text == QString::fromUtf8(f)) return true;
  return false;
}

void ApplyLoadDefaults(TStatement& s, const QDate& today) {
  if (!IsFormType(s.formType)) s.formType = DefaultFormType(today);
  if (s.tarif.trimmed().isEmpty()) s.tarif = DefaultTariff(s.year);
}

// lastYear comes from the caller. The sign of an amount does not matter, only whether any amount
// is not 0.
TRowVerdict RowVerdict(const TDueRow& row, int lastYear) {
  if (row.year < kFirstYear || row.year > lastYear) return TRowVerdict::Refused;
  const qint64 sum = (row.ins < 0 ? -row.ins : row.ins) + (row.acc < 0 ? -row.acc : row.acc) +
                     (row.add < 0 ? -row.add : row.add);
  return sum != 0 ? TRowVerdict::Keep : TRowVerdict::Drop;
}

namespace {

const QString kCountField = QStringLiteral("\"Количество пачек с документами\"");

// The first doubtful debt row, as its question; empty when none.
QString DebtQuestion(const TStatement& s) {
  std::vector<TDueRow> beg = s.begDebt;
  SortByYear(beg);
  for (const TDueRow& d : beg) {
    if (d.deleted) continue;
    const int n = d.year;
    if (d.ins >= 0 && d.acc >= 0 && d.add >= 0) {
      const auto it = std::find_if(s.paid.begin(), s.paid.end(),
                                   [n](const TDueRow& p) { return !p.deleted && p.year == n; });
      if (it == s.paid.end())
        return QStringLiteral("Не погашена задолженность за ") + QString::number(n) + QStringLiteral(" год.") +
               QStringLiteral("\r\n") +
               QStringLiteral("Должна быть запись в уплаченных взносах за соответствующий год.") +
               QStringLiteral("\r\n") + QStringLiteral("Продолжить ?");
      // A debt of the statement year or later needs a payment row, but its amounts are not
      // compared.
      if (n >= s.year) continue;
      if (it->ins != d.ins || it->acc != d.acc || it->add != d.add)
        return QStringLiteral("Неправильно погашена задолженность за ") + QString::number(n) +
               QStringLiteral(" год.") + QStringLiteral("\r\n") +
               QStringLiteral("Суммы в задолженности должны соответствовать") + QStringLiteral("\r\n") +
               QStringLiteral("уплаченным суммам за соответствующий год") + QStringLiteral("\r\n") +
               QStringLiteral("Продолжить ?");
    } else if (n == s.year) {
      return QStringLiteral(
          "Отрицательная задолженность за текущий расчетный период\r\nдолжна переноситься на следующий.\r\n"
          "Продолжить ?");
    }
  }
  return {};
}

}  // namespace

// Errors about the count stop at once, without any question; a No to a question stops as well. All
// three lists are sorted before the questions, even when the check then fails. Only the first
// character of the tariff sign is checked.
bool CheckFinish(TStatement& s, const QString& in4xCountText, TUserIo& io) {
  const QString count = in4xCountText.trimmed();
  if (count.isEmpty()) {
    io.Error(QStringLiteral("Не заполнено поле ") + kCountField);
    return false;
  }
  bool ok = false;
  const int n = count.toInt(&ok);
  if (!ok) {
    io.Error(QStringLiteral("Ошибочное значение в поле ") + kCountField);
    return false;
  }
  if (n == 0) {
    io.Error(QStringLiteral("Поле ") + kCountField + QStringLiteral(" должно быть отлично от 0"));
    return false;
  }
  for (TDueList l : {TDueList::Paid, TDueList::BegDebt, TDueList::EndDebt}) SortByYear(s.List(l));
  const QString debt = DebtQuestion(s);
  if (!debt.isEmpty() && !io.Ask(debt, QStringLiteral("Предупреждение"))) return false;

  const QString sign = s.tarif.trimmed();
  const QString allowed = s.year > 2004 ? QStringLiteral("Р") : QStringLiteral("РМ");
  if (sign.isEmpty() || !allowed.contains(sign.at(0))) {
    const QString q = QStringLiteral("Возможно, неверный признак тарифа \"") + sign + QStringLiteral("\"\r") +
                      QStringLiteral("До 2005 года значение признака тарифа может принимать значения \"Р\" или \"М\"\r") +
                      QStringLiteral("С 2005 признак тарифа должен принимать значение \"Р\"\r") +
                      QStringLiteral("Продолжить ?");
    if (!io.Ask(q, QStringLiteral("Предупреждение"))) return false;
  }
  s.in4xCount = n;
  // Rows whose three amounts are all 0 are removed, whether marked deleted or not.
  for (TDueList l : {TDueList::Paid, TDueList::BegDebt, TDueList::EndDebt}) {
    auto& rows = s.List(l);
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const TDueRow& r) { return r.AllZero(); }), rows.end());
  }
  return true;
}

}  // namespace StatementRules
