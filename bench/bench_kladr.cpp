// The address classifier at its real size: about 200 000 objects in
// Kladr.dbf and over 1 000 000 streets in street.dbf, written by the
// benchmark. Measured: building every tag of both files, opening with the
// tags built, and name-prefix look-ups; the baseline is reading every
// record of the same two files once.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "address/kladr_reader.h"
#include "bench_qt_main.h"
#include "platform/dbf/dbf_table.h"
#include "platform/text.h"

namespace {

const char* const kSyllables[] = {"бе", "ло", "ка", "ми", "ро", "ва", "ту", "ле", "ни", "со", "гор", "дуб",
                                  "лес", "мир", "под", "сос", "ель", "кам", "реч", "озер", "луг", "бор"};
// Follows from the array, giving 22 syllables.
constexpr int kSyllableCount = int(sizeof(kSyllables) / sizeof(kSyllables[0]));

// Picks 2 to 4 syllables. It mixes n into x, takes x % 22 for each syllable, divides x by 22 and
// stirs n back in. It then capitalises the first letter and appends n % 97. For n = 1, x starts at
// 2654448106, which gives three syllables beginning with "ка", and the name ends in "1". At least
// two syllables are always added, so s[0] exists.
QString Name(quint64 n) {
  QString s;
  quint64 x = n * 2654435761u + 12345;
  const int parts = 2 + int(x % 3);
  for (int i = 0; i < parts; ++i) {
    s += QString::fromUtf8(kSyllables[x % kSyllableCount]);
    x /= kSyllableCount;
    x += n * 7 + i;
  }
  s[0] = Text::Upper(s[0]);
  return s + QString::number(n % 97);
}

// A dBASE III table of character fields written in one go.
class TRawDbf {
public:
  // Writes a header with a zero count at once; only Finish writes out the remaining buffered
  // records and the real count. width_ is the sum of the field widths plus one leading byte per
  // record, e.g. 89 + 1 = 90 for Kladr.dbf.
  TRawDbf(const QString& path, const QList<std::pair<const char*, int>>& fields) : file_(path), fields_(fields) {
    file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
    for (const auto& f : fields_) width_ += f.second;
    ++width_;
    file_.write(Header(0));
  }
  // Values go in by position, converted by Text::ToOem and cut to the field's width. A missing
  // value leaves its field as spaces, and extra values are ignored. Byte 0 of each record stays a
  // space.
  void Add(const QStringList& values) {
    QByteArray rec(width_, ' ');
    int at = 1;
    for (int i = 0; i < fields_.size(); ++i) {
      const QByteArray v = Text::ToOem(values.value(i)).left(fields_[i].second);
      memcpy(rec.data() + at, v.constData(), size_t(v.size()));
      at += fields_[i].second;
    }
    buffer_ += rec;
    ++count_;
    // Records are held in memory and written in chunks of just over 1 MiB.
    if (buffer_.size() > (1 << 20)) Flush();
  }
  // After the records, appends one closing byte, then seeks back and rewrites the header with the
  // real count.
  void Finish() {
    Flush();
    file_.write("\x1A", 1);
    file_.seek(0);
    file_.write(Header(count_));
    file_.close();
  }

private:
  void Flush() {
    file_.write(buffer_);
    buffer_.clear();
  }
  // The header is 32 bytes, then a 32-byte descriptor per field (name at 0, type 'C' at 11, width
  // at 16), then one 0x0D byte. Kladr.dbf's 8 fields make 32 + 256 + 1 = 289 bytes. The count,
  // header length and record width are stored little-endian at offsets 4, 8 and 10.
  QByteArray Header(quint32 count) const {
    const int n = int(fields_.size());
    QByteArray h(32 + 32 * n + 1, '\0');
    h[0] = 0x03;
    h[1] = char(126);
    h[2] = 12;
    h[3] = 12;
    for (int i = 0; i < 4; ++i) h[4 + i] = char((count >> (8 * i)) & 0xFF);
    const int hl = 32 + 32 * n + 1;
    h[8] = char(hl & 0xFF);
    h[9] = char(hl >> 8);
    h[10] = char(width_ & 0xFF);
    h[11] = char(width_ >> 8);
    h[29] = char(0x65);
    for (int i = 0; i < n; ++i) {
      const QByteArray name(fields_[i].first);
      memcpy(h.data() + 32 + 32 * i, name.constData(), size_t(name.size()));
      h[32 + 32 * i + 11] = 'C';
      h[32 + 32 * i + 16] = char(fields_[i].second);
    }
    h[32 + 32 * n] = 0x0D;
    return h;
  }
  QFile file_;
  QList<std::pair<const char*, int>> fields_;
  int width_ = 0;
  QByteArray buffer_;
  quint32 count_ = 0;
};

struct TClassifier {
  QTemporaryDir dir;
  QString folder;
  QString cityCode;     // an 11-character city code with many streets
  quint32 kladrRows = 0, streetRows = 0;

