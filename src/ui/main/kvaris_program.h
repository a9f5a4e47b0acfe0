#pragma once
// TKvarisProgram: the desktop program's life: the splash and its progress,
// the data module, the main window and its start-up step, and the clean
// end that writes the settings and the highlight marks.
#include <QString>
#include <memory>

#include "storage/data_box.h"

class TFmSplash;
class TKladrReaders;
class TMainForm;
class TQtUserIo;
class TSingleInstance;

struct TKvarisStart {
  QString programFolder;  // empty: the folder of the program file
  QString version;
  QString iniPath;        // --ini
  QString baseFolder;     // --base
  QString instanceKey;    // empty: one copy per user
  int splashMinMs = 2000;
};

class TKvarisProgram {
public:
  enum TResult { kStarted, kOtherCopy, kCancelled, kFailed };

  TKvarisProgram();
  ~TKvarisProgram();  // ends cleanly when not done yet

  // Shows the splash, opens the database and the main window. On kFailed
  // the error was shown; kCancelled: no first organisation was given.
  TResult Start(const TKvarisStart& start);
  // The clean end: settings, highlight marks, tables.
  void Finish();

  TMainForm* MainForm() { return main_.get(); }
  TDataBox* Box() { return box_.get(); }
  TQtUserIo& Io() { return *io_; }
  // The splash's progress as last shown (20, 40, 60, 80, 100).
  const QList<int>& SplashSteps() const { return steps_; }

private:
  std::unique_ptr<TQtUserIo> io_;
  std::unique_ptr<TSingleInstance> instance_;
  std::unique_ptr<TDataBox> box_;
  std::unique_ptr<TKladrReaders> kladr_;  // opened after the database, closed before it
  std::unique_ptr<TMainForm> main_;
  QList<int> steps_;
};
