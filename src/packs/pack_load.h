#pragma once
// TPackLoad: loads an exchange file (text 2.00-2.50, 3.00, 4.00 or XML
// 7.00) into the database: the file's organisation is found (or added
// after asking), its documents merged one by one, the completeness marks
// of every person written recomputed, and the file registered as a loaded
// pack with its stored copy. The packs window and `kvaris-cli pack load`
// both drive it; it talks to the user only through TUserIo.
//
// A file loads whole or not at all. It is read through once before
// anything is written, so a file that cannot be read to its end without a
// reader error changes nothing. Any failure after that (a document that
// cannot be written, a full disk, the registration, the user stopping
// it) puts every table file back byte for byte; only an organisation the
// user agreed to add stays.
#include <QString>
#include <QStringList>
#include <functional>

class TDataBox;
class TLoadJournal;
class TPackSource;
class TRecord;

struct TLoadResult {
  bool ok = false;           // loaded to the end and registered
  bool declined = false;     // the user did not add the organisation
  QString file;
  int kind = 0;              // the pack's document kind
  int year = 0;              // its reporting year
  int packNumber = 0;
  int documents = 0;         // documents merged
  int personsAdded = 0;
  int personsChanged = 0;
  qint64 packRow = 0;        // the loaded pack's row; 0 when not registered
  bool canceled = false;     // the user stopped it
  QString error;             // the reason it stopped, as shown
  QStringList protocol;      // one line per document and per event
};

class TPackLoad {
public:
  explicit TPackLoad(TDataBox& box);

  TLoadResult Load(const QString& path);

  // Completeness marks after each document (on by default).
  void SetUpdateCompleteness(bool on) { completeness_ = on; }
  // For tests and the fuzz target: a hook into every table write.
  void SetJournalHook(std::function<void(const QString&)> hook) { hook_ = std::move(hook); }

private:
  // The documents merged and the file registered; false with r.error set.
  bool MergeAll(TLoadResult& r, TPackSource& source, int found, const TRecord& pachk, const QString& path);
  bool Register(TLoadResult& r, const QString& path, int docCount, qint64 payOrder);
  TDataBox& box_;
  bool completeness_ = true;
  std::function<void(const QString&)> hook_;
};
