// The auto-correction on a database damaged on purpose: keys, links, work
// periods, documents and contribution rows.
#include <gtest/gtest.h>

#include <QDate>
#include <initializer_list>

#include "platform/dbf/dbf_table.h"
#include "storage/auto_correct.h"
#include "support/raw_rows.h"
#include "support/temp_database.h"

using Dbf::TDbfTable;
using Dbf::TOpenMode;

namespace {

// The live rows of a table as "UNIQNUM/UNIQLEV1/INFOYEAR" texts, in
// physical order (fields the table lacks read 0).
QStringList Live(const QString& path) {
  TDbfTable t;
  t.Open(path, TOpenMode::Shared, true);
  QStringList out;
  // Tables differ in their fields, so a missing field reads 0 instead of failing.
  auto get = [&t](const char* f) { return t.HasField(f) ? t.GetInt(f) : 0; };
  for (t.First(); !t.Eof(); t.Next())
    out << QStringLiteral("%1/%2/%3").arg(get("UNIQNUM")).arg(get("UNIQLEV1")).arg(get("INFOYEAR"));
  return out;
}

}  // namespace

TEST(AutoCorrect, RepairsKeysAndLinksAndSaysWhatItChanged) {
  TTempDatabase db(3);  // persons 1, 2, 3
  const QString org = db.OrgFolder();
  // A second person with key 2 and one with key 0; both are to get new keys.
  PutRawRows(org + "PersInf.dbf", {{{"UNIQNUM", 2}, {"FAM", "ДВОЙНИК"}}, {{"UNIQNUM", 0}, {"FAM", "БЕЗКЛЮЧА"}}});
  // In order: a good period with a zero condition code, one of unknown person 99, one without a
  // key, one with no year but a start date, one with neither, and one with person key 0.
  PutRawRows(org + "Stage.dbf", {
                             {{"UNIQNUM", 10}, {"UNIQLEV1", 1}, {"INFOYEAR", 2003}, {"STG_INFO1", 0}},
                             {{"UNIQNUM", 11}, {"UNIQLEV1", 99}, {"INFOYEAR", 2003}},
                             {{"UNIQNUM", 0}, {"UNIQLEV1", 2}, {"INFOYEAR", 2004}},
                             {{"UNIQNUM", 12}, {"UNIQLEV1", 3}, {"PER_BEGIN", QDate(2003, 3, 15)}},
                             {{"UNIQNUM", 13}, {"UNIQLEV1", 3}},
                             {{"UNIQNUM", 14}, {"UNIQLEV1", 0}, {"INFOYEAR", 2003}},
                         });
  // Condition lines point at period keys through UNIQLEV1: period 10 survives, 11 goes with its
  // period, and the 0 row has no period.
  PutRawRows(org + "PrivStg.dbf", {{{"UNIQLEV1", 10}}, {{"UNIQLEV1", 11}}, {{"UNIQLEV1", 0}}});
  PutRawRows(org + "PersDue.dbf", {{{"UNIQLEV1", 99}, {"INFOYEAR", 2004}}, {{"UNIQLEV1", 1}, {"INFOYEAR", 2003}, {"INFOTYPE", 1}}});
  // Person 99 has one document of kind ИН41 and one of kind ОПИС; only the ОПИС row remains, and
  // the АНКТ row without a person goes.
  PutRawRows(org + "ExpPack.dbf", {{{"UNIQLEV1", 99}, {"DOCTYPE", "ИН41"}, {"INFOYEAR", 2004}},
                            {{"UNIQLEV1", 99}, {"DOCTYPE", "ОПИС"}, {"INFOYEAR", 2004}},
                            {{"UNIQLEV1", 0}, {"DOCTYPE", "АНКТ"}}});
  // Employer 20 repeats its key for persons 1 and 2; employer 21 has no periods.
  PutRawRows(org + "ConvOrg.dbf", {{{"UNIQNUM", 20}, {"UNIQLEV1", 1}}, {{"UNIQNUM", 20}, {"UNIQLEV1", 2}}, {{"UNIQNUM", 21}, {"UNIQLEV1", 1}}});
  // Period 30 repeats its key; period 31 belongs to unknown employer 77.
  PutRawRows(org + "convstg.dbf", {{{"UNIQNUM", 30}, {"UNIQLEV1", 20}}, {{"UNIQNUM", 30}, {"UNIQLEV1", 20}}, {{"UNIQNUM", 31}, {"UNIQLEV1", 77}}});
  PutRawRows(org + "convpstg.dbf", {{{"UNIQLEV1", 30}}, {{"UNIQLEV1", 31}}});
  // Two equal rows of person 1 for 2004 collapse to one, and person 99's row goes.
  PutRawRows(org + "Dupl.DBF", {{{"UNIQLEV1", 1}, {"INFOYEAR", 2004}}, {{"UNIQLEV1", 1}, {"INFOYEAR", 2004}}, {{"UNIQLEV1", 99}, {"INFOYEAR", 2004}}});
  PutRawRows(org + "Change.DBF", {{{"UNIQLEV1", 0}, {"INFOYEAR", 2004}}, {{"UNIQLEV1", 3}, {"INFOYEAR", 2004}}});

  TRecoverOptions o;
  // The document-number step is off for this run.
  o.checkDocNum = false;
  TAutoCorrect fix(db.Box());
  ASSERT_TRUE(fix.Run(o)) << db.Io().Texts("error").join('\n').toStdString();
  EXPECT_EQ(db.Io().Texts("info").last(), "Автокорректировка БД успешно завершена !");

  // The second person of key 2 and the one without a key get keys 4 and 5.
  EXPECT_EQ(Live(org + "PersInf.dbf"), (QStringList{"1/0/0", "2/0/0", "3/0/0", "4/0/0", "5/0/0"}));
  // Periods: kept, deleted (no person), a new key after the largest (14),
  // the year from its start, deleted (no year, no start), deleted (no
  // person key).
  EXPECT_EQ(Live(org + "Stage.dbf"), (QStringList{"10/1/2003", "15/2/2004", "12/3/2003"}));
  EXPECT_EQ(Live(org + "PrivStg.dbf"), (QStringList{"0/10/0"}));
  EXPECT_EQ(Live(org + "PersDue.dbf"), (QStringList{"0/1/2003"}));
  EXPECT_EQ(Live(org + "ExpPack.dbf"), (QStringList{"0/99/2004"})) << "a row of another kind stays";
  // Employers before 2002: the repeated key gets a new one after the
  // largest, the one without periods goes; so do the periods of an
  // unknown employer and their condition lines.
  EXPECT_EQ(Live(org + "ConvOrg.dbf"), (QStringList{"20/1/0", "22/2/0"}));
  EXPECT_EQ(Live(org + "convstg.dbf"), (QStringList{"30/20/0", "32/20/0"}));
  EXPECT_EQ(Live(org + "convpstg.dbf"), (QStringList{"0/30/0"}));
  EXPECT_EQ(Live(org + "Dupl.DBF"), (QStringList{"0/1/2004"}));
  EXPECT_EQ(Live(org + "Change.DBF"), (QStringList{"0/3/2004"}));
  {
    TDbfTable s;
    s.Open(org + "Stage.dbf", TOpenMode::Shared, true);
    s.First();
    EXPECT_TRUE(s.IsEmpty("STG_INFO1")) << "a zero condition code is emptied";
  }

  QList<qint32> marked;
  for (const auto& m : db.Box().Marks().Items()) marked << m.uniqNum;
  std::sort(marked.begin(), marked.end());
  // The marks include 99, the unknown person whose rows were deleted.
  EXPECT_EQ(marked, (QList<qint32>{1, 2, 3, 4, 99}));
  const QStringList lines = fix.Report().Lines();
  // Deleted 3 are periods 11, 13 and 14, the new key is 15, and corrected 2 are the year of period
  // 12 and the emptied condition code of period 10.
  EXPECT_TRUE(lines.contains("Stage.dbf: удалено 3, новых ключей 1, исправлено 2")) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.contains("PersInf.dbf: удалено 0, новых ключей 2, исправлено 0")) << lines.join('\n').toStdString();
  // The data module's cursors see the repaired tables.
  EXPECT_EQ(db.T("Dbf_PersInfo").VisibleCount(), 5u);
}