  // Writes Kladr.dbf and street.dbf together, then socrbase.dbf. Each of the 89 regions has a
  // region row, a centre with 1500 streets, and 25 districts. Each district holds a district row,
  // a city with 120 streets and 88 villages of 4 streets. That makes 2 + 25 × 90 = 2252 objects
  // and 1500 + 25 × 472 = 13300 streets per region, 200428 and 1183700 in all.
  TClassifier() {
    folder = dir.path();
    TRawDbf k(folder + "/Kladr.dbf", {{"NAME", 40}, {"SOCR", 10}, {"CODE", 13}, {"INDEX", 6}, {"GNINMB", 4},
                                      {"UNO", 4}, {"OCATD", 11}, {"STATUS", 1}});
    TRawDbf s(folder + "/street.dbf",
              {{"NAME", 40}, {"SOCR", 10}, {"CODE", 17}, {"INDEX", 6}, {"GNINMB", 4}, {"UNO", 4}, {"OCATD", 11}});
    // n is shared by both files, so every generated name gets its own argument.
    quint64 n = 0;
    // Eleven digits: region 2, district 3, city 3, place 3. code(69, 0, 1, 0) is "69000001000";
    // Kladr rows add "00" to fill the 13-character CODE.
    auto code = [](int r, int d, int c, int p) {
      return QStringLiteral("%1%2%3%4").arg(r, 2, 10, QChar('0')).arg(d, 3, 10, QChar('0')).arg(c, 3, 10, QChar('0'))
          .arg(p, 3, 10, QChar('0'));
    };
    auto streets = [&](const QString& parent, int count, int index) {
      for (int u = 1; u <= count; ++u) {
        // The code is the 11-digit parent, a 4-digit street number and "00", filling the
        // 17-character CODE. The index differs from the parent's by u % 50.
        s.Add({Name(++n), "ул", parent + QStringLiteral("%1").arg(u, 4, 10, QChar('0')) + "00",
               QString::number(index + u % 50)});
        ++streetRows;
      }
    };
    for (int r = 1; r <= 89; ++r) {
      const int index = 100000 + r * 1000;
      k.Add({Name(++n), "обл", code(r, 0, 0, 0) + "00", QString::number(index), "0"});
      // The region centre with many streets.
      k.Add({Name(++n), "г", code(r, 0, 1, 0) + "00", QString::number(index), "2"});
      streets(code(r, 0, 1, 0), 1500, index);
      // Region 69's centre, with 1500 streets, is the city BM_PrefixLookUp searches within.
      if (r == 69) cityCode = code(r, 0, 1, 0);
      kladrRows += 2;
      for (int d = 1; d <= 25; ++d) {
        k.Add({Name(++n), "р-н", code(r, d, 0, 0) + "00", "", "0"});
        k.Add({Name(++n), "г", code(r, d, 1, 0) + "00", QString::number(index + d), "1"});
        streets(code(r, d, 1, 0), 120, index + d);
        kladrRows += 2;
        for (int p = 1; p <= 88; ++p) {
          k.Add({Name(++n), "д", code(r, d, 0, p) + "00", QString::number(index + d), "0"});
          streets(code(r, d, 0, p), 4, index + d);
          ++kladrRows;
        }
      }
    }
    k.Finish();
    s.Finish();
    TRawDbf o(folder + "/socrbase.dbf", {{"LEVEL", 5}, {"SCNAME", 10}, {"SOCRNAME", 29}, {"KOD_T_ST", 3}});
    const char* socr[][3] = {{"1", "обл", "Область"}, {"2", "р-н", "Район"}, {"3", "г", "Город"},
                             {"4", "д", "Деревня"},   {"5", "ул", "Улица"}};
    for (const auto& row : socr)
      o.Add({QString::fromUtf8(row[0]), QString::fromUtf8(row[1]), QString::fromUtf8(row[2])});
    o.Finish();
  }

