// Stage totals of a whole organisation: for every person the work periods
// of the year are read and totalled. The figure that counts is the ratio
// of that to merely reading the same period rows, measured in the same run.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>

#include "dues/stage_store.h"
#include "platform/user_io.h"
#include "stage/stage_totals.h"
#include "storage/data_box.h"

namespace {

constexpr int kYear = 2005;

struct TBenchDb {
  QTemporaryDir dir;
  TSilentUserIo io;
  TDataBox box{io};
  int persons = 0;

  explicit TBenchDb(int n) : persons(n) {
    TDataBoxOptions o;
    o.programFolder = dir.path();
    o.programVersion = "1.0";
    o.firstOrganisation = [](TDataBox&, TDbTable& org) {
      org.SetString("VIEWNAME", "Bench");
      return true;
    };
    box.Create(o);
    box.SetReportYear(kYear);
    box.SetBulk(true);
    TDbTable& stage = box.Get("Dbf_Stage");
    qint64 key = 0;
    for (int p = 1; p <= n; ++p) {
      const int periods = 2 + p % 4;  // 2 to 5
      for (int k = 0; k < periods; ++k) {
        // Periods of about two months with a gap now and then.
        const QDate begin(kYear, 1 + k * 2, 1 + (p + k) % 3);
        const QDate end = begin.addDays(50 + (p * 7 + k) % 10);
        stage.Append();
        stage.SetNumber("UNIQNUM", double(++key));
        stage.SetNumber("UNIQLEV1", double(p));
        stage.SetNumber("InfoYear", kYear);
        stage.SetDate("PER_BEGIN", begin);
        stage.SetDate("PER_END", end);
        if (k % 2) stage.SetString("TER_COND", "РКС");
        if (k == 1) stage.SetString("SPEC_COND", "27-1");
        stage.Post();
      }
    }
    box.SetBulk(false);
  }
};

// One run of both passes, so that the ratio is taken on the same machine
// state: first the rows only, then the rows with their totals.
void BM_StageTotalsAgainstReading(benchmark::State& state) {
  static TBenchDb db(int(state.range(0)));
  const TStageCalcOptions options = StageStore::CalcOptions(db.box, 5);
  // Each pass runs twice, alternating, and the faster run of each counts,
  // so that neither gains from the other's warmed caches.
  double readSec = 1e9, totalSec = 1e9;
  for (auto _ : state) {
    using clock = std::chrono::steady_clock;
    for (int round = 0; round < 2; ++round) {
      auto t0 = clock::now();
      size_t rows = 0;
      for (int p = 1; p <= db.persons; ++p) rows += StageStore::Load(db.box, p, kYear, 5).size();
      auto t1 = clock::now();
      qint64 sum = 0;
      for (int p = 1; p <= db.persons; ++p) {
        const TStageTotals t = StageCalc::Compute(StageStore::Load(db.box, p, kYear, 5), options);
        sum += t.total + qint64(t.ter.size() + t.spec.size());
      }
      auto t2 = clock::now();
      benchmark::DoNotOptimize(rows);
      benchmark::DoNotOptimize(sum);
      readSec = std::min(readSec, std::chrono::duration<double>(t1 - t0).count());
      totalSec = std::min(totalSec, std::chrono::duration<double>(t2 - t1).count());
    }
  }
  state.counters["read_s"] = readSec;
  state.counters["totals_s"] = totalSec;
  state.counters["ratio"] = totalSec / readSec;
}

// The totals alone over rows already in memory, per person.
void BM_TotalsOfOnePerson(benchmark::State& state) {
  static TBenchDb db(100);
  const auto rows = StageStore::Load(db.box, 5, kYear, 5);
  for (auto _ : state) benchmark::DoNotOptimize(StageCalc::Compute(rows, {2, true}).total);
}

}  // namespace

BENCHMARK(BM_StageTotalsAgainstReading)->Arg(50000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TotalsOfOnePerson)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
