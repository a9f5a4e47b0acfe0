/*
 * Holds the rules for payment orders and contributions, and the reading and writing of the payment
 * order table. Lookups use a second view from the data module, so scanning leaves window cursors
 * alone. Save writes through the shared table, while FillRow only fills a row its caller is
 * already editing. Sums always go through SetSum, which writes them as right-justified text of the
 * field's width.
 */
#include "dues/pay_charge.h"

#include "dues/money.h"
#include "platform/error.h"
#include "platform/user_io.h"
#include "storage/data_box.h"

namespace PayChargeRules {

QString ViewText(const TPayCharge& order) {
  // Gives " № " with the trimmed number, then " от " with the pay date as dd.MM.yyyy.
  return ShortViewText(order.payNum) + QStringLiteral(" от ") + order.payDate.toString(QStringLiteral("dd.MM.yyyy"));
}

QString ShortViewText(const QString& payNum) { return QStringLiteral(" № ") + payNum.trimmed(); }

// Character code 8 is backspace, so the number field accepts digits and deletion.
bool AcceptsNumberKey(QChar c) { return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QChar(8); }

bool ValidNumber(const QString& number) {
  const QString n = number.trimmed();
  // Measured after trimming; an empty number passes here and is refused by CanSave.
  if (n.size() > kNumberWidth) return false;
  for (QChar c : n)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

bool CanSave(const TPayCharge& order) {
  const QString n = order.payNum.trimmed();
  // A number of exactly "0" is refused while "00" is not; the total may be negative but not zero.
  return !n.isEmpty() && n != QLatin1String("0") && order.payDate.isValid() && order.makeDate.isValid() &&
         order.totalSum != 0;
}

bool CanSaveContribution(qint64 payChargId, qint64 sum, qint64 sumOrg, bool checkSumNotNull) {
  if (payChargId <= 0) return false;
  // For example, a sum of 0 with an employer's sum of 500 passes only when checkSumNotNull is
  // false; any nonzero sum passes either way.
  return sum != 0 || (sumOrg != 0 && !checkSumNotNull);
}

bool OrderTaken(const std::vector<TAddPay>& rows, qint64 payChargId, int edited) {
  // The row at index edited is skipped, so a row does not clash with its own order; -1 skips none.
  for (int i = 0; i < int(rows.size()); ++i)
    if (i != edited && rows[size_t(i)].payChargId == payChargId) return true;
  return false;
}

}  // namespace PayChargeRules

namespace PayChargeStore {
// Declared before the helpers so that Write can call it.
void SetSum(Dbf::TDbfTable& t, const char* field, qint64 kopecks);
namespace {

bool AtRow(const Dbf::TDbfTable& t) { return t.RecNo() != 0 && !t.Eof(); }

TPayCharge Read(const Dbf::TDbfTable& t) {
  TPayCharge o;
  o.uniqNum = t.GetInt("UniqNum");
  o.payNum = t.GetString("PayNum").trimmed();
  o.payDate = t.GetDate("PayDate");
  o.makeDate = t.GetDate("MakeDate");
  o.totalSum = Money::ParseOr0(t.GetString("TotalSum"));
  return o;
}

void Write(const TPayCharge& o, Dbf::TDbfTable& t) {
  t.SetString("PayNum", o.payNum.trimmed());
  t.SetDate("PayDate", o.payDate);
  t.SetDate("MakeDate", o.makeDate);
  PayChargeStore::SetSum(t, "TotalSum", o.totalSum);
}

// A cursor of our own, so that no window's position moves.
std::unique_ptr<Dbf::TDbfTable> View(TDataBox& box, const char* object) {
  std::unique_ptr<Dbf::TDbfTable> t = box.OpenSecondView(QString::fromLatin1(object));
  // The message shows the object name after its first four characters, so "Dbf_Packs" appears as
  // "Packs".
  if (!t) throw TKvError(QStringLiteral("Не открыта таблица ") + QString::fromLatin1(object).mid(4));
  return t;
}

bool AnyRowWith(TDataBox& box, const char* object, qint64 key) {
  // Keys of 0 or less never match, and no view is opened for them.
  if (key <= 0) return false;
  std::unique_ptr<Dbf::TDbfTable> t = View(box, object);
  for (t->First(); AtRow(*t); t->Next())
    if (t->GetInt("PayChargID") == key) return true;
  return false;
}

}  // namespace

void SetSum(Dbf::TDbfTable& t, const char* field, qint64 kopecks) {
  const int i = t.FieldIndex(QString::fromLatin1(field));
  // A table without the field takes no write and raises no error.
  if (i < 0) return;
  const int width = t.Field(i).width;
  // 123450 kopecks becomes "1234.50". In a field of width 6 those 7 characters throw; in a field
  // of width 10 they are padded to "   1234.50".
  const QByteArray text = Money::Text(kopecks).toLatin1();
  if (text.size() > width)
    throw TKvError(QStringLiteral("Сумма %1 не помещается в поле %2").arg(QString::fromLatin1(text), QString::fromLatin1(field)));
  t.SetRaw(i, text.rightJustified(width, ' '));
}

std::vector<TPayCharge> List(TDataBox& box) {
  std::unique_ptr<Dbf::TDbfTable> t = View(box, "Dbf_PayCharges");
  std::vector<TPayCharge> out;
  for (t->First(); AtRow(*t); t->Next()) out.push_back(Read(*t));
  // Table order is replaced by key order; the stable sort keeps duplicate keys in scan order.
  std::stable_sort(out.begin(), out.end(), [](const TPayCharge& a, const TPayCharge& b) { return a.uniqNum < b.uniqNum; });
  return out;
}

std::optional<TPayCharge> Find(TDataBox& box, qint64 uniqNum) {
  if (uniqNum <= 0) return std::nullopt;
  std::unique_ptr<Dbf::TDbfTable> t = View(box, "Dbf_PayCharges");
  for (t->First(); AtRow(*t); t->Next())
    if (t->GetInt("UniqNum") == uniqNum) return Read(*t);
  return std::nullopt;
}

std::optional<TPayCharge> FindByNumber(TDataBox& box, const QString& payNum, const QDate& payDate) {
  std::unique_ptr<Dbf::TDbfTable> t = View(box, "Dbf_PayCharges");
  for (t->First(); AtRow(*t); t->Next())
    if (t->GetString("PayNum").trimmed() == payNum.trimmed() && t->GetDate("PayDate") == payDate) return Read(*t);
  return std::nullopt;
}

bool HasPack(TDataBox& box, qint64 uniqNum) { return AnyRowWith(box, "Dbf_Packs", uniqNum); }

bool Unloaded(TDataBox& box, qint64 uniqNum) { return AnyRowWith(box, "Dbf_ExpPack", uniqNum); }

namespace {

bool DatesAccepted(TUserIo& io, const TPayCharge& order, const QDate& today) {
  // The future date is checked first and reported as a warning; only then is a pay date after the
  // execution date checked, as an error.
  if (order.payDate > today) {
    io.Warning(QStringLiteral("Дата платежного поручения не может быть больше текущей даты!"));
    return false;
  }
  if (order.payDate > order.makeDate) {
    io.Error(QStringLiteral("Дата исполнения платежного поручения не может быть меньше даты самого поручения!"));
    return false;
  }
  return true;
}

}  // namespace

TSaveOutcome Save(TDataBox& box, const TPayCharge& order, bool editing, const QDate& today) {
  TUserIo& io = box.Io();
  TSaveOutcome out;
  if (!DatesAccepted(io, order, today)) return out;
  TDbTable& t = box.Get(QStringLiteral("Dbf_PayCharges"));
  if (editing) {
    // Locate moves the shared table to the order being edited, which the Edit below then changes.
    if (!t.Locate(QStringLiteral("UniqNum"), order.uniqNum))
      throw TKvError(QStringLiteral("Платежное поручение не найдено"));
  } else {
    if (const std::optional<TPayCharge> same = FindByNumber(box, order.payNum, order.payDate)) {
      io.Error(QStringLiteral("Такое платежное поручение уже есть "));
      // A duplicate returns the existing order's key with close false.
      out.key = same->uniqNum;
      return out;
    }
  }
  qint64 key = order.uniqNum;
  if (!editing && !box.DBSet().GenerateKey(TDBSet::kPayChg, key)) {
    io.Error(QStringLiteral("Неудалось получить уникальный ключ для платежного поручения "));
    // A failed key request still closes the dialog, with the key left at TSaveOutcome's default.
    out.close = true;
    return out;
  }
  try {
    if (editing) {
      t.Edit();
    } else {
      t.Append();
      t.SetNumber("UniqNum", double(key));
    }
    Write(order, t);
    t.Post();
  } catch (const TKvError& e) {
    // A TKvError from writing or posting drops the pending change and keeps the dialog open.
    if (t.State() != Dbf::TEditState::Browse) t.Cancel();
    io.Error(QStringLiteral("Ошибка добавления записи.\r\n") + e.Text());
    return out;
  }
  out.close = true;
  out.key = key;
  return out;
}

TSaveOutcome FillRow(TDataBox& box, Dbf::TDbfTable& row, const TPayCharge& order, bool adding, const QDate& today) {
  TUserIo& io = box.Io();
  TSaveOutcome out;
  if (!DatesAccepted(io, order, today)) return out;
  // The key comes from the caller's row and is left as it is; FillRow never posts.
  const qint64 key = row.GetInt("UniqNum");
  if (adding) {
    // The row being appended is not posted yet, so it cannot find itself.
    if (const std::optional<TPayCharge> same = FindByNumber(box, order.payNum, order.payDate)) {
      // A match carrying the row's own key is not a duplicate.
      if (same->uniqNum != key) {
        io.Error(QStringLiteral("Такое платежное поручение уже есть "));
        out.key = same->uniqNum;
        return out;
      }
    }
  }
  try {
    // SetSum's width check can throw here; the error is reported and close stays false.
    Write(order, row);
  } catch (const TKvError& e) {
    io.Error(e.Text());
    return out;
  }
  out.close = true;
  out.key = key;
  return out;
}

}  // namespace PayChargeStore
