// The completeness check of a whole organisation (what `kvaris-cli check`
// does) over a generated database, beside the bare cost of reading the
// same tables from start to end (the ratio is the figure that counts).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "bench_database.h"
#include "bench_qt_main.h"
#include "checks/completeness.h"
#include "checks/data_box_check_data.h"
#include "platform/dbf/dbf_table.h"
#include "platform/user_io.h"
#include "storage/data_box.h"

namespace {

constexpr int kPersons = 20000;
constexpr int kYear = 2005;

struct TBenchDb : TBenchBase {
  TSilentUserIo io;
  std::unique_ptr<TDataBox> box;

  TBenchDb() {
    CreateEmpty(io);
    // Rows written straight into the tables, with their indexes kept.
    Dbf::TDbfTable pers, due, stage;
    pers.Open(OrgFile("PersInf.dbf"));
    due.Open(OrgFile("PersDue.dbf"));
    stage.Open(OrgFile("Stage.dbf"));
    for (int i = 1; i <= kPersons; ++i) {
      AppendPerson(pers, i);
      pers.SetNumber("TDOC", 14);
      pers.SetString("DOCSERROM", "45");
      pers.SetString("DOCSERRUS", "01");
      pers.SetString("DOCNUM", QString::number(100000 + i));
      pers.SetString("DATEGIVE", "01.02.2003");
      pers.SetString("BIRTHDAY", "05.06.1970");
      pers.SetString("BREGION", QStringLiteral("ТВЕРСКАЯ"));
      if (i % 3) pers.SetString("DATEANKT", "10.01.2005");
      pers.SetNumber("F_INDEX", 170000);
      pers.SetString("F_REGION", QStringLiteral("ТВЕРСКАЯ"));
      pers.SetString("F_CITY", QStringLiteral("ТВЕРЬ"));
      pers.Post();
      AppendDue(due, i, kYear);
      due.Post();
      for (int k = 0; k < 2; ++k) {
        stage.Append();
        stage.SetNumber("UNIQNUM", 2 * i + k);
        stage.SetNumber("UNIQLEV1", i);
        stage.SetNumber("InfoYear", kYear);
        stage.SetString("PER_BEGIN", k ? "01.07.2005" : "01.01.2005");
        stage.SetString("STG_INFO3", k && i % 7 == 0 ? QStringLiteral("ДЕТИ") : QString());
        stage.Post();
      }
    }
    pers.Close();
    due.Close();
    stage.Close();
    box = std::make_unique<TDataBox>(io);
    box->Create(Options());
    box->SetReportYear(kYear);
  }
};

TBenchDb& Db() {
  static TBenchDb db;
  return db;
}

// Every person, the five work modes that have year 2005, as the command does.
void BM_CheckOrganisation(benchmark::State& state) {
  TBenchDb& db = Db();
  TDataBoxCheckData data(*db.box);
  TCompleteness comp(data, nullptr);
  TDbTable& pers = db.box->Get("Dbf_PersInfo");
  int complete = 0;
  for (auto _ : state) {
    complete = 0;
    const quint32 total = pers.RecordCount();
    for (quint32 rec = 1; rec <= total; ++rec) {
      pers.GoTo(rec);
      for (int mode : {1, 2, 3, 5, 6}) complete += comp.UpdateCompleteness(mode).complete;
    }
  }
  state.counters["persons"] = kPersons;
  state.counters["complete"] = complete;
}

// The whole-person recompute (every kind and year) that loading and import
// call, over the first 500 persons.
void BM_UpdateAllCompleteness500(benchmark::State& state) {
  TBenchDb& db = Db();
  TDataBoxCheckData data(*db.box);
  TCompleteness comp(data, nullptr);
  TDbTable& pers = db.box->Get("Dbf_PersInfo");
  for (auto _ : state)
    for (quint32 rec = 1; rec <= 500; ++rec) {
      pers.GoTo(rec);
      comp.UpdateAllCompleteness();
    }
}

// Reading the same tables from start to end, every field of every row.
void BM_ReadSameTables(benchmark::State& state) {
  TBenchDb& db = Db();
  qint64 chars = 0;
  for (auto _ : state) {
    chars = 0;
    for (const char* name : {"PersInf.dbf", "PersDue.dbf", "Stage.dbf"}) {
      Dbf::TDbfTable t;
      t.Open(db.OrgFile(name), Dbf::TOpenMode::Shared, true);
      t.SetTag(QString());
      for (t.First(); !t.Eof(); t.Next())
        for (int f = 0; f < t.FieldCount(); ++f) chars += t.GetString(f).size();
    }
  }
  benchmark::DoNotOptimize(chars);
}

}  // namespace

BENCHMARK(BM_ReadSameTables)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CheckOrganisation)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpdateAllCompleteness500)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) { return RunBenchmarksWithQt(argc, argv); }
