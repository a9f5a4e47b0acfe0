/*
 * Checks the money of a pack, in kopecks. Every money field of the header and of each record in
 * each document may hold at most two decimals. For the listed record types it may not be negative:
 * an error in an original pack, a warning in a correction. When the pack has a header and
 * documents and read without bad values, its kind picks the totals to compare. IN41/IN42 and
 * IN20/IN30 inventory sums are checked against their documents, and IN20/IN30 accruals against
 * NCHSL lines. A statement's groups are checked against their lines. A DSV3 register is checked
 * against its lines and, through the lookups, its payment order.
 */
#include <cmath>
#include <cstring>

#include "documents/doc_values.h"
#include "exchange/text/record_catalogue.h"
#include "packs/verify/verify_checks.h"

namespace {

using P = TVerifyPack;

// Real fields that are not money: coefficients and shares.
bool IsMoney(const char* field) {
  // A Real field is money unless its name contains "Coef" or is exactly "WrkShare".
  return !std::strstr(field, "Coef") && std::strcmp(field, "WrkShare") != 0;
}

// Sums a pack may not hold below zero: what a person earned, what was
// accrued or paid for him.
bool NeverNegative(int type) {
  switch (type) {
    case RecType::IN20:
    case RecType::IN30:
    case RecType::IN41:
    case RecType::IN42:
    case RecType::NCHSL:
    case RecType::DSV3:
      return true;
    default:
      return false;
  }
}

void Money(const TVerifyDocument* doc, const TRecord& r, bool original, TVerifyNotes& notes) {
  const auto fields = RecordCatalogue::Fields(r.Type());
  for (int i = 0; i < int(fields.size()); ++i) {
    if (fields[i].kind != TFieldKind::Real || !IsMoney(fields[i].name)) continue;
    const double v = r.Real(i);
    const double cents = v * 100.0;
    const QString where = RecordCatalogue::Tag(r.Type()) + QLatin1Char('.') + QLatin1String(fields[i].name);
    // The tolerance is 1e-4 kopeck, growing in proportion above a billion kopecks. For example,
    // 10.005 gives 1000.5 kopecks and is reported, while 10.01 held as 1000.9999999999999 passes.
    if (std::abs(cents - std::round(cents)) > 1e-4 * std::max(1.0, std::abs(cents) / 1e9))
      notes.Error(doc, QStringLiteral("Сумма %1 = %2: больше двух знаков после запятой").arg(where).arg(v, 0, 'g', 17));
    if (v < 0 && NeverNegative(r.Type()))
      notes.Add(original ? TVerifyGrade::Error : TVerifyGrade::Warning, doc,
                QStringLiteral("Отрицательная сумма %1 = %2").arg(where, VerifyChecks::MoneyText(VerifyChecks::Kopecks(v))));
  }
}

void MoneyTree(const TVerifyDocument& doc, const TRecordNode& node, bool original, TVerifyNotes& notes) {
  Money(&doc, node.record, original, notes);
  // Every nested record is checked, and its findings go to the enclosing document.
  for (const TRecordNode& c : node.children) MoneyTree(doc, c, original, notes);
}

// A pack total against the sum of a field over the documents: equal to
// the kopeck, or to the rouble where the inventory rounds its sums.
void Total(const TVerifyPack& pack, const char* packField, const char* docField, const QString& caption,
           TVerifyNotes& notes) {
  qint64 sum = 0;
  for (const TVerifyDocument& d : pack.docs) sum += VerifyChecks::Kopecks(P::Real(d.node.record, docField));
  const qint64 total = VerifyChecks::Kopecks(P::Real(*pack.pachk, packField));
  // The total is accepted when it equals the sum to the kopeck or equals the sum as RoundToRoubles
  // rounds it.
  if (total == sum || total == DocValues::RoundToRoubles(sum)) return;
  notes.Error(nullptr, QStringLiteral("Итог описи \"%1\" %2 не равен сумме по документам %3")
                           .arg(caption, VerifyChecks::MoneyText(total), VerifyChecks::MoneyText(sum)));
}

// A document's total against the sum of a field over its nested records
// of one type: the accruals of SZV-1/SZV-3 against their months, the
// groups of ADV-11 against their lines by year. Lines are rounded one by
// one where the total is rounded once, so in whole roubles each line may
// add half a rouble of difference.
void Lines(const TVerifyDocument& doc, const char* docField, int lineType, const char* lineField,
           const QString& caption, TVerifyNotes& notes) {
  const std::vector<const TRecordNode*> lines = doc.node.Children(lineType);
  qint64 sum = 0;
  bool roubles = true;
  for (const TRecordNode* n : lines) {
    const qint64 v = VerifyChecks::Kopecks(P::Real(n->record, lineField));
    sum += v;
    // The rouble slack applies only when every line and the total are whole roubles.
    roubles = roubles && v % 100 == 0;
  }
  const qint64 total = VerifyChecks::Kopecks(P::Real(doc.node.record, docField));
  roubles = roubles && total % 100 == 0;
  // Allows 50 kopecks per line, so three lines in whole roubles may differ by 1.50. Otherwise the
  // match is exact, and with no lines the total must be 0.
  const qint64 slack = roubles ? qint64(lines.size()) * 50 : 0;
  if (std::abs(total - sum) <= slack) return;
  notes.Error(&doc, QStringLiteral("Итог документа \"%1\" %2 не равен сумме по записям %3 %4")
                        .arg(caption, VerifyChecks::MoneyText(total), RecordCatalogue::Tag(lineType),
                             VerifyChecks::MoneyText(sum)));
}

// The three groups of a statement of paid contributions, each in three
// parts.
void Statement(const TVerifyDocument& doc, TVerifyNotes& notes) {
  struct TGroup {
    int lines;
    const char* prefix;
    const char16_t* caption;
  };
  static constexpr TGroup kGroups[] = {{RecType::ZNCHL, "DebtStart", u"задолженность на начало"},
                                       {RecType::UPLCH, "Paid", u"уплачено"},
                                       {RecType::ZKNC, "DebtEnd", u"задолженность на конец"}};
  struct TPart {
    const char* name;
    const char16_t* caption;
  };
  static constexpr TPart kParts[] = {
      {"Insurance", u"страховая часть"}, {"Funded", u"накопительная часть"}, {"AddTariff", u"дополнительный тариф"}};
  for (const TGroup& g : kGroups)
    for (const TPart& p : kParts) {
      // The document's total field is the group prefix plus the part name, e.g.
      // DebtStartInsurance. The field summed over that group's lines is the part name itself.
      const QByteArray field = QByteArray(g.prefix) + p.name;
      Lines(doc, field.constData(), g.lines, p.name,
            QString::fromUtf16(g.caption) + QStringLiteral(", ") + QString::fromUtf16(p.caption), notes);
    }
}

void Register(const TVerifyPack& pack, TVerifyLookups* lookups, TVerifyNotes& notes) {
  // Reached only through Sums, after it has returned when there is no PACHK header.
  const TRecord& p = *pack.pachk;
  qint64 employee = 0, employer = 0;
  for (const TVerifyDocument& d : pack.docs) {
    employee += VerifyChecks::Kopecks(P::Real(d.node.record, "SumEmployee"));
    employer += VerifyChecks::Kopecks(P::Real(d.node.record, "SumEmployer"));
  }
  const qint64 lines = P::Int(p, "RegisterLines");
  // RegisterLines must equal the number of documents.
  if (lines != qint64(pack.docs.size()))
    notes.Error(nullptr, QStringLiteral("В реестре указано строк: %1, а их %2").arg(lines).arg(pack.docs.size()));
  auto same = [&notes](qint64 said, qint64 found, const QString& what) {
    if (said != found)
      notes.Error(nullptr, QStringLiteral("Итог реестра \"%1\" %2 не равен сумме по строкам %3")
                               .arg(what, VerifyChecks::MoneyText(said), VerifyChecks::MoneyText(found)));
  };
  same(VerifyChecks::Kopecks(P::Real(p, "RegisterEmployee")), employee, QStringLiteral("взносы работника"));
  same(VerifyChecks::Kopecks(P::Real(p, "RegisterEmployer")), employer, QStringLiteral("взносы работодателя"));
  const qint64 total = VerifyChecks::Kopecks(P::Real(p, "RegisterTotal"));
  // The register total is compared with the sums over the lines, not with the two header totals.
  same(total, employee + employer, QStringLiteral("всего"));
  const QString order = P::Str(p, "OrderNumber").trimmed();
  if (order.isEmpty()) {
    notes.Error(nullptr, QStringLiteral("Не указано платежное поручение реестра"));
    return;
  }
  // Without lookups the payment order is not checked. An order not found draws a warning; a
  // different sum draws an error.
  if (!lookups) return;
  const qint32 date = qint32(P::Int(p, "OrderDate"));
  const std::optional<qint64> paid = lookups->PaymentOrderSum(order, date);
  if (!paid)
    notes.Warning(nullptr, QStringLiteral("Платежного поручения №%1 от %2 нет в базе").arg(order, VerifyChecks::DateText(date)));
  else if (*paid != total)
    notes.Error(nullptr, QStringLiteral("Сумма реестра %1 не равна сумме платежного поручения №%2 %3")
                             .arg(VerifyChecks::MoneyText(total), order, VerifyChecks::MoneyText(*paid)));
}

}  // namespace

