// Loading the SZV-4 packs of a large organisation (text and XML) into an
// empty organisation of a new base, beside forming the same packs in the
// same run: the ratio of loading to forming is the figure that counts.
// KVARIS_BENCH_PERSONS sets the organisation's size (50 000 by default).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "bench_database.h"
#include "bench_qt_main.h"
#include "codes/work_modes.h"
#include "packs/pack_forming.h"
#include "packs/pack_load.h"
#include "platform/dbf/dbf_table.h"
#include "platform/user_io.h"
#include "storage/data_box.h"

namespace {

constexpr int kYear = 2005;

class TYesIo : public TSilentUserIo {
public:
  bool Ask(const QString&, const QString&) override { return true; }
};

// The forming benchmark's organisation: persons with a contribution row
// and one to five periods each.
struct TSourceDb : TBenchBase {
  TYesIo io;
  std::unique_ptr<TDataBox> box;
  int persons = BenchPersons();

  TSourceDb() {
    regNum = QStringLiteral("087001012345");
    CreateEmpty(io);
    Dbf::TDbfTable org;
    org.Open(dir.filePath("Base/Organiz.dbf"));
    org.First();
    org.Edit();
    org.SetString("INN", "7701234567");
    org.SetString("KPP", "770101001");
    org.SetString("FULLNAME", QStringLiteral("ООО ТЕСТ"));
    org.Post();
    org.Close();
    FillSzv4Persons(persons, kYear);
    box = std::make_unique<TDataBox>(io);
    box->Create(Options());
    box->Cfg().TemplatePath = QStringLiteral(KVARIS_REPORTS_DIR);
    box->SetWorkMode(Codes::kModeSZV4);
    box->SetReportYear(kYear);
  }
};

TSourceDb& Source() {
  static TSourceDb db;
  return db;
}

QTemporaryDir& Files(bool xml) {
  static QTemporaryDir text, xmlDir;
  return xml ? xmlDir : text;
}

void Form(benchmark::State& state, bool xml) {
  TSourceDb& db = Source();
  int packs = 0;
  for (auto _ : state) {
    QDir(Files(xml).path()).removeRecursively();
    QDir().mkpath(Files(xml).path());
    TFormingOptions o;
    o.mode = Codes::kModeSZV4;
    o.year = kYear;
    o.xml = xml;
    o.countForms = false;
    o.includeUnloaded = true;
    o.keepFolder = Files(xml).path();
    packs = int(TPackForming(*db.box).Run(o).packs.size());
  }
  state.counters["packs"] = packs;
  state.counters["persons"] = db.persons;
}

// Into an empty organisation of a new base with the file's registration number.
void Load(benchmark::State& state, bool xml, bool marks = true) {
  int documents = 0, failed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto base = std::make_unique<TBenchBase>();
    base->regNum = QStringLiteral("087001012345");
    TYesIo io;
    base->CreateEmpty(io);
    TDataBox box(io);
    box.Create(base->Options());
    const QStringList files = QDir(Files(xml).path()).entryList(QDir::Files, QDir::Name);
    state.ResumeTiming();
    for (const QString& f : files) {
      TPackLoad load(box);
      load.SetUpdateCompleteness(marks);
      const TLoadResult r = load.Load(QDir(Files(xml).path()).filePath(f));
      documents += r.documents;
      failed += r.ok ? 0 : 1;
    }
    state.PauseTiming();
    box.Finish();
    state.ResumeTiming();
  }
  state.counters["documents"] = documents;
  state.counters["failed"] = failed;
}

void BM_FormText(benchmark::State& s) { Form(s, false); }
void BM_FormXml(benchmark::State& s) { Form(s, true); }
void BM_LoadText(benchmark::State& s) { Load(s, false); }
void BM_LoadXml(benchmark::State& s) { Load(s, true); }
// The share of the completeness marks: the same load without them.
void BM_LoadTextWithoutMarks(benchmark::State& s) { Load(s, false, false); }

}  // namespace

BENCHMARK(BM_FormText)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadText)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadTextWithoutMarks)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FormXml)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadXml)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return RunBenchmarksWithQt(argc, argv); }
