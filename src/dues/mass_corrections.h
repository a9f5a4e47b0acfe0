#pragma once
// The mass corrections of work periods and of contributions: over every
// person that the person table shows (with its filter), in the reporting
// year of the data module. A run is all or nothing: a failure or an abort
// with Escape undoes every write it made.
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <set>

#include "dues/pers_due.h"
#include "stage/stage_row.h"

class TDataBox;

enum class TStageMassMode { Add, Change, DeleteAll };

struct TStageMassParams {
  TStageMassMode mode = TStageMassMode::Add;
  TStageRow values;             // the values of the ticked fields
  std::set<QString> fields;     // ticked: "PER_BEGIN", "PER_END", "SPEC_COND" … as in MemStage
  bool onlyIfSingle = false;    // "Изменять если запись о стаже одна "
  bool onlyIfNone = false;      // "Добавлять при отсутствии записей"
};

struct TDuesMassParams {
  TPersDue values;
  std::set<QString> fields;  // ticked: "CATCODE", "DOPCODE", "INFOTYPE", "CORRTYPE", "INSURPART" …
};

namespace MassCorrections {

// How a run ended.
struct TRunResult {
  bool done = false;      // every person written
  int persons = 0;        // persons changed (0 unless done)
  int listed = 0;         // persons of the list visited
  explicit operator bool() const { return done; }
};

// Both ask first and report through the data module's TUserIo; done is
// false when refused, declined, aborted or failed (then nothing changed).
TRunResult Stage(TDataBox& box, const TStageMassParams& p);
TRunResult Dues(TDataBox& box, const TDuesMassParams& p);
// The same, for callers that want only the outcome and the count.
bool Stage(TDataBox& box, const TStageMassParams& p, int* count);
bool Dues(TDataBox& box, const TDuesMassParams& p, int* count);

// The fields the windows offer, in their order (MemStage and PersDue.dbf
// names).
const QStringList& StageFields();
const QStringList& DuesFields();

// The ticked fields' texts (field -> text) turned into parameters; the
// window and the command line both read their values through these.
// Periods: false with the reason for an unknown field or a text that is
// no value of it. Contributions: an unreadable number is 0, an unreadable
// information type 1; false only for an unknown field.
bool StageValues(const QMap<QString, QString>& texts, TStageMassParams& p, QString* error);
bool DuesValues(const QMap<QString, QString>& texts, TDuesMassParams& p, QString* error);

// For tests: called before each table write of a run with the table's
// object name; it may throw to stand for a failing disk.
std::function<void(const QString&)>& BeforeWrite();

// Writes the ticked fields of values into a row (used by both the mass
// correction and the command line).
void ApplyFields(TStageRow& row, const TStageRow& values, const std::set<QString>& fields);
void ApplyFields(TPersDue& due, const TPersDue& values, const std::set<QString>& fields);

}  // namespace MassCorrections
