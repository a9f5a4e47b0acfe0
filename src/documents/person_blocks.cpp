/*
 * Fills the personal blocks of a record from one row of a person table: names, birth data, the
 * identity document and an address. Each writer takes the index of its block's first field and
 * adds offsets measured on the Ankt layout. The same code therefore fills any record that lays a
 * block out in the same order.
 */
#include "documents/person_blocks.h"

#include <cstring>

#include "codes/type_codes.h"
#include "documents/doc_values.h"
#include "stage/date_str.h"
#include "storage/data_box.h"

using DocValues::Trimmed;

namespace PersonBlocks {

namespace {
// Offsets inside the shared blocks; every personal-data record lays them out alike.
constexpr int kFirst = Ankt::FirstName - Ankt::Surname;
constexpr int kPatronymic = Ankt::Patronymic - Ankt::Surname;
}  // namespace

void PutNames(TRecord& r, int surname, const Dbf::TDbfTable& row) {
  r.SetStr(surname, Trimmed(row, "FAM"));
  r.SetStr(surname + kFirst, Trimmed(row, "NAME1"));
  r.SetStr(surname + kPatronymic, Trimmed(row, "NAME2"));
}

void PutBirth(TRecord& r, int sex, const Dbf::TDbfTable& row, TDataBox& box, bool emptyKinds) {
  // Birth fields are placed relative to Ankt::Sex, so `sex` may be the first birth field of any
  // record.
  auto at = [sex](int field) { return sex + (field - Ankt::Sex); };
  r.SetStr(sex, Trimmed(row, "SEX"));
  const qint32 birth = DocValues::PackedDate(row, "BIRTHDAY");
  const qint64 day = row.GetInt("DAYBIRTH"), month = row.GetInt("MONBIRTH"), year = row.GetInt("YEARBIRTH");
  // Birth counts as missing only when the packed date is empty and day, month and year are all
  // zero.
  const bool noBirth = DateStr::IsEmptyDate(birth) && day == 0 && month == 0 && year == 0;
  if (!(emptyKinds && noBirth)) r.SetStr(at(Ankt::BirthKind), Codes::ConditionText(int(row.GetInt("TBIRTHDAY"))));
  r.SetDate(at(Ankt::BirthDate), birth);
  DocValues::PutNumber(r, at(Ankt::BirthDay), day);
  DocValues::PutNumber(r, at(Ankt::BirthMonth), month);
  DocValues::PutNumber(r, at(Ankt::BirthYear), year);

  const int countryCode = int(row.GetInt("BCOUNTRY"));
  const QString settle = Trimmed(row, "BSETTLE"), distr = Trimmed(row, "BDISTR"), region = Trimmed(row, "BREGION");
  // A country code of 0 or less gives an empty country without asking the box.
  const QString country = countryCode > 0 ? box.CountryName(countryCode).trimmed() : QString();
  const bool noPlace = settle.isEmpty() && distr.isEmpty() && region.isEmpty() && country.isEmpty();
  // Without emptyKinds the place kind is always written, even for an empty place.
  if (!(emptyKinds && noPlace))
    r.SetStr(at(Ankt::BirthPlaceKind), Codes::ConditionText(int(row.GetInt("TBIRTHPL")), true));
  r.SetStr(at(Ankt::BirthSettle), settle);
  r.SetStr(at(Ankt::BirthDistrict), distr);
  r.SetStr(at(Ankt::BirthRegion), region);
  r.SetStr(at(Ankt::BirthCountry), country);
}

QString IdDocumentName(const Dbf::TDbfTable& row, TDataBox& box, int otherKind) {
  const int docKind = int(row.GetInt("TDOC"));
  // A negative otherKind never matches, so the name is always the code. Example: with otherKind 5
  // and TDOC 5, the name is the person's NDOC.
  return otherKind >= 0 && docKind == otherKind ? Trimmed(row, "NDOC") : box.DocumentCode(docKind);
}

void PutIdDocument(TRecord& r, int kind, const Dbf::TDbfTable& row, TDataBox& box, int otherKind) {
  auto at = [kind](int field) { return kind + (field - Ankt::DocKind); };
  r.SetStr(kind, box.DocumentCode(int(row.GetInt("TDOC"))));
  r.SetStr(at(Ankt::DocName), IdDocumentName(row, box, otherKind));
  r.SetStr(at(Ankt::DocSerRom), Trimmed(row, "DOCSERROM"));
  r.SetStr(at(Ankt::DocSerRus), Trimmed(row, "DOCSERRUS"));
  r.SetStr(at(Ankt::DocNumber), Trimmed(row, "DOCNUM"));
  r.SetDate(at(Ankt::DocDate), DocValues::PackedDate(row, "DATEGIVE"));
  r.SetStr(at(Ankt::DocIssuer), Trimmed(row, "WHOGIVE"));
}

TAddressBlock Address(const Dbf::TDbfTable& row, const QString& prefix) {
  // The field names are put together in place: this runs for every person formed.
  char name[32];
  // The prefix is cut to 16 bytes, so the prefix plus any suffix fits the 32-byte buffer. For
  // example, "F_" and "SETTLE" give "F_SETTLE".
  const QByteArray pre = prefix.toLatin1().left(16);
  std::memcpy(name, pre.constData(), size_t(pre.size()));
  auto field = [&](const char* rest) {
    // The copy is bounded and the last byte forced to NUL, so an overlong suffix is cut short
    // rather than written past the buffer.
    std::strncpy(name + pre.size(), rest, sizeof name - size_t(pre.size()) - 1);
    name[sizeof name - 1] = '\0';
    // The pointer refers to the one shared buffer, so each name must be used before the next call
    // to field. Both f and the integer reads below use it at once.
    return static_cast<const char*>(name);
  };
  auto f = [&](const char* rest) { return Trimmed(row, field(rest)); };
  TAddressBlock a;
  a.country = int(row.GetInt(field("COUNTRY")));
  a.index = int(row.GetInt(field("INDEX")));
  // Each name part is cut to its block width, and its type to the narrower type width.
  a.region = f("REGION").left(TAddressBlock::kNameWidth);
  a.regionType = f("REGEXT").left(TAddressBlock::kTypeWidth);
  a.district = f("DISTR").left(TAddressBlock::kNameWidth);
  a.districtType = f("DISTREXT").left(TAddressBlock::kTypeWidth);
  a.city = f("CITY").left(TAddressBlock::kNameWidth);
  a.cityType = f("CITYEXT").left(TAddressBlock::kTypeWidth);
  a.settlement = f("SETTLE").left(TAddressBlock::kNameWidth);
  a.settlementType = f("SETEXT").left(TAddressBlock::kTypeWidth);
  a.street = f("STREET").left(TAddressBlock::kNameWidth);
  a.streetType = f("STREXT").left(TAddressBlock::kTypeWidth);
  a.house = f("HOUSE").left(TAddressBlock::kHouseWidth);
  a.building = f("EXT").left(TAddressBlock::kBuildingWidth);
  a.flat = f("FLAT").left(TAddressBlock::kFlatWidth);
  a.UpdateText();
  return a;
}

}  // namespace PersonBlocks
