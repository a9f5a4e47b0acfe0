/*
 * Tests the data box that creates, opens and links the program's tables. A first start must build
 * every schema table with its exact fields and index tags. Tables must be found by name in any
 * case. Appended child rows must arrive filled with the parent key and the report year, and
 * switching the year must filter the child rows. Deleting a parent must remove the rows linked
 * below it, and the person cascade must touch only the current person and year, in both the normal
 * and the bulk state. Each test works on a TTempDatabase and reads files back through a raw
 * TDbfTable to see what is really on disk.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/dbf/dbf_table.h"
#include "storage/data_box.h"
#include "storage/folder_rules.h"
#include "storage/schema.h"
#include "support/scripted_user_io.h"
#include "support/temp_database.h"

using Dbf::TDbfTable;
using Dbf::TOpenMode;

namespace {

// Every table file in the folders has exactly its fields and the tags of
// its production index.
void ExpectExactStructures(const QString& base, const QString& codes, const QString& org) {
  // Walks every schema definition, and SCOPED_TRACE names the file in any failure. The folder is
  // Base, Codes, or otherwise the organisation folder.
  for (const TTableDef& def : TSchema::Tables()) {
    SCOPED_TRACE(def.fileName.toStdString());
    const QString folder = def.folder == TTableFolder::Base ? base : def.folder == TTableFolder::Codes ? codes : org;
    // The file is found through FindFile, and the name found is then compared with the schema's
    // spelling, so a file written in another case fails here.
    const QString path = TFolderRules::FindFile(folder, def.fileName);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).fileName(), def.fileName) << "created with its own spelling";
    TDbfTable t;
    t.Open(path, TOpenMode::Shared, true);
    ASSERT_EQ(t.FieldCount(), def.fields.size());
    for (int i = 0; i < def.fields.size(); ++i) {
      // Field names are compared upper-cased, so only the case of a stored name may differ. Type,
      // width and decimals must match exactly, and the fields must be in schema order.
      EXPECT_EQ(t.Field(i).name.toUpper(), def.fields[i].name.toUpper());
      EXPECT_EQ(t.Field(i).type, def.fields[i].type) << def.fields[i].name.toStdString();
      EXPECT_EQ(t.Field(i).width, def.fields[i].width) << def.fields[i].name.toStdString();
      EXPECT_EQ(t.Field(i).decimals, def.fields[i].decimals) << def.fields[i].name.toStdString();
    }
    // Each schema tag must exist in the production index with the same key expression, filter
    // expression and uniqueness. Extra tags in the file are not checked.
    ASSERT_TRUE(t.HasProductionIndex());
    for (const auto& tag : def.tags) {
      ASSERT_TRUE(t.HasTag(tag.name)) << tag.name.toStdString();
      const Dbf::TTagDef made = t.TagDef(tag.name);
      EXPECT_EQ(made.keyExpr, tag.keyExpr);
      EXPECT_EQ(made.forExpr, tag.forExpr);
      EXPECT_EQ(made.unique, tag.unique);
    }
  }
}

// The number of rows the table object shows now. Tests compare it with what a raw open of the file
// sees.
int Count(TDbTable& t) { return int(t.VisibleCount()); }

}  // namespace

TEST(DataBox, BrandNewInstallation) {
  QTemporaryDir tmp;
  const QString prog = tmp.path() + "/prog/";
  QDir().mkpath(prog);
  TScriptedUserIo io;
  {
    // The first start without an organisation: cancelling ends the program.
    TDataBox box(io);
    TDataBoxOptions o;
    o.programFolder = prog;
    o.programVersion = "2.5.8.410";
    // Returning false from firstOrganisation is the cancel, and Create must then throw
    // TDataBoxCancelled.
    o.firstOrganisation = [](TDataBox&, TDbTable&) { return false; };
    EXPECT_THROW(box.Create(o), TDataBoxCancelled);
  }
  // Although creation stopped, no error text may have been shown. On failure every shown text is
  // printed.
  EXPECT_TRUE(io.Texts("error").isEmpty()) << io.Texts().join('\n').toStdString();
  // Even the cancelled start must leave all three folders with complete, exact tables.
  ExpectExactStructures(prog + "Base/", prog + "Base/Codes/", prog + "Base/Org1/");

  // The next start gets an organisation, its folder, key counter and stamp.
  TTempDatabase db;
  TDataBox& box = db.Box();
  EXPECT_EQ(box.OrgFolder(), db.OrgFolder());
  EXPECT_EQ(box.OrgName(), "ООО 'Тест' (087-001-012345)");
  EXPECT_TRUE(TFolderRules::FileExists(db.OrgFolder(), "DBSet.dbf"));
  EXPECT_EQ(box.DBSet().ReadVersion(), "2.5.8.410");
  EXPECT_TRUE(box.OpenLog().countersRefreshed);
  TDbTable& org = box.Get("Dbf_Organiz");
  // WDIR holds the organisation folder name with a trailing backslash, not the host separator.
  EXPECT_EQ(org.GetString("WDIR"), "Org1\\");
  // Lookup ignores case, but ObjectName keeps the schema spelling. An unknown name gives nullptr
  // rather than an exception.
  EXPECT_EQ(box.Table("dbf_lookorg")->ObjectName(), "Dbf_LookOrg");
  EXPECT_EQ(box.Table("Dbf_Nothing"), nullptr);
  // Each of these must exist and already be open after startup. Spellings such as DBF_ORGDUE
  // exercise the case-free lookup again.
  for (const char* name : {"Dbf_PersInfo", "Dbf_Stage", "Dbf_PersDue", "Dbf_Pays", "Dbf_Change", "Dbf_Dubl",
                           "Dbf_ConvOrg", "Dbf_AddPays", "DBF_ORGDUE", "Dbf_CLSocr", "Dbf_LookUp"})
    EXPECT_TRUE(box.Table(name) && box.Table(name)->IsOpen()) << name;
  ExpectExactStructures(db.BaseFolder(), db.CodesFolder(), db.OrgFolder());
}

// Every table object is found by its name in any spelling of case, and a
// name that differs by one letter finds nothing.
TEST(DataBox, EveryTableIsFoundByItsNameInAnyCase) {
  TTempDatabase db;
  TDataBox& box = db.Box();
  ASSERT_FALSE(box.Tables().empty());
  for (const auto& t : box.Tables()) {
    const QString name = t->ObjectName();
    for (const QString& spelling : {name, name.toUpper(), name.toLower()})
      EXPECT_EQ(box.Table(spelling), t.get()) << spelling.toStdString();
    // Adding a letter, or dropping the last one, must find nothing, so matching is exact apart
    // from case and is no prefix search.
    EXPECT_EQ(box.Table(name + "X"), nullptr) << name.toStdString();
    EXPECT_EQ(box.Table(name.left(name.size() - 1)), nullptr) << name.toStdString();
  }
}

TEST(DataBox, KeysAreHandedOutAndNewRowsFilledIn) {
  // Three persons with keys 1 to 3, as the closing AddPersons result of {4, 5} confirms.
  TTempDatabase db(3);
  TDataBox& box = db.Box();
  // Set before any Append, so new rows take InfoYear 2004.
  box.SetReportYear(2004);
  TDbTable& pers = db.T("Dbf_PersInfo");
  ASSERT_TRUE(pers.Locate("UNIQNUM", 2));
  // Locating a person makes it the current person, and its key 2 is the UNIQLEV1 that child rows
  // receive.
  EXPECT_EQ(box.CurrentPerson(), 2);

  // Each case names a table, a field and the value that Append alone must put into the new row
  // before anything is set.
  struct {
    const char* table;
    const char* field;
    qint64 expected;
  } cases[] = {
      {"Dbf_PersDue", "UNIQLEV1", 2}, {"Dbf_PersDue", "InfoYear", 2004}, {"Dbf_Change", "UNIQLEV1", 2},
      {"Dbf_Dubl", "InfoYear", 2004}, {"Dbf_AddPays", "UNIQLEV1", 2},    {"Dbf_ConvOrg", "UNIQLEV1", 2},
      {"DBF_OrgDue", "UNIQNUM", 1},   {"DBF_OrgDue", "INFOYEAR", 2004},  {"Dbf_ExpPack", "InfoYear", 2004},
  };
  // Each row is cancelled, so the tables stay empty. DBF_OrgDue gets its own UNIQNUM of 1 on
  // Append, while the other tables get only links.
  for (const auto& c : cases) {
    TDbTable& t = db.T(c.table);
    t.Append();
    EXPECT_EQ(t.GetInt(c.field), c.expected) << c.table << "." << c.field;
    t.Cancel();
  }

  // Parent links of the levels below.
  TDbTable& conv = db.T("Dbf_ConvOrg");
  conv.Append();
  qint64 key = 0;
  // The ConvOrg key is taken from the kConvOrg counter by the test and posted. The stage row
  // appended next must link to it through UNIQLEV1.
  ASSERT_TRUE(box.DBSet().GenerateKey(TDBSet::kConvOrg, key));
  conv.SetNumber("UNIQNUM", double(key));
  conv.Post();
  TDbTable& stg = db.T("Dbf_ConvStage");
  stg.Append();
  EXPECT_EQ(stg.GetInt("UNIQLEV1"), key);
  // The stage key 77 is set by hand, and the private stage row must still carry 77. The link
  // therefore follows the parent's current UNIQNUM, not a counter.
  stg.SetNumber("UNIQNUM", 77);
  stg.Post();
  TDbTable& pstg = db.T("Dbf_ConvPrivStg");
  pstg.Append();
  EXPECT_EQ(pstg.GetInt("UNIQLEV1"), 77);
  pstg.Cancel();

  TDbTable& due = db.T("DBF_OrgDue");
  due.Append();
  // Read from the fresh row, because Append filled it. OrgUnDue must link to it and also take the
  // report year.
  const qint64 dueKey = due.GetInt("UNIQNUM");
  due.Post();
  TDbTable& undue = db.T("Dbf_OrgUnDue");
  undue.Append();
  EXPECT_EQ(undue.GetInt("UNIQLEV1"), dueKey);
  EXPECT_EQ(undue.GetInt("INFOYEAR"), 2004);
  undue.Cancel();

  // Persons get the next keys of their counter.
  EXPECT_EQ(db.AddPersons(2), (QList<qint64>{4, 5}));
}

// Each person gets one 2003 row and two 2004 rows in every child table and in Dbf_Stage. With
// person 1 current, each year must show only that person's rows of that year, and 2005 must show
// none.
TEST(DataBox, SwitchingTheYearShowsOnlyThatYearsChildRows) {
  TTempDatabase db(2);
  TDataBox& box = db.Box();
  TDbTable& pers = db.T("Dbf_PersInfo");
  const char* children[] = {"Dbf_PersDue", "Dbf_Pays", "Dbf_Change", "Dbf_Dubl", "Dbf_AddPays"};
  // Each person gets rows in 2003 (one) and 2004 (two) in every child table.
  for (qint64 person : {1, 2}) {
    ASSERT_TRUE(pers.Locate("UNIQNUM", person));
    for (int year : {2003, 2004, 2004}) {
      box.SetReportYear(year);
      for (const char* c : children) {
        db.T(c).Append();
        // Monthly earnings get their links from the earnings editor.
        db.T(c).SetNumber("UNIQLEV1", double(person));
        db.T(c).SetNumber("InfoYear", year);
        db.T(c).Post();
      }
      TDbTable& stage = db.T("Dbf_Stage");
      qint64 key = 0;
      // Stage rows need their own key from the kStage counter, set by hand before Post.
      ASSERT_TRUE(box.DBSet().GenerateKey(TDBSet::kStage, key));
      stage.Append();
      stage.SetNumber("UNIQNUM", double(key));
      stage.SetNumber("UNIQLEV1", double(person));
      stage.SetNumber("InfoYear", year);
      stage.Post();
    }
  }
  ASSERT_TRUE(pers.Locate("UNIQNUM", 1));
  for (int year : {2003, 2004, 2005}) {
    box.SetReportYear(year);
    // 2003 gives 1 row, 2004 gives 2, and any other year gives 0.
    const int expected = year == 2003 ? 1 : year == 2004 ? 2 : 0;
    for (const char* c : children) {
      EXPECT_EQ(Count(db.T(c)), expected) << c << " " << year;
      for (db.T(c).First(); !db.T(c).Eof(); db.T(c).Next()) {
        EXPECT_EQ(db.T(c).GetInt("InfoYear"), year);
        EXPECT_EQ(db.T(c).GetInt("UNIQLEV1"), 1);
      }
    }
    EXPECT_EQ(Count(db.T("Dbf_Stage")), expected) << year;
  }
  // The rows of other years are all still there.
  TDbfTable raw;
  raw.Open(db.T("Dbf_PersDue").FilePath(), TOpenMode::Shared, true);
  // A raw open bypasses the filters: 2 persons × 3 rows makes 6 rows in PersDue.
  EXPECT_EQ(raw.VisibleCount(), 6u);
}

// Two levels are checked: periods with their condition lines, then an employer with a period and
// that period's line.
TEST(DataBox, DeletingCascadesToTheRowsBelow) {
  TTempDatabase db(1);
  TDataBox& box = db.Box();
  box.SetReportYear(2005);
  qint64 key = 0;
  // Two periods with two condition lines each.
  TDbTable& stage = db.T("Dbf_Stage");
  TDbTable& priv = db.T("Dbf_PrivStg");
  QList<qint64> stages;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(box.DBSet().GenerateKey(TDBSet::kStage, key));
    stage.Append();
    stage.SetNumber("UNIQNUM", double(key));
    stage.SetNumber("UNIQLEV1", 1);
    stage.SetNumber("InfoYear", 2005);
    stage.Post();
    stages << key;
    for (int j = 0; j < 2; ++j) {
      priv.Append();
      priv.SetNumber("UNIQLEV1", double(key));
      priv.Post();
    }
  }
  ASSERT_TRUE(stage.Locate("UNIQNUM", stages[0]));
  // With the first period located, PrivStg shows only its own two lines.
  EXPECT_EQ(Count(priv), 2) << "condition lines follow their period";
  stage.Delete();
  TDbfTable raw;
  raw.Open(priv.FilePath(), TOpenMode::Shared, true);
  // After the period is deleted, its two lines are gone from the file, and the two left belong to
  // the second period.
  EXPECT_EQ(raw.VisibleCount(), 2u);
  for (raw.First(); !raw.Eof(); raw.Next()) EXPECT_EQ(raw.GetInt("UNIQLEV1"), stages[1]);

  // An employer before 2002 with a period and its line.
  TDbTable& conv = db.T("Dbf_ConvOrg");
  ASSERT_TRUE(box.DBSet().GenerateKey(TDBSet::kConvOrg, key));
  conv.Append();
  conv.SetNumber("UNIQNUM", double(key));
  conv.Post();
  TDbTable& cstg = db.T("Dbf_ConvStage");
  ASSERT_TRUE(box.DBSet().GenerateKey(TDBSet::kConvStage, key));
  cstg.Append();
  cstg.SetNumber("UNIQNUM", double(key));
  cstg.Post();
  // No UNIQLEV1 is set on ConvStage or ConvPrivStg, so their links come from Append and the
  // current parent rows. Deleting the ConvOrg row must then empty both tables on disk.
  db.T("Dbf_ConvPrivStg").Append();
  db.T("Dbf_ConvPrivStg").Post();
  conv.First();
  conv.Delete();
  for (const char* name : {"Dbf_ConvStage", "Dbf_ConvPrivStg"}) {
    TDbfTable r;
    r.Open(db.T(name).FilePath(), TOpenMode::Shared, true);
    EXPECT_EQ(r.VisibleCount(), 0u) << name;
  }
}

// In the bulk state the children do not follow the person cursor, yet the
// cascade must still delete only the current person's rows.
void DeletePersonCascadeKeepsOtherYearsAndPersons(bool bulk) {
  SCOPED_TRACE(bulk ? "bulk" : "normal");
  TTempDatabase db(2);
  TDataBox& box = db.Box();
  TDbTable& pers = db.T("Dbf_PersInfo");
  ASSERT_TRUE(pers.Locate("UNIQNUM", 1));
  // Person 1 gets PersDue and Pays rows in 2003 and 2004. Person 2 then gets one PersDue row,
  // whose year comes from the 2004 still in force.
  for (int year : {2003, 2004}) {
    box.SetReportYear(year);
    for (const char* c : {"Dbf_PersDue", "Dbf_Pays"}) {
      db.T(c).Append();
      db.T(c).SetNumber("UNIQLEV1", 1);
      db.T(c).SetNumber("InfoYear", year);
      db.T(c).Post();
    }
  }
  ASSERT_TRUE(pers.Locate("UNIQNUM", 2));
  db.T("Dbf_PersDue").Append();
  db.T("Dbf_PersDue").Post();

  // Bulk is switched on before the person and year are chosen, so the cascade cannot rely on the
  // children following the cursor.
  box.SetBulk(bulk);
  ASSERT_TRUE(pers.Locate("UNIQNUM", 1));
  box.SetReportYear(2004);
  box.DeletePersonCascade();
  box.SetBulk(false);
  TDbfTable raw;
  raw.Open(db.T("Dbf_PersDue").FilePath(), TOpenMode::Shared, true);
  QList<QPair<qint64, qint64>> left;
  for (raw.First(); !raw.Eof(); raw.Next()) left << qMakePair(raw.GetInt("UNIQLEV1"), raw.GetInt("InfoYear"));
  // Only person 1's 2003 row and person 2's 2004 row remain, in file order.
  EXPECT_EQ(left, (QList<QPair<qint64, qint64>>{{1, 2003}, {2, 2004}}));
  TDbfTable pays;
  pays.Open(db.T("Dbf_Pays").FilePath(), TOpenMode::Shared, true);
  pays.First();
  EXPECT_EQ(pays.VisibleCount(), 1u);
  EXPECT_EQ(pays.GetInt("InfoYear"), 2003);
  TDbfTable p;
  p.Open(pers.FilePath(), TOpenMode::Shared, true);
  // Of the two persons, only person 2 is left, so the cascade also deletes the person row.
  EXPECT_EQ(p.VisibleCount(), 1u);
}

// The same scenario runs in the normal and the bulk state, each on its own database.
TEST(DataBox, DeletePersonCascadeKeepsOtherYearsAndPersons) {
  DeletePersonCascadeKeepsOtherYearsAndPersons(false);
  DeletePersonCascadeKeepsOtherYearsAndPersons(true);
}
