/*
 * Checks each document's person data: the insurance number's length and control digits, the
 * characters of the current and old names, and the birth date or year. The birth data are judged
 * against the filling date or the pack date. Persons runs these checks per document in pack order.
 * It warns when the digits of an insurance number repeat, naming the first document that carried
 * them. Dates are packed yyyymmdd integers.
 */
#include <QDate>
#include <QHash>

#include "packs/verify/verify_checks.h"
#include "person/input_rules.h"
#include "person/pf_number.h"

namespace {

using P = TVerifyPack;

struct TNameField {
  const char* field;
  const char* caption;
};
// Each field is tested for refused characters; its caption names it in the message.
constexpr TNameField kNames[] = {{"Surname", "Фамилия"},         {"FirstName", "Имя"},
                                 {"Patronymic", "Отчество"},     {"OldSurname", "Прежняя фамилия"},
                                 {"OldFirstName", "Прежнее имя"}, {"OldPatronymic", "Прежнее отчество"}};

void InsuranceNumber(const TVerifyDocument& doc, TVerifyNotes& notes) {
  const QString written = P::Str(doc.node.record, "InsNum").trimmed();
  if (written.isEmpty()) return;
  // The number is first reduced by PfNumberDigits, and the result must be exactly 11 digits before
  // the control check runs.
  const QString digits = Person::PfNumberDigits(written);
  bool allDigits = digits.size() == 11;
  for (QChar c : digits) allDigits = allDigits && c.isDigit();
  // A length or non-digit error replaces the control check. The expected control value comes from
  // the first nine digits and is printed in two places, e.g. 7 as 07.
  if (!allDigits)
    notes.Error(&doc, QStringLiteral("Страховой номер %1 - не 11 цифр").arg(written));
  else if (!Person::PfNumberValid(digits))
    notes.Error(&doc, QStringLiteral("Неверные контрольные цифры страхового номера %1: должны быть %2")
                          .arg(written)
                          .arg(Person::PfCheckNumber(digits.left(9)), 2, 10, QLatin1Char('0')));
}

void Names(const TVerifyDocument& doc, TVerifyNotes& notes) {
  for (const TNameField& n : kNames) {
    const QString text = P::Str(doc.node.record, n.field);
    // Gives the position of the first character the Name rule refuses, or a negative value when
    // all pass. Only that first character is reported for each field.
    const int at = Person::FirstRefused(Person::TInputKind::Name, text);
    if (at < 0) continue;
    const QString caption = QString::fromUtf8(n.caption);
    if (Person::IsLatinLetter(text[at]))
      notes.Error(&doc, QStringLiteral("%1 \"%2\": латинская буква \"%3\" среди русских").arg(caption, text.trimmed(), text[at]));
    else
      notes.Error(&doc, QStringLiteral("%1 \"%2\": недопустимый знак \"%3\"").arg(caption, text.trimmed(), text[at]));
  }
}

// The oldest and youngest a person in a pack is likely to be.
constexpr int kOldest = 100;
constexpr int kYoungest = 14;

void BirthDate(const TVerifyDocument& doc, qint32 packDate, TVerifyNotes& notes) {
  const TRecord& r = doc.node.record;
  if (!P::Has(r, "BirthDate")) return;
  // A value that NoDate marks becomes 0, and the year then comes from BirthYear.
  const qint32 packed = VerifyChecks::NoDate(qint32(P::Int(r, "BirthDate"))) ? 0 : qint32(P::Int(r, "BirthDate"));
  int year = packed / 10000;
  // A special birth date may leave its day or month unknown: then only its
  // year is judged.
  const bool whole = packed % 100 != 0 && packed / 100 % 100 != 0;
  if (whole && !QDate(year, packed / 100 % 100, packed % 100).isValid()) {
    notes.Error(&doc, QStringLiteral("Дата рождения %1 не существует").arg(packed));
    return;
  }
  if (packed == 0) year = int(P::Int(r, "BirthYear"));
  if (year == 0) {
    // The new birth data of an application of exchange stay empty when
    // they did not change.
    if (!P::Has(r, "OldSurname")) notes.Error(&doc, QStringLiteral("Не указана дата рождения"));
    return;
  }
  const qint32 fill = VerifyChecks::NoDate(qint32(P::Int(r, "FillDate"))) ? 0 : qint32(P::Int(r, "FillDate"));
  // The filling date is preferred, and the pack date is used when there is none.
  const qint32 against = fill != 0 ? fill : packDate;
  if (whole && against != 0 && packed > against) {
    notes.Error(&doc, QStringLiteral("Дата рождения %1 позже даты заполнения %2")
                          .arg(VerifyChecks::DateText(packed), VerifyChecks::DateText(against)));
    return;
  }
  // With no reference date the current year is used. Age is a difference of years only: born 1990
  // against a 2000 filling date gives 10, under kYoungest, so a warning.
  const int now = against != 0 ? against / 10000 : QDate::currentDate().year();
  if (now - year > kOldest)
    notes.Warning(&doc, QStringLiteral("Год рождения %1: лицу больше %2 лет").arg(year).arg(kOldest));
  else if (now - year < kYoungest)
    notes.Warning(&doc, QStringLiteral("Год рождения %1: лицу меньше %2 лет").arg(year).arg(kYoungest));
}

}  // namespace

namespace VerifyChecks {

void Persons(const TVerifyPack& pack, TVerifyNotes& notes) {
  const qint32 date = pack.pachk ? qint32(P::Int(*pack.pachk, "Date")) : 0;
  const qint32 packDate = VerifyChecks::NoDate(date) ? 0 : date;
  // Keeps the document number of each number's first holder. Later holders get a warning and do
  // not replace it.
  QHash<QString, int> seen;  // insurance number digits → first document
  for (const TVerifyDocument& doc : pack.docs) {
    InsuranceNumber(doc, notes);
    Names(doc, notes);
    BirthDate(doc, packDate, notes);
    const QString digits = Person::PfNumberDigits(doc.insNum.trimmed());
    // Documents whose number yields no digits take no part in the repeat check.
    if (digits.isEmpty()) continue;
    if (const auto it = seen.constFind(digits); it != seen.constEnd())
      notes.Warning(&doc, QStringLiteral("Страховой номер %1 уже есть в документе %2").arg(doc.insNum).arg(*it));
    else
      seen.insert(digits, doc.number);
  }
}

}  // namespace VerifyChecks
