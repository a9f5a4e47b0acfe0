#pragma once
// TPersonFilter: the saved person filter. Filtering by conditions walks
// the persons in "FIO" order, keeps those the conditions accept as keys
// of the hand-filled tag "Filter" of Filter.nsx (the surname, 30
// characters) and puts the person table in that tag; filtering the
// selected rows does the same for the rows given. The conditions are
// compared value by value (TFilterMatcher); a typed text is never made
// into an expression.
//
// It talks to the user through TUserIo only: the filter window and
// `kvaris-cli person filter` run the same code.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

#include "workspace/filter_conditions.h"

class TDataBox;
class TUserIo;
class TLiveCompleteness;
namespace Dbf {
class TDbfTable;
}

namespace Workspace {

// Decides for one person at a time whether the conditions accept it, for
// the data module's work mode and reporting year. What it needs of the
// child tables it reads once, when it is made.
class TFilterMatcher {
public:
  TFilterMatcher(TDataBox& box, const TFilterConditions& c);
  ~TFilterMatcher();
  TFilterMatcher(const TFilterMatcher&) = delete;
  TFilterMatcher& operator=(const TFilterMatcher&) = delete;

  // The person under the cursor of a PersInf.dbf table. A completeness
  // mark that the year cannot store is asked of the check rules, over the
  // data module's current person: pass the data module's own person
  // table then.
  bool Accepts(const Dbf::TDbfTable& person);

private:
  struct TDue {
    QString catCode;
    int dopCode = 0, infoType = 0, corrType = 0;
  };
  void ReadPacks();
  void ReadDues();
  void ReadStages();
  void ReadPreRegistration();
  bool Complete(const Dbf::TDbfTable& person);

  TDataBox& box_;
  TFilterConditions c_;
  int mode_ = 0, year_ = 0;
  QString office_;  // lower case
  TPackNumberList packs_;
  QHash<qint64, qint64> packNum_;  // person -> PACKNUM of the first row of the mode and year
  QHash<qint64, TDue> dues_;       // person -> first PersDue.dbf row of the year
  QSet<qint64> withSpec_, withWrk_, withTer_;
  std::unique_ptr<TLiveCompleteness> live_;
};

struct TFilterRun {
  int accepted = 0;
  bool cancelled = false;
};

class TPersonFilter {
public:
  // io: where messages, progress and the Escape question go; the data
  // module's by default.
  explicit TPersonFilter(TDataBox& box, TUserIo* io = nullptr);

  // "Установить" with "Работа с установленным фильтром". The conditions
  // are written to Filter.dat unless the run was cancelled. Nobody
  // accepted: "Не найдено записей, удовлетворяющих заданному условию",
  // and no filter is in force.
  TFilterRun ApplyConditions(const TFilterConditions& c);
  // "Установить" with "Работа c выбранными записями": the persons of
  // these PersInf.dbf records, in this order. The window's conditions
  // (`kept`) go to Filter.dat once a filter is in force: the next opening
  // of the database finds the filter by that file.
  TFilterRun ApplySelection(const QList<quint32>& recNos, const TFilterConditions& kept = {});
  // "Отменить фильтр", and "Отказаться" with no run going on.
  void Cancel();

  // The records the conditions accept, in "FIO" order, with nothing
  // written and the saved filter left as it is.
  QList<quint32> Matching(const TFilterConditions& c);

private:
  // Either the given records or those the matcher accepts.
  TFilterRun Build(const QList<quint32>* recNos, TFilterMatcher* matcher);

  TDataBox& box_;
  TUserIo& io_;
};

}  // namespace Workspace
