#pragma once
// A database in a temporary folder, opened by a TDataBox the way the
// program opens it at start-up, with one organisation ("Org1\") and any
// number of generated persons. The folder goes away with the object.
#include <QTemporaryDir>
#include <memory>

#include "storage/data_box.h"
#include "support/scripted_user_io.h"

class TTempDatabase {
public:
  // persons: how many persons to add (UNIQNUM 1..n, surnames "ФАМИЛИЯ1" …).
  explicit TTempDatabase(int persons = 0, const QString& version = QStringLiteral("2.5.8.410"));
  ~TTempDatabase();

  TDataBox& Box() { return *box_; }
  TScriptedUserIo& Io() { return io_; }
  TDbTable& T(const QString& objectName) { return box_->Get(objectName); }

  QString ProgramFolder() const { return root_.path() + "/prog/"; }
  QString BaseFolder() const { return ProgramFolder() + "Base/"; }
  QString CodesFolder() const { return BaseFolder() + "Codes/"; }
  QString OrgFolder() const { return BaseFolder() + "Org1/"; }
  TDataBoxOptions Options() const;

  // Appends persons with generated questionnaire data; returns their keys.
  QList<qint64> AddPersons(int count);
  // Ends the data module cleanly (settings written, tables closed).
  void Close();
  // Ends it and starts a new one on the same folders.
  void Reopen();
  // Starts the data module again after Close (throws what Create throws).
  void Open();

private:
  QTemporaryDir root_;
  TScriptedUserIo io_;
  QString version_;
  std::unique_ptr<TDataBox> box_;
  int added_ = 0;
};
