// The table engine on a generated table shaped like PersInf.dbf (its 69
// fields and 20 tags) with 50 000 persons: appending, building the tags,
// opening with the index file, random seeks on "FIO", walking in tag
// order, and a full scan set beside the time to merely read the file's
// bytes.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <random>

#include "platform/dbf/dbf_table.h"
#include "storage/schema.h"

namespace {

constexpr int kPersons = 50000;

// The generator picks from these lists: 30 surnames, 16 first names, 8 cities and 8 streets, which
// bounds how many distinct values those fields hold.
const char* const kFam[] = {"Иванов", "Петров", "Сидоров", "Кузнецов", "Смирнов", "Попов", "Васильев", "Соколов",
                            "Михайлов", "Новиков", "Фёдоров", "Морозов", "Волков", "Алексеев", "Лебедев",
                            "Семёнов", "Егоров", "Павлов", "Козлов", "Степанов", "Николаев", "Орлов", "Андреев",
                            "Макаров", "Никитин", "Захаров", "Зайцев", "Соловьёв", "Борисов", "Яковлев"};
const char* const kName[] = {"Иван", "Пётр", "Сергей", "Андрей", "Алексей", "Дмитрий", "Михаил", "Николай",
                             "Ольга", "Елена", "Татьяна", "Наталья", "Ирина", "Светлана", "Юлия", "Анна"};
const char* const kCity[] = {"МОСКВА", "САНКТ-ПЕТЕРБУРГ", "КАЗАНЬ", "ТВЕРЬ", "ТУЛА", "КАЛУГА", "РЯЗАНЬ", "ОРЁЛ"};
const char* const kStreet[] = {"ЛЕНИНА", "МИРА", "САДОВАЯ", "ШКОЛЬНАЯ", "ЛЕСНАЯ", "СОВЕТСКАЯ", "НОВАЯ", "ЦЕНТРАЛЬНАЯ"};

// N is the array's own size, so r() % N always stays inside the list; the UTF-8 source literals
// are decoded with fromUtf8.
template <size_t N>
QString Pick(std::mt19937& r, const char* const (&list)[N]) {
  return QString::fromUtf8(list[r() % N]);
}

// The field and tag definitions of the person table from the schema, so every benchmark runs on
// its real layout.
const TTableDef& PersInfDef() { return TSchema::Get(QStringLiteral("Dbf_PersInfo")); }

// Appends count posted records numbered from from; the generator is seeded with 12345 + from, so
// the same range always gets the same data.
void AddPersons(Dbf::TDbfTable& t, int from, int count) {
  std::mt19937 r(12345 + from);
  for (int i = from; i < from + count; ++i) {
    t.Append();
    t.SetNumber("UNIQNUM", i + 1);
    // Multiplying by 7919 scatters the numbers: i = 1 gives 7919, i = 13 gives 102947 % 100000 =
    // 2947.
    t.SetNumber("CLOCKNUM", (i * 7919) % 100000);
    // An extra letter is appended only when r() % 3 is 0, about one record in three.
    t.SetString("FAM", Pick(r, kFam) + (r() % 3 ? QString() : QStringLiteral("а")));
    t.SetString("NAME1", Pick(r, kName));
    t.SetString("NAME2", Pick(r, kName) + QStringLiteral("ович"));
    // An eleven-digit, zero-padded number: i = 5 gives 00100000005.
    t.SetString("PFNUM", QStringLiteral("%1").arg(100000000 + i, 11, 10, QLatin1Char('0')));
    // The day is capped at 28 so every month yields a valid date.
    t.SetDate("BIRTHDAY", QDate(1940 + int(r() % 60), 1 + int(r() % 12), 1 + int(r() % 28)));
    t.SetString("SEX", r() % 2 ? QStringLiteral("М") : QStringLiteral("Ж"));
    t.SetString("OFFICE", QStringLiteral("Отдел %1").arg(r() % 40));
    t.SetString("BREGION", Pick(r, kCity));
    t.SetString("CITY", Pick(r, kCity));
    t.SetString("STREET", Pick(r, kStreet));
    t.SetString("HOUSE", QString::number(1 + r() % 120));
    t.SetString("FLAT", QString::number(1 + r() % 300));
    t.SetString("F_CITY", Pick(r, kCity));
    t.SetString("F_STREET", Pick(r, kStreet));
    t.SetString("WHOGIVE", QStringLiteral("ОВД района %1").arg(r() % 500));
    t.SetNumber("TDOC", 14);
    t.SetString("DOCNUM", QString::number(100000 + r() % 900000));
    t.SetDate("DATEANKT", QDate(2004, 1 + int(r() % 12), 1 + int(r() % 28)));
    t.Post();
  }
}

// A new, empty PersInf.dbf in dir, opened in t; returns its path.
QString CreatePersInf(const QTemporaryDir& dir, Dbf::TDbfTable& t, Dbf::TOpenMode mode = Dbf::TOpenMode::Shared) {
  // Create writes an empty file with the schema's fields, and Open then opens it in the mode asked
  // for, shared by default.
  const QString path = dir.filePath(QStringLiteral("PersInf.dbf"));
  Dbf::TDbfTable::Create(path, PersInfDef().fields);
  t.Open(path, mode);
  return path;
}

// One table for all read benchmarks, built once.
struct TShared {
  QTemporaryDir dir;
  QString path;
  // Opened exclusively, filled with every person, then all tags built in one pass after the data,
  // unlike BM_AppendIndexed5000, which keeps them during appends.
  TShared() {
    Dbf::TDbfTable t;
    path = CreatePersInf(dir, t, Dbf::TOpenMode::Exclusive);
    AddPersons(t, 0, kPersons);
    t.CreateTags(PersInfDef().tags);
  }
};
// A function-local static, so the table is built on the first read benchmark's use and kept, with
// its temporary folder, to the end of the program.
TShared& Shared() {
  static TShared s;
  return s;
}

// Each iteration writes a fresh table in a new temporary folder with no tags created, so only
// appending is timed.
void BM_AppendAll(benchmark::State& state) {
  for (auto _ : state) {
    QTemporaryDir dir;
    Dbf::TDbfTable t;
    CreatePersInf(dir, t);
    AddPersons(t, 0, kPersons);
  }
  state.counters["records"] = kPersons;
}
BENCHMARK(BM_AppendAll)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Appending with all 20 tags kept up to date on every post.
void BM_AppendIndexed5000(benchmark::State& state) {
  // Tags are created on the empty table before appending, so every one of the 5000 posts updates
  // them.
  for (auto _ : state) {
    QTemporaryDir dir;
    Dbf::TDbfTable t;
    CreatePersInf(dir, t);
    t.CreateTags(PersInfDef().tags);
    AddPersons(t, 0, 5000);
  }
}
BENCHMARK(BM_AppendIndexed5000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_BuildAllTags(benchmark::State& state) {
  const QString path = Shared().path;
  for (auto _ : state) {
    // Removing the previous copy's files and copying the table happen with the timer paused, so
    // only CreateTags is measured.
    state.PauseTiming();
    QFile::remove(Shared().dir.filePath(QStringLiteral("Copy.nsx")));
    QFile::remove(Shared().dir.filePath(QStringLiteral("Copy.dbf")));
    // QFile::copy does not overwrite an existing file, which is why Copy.dbf is removed first.
    QFile::copy(path, Shared().dir.filePath(QStringLiteral("Copy.dbf")));
    Dbf::TDbfTable t;
    t.Open(Shared().dir.filePath(QStringLiteral("Copy.dbf")), Dbf::TOpenMode::Exclusive);
    state.ResumeTiming();
    t.CreateTags(PersInfDef().tags);
  }
  state.counters["tags"] = PersInfDef().tags.size();
}
BENCHMARK(BM_BuildAllTags)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_OpenWithIndex(benchmark::State& state) {
  const QString path = Shared().path;
  for (auto _ : state) {
    Dbf::TDbfTable t;
    t.Open(path);
    // The open must pick up the index file built in TShared; otherwise the run is marked failed
    // instead of timing a plain open.
    if (!t.HasProductionIndex()) state.SkipWithError("index not used");
    t.SetTag(QStringLiteral("FIO"));
  }
}
BENCHMARK(BM_OpenWithIndex)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_SeekFio50k(benchmark::State& state) {
  Dbf::TDbfTable t;
  t.Open(Shared().path);
  t.SetTag(QStringLiteral("FIO"));
  // The keys of random persons, gathered beforehand.
  std::mt19937 r(7);
  // Keys are the raw FAM, NAME1 and NAME2 bytes followed by the birth date as dd.MM.yyyy, gathered
  // before the timed loop so only Seek is measured.
  QList<QByteArray> keys;
  for (int i = 0; i < kPersons; ++i) {
    t.GoTo(1 + r() % kPersons);
    keys << t.GetRaw("FAM") + t.GetRaw("NAME1") + t.GetRaw("NAME2") +
                t.GetDate("BIRTHDAY").toString(QStringLiteral("dd.MM.yyyy")).toLatin1();
  }
  int found = 0;
  for (auto _ : state)
    for (const QByteArray& k : keys) found += t.Seek(k) ? 1 : 0;
  // Every key comes from an existing record, so every seek must hit: 50 000 per iteration, 150 000
  // over the three iterations.
  if (found != kPersons * int(state.iterations())) state.SkipWithError("a seek missed");
  state.counters["seeks"] = kPersons;
}
BENCHMARK(BM_SeekFio50k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_WalkFioOrder(benchmark::State& state) {
  Dbf::TDbfTable t;
  t.Open(Shared().path);
  t.SetTag(QStringLiteral("FIO"));
  qint64 n = 0;
  for (auto _ : state)
    for (t.First(); !t.Eof(); t.Next()) n += t.RecNo() > 0;
  if (n != qint64(kPersons) * state.iterations()) state.SkipWithError("walk missed records");
}
BENCHMARK(BM_WalkFioOrder)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The full scan: every record in physical order, one field read from each.
void BM_FullScan(benchmark::State& state) {
  Dbf::TDbfTable t;
  t.Open(Shared().path);
  // The field index is looked up once outside the loop, so each record is read by number without a
  // name lookup.
  const int fam = t.FieldIndex(QStringLiteral("UNIQNUM"));
  double sum = 0;
  for (auto _ : state)
    for (t.First(); !t.Eof(); t.Next()) sum += t.GetNumber(fam);
  benchmark::DoNotOptimize(sum);
  // Bytes processed is the file's size per iteration, so the rate lines up with BM_ReadFileBytes.
  state.SetBytesProcessed(QFile(Shared().path).size() * state.iterations());
}
BENCHMARK(BM_FullScan)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The yardstick: reading the same file's bytes from end to end.
void BM_ReadFileBytes(benchmark::State& state) {
  qint64 total = 0;
  for (auto _ : state) {
    QFile f(Shared().path);
    f.open(QIODevice::ReadOnly);
    // A 64 KiB buffer reused for every read; the loop stops when read returns 0 at the end of the
    // file or -1 on an error.
    QByteArray buf(64 * 1024, Qt::Uninitialized);
    qint64 n;
    while ((n = f.read(buf.data(), buf.size())) > 0) total += n;
  }
  benchmark::DoNotOptimize(total);
  // total is not reset between iterations, so it already holds the bytes of all of them.
  state.SetBytesProcessed(total);
}
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
