/*
 * Checks the table schema in four ways. It spot-checks field counts and single fields that are
 * easy to misplace. It checks general rules for every table: unique names, a ten-character limit,
 * at least one tag, and the folder a table lives in. It checks that the questionnaire fields of
 * Change.DBF follow those of PersInf.dbf. It checks lookup by object name and by file, and the
 * person-and-year key format.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "storage/schema.h"

using Dbf::TFieldType;

namespace {

// position is 1-based as in the listing and is turned into an index only when the field is read.
struct TFieldSpot {
  const char* file;
  int count;        // number of fields
  int position;     // 1-based position of one field worth checking
  const char* name;
  TFieldType type;
  int width;
  int decimals;
};

// Field counts and the fields whose place or form is easiest to get wrong.
const TFieldSpot kSpots[] = {
    {"Organiz.dbf", 16, 16, "WDIR", TFieldType::Char, 8, 0},
    {"PersInf.dbf", 69, 8, "PFNUM", TFieldType::Char, 11, 0},
    {"PersInf.dbf", 69, 9, "SEX", TFieldType::Char, 1, 0},
    {"PersInf.dbf", 69, 58, "PHONE", TFieldType::Char, 40, 0},
    {"PersInf.dbf", 69, 66, "DISTRKOEF", TFieldType::Num, 4, 2},
    {"PersInf.dbf", 69, 69, "DECLADDPAY", TFieldType::Logical, 1, 0},
    {"PersDue.dbf", 26, 6, "PrevIns", TFieldType::Num, 15, 2},
    {"PersDue.dbf", 26, 26, "PayName", TFieldType::Char, 20, 0},
    {"Pays.dbf", 5, 4, "Sum", TFieldType::Num, 15, 2},
    {"AddPays.dbf", 5, 3, "PayChargID", TFieldType::Num, 10, 0},
    {"PayCharges.dbf", 5, 1, "UniqNum", TFieldType::Num, 10, 0},
    {"Stage.dbf", 18, 15, "WRK_INFO3", TFieldType::Num, 4, 2},
    {"Stage.dbf", 18, 18, "REGKOEF", TFieldType::Num, 4, 2},
    {"PrivStg.dbf", 14, 2, "SPEC_COND", TFieldType::Char, 8, 0},
    {"ConvOrg.dbf", 4, 3, "ORGAN", TFieldType::Char, 100, 0},
    {"convstg.dbf", 19, 8, "STG_INFO0", TFieldType::Num, 2, 0},
    {"convstg.dbf", 19, 19, "CRAFT", TFieldType::Char, 100, 0},
    {"convpstg.dbf", 16, 5, "STG_INFO0", TFieldType::Num, 2, 0},
    {"Change.DBF", 60, 4, "FAM", TFieldType::Char, 40, 0},
    {"Change.DBF", 60, 56, "PHONE", TFieldType::Char, 40, 0},
    {"Change.DBF", 60, 57, "DATAMARK", TFieldType::Num, 1, 0},
    {"Change.DBF", 60, 60, "FULLINFO", TFieldType::Logical, 1, 0},
    {"Dupl.DBF", 59, 59, "CANCSETL", TFieldType::Num, 1, 0},
    {"ExpPack.dbf", 10, 6, "DOCTYPE", TFieldType::Char, 4, 0},
    {"Packs.DBF", 15, 14, "FILEDATA", TFieldType::Memo, 10, 0},
    {"Packs.DBF", 15, 13, "FILENAME", TFieldType::Char, 255, 0},
    {"OrgDue.dbf", 13, 13, "FORMTYPE", TFieldType::Char, 20, 0},
    {"OrgUnDue.dbf", 7, 7, "ADDTARIF", TFieldType::Num, 15, 2},
    {"DBSet.dbf", 11, 1, "LastAccess", TFieldType::Float, 14, 8},
    {"DBSet.dbf", 11, 11, "UPayChg", TFieldType::Num, 10, 0},
    {"CLCntr.dbf", 2, 2, "COUNTRY", TFieldType::Char, 50, 0},
    {"CLReg.dbf", 2, 2, "NAIM_REG", TFieldType::Char, 30, 0},
    {"CLDocum.dbf", 3, 2, "ST_CODE", TFieldType::Char, 15, 0},
    {"CLCateg.DBF", 5, 3, "ST_CODE", TFieldType::Char, 4, 0},
    {"CLSpecW.dbf", 6, 6, "OLD_CODE", TFieldType::Char, 8, 0},
    {"CLAdvnc.DBF", 6, 1, "ST_CODE", TFieldType::Char, 8, 0},
    {"CLBasis.dbf", 5, 5, "DESCRIPT", TFieldType::Memo, 10, 0},
    {"CLAddIn.dbf", 5, 4, "NAME", TFieldType::Char, 60, 0},
    {"CLTerr.dbf", 6, 5, "NORTKOEF", TFieldType::Num, 5, 2},
    {"clactcod.dbf", 5, 1, "ST_CODE", TFieldType::Char, 10, 0},
    {"CLCalcWrk.dbf", 5, 4, "Name", TFieldType::Char, 254, 0},
    {"CLORGFORM.DBF", 6, 4, "TERM", TFieldType::Num, 1, 0},
    {"SOCRBASE.DBF", 4, 3, "LEVEL", TFieldType::Char, 5, 0},
};

}  // namespace

// For each spot it checks the table's field count, then the one named field's name, type, width
// and decimals.
TEST(Schema, FieldCountsAndPlaces) {
  for (const TFieldSpot& s : kSpots) {
    SCOPED_TRACE(std::string(s.file) + " " + s.name);
    // The file name is lowercased before lookup, so a table written as "Packs.DBF" is found as
    // "packs.dbf". This shows the lookup ignores case.
    const TTableDef* t = TSchema::FindByFile(QString::fromLatin1(s.file).toLower());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->fileName, QString::fromLatin1(s.file));  // the spelling on disk is kept
    // ASSERT before indexing, so a shorter field list stops the test instead of reading past its
    // end.
    ASSERT_EQ(t->fields.size(), s.count);
    const Dbf::TFieldDef& f = t->fields[s.position - 1];
    EXPECT_EQ(f.name, QString::fromLatin1(s.name));
    EXPECT_EQ(f.type, s.type);
    EXPECT_EQ(f.width, s.width);
    EXPECT_EQ(f.decimals, s.decimals);
  }
}

// Names are compared in upper case throughout. Two files, object names, fields or tags that differ
// only in case count as duplicates.
TEST(Schema, EveryTableIsWellFormed) {
  QSet<QString> files, objects;
  for (const TTableDef& t : TSchema::Tables()) {
    SCOPED_TRACE(t.fileName.toStdString());
    EXPECT_FALSE(files.contains(t.fileName.toUpper()));
    EXPECT_FALSE(objects.contains(t.objectName.toUpper()));
    files << t.fileName.toUpper();
    objects << t.objectName.toUpper();
    EXPECT_FALSE(t.tags.isEmpty()) << "every table has a production index";
    QSet<QString> names;
    for (const auto& f : t.fields) {
      // Field and tag names longer than ten characters are rejected.
      EXPECT_LE(f.name.size(), 10) << f.name.toStdString();
      EXPECT_FALSE(names.contains(f.name.toUpper())) << f.name.toStdString();
      names << f.name.toUpper();
    }
    QSet<QString> tags;
    for (const auto& g : t.tags) {
      EXPECT_LE(g.name.size(), 10) << g.name.toStdString();
      EXPECT_FALSE(tags.contains(g.name.toUpper())) << g.name.toStdString();
      tags << g.name.toUpper();
    }
    // Classifiers live in the codes folder, Organiz.dbf in the base folder.
    const bool classifier = t.fileName.startsWith("cl", Qt::CaseInsensitive) || t.objectName == "Dbf_CLSocr";
    if (classifier) EXPECT_EQ(t.folder, TTableFolder::Codes);
    else if (t.fileName == "Organiz.dbf") EXPECT_EQ(t.folder, TTableFolder::Base);
    else EXPECT_EQ(t.folder, TTableFolder::Org);
  }
  // DBSet is not counted among these 30 tables. It is reached through TSchema::DBSet(), so the
  // rule that every table has a tag does not apply to it, and it indeed has none.
  EXPECT_EQ(TSchema::Tables().size(), 30);
  EXPECT_TRUE(TSchema::DBSet().tags.isEmpty());
}

TEST(Schema, PersonAndChangeFieldsAgree) {
  // Change.DBF repeats the questionnaire fields of PersInf.dbf, without PFNUM.
  const TTableDef& pers = *TSchema::FindByFile("PersInf.dbf");
  const TTableDef& change = *TSchema::FindByFile("Change.DBF");
  // Change.DBF starts with UNIQLEV1, InfoYear and FILLDATE, so its FAM is at index 3.
  int c = 3;
  // FieldIndex gives 0-based indexes. In PersInf.dbf, FAM is at 4 and PHONE is at 57, which gives
  // 54 fields. Decimals are not compared.
  for (int p = pers.FieldIndex("FAM"); p <= pers.FieldIndex("PHONE"); ++p) {
    if (pers.fields[p].name == "PFNUM") continue;
    EXPECT_EQ(change.fields[c].name, pers.fields[p].name);
    EXPECT_EQ(change.fields[c].width, pers.fields[p].width);
    EXPECT_EQ(change.fields[c].type, pers.fields[p].type);
    ++c;
  }
  // 54 fields minus PFNUM leaves 53, and 3 + 53 = 56. The last field compared, PHONE, sits at
  // index 55 in Change.DBF.
  EXPECT_EQ(c, 56);
}

TEST(Schema, LookupsAndKeys) {
  // An object name need not resemble its file name, and the lookup is given spellings in varied
  // case.
  EXPECT_EQ(TSchema::FindByObject("dbf_dubl")->fileName, "Dupl.DBF");
  EXPECT_EQ(TSchema::FindByObject("DBF_OrgDue")->fileName, "OrgDue.dbf");
  EXPECT_EQ(TSchema::FindByObject("Dbf_ConvPrivStg")->fileName, "convpstg.dbf");
  EXPECT_EQ(TSchema::FindByObject("Dbf_Nothing"), nullptr);
  // DBSet.dbf is found by file even though Tables() leaves it out, and the same object as
  // TSchema::DBSet() is returned, which the address comparison proves.
  EXPECT_EQ(TSchema::FindByFile("dbset.DBF"), &TSchema::DBSet());
  // Number zero-padded to 10 digits, then the year: 7 and 2003 give "0000000007" + "2003".
  EXPECT_EQ(TSchema::PersonYearKey(7, 2003), "00000000072003");
  EXPECT_EQ(TSchema::PersonYearKey(123, 2004), "00000001232004");
  const TTableDef& exp = *TSchema::FindByFile("ExpPack.dbf");
  // Tags are reached by position here, so reordering ExpPack.dbf's tags breaks this line as well
  // as the layout test.
  EXPECT_EQ(exp.tags[2].name, "FindWM");
  EXPECT_TRUE(exp.tags[2].keyExpr.endsWith("STRZERO(UniqLev1,10,0)+STRZERO(InfoYear,4,0)"));
  const TTableDef& socr = *TSchema::FindByObject("Dbf_CLSocr");
  ASSERT_EQ(socr.tags.size(), 6);
  // The sixth tag filters on level 5. Only the first tag of the six is expected to be unique.
  EXPECT_EQ(socr.tags[5].forExpr, "LEVEL=\"5\"");
  EXPECT_TRUE(socr.tags[0].unique);
}
