/*
 * Judges a pack's codes against the classifiers through TVerifyLookups: the category of the pack
 * and of each document for its year, each document's identity-document kind, birth countries and
 * address country codes, and the condition codes of work periods. Codes visits every document.
 * Person reads the document's top record. Walk descends the record tree and carries the dates of
 * the nearest enclosing period down to the condition records under it. Each fault becomes an error
 * or a warning on that document.
 */
#include "exchange/text/record_catalogue.h"
#include "packs/verify/verify_checks.h"

namespace {

using P = TVerifyPack;

// The condition codes of a work period and the person-table field whose
// classifier holds them.
struct TConditionField {
  const char* record;
  // Passed as the field argument of PeriodFault.
  const char* table;
};
constexpr TConditionField kConditions[] = {
    {"SpecCond", "SPEC_COND"}, {"TerrCond", "TER_COND"}, {"WrkReason", "WRK_RSN"}, {"StgReason", "STG_RSN"}};

bool IsPeriod(int type) { return type == RecType::STAZH || type == RecType::PSTZH; }
bool IsCondition(int type) { return type == RecType::LGOT || type == RecType::PLGT; }

void Conditions(const TVerifyDocument& doc, const TRecord& r, qint32 begin, qint32 end, TVerifyLookups& lookups,
                TVerifyNotes& notes) {
  for (const TConditionField& c : kConditions) {
    const QString code = P::Str(r, c.record).trimmed();
    // An empty code or "0" means no condition and is not looked up.
    if (code.isEmpty() || code == QLatin1String("0")) continue;
    const QString fault = lookups.PeriodFault(QString::fromLatin1(c.table), code, begin, end);
    if (!fault.isEmpty()) notes.Error(&doc, fault);
  }
}

// Periods carry their dates to the privileged conditions nested in them.
void Walk(const TVerifyDocument& doc, const TRecordNode& node, qint32 begin, qint32 end, TVerifyLookups& lookups,
          TVerifyNotes& notes) {
  // A period record replaces begin and end with its own dates. A condition record keeps the dates
  // its parent period passed down.
  const int type = node.record.Type();
  if (IsPeriod(type)) {
    begin = qint32(P::Int(node.record, "Begin"));
    end = qint32(P::Int(node.record, "End"));
  }
  // Period records and condition records both have their codes judged against the current period's
  // dates.
  if (IsPeriod(type) || IsCondition(type)) Conditions(doc, node.record, begin, end, lookups, notes);
  for (const TRecordNode& child : node.children) Walk(doc, child, begin, end, lookups, notes);
}

void Person(const TVerifyDocument& doc, TVerifyLookups& lookups, TVerifyNotes& notes) {
  const TRecord& r = doc.node.record;
  const QString kind = P::Str(r, "DocKind").trimmed();
  if (!kind.isEmpty() && !lookups.DocumentKindKnown(kind))
    notes.Error(&doc, QStringLiteral("Вид документа, удостоверяющего личность, \"%1\" отсутствует в справочнике").arg(kind));
  for (const char* field : {"BirthCountry", "OldBirthCountry"}) {
    const QString country = P::Str(r, field).trimmed();
    if (!country.isEmpty() && !lookups.CountryKnown(country))
      notes.Warning(&doc, QStringLiteral("Страна рождения \"%1\" отсутствует в справочнике стран").arg(country));
  }
  // Russia is written without its code; any other country by its code.
  const auto fields = RecordCatalogue::Fields(r.Type());
  for (int i = 0; i < int(fields.size()); ++i) {
    if (fields[i].kind != TFieldKind::Addr) continue;
    const int country = r.Address(i).country;
    // Zero and the Russia code are not looked up. Any other code must be in the country
    // classifier, and the error names the record tag and field.
    if (country != 0 && country != TAddressBlock::kRussia && !lookups.CountryCodeKnown(country))
      notes.Error(&doc, QStringLiteral("Код страны %1 в адресе (%2.%3) отсутствует в справочнике стран")
                            .arg(country)
                            .arg(RecordCatalogue::Tag(r.Type()), QLatin1String(fields[i].name)));
  }
}

}  // namespace

namespace VerifyChecks {

void Codes(const TVerifyPack& pack, TVerifyLookups& lookups, TVerifyNotes& notes) {
  // The pack-level category is judged only when there is a PACHK header and a positive year. It is
  // reported without a document.
  if (pack.pachk) {
    const QString category = P::Str(*pack.pachk, "Category").trimmed();
    if (!category.isEmpty() && category != QLatin1String("0") && pack.year > 0)
      if (const QString fault = lookups.CategoryFault(category, pack.year); !fault.isEmpty())
        notes.Error(nullptr, fault);
  }
  for (const TVerifyDocument& doc : pack.docs) {
    const QString category = P::Str(doc.node.record, "Category").trimmed();
    // The document's own Year, when the record has that field, overrides the pack year. For
    // example, Year 2003 in a pack for 2004 judges the category for 2003.
    const int year = P::Has(doc.node.record, "Year") ? int(P::Int(doc.node.record, "Year")) : pack.year;
    if (!category.isEmpty() && category != QLatin1String("0") && year > 0)
      if (const QString fault = lookups.CategoryFault(category, year); !fault.isEmpty()) notes.Error(&doc, fault);
    Person(doc, lookups, notes);
    // Walk starts at 0, 0, so condition records outside any period are judged with no dates.
    Walk(doc, doc.node, 0, 0, lookups, notes);
  }
}

}  // namespace VerifyChecks
