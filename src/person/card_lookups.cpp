#include "person/card_lookups.h"

#include "codes/type_codes.h"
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

}  // namespace

bool HasCardChoices(const QString& field) {
  return Is(field, {"COUNTRY", "F_COUNTRY", "BCOUNTRY", "NATIONAL", "TDOC", "CATCODE", "INFOTYPE", "CORRTYPE",
                    "FORMTYPE"});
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
  } else if (Is(field, {"FORMTYPE"})) {
    for (const Codes::TTextCodeItem& i : Codes::FormTypeList()) out.push_back({i.code, i.name});
  }
  return out;
}

}  // namespace Person