  void DropIndexes() const {
    // Removes every .nsx file in the folder, so the next TKLADR::Open meets the tables without
    // them.
    for (const QString& f : QDir(folder).entryList({"*.nsx"}, QDir::Files)) QFile::remove(folder + "/" + f);
  }
};

// Built on the first call and kept for the whole run. The files are written once, by whichever
// benchmark comes first, before its loop starts.
TClassifier& Classifier() {
  static TClassifier c;
  return c;
}

// Baseline: every record of both files read once, code and name.
void BM_ReadBothFiles(benchmark::State& state) {
  TClassifier& c = Classifier();
  for (auto _ : state) {
    quint64 sum = 0;
    for (const char* file : {"/Kladr.dbf", "/street.dbf"}) {
      Dbf::TDbfTable t;
      t.Open(c.folder + file, Dbf::TOpenMode::Shared, true);
      // Field positions are looked up once per file, outside the record loop.
      const int code = t.FieldIndex("CODE"), name = t.FieldIndex("NAME");
      for (t.First(); !t.Eof(); t.Next()) sum += quint64(t.GetString(code).size() + t.GetString(name).size());
    }
    // Keeps the reads from being dropped as unused.
    benchmark::DoNotOptimize(sum);
  }
  state.counters["kladr"] = c.kladrRows;
  state.counters["street"] = c.streetRows;
}

void BM_BuildAllTags(benchmark::State& state) {
  TClassifier& c = Classifier();
  for (auto _ : state) {
    // Only Open on a folder stripped of .nsx files is timed; dropping and closing run with the
    // timer paused.
    state.PauseTiming();
    c.DropIndexes();
    state.ResumeTiming();
    TKLADR r;
    if (!r.Open(c.folder)) state.SkipWithError(r.LastError().toStdString().c_str());
    state.PauseTiming();
    r.Close();
    state.ResumeTiming();
  }
}

void BM_OpenWithTagsBuilt(benchmark::State& state) {
  TClassifier& c = Classifier();
  {
    TKLADR r;
    r.Open(c.folder);
  }
  for (auto _ : state) {
    TKLADR r;
    if (!r.Open(c.folder)) state.SkipWithError(r.LastError().toStdString().c_str());
    benchmark::DoNotOptimize(r.IsOpen());
  }
}

// Name-prefix look-ups as the drop-down lists make them: streets of a
// city, streets of the whole country, settlements of the country.
void BM_PrefixLookUp(benchmark::State& state) {
  TClassifier& c = Classifier();
  // Static, so it stays open across the framework's repeated calls of this function and is opened
  // only on the first.
  static TKLADR r;
  if (!r.IsOpen() && !r.Open(c.folder)) state.SkipWithError("open");
  const TKladrParts city = TKladrParts::OfCode(c.cityCode);
  const QString prefixes[] = {"бело", "ми", "гордуб", "сос"};
  size_t found = 0;
  int i = 0;
  for (auto _ : state) {
    // Cycles through four prefixes. Each iteration makes three Find calls of at most 20 results:
    // streets in the city, streets with an empty parts filter, and settlements with it.
    const QString& p = prefixes[i++ % 4];
    found += r.Find(TKladrLevel::Street, p, city, 20).size();
    found += r.Find(TKladrLevel::Street, p, {}, 20).size();
    found += r.Find(TKladrLevel::Settlement, p, {}, 20).size();
  }
  state.counters["found/iter"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
  state.counters["lookups/iter"] = 3;
}

// The baseline of a look-up: one seek on a tag of the street file.
void BM_OneSeek(benchmark::State& state) {
  TClassifier& c = Classifier();
  Dbf::TDbfTable t;
  t.Open(c.folder + "/street.dbf", Dbf::TOpenMode::Shared, true);
  t.SetTag("NamStreet2");
  int i = 0;
  const QString prefixes[] = {"бело", "ми", "гордуб", "сос"};
  // Uses the same four prefixes as BM_PrefixLookUp, with one Seek per iteration.
  for (auto _ : state) benchmark::DoNotOptimize(t.Seek(prefixes[i++ % 4], true));
}

}  // namespace

// The heavy benchmarks get fixed iteration counts; the seek and the look-up are left to the
// framework.
BENCHMARK(BM_ReadBothFiles)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BuildAllTags)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_OpenWithTagsBuilt)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OneSeek)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrefixLookUp)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return RunBenchmarksWithQt(argc, argv); }
