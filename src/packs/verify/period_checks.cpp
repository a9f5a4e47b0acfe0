/*
 * Checks the work periods of each document against the reporting period and against each other.
 * Bounds derives the allowed span from the pack year and quarter, or, for IN20/IN30, from the
 * document's own. MainPeriods collects the STAZH periods and the PSTZH periods under each DEYAT.
 * Periods reports missing or reversed dates, periods outside the bounds and overlapping periods,
 * and for IN42 also the document's own reporting period.
 */
#include <algorithm>

#include "exchange/text/record_catalogue.h"
#include "packs/verify/verify_checks.h"

namespace {

using P = TVerifyPack;

struct TSpan {
  // Packed yyyymmdd dates; 0 means no date.
  qint32 begin = 0, end = 0;
};

// The dates a document's periods must lie in; begin 0: not judged.
TSpan Bounds(const TVerifyPack& pack, const TRecord& doc) {
  const int type = doc.Type();
  // KONV gets begin 0, so its periods are not bounded.
  if (type == RecType::KONV) return {};
  int year = pack.year;
  int quarter = pack.quarter;
  if (type == RecType::IN20 || type == RecType::IN30) {
    if (const qint64 y = P::Int(doc, "Year"); y > 0) year = int(y);
    // IN20/IN30 take the quarter from the document even when it is 0, which then means the whole
    // year.
    quarter = int(P::Int(doc, "Quarter"));
  }
  if (year <= 0) return {};
  if (quarter >= 1 && quarter <= 4)
    return {year * 10000 + ((quarter - 1) * 3 + 1) * 100 + 1, year * 10000 + quarter * 3 * 100 + 31};
  // With no quarter in 1..4, the bounds are the whole year, e.g. 20050101 to 20051231.
  return {year * 10000 + 101, year * 10000 + 1231};
}

QString SpanText(const TSpan& s) { return VerifyChecks::DateText(s.begin) + QStringLiteral(" - ") + VerifyChecks::DateText(s.end); }

// The main work periods of a document: its СТАЖ records, or the ПСТЖ of
// every activity of a pre-registration record.
std::vector<TSpan> MainPeriods(const TRecordNode& doc) {
  std::vector<TSpan> spans;
  auto date = [](const TRecordNode& n, const char* field) {
    const qint32 d = qint32(P::Int(n.record, field));
    // Dates that NoDate marks become 0, so Periods reports them as not given.
    return VerifyChecks::NoDate(d) ? 0 : d;
  };
  auto add = [&](const TRecordNode& n) { spans.push_back({date(n, "Begin"), date(n, "End")}); };
  for (const TRecordNode* s : doc.Children(RecType::STAZH)) add(*s);
  for (const TRecordNode* d : doc.Children(RecType::DEYAT))
    for (const TRecordNode* s : d->Children(RecType::PSTZH)) add(*s);
  return spans;
}

}  // namespace

namespace VerifyChecks {

void Periods(const TVerifyPack& pack, TVerifyNotes& notes) {
  for (const TVerifyDocument& doc : pack.docs) {
    const TRecord& r = doc.node.record;
    const TSpan bounds = Bounds(pack, r);
    // Bounds with begin 0 accept every span.
    auto inside = [&bounds](const TSpan& s) { return bounds.begin == 0 || (s.begin >= bounds.begin && s.end <= bounds.end); };
    // The message speaks of the quarter when the pack or the document has one, otherwise of the
    // year.
    const QString where = pack.quarter > 0 || P::Int(r, "Quarter") > 0 ? QStringLiteral("отчетного квартала")
                                                                      : QStringLiteral("отчетного года");
    if (r.Type() == RecType::IN42) {
      const TSpan own{qint32(P::Int(r, "PeriodBegin")), qint32(P::Int(r, "PeriodEnd"))};
      // The document's own period is judged only when both dates are set. It is reported when
      // reversed or outside the bounds.
      if (!VerifyChecks::NoDate(own.begin) && !VerifyChecks::NoDate(own.end) && (own.begin > own.end || !inside(own)))
        notes.Error(&doc, QStringLiteral("Отчетный период документа %1 вне %2 (%3)").arg(SpanText(own), where, SpanText(bounds)));
    }
    std::vector<TSpan> spans = MainPeriods(doc.node);
    std::vector<TSpan> whole;
    for (const TSpan& s : spans) {
      // Incomplete and reversed periods are left out of the overlap test. Periods outside the
      // bounds stay in it.
      if (s.begin == 0 || s.end == 0) {
        notes.Error(&doc, QStringLiteral("Период работы %1: не указана дата %2")
                              .arg(SpanText(s), s.begin == 0 ? QStringLiteral("начала") : QStringLiteral("окончания")));
        continue;
      }
      if (s.begin > s.end) {
        notes.Error(&doc, QStringLiteral("Период работы %1: начало позже окончания").arg(SpanText(s)));
        continue;
      }
      if (!inside(s))
        notes.Error(&doc, QStringLiteral("Период работы %1 вне %2 (%3)").arg(SpanText(s), where, SpanText(bounds)));
      whole.push_back(s);
    }
    std::sort(whole.begin(), whole.end(), [](const TSpan& a, const TSpan& b) { return a.begin < b.begin; });
    // Work before registration may run at two employers at once; a year's
    // main periods may not.
    const TVerifyGrade grade = r.Type() == RecType::KONV ? TVerifyGrade::Warning : TVerifyGrade::Error;
    // Periods are sorted by begin, and each is compared with the one reaching furthest so far, so
    // one enclosed by a long earlier period is caught. Dates 0101-1231, 0201-0301 and 0401-0501
    // report both later periods against the first. An end equal to the next begin also counts.
    size_t longest = 0;  // the period reaching furthest so far
    for (size_t i = 1; i < whole.size(); ++i) {
      if (whole[i].begin <= whole[longest].end)
        notes.Add(grade, &doc, QStringLiteral("Периоды работы %1 и %2 пересекаются").arg(SpanText(whole[longest]), SpanText(whole[i])));
      if (whole[i].end > whole[longest].end) longest = i;
    }
  }
}

}  // namespace VerifyChecks
