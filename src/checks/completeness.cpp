#include "checks/completeness.h"

#include <QList>
#include <QtGlobal>
#include <algorithm>
#include <array>

#include "checks/check_rule.h"
#include "checks/full_inf_set.h"
#include "codes/clock.h"
#include "codes/work_modes.h"
#include "platform/error.h"

TCompleteness::TCompleteness(TCheckData& data, TUserIo* io) : data_(data), rules_(io) {}

bool TCompleteness::EvaluateCheckRules(int kind) {
  // A code the classifier does not hold would reach a pack as it stands.
  return rules_.EvaluateCheckRules(kind, data_.Tables()) && data_.CodeFaults(kind).isEmpty();
}

TCompletenessOutcome TCompleteness::UpdateCompleteness() { return UpdateCompleteness(data_.WorkMode()); }

TCompletenessOutcome TCompleteness::UpdateCompleteness(int kind) {
  TCompletenessOutcome out;
  try {
    const QString stored = data_.ReadFullInfSet().left(TFullInfSet::kDigits);
    out.complete = EvaluateCheckRules(kind);
    out.evaluated = true;
    TFullInfSet marks(stored);
    const int position = TFullInfSet::Position(kind, data_.ReportYear());
    const std::optional<bool> before = marks.Test(position);
    out.stored = marks.Set(position, out.complete);
    // Comparing the mark rather than the text: a stored text in another
    // spelling is not rewritten for nothing.
    if (out.stored && *before != out.complete) {
      data_.WriteFullInfSet(marks.Text());
      out.written = true;
    }
  } catch (const TKvError& e) {
    out.error = e.Text();
  } catch (const std::exception& e) {
    out.error = QString::fromLocal8Bit(e.what());
  } catch (...) {
    out.error = QStringLiteral("неизвестная ошибка");
  }
  if (!out.error.isEmpty()) qWarning("completeness mark not updated: %s", qUtf8Printable(out.error));
  return out;
}

bool TCompleteness::UpdateAllCompleteness() {
  const int savedYear = data_.ReportYear();
  QString stored;
  try {
    stored = data_.ReadFullInfSet().left(TFullInfSet::kDigits);
  } catch (const std::exception& e) {
    qWarning("completeness marks not updated: %s", e.what());
    return false;
  }
  TFullInfSet marks(stored);
  bool changed = false;

  // Year by year, so that the child tables are restricted once per year
  // and the person record is written once at the end. Today is read once:
  // the system date costs a time-zone lookup, and one run sees one date.
  const QDate today = TClock::Today();
  std::array<int, kCheckKindCount> kindFirst{}, kindLast{};
  int firstYear = Codes::FirstYear(0);
  int lastYear = Codes::LastYear(0, today);
  for (int k = 0; k < kCheckKindCount; ++k) {
    kindFirst[k] = Codes::FirstYear(k);
    kindLast[k] = Codes::LastYear(k, today);
    firstYear = std::min(firstYear, kindFirst[k]);
    lastYear = std::max(lastYear, kindLast[k]);
  }

  auto write = [&]() -> bool {
    if (!changed) return false;
    try {
      data_.WriteFullInfSet(marks.Text());
      return true;
    } catch (const std::exception& e) {
      qWarning("completeness marks not updated: %s", e.what());
    } catch (...) {
      qWarning("completeness marks not updated");
    }
    return false;
  };

  try {
    // The rules read nothing but the rows in view. In a year without rows
    // of its own a kind sees the same rows as in any other such year (the
    // person's, and those not kept by year), so it is judged once for all
    // of them: a person has rows in a year or two of the range.
    const std::optional<QSet<int>> withRows = data_.YearsWithRows();
    std::array<std::optional<bool>, kCheckKindCount> bareYear{};
    for (int year = firstYear; year <= lastYear; ++year) {
      // Marks that the field cannot hold are not worth evaluating.
      QList<int> kinds;
      for (int k = 0; k < kCheckKindCount; ++k)
        if (year >= kindFirst[k] && year <= kindLast[k] &&
            TFullInfSet::Storable(TFullInfSet::Position(k, year)))
          kinds << k;
      if (kinds.isEmpty()) continue;
      const bool bare = withRows && !withRows->contains(year);
      bool scoped = false;
      for (int k : kinds) {
        const int position = TFullInfSet::Position(k, year);
        bool complete = false;
        if (bare && bareYear[size_t(k)]) {
          complete = *bareYear[size_t(k)];
        } else {
          if (!scoped) {
            data_.SetReportYear(year);
            data_.ScopeChildren();
            scoped = true;
          }
          try {
            complete = EvaluateCheckRules(k);
          } catch (const std::exception& e) {
            // This mark stays as it was; the others go on.
            qWarning("completeness mark not updated: %s", e.what());
            continue;
          }
          if (bare) bareYear[size_t(k)] = complete;
        }
        if (*marks.Test(position) != complete) {
          marks.Set(position, complete);
          changed = true;
        }
      }
    }
  } catch (...) {
    data_.SetReportYear(savedYear);
    data_.ScopeChildren();
    write();
    throw;
  }
  data_.SetReportYear(savedYear);
  data_.ScopeChildren();
  return write();
}
