// Forming every SZV-4 pack of a large organisation (200 documents a pack),
// text and XML, with and without counting the sheets of the printed forms,
// beside the data module's own walk over the same persons with their child
// rows. The ratio to that walk is the figure that counts. CPU time is the
// whole process's: a pack's kept file is compressed on another thread.
// KVARIS_BENCH_PERSONS sets the organisation's size (50 000 by default).
// BM_FormTextPrinted also prints every pack's forms (inventory, list,
// every person's form) into one PDF as `pack form --pdf` does, and gives
// pages per second and the growth of the process's peak memory: the
// pages go to the file pack by pack, never all held.
// BM_VerifyText and BM_VerifyXml run the built-in check over every pack
// file formed (formed once beforehand, not timed), with the database's
// look-ups; their time beside BM_FormText and BM_FormXml is the ratio
// verify/form. BM_FormTextVerified forms with the check of each pack on.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QTemporaryDir>
#include <memory>
#include <sys/resource.h>

#include "bench_database.h"
#include "codes/work_modes.h"
#include "packs/pack_forming.h"
#include "packs/verify/box_verify_lookups.h"
#include "packs/verify/pack_verify.h"
#include "platform/dbf/dbf_table.h"
#include "platform/report/report_painter.h"
#include "platform/user_io.h"
#include "storage/data_box.h"

namespace {

constexpr int kYear = 2005;

struct TBenchDb : TBenchBase {
  TSilentUserIo io;
  std::unique_ptr<TDataBox> box;
  int persons = BenchPersons();

  TBenchDb() {
    regNum = QStringLiteral("087-001-012345");
    CreateEmpty(io);
    FillSzv4Persons(persons, kYear);
    box = std::make_unique<TDataBox>(io);
    box->Create(Options());
    box->Cfg().TemplatePath = QStringLiteral(KVARIS_REPORTS_DIR);
    box->SetWorkMode(Codes::kModeSZV4);
    box->SetReportYear(kYear);
  }
};

TBenchDb& Db() {
  static TBenchDb db;
  return db;
}

// The data module's walk: every person, its child rows put in range, every
// field of the person, its contribution row and its work periods read.
void BM_DataModuleWalk(benchmark::State& state) {
  TBenchDb& db = Db();
  TDbTable& pers = db.box->Get("Dbf_PersInfo");
  qint64 chars = 0;
  for (auto _ : state) {
    chars = 0;
    for (pers.First(); !pers.Eof(); pers.Next()) {
      db.box->ScopeChildren();
      for (int f = 0; f < pers.FieldCount(); ++f) chars += pers.GetString(f).size();
      for (const char* child : {"Dbf_PersDue", "Dbf_Stage"}) {
        TDbTable& t = db.box->Get(QString::fromLatin1(child));
        for (t.First(); !t.Eof(); t.Next())
          for (int f = 0; f < t.FieldCount(); ++f) chars += t.GetString(f).size();
      }
    }
  }
  benchmark::DoNotOptimize(chars);
  state.counters["persons"] = db.persons;
}

void Form(benchmark::State& state, bool xml, bool forms, bool verify = false) {
  TBenchDb& db = Db();
  int packs = 0;
  for (auto _ : state) {
    TFormingOptions o;
    o.mode = Codes::kModeSZV4;
    o.year = kYear;
    o.xml = xml;
    o.countForms = forms;
    o.verify = verify;
    o.includeUnloaded = true;  // every run forms every person again
    o.testMode = qEnvironmentVariableIsSet("KVARIS_BENCH_TESTMODE");
    const TFormingResult r = TPackForming(*db.box).Run(o);
    packs = int(r.packs.size());
  }
  state.counters["packs"] = packs;
}

long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_FormTextPrinted(benchmark::State& state) {
  TBenchDb& db = Db();
  QTemporaryDir dir;
  int pages = 0;
  const long before = PeakKb();
  for (auto _ : state) {
    TReportPdfStream pdf(dir.filePath(QStringLiteral("forms.pdf")));
    TFormingOptions o;
    o.mode = Codes::kModeSZV4;
    o.year = kYear;
    o.countForms = true;
    o.printForms = true;
    o.listPosition = 1;
    o.includeUnloaded = true;
    o.testMode = qEnvironmentVariableIsSet("KVARIS_BENCH_TESTMODE");
    o.printout = [&pdf](const TPreparedReport& p, const TFormedPack&) { pdf.Add(p); };
    TPackForming(*db.box).Run(o);
    pdf.Finish();
    pages = pdf.PageCount();
  }
  state.counters["pages"] = pages;
  state.counters["pages_per_s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
  state.counters["peak_growth_mb"] = double(PeakKb() - before) / 1024.0;
}

// Every pack of a format formed once into a folder of its own.
struct TFormedFiles {
  QTemporaryDir dir;
  QStringList files;
};
const TFormedFiles& FormedFiles(bool xml) {
  static TFormedFiles text, xmlFiles;
  TFormedFiles& f = xml ? xmlFiles : text;
  if (!f.files.isEmpty()) return f;
  TFormingOptions o;
  o.mode = Codes::kModeSZV4;
  o.year = kYear;
  o.xml = xml;
  o.countForms = false;
  o.includeUnloaded = true;
  o.testMode = true;
  o.keepFolder = f.dir.path();
  for (const TFormedPack& p : TPackForming(*Db().box).Run(o).packs) f.files << QDir(f.dir.path()).filePath(p.fileName);
  return f;
}

void Verify(benchmark::State& state, bool xml) {
  const TFormedFiles& formed = FormedFiles(xml);
  int documents = 0, errors = 0;
  for (auto _ : state) {
    TBoxVerifyLookups lookups(*Db().box);
    documents = errors = 0;
    for (const QString& file : formed.files) {
      const TVerifyReport r = PackVerify::File(file, &lookups);
      documents += r.documents;
      errors += r.Count(TVerifyGrade::Error);
    }
  }
  state.counters["packs"] = formed.files.size();
  state.counters["documents"] = documents;
  state.counters["errors"] = errors;
}

void BM_FormText(benchmark::State& s) { Form(s, false, false); }
void BM_FormTextVerified(benchmark::State& s) { Form(s, false, false, true); }
void BM_VerifyText(benchmark::State& s) { Verify(s, false); }
void BM_VerifyXml(benchmark::State& s) { Verify(s, true); }
void BM_FormXml(benchmark::State& s) { Form(s, true, false); }
void BM_FormTextWithForms(benchmark::State& s) { Form(s, false, true); }
void BM_FormXmlWithForms(benchmark::State& s) { Form(s, true, true); }

}  // namespace

// The walk is timed as the mean of three, the first of which meets the
// tables fresh from being written: one walk alone varied by half.
BENCHMARK(BM_DataModuleWalk)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_FormText)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_FormXml)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_FormTextVerified)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_VerifyText)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_VerifyXml)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_FormTextWithForms)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_FormXmlWithForms)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_FormTextPrinted)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();

// Printing needs a QGuiApplication (offscreen will do).
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
