// The storage jobs a user waits for, on a generated organisation: opening
// the database at start-up, walking the persons with their child tables
// following, and handing out keys. Each is set beside the time to merely
// read PersInf.dbf from end to end.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include "platform/dbf/dbf_table.h"
#include "platform/user_io.h"
#include "storage/data_box.h"

namespace {

// Builds an organisation of n persons once, each with one PersDue row for 2005; the benchmarks
// then open their own data boxes on it through Options().
struct TBenchDb {
  QTemporaryDir dir;
  TSilentUserIo io;
  int persons = 0;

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
  QString PersInf() const { return dir.path() + "/Base/Org1/PersInf.dbf"; }

  explicit TBenchDb(int n) : persons(n) {
    TDataBox box(io);
    box.Create(Options());
    box.SetReportYear(2005);
    TDbTable& p = box.Get("Dbf_PersInfo");
    TDbTable& due = box.Get("Dbf_PersDue");
    box.SetBulk(true);  // no re-ranging while filling
    for (int i = 1; i <= n; ++i) {
      p.Append();
      // Since 7919 shares no factor with 5000 or 50000, i*7919 % n gives each surname number from
      // 0 to n-1 once, out of record order; for n=5000, persons 1 and 2 get 2919 and 838.
      p.SetString("FAM", QStringLiteral("ФАМИЛИЯ%1").arg(i * 7919 % n));
      p.SetString("NAME1", QStringLiteral("ИМЯ%1").arg(i % 97));
      p.SetString("NAME2", QStringLiteral("ОТЧЕСТВО%1").arg(i % 89));
      p.SetString("PFNUM", QStringLiteral("%1").arg(i, 11, 10, QChar('0')));
      p.SetDate("BIRTHDAY", QDate(1950 + i % 50, 1 + i % 12, 1 + i % 28));
      // UNIQNUM is never set here; the value it holds after Append links the PersDue row to this
      // person.
      const qint64 key = p.GetInt("UNIQNUM");
      p.Post();
      due.Append();
      due.SetNumber("UNIQLEV1", double(key));
      due.SetNumber("InfoYear", 2005);
      due.Post();
    }
    box.SetBulk(false);
    box.Finish();
  }
};

// One database per size, built on first use and kept for the whole run, so the benchmarks sharing
// a size do not pay for building it again.
TBenchDb& Db(int n) {
  static std::map<int, std::unique_ptr<TBenchDb>> dbs;
  auto& d = dbs[n];
  if (!d) d = std::make_unique<TBenchDb>(n);
  return *d;
}

void BM_ReadPersInf(benchmark::State& state) {
  TBenchDb& db = Db(int(state.range(0)));
  for (auto _ : state) {
    Dbf::TDbfTable t;
    // Reads the file directly, without the data box, as the baseline for the other jobs.
    t.Open(db.PersInf(), Dbf::TOpenMode::Shared, true);
    qint64 sum = 0;
    for (t.First(); !t.Eof(); t.Next()) sum += t.GetInt("UNIQNUM");
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_OpenDatabase(benchmark::State& state) {
  TBenchDb& db = Db(int(state.range(0)));
  for (auto _ : state) {
    TDataBox box(db.io);
    box.Create(db.Options());
    box.Finish();
  }
}

void BM_WalkPersonsWithChildren(benchmark::State& state) {
  TBenchDb& db = Db(int(state.range(0)));
  TDataBox box(db.io);
  box.Create(db.Options());
  box.SetReportYear(2005);
  TDbTable& p = box.Get("Dbf_PersInfo");
  TDbTable& due = box.Get("Dbf_PersDue");
  for (auto _ : state) {
    qint64 rows = 0;
    // The PersDue table follows the current person, so a nonzero RecNo means the child row was
    // found; with one row per person here, rows should equal the person count.
    for (p.First(); !p.Eof(); p.Next()) rows += due.RecNo() != 0;
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  box.Finish();
}

void BM_GenerateKey(benchmark::State& state) {
  TBenchDb& db = Db(int(state.range(0)));
  TDataBox box(db.io);
  box.Create(db.Options());
  for (auto _ : state) {
    qint64 key = 0;
    // SkipWithError only marks the run as failed; the loop goes on.
    if (!box.DBSet().GenerateKey(TDBSet::kStage, key)) state.SkipWithError("no key");
    benchmark::DoNotOptimize(key);
  }
  box.Finish();
}

}  // namespace

// The generated databases hold 5 000 and 50 000 persons; key generation uses only the smaller one.
BENCHMARK(BM_ReadPersInf)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDatabase)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkPersonsWithChildren)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateKey)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
