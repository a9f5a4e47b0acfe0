#pragma once
// TPackForming: one forming run. It walks the export order of a document
// kind, cuts packs by the document, sheet and group limits, writes each
// pack with the text or the XML writer, and records packs and documents in
// the registry. It talks to the user only through TUserIo. The packs
// window and `kvaris-cli pack form` both drive it.
//
// Kinds formed: those DocFactory makes (ADV-1, ADV-2, ADV-3, SZV-4); a new
// kind is taken as soon as the factory makes it.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QList>
#include <functional>
#include <vector>

#include "documents/doc_options.h"

class TDataBox;
class TPFDoc;
struct TCfgRec;
class TPreparedReport;
struct TFormedPack;

// The options of a forming run: the document's (year, quarter, date,
// start number, limits, order, list, rounding, payment order), handed to
// the document as they are, and the run's own.
struct TFormingOptions : TDocOptions {
  int mode = 0;             // the main window's kind number
  bool xml = false;
  bool countForms = true;   // count the sheets of the printed forms
  // "Формировать печатные формы": each pack's forms, its inventory and
  // list are handed to `printout` (the window previews or prints them, the
  // command line writes PDF). Needs countForms.
  bool printForms = false;
  std::function<void(const TPreparedReport& pages, const TFormedPack& pack)> printout;
  bool includeUnloaded = false;  // "выгруженные данные (ВД)": persons already in a pack again
  bool includeNonFull = true;    // "неполные данные (НД)": persons marked incomplete too
  bool testMode = false;    // no registry writes
  bool formingYearInXmlName = true;  // false: the reporting year names the XML file
  // Each written file goes through the built-in check; its findings join
  // the protocol (the settings turn it on by default).
  bool verify = false;
  QString keepFolder;       // when set, each written file is copied here too
  // A file of the copy's name already in keepFolder is replaced only when
  // the user says so (the command line asks); otherwise it is replaced.
  bool askBeforeReplacing = false;
  // Re-forming: the pack row whose persons are formed again, in its order;
  // its row takes the first pack. soft: no registry writes but the first
  // pack's file (SoftReUnLoad).
  qint64 reformPack = 0;
  bool softReform = false;
};

struct TFormedPack {
  qint64 uniqNum = 0;       // 0 in test mode
  int number = 0;
  QString docType;
  int documents = 0;
  int sheets = 0;
  QString fileName;
  // The copy in keepFolder was written (false: an existing file was kept).
  bool copied = true;
  // The built-in check's findings on the file, when forming checked it.
  int verifyErrors = 0;
  int verifyWarnings = 0;
};

struct TFormingResult {
  QList<TFormedPack> packs;
  // The protocol of the run; it begins with the remarks.
  QStringList protocol;
  // What the user must hear of besides the packs: persons left out or
  // whose data were cut, copies not written.
  QStringList remarks;
  bool cancelled = false;   // Escape, or the last pack left uncompleted
  bool nothingToDo = false;
  bool declined = false;    // the user answered No before anything was formed
};

class TPackForming {
public:
  explicit TPackForming(TDataBox& box);
  // Throws TKvError with the message when the run is abandoned (no kind
  // for the mode, a write failure, a template missing, a register without
  // its payment order); the user has been told nothing yet then: the
  // caller shows the text.
  TFormingResult Run(const TFormingOptions& options);

  // The forming options of the settings (section "Packs" and the output
  // format): the packs window and the command line form alike from them.
  // Kind, year, quarter, start number and date are the caller's.
  static TFormingOptions FromSettings(const TCfgRec& cfg);

  // Kind numbers the engine forms now.
  static QList<int> FormedModes();
  // The mode that forms a pack row's kind; 0 when none.
  static int ModeOfDocType(const QString& docType);
  // Forms a pack row again: its document rows are removed (not under
  // soft), then its persons are formed with its year, quarter and number.
  // Throws TKvError as Run does, and for the statement of payments.
  TFormingResult Reform(qint64 packRow, TFormingOptions options);

private:
  // The questions asked before a new run of an application or a register;
  // false when the user declined.
  bool ConfirmStart(const TFormingOptions& o, const TPFDoc& doc);

  TDataBox& box_;
  std::vector<qint64> reformPersons_;
  bool reforming_ = false;
};
