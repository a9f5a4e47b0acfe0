// Address normalisation of the auto-correction, field by field.
#include "storage/address_fix.h"

#include <gtest/gtest.h>

namespace {

// Knows a few types, as the address-type dictionary would.
std::pair<QString, QString> Split(const QString& text) {
  // Takes the last blank-separated word as the type when it matches a listed type in any case:
  // "ЛЕНИНА УЛ" gives {"ЛЕНИНА", "УЛ"}, a lone "Г" gives an empty name with type "Г", and "МИРА"
  // gives the whole text with no type.
  const QString s = text.trimmed();
  const int blank = s.lastIndexOf(' ');
  const QString word = blank < 0 ? s : s.mid(blank + 1);
  for (const char* type : {"УЛ", "Г", "ОБЛ", "Р-Н", "ПР-КТ", "П"})
    if (word.compare(QString::fromUtf8(type), Qt::CaseInsensitive) == 0)
      return {blank < 0 ? QString() : s.left(blank).trimmed(), word};
  return {s, QString()};
}

using AddressFix::TAddress;

// One field case: field and typeField are member pointers into TAddress; in and typeIn are set
// before Normalize; out and typeOut are expected after it; changed is its expected result.
struct TCase {
  const char* name;
  QString TAddress::*field;
  QString TAddress::*typeField;  // nullptr: none involved
  QString in, typeIn;
  QString out, typeOut;
  bool changed;
};

TEST(AddressFix, FieldsAreNormalised) {
  // A type already present in the type field is kept while the name still loses its type word; the
  // last case expects a lone type word to stay the name, although Split returns it as a type with
  // an empty name.
  const TCase cases[] = {
      {"house with Д.", &TAddress::house, nullptr, "Д.12", "", "12", "", true},
      {"house with д. and a blank", &TAddress::house, nullptr, "д. 12", "", "12", "", true},
      {"mark at the end", &TAddress::house, nullptr, "12Д.", "", "12", "", true},
      {"plain house", &TAddress::house, nullptr, "12А", "", "12А", "", false},
      {"flat with кв.", &TAddress::flat, nullptr, "кв.5", "", "5", "", true},
      {"flat with КВ.", &TAddress::flat, nullptr, "КВ.5", "", "5", "", true},
      {"building with К.", &TAddress::ext, nullptr, "К.2", "", "2", "", true},
      {"building 0", &TAddress::ext, nullptr, "0", "", "", "", true},
      {"index 0", &TAddress::index, nullptr, "0", "", "", "", true},
      {"index kept", &TAddress::index, nullptr, "101000", "", "101000", "", false},
      {"street with its type", &TAddress::street, &TAddress::strExt, "ЛЕНИНА УЛ", "", "ЛЕНИНА", "УЛ", true},
      {"type field kept", &TAddress::street, &TAddress::strExt, "ЛЕНИНА УЛ", "ПР-КТ", "ЛЕНИНА", "ПР-КТ", true},
      {"region", &TAddress::region, &TAddress::regExt, "МОСКОВСКАЯ ОБЛ", "", "МОСКОВСКАЯ", "ОБЛ", true},
      {"district", &TAddress::distr, &TAddress::distrExt, "ЛЕНИНСКИЙ Р-Н", "", "ЛЕНИНСКИЙ", "Р-Н", true},
      {"city", &TAddress::city, &TAddress::cityExt, "ТУЛА Г", "", "ТУЛА", "Г", true},
      {"settlement", &TAddress::settle, &TAddress::setExt, "ЛЕСНОЙ П", "", "ЛЕСНОЙ", "П", true},
      {"no type", &TAddress::street, &TAddress::strExt, "МИРА", "", "МИРА", "", false},
      {"a type word alone is a name", &TAddress::city, &TAddress::cityExt, "Г", "", "Г", "", false},
  };
  for (const TCase& c : cases) {
    TAddress a;
    // Only the field under test and its type field are set; every other member keeps its default.
    a.*(c.field) = c.in;
    if (c.typeField) a.*(c.typeField) = c.typeIn;
    EXPECT_EQ(AddressFix::Normalize(a, Split), c.changed) << c.name;
    EXPECT_EQ(a.*(c.field), c.out) << c.name;
    if (c.typeField) {
      EXPECT_EQ(a.*(c.typeField), c.typeOut) << c.name;
    }
  }
}

TEST(AddressFix, MarksGoWhereverTheyStand) {
  // The mark goes from both ends and matches without regard to case; empty text stays empty.
  EXPECT_EQ(AddressFix::WithoutMark("Д.12Д.", "Д."), "12");
  EXPECT_EQ(AddressFix::WithoutMark("кВ.5", "КВ."), "5");
  EXPECT_EQ(AddressFix::WithoutMark("", "Д."), "");
}

}  // namespace
