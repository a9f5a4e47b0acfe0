#pragma once
// The auto-correction of the database menu ("Автокорректировка"): the key
// and parent-link structure of the person tables rebuilt from the tables
// themselves, rows that can no longer be attached deleted, fresh keys for
// missing or repeated ones, and the optional normalisations, each person
// touched added to the highlight marks.
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "storage/sel_rec.h"

class TDataBox;
namespace Dbf {
class TDbfTable;
}

// The options of the window "Параметры автокорректировки БД", all on by
// default.
struct TRecoverOptions {
  bool highlightChanged = true;  // CB_HighLightChanged
  bool checkDBStruct = true;     // CB_CheckDBStruct
  bool regroupSZVK = true;       // CB_RegroupSZVK
  bool checkSZVK = true;         // CB_CheckSZVK
  bool convAddr = true;          // CB_ConvAddr
  bool checkPacks = true;        // CB_CheckPacks
  bool checkDocNum = true;       // CB_CheckDocNum
  bool checkFull = true;         // CB_CheckFull
};

// One option: its control name, caption and the description shown in
// ME_Diz.
struct TRecoverOption {
  const char* control;
  const char* caption;
  const char* description;
  bool TRecoverOptions::*flag;
};
const std::vector<TRecoverOption>& RecoverOptionList();

// What a run changed, table by table.
struct TRecoverReport {
  struct TTable {
    QString file;
    int deleted = 0;      // records deleted
    int newKeys = 0;      // records given a new key
    int changed = 0;      // records written back otherwise (year, cleaned fields)
  };
  std::vector<TTable> tables;
  int preRegistrationCorrected = 0;  // persons whose work before registration changed
  int addressesCorrected = 0;   // rows of PersInf.dbf, Change.DBF, Dupl.DBF
  int packsAdded = 0;           // pack rows made from their documents
  int packsUnfinished = 0;      // pack rows a killed forming left, removed with their documents
  int packsMerged = 0;          // repeated pack rows removed
  bool packsRecreated = false;  // Packs.DBF made anew (its memo file was gone)
  int documentsCorrected = 0;   // persons whose identity document was normalised
  int contributionsCorrected = 0;
  int completenessChanged = 0;  // persons whose completeness marks changed
  int completenessFailed = 0;   // persons whose marks could not be recomputed
  int personsMarked = 0;        // in the highlight marks at the end
  QStringList notDone;          // options asked for that this run could not do
  QStringList Lines() const;    // a readable summary
};

// The steps that need layers above the storage (the work-period store, the
// check rules). Their owner plugs them in; a step left empty is reported
// as not done when its option is on.
struct TRecoverHooks {
  // The pre-registration periods of one person: regrouped by employer
  // and/or corrected. True when anything changed (and was saved).
  std::function<bool(qint64 person, bool regroup, bool correct)> preRegistration;
  // The completeness marks of the current Dbf_PersInfo row recomputed.
  // True when they changed.
  std::function<bool()> completeness;
};

class TAutoCorrect {
public:
  explicit TAutoCorrect(TDataBox& box, TRecoverHooks hooks = {});
  ~TAutoCorrect();

  // Runs the chosen steps. False when a key could not be had (after the
  // message); what was written until then stays.
  bool Run(const TRecoverOptions& options);
  const TRecoverReport& Report() const { return report_; }

private:
  struct TCopyRow {
    qint64 uniqNum = 0;
    qint64 uniqLev1 = 0;
    bool deleted = false;   // to be deleted (or deleted already)
    bool was = false;       // deleted before the run
    bool changed = false;
    QString docType;
    int infoYear = 0;
    int beginYear = 0;      // year of PER_BEGIN (work periods)
  };
  using TCopy = std::vector<TCopyRow>;

  bool Structure();
  void Scan(const QString& file, TCopy& copy);
  bool NewKey(int kind, qint64& key);
  void Correct(const QString& file, TCopy& copy, bool clean);
  void Highlight(qint64 person);
  void PreRegistration();
  void Addresses();
  void CheckPacks();
  void DocumentNumbers();
  void Contributions();
  void Completeness();
  QList<qint64> PersonsByName();
  QString PathOf(const QString& file) const;

  TDataBox& box_;
  std::unique_ptr<Dbf::TDbfTable> names_;  // PersInf.dbf by key, for the marks
  QSet<qint64> marked_;
  std::vector<TSelRec::TItem> pendingMarks_;
  TRecoverHooks hooks_;
  TRecoverOptions options_;
  TRecoverReport report_;
  bool keyFailed_ = false;
};
