#pragma once
#include <QSet>
#include <optional>
// Keeps a person's completeness marks (FULLINFSET) in step with the data:
// the current work mode and year after a save, or every mode and year
// after a load, an import or a repair.
#include <QString>
#include <QStringList>

#include "checks/check_rules.h"
#include "checks/check_table.h"

// What the completeness update needs of the data module. TDataBoxCheckData
// serves it over TDataBox; tests use an in-memory one.
class TCheckData {
public:
  virtual ~TCheckData() = default;

  // The tables as the rules read them, restricted to the current person
  // and reporting year.
  virtual TCheckTables& Tables() = 0;
  virtual int WorkMode() const = 0;
  virtual int ReportYear() const = 0;
  virtual void SetReportYear(int year) = 0;
  // Restricts the child tables to the current person and reporting year.
  virtual void ScopeChildren() = 0;
  // FULLINFSET of the current person, as stored.
  virtual QString ReadFullInfSet() = 0;
  // Stores FULLINFSET into the current person's record and posts it; a
  // failed write leaves the record as it was and throws.
  virtual void WriteFullInfSet(const QString& text) = 0;
  // The years in which the current person has rows in the tables that
  // ScopeChildren restricts by year; nullopt when that cannot be told
  // (every year is then judged on its own rows).
  virtual std::optional<QSet<int>> YearsWithRows() { return std::nullopt; }
  // The codes of the current person and reporting year that their
  // classifiers do not hold or that are not in force then, one message
  // each naming the field; such data are not complete for the kind.
  virtual QStringList CodeFaults(int kind) {
    Q_UNUSED(kind);
    return {};
  }
};

struct TCompletenessOutcome {
  bool evaluated = false;  // the rules ran to a result
  bool complete = false;   // their result
  bool stored = false;     // the mark's position lies inside the field
  bool written = false;    // the person record was rewritten
  QString error;           // the error that left the mark as it was, if any
};

class TCompleteness {
public:
  // A bulk run keeps one object, so that a broken rule is reported once.
  TCompleteness(TCheckData& data, TUserIo* io);

  // The rules of one kind over the current person and reporting year.
  bool EvaluateCheckRules(int kind);

  // Recomputes the current person's mark for the current work mode and
  // reporting year. The record is rewritten only when the mark changes; a
  // mark whose position cannot be stored leaves the field untouched. Any
  // error leaves the mark as it was and is not passed on.
  TCompletenessOutcome UpdateCompleteness();
  // The same for a given kind and the current reporting year.
  TCompletenessOutcome UpdateCompleteness(int kind);

  // Recomputes every mark of the current person: every kind 0..12 in
  // every year of its range up to the last open year. The reporting year
  // is restored and the child tables restricted again afterwards, also
  // when restricting them fails (that error is passed on). The record is
  // written at most once. Returns whether it was.
  bool UpdateAllCompleteness();

  TCheckRules& Rules() { return rules_; }

private:
  TCheckData& data_;
  TCheckRules rules_;
};
