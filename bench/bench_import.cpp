// Import of persons from a foreign DBF table by field bindings, against
// the table engine's own time to read that table and write the same rows
// (a person, a contribution row and a work period per record) into an
// empty base of the same kind. The figure is the ratio.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <ctime>

#include "bench_database.h"
#include "bench_qt_main.h"
#include "import/binding_set.h"
#include "import/dbf_transfer.h"
#include "platform/dbf/dbf_table.h"
#include "storage/db_table.h"

namespace {

// Builds an 11-character number from nine zero-padded digits followed by "00". For i = 1 it gives
// "10000000100", so every record 1..n gets a distinct value of the same length.
QString PfNumber(int i) { return QStringLiteral("%1").arg(100000000 + i, 9, 10, QChar('0')) + "00"; }

// Spells i as four letters, least significant first, in base 27, the length of the alphabet
// string. i = 1 gives "БААА" and i = 28 gives "ББАА". Every value below 531441 gets its own
// suffix, so every surname in the table differs.
QString Letters(int i) {
  static const QString a = QStringLiteral("АБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЭЮЯ");
  QString s;
  for (int k = 0; k < 4; ++k, i /= int(a.size())) s += a[i % a.size()];
  return s;
}

// The table is created with its seven fields before it is opened exclusively and filled with n
// records.
void MakeForeign(const QString& path, int n) {
  using F = Dbf::TFieldDef;
  Dbf::TDbfTable::Create(path, {F::C("SNILS", 14), F::C("FIO", 60), F::D("BORN"), F::D("BEG"), F::D("FIN"),
                                F::N("SUMINS", 12, 2), F::C("ADDR", 80)});
  Dbf::TDbfTable t;
  t.Open(path, Dbf::TOpenMode::Exclusive);
  for (int i = 1; i <= n; ++i) {
    t.Append();
    t.SetString("SNILS", PfNumber(i));
    // The name always has three space-separated words, which both the baseline and the bindings
    // split into surname, first name and patronymic.
    t.SetString("FIO", QStringLiteral("ИВАНОВ%1 ПЁТР СЕРГЕЕВИЧ").arg(Letters(i)));
    // Days stay in 1..28, which is valid in every month; i = 1 gives 1951-02-02.
    t.SetDate("BORN", QDate(1950 + i % 50, 1 + i % 12, 1 + i % 28));
    t.SetDate("BEG", QDate(2004, 1, 1));
    t.SetDate("FIN", QDate(2004, 12, 31));
    // The amount goes in as text with two decimals, e.g. "1001.50" for i = 1.
    t.SetString("SUMINS", QString::number(1000 + i % 500) + ".50");
    // Four comma-separated parts (city, street, house, flat) match the four split fields. The
    // street part has a space but no comma, so the comma split keeps it whole; i = 1 gives
    // "ТВЕРЬ,СОВЕТСКАЯ УЛ,2,2".
    t.SetString("ADDR", QStringLiteral("ТВЕРЬ,СОВЕТСКАЯ УЛ,%1,%2").arg(1 + i % 90).arg(1 + i % 200));
    t.Post();
  }
}

class TQuietIo : public TSilentUserIo {};

// This thread's processor time, beside the wall clock: on a shared machine
// the wall clock also counts the other programs' turns.
double CpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  // Converts the thread's CPU clock to milliseconds: tv_sec 2 and tv_nsec 500000000 give 2500.
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// range(0) is the record count, and a nonzero range(1) turns on recomputing the completeness marks
// during the import. The foreign table is written once, before the loop, so neither figure
// includes it.
void BM_DbfImport(benchmark::State& state) {
  const int n = int(state.range(0));
  const bool marks = state.range(1) != 0;
  TQuietIo io;
  TBenchBase foreignDir;
  const QString foreignPath = foreignDir.dir.filePath("Spisok9.dbf");
  MakeForeign(foreignPath, n);
  // Each iteration overwrites these figures, so the counters report the last one; the
  // registrations fix one iteration.
  double plainMs = 0, importMs = 0, plainCpuMs = 0, importCpuMs = 0;
  int added = 0;
  for (auto _ : state) {
    // Baseline: read every foreign record and write its three rows.
    {
      // Each part writes into a fresh empty base of its own, so neither meets the other's rows.
      TBenchBase base;
      base.CreateEmpty(io);
      Dbf::TDbfTable src, pers, due, stage;
      QElapsedTimer t;
      t.start();
      const double cpu = CpuMs();
      src.Open(foreignPath, Dbf::TOpenMode::Shared, true);
      pers.Open(base.OrgFile("PersInf.dbf"));
      due.Open(base.OrgFile("PersDue.dbf"));
      stage.Open(base.OrgFile("Stage.dbf"));
      // The baseline numbers the persons itself from 1. It uses the same number as the link in the
      // contribution row and the period row.
      int key = 0;
      for (src.First(); !src.Eof(); src.Next()) {
        ++key;
        // value() yields an empty string for a missing part, so a name with fewer than three words
        // leaves the later fields blank rather than failing.
        const QStringList fio = src.GetString("FIO").split(' ');
        pers.Append();
        pers.SetNumber("UNIQNUM", key);
        pers.SetString("PFNUM", src.GetString("SNILS"));
        pers.SetString("FAM", fio.value(0));
        pers.SetString("NAME1", fio.value(1));
        pers.SetString("NAME2", fio.value(2));
        pers.SetDate("BIRTHDAY", src.GetDate("BORN"));
        const QStringList addr = src.GetString("ADDR").split(',');
        pers.SetString("CITY", addr.value(0));
        pers.SetString("STREET", addr.value(1));
        pers.SetString("HOUSE", addr.value(2));
        pers.SetString("FLAT", addr.value(3));
        pers.Post();
        due.Append();
        due.SetNumber("UNIQLEV1", key);
        due.SetNumber("InfoYear", 2004);
        due.SetString("INSURPART", src.GetString("SUMINS"));
        due.Post();
        stage.Append();
        stage.SetNumber("UNIQNUM", key);
        stage.SetNumber("UNIQLEV1", key);
        stage.SetNumber("InfoYear", 2004);
        stage.SetDate("PER_BEGIN", src.GetDate("BEG"));
        stage.SetDate("PER_END", src.GetDate("FIN"));
        stage.Post();
      }
      // Both timers stop right after the last record, before the tables go out of scope, so
      // whatever their destructors do is not counted.
      plainMs = double(t.nsecsElapsed()) / 1e6;
      plainCpuMs = CpuMs() - cpu;
    }
    // The import through the bindings.
    {
      TBenchBase base;
      base.CreateEmpty(io);
      // The base, the box and the bindings are all prepared before the timers start; only
      // RunImport is measured.
      TDataBox box(io);
      box.Create(base.Options());
      Dbf::TDbfTable foreign;
      foreign.Open(foreignPath, Dbf::TOpenMode::Shared, true);
      TBindingSet set;
      set.Setup(TBindingSet::TDirection::Import, "Spisok9", foreign.Fields());
      QString msg;
      // These five fields are copied one to one. Messages from AddOneToOne go into msg and are not
      // checked.
      for (auto [s, d] : {std::pair{"SNILS", "PFNUM"}, {"BORN", "BIRTHDAY"}, {"BEG", "PER_BEGIN"},
                          {"FIN", "PER_END"}, {"SUMINS", "INSURPART"}})
        set.AddOneToOne(set.SourceIndex(s), set.DestIndex(d), msg);
      // FIO is divided at spaces into three fields, the same split the baseline does by hand.
      set.AddOneToMany(set.SourceIndex("FIO"),
                       {set.SplitIndex("FAM"), set.SplitIndex("NAME1"), set.SplitIndex("NAME2")}, QLatin1Char(' '),
                       msg);
      // ADDR is divided at commas into four fields, as the baseline does.
      set.AddOneToMany(set.SourceIndex("ADDR"),
                       {set.SplitIndex("CITY"), set.SplitIndex("STREET"), set.SplitIndex("HOUSE"),
                        set.SplitIndex("FLAT")},
                       QLatin1Char(','), msg);
      TDbfTransfer transfer(box, foreign, foreignPath);
      transfer.SetUpdateCompleteness(marks);
      QElapsedTimer t;
      t.start();
      const double cpu = CpuMs();
      // The year 2004 matches the InfoYear the baseline writes.
      transfer.RunImport(set.Bindings(), 2004, false);
      importMs = double(t.nsecsElapsed()) / 1e6;
      importCpuMs = CpuMs() - cpu;
      // Read after the timers stop, like box.Finish, so neither enters the import figure.
      added = transfer.Report().personsAdded;
      box.Finish();
    }
  }
  state.counters["records"] = n;
  state.counters["persons_added"] = added;
  state.counters["engine_ms"] = plainMs;
  state.counters["import_ms"] = importMs;
  // A value above 1 means the import is slower than the engine's own read and write; 1200 ms
  // against 400 ms gives 3.
  state.counters["ratio"] = importMs / plainMs;
  state.counters["engine_cpu_ms"] = plainCpuMs;
  state.counters["import_cpu_ms"] = importCpuMs;
  // The same ratio on this thread's processor time. It leaves out other programs' turns, but also
  // any work done on other threads.
  state.counters["cpu_ratio"] = importCpuMs / plainCpuMs;
}

}  // namespace

// Arguments: records, completeness marks recomputed (1) or not (0).
BENCHMARK(BM_DbfImport)->Args({2000, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
// Each size runs with marks off and on, so the pair shows what recomputing the marks costs.
BENCHMARK(BM_DbfImport)->Args({2000, 1})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DbfImport)->Args({50000, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DbfImport)->Args({50000, 1})->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return RunBenchmarksWithQt(argc, argv); }
