#pragma once
// TStatement: the organisation's statement of paid contributions of one
// year and category (a row of OrgDue.dbf with its money rows of
// OrgUnDue.dbf), and the rules over it that do not touch tables: the
// totals of the three lists, the debt at the end of the period, rounding,
// defaults, how many rows a list takes, and the checks before a statement
// pack is formed. Sums are kopecks.
#include <QDate>
#include <QString>
#include <vector>

class TUserIo;

// One money row of a list: the year the money belongs to and its three
// parts. A deleted row stays in the list until the statement is saved.
struct TDueRow {
  int year = 0;
  qint64 ins = 0, acc = 0, add = 0;  // INSPART, ACCPART, ADDTARIF
  bool deleted = false;

  bool AllZero() const { return ins == 0 && acc == 0 && add == 0; }
  bool operator==(const TDueRow&) const = default;
};

// The three lists, in the order their rows are stored.
enum class TDueList { Paid = 0, BegDebt = 1, EndDebt = 2 };

struct TDueTotals {
  qint64 ins = 0, acc = 0, add = 0;
  bool operator==(const TDueTotals&) const = default;
};

struct TStatement {
  qint64 uniqNum = 0;  // 0: not stored yet
  int year = 0;
  QString catCode;
  int dopCode = 0;     // 1 "АВИА"
  QString tarif;       // "М" or "Р"
  qint64 insPart = 0, accPart = 0, addPart = 0;  // accrued for the period
  QDate dateFill;
  int menCount = 0;
  int in4xCount = 0;
  QString formType;    // "МЕЖРАСЧЕТНАЯ" or "ПОЛНАЯ"
  std::vector<TDueRow> paid, begDebt, endDebt;

  std::vector<TDueRow>& List(TDueList l);
  const std::vector<TDueRow>& List(TDueList l) const;
  bool operator==(const TStatement&) const = default;
};

namespace StatementRules {

inline constexpr int kFirstYear = 2002;

// "УПЛЧ", "ЗНЧЛ", "ЗКНЦ"; the list of a DUETYPE text, false when none.
QString DueType(TDueList l);
bool ListOfDueType(const QString& dueType, TDueList& l);

// Whole roubles (halves to even) when asked, else the kopecks as they are.
qint64 Round(qint64 kopecks, bool roubles);
// Sum of the rows not marked deleted, each part rounded after summing.
TDueTotals Totals(const std::vector<TDueRow>& rows, bool roubles);
// Rows not marked deleted.
int LiveCount(const std::vector<TDueRow>& rows);

// The debt at the end of the period from the debt at the beginning, the
// payments and the accrued sums: one row per year from 2002 to the
// statement year; an overpayment of a part in the statement year moves to
// the next year. Every part written is rounded.
std::vector<TDueRow> EndDebt(const TStatement& s, bool roubles);

// Stable sort by YEAR.
void SortByYear(std::vector<TDueRow>& rows);

// One row per year at most: from 2002 (payments) or 2001 (debt at the
// beginning) up to the statement year. The end debt is never edited.
bool CanAdd(const TStatement& s, TDueList l);
bool CanEditOrDelete(const TStatement& s, TDueList l);

// Defaults of a statement loaded without them.
QString DefaultFormType(const QDate& today);
QString DefaultTariff(int year);
inline const char* const kFormTypes[] = {"МЕЖРАСЧЕТНАЯ", "ПОЛНАЯ"};
bool IsFormType(const QString& text);
// A statement as loaded for editing: the default form type and tariff sign
// where the stored ones are missing.
void ApplyLoadDefaults(TStatement& s, const QDate& today);

// The row dialog's "Сохранить": refused (the year is outside the years of
// individual information), kept (some amount is not 0) or dropped (all 0).
enum class TRowVerdict { Refused, Keep, Drop };
TRowVerdict RowVerdict(const TDueRow& row, int lastYear);

// The checks of "Далее" in their order, over the packs-count text as
// typed: errors for the count, Yes/No questions for the debts and the
// tariff sign. False keeps the statement open. On true the count is stored
// in the statement and the rows whose amounts are all 0 are removed.
bool CheckFinish(TStatement& s, const QString& in4xCountText, TUserIo& io);

}  // namespace StatementRules
