// The auto-correction's address, pack register and option steps over a
// temporary database.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>

#include "platform/dbf/dbf_table.h"
#include "storage/auto_correct.h"
#include "storage/pack_register_rebuild.h"
#include "support/raw_rows.h"
#include "support/temp_database.h"

using Dbf::TDbfTable;
using Dbf::TOpenMode;

namespace {

// Pack rows as "year/number/kind docs=N file=…", in physical order.
QStringList PackRows(const QString& path) {
  // Each line begins with UNIQNUM and a colon, as in "5:2004/1/ИН41 docs=2 file=packed", and
  // FILEDATA is read raw as Latin-1.
  TDbfTable t;
  t.Open(path, TOpenMode::Shared, true);
  QStringList out;
  for (t.First(); !t.Eof(); t.Next())
    out << QStringLiteral("%1:%2/%3/%4 docs=%5 file=%6")
               .arg(t.GetInt("UNIQNUM"))
               .arg(t.GetInt("INFOYEAR"))
               .arg(t.GetInt("PACKNUM"))
               .arg(t.GetString("DOCTYPE").trimmed())
               .arg(t.GetInt("DOCSINPACK"))
               .arg(QString::fromLatin1(t.GetRaw("FILEDATA")));
  return out;
}

// Turns every listed step off and only the given flag on; highlightChanged is set after the loop,
// so it stays on even if the list holds it.
TRecoverOptions Only(bool TRecoverOptions::*flag) {
  TRecoverOptions o;
  for (const TRecoverOption& r : RecoverOptionList()) o.*(r.flag) = false;
  o.highlightChanged = true;
  o.*flag = true;
  return o;
}

TEST(AutoCorrectSteps, AddressesOfPersonsAndApplicationsAreNormalised) {
  TTempDatabase db(2);
  const QString org = db.OrgFolder();
  // This row makes "ул" a known address type, so "ЛЕНИНА УЛ" splits into a street and its type.
  PutRawRows(db.CodesFolder() + "SOCRBASE.DBF", {{{"SCNAME", "ул"}, {"SOCRNAME", "Улица"}, {"LEVEL", "5"}}});
  {
    TDbfTable t;
    t.Open(org + "PersInf.dbf");
    ASSERT_TRUE(t.Locate("UNIQNUM", 1));
    t.Edit();
    t.SetString("HOUSE", "Д.12");
    t.SetString("STREET", "ЛЕНИНА УЛ");
    t.SetString("F_FLAT", "кв.5");
    t.SetNumber("F_INDEX", 0);
    t.Post();
  }
  // An application row of person 2 with a flat mark and a zero building; together with person 1's
  // row it gives the two corrections counted below.
  PutRawRows(org + "Change.DBF", {{{"UNIQLEV1", 2}, {"INFOYEAR", 2004}, {"FLAT", "КВ.7"}, {"EXT", "0"}}});

  TAutoCorrect fix(db.Box());
  ASSERT_TRUE(fix.Run(Only(&TRecoverOptions::convAddr))) << db.Io().Texts("error").join('\n').toStdString();
  EXPECT_EQ(fix.Report().addressesCorrected, 2);
  TDbfTable p;
  p.Open(org + "PersInf.dbf", TOpenMode::Shared, true);
  ASSERT_TRUE(p.Locate("UNIQNUM", 1));
  EXPECT_EQ(p.GetString("HOUSE").trimmed(), "12");
  EXPECT_EQ(p.GetString("STREET").trimmed(), "ЛЕНИНА");
  EXPECT_EQ(p.GetString("STREXT").trimmed(), "УЛ");
  EXPECT_EQ(p.GetString("F_FLAT").trimmed(), "5");
  EXPECT_TRUE(p.IsEmpty("F_INDEX"));
  TDbfTable c;
  c.Open(org + "Change.DBF", TOpenMode::Shared, true);
  c.First();
  EXPECT_EQ(c.GetString("FLAT").trimmed(), "7");
  EXPECT_TRUE(c.IsEmpty("EXT"));
  // Both persons are highlighted; a second run changes nothing.
  EXPECT_EQ(db.Box().Marks().Items().size(), 2u);
  // A fresh run over the repaired data must find nothing, so the normalisation holds when it is
  // repeated.
  TAutoCorrect again(db.Box());
  ASSERT_TRUE(again.Run(Only(&TRecoverOptions::convAddr)));
  EXPECT_EQ(again.Report().addressesCorrected, 0);
}

TEST(AutoCorrectSteps, PackRegisterIsRebuiltFromTheDocuments) {
  TTempDatabase db(3);
  const QString org = db.OrgFolder();
  // Rows 5 and 6 repeat the same year, number and kind.
  PutRawRows(org + "Packs.DBF", {{{"UNIQNUM", 5}, {"INFOYEAR", 2004}, {"PACKNUM", 1}, {"DOCTYPE", "ИН41"}, {"DOCSINPACK", 2}},
                          {{"UNIQNUM", 6}, {"INFOYEAR", 2004}, {"PACKNUM", 1}, {"DOCTYPE", "ИН41"}, {"DOCSINPACK", 2}}});
  {
    // The repeated row holds the file.
    TDbfTable t;
    t.Open(org + "Packs.DBF");
    ASSERT_TRUE(t.Locate("UNIQNUM", 6));
    t.Edit();
    t.SetRaw("FILEDATA", "packed");
    t.Post();
  }
  // The documents form three packs: 2004/1/ИН41 with two documents, 2005/2/АНКТ with three, and
  // 2005/2/ИН41 with one.
  PutRawRows(org + "ExpPack.dbf", {
                               {{"UNIQLEV1", 1}, {"INFOYEAR", 2004}, {"PACKNUM", 1}, {"DOCTYPE", "ИН41"}},
                               {{"UNIQLEV1", 2}, {"INFOYEAR", 2004}, {"PACKNUM", 1}, {"DOCTYPE", "ИН41"}},
                               {{"UNIQLEV1", 1}, {"INFOYEAR", 2005}, {"PACKNUM", 2}, {"DOCTYPE", "АНКТ"}, {"LOADED", true}},
                               {{"UNIQLEV1", 2}, {"INFOYEAR", 2005}, {"PACKNUM", 2}, {"DOCTYPE", "АНКТ"}, {"LOADED", true}},
                               {{"UNIQLEV1", 3}, {"INFOYEAR", 2005}, {"PACKNUM", 2}, {"DOCTYPE", "АНКТ"}, {"LOADED", true}},
                               {{"UNIQLEV1", 3}, {"INFOYEAR", 2005}, {"PACKNUM", 2}, {"DOCTYPE", "ИН41"}},
                           });
  const PackRegister::TRebuildResult r = PackRegister::Rebuild(org);
  // Row 6 is merged into row 5, which keeps row 6's file and the count of two; the two missing
  // packs get keys 7 and 8, after the largest key 6 even though row 6 is gone.
  EXPECT_EQ(r.added, 2);
  EXPECT_EQ(r.merged, 1);
  EXPECT_EQ(PackRows(org + "Packs.DBF"), (QStringList{"5:2004/1/ИН41 docs=2 file=packed", "7:2005/2/АНКТ docs=3 file=",
                                                      "8:2005/2/ИН41 docs=1 file="}));
  // Rebuilding again adds and counts nothing more.
  const PackRegister::TRebuildResult again = PackRegister::Rebuild(org);
  EXPECT_EQ(again.added, 0);
  EXPECT_EQ(again.merged, 0);
  EXPECT_EQ(PackRows(org + "Packs.DBF").size(), 3);
}

TEST(AutoCorrectSteps, PackTableWithoutItsMemoFileIsMadeAnew) {
  TTempDatabase db(2);
  const QString org = db.OrgFolder();
  PutRawRows(org + "ExpPack.dbf", {{{"UNIQLEV1", 1}, {"INFOYEAR", 2004}, {"PACKNUM", 3}, {"DOCTYPE", "ИН41"}}});
  // Without its DBT the pack table is remade, then filled from the single document row.
  ASSERT_TRUE(QFile::remove(org + "Packs.DBT"));

  TAutoCorrect fix(db.Box());
  ASSERT_TRUE(fix.Run(Only(&TRecoverOptions::checkPacks))) << db.Io().Texts("error").join('\n').toStdString();
  EXPECT_TRUE(fix.Report().packsRecreated);
  EXPECT_EQ(fix.Report().packsAdded, 1);
  EXPECT_TRUE(QFile::exists(org + "Packs.DBT"));
  EXPECT_EQ(PackRows(org + "Packs.DBF"), (QStringList{"1:2004/3/ИН41 docs=1 file="}));
  // The data module's table object works on the new file.
  TDbTable& packs = db.T("Dbf_Packs");
  ASSERT_TRUE(packs.IsOpen());
  packs.SetTag(QString());
  packs.First();
  EXPECT_EQ(packs.GetInt("PACKNUM"), 3);
}

TEST(AutoCorrectSteps, StepsOfUpperLayersAreReportedNotDoneWithoutTheirHooks) {
  TTempDatabase db(1);
  TAutoCorrect fix(db.Box());
  // Without hooks the run still succeeds and lists the three steps that need them as not done.
  ASSERT_TRUE(fix.Run(TRecoverOptions()));
  EXPECT_EQ(fix.Report().notDone,
            (QStringList{"Перегруппировать стаж СЗВ-К", "Корректировка данных о стаже СЗВ-К", "Проверить полноту данных"}));

  // With them plugged in, the completeness is recomputed for every person
  // and the work before registration of those who have such work.
  db.AddPersons(2);
  // Person 2 gets an employer row (key 1) and that employer gets a period, so only person 2 has
  // work before registration.
  PutRawRows(db.OrgFolder() + "ConvOrg.dbf", {{{"UNIQNUM", 1}, {"UNIQLEV1", 2}, {"ORGAN", "ЗАВОД"}}});
  PutRawRows(db.OrgFolder() + "convstg.dbf", {{{"UNIQNUM", 1}, {"UNIQLEV1", 1}}});
  QList<qint64> regrouped;
  int completeness = 0;
  TRecoverHooks hooks;
  // Expects both regroup and correct on, records each person it is called for, and reports a
  // change only for person 2.
  hooks.preRegistration = [&](qint64 person, bool regroup, bool correct) {
    EXPECT_TRUE(regroup && correct);
    regrouped << person;
    return person == 2;
  };
  // Counts its calls and reports a change only on the first; three calls mean one per person once
  // AddPersons(2) has raised the database to three.
  hooks.completeness = [&] { return ++completeness == 1; };
  TAutoCorrect withHooks(db.Box(), hooks);
  ASSERT_TRUE(withHooks.Run(TRecoverOptions()));
  EXPECT_TRUE(withHooks.Report().notDone.isEmpty());
  EXPECT_EQ(regrouped, QList<qint64>{2});
  EXPECT_EQ(completeness, 3);
  EXPECT_EQ(withHooks.Report().preRegistrationCorrected, 1);
  EXPECT_EQ(withHooks.Report().completenessChanged, 1);
}

}  // namespace
