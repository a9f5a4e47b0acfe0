// Name normalisation and packed-date arithmetic over the volumes of an
// auto-correction run: 50 000 persons' work periods. The baseline is the
// bare upper-casing of the same names, the least any clean-up must do.
#include <benchmark/benchmark.h>

#include <QString>
#include <random>
#include <vector>

#include "codes/name_normalizer.h"
#include "platform/text.h"
#include "stage/date_str.h"
#include "stage/stage_calc_periods.h"

namespace {

// Both generated lists have this many entries, and every benchmark reports this count per
// iteration as items processed.
constexpr int kPeriods = 50000;

// Names of two to six words drawn from a fixed list mixing cases, quotes, a dash and a number;
// every word is followed by two spaces, so each name ends in trailing blanks.
std::vector<QString> MakeNames() {
  const QStringList words = {
      QStringLiteral("ооо"),     QStringLiteral("\"ромашка\""),
      QStringLiteral("зaвoд"),   QStringLiteral("Sоny"),
      QStringLiteral("- плюс"),  QStringLiteral("n 15"),
      QStringLiteral("ТЕЛЕКОМ"), QStringLiteral("сибирь"),
      QStringLiteral("мастер"),  QStringLiteral("Electronics")};
  // Fixed seeds build the same names on every run, so timings compare across runs.
  std::mt19937 gen(42);
  std::uniform_int_distribution<int> pick(0, int(words.size()) - 1);
  std::uniform_int_distribution<int> count(2, 6);
  std::vector<QString> names;
  names.reserve(kPeriods);
  for (int i = 0; i < kPeriods; ++i) {
    QString s;
    // count(gen) is drawn once when the loop starts, and w then counts down to zero.
    for (int w = count(gen); w > 0; --w) s += words[pick(gen)] + QStringLiteral("  ");
    names.push_back(s);
  }
  return names;
}

// Each person has five periods in a row with short gaps between them, as
// neighbouring work periods are compared in practice.
std::vector<std::pair<DateStr::TPackedDate, DateStr::TPackedDate>> MakePeriods() {
  // Start dates fall between 1970 and 2000, lengths run from 0 to 1500 days and gaps from 1 to 40
  // days.
  std::mt19937 gen(7);
  std::uniform_int_distribution<qint64> start(QDate(1970, 1, 1).toJulianDay(),
                                              QDate(2000, 1, 1).toJulianDay());
  std::uniform_int_distribution<int> length(0, 1500), gap(1, 40);
  std::vector<std::pair<DateStr::TPackedDate, DateStr::TPackedDate>> out;
  out.reserve(kPeriods);
  QDate next;
  for (int i = 0; i < kPeriods; ++i) {
    // Every fifth period starts a new person at a random date; the others begin after the previous
    // end plus a gap of at least one day, so a person's periods never overlap: a start of
    // 01.03.1980 with length 100 ends 09.06.1980, and a gap of 3 starts the next on 12.06.1980.
    if (i % 5 == 0) next = QDate::fromJulianDay(start(gen));
    const QDate end = next.addDays(length(gen));
    out.emplace_back(DateStr::DateToPacked(next), DateStr::DateToPacked(end));
    next = end.addDays(gap(gen));
  }
  return out;
}

// The baseline: trimming and upper-casing each name, the cost NormalizeName is set against.
void BM_UpperOnly(benchmark::State& state) {
  const auto names = MakeNames();
  for (auto _ : state)
    for (const QString& n : names) benchmark::DoNotOptimize(Text::Upper(n.trimmed()));
  state.SetItemsProcessed(state.iterations() * kPeriods);
}
BENCHMARK(BM_UpperOnly)->Unit(benchmark::kMillisecond);

void BM_NormalizeName(benchmark::State& state) {
  const auto names = MakeNames();
  for (auto _ : state)
    for (const QString& n : names) benchmark::DoNotOptimize(Codes::NormalizeName(n));
  state.SetItemsProcessed(state.iterations() * kPeriods);
}
BENCHMARK(BM_NormalizeName)->Unit(benchmark::kMillisecond);

// Adds each period's length to a running total and takes the gap from the previous end to this
// start, the two calls neighbouring periods need.
void BM_PeriodLengthAndGap(benchmark::State& state) {
  const auto periods = MakePeriods();
  for (auto _ : state) {
    DateStr::TPackedPeriod total = 0;
    // previousEnd starts at the first period's own begin, so the first gap is taken between equal
    // dates.
    DateStr::TPackedDate previousEnd = periods.front().first;
    for (const auto& [b, e] : periods) {
      total = StageCalc::AddPeriods(total, StageCalc::PeriodLength(b, e));
      // DoNotOptimize keeps the otherwise unused gap result from being dropped by the compiler.
      benchmark::DoNotOptimize(DateStr::DaysBetween(previousEnd, b));
      previousEnd = e;
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kPeriods);
}
BENCHMARK(BM_PeriodLengthAndGap)->Unit(benchmark::kMillisecond);

// Formats every period as text from its packed begin and end.
void BM_PeriodText(benchmark::State& state) {
  const auto periods = MakePeriods();
  for (auto _ : state)
    for (const auto& [b, e] : periods) benchmark::DoNotOptimize(DateStr::PeriodText(b, e));
  state.SetItemsProcessed(state.iterations() * kPeriods);
}
BENCHMARK(BM_PeriodText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
