#pragma once
// The generated databases of the benchmarks: a new base with one
// organisation, whose tables a benchmark then fills directly.
#include <QDate>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include "platform/dbf/dbf_table.h"
#include "platform/user_io.h"
#include "storage/data_box.h"

struct TBenchBase {
  QTemporaryDir dir;
  QString regNum;  // the organisation's registration number, when one is needed

  TDataBoxOptions Options() const {
    TDataBoxOptions o;
    o.programFolder = dir.path();
    o.programVersion = QStringLiteral("1.0.0.1");
    o.baseFolder = dir.filePath(QStringLiteral("Base"));
    o.firstOrganisation = [regNum = regNum](TDataBox&, TDbTable& org) {
      org.SetString("VIEWNAME", QStringLiteral("ТЕСТ"));
      if (!regNum.isEmpty()) org.SetString("REGNUM", regNum);
      return true;
    };
    return o;
  }

  QString OrgFile(const char* name) const {
    return QDir(dir.filePath("Base/Org1")).filePath(QString::fromLatin1(name));
  }

  // Creates the base with its organisation and closes it again.
  void CreateEmpty(TUserIo& io) const {
    TDataBox first(io);
    first.Create(Options());
    first.Finish();
  }

  // Generated person i, appended and not yet posted: its key, names,
  // insurance number and sex.
  static void AppendPerson(Dbf::TDbfTable& pers, int i) {
    pers.Append();
    pers.SetNumber("UNIQNUM", i);
    pers.SetString("FAM", QStringLiteral("ИВАНОВ%1").arg(i % 977));
    pers.SetString("NAME1", QStringLiteral("ПЁТР"));
    pers.SetString("PFNUM", QString::number(10000000000LL + i));
    pers.SetString("SEX", QStringLiteral("М"));
  }
  // Person i's contribution row of the year, appended and not yet posted.
  static void AppendDue(Dbf::TDbfTable& due, int i, int year) {
    due.Append();
    due.SetNumber("UNIQLEV1", i);
    due.SetNumber("InfoYear", year);
    due.SetString("CATCODE", QStringLiteral("НР"));
    due.SetNumber("INFOTYPE", 1);
    due.SetNumber("INSURPART", 1000 + i % 500);
  }

  // The forming benchmarks' organisation, written straight into its tables:
  // persons with a contribution row of the year and one to five periods.
  void FillSzv4Persons(int persons, int year) const {
    Dbf::TDbfTable pers, due, stage;
    pers.Open(OrgFile("PersInf.dbf"));
    due.Open(OrgFile("PersDue.dbf"));
    stage.Open(OrgFile("Stage.dbf"));
    qint64 stageKey = 0;
    for (int i = 1; i <= persons; ++i) {
      AppendPerson(pers, i);
      pers.SetString("BIRTHDAY", "05.06.1970");
      pers.Post();
      AppendDue(due, i, year);
      due.SetNumber("ACCUMPART", 300 + i % 100);
      due.Post();
      const int periods = 1 + i % 5;
      for (int k = 0; k < periods; ++k) {
        stage.Append();
        stage.SetNumber("UNIQNUM", double(++stageKey));
        stage.SetNumber("UNIQLEV1", i);
        stage.SetNumber("InfoYear", year);
        stage.SetDate("PER_BEGIN", QDate(year, 1 + 2 * k, 1));
        stage.SetDate("PER_END", QDate(year, 2 + 2 * k, 28));
        stage.Post();
      }
    }
  }
};

// KVARIS_BENCH_PERSONS sets a large organisation's size (50 000 by default).
inline int BenchPersons() {
  const int n = qEnvironmentVariableIntValue("KVARIS_BENCH_PERSONS");
  return n > 0 ? n : 50000;
}
