// 1 000 edits through the person card (validation, the writes of the
// person and its year's row, the completeness mark recomputed through the
// check rules) on an organisation of 50 000 persons, beside 1 000 plain
// writes of one person field through the same table object. The ratio of
// the two is the figure that counts.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <memory>

#include "bench_database.h"
#include "bench_qt_main.h"
#include "person/person_card.h"
#include "platform/dbf/dbf_table.h"
#include "platform/user_io.h"
#include "storage/data_box.h"

namespace {

// A smaller organisation for a quick look: KVARIS_BENCH_PERSONS=2000.
const int kPersons = qEnvironmentVariableIsSet("KVARIS_BENCH_PERSONS") ? qEnvironmentVariableIntValue("KVARIS_BENCH_PERSONS") : 50000;
constexpr int kEdits = 1000;
constexpr int kYear = 2005;

// Insurance numbers with their check number, so that the edits pass.
QString PfNumber(int i) {
  const QString nine = QStringLiteral("%1").arg(100000000 + i, 9, 10, QChar('0'));
  int sum = 0;
  for (int k = 0; k < 9; ++k) sum += (nine[k].unicode() - '0') * (9 - k);
  return nine + QStringLiteral("%1").arg(sum % 101 % 100, 2, 10, QChar('0'));
}

// Says nothing, but keeps the first error: a benchmark of refused saves
// would measure nothing.
struct TBenchIo : TSilentUserIo {
  QString firstError;
  void Error(const QString& text) override {
    if (firstError.isEmpty()) firstError = text;
  }
};

// A surname ending that differs from person to person, in letters only.
QString Letters(int i) {
  static const QString abc = QStringLiteral("АБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЩЭЮЯ");
  QString s;
  for (; i > 0; i /= int(abc.size())) s += abc[i % abc.size()];
  return s;
}

struct TBenchDb : TBenchBase {
  TBenchIo io;
  std::unique_ptr<TDataBox> box;

  TBenchDb() {
    CreateEmpty(io);
    Dbf::TDbfTable pers, due;
    pers.Open(OrgFile("PersInf.dbf"));
    due.Open(OrgFile("PersDue.dbf"));
    for (int i = 1; i <= kPersons; ++i) {
      pers.Append();
      pers.SetNumber("UNIQNUM", i);
      pers.SetString("FAM", QStringLiteral("ИВАНОВ") + Letters(i));
      pers.SetString("NAME1", QStringLiteral("ПЁТР"));
      pers.SetString("PFNUM", PfNumber(i));
      pers.SetNumber("F_INDEX", 170000);
      pers.SetString("F_REGION", QStringLiteral("ТВЕРСКАЯ"));
      pers.SetString("F_CITY", QStringLiteral("ТВЕРЬ"));
      pers.Post();
      AppendDue(due, i, kYear);
      due.Post();
    }
    pers.Close();
    due.Close();
    box = std::make_unique<TDataBox>(io);
    box->Create(Options());
    box->SetWorkMode(5);
    box->SetReportYear(kYear);
  }
};

TBenchDb& Db() {
  static TBenchDb db;
  return db;
}

// Persons spread over the whole table.
quint32 Record(int k) { return quint32(1 + (qint64(k) * 49999) % kPersons); }

void BM_PersonEdits(benchmark::State& state) {
  TBenchDb& db = Db();
  TDbTable& pers = db.box->Get("Dbf_PersInfo");
  Person::TPersonCard card(*db.box);
  double plainMs = 0, cardMs = 0;
  int failed = 0;
  auto plain = [&](const QString& tag) {
    QElapsedTimer t;
    t.start();
    for (int k = 0; k < kEdits; ++k) {
      pers.GoTo(Record(k));
      pers.Edit();
      pers.SetString("OFFICE", tag + QString::number(k));
      pers.Post();
    }
    return double(t.nsecsElapsed()) / 1e6;
  };
  for (auto _ : state) {
    // The same records read once first, so that neither side pays for
    // bringing them into memory.
    for (int k = 0; k < kEdits; ++k) {
      pers.GoTo(Record(k));
      benchmark::DoNotOptimize(pers.GetString("FAM"));
    }
    const double before = plain(QStringLiteral("ЦЕХ "));
    QElapsedTimer t;
    t.start();
    for (int k = 0; k < kEdits; ++k) {
      pers.GoTo(Record(k));
      if (!card.Edit()) ++failed;
      card.SetField("OFFICE", QStringLiteral("ОТДЕЛ %1").arg(k));
      card.SetField("INSURPART", QString::number(2000 + k));
      if (!card.Save()) ++failed;
    }
    cardMs = double(t.nsecsElapsed()) / 1e6;
    // The baseline before and after, so that the order does not favour either.
    plainMs = (before + plain(QStringLiteral("УЧАСТОК "))) / 2;
  }
  state.counters["persons"] = kPersons;
  state.counters["plain_ms_per_write"] = plainMs / kEdits;
  state.counters["card_ms_per_edit"] = cardMs / kEdits;
  state.counters["ratio"] = cardMs / plainMs;
  state.counters["failed"] = failed;
  if (!db.io.firstError.isEmpty()) state.SetLabel(db.io.firstError.toStdString());
}

}  // namespace

BENCHMARK(BM_PersonEdits)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return RunBenchmarksWithQt(argc, argv); }
