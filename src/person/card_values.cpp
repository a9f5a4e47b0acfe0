/*
 * Converts between the values the person tables store and the texts the card's controls show.
 * LoadText turns a row's field into display text by binding kind, such as codes to names, flags to
 * words and dates to dd.mm.yyyy. SaveValues goes the other way: it first refuses disallowed
 * characters through RefusedText, then yields one or more field–value pairs, or throws TCardError
 * tied to the control. Both directions share the date helpers.
 */
#include "person/card_values.h"

#include <QRegularExpression>

#include "person/input_rules.h"
#include "person/pf_number.h"
#include "platform/dbf/dbf_table.h"
#include "platform/text.h"
#include "storage/data_box.h"
#include "storage/schema.h"

namespace Person {

namespace {

const QString kDateError = QStringLiteral("Ошибка в дате");

bool Is(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

QString Upper(const QString& s) { return Text::Upper(s.trimmed()); }

// The width and decimals checks read the schema definition of the field the binding saves to.
const Dbf::TFieldDef& FieldDef(const TPersonBinding& b) {
  const TTableDef& def = TSchema::Get(b.table);
  return def.fields[def.FieldIndex(b.saveField)];
}

// A number as typed ("1 234,50") in the form the table stores, checked
// against the field's width and decimals.
QString NumberText(const TPersonBinding& b, const QString& typed) {
  // Spaces and a decimal comma are accepted, so "1 234,50" becomes "1234.50" before matching.
  QString s = typed.trimmed();
  s.remove(' ');
  s.replace(',', '.');
  if (s.isEmpty()) return s;
  static const QRegularExpression re(QStringLiteral("^-?\\d+(\\.\\d*)?$"));
  const Dbf::TFieldDef& f = FieldDef(b);
  const QString error = QStringLiteral("Неверное число: ") + typed.trimmed();
  if (!re.match(s).hasMatch()) throw TCardError(error, b.control);
  const int dot = s.indexOf('.');
  QString whole = dot < 0 ? s : s.left(dot);
  QString frac = dot < 0 ? QString() : s.mid(dot + 1);
  while (frac.endsWith('0')) frac.chop(1);
  if (frac.size() > f.decimals) throw TCardError(error, b.control);
  const bool negative = whole.startsWith('-');
  if (negative) whole.remove(0, 1);
  while (whole.size() > 1 && whole.startsWith('0')) whole.remove(0, 1);
  // Length counts all stored decimal places. For width 8 and 2 decimals, "-1234.5" needs 1+4+1+2 =
  // 8 and passes, while "12345.5" needs 9 and is refused.
  const int length = int(negative) + whole.size() + (f.decimals > 0 ? 1 + f.decimals : 0);
  if (length > f.width) throw TCardError(error, b.control);
  return (negative ? QStringLiteral("-") : QString()) + whole + (frac.isEmpty() ? QString() : '.' + frac);
}

int CountryCodeOf(TDataBox& box, const TPersonBinding& b, const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return 0;
  bool digits = false;
  const int n = t.toInt(&digits);
  // All-digit text is taken as the code itself; other text is looked up as a country name, and a
  // negative result means not found.
  if (digits) return n;
  const int code = box.CountryCode(t);
  if (code < 0) throw TCardError(QStringLiteral("Страна не найдена в справочнике: ") + t, b.control);
  return code;
}

// The ST_CODE of an identity document by its number; the number as text
// when the classifier lacks it.
QString DocCodeOf(TDataBox& box, qint64 num) {
  if (num == 0) return {};
  TDbTable* t = box.Table(QStringLiteral("Dbf_CLDocum"));
  if (t && t->IsOpen()) {
    const Dbf::TPosition pos = t->SavePosition();
    QString code;
    // The saved position is restored whether or not the number was found.
    if (t->Dbf::TDbfTable::Locate(QStringLiteral("NUM"), QVariant(num))) code = t->GetString("ST_CODE").trimmed();
    t->Dbf::TDbfTable::RestorePosition(pos);
    if (!code.isEmpty()) return code;
  }
  return QString::number(num);
}

}  // namespace

QString DateText(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }

// Only the exact dd.mm.yyyy shape matches, and the numbers are not range-checked. So "00.05.1970"
// splits into 0, 5 and 1970, which the partial birth date relies on.
bool SplitDateText(const QString& text, int& day, int& month, int& year) {
  static const QRegularExpression re(QStringLiteral("^(\\d{2})\\.(\\d{2})\\.(\\d{4})$"));
  const auto m = re.match(text.trimmed());
  if (!m.hasMatch()) return false;
  day = m.captured(1).toInt();
  month = m.captured(2).toInt();
  year = m.captured(3).toInt();
  return true;
}

// A mask of only spaces and dots, like "  .  .    ", counts as empty.
bool IsEmptyDateText(const QString& text) {
  QString s = text;
  s.remove(' ').remove('.');
  return s.isEmpty();
}

QDate ParseDateText(const QString& text) {
  int d = 0, m = 0, y = 0;
  // A dd.mm.yyyy text that is not a real date, like "31.02.2000", returns an invalid date without
  // trying ISO.
  if (SplitDateText(text, d, m, y)) return QDate(y, m, d);
  const QDate iso = QDate::fromString(text.trimmed(), Qt::ISODate);
  return iso;
}

QString LoadText(TDataBox& box, const TPersonBinding& b, const Dbf::TDbfTable& row) {
  // A closed table, no current record (RecNo 0) or a field the row lacks gives "".
  if (!row.IsOpen() || row.RecNo() == 0 || !row.HasField(b.loadField)) return {};
  const QString f = b.loadField;
  switch (b.kind) {
    case TBindKind::Sex: {
      const QString s = row.GetString(f).trimmed();
      return s == QStringLiteral("М") ? QStringLiteral("МУЖСКОЙ") : s == QStringLiteral("Ж") ? QStringLiteral("ЖЕНСКИЙ") : s;
    }
    case TBindKind::BirthType:
      // Code 2 shows the second entry of the binding's choice list, and any other code shows the
      // standard type.
      return row.GetInt(f) == 2 ? TPersonBindings::Choices(b.kind, f).at(1) : QStringLiteral("СТАНДАРТ");
    case TBindKind::BirthDate:
      // A partial birth date (TBIRTHDAY 2, BIRTHDAY empty) is shown from its parts. Day 0, month
      // 5, year 1970 gives "00.05.1970", which SaveValues reads back as partial.
      if (row.GetInt("TBIRTHDAY") == 2 && row.IsEmpty(f) && row.HasField("DAYBIRTH"))
        return QStringLiteral("%1.%2.%3")
            .arg(row.GetInt("DAYBIRTH"), 2, 10, QChar('0'))
            .arg(row.GetInt("MONBIRTH"), 2, 10, QChar('0'))
            .arg(row.GetInt("YEARBIRTH"), 4, 10, QChar('0'));
      return DateText(row.GetDate(f));
    case TBindKind::Date:
    case TBindKind::FillDate:
      return DateText(row.GetDate(f));
    case TBindKind::Country: {
      const qint64 code = row.GetInt(f);
      if (code == 0) return {};
      const QString name = box.CountryName(int(code)).trimmed();
      // An unknown country code shows as its number, which CountryCodeOf accepts back as digits.
      return name.isEmpty() ? QString::number(code) : name;
    }
    case TBindKind::DocType:
      return DocCodeOf(box, row.GetInt(f));
    case TBindKind::DopCode:
      return row.GetInt(f) == 1 ? QStringLiteral("АВИА") : QString();
    case TBindKind::Cancel:
      return row.GetInt(f) == 1 ? QStringLiteral("ОТМЕНА") : QString();
    case TBindKind::DataMark: {
      const qint64 v = row.GetInt(f);
      return v == 1 ? QStringLiteral("ПРЕДСТАВЛЯЛИСЬ") : v == 2 ? QStringLiteral("БУДУТ") : QString();
    }
    case TBindKind::Check:
      return row.GetBool(f) ? QStringLiteral("1") : QStringLiteral("0");
    case TBindKind::Number:
      return row.IsEmpty(f) ? QString() : row.GetString(f);
    case TBindKind::UpperText:
    case TBindKind::Text:
      return row.GetString(f).trimmed();
  }
  return {};
}

QString RefusedText(const TPersonBinding& b, const QString& text) {
  // Only text and number bindings are checked for characters; the other kinds map their texts
  // themselves.
  if (b.kind != TBindKind::UpperText && b.kind != TBindKind::Text && b.kind != TBindKind::Number) return {};
  QString t = text.trimmed();
  TInputKind kind = InputKindOf(b.saveField);
  if (Is(b.saveField, "PFNUM")) t = PfNumberDigits(t);
  if (kind == TInputKind::Index || kind == TInputKind::Digits) t.remove(' ');
  if (kind == TInputKind::Decimal) t.remove(' ');
  const int at = FirstRefused(kind, t);
  if (at < 0) return {};
  // at indexes the text after its spaces were removed, so the reported character comes from that
  // text.
  return QStringLiteral("Недопустимый символ \"%1\" в поле %2").arg(t[at]).arg(b.saveField);
}

void SaveValues(TDataBox& box, const TPersonBinding& b, const QString& text, const QDate& today, TFieldValues& out) {
  const QString f = b.saveField;
  const QString refused = RefusedText(b, text);
  if (!refused.isEmpty()) throw TCardError(refused, b.control);
  switch (b.kind) {
    case TBindKind::Sex: {
      const QString s = Upper(text);
      if (s.isEmpty()) out.push_back({f, QVariant()});
      else if (s == QStringLiteral("М") || s == QStringLiteral("МУЖСКОЙ")) out.push_back({f, QStringLiteral("М")});
      else if (s == QStringLiteral("Ж") || s == QStringLiteral("ЖЕНСКИЙ")) out.push_back({f, QStringLiteral("Ж")});
      else throw TCardError(QStringLiteral("Неверное значение пола: ") + text.trimmed(), b.control);
      return;
    }
    case TBindKind::BirthType: {
      const QString s = Upper(text);
      out.push_back({f, QStringLiteral("%1").arg(s.startsWith(QStringLiteral("ОСОБ")) || s == "2" ? 2 : 1)});
      return;
    }
    case TBindKind::BirthDate: {
      // An empty birth date clears the full date and all three parts.
      if (IsEmptyDateText(text)) {
        for (const char* p : {"BIRTHDAY", "DAYBIRTH", "MONBIRTH", "YEARBIRTH"}) out.push_back({QString::fromLatin1(p), QVariant()});
        return;
      }
      const QDate d = ParseDateText(text);
      if (d.isValid()) {
        out.push_back({QStringLiteral("BIRTHDAY"), d});
        // A full date empties the part fields, so a row holds only one of the two forms.
        for (const char* p : {"DAYBIRTH", "MONBIRTH", "YEARBIRTH"}) out.push_back({QString::fromLatin1(p), QVariant()});
        return;
      }
      // A date known only in part: a day or a month of 00.
      int day = 0, month = 0, year = 0;
      // A partial date needs a zero day or month and a non-zero year. "00.05.1970" passes, while
      // "31.02.2000" is refused because both day and month are given.
      if (!SplitDateText(text, day, month, year) || (day != 0 && month != 0) || day > 31 || month > 12 || year == 0)
        throw TCardError(kDateError, b.control);
      // The birth type becomes 2 and BIRTHDAY is emptied, which is the state LoadText needs in
      // order to show the parts.
      out.push_back({QStringLiteral("TBIRTHDAY"), QStringLiteral("2")});
      out.push_back({QStringLiteral("DAYBIRTH"), QString::number(day)});
      out.push_back({QStringLiteral("MONBIRTH"), QString::number(month)});
      out.push_back({QStringLiteral("YEARBIRTH"), QString::number(year)});
      out.push_back({QStringLiteral("BIRTHDAY"), QVariant()});
      return;
    }
    case TBindKind::Date:
    case TBindKind::FillDate: {
      if (IsEmptyDateText(text)) {
        // An empty FillDate takes the passed today's date, while an empty plain Date stays empty.
        out.push_back({f, b.kind == TBindKind::FillDate ? QVariant(today) : QVariant()});
        return;
      }
      const QDate d = ParseDateText(text);
      if (!d.isValid()) throw TCardError(kDateError, b.control);
      out.push_back({f, d});
      return;
    }
    case TBindKind::Country:
      // An empty country is saved as "0", since CountryCodeOf returns 0 for empty text.
      out.push_back({f, QString::number(CountryCodeOf(box, b, text))});
      return;
    case TBindKind::DocType: {
      const QString t = Upper(text);
      if (t.isEmpty()) {
        out.push_back({f, QVariant()});
        return;
      }
      bool digits = false;
      int n = t.toInt(&digits);
      // A non-numeric kind is looked up in the classifier, and a negative result means not found.
      if (!digits) n = box.DocumentNumber(t);
      if (n < 0) throw TCardError(QStringLiteral("Документ не найден в справочнике: ") + t, b.control);
      out.push_back({f, QString::number(n)});
      return;
    }
    case TBindKind::DopCode: {
      const QString t = Upper(text);
      out.push_back({f, t == QStringLiteral("АВИА") || t == "1" ? QStringLiteral("1") : QStringLiteral("0")});
      return;
    }
    case TBindKind::Cancel: {
      const QString t = Upper(text);
      out.push_back({f, t == QStringLiteral("ОТМЕНА") || t == "1" ? QStringLiteral("1") : QStringLiteral("0")});
      return;
    }
    case TBindKind::DataMark: {
      const QString t = Upper(text);
      const int v = t == QStringLiteral("ПРЕДСТАВЛЯЛИСЬ") || t == "1" ? 1 : t == QStringLiteral("БУДУТ") || t == "2" ? 2 : 0;
      // An unrecognised mark is saved empty rather than as 0.
      out.push_back({f, v ? QVariant(QString::number(v)) : QVariant()});
      return;
    }
    case TBindKind::Check: {
      const QString t = Upper(text);
      // Any other text, including "", saves as false.
      out.push_back({f, t == "1" || t == "T" || t == "TRUE" || t == "Y" || t == QStringLiteral("ДА")});
      return;
    }
    case TBindKind::Number: {
      QString t = text;
      if (Is(f, "DISTRKOEF")) {
        for (QChar& c : t) c = DecimalKey(c);
      }
      const QString n = NumberText(b, t);
      out.push_back({f, n.isEmpty() ? QVariant() : QVariant(n)});
      return;
    }
    case TBindKind::UpperText:
    case TBindKind::Text: {
      QString t = b.kind == TBindKind::UpperText ? Upper(text) : text.trimmed();
      if (Is(f, "PFNUM")) t = PfNumberDigits(t);
      const int width = FieldDef(b).width;
      // Width is checked after trimming and upper-casing, so 41 letters into a width-40 field
      // throws.
      if (t.size() > width) throw TCardError(QStringLiteral("Слишком длинное значение поля %1 (не более %2 символов)").arg(f).arg(width), b.control);
      out.push_back({f, t.isEmpty() ? QVariant() : QVariant(t)});
      return;
    }
  }
}

}  // namespace Person
