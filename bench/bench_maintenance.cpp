// Maintenance on a 50 000-person organisation: reindexing every table of
// the database beside the engine's own build of the person table's tags
// and beside merely reading PersInf.dbf from end to end.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "platform/dbf/dbf_table.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "storage/db_maintenance.h"
#include "storage/schema.h"

namespace {

struct TBenchDb {
  QTemporaryDir dir;
  TSilentUserIo io;

  TDataBoxOptions Options() const {
    TDataBoxOptions o;
    o.programFolder = dir.path();
    o.programVersion = "1.0";
    o.firstOrganisation = [](TDataBox&, TDbTable& org) {
      org.SetString("VIEWNAME", "Bench");
      return true;
    };
    return o;
  }
  QString Org() const { return dir.path() + "/Base/Org1/"; }

  explicit TBenchDb(int n) {
    TDataBox box(io);
    box.Create(Options());
    box.SetReportYear(2005);
    TDbTable& p = box.Get("Dbf_PersInfo");
    TDbTable& due = box.Get("Dbf_PersDue");
    TDbTable& stage = box.Get("Dbf_Stage");
    box.SetBulk(true);
    for (int i = 1; i <= n; ++i) {
      p.Append();
      p.SetString("FAM", QStringLiteral("ФАМИЛИЯ%1").arg(i * 7919 % n));
      p.SetString("NAME1", QStringLiteral("ИМЯ%1").arg(i % 97));
      p.SetString("NAME2", QStringLiteral("ОТЧЕСТВО%1").arg(i % 89));
      p.SetString("PFNUM", QStringLiteral("%1").arg(i, 11, 10, QChar('0')));
      p.SetDate("BIRTHDAY", QDate(1950 + i % 50, 1 + i % 12, 1 + i % 28));
      const qint64 key = p.GetInt("UNIQNUM");
      p.Post();
      due.Append();
      due.SetNumber("UNIQLEV1", double(key));
      due.SetNumber("InfoYear", 2005);
      due.Post();
      stage.Append();
      stage.SetNumber("UNIQNUM", double(i));
      stage.SetNumber("UNIQLEV1", double(key));
      stage.SetNumber("InfoYear", 2005);
      stage.Post();
    }
    box.SetBulk(false);
    box.Finish();
  }
};

TBenchDb& Db() {
  static std::unique_ptr<TBenchDb> db = std::make_unique<TBenchDb>(50000);
  return *db;
}

void BM_ReadPersInf(benchmark::State& state) {
  TBenchDb& db = Db();
  for (auto _ : state) {
    Dbf::TDbfTable t;
    t.Open(db.Org() + "PersInf.dbf", Dbf::TOpenMode::Shared, true);
    qint64 sum = 0;
    for (t.First(); !t.Eof(); t.Next()) sum += t.GetInt("UNIQNUM");
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ReadPersInf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The engine's figure: every tag of PersInf.dbf built on an exclusive open.
void BM_BuildPersInfTags(benchmark::State& state) {
  TBenchDb& db = Db();
  const TTableDef& def = *TSchema::FindByFile("PersInf.dbf");
  for (auto _ : state) {
    Dbf::TDbfTable t;
    t.Open(db.Org() + "PersInf.dbf", Dbf::TOpenMode::Exclusive);
    t.CreateTags(def.tags);
  }
}
BENCHMARK(BM_BuildPersInfTags)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Every table of the database (35 tables, three of 50 000 rows) through
// the menu's loop.
void BM_ReindexDatabase(benchmark::State& state) {
  TBenchDb& db = Db();
  TDataBox box(db.io);
  box.Create(db.Options());
  TDbMaintenance m(box);
  for (auto _ : state) benchmark::DoNotOptimize(m.Reindex());
  box.Finish();
}
BENCHMARK(BM_ReindexDatabase)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
