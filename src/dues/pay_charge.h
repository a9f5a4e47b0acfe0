#pragma once
// Payment orders of additional contributions (PayCharges.dbf) and the
// persons' additional contributions of a year (AddPays.dbf), each tied to
// an order. Sums are kopecks.
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

class TDataBox;
namespace Dbf { class TDbfTable; }

struct TPayCharge {
  qint64 uniqNum = 0;  // UniqNum, from the key counter
  QString payNum;      // PayNum, digits, up to 40
  QDate payDate;       // PayDate
  QDate makeDate;      // MakeDate, when the order was executed
  qint64 totalSum = 0; // TotalSum
  bool operator==(const TPayCharge&) const = default;
};

struct TAddPay {
  qint64 payChargId = 0;  // UniqNum of the order
  qint64 sum = 0;         // the person's contribution
  qint64 sumOrg = 0;      // the employer's contribution
  bool operator==(const TAddPay&) const = default;
};

namespace PayChargeRules {

inline constexpr int kNumberWidth = 40;

// " № 123 от 05.03.2009": the order as look-ups show it.
QString ViewText(const TPayCharge& order);
// " № 123": the order as the pack list and the contribution rows show it.
QString ShortViewText(const QString& payNum);
// Only digits and backspace may be typed into the number.
bool AcceptsNumberKey(QChar c);
// The number as kept: trimmed; false when it holds anything but digits or
// is longer than 40.
bool ValidNumber(const QString& number);
// "Сохранить" is offered once the number is neither empty nor "0", both
// dates are filled and the sum is not 0.
bool CanSave(const TPayCharge& order);

// An order may be saved when its contribution rows have a non-zero sum of
// the person, or (with CheckAddPaySumNotNull off) of the employer.
bool CanSaveContribution(qint64 payChargId, qint64 sum, qint64 sumOrg, bool checkSumNotNull);
// Another row of the same person and year already uses the order
// (`edited` is the row being edited, -1 when adding).
bool OrderTaken(const std::vector<TAddPay>& rows, qint64 payChargId, int edited);

}  // namespace PayChargeRules

namespace PayChargeStore {

// All orders, in the order of their keys.
std::vector<TPayCharge> List(TDataBox& box);
std::optional<TPayCharge> Find(TDataBox& box, qint64 uniqNum);
// The order with this number (both trimmed) and date.
std::optional<TPayCharge> FindByNumber(TDataBox& box, const QString& payNum, const QDate& payDate);
// Whether a pack was formed for the order (Packs.DBF holds its key).
bool HasPack(TDataBox& box, qint64 uniqNum);
// Whether a document row of a pack refers to the order ("ВД").
bool Unloaded(TDataBox& box, qint64 uniqNum);

// The end of the new-order dialog's save.
struct TSaveOutcome {
  bool close = false;  // the dialog closes (with OK when key >= 0)
  qint64 key = -1;     // the dialog's result: an order key, -1 for none
};
// Saves a new order (editing: changes the order with the key of `order`)
// after the checks, in their order: a date after today, an execution
// before the order date, a new order that already exists (its key becomes
// the result, the dialog stays), no key from the counter. Messages go to
// the data module's TUserIo.
TSaveOutcome Save(TDataBox& box, const TPayCharge& order, bool editing, const QDate& today);
// The same checks for a row the caller has already appended (its UniqNum
// given) or put into editing, as the classifier editor does: the values go
// into that row and the caller posts it. The duplicate search is made only
// for a new row; the result key is the row's own.
TSaveOutcome FillRow(TDataBox& box, Dbf::TDbfTable& row, const TPayCharge& order, bool adding, const QDate& today);

// A sum written as its text, right-aligned in the field, so that no kopeck
// passes through a binary fraction. Throws TKvError when it does not fit.
void SetSum(Dbf::TDbfTable& t, const char* field, qint64 kopecks);

}  // namespace PayChargeStore
