/*
 * Checks that TSchema describes each table exactly as spelled out here: its fields in order with
 * type letter, width and decimals, and its index tags in order with key, filter and uniqueness.
 * kLayouts and TagLayouts hold the expected values, and Describe renders each schema field in the
 * same "NAME:Twidth[.decimals]" notation so that a whole table can be compared as one string. Each
 * test looks a table up with TSchema::FindByFile using the file name as written here. Each test
 * then checks coverage: DBSet.dbf is listed here but not returned by TSchema::Tables(), so both
 * tests expect Tables().size() + 1 entries.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "storage/schema.h"

// Every table's layout written out in full, field by field and tag by tag,
// as other installations expect to find it on disk. A change to the schema
// that moves, retypes or resizes a field, or renames a tag, shows here.

namespace {

// One table's expected field list. count repeats the number of entries in fields, so a lost or
// doubled blank in the string, or a field dropped while editing, fails the size check before any
// field comparison.
struct TLayout {
  const char* file;
  int count;
  const char* fields;  // "NAME:Twidth[.decimals]" separated by blanks
};

// Order inside each string is the order of the fields in the table. "N15.2" means a numeric field
// of width 15 with 2 decimals, and "C12" means a character field of width 12 with no decimals
// part. The type letters must be the characters Describe produces from Dbf::TFieldDef::type.
const TLayout kLayouts[] = {
    {"Organiz.dbf", 16,
     "REGNUM:C12 INN:C12 KPP:C9 SHORTNAME:C50 FULLNAME:C100 POSTHEAD:C30 NAMEHEAD:C30 POSTOPER:C30 NAMEOPER:C30 BUHNAME:C30 VIEWNAME:C70 ORGFORM:C40 CODEIP:C15 CODEJP:C13 OPFRName:C100 WDIR:C8"},
    {"PersInf.dbf", 69,
     "UNIQNUM:N10 FULLINFSET:C32 OFFICE:C30 CLOCKNUM:N10 FAM:C40 NAME1:C40 NAME2:C40 PFNUM:C11 SEX:C1 TBIRTHDAY:N1 BIRTHDAY:D8 DAYBIRTH:N2 MONBIRTH:N2 YEARBIRTH:N4 TBIRTHPL:N1 BSETTLE:C33 BDISTR:C33 BREGION:C33 BCOUNTRY:N3 NATIONAL:C20 TDOC:N2 NDOC:C80 DOCSERROM:C8 DOCSERRUS:C8 DOCNUM:C8 DATEGIVE:D8 WHOGIVE:C80 COUNTRY:N3 INDEX:N6 REGION:C40 REGEXT:C10 DISTR:C40 DISTREXT:C10 CITY:C40 CITYEXT:C10 SETTLE:C40 SETEXT:C10 STREET:C40 STREXT:C10 HOUSE:C7 EXT:C4 FLAT:C4 F_COUNTRY:N3 F_INDEX:N6 F_REGION:C40 F_REGEXT:C10 F_DISTR:C40 F_DISTREXT:C10 F_CITY:C40 F_CITYEXT:C10 F_SETTLE:C40 F_SETEXT:C10 F_STREET:C40 F_STREXT:C10 F_HOUSE:C7 F_EXT:C4 F_FLAT:C4 PHONE:C40 DEADDAY:D8 ACTNUM:C8 ACTDATE:D8 LASTWORK:C80 DATEREG:D8 DATEANKT:D8 LIVECOND:C3 DISTRKOEF:N4.2 SZVKCTYPE:N1 DATEDECLAP:D8 DECLADDPAY:L1"},
    {"PersDue.dbf", 26,
     "UNIQLEV1:N10 InfoYear:N4 INSURPART:N15.2 ACCUMPART:N15.2 ADDTARIF:N15.2 PrevIns:N15.2 PrevAcc:N15.2 M_WORKDIS:N2 D_WORKDIS:N2 M_SAL_LES:N2 D_SAL_LES:N2 PER_WORKB:D8 PER_WORKE:D8 CATCODE:C4 INFOTYPE:N1 CORRTYPE:N1 DOPCODE:N1 DATEPINF:D8 FormType:C4 ContrNo:C20 ContrDate:D8 SumPayOrg:N15.2 SumTaxPers:N15.2 CurrType:C4 PayType:C6 PayName:C20"},
    {"Pays.dbf", 5,
     "UNIQLEV1:N10 InfoYear:N4 MonthNo:N2 Sum:N15.2 SumDis:N15.2"},
    {"AddPays.dbf", 5,
     "UNIQLEV1:N10 InfoYear:N4 PayChargID:N10 Sum:N15.2 SumOrg:N15.2"},
    {"PayCharges.dbf", 5,
     "UniqNum:N10 PayNum:C40 PayDate:D8 MakeDate:D8 TotalSum:N15.2"},
    {"Stage.dbf", 18,
     "UNIQNUM:N10 UNIQLEV1:N10 InfoYear:N4 PER_BEGIN:D8 PER_END:D8 SPEC_COND:C8 POSCODE:C20 STG_RSN:C7 STG_INFO1:N3 STG_INFO2:N2 STG_INFO3:C9 WRK_RSN:C8 WRK_INFO1:N4 WRK_INFO2:N4 WRK_INFO3:N4.2 WRK_CALC:C4 TER_COND:C3 REGKOEF:N4.2"},
    {"PrivStg.dbf", 14,
     "UNIQLEV1:N10 SPEC_COND:C8 POSCODE:C20 STG_RSN:C7 STG_INFO1:N3 STG_INFO2:N2 STG_INFO3:C9 WRK_RSN:C8 WRK_INFO1:N4 WRK_INFO2:N4 WRK_INFO3:N4.2 WRK_CALC:C4 TER_COND:C3 REGKOEF:N4.2"},
    {"ConvOrg.dbf", 4,
     "UNIQNUM:N10 UNIQLEV1:N10 ORGAN:C100 ACTCODE:C10"},
    {"convstg.dbf", 19,
     "UNIQNUM:N10 UNIQLEV1:N10 PER_BEGIN:D8 PER_END:D8 SPEC_COND:C8 POSCODE:C20 STG_RSN:C7 STG_INFO0:N2 STG_INFO1:N3 STG_INFO2:N2 STG_INFO3:C9 WRK_RSN:C8 WRK_INFO1:N4 WRK_INFO2:N4 WRK_INFO3:N4.2 WRK_CALC:C4 TER_COND:C3 REGKOEF:N4.2 CRAFT:C100"},
    {"convpstg.dbf", 16,
     "UNIQLEV1:N10 SPEC_COND:C8 POSCODE:C20 STG_RSN:C7 STG_INFO0:N2 STG_INFO1:N3 STG_INFO2:N2 STG_INFO3:C9 WRK_RSN:C8 WRK_INFO1:N4 WRK_INFO2:N4 WRK_INFO3:N4.2 WRK_CALC:C4 TER_COND:C3 REGKOEF:N4.2 CRAFT:C100"},
    {"Change.DBF", 60,
     "UNIQLEV1:N10 InfoYear:N4 FILLDATE:D8 FAM:C40 NAME1:C40 NAME2:C40 SEX:C1 TBIRTHDAY:N1 BIRTHDAY:D8 DAYBIRTH:N2 MONBIRTH:N2 YEARBIRTH:N4 TBIRTHPL:N1 BSETTLE:C33 BDISTR:C33 BREGION:C33 BCOUNTRY:N3 NATIONAL:C20 TDOC:N2 NDOC:C80 DOCSERROM:C8 DOCSERRUS:C8 DOCNUM:C8 DATEGIVE:D8 WHOGIVE:C80 COUNTRY:N3 INDEX:N6 REGION:C40 REGEXT:C10 DISTR:C40 DISTREXT:C10 CITY:C40 CITYEXT:C10 SETTLE:C40 SETEXT:C10 STREET:C40 STREXT:C10 HOUSE:C7 EXT:C4 FLAT:C4 F_COUNTRY:N3 F_INDEX:N6 F_REGION:C40 F_REGEXT:C10 F_DISTR:C40 F_DISTREXT:C10 F_CITY:C40 F_CITYEXT:C10 F_SETTLE:C40 F_SETEXT:C10 F_STREET:C40 F_STREXT:C10 F_HOUSE:C7 F_EXT:C4 F_FLAT:C4 PHONE:C40 DATAMARK:N1 CANCNAME:N1 CANCSETL:N1 FULLINFO:L1"},
    {"ExpPack.dbf", 10,
     "UNIQLEV1:N10 InfoYear:N4 Loaded:L1 DATE:D8 PACKNUM:N5 DOCTYPE:C4 NUMINPACK:N5 CORRTYPE:N1 INFOTYPE:N1 PayChargID:N10"},
    {"Packs.DBF", 15,
     "UNIQNUM:N10 INFOYEAR:N4 QUART:N1 PACKNUM:N5 DOCTYPE:C4 INFOTYPE:N1 LOADED:L1 SAVED:L1 CHECKED:L1 CORRTYPE:N1 DOCSINPACK:N4 DATE:D8 FILENAME:C255 FILEDATA:M10 PayChargID:N10"},
    {"OrgDue.dbf", 13,
     "UNIQNUM:N10 INFOYEAR:N4 CATCODE:C4 DOPCODE:N1 TARIF:C1 INSPART:N15.2 ACCPART:N15.2 ADDPART:N15.2 DATEFILL:D8 MENCOUNT:N5 IN4XCOUNT:N5 ACTDATE:D8 FORMTYPE:C20"},
    {"OrgUnDue.dbf", 7,
     "UNIQLEV1:N10 INFOYEAR:N4 DUETYPE:C4 YEAR:N4 INSPART:N15.2 ACCPART:N15.2 ADDTARIF:N15.2"},
    {"DBSet.dbf", 11,
     "LastAccess:F14.8 Version:C10 PackYear:N10 PackNum:N10 UPersInfo:N10 UStage:N10 UConvOrg:N10 UConvStage:N10 UOrgDue:N10 UPacks:N10 UPayChg:N10"},
    {"CLCntr.dbf", 2,
     "CODE:N3 COUNTRY:C50"},
    {"CLReg.dbf", 2,
     "REGION:N3 NAIM_REG:C30"},
    {"CLDocum.dbf", 3,
     "NUM:N2 ST_CODE:C15 NAME:C80"},
    {"CLCateg.DBF", 5,
     "D_BEGIN:D8 D_END:D8 ST_CODE:C4 Name:C60 DESCRIPT:M10"},
    {"CLSpecW.dbf", 6,
     "ST_CODE:C8 D_BEGIN:D8 D_END:D8 NAME:C60 DESCRIPT:M10 OLD_CODE:C8"},
    {"CLAdvnc.DBF", 6,
     "ST_CODE:C8 D_BEGIN:D8 D_END:D8 Name:C60 DESCRIPT:M10 OLD_CODE:C8"},
    {"CLBasis.dbf", 5,
     "ST_CODE:C8 D_BEGIN:D8 D_END:D8 Name:C60 DESCRIPT:M10"},
    {"CLAddIn.dbf", 5,
     "ST_CODE:C8 D_BEGIN:D8 D_END:D8 NAME:C60 DESCRIPT:M10"},
    {"CLTerr.dbf", 6,
     "ST_CODE:C3 D_BEGIN:D8 D_END:D8 NAME:C60 NORTKOEF:N5.2 DESCRIPT:M10"},
    {"clactcod.dbf", 5,
     "ST_CODE:C10 D_BEGIN:D8 D_END:D8 NAME:C60 DESCRIPT:M10"},
    {"CLCalcWrk.dbf", 5,
     "ST_CODE:C8 D_BEGIN:D8 D_END:D8 Name:C254 Basis:C60"},
    {"CLORGFORM.DBF", 6,
     "CODE:C2 NAMES:C40 NAMEP:C70 TERM:N1 PARENT:C2 OLDCODES:C15"},
    {"SOCRBASE.DBF", 4,
     "SCNAME:C10 SOCRNAME:C29 LEVEL:C5 KOD_T_ST:C3"},
    {"Dupl.DBF", 59,
     "UNIQLEV1:N10 InfoYear:N4 FILLDATE:D8 FAM:C40 NAME1:C40 NAME2:C40 SEX:C1 TBIRTHDAY:N1 BIRTHDAY:D8 DAYBIRTH:N2 MONBIRTH:N2 YEARBIRTH:N4 TBIRTHPL:N1 BSETTLE:C33 BDISTR:C33 BREGION:C33 BCOUNTRY:N3 NATIONAL:C20 TDOC:N2 NDOC:C80 DOCSERROM:C8 DOCSERRUS:C8 DOCNUM:C8 DATEGIVE:D8 WHOGIVE:C80 COUNTRY:N3 INDEX:N6 REGION:C40 REGEXT:C10 DISTR:C40 DISTREXT:C10 CITY:C40 CITYEXT:C10 SETTLE:C40 SETEXT:C10 STREET:C40 STREXT:C10 HOUSE:C7 EXT:C4 FLAT:C4 F_COUNTRY:N3 F_INDEX:N6 F_REGION:C40 F_REGEXT:C10 F_DISTR:C40 F_DISTREXT:C10 F_CITY:C40 F_CITYEXT:C10 F_SETTLE:C40 F_SETEXT:C10 F_STREET:C40 F_STREXT:C10 F_HOUSE:C7 F_EXT:C4 F_FLAT:C4 PHONE:C40 DATAMARK:N1 CANCNAME:N1 CANCSETL:N1"},
};

// One expected index tag. Entries written with only a name and a key leave forExpr empty and
// unique false, and these are exactly the values compared against the tag's forExpr and unique
// flag.
struct TTagLayout {
  const char* name;
  const char* expr;
  const char* forExpr = "";
  bool unique = false;
};

// Key shared by the tables that hold one row per person and year: the person's number zero-padded
// to 10 digits, then the year padded to 4. TSchema::PersonYearKey(7, 2003) builds the same form,
// "00000000072003".
const char* const kPersonYear = "STRZERO(UniqLev1,10,0)+STRZERO(InfoYear,4,0)";

// Tags of one table, in the order the schema must list them, because the tag test compares them by
// position.
struct TTableTags {
  const char* file;
  std::vector<TTagLayout> tags;
};

// The vector is a function-local static, so it is built once on the first call and shared by both
// uses in the tag test. DBSet.dbf appears with an empty list, which the final count relies on.
const std::vector<TTableTags>& TagLayouts() {
  static const std::vector<TTableTags> layouts = {
    {"Organiz.dbf", {{"ViewName", "ViewName"}, {"WDir", "WDir"}, {"REGNUM", "REGNUM"}}},
    {"PersInf.dbf",
     {{"UniqNum", "UniqNum"}, {"PFNum", "PFNum"}, {"FIO", "Fam+Name1+Name2+DToC(BirthDay)"},
      {"QS_FIO", "Trim(Fam)+\" \"+SubStr(Trim(Name1),1,1)+\".\"+SubStr(Trim(Name2),1,1)+\".\"", "", true},
      {"Fam", "Fam", "", true}, {"Name1", "Name1", "", true}, {"Name2", "Name2", "", true},
      {"BREGION", "BREGION", "", true}, {"BDISTR", "BDISTR", "", true}, {"BSETTLE", "BSETTLE", "", true},
      {"OFFICE", "OFFICE", "", true}, {"CITY", "CITY", "", true}, {"SETTLE", "SETTLE", "", true},
      {"STREET", "STREET", "", true}, {"F_CITY", "F_CITY", "", true}, {"F_SETTLE", "F_SETTLE", "", true},
      {"F_STREET", "F_STREET", "", true}, {"WhoGive", "WhoGive", "", true}, {"NDoc", "NDoc", "", true},
      {"ClockNum", "ClockNum"}}},
    {"PersDue.dbf", {{"UniqLev1", kPersonYear}}},
    {"Pays.dbf", {{"UniqLev1", kPersonYear}}},
    {"AddPays.dbf", {{"UniqLev1", kPersonYear}}},
    {"PayCharges.dbf", {{"UniqNum", "UniqNum"}}},
    {"Stage.dbf", {{"UniqLev1", kPersonYear}, {"Uniqnum", "Uniqnum"}}},
    {"PrivStg.dbf", {{"UniqLev1", "UniqLev1"}}},
    {"ConvOrg.dbf", {{"UniqLev1", "UniqLev1"}, {"Uniqnum", "Uniqnum"}}},
    {"convstg.dbf", {{"UniqLev1", "UniqLev1"}, {"Uniqnum", "Uniqnum"}}},
    {"convpstg.dbf", {{"UniqLev1", "UniqLev1"}}},
    {"Change.DBF", {{"UniqLev1", kPersonYear}}},
    {"Dupl.DBF", {{"UniqLev1", kPersonYear}}},
    {"ExpPack.dbf",
     {{"UniqLev1", kPersonYear},
      {"PackNum", "PackNum"},
      {"FindWM", "IIF(Left(DocType,3) = \"ДСВ\", \"ДВ\"+Right(DocType,1), Left(DocType,3)) + "
                 "STRZERO(UniqLev1,10,0)+STRZERO(InfoYear,4,0)"},
      {"YearNumT", "STRZERO(InfoYear,4,0)+STRZERO(PackNum,5,0)+DocType+STRZERO(PayChargID,9,0)"},
      {"WMYear", "IIF(Left(DocType,3) = \"ДСВ\", \"ДВ\"+Right(DocType,1), Left(DocType,3)) +STRZERO(InfoYear,4,0)"}}},
    {"Packs.DBF",
     {{"UniqNum", "UniqNum"}, {"PackNum", "PackNum"}, {"InfoYear", "InfoYear"}, {"DocType", "DocType"},
      {"Date", "Date"}, {"InfoYearU", "InfoYear", "", true}, {"DocTypeU", "DocType", "", true},
      {"DateU", "Date", "", true}}},
    {"OrgDue.dbf", {{"UniqNum", "UniqNum"}, {"InfoYear", "InfoYear"}}},
    {"OrgUnDue.dbf", {{"UniqLev1", "UniqLev1"}}},
    {"DBSet.dbf", {}},
    {"CLCntr.dbf", {{"Code", "Code", "", true}, {"Country", "LOWER(Country)"}}},
    {"CLReg.dbf", {{"Naim_Reg", "Naim_Reg", "", true}, {"Region", "Region", "", true}}},
    {"CLDocum.dbf", {{"Name", "LOWER(Name)"}, {"Num", "Num", "", true}, {"ST_CODE", "LOWER(ST_CODE)"}}},
    {"CLCateg.DBF", {{"ST_Code", "ST_Code"}}},
    {"CLSpecW.dbf", {{"ST_Code", "RecNo()", "", true}}},
    {"CLAdvnc.DBF", {{"ST_Code", "RecNo()", "", true}}},
    {"CLBasis.dbf", {{"ST_Code", "ST_Code", "", true}}},
    {"CLAddIn.dbf", {{"St_Code", "St_Code", "", true}}},
    {"CLTerr.dbf", {{"St_Code", "ST_Code", "", true}}},
    {"clactcod.dbf", {{"St_Code", "St_Code", "", true}}},
    {"CLCalcWrk.dbf", {{"St_Code", "St_Code"}}},
    {"CLORGFORM.DBF", {{"NameS", "NameS", "Term = 1"}}},
    {"SOCRBASE.DBF",
     {{"SCName", "LOWER(SCName)", "", true}, {"SCNameReg", "LOWER(SCName)", "LEVEL=\"1\""},
      {"SCNameRai", "LOWER(SCName)", "LEVEL=\"2\""}, {"SCNameCity", "LOWER(SCName)", "LEVEL=\"3\""},
      {"SCNameSetl", "LOWER(SCName)", "LEVEL=\"4\""}, {"SCNameStr", "LOWER(SCName)", "LEVEL=\"5\""}}},
  };
  // A reference to the static is returned, so callers never copy the table list.
  return layouts;
}

// Formats one field as the expected strings do: name, the type cast to a character, then width.
// For a numeric field named INSURPART of width 15 with 2 decimals this gives "INSURPART:N15.2".
// The cast yields the expected letter only when the type's underlying value is that character.
QString Describe(const Dbf::TFieldDef& f) {
  QString s = QStringLiteral("%1:%2%3").arg(f.name).arg(QChar(char(f.type))).arg(f.width);
  // Zero decimals are left out, so a character field gives "REGNUM:C12" and not "REGNUM:C12.0".
  if (f.decimals != 0) s += QStringLiteral(".%1").arg(f.decimals);
  return s;
}

}  // namespace

// Compares each listed table field by field and records which files were checked, to prove
// afterwards that no schema table is left out.
TEST(SchemaLayout, EveryFieldOfEveryTable) {
  QStringList seen;
  for (const TLayout& l : kLayouts) {
    SCOPED_TRACE(l.file);
    // An ASSERT failure here returns from the whole test, so later tables are not checked in that
    // run.
    const TTableDef* t = TSchema::FindByFile(QString::fromUtf8(l.file));
    ASSERT_NE(t, nullptr);
    // Lookup and stored name must match, so a schema entry spelled differently from the expected
    // file name shows here.
    EXPECT_EQ(t->fileName, QString::fromUtf8(l.file));
    // Split on a single blank. A doubled blank would give an empty entry and make the count check
    // fail.
    const QStringList expected = QString::fromUtf8(l.fields).split(' ');
    ASSERT_EQ(expected.size(), l.count);
    QStringList actual;
    for (const Dbf::TFieldDef& f : t->fields) actual << Describe(f);
    // The two sides are compared as whole joined strings, so a failure prints both complete lists.
    // A field that is only moved fails as well.
    EXPECT_EQ(actual.join(' ').toStdString(), expected.join(' ').toStdString());
    // The schema's own spelling is recorded, so the coverage check below matches it exactly
    // against Tables().
    seen << t->fileName;
  }
  // Every table of the data module is listed above, and DBSet.dbf besides.
  for (const TTableDef& t : TSchema::Tables()) EXPECT_TRUE(seen.contains(t.fileName)) << t.fileName.toStdString();
  // Plus one for DBSet.dbf. A file listed twice in kLayouts also makes this count differ.
  EXPECT_EQ(seen.size(), TSchema::Tables().size() + 1);
}

// Compares each table's tags one by one, by position, against TagLayouts.
TEST(SchemaLayout, EveryTagOfEveryTable) {
  for (const TTableTags& l : TagLayouts()) {
    SCOPED_TRACE(l.file);
    const TTableDef* t = TSchema::FindByFile(QString::fromUtf8(l.file));
    ASSERT_NE(t, nullptr);
    // Checked before the loop so that indexing l.tags by the schema's tag positions stays in
    // range.
    ASSERT_EQ(t->tags.size(), int(l.tags.size()));
    for (int i = 0; i < t->tags.size(); ++i) {
      const Dbf::TTagDef& g = t->tags[i];
      const TTagLayout& e = l.tags[size_t(i)];
      SCOPED_TRACE(e.name);
      EXPECT_EQ(g.name, QString::fromUtf8(e.name));
      EXPECT_EQ(g.keyExpr, QString::fromUtf8(e.expr));
      EXPECT_EQ(g.forExpr, QString::fromUtf8(e.forExpr));
      // A tag that should reject duplicate keys and one that should not differ only here, so the
      // flag is compared separately from the key.
      EXPECT_EQ(g.unique, e.unique);
    }
  }
  // Every schema table has an entry plus DBSet.dbf, which has no tags but is still listed.
  EXPECT_EQ(TagLayouts().size(), size_t(TSchema::Tables().size() + 1));
}