namespace VerifyChecks {

void Sums(const TVerifyPack& pack, TVerifyLookups* lookups, TVerifyNotes& notes) {
  const QString infoType = pack.pachk ? P::Str(*pack.pachk, "InfoType").trimmed() : QString();
  // Corrections may take sums back; an original pack may not.
  const bool original = infoType.isEmpty() || infoType.startsWith(QStringLiteral("ИСХ")) || infoType == QLatin1String("0");
  if (pack.pachk) Money(nullptr, *pack.pachk, original, notes);
  for (const TVerifyDocument& d : pack.docs) MoneyTree(d, d.node, original, notes);
  // The totals are skipped when any value failed to read, as the sums would then miss that value.
  if (!pack.pachk || pack.docs.empty() || pack.badValues) return;
  switch (pack.kind) {
    case RecType::IN41:
    case RecType::IN42:
      Total(pack, "SumInsurance", "SumInsurance", QStringLiteral("страховая часть"), notes);
      Total(pack, "SumFunded", "SumFunded", QStringLiteral("накопительная часть"), notes);
      Total(pack, "SumAddTariff", "SumAddTariff", QStringLiteral("дополнительный тариф"), notes);
      break;
    case RecType::IN20:
    case RecType::IN30:
      Total(pack, "SumEarnings", "SumEarnings", QStringLiteral("начислено"), notes);
      Total(pack, "SumDisability", "SumDisability", QStringLiteral("начислено по больничным"), notes);
      for (const TVerifyDocument& d : pack.docs) {
        Lines(d, "SumEarnings", RecType::NCHSL, "Sum", QStringLiteral("начислено"), notes);
        Lines(d, "SumDisability", RecType::NCHSL, "SumDisability", QStringLiteral("начислено по больничным"), notes);
      }
      break;
    case RecType::VUPL:
      for (const TVerifyDocument& d : pack.docs) Statement(d, notes);
      break;
    case RecType::DSV3:
      Register(pack, lookups, notes);
      break;
    default:
      break;
  }
}

}  // namespace VerifyChecks
