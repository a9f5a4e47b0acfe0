// The person filter on an organisation of 50 000 persons: filtering by
// conditions (the walk, the keys of Filter.nsx, the table put in the
// filter's order) and showing the list, and the search by surname and by
// clock number, beside a plain walk of a cursor over the same table
// reading the same fields. The ratios to the plain walk are the figures
// that count.
#include <benchmark/benchmark.h>

#include <QDate>
#include <memory>
#include <random>

#include "bench_database.h"
#include "platform/dbf/dbf_table.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "workspace/filter_spec.h"
#include "workspace/person_filter.h"
#include "workspace/person_list.h"
#include "workspace/person_search.h"

namespace {

constexpr int kPersons = 50000;
constexpr int kYear = 2009;

const char* const kFam[] = {"ИВАНОВ", "ПЕТРОВ", "СИДОРОВ", "КУЗНЕЦОВ", "СМИРНОВ", "ПОПОВ", "ВАСИЛЬЕВ", "СОКОЛОВ"};

// Persons in 40 departments, half complete, a tenth unloaded, each with a
// contributions row of the year in one of two categories.
class TFilterBase {
public:
  TFilterBase() {
    base_.CreateEmpty(io_);
    {
      Dbf::TDbfTable p, e, d;
      p.Open(base_.OrgFile("PersInf.dbf"), Dbf::TOpenMode::Exclusive);
      e.Open(base_.OrgFile("ExpPack.dbf"), Dbf::TOpenMode::Exclusive);
      d.Open(base_.OrgFile("PersDue.dbf"), Dbf::TOpenMode::Exclusive);
      std::mt19937 r(7);
      for (int i = 0; i < kPersons; ++i) {
        p.Append();
        p.SetNumber("UNIQNUM", i + 1);
        p.SetString("FAM", QString::fromUtf8(kFam[r() % 8]) + QString::number(r() % 5000));
        p.SetString("NAME1", "ИВАН");
        p.SetString("PFNUM", QStringLiteral("%1").arg(100000000 + i, 11, 10, QLatin1Char('0')));
        p.SetNumber("CLOCKNUM", i * 2 + 1);
        p.SetString("OFFICE", QStringLiteral("ОТДЕЛ %1").arg(r() % 40));
        if (i % 2) p.SetString("FULLINFSET", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
        p.Post();
        d.Append();
        d.SetNumber("UNIQLEV1", i + 1);
        d.SetNumber("InfoYear", kYear);
        d.SetString("CATCODE", i % 3 ? "НР" : "ВЖНР");
        d.Post();
        if (i % 10 == 0) {
          e.Append();
          e.SetNumber("UNIQLEV1", i + 1);
          e.SetNumber("InfoYear", kYear);
          e.SetString("DOCTYPE", "ИН41");
          e.SetNumber("PACKNUM", 1 + i % 30);
          e.Post();
        }
      }
    }
    box_ = std::make_unique<TDataBox>(io_);
    box_->Create(base_.Options());
    box_->SetWorkMode(5);
    box_->SetReportYear(kYear);
  }
  TDataBox& Box() { return *box_; }

private:
  TBenchBase base_;
  TSilentUserIo io_;
  std::unique_ptr<TDataBox> box_;
};

TFilterBase& Db() {
  static TFilterBase db;
  return db;
}

// Baseline: one cursor walks the table reading what the filter reads.
void BM_PlainCursorWalk(benchmark::State& state) {
  auto view = Db().Box().OpenSecondView("Dbf_PersInfo");
  for (auto _ : state) {
    qint64 sum = 0;
    for (view->First(); !view->Eof(); view->Next())
      sum += view->GetInt("UNIQNUM") + view->GetString("FAM").size() + view->GetString("OFFICE").size() +
             view->GetString("FULLINFSET").size();
    benchmark::DoNotOptimize(sum);
  }
  state.counters["persons"] = kPersons;
}
BENCHMARK(BM_PlainCursorWalk)->Unit(benchmark::kMillisecond);

// "Установить": conditions over the person row and two child tables, the
// accepted persons' keys written to Filter.nsx, then the list rebuilt.
void FilterAndShow(benchmark::State& state, const char* spec) {
  const Workspace::TFilterConditions c = Workspace::ParseFilterSpec(QString::fromUtf8(spec));
  int accepted = 0;
  for (auto _ : state) {
    accepted = Workspace::TPersonFilter(Db().Box()).ApplyConditions(c).accepted;
    Workspace::TPersonList list(Db().Box());
    list.Rebuild();
    qint64 sum = 0;
    for (int row = 0; row < 40 && row < list.Count(); ++row) sum += list.Row(row).fio.size();
    benchmark::DoNotOptimize(sum);
  }
  state.counters["accepted"] = accepted;
}
void BM_FilterHalfAndShowList(benchmark::State& state) { FilterAndShow(state, "full=yes"); }
BENCHMARK(BM_FilterHalfAndShowList)->Unit(benchmark::kMillisecond);
void BM_FilterThreeConditionsAndShowList(benchmark::State& state) {
  FilterAndShow(state, "logic=or;office=ОТДЕЛ 7;unload=yes;packs=3-9;cat=ВЖНР");
}
BENCHMARK(BM_FilterThreeConditionsAndShowList)->Unit(benchmark::kMillisecond);

// The search: one seek on the tag of the field and the step to a person
// the list shows.
void BM_FindSurname(benchmark::State& state) {
  std::mt19937 r(3);
  for (auto _ : state) {
    Workspace::TFindRequest q;
    q.surname = QString::fromUtf8(kFam[r() % 8]) + QString::number(r() % 5000);
    benchmark::DoNotOptimize(Workspace::FindPerson(Db().Box(), q).recNo);
  }
}
BENCHMARK(BM_FindSurname)->Unit(benchmark::kMillisecond);

void BM_FindClockNumber(benchmark::State& state) {
  std::mt19937 r(5);
  for (auto _ : state) {
    Workspace::TFindRequest q;
    q.clockNum = QString::number(r() % (2 * kPersons));
    benchmark::DoNotOptimize(Workspace::FindPerson(Db().Box(), q).recNo);
  }
}
BENCHMARK(BM_FindClockNumber)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
