// The report engine on the forming workload: forming prepares every
// person's printed form to count its sheets, so preparing must cost next
// to nothing beside asking the document for its values. The baseline asks
// the same source for the same values without laying anything out.
// Painting is measured against writing the same number of blank pages.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "platform/report/report_locator.h"
#include "platform/report/report_painter.h"
#include "platform/report/report_preparer.h"

namespace {

TReportTemplatePtr Szv41() { return ReportLocator::Load(QStringLiteral("SZV41.frf"), {QStringLiteral(KVARIS_REPORTS_DIR)}); }

// An SZV-4-1 person: every value the form asks for, five work periods.
TMapReportSource Person() {
  TMapReportSource s;
  const char* names[] = {"REGNUM", "INN", "KPP", "SHORTNAME", "POSTHEAD", "NAMEHEAD", "ISXD", "CalcYear",
                         "CATCODE", "DOPCODE", "PFNUM", "FAM", "NAME1", "NAME2", "ADDRESS", "INSURPART",
                         "ACCUMPART", "ADDTARIF", "PREVINS", "PREVACC", "M_WORKDIS", "D_WORKDIS",
                         "M_SAL_LES", "D_SAL_LES", "DateMadeShort", "F_DOCNO", "ShiftPage"};
  for (const char* n : names) s.Set(QString::fromLatin1(n), QStringLiteral("1234.56"));
  s.Set("PFNUM", "12345678901");
  s.Set("FAM", "КОНСТАНТИНОПОЛЬСКАЯ");
  for (int i = 0; i < 5; ++i)
    s.AddRow("Stage", {{"PER_BEGIN", "2005-01-01"}, {"PER_END", "2005-03-31"}, {"TER_COND", "РКС"},
                       {"REGKOEF", "1.5"}, {"SPEC_COND", "27-1"}, {"POSCODE", "1010100а-1754а"}});
  return s;
}

// The value names of a band, in the order a preparer asks them.
QStringList AskedNames(const TReportBand& b) {
  QStringList names;
  for (const TReportItem& it : b.items)
    for (const TReportSegment& s : it.segments)
      if (s.kind == TReportSegment::Value) names << s.text;
  return names;
}

// Every value the form asks, asked once per band and row as preparing does.
void BM_AskValuesOnly(benchmark::State& state) {
  const TReportTemplatePtr t = Szv41();
  TMapReportSource s = Person();
  std::vector<std::pair<QStringList, QString>> bands;
  for (const TReportBand& b : t->bands) bands.emplace_back(AskedNames(b), b.dataSet);
  for (auto _ : state) {
    qsizetype total = 0;
    for (const auto& [names, dataSet] : bands) {
      if (dataSet.isEmpty()) {
        for (const QString& n : names) total += s.Value(n).size();
        continue;
      }
      TReportDataSet* rows = s.DataSet(dataSet);
      for (bool ok = rows->First(); ok; ok = rows->Next())
        for (const QString& n : names) total += s.Value(n).size();
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_AskValuesOnly)->Iterations(10000);

void BM_PrepareSzv41(benchmark::State& state) {
  const TReportTemplatePtr t = Szv41();
  TMapReportSource s = Person();
  int pages = 0;
  for (auto _ : state) pages += ReportPreparer::Prepare(t, s).PageCount();
  benchmark::DoNotOptimize(pages);
}
BENCHMARK(BM_PrepareSzv41)->Iterations(10000);

constexpr int kPdfPages = 1000;

void BM_BlankPdfPages(benchmark::State& state) {
  QTemporaryDir dir;
  for (auto _ : state) {
    QPdfWriter w(dir.filePath("blank.pdf"));
    QPainter p(&w);
    for (int i = 1; i < kPdfPages; ++i) w.newPage();
  }
}
BENCHMARK(BM_BlankPdfPages)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Szv41PdfPages(benchmark::State& state) {
  QTemporaryDir dir;
  const TReportTemplatePtr t = Szv41();
  TMapReportSource s = Person();
  TPreparedReport all;
  const TPreparedReport one = ReportPreparer::Prepare(t, s);
  while (all.PageCount() < kPdfPages) all.Append(one);
  for (auto _ : state) ReportPainter::WritePdf(all, dir.filePath("forms.pdf"));
}
BENCHMARK(BM_Szv41PdfPages)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
