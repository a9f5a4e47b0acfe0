/*
 * Describes the four classifier tables as fixed field and index layouts, and decodes the
 * positional code that links their rows. Each Make function builds one table description; the
 * accessors keep it in a function-local static created on the first call. A code is a run of level
 * parts of widths 2, 3, 3, 3 and 4, from region to street. The remaining helpers cut, pad and
 * classify codes by those parts.
 */
#include "address/kladr_layout.h"

using Dbf::MakeTag;
using Dbf::TFieldDef;

namespace {

// Index and filter expressions work on the first 11 characters, the region to settlement parts.
const QString kCode11 = QStringLiteral("SUBSTR(Code,1,11)");
// The conditions of the four Kladr.dbf levels, written on the first 11
// characters so that the actuality digits at the end do not matter.
const QString kNotEmpty = QStringLiteral("RIGHT(SUBSTR(Code,1,11),11)<>\"00000000000\"");
// Each level adds one test on the right end of those 11: region has characters 3 to 11 zero,
// district has 3 to 5 not all zero and 6 to 11 zero, city has 6 to 8 not all zero and 9 to 11
// zero, settlement has 9 to 11 not all zero.
const QString kRegion = kNotEmpty + QStringLiteral(" .AND. RIGHT(SUBSTR(Code,1,11),9)=\"000000000\"");
const QString kBelowRegion = kNotEmpty + QStringLiteral(" .AND. RIGHT(SUBSTR(Code,1,11),9)<>\"000000000\"");
const QString kDistrict = kBelowRegion + QStringLiteral(" .AND. RIGHT(SUBSTR(Code,1,11),6)=\"000000\"");
const QString kBelowDistrict = kBelowRegion + QStringLiteral(" .AND. RIGHT(SUBSTR(Code,1,11),6)<>\"000000\"");
const QString kCity = kBelowDistrict + QStringLiteral(" .AND. RIGHT(SUBSTR(Code,1,11),3)=\"000\"");
const QString kSettlement = kBelowDistrict + QStringLiteral(" .AND. RIGHT(SUBSTR(Code,1,11),3)<>\"000\"");

TKladrFile MakeKladr() {
  // The level name tags put the parent prefix before the lowered name, 2 characters for a
  // district, 5 for a city and 8 for a settlement, so rows sort by parent first; each second tag
  // indexes the name alone.
  return {"Kladr.dbf",
          {TFieldDef::C("NAME", 40), TFieldDef::C("SOCR", 10), TFieldDef::C("CODE", 13), TFieldDef::C("INDEX", 6),
           TFieldDef::C("GNINMB", 4), TFieldDef::C("UNO", 4), TFieldDef::C("OCATD", 11), TFieldDef::C("STATUS", 1)},
          {"Name", "Code", "Index", "Socr"},
          {MakeTag("Code", kCode11, true), MakeTag("Index", "INDEX"), MakeTag("CodeReg", kCode11, true, kRegion),
           MakeTag("CodeRaion", kCode11, true, kDistrict), MakeTag("CodeCity", kCode11, true, kCity),
           MakeTag("CodeSettle", kCode11, true, kSettlement), MakeTag("NameReg", "LOWER(Name)", false, kRegion),
           MakeTag("NameReg2", "LOWER(Name)", false, kRegion),
           MakeTag("NameRaion", "SUBSTR(Code,1,2)+LOWER(Name)", false, kDistrict),
           MakeTag("NameRaion2", "LOWER(Name)", false, kDistrict),
           MakeTag("NameCity", "SUBSTR(Code,1,5)+LOWER(Name)", false, kCity),
           MakeTag("NameCity2", "LOWER(Name)", false, kCity),
           MakeTag("NameSettle", "SUBSTR(Code,1,8)+LOWER(Name)", false, kSettlement),
           MakeTag("NamSettle2", "LOWER(Name)", false, kSettlement)}};
}

TKladrFile MakeStreet() {
  // Street codes are 17 characters long; the code tag covers the first 15, region to street, and
  // the name tag is prefixed with the 11-character code above the street.
  return {"street.dbf",
          {TFieldDef::C("NAME", 40), TFieldDef::C("SOCR", 10), TFieldDef::C("CODE", 17), TFieldDef::C("INDEX", 6),
           TFieldDef::C("GNINMB", 4), TFieldDef::C("UNO", 4), TFieldDef::C("OCATD", 11)},
          {"Name", "Code", "Index", "Socr"},
          {MakeTag("Index", "INDEX"), MakeTag("CodeStreet", "SUBSTR(Code,1,15)", true),
           MakeTag("NameStreet", "SUBSTR(Code,1,11)+LOWER(Name)"), MakeTag("NamStreet2", "LOWER(Name)")}};
}

TKladrFile MakeDoma() {
  // Every doma.dbf tag is filtered on characters 16 and 17 being "00", so only such rows enter its
  // indexes.
  const QString cond = QStringLiteral("SUBSTR(Code,16,2)=\"00\"");
  return {"doma.dbf",
          {TFieldDef::C("NAME", 40), TFieldDef::C("KORP", 10), TFieldDef::C("SOCR", 10), TFieldDef::C("CODE", 19),
           TFieldDef::C("INDEX", 6), TFieldDef::C("GNINMB", 4), TFieldDef::C("UNO", 4), TFieldDef::C("OCATD", 11)},
          {"Code", "Name", "Index"},
          {MakeTag("Index", "INDEX", false, cond), MakeTag("Code", "SUBSTR(Code,1,19)", true, cond),
           MakeTag("Name", "SUBSTR(Code,1,19)+LOWER(Name)", true, cond)}};
}

TKladrFile MakeSocr() {
  TKladrFile f{"socrbase.dbf",
               {TFieldDef::C("LEVEL", 5), TFieldDef::C("SCNAME", 10), TFieldDef::C("SOCRNAME", 29),
                TFieldDef::C("KOD_T_ST", 3)},
               {"Level", "ScName", "SocrName"},
               {MakeTag("SCName", "LOWER(SCName)", true)}};
  // The five level tags are filtered on LEVEL "1" to "5", names[level - 1] naming each.
  const char* names[] = {"SCNameReg", "SCNameRai", "SCNameCity", "SCNameSetl", "SCNameStr"};
  for (int level = 1; level <= 5; ++level)
    f.tags += MakeTag(QString::fromLatin1(names[level - 1]), "LOWER(SCName)", false,
                      QStringLiteral("LEVEL=\"%1\"").arg(level));
  return f;
}

// Both checks return true for an empty string; LevelOfCode tests the length before relying on
// them.
bool AllZero(const QString& s) {
  for (const QChar c : s)
    if (c != '0') return false;
  return true;
}

bool AllDigits(const QString& s) {
  for (const QChar c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

const TKladrFile& TKladrLayout::Kladr() {
  // Built on the first call and shared by reference afterwards; C++ runs the initialisation of a
  // function-local static once, even when first calls are concurrent.
  static const TKladrFile f = MakeKladr();
  return f;
}
const TKladrFile& TKladrLayout::Street() {
  static const TKladrFile f = MakeStreet();
  return f;
}
const TKladrFile& TKladrLayout::Doma() {
  static const TKladrFile f = MakeDoma();
  return f;
}
const TKladrFile& TKladrLayout::Socr() {
  static const TKladrFile f = MakeSocr();
  return f;
}

int TKladrLayout::PartWidth(TKladrLevel level) {
  // Indexed by level, region 0 to street 4; the level must be one of these five.
  static const int w[] = {2, 3, 3, 3, 4};
  return w[int(level)];
}

int TKladrLayout::PartStart(TKladrLevel level) {
  static const int s[] = {0, 2, 5, 8, 11};
  return s[int(level)];
}

// A region ends after 2 characters, a district after 5, a city after 8, a settlement after 11 and
// a street after 15.
int TKladrLayout::PrefixLength(TKladrLevel level) { return PartStart(level) + PartWidth(level); }

bool TKladrLayout::LevelOfCode(const QString& code, TKladrLevel* level) {
  const QString c = code.trimmed();
  if (c.size() < 11 || !AllDigits(c)) return false;
  // Characters 12 to 15 that are not all zero make a street whatever the middle parts hold,
  // provided the region part is not zero.
  if (c.size() >= 15 && !AllZero(c.mid(11, 4))) {
    *level = TKladrLevel::Street;
    return !AllZero(c.left(2));
  }
  // Otherwise the deepest non-zero part decides: "77000001000" has zeros only in characters 9 to
  // 11, so it is a city.
  if (AllZero(c.left(11)) || AllZero(c.left(2))) return false;
  if (AllZero(c.mid(2, 9))) *level = TKladrLevel::Region;
  else if (AllZero(c.mid(5, 6))) *level = TKladrLevel::District;
  else if (AllZero(c.mid(8, 3))) *level = TKladrLevel::City;
  else *level = TKladrLevel::Settlement;
  return true;
}

QString TKladrLayout::CodeOfPrefix(const QString& prefix) {
  const QString c = prefix.trimmed();
  // Only region, district and city prefixes of 2, 5 or 8 digits are padded to 11: "77" becomes
  // "77000000000", and any other text comes back trimmed.
  for (int l = 0; l < int(TKladrLevel::Settlement); ++l)
    if (c.size() == PrefixLength(TKladrLevel(l)) && AllDigits(c)) return c.leftJustified(11, '0');
  return c;
}

QString TKladrLayout::AncestorCode(const QString& code, TKladrLevel level) {
  const int keep = PrefixLength(level);
  const int width = level == TKladrLevel::Street ? 15 : 11;
  // The code is cut to the level's prefix and zero-padded to 11 characters, or 15 for a street,
  // truncating anything longer: "7700000100012" at City gives "77000001000".
  return code.left(keep).leftJustified(width, '0', true);
}

QString TKladrLayout::LevelName(TKladrLevel level) {
  static const char* n[] = {"регион", "район", "город", "населенный пункт", "улица"};
  return QString::fromUtf8(n[int(level)]);
}

bool TKladrLayout::ParseLevel(const QString& text, TKladrLevel* level) {
  // The trimmed lower-case text is matched against a digit, an English word or a Russian word for
  // each level; a settlement answers to its last Russian word only.
  const QString t = text.trimmed().toLower();
  static const char* words[5][3] = {{"1", "region", "регион"},
                                    {"2", "district", "район"},
                                    {"3", "city", "город"},
                                    {"4", "settlement", "пункт"},
                                    {"5", "street", "улица"}};
  for (int i = 0; i < 5; ++i)
    for (const char* w : words[i])
      if (t == QString::fromUtf8(w)) {
        *level = TKladrLevel(i);
        return true;
      }
  return false;
}