// A Russian passport's series and number are padded and its surplus free name is cleared, and a
// contribution row with no work period in its year is reset.
TEST(AutoCorrect, PassportNumbersAndContributionRows) {
  TTempDatabase db(2);
  // Codes 14 and 91 define the two document kinds the persons get below.
  PutRawRows(db.CodesFolder() + "CLDocum.dbf", {{{"NUM", 14}, {"ST_CODE", "ПАСПОРТ РОССИИ"}, {"NAME", "Паспорт"}},
                                         {{"NUM", 91}, {"ST_CODE", "ПРОЧЕЕ"}, {"NAME", "Прочее"}}});
  db.Reopen();
  {
    TDbfTable p;
    p.Open(db.OrgFolder() + "PersInf.dbf");
    p.First();
    p.Edit();
    p.SetNumber("TDOC", 14);
    p.SetString("DOCSERROM", "1");
    p.SetString("DOCSERRUS", "45");
    p.SetString("DOCNUM", "12345");
    p.SetString("NDOC", "ЛИШНЕЕ");
    p.Post();
    p.Next();
    p.Edit();
    p.SetNumber("TDOC", 91);
    p.SetString("NDOC", "СПРАВКА");
    p.Post();
  }
  PutRawRows(db.OrgFolder() + "PersDue.dbf", {{{"UNIQLEV1", 2}, {"INFOYEAR", 2005}, {"M_WORKDIS", 3}, {"D_SAL_LES", 4},
                                        {"INFOTYPE", 0}, {"FormType", "2"}}});
  TRecoverOptions o;
  o.checkDBStruct = false;
  TAutoCorrect fix(db.Box());
  ASSERT_TRUE(fix.Run(o));
  TDbfTable p;
  p.Open(db.OrgFolder() + "PersInf.dbf", TOpenMode::Shared, true);
  p.First();
  // Series "1" gains a leading zero to two digits and number "12345" one to six; "45" already has
  // two.
  EXPECT_EQ(p.GetString("DOCSERROM"), "01");
  EXPECT_EQ(p.GetString("DOCSERRUS"), "45");
  EXPECT_EQ(p.GetString("DOCNUM"), "012345");
  EXPECT_TRUE(p.IsEmpty("NDOC"));
  p.Next();
  EXPECT_EQ(p.GetString("NDOC"), "СПРАВКА") << "the free name stays with the document kind ПРОЧЕЕ";
  TDbfTable d;
  d.Open(db.OrgFolder() + "PersDue.dbf", TOpenMode::Shared, true);
  d.First();
  // Person 2 has no 2005 work period, so the work and salary figures are zeroed, INFOTYPE 0
  // becomes 1 and FormType "2" becomes "ПЕНС".
  EXPECT_EQ(d.GetInt("M_WORKDIS"), 0) << "no work period that year";
  EXPECT_EQ(d.GetInt("D_SAL_LES"), 0);
  EXPECT_EQ(d.GetInt("INFOTYPE"), 1);
  EXPECT_EQ(d.GetString("FormType"), "ПЕНС");
  EXPECT_EQ(fix.Report().documentsCorrected, 1);
  EXPECT_EQ(fix.Report().contributionsCorrected, 1);
  // Both persons are marked: person 1 for the document and person 2 for the contribution row.
  EXPECT_EQ(db.Box().Marks().Items().size(), 2u);
}
