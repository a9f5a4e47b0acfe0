// Writing and reading a text pack file of SZV-4-1 documents with two work
// periods each, beside the bare cost of reading the same file's lines (the
// ratio is the figure that counts). A pack holds at most a few hundred
// documents; 5000 make the figures steady.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "exchange/text/pack_file.h"

namespace {

// Sets the documents written per pack, the count the reader must find, and the items per
// iteration.
constexpr int kDocuments = 5000;

TRecord Document(int i) {
  TRecord d(RecType::IN41);
  // For i = 0 this gives "10000000000", eleven digits; each document gets its own number.
  d.SetStr(In41::InsNum, QStringLiteral("%1").arg(10000000000LL + i));
  d.SetStr(In41::Surname, QStringLiteral("КОНСТАНТИНОПОЛЬСКИЙ"));
  d.SetStr(In41::FirstName, QStringLiteral("АЛЕКСАНДР"));
  d.SetStr(In41::Patronymic, QStringLiteral("ВЛАДИМИРОВИЧ"));
  d.SetInt(In41::Year, 2004);
  TAddressBlock& a = d.Address(In41::Address);
  a.index = 123456;
  a.region = QStringLiteral("МОСКОВСКАЯ");
  a.regionType = QStringLiteral("ОБЛ");
  a.city = QStringLiteral("ХИМКИ");
  a.cityType = QStringLiteral("Г");
  a.street = QStringLiteral("ЛЕНИНА");
  a.streetType = QStringLiteral("УЛ");
  a.house = QString::number(i % 100);
  d.SetReal(In41::SumInsurance, 12345.67 + i);
  d.SetReal(In41::SumFunded, 2345.6);
  // Dates are yyyymmdd integers, as in Period.
  d.SetDate(In41::FillDate, 20050115);
  return d;
}

TRecord Period(int begin, int end) {
  TRecord s(RecType::STAZH);
  s.SetDate(Stazh::Begin, begin);
  s.SetDate(Stazh::End, end);
  s.SetStr(Stazh::SpecCond, QStringLiteral("27-1"));
  s.SetStr(Stazh::PosCode, QStringLiteral("2010100А-1754Б"));
  s.SetStr(Stazh::TerrCond, QStringLiteral("РКС"));
  s.SetReal(Stazh::TerrCoef, 1.5);
  return s;
}

// Returns the name the pack reports after CloseWrite, or an empty string if opening or closing
// fails. Callers use that name, not folder + "/x".
QString WritePack(const QString& folder) {
  TPackFile p;
  p.SetOemConversion(true);
  p.SetTrimOnWrite(true);
  if (!p.OpenWrite(folder + QStringLiteral("/x"))) return QString();
  // Three header records come before any document; ZGLV goes in empty.
  TRecord z(RecType::ZGLV), o(RecType::RBTD), k(RecType::PACHK);
  o.SetStr(Rbtd::RegNum, QStringLiteral("076-012-000123"));
  k.SetInt(Pachk::Number, 1);
  p.PutRecord(RecType::ZGLV, z);
  p.PutRecord(RecType::RBTD, o);
  p.PutRecord(RecType::PACHK, k);
  // Each document is four records (IN41, the two halves of 2004 and an empty LGOT), closed by
  // WriteDocument.
  for (int i = 0; i < kDocuments; ++i) {
    p.PutRecord(RecType::IN41, Document(i));
    p.PutRecord(RecType::STAZH, Period(20040101, 20040630));
    p.PutRecord(RecType::STAZH, Period(20040701, 20041231));
    p.PutRecord(RecType::LGOT, TRecord(RecType::LGOT));
    p.WriteDocument();
  }
  return p.CloseWrite() ? p.FinalFileName() : QString();
}

QTemporaryDir& Dir() {
  static QTemporaryDir dir;
  return dir;
}

const QString& SamplePack() {
  // Written on the first call into a directory kept for the whole run. Both reading benchmarks
  // then read the same file.
  static const QString name = WritePack(Dir().path());
  return name;
}

void BM_WritePack(benchmark::State& state) {
  QTemporaryDir dir;
  for (auto _ : state) {
    const QString name = WritePack(dir.path());
    if (name.isEmpty()) state.SkipWithError("pack not written");
    // Each pack is removed after writing, so iterations do not pile up files.
    QFile::remove(name);
  }
  // Items are documents, so the rate reads as documents per second.
  state.SetItemsProcessed(state.iterations() * kDocuments);
}

void BM_ReadPack(benchmark::State& state) {
  const QString name = SamplePack();
  for (auto _ : state) {
    TPackFile p;
    p.SetOemConversion(true);
    if (!p.OpenRead(name)) state.SkipWithError("pack not read");
    int docs = 0;
    while (p.ReadDocument()) ++docs;
    // Fewer documents than were written, or a reader error, fails the benchmark.
    if (docs != kDocuments || p.Error()) state.SkipWithError("documents lost");
  }
  state.SetItemsProcessed(state.iterations() * kDocuments);
}

// The least a reader must do: bring the bytes in and find the line ends.
void BM_ReadLinesOnly(benchmark::State& state) {
  const QString name = SamplePack();
  for (auto _ : state) {
    QFile f(name);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    // Counting CRLF makes a pass over every byte, and DoNotOptimize keeps the count from being
    // discarded.
    benchmark::DoNotOptimize(bytes.count("\r\n"));
  }
  state.SetItemsProcessed(state.iterations() * kDocuments);
}

}  // namespace

BENCHMARK(BM_WritePack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLinesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
