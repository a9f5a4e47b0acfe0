// Maintenance on a 50 000-person organisation: reindexing every table of
// the database beside the engine's own build of the person table's tags
// and beside merely reading PersInf.dbf from end to end.
#include <benchmark/benchmark.h>

#include <QDate>
#include <map>
#include <memory>

#include "bench_database.h"
#include "platform/dbf/dbf_table.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "storage/db_maintenance.h"
#include "storage/schema.h"
#include "workspace/auto_correct_run.h"

namespace {

struct TBenchDb {
  TBenchBase base;
  TSilentUserIo io;

  TDataBoxOptions Options() const { return base.Options(); }
  QString Org() const { return base.dir.path() + "/Base/Org1/"; }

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

// The key and link repair alone: ten tables scanned, analysed and walked
// again, on a healthy base.
void BM_AutoCorrectStructure(benchmark::State& state) {
  TBenchDb& db = Db();
  TDataBox box(db.io);
  box.Create(db.Options());
  TRecoverOptions o;
  for (const TRecoverOption& r : RecoverOptionList()) o.*(r.flag) = false;
  o.checkDBStruct = true;
  for (auto _ : state) benchmark::DoNotOptimize(Workspace::RunAutoCorrect(box, o));
  box.Finish();
}
BENCHMARK(BM_AutoCorrectStructure)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Every option, as the window runs it by default. The first run (not
// measured) repairs what there is; the measured ones find the base sound,
// which is what an accountant's run mostly meets.
void BM_AutoCorrectAll(benchmark::State& state) {
  TBenchDb& db = Db();
  TDataBox box(db.io);
  box.Create(db.Options());
  Workspace::RunAutoCorrect(box, TRecoverOptions());
  for (auto _ : state) benchmark::DoNotOptimize(Workspace::RunAutoCorrect(box, TRecoverOptions()));
  box.Finish();
}
BENCHMARK(BM_AutoCorrectAll)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
