// The main window's person list on an organisation of 50 000 persons:
// opening its model (order and marks of every row) and walking it row by
// row as a view scrolling through it would, beside a plain walk of a
// cursor over the same table reading the same fields. The ratio to the
// plain walk is the figure that counts.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <random>

#include "platform/dbf/dbf_table.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "storage/schema.h"
#include "ui/main/person_list_model.h"

namespace {

constexpr int kPersons = 50000;

const char* const kFam[] = {"ИВАНОВ", "ПЕТРОВ", "СИДОРОВ", "КУЗНЕЦОВ", "СМИРНОВ", "ПОПОВ", "ВАСИЛЬЕВ", "СОКОЛОВ",
                            "МИХАЙЛОВ", "НОВИКОВ", "ФЕДОРОВ", "МОРОЗОВ", "ВОЛКОВ", "АЛЕКСЕЕВ", "ЛЕБЕДЕВ"};
const char* const kName[] = {"ИВАН", "ПЕТР", "СЕРГЕЙ", "АНДРЕЙ", "ОЛЬГА", "ЕЛЕНА", "ТАТЬЯНА", "НАТАЛЬЯ"};

// A database whose organisation holds kPersons persons, a tenth of them
// unloaded in the year shown and half of them complete.
class TBigDatabase {
public:
  TBigDatabase() {
    const QString org = dir_.path() + "/Base/Org1/";
    QDir().mkpath(org);
    {
      Dbf::TDbfTable t;
      Dbf::TDbfTable::Create(org + "PersInf.dbf", TSchema::Get("Dbf_PersInfo").fields);
      t.Open(org + "PersInf.dbf", Dbf::TOpenMode::Exclusive);
      std::mt19937 r(7);
      for (int i = 0; i < kPersons; ++i) {
        t.Append();
        t.SetNumber("UNIQNUM", i + 1);
        t.SetString("FAM", QString::fromUtf8(kFam[r() % 15]) + QString::number(r() % 1000));
        t.SetString("NAME1", QString::fromUtf8(kName[r() % 8]));
        t.SetString("NAME2", QString::fromUtf8(kName[r() % 8]) + "ОВИЧ");
        t.SetString("PFNUM", QStringLiteral("%1").arg(100000000 + i, 11, 10, QLatin1Char('0')));
        t.SetDate("BIRTHDAY", QDate(1950 + int(r() % 50), 1 + int(r() % 12), 1 + int(r() % 28)));
        t.SetNumber("CLOCKNUM", r() % 100000);
        t.SetString("OFFICE", QStringLiteral("ОТДЕЛ %1").arg(r() % 40));
        if (i % 2) t.SetString("FULLINFSET", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
        t.Post();
      }
      Dbf::TDbfTable::Create(org + "ExpPack.dbf", TSchema::Get("Dbf_ExpPack").fields);
      Dbf::TDbfTable e;
      e.Open(org + "ExpPack.dbf", Dbf::TOpenMode::Exclusive);
      for (int i = 0; i < kPersons; i += 10) {
        e.Append();
        e.SetNumber("UNIQLEV1", i + 1);
        e.SetNumber("InfoYear", 2009);
        e.SetString("DOCTYPE", "ИН41");
        e.Post();
      }
    }
    TDataBoxOptions o;
    o.programFolder = dir_.path() + "/";
    o.programVersion = "1.0.0";
    o.baseFolder = dir_.path() + "/Base";
    o.firstOrganisation = [](TDataBox&, TDbTable& org) {
      org.SetString("VIEWNAME", "ОРГАНИЗАЦИЯ");
      org.SetString("WDIR", "Org1\\");
      return true;
    };
    box_ = std::make_unique<TDataBox>(io_);
    box_->Create(o);
    box_->SetWorkMode(5);
    box_->SetReportYear(2009);
  }
  TDataBox& Box() { return *box_; }

private:
  QTemporaryDir dir_;
  TSilentUserIo io_;
  std::unique_ptr<TDataBox> box_;
};

TBigDatabase& Db() {
  static TBigDatabase db;
  return db;
}

// Baseline: one cursor walks the table and reads what the list shows.
void BM_PlainCursorWalk(benchmark::State& state) {
  auto view = Db().Box().OpenSecondView("Dbf_PersInfo");
  for (auto _ : state) {
    qint64 sum = 0;
    for (view->First(); !view->Eof(); view->Next()) {
      sum += view->GetInt("UNIQNUM") + view->GetString("FAM").size() + view->GetString("NAME1").size() +
             view->GetString("NAME2").size() + view->GetString("PFNUM").size() +
             view->GetString("FULLINFSET").size() + view->GetDate("BIRTHDAY").day();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["persons"] = kPersons;
}
BENCHMARK(BM_PlainCursorWalk)->Unit(benchmark::kMillisecond);

// What showing the list costs: build the model and read the first screen.
void BM_OpenListModel(benchmark::State& state) {
  TPersonListModel model(Db().Box());
  for (auto _ : state) {
    model.Rebuild();
    qint64 sum = 0;
    for (int row = 0; row < 40; ++row)
      for (int col = 0; col < TPersonListModel::kColumns; ++col)
        sum += model.data(model.index(row, col), Qt::DisplayRole).toString().size();
    benchmark::DoNotOptimize(sum);
  }
  state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_OpenListModel)->Unit(benchmark::kMillisecond);

// The same in a year past the kept completeness marks: every row shown
// asks the check rules for its "НД" (the rows not shown ask nothing).
void BM_OpenListModelLateYear(benchmark::State& state) {
  Db().Box().SetReportYear(2012);
  TPersonListModel model(Db().Box());
  int incomplete = 0;
  for (auto _ : state) {
    model.Rebuild();
    qint64 sum = 0;
    incomplete = 0;
    for (int row = 0; row < 40; ++row)
      for (int col = 0; col < TPersonListModel::kColumns; ++col) {
        const QString text = model.data(model.index(row, col), Qt::DisplayRole).toString();
        sum += text.size();
        incomplete += text == QStringLiteral("НД");
      }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["rows"] = model.rowCount();
  state.counters["shown_incomplete"] = incomplete;  // the rules answered for the first screen
  Db().Box().SetReportYear(2009);
}
BENCHMARK(BM_OpenListModelLateYear)->Unit(benchmark::kMillisecond);

// Opening and scrolling through every row, every column and its colour.
void BM_OpenAndWalkListModel(benchmark::State& state) {
  TPersonListModel model(Db().Box());
  for (auto _ : state) {
    model.Rebuild();
    qint64 sum = 0;
    for (int row = 0; row < model.rowCount(); ++row)
      for (int col = 0; col < TPersonListModel::kColumns; ++col) {
        const QModelIndex i = model.index(row, col);
        sum += model.data(i, Qt::DisplayRole).toString().size();
        sum += model.data(i, Qt::ForegroundRole).isValid();
      }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_OpenAndWalkListModel)->Unit(benchmark::kMillisecond);

// Quick search by the surname tag on the opened list.
void BM_QuickSearch(benchmark::State& state) {
  TPersonListModel model(Db().Box());
  model.Rebuild();
  std::mt19937 r(3);
  for (auto _ : state) {
    const QString text = QString::fromUtf8(kFam[r() % 15]) + QString::number(r() % 1000);
    benchmark::DoNotOptimize(model.List().QuickSearch(text));
  }
}
BENCHMARK(BM_QuickSearch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
