// Key and filter evaluation over a generated person table held in memory:
// every tag key of 50 000 persons, beside the bare cost of fetching the
// same field values (the ratio is the figure that counts).
#include <benchmark/benchmark.h>

#include <QDate>

#include <vector>

#include "platform/dbf/xbase_expr.h"
#include "platform/text.h"

namespace {

// Every benchmark walks all of these rows on each iteration, so this count scales every reported
// time and item count.
constexpr int kPersons = 50000;

struct TFieldDef {
  const char* name;
  Xb::TType type;
  int width;
};

// The position of each entry is its field index: FieldIndex returns it, FieldValue reads it, and
// the reads array in BM_PersonFieldsOnly uses it (0 is UNIQNUM, 18 is CLOCKNUM).
const TFieldDef kFields[] = {
    {"UNIQNUM", Xb::TType::Num, 10},  {"FAM", Xb::TType::Char, 40},    {"NAME1", Xb::TType::Char, 40},
    {"NAME2", Xb::TType::Char, 40},   {"PFNUM", Xb::TType::Char, 11},  {"BIRTHDAY", Xb::TType::Date, 8},
    {"BSETTLE", Xb::TType::Char, 33}, {"BDISTR", Xb::TType::Char, 33}, {"BREGION", Xb::TType::Char, 33},
    {"OFFICE", Xb::TType::Char, 30},  {"CITY", Xb::TType::Char, 40},   {"SETTLE", Xb::TType::Char, 40},
    {"STREET", Xb::TType::Char, 40},  {"F_CITY", Xb::TType::Char, 40}, {"F_SETTLE", Xb::TType::Char, 40},
    {"F_STREET", Xb::TType::Char, 40}, {"WHOGIVE", Xb::TType::Char, 80}, {"NDOC", Xb::TType::Char, 80},
    {"CLOCKNUM", Xb::TType::Num, 10},
};
constexpr int kFieldCount = int(std::size(kFields));

// Every tag of the person table.
const char* kPersonKeys[] = {
    "UniqNum", "PFNum", "Fam+Name1+Name2+DToC(BirthDay)",
    "Trim(Fam)+\" \"+SubStr(Trim(Name1),1,1)+\".\"+SubStr(Trim(Name2),1,1)+\".\"",
    "Fam", "Name1", "Name2", "BREGION", "BDISTR", "BSETTLE", "OFFICE", "CITY", "SETTLE", "STREET",
    "F_CITY", "F_SETTLE", "F_STREET", "WhoGive", "NDoc", "ClockNum",
};

// Holds every row in memory; Go picks the current row, and expressions parsed against this source
// resolve names through FieldIndex, then read the current row through FieldValue.
class TTable : public Xb::TFieldSource {
public:
  TTable() {
    const char* fams[] = {"Иванов", "Петрова", "Сидоренко", "Ёлкин", "Кузнецова", "Смирнов"};
    const char* names[] = {"Пётр", "Анна", "Сергей", "Юлия", "Ольга", "Иван"};
    rows_.reserve(kPersons);
    for (int i = 0; i < kPersons; ++i) {
      std::vector<Xb::TValue> row;
      for (const auto& f : kFields) {
        switch (f.type) {
          case Xb::TType::Num: row.push_back(Xb::TValue::Num(i + 1)); break;
          case Xb::TType::Date:
            // Dates spread from 1950-01-01 by (i*37) % 20000 days; for example, row 1 gets
            // 1950-02-07, and no row goes 20000 days past the start.
            row.push_back(Xb::TValue::Date(QDate(1950, 1, 1).toJulianDay() + (i * 37) % 20000));
            break;
          default: {
            // Odd rows take a surname and even rows a first name, each followed by i % 977; for
            // example, row 1 gives "Петрова1".
            QString text = QString::fromUtf8(i % 2 ? fams[i % 6] : names[i % 6]) + QString::number(i % 977);
            // Cut to the field width before conversion, then padded with spaces so each Char value
            // is as wide as its field.
            QByteArray b = Text::ToOem(text.left(f.width));
            b.append(f.width - b.size(), ' ');
            row.push_back(Xb::TValue::Char(b));
          }
        }
      }
      rows_.push_back(std::move(row));
    }
  }
  // No bounds check: callers pass 0 to kPersons - 1.
  void Go(int i) { cur_ = i; }
  // Case-insensitive linear search, so "Fam" and "FAM" both give 1; an unknown name gives -1.
  int FieldIndex(const QString& name) const override {
    for (int i = 0; i < kFieldCount; ++i)
      if (name.compare(QLatin1String(kFields[i].name), Qt::CaseInsensitive) == 0) return i;
    return -1;
  }
  Xb::TType FieldType(int index) const override { return kFields[index].type; }
  Xb::TValue FieldValue(int index) const override { return rows_[size_t(cur_)][size_t(index)]; }
  // Record numbers are 1-based: row 0 is record 1.
  quint32 RecNo() const override { return quint32(cur_ + 1); }

private:
  std::vector<std::vector<Xb::TValue>> rows_;
  int cur_ = 0;
};

// Built on first use and shared by every benchmark, so the 50 000 rows are generated once and
// outside any timed loop.
TTable& Table() {
  static TTable t;
  return t;
}

void BM_PersonKeys(benchmark::State& state) {
  TTable& t = Table();
  std::vector<Xb::TExprPtr> keys;
  // Parsing happens before the timed loop, so only Eval is measured here; BM_ParseKeys times
  // parsing.
  for (const char* k : kPersonKeys) keys.push_back(Xb::TExpr::Parse(QString::fromUtf8(k), t));
  for (auto _ : state) {
    for (int i = 0; i < kPersons; ++i) {
      t.Go(i);
      for (const auto& k : keys) benchmark::DoNotOptimize(k->Eval(t));
    }
  }
  // One item is one key evaluated on one record: 50 000 × 20 = 1 000 000 items per iteration.
  state.SetItemsProcessed(state.iterations() * kPersons * qint64(keys.size()));
}
BENCHMARK(BM_PersonKeys)->Unit(benchmark::kMillisecond);

// The floor: fetching the field values those keys read, nothing else.
void BM_PersonFieldsOnly(benchmark::State& state) {
  TTable& t = Table();
  // The 20 keys read 25 field values per record.
  const int reads[] = {0, 4, 1, 2, 3, 5, 1, 2, 3, 1, 2, 3, 8, 7, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  for (auto _ : state) {
    for (int i = 0; i < kPersons; ++i) {
      t.Go(i);
      for (int f : reads) benchmark::DoNotOptimize(t.FieldValue(f));
    }
  }
  // Counts 20 items per record, matching the key count rather than the 25 reads, so items per
  // second compare directly with BM_PersonKeys.
  state.SetItemsProcessed(state.iterations() * kPersons * 20);
}
BENCHMARK(BM_PersonFieldsOnly)->Unit(benchmark::kMillisecond);

void BM_PersonSearchFilter(benchmark::State& state) {
  TTable& t = Table();
  const auto filter = Xb::TExpr::Parse(
      QString::fromUtf8("upper(trim(FAM))=\"ИВАНОВ1\".and.upper(trim(NAME1))=\"ПЁТР\".and."
                        "upper(trim(NAME2))=\"ИВАН\".and.PFNUM=\"11223344595\""),
      t);
  for (auto _ : state) {
    int hits = 0;
    for (int i = 0; i < kPersons; ++i) {
      t.Go(i);
      // The result is summed, and the sum goes to DoNotOptimize so the loop over records cannot be
      // dropped.
      hits += filter->Test(t);
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kPersons);
}
BENCHMARK(BM_PersonSearchFilter)->Unit(benchmark::kMillisecond);

void BM_ParseKeys(benchmark::State& state) {
  TTable& t = Table();
  for (auto _ : state)
    for (const char* k : kPersonKeys) benchmark::DoNotOptimize(Xb::TExpr::Parse(QString::fromUtf8(k), t));
  // One item is one key parsed, 20 per iteration.
  state.SetItemsProcessed(state.iterations() * qint64(std::size(kPersonKeys)));
}
BENCHMARK(BM_ParseKeys);

}  // namespace

BENCHMARK_MAIN();
