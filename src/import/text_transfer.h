#pragma once
// Text import and export of persons, their work periods and contributions
// by a template. The importer reads each data line whole before it writes
// anything, and writes the person, the period and the contribution row of
// one line together: should one of them fail, the others of that line are
// undone, so no person is left without the period of its line.
#include <QString>
#include <QStringList>
#include <memory>

#include "import/template_text_file.h"

class TDataBox;

// What a run did, for the window's closing message and for kvaris-cli.
struct TTransferReport {
  bool ok = false;
  int errorCode = 0;   // of the data file, when it failed
  int errorLine = 0;   // its line number
  QString message;     // the closing message shown
  int linesRead = 0;
  int linesImported = 0;
  int personsAdded = 0;
  int personsUpdated = 0;
  int periodsAdded = 0;
  int periodsUpdated = 0;
  int duesWritten = 0;
  int personsExported = 0;
  int linesWritten = 0;
  QStringList notes;   // "Строка 7: …": what was skipped or stopped the run, and why
};

class TTextTransfer {
public:
  explicit TTextTransfer(TDataBox& box);
  ~TTextTransfer();

  // The template (data file) the runs use; the editor fills its positions.
  TTemplateTextFile& File();

  // Reads a template; false (the file's error code set) when it fails.
  bool ReadTemplate(const QString& path);

  // The flags of Load as the template's field names ask for them.
  bool WantsStages() const;
  bool WantsDues() const;

  // Imports the data file. Messages go through the data module's TUserIo.
  bool Load(const QString& path, bool stages, bool dues);
  // Exports every person of PersInf.dbf in its current order and filter.
  bool UnLoad(const QString& path);
  // Ends the run after the current line.
  void RequestStop() { stop_ = true; }

  const TTransferReport& Report() const { return report_; }

private:
  class TFile;
  bool LoadLines(bool stages, bool dues);
  TDataBox& box_;
  std::unique_ptr<TFile> file_;
  TTransferReport report_;
  bool stop_ = false;
};
