/*
 * Checks the structure of a read pack. The three headers must be present, an old text version
 * draws a warning, and the insurer's registration number and INN and the pack's number and year
 * must be given. Each document must be of the type the pack kind holds. For documents of the right
 * type, the name and insurance-number fields must not be blank, and every record's stated child
 * counts must match the children found, across the whole record tree. A document of the wrong type
 * gets one error and no further checks.
 */
#include <QStringList>

#include "exchange/text/record_catalogue.h"
#include "packs/verify/verify_checks.h"

namespace {

using P = TVerifyPack;

// The type a pack of this kind holds (older individual information is read
// as SZV-4-2 documents).
int DocumentTypeOf(int kind) { return kind == RecType::INDS ? RecType::IN42 : kind; }

// The totals of the pre-registration record are only counted on reading.
bool ChildCounted(int child) { return child != RecType::TERR && child != RecType::OSOB && child != RecType::VYSL; }

// For each nesting rule with this record as parent, the stated count must equal the children
// found. For example, a record stating 3 with 2 children gives an error; the check then recurses
// into every child.
void NestedCounts(const TVerifyDocument& doc, const TRecordNode& node, TVerifyNotes& notes) {
  const int type = node.record.Type();
  for (const RecordCatalogue::TNesting& rule : RecordCatalogue::Nestings()) {
    // A negative countField means the rule carries no count to compare.
    if (rule.parent != type || rule.countField < 0 || !ChildCounted(rule.child)) continue;
    const qint64 said = node.record.Int(rule.countField);
    const int found = node.CountOf(rule.child);
    if (said != found)
      notes.Error(&doc, QStringLiteral("Запись %1 указывает %2 записей %3, а их %4")
                            .arg(RecordCatalogue::Tag(type))
                            .arg(said)
                            .arg(RecordCatalogue::Tag(rule.child))
                            .arg(found));
  }
  for (const TRecordNode& child : node.children) NestedCounts(doc, child, notes);
}

void Required(const TVerifyDocument& doc, TVerifyNotes& notes) {
  const TRecord& r = doc.node.record;
  // An application of exchange or for a duplicate names the new data only
  // where they changed; the person is the one of the earlier name.
  const bool changes = P::Has(r, "OldSurname");
  // With the old fields present, a name is missing only when both the old and the new field are
  // blank. Without them, both tests read the same field.
  const char* surname = changes ? "OldSurname" : "Surname";
  const char* firstName = changes ? "OldFirstName" : "FirstName";
  if (P::Has(r, surname) && P::Str(r, surname).trimmed().isEmpty() && P::Str(r, "Surname").trimmed().isEmpty())
    notes.Error(&doc, QStringLiteral("Не указана фамилия"));
  if (P::Has(r, firstName) && P::Str(r, firstName).trimmed().isEmpty() && P::Str(r, "FirstName").trimmed().isEmpty())
    notes.Error(&doc, QStringLiteral("Не указано имя"));
  // Reported only when the record type has an InsNum field and it is blank.
  if (P::Has(r, "InsNum") && P::Str(r, "InsNum").trimmed().isEmpty())
    notes.Error(&doc, QStringLiteral("Не указан страховой номер"));
}

// True when the string is exactly a or b characters long and every character is a digit.
bool Digits(const QString& s, int a, int b) {
  if (s.size() != a && s.size() != b) return false;
  for (QChar c : s)
    if (!c.isDigit()) return false;
  return true;
}

}  // namespace

namespace VerifyChecks {

void Format(const TVerifyPack& pack, TVerifyNotes& notes) {
  if (!pack.zglv) notes.Error(nullptr, QStringLiteral("Нет заголовка файла"));
  if (!pack.rbtd) notes.Error(nullptr, QStringLiteral("Нет сведений о страхователе"));
  if (!pack.pachk) notes.Error(nullptr, QStringLiteral("Нет сведений о пачке"));
  // Applies only to text packs with a known version below 400. The version is major times 100 plus
  // minor, so 305 prints as 03.05.
  if (!pack.xml && pack.version != 0 && pack.version < 400)
    notes.Warning(nullptr, QStringLiteral("Файл в формате версии %1.%2: фонд принимает версию 04.00")
                               .arg(pack.version / 100, 2, 10, QLatin1Char('0'))
                               .arg(pack.version % 100, 2, 10, QLatin1Char('0')));
  if (pack.rbtd) {
    const QString reg = P::Str(*pack.rbtd, "RegNum").trimmed();
    if (reg.isEmpty()) notes.Error(nullptr, QStringLiteral("Не указан регистрационный номер страхователя"));
    const QString inn = P::Str(*pack.rbtd, "Inn").trimmed();
    // An empty INN or "0" is not judged. For example, "77123" has 5 digits and draws the warning.
    if (!inn.isEmpty() && inn != QLatin1String("0") && !Digits(inn, 10, 12))
      notes.Warning(nullptr, QStringLiteral("ИНН страхователя %1 - не 10 и не 12 цифр").arg(inn));
  }
  if (pack.pachk) {
    if (P::Int(*pack.pachk, "Number") <= 0) notes.Error(nullptr, QStringLiteral("Не указан номер пачки"));
    if (pack.year <= 0) notes.Error(nullptr, QStringLiteral("Не указан отчетный год пачки"));
  }
  if (pack.docs.empty()) notes.Error(nullptr, QStringLiteral("В пачке нет документов"));
  // An INDS pack expects IN42 documents; every other kind expects documents of its own type.
  const int type = DocumentTypeOf(pack.kind);
  for (const TVerifyDocument& doc : pack.docs) {
    const int t = doc.node.record.Type();
    if (t != type) {
      notes.Error(&doc, QStringLiteral("Документ %1 в пачке документов %2")
                            .arg(RecordCatalogue::Tag(t), RecordCatalogue::Tag(pack.kind)));
      // A document of the wrong type skips the field and count checks.
      continue;
    }
    Required(doc, notes);
    NestedCounts(doc, doc.node, notes);
  }
}

}  // namespace VerifyChecks
