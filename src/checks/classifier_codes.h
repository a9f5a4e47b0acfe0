#pragma once
// TClassifierCodes: is a code given for a field one of its classifier's
// codes, and in force when it is used? The person card, its command-line
// twin, the work-period entry window and the completeness check all ask
// it, so a code refused at entry is the same code that marks a stored
// person incomplete.
//
// A classifier without rows judges nothing: a database whose code lists
// were never filled must stay workable. Deleted rows are not codes.
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "stage/stage_row.h"

class TDataBox;
namespace Dbf {
class TDbfTable;
}

class TClassifierCodes {
public:
  explicit TClassifierCodes(TDataBox& box);
  ~TClassifierCodes();

  // The category of the reporting year ("CATCODE"): "" when it is empty,
  // a code of the classifier in force in the year, or the classifier is
  // empty; otherwise the message naming the field.
  QString CategoryFault(const QString& code, int year);

  // The work-period codes checked against the period's dates: special
  // conditions, territorial conditions, length of service and the basis
  // of calculated record.
  static const QStringList& PeriodFields();
  QString PeriodFault(const QString& field, const QString& code, const QDate& begin, const QDate& end);
  QStringList PeriodFaults(const TStageRow& row);

  // The faults of the current person in the data module's tables as they
  // stand (the contribution row and the main work periods of the year),
  // for the work mode; empty for a mode without such codes.
  QStringList PersonFaults(int mode, int year);

  // The caption under which the user sees the field.
  static QString FieldCaption(const QString& field);

private:
  struct TEntry {
    QDate from, to;
  };
  struct TClassifier {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    QDateTime readAt;
    bool loaded = false;
    QHash<QString, std::vector<TEntry>> codes;  // upper-cased trimmed code
  };
  // The classifier's rows as they are now: read again whenever its file
  // changed since the last reading (the editor may have closed meanwhile).
  const TClassifier& Load(const QString& object);
  // A view of the periods' further-condition lines, opened at first use.
  Dbf::TDbfTable* Lines();
  QString Fault(const QString& field, const QString& object, const QString& code,
                const std::function<bool(const TEntry&)>& inForce, const QString& when);

  TDataBox& box_;
  QHash<QString, TClassifier> cache_;
  std::unique_ptr<Dbf::TDbfTable> lines_;
};
