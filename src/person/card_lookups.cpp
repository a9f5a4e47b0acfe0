#include "person/card_lookups.h"

#include "codes/type_codes.h"
#include "platform/dbf/dbf_table.h"
#include "storage/data_box.h"

namespace Person {

namespace {

bool Is(const QString& field, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (field.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The rows of a classifier the data module shows, its cursor put back.
std::vector<TCodeChoice> Walk(TDataBox& box, const char* table, const char* value, const char* name) {
  std::vector<TCodeChoice> out;
  TDbTable* t = box.Table(QString::fromLatin1(table));
  if (!t || !t->IsOpen()) return out;
  const Dbf::TPosition pos = t->SavePosition();
  for (t->First(); !t->Eof(); t->Next()) {
    const QString v = t->GetString(QString::fromLatin1(value)).trimmed();
    if (!v.isEmpty()) out.push_back({v, t->GetString(QString::fromLatin1(name)).trimmed()});
  }
  t->RestorePosition(pos);
  return out;
}

// The territorial conditions valid on the last day of 2001: the person's
// living conditions of the pre-registration data are those of that day.
// A view of its own, so the reporting year's filter of the table does not
// hide the old codes.
std::vector<TCodeChoice> LivingConditions(TDataBox& box) {
  std::vector<TCodeChoice> out;
  const std::unique_ptr<Dbf::TDbfTable> t = box.OpenSecondView(QStringLiteral("Dbf_CLTerr"));
  if (!t) return out;
  const QDate day(2001, 12, 31);
  for (t->First(); !t->Eof(); t->Next()) {
    const QString code = t->GetString(QStringLiteral("ST_CODE")).trimmed();
    if (code.isEmpty()) continue;
    const QDate from = t->GetDate(QStringLiteral("D_BEGIN")), to = t->GetDate(QStringLiteral("D_END"));
    if ((from.isValid() && from > day) || (to.isValid() && to < day)) continue;
    out.push_back({code, t->GetString(QStringLiteral("NAME")).trimmed()});
  }
  return out;
}

}  // namespace

bool HasCardChoices(const QString& field) {
  return Is(field, {"COUNTRY", "F_COUNTRY", "BCOUNTRY", "NATIONAL", "TDOC", "CATCODE", "INFOTYPE", "CORRTYPE",
                    "FORMTYPE", "LIVECOND"});
}

std::vector<TCodeChoice> CardChoices(TDataBox& box, const QString& field) {
  std::vector<TCodeChoice> out;
  if (Is(field, {"COUNTRY", "F_COUNTRY", "BCOUNTRY", "NATIONAL"})) {
    // The card shows a country by its name; the code is the description.
    for (const TCodeChoice& c : Walk(box, "Dbf_CLCntr", "COUNTRY", "CODE")) out.push_back(c);
  } else if (Is(field, {"TDOC"})) {
    out = Walk(box, "Dbf_CLDocum", "ST_CODE", "NAME");
  } else if (Is(field, {"CATCODE"})) {
    out = Walk(box, "Dbf_CLCateg", "ST_CODE", "Name");  // valid in the reporting year
  } else if (Is(field, {"INFOTYPE"})) {
    // Stored as numbers: the number is what the card holds.
    for (const Codes::TCodeItem& i : Codes::InfoTypeList()) out.push_back({QString::number(i.code), i.name});
  } else if (Is(field, {"CORRTYPE"})) {
    for (const Codes::TCodeItem& i : Codes::CorrTypeList())
      if (i.code != 0) out.push_back({QString::number(i.code), i.name});
  } else if (Is(field, {"LIVECOND"})) {
    out = LivingConditions(box);
  } else if (Is(field, {"FORMTYPE"})) {
    for (const Codes::TTextCodeItem& i : Codes::FormTypeList()) out.push_back({i.code, i.name});
  }
  return out;
}

}  // namespace Person
