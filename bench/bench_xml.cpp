// Writing and reading back an SZV-4-1 pack in the XML format beside the
// same records through the text format, measured in the same run: the
// ratio XML / text is the figure that counts (the aim is within 3x). Two
// sizes: a usual pack of 200 documents and a 5 000-document one, each
// document with three work periods. Writing alone is measured too: it is
// what forming packs spends.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "exchange/text/pack_file.h"
#include "exchange/xml/format_xml.h"

namespace {

TRecord Document(int i) {
  TRecord d(RecType::IN41);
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
  d.SetDate(In41::FillDate, 20050115);
  d.SetInt(In41::StazhCount, 3);
  return d;
}

TRecord Period(int n, int begin, int end) {
  TRecord s(RecType::STAZH);
  s.SetInt(Stazh::Number, n);
  s.SetDate(Stazh::Begin, begin);
  s.SetDate(Stazh::End, end);
  s.SetStr(Stazh::SpecCond, QStringLiteral("27-1"));
  s.SetStr(Stazh::PosCode, QStringLiteral("2010100А-1754Б"));
  s.SetStr(Stazh::TerrCond, QStringLiteral("РКС"));
  return s;
}

void Header(TRecordWriter& w) {
  TRecord z(RecType::ZGLV), o(RecType::RBTD), k(RecType::PACHK);
  o.SetStr(Rbtd::RegNum, QStringLiteral("076-012-000123"));
  o.SetStr(Rbtd::Inn, QStringLiteral("7701234567"));
  o.SetStr(Rbtd::FullName, QStringLiteral("ООО РОМАШКА"));
  k.SetInt(Pachk::Number, 1);
  k.SetDate(Pachk::Date, 20050115);
  k.SetInt(Pachk::CalcYear, 2004);
  w.PutRecord(RecType::ZGLV, z);
  w.PutRecord(RecType::RBTD, o);
  w.PutRecord(RecType::PACHK, k);
}

void Documents(TRecordWriter& w, int count) {
  for (int i = 0; i < count; ++i) {
    w.PutRecord(RecType::IN41, Document(i));
    w.PutRecord(RecType::STAZH, Period(1, 20040101, 20040331));
    w.PutRecord(RecType::STAZH, Period(2, 20040401, 20040930));
    w.PutRecord(RecType::LGOT, TRecord(RecType::LGOT));
    w.PutRecord(RecType::STAZH, Period(3, 20041001, 20041231));
    w.WriteDocument();
  }
}

// The pack written in each format; the file's name, empty when not written.
QString WriteText(const QString& dir, int count) {
  TPackFile w;
  w.SetOemConversion(true);
  w.SetTrimOnWrite(true);
  w.OpenWrite(dir + QStringLiteral("/x"));
  Header(w);
  Documents(w, count);
  return w.CloseWrite() ? w.FinalFileName() : QString();
}

QString WriteXml(TFormatXML& w, const QString& dir, int count) {
  w.SetQuiet(true);
  w.SetOutputFolder(dir);
  if (!w.BeginFile(RecType::IN41, QString())) return QString();
  Header(w);
  Documents(w, count);
  return w.FinishFile() ? w.FileName() : QString();
}

void BM_TextWriteRead(benchmark::State& state) {
  const int count = int(state.range(0));
  QTemporaryDir dir;
  for (auto _ : state) {
    const QString file = WriteText(dir.path(), count);
    if (file.isEmpty()) state.SkipWithError("text pack not written");
    TPackFile r;
    r.SetOemConversion(true);
    if (!r.OpenRead(file)) state.SkipWithError("text pack not read");
    int docs = 0;
    TRecord rec;
    while (r.ReadDocument()) {
      ++docs;
      for (int n = 0; r.GetRecord(RecType::STAZH, rec, n); ++n) benchmark::DoNotOptimize(rec);
    }
    if (docs != count) state.SkipWithError("documents lost");
    r.Close();
    QFile::remove(file);
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_XmlWriteRead(benchmark::State& state) {
  const int count = int(state.range(0));
  QTemporaryDir dir;
  for (auto _ : state) {
    TFormatXML w;
    const QString file = WriteXml(w, dir.path(), count);
    if (file.isEmpty()) state.SkipWithError("XML pack not written");
    TFormatXML r;
    r.SetQuiet(true);
    if (!r.OpenFile(file)) state.SkipWithError("XML pack not read");
    int docs = 0;
    TRecord rec;
    while (r.NextDocument()) {
      ++docs;
      while (r.GetRecord(RecType::STAZH, rec)) benchmark::DoNotOptimize(rec);
    }
    if (docs != count) state.SkipWithError("documents lost");
    QFile::remove(file);
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// Writing alone: `write` writes the pack into the folder and names the file.
template <class TWrite>
void WriteOnly(benchmark::State& state, const char* failure, TWrite write) {
  const int count = int(state.range(0));
  QTemporaryDir dir;
  for (auto _ : state) {
    const QString file = write(dir.path(), count);
    if (file.isEmpty()) state.SkipWithError(failure);
    QFile::remove(file);
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_TextWrite(benchmark::State& state) { WriteOnly(state, "text pack not written", WriteText); }

void BM_XmlWrite(benchmark::State& state) {
  TFormatXML w;  // one writer for every pack, as forming uses it
  WriteOnly(state, "XML pack not written", [&w](const QString& dir, int count) { return WriteXml(w, dir, count); });
}

}  // namespace

BENCHMARK(BM_TextWrite)->Arg(200)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlWrite)->Arg(200)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextWriteRead)->Arg(200)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlWriteRead)->Arg(200)->Arg(5000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
