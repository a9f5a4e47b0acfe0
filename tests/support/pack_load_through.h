#pragma once
// Loads any bytes as a pack file into a database of its own, with every
// question answered "Yes" (so an unknown organisation is added), and, when
// asked, a write that fails part-way through a document. The fuzz target
// and the test of its kept inputs share it so that the test replays exactly
// what the target does.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "packs/pack_load.h"
#include "platform/error.h"
#include "platform/user_io.h"
#include "platform/write_fault.h"
#include "storage/data_box.h"

class TYesUserIo : public TSilentUserIo {
public:
  bool Ask(const QString&, const QString&) override { return true; }
};

class TPackLoadThrough {
public:
  TPackLoadThrough() {
    QDir().mkpath(Program());
    box_ = std::make_unique<TDataBox>(io_);
    TDataBoxOptions o;
    o.programFolder = Program();
    o.programVersion = QStringLiteral("2.5.8.410");
    o.firstOrganisation = [](TDataBox&, TDbTable& org) {
      org.SetString("REGNUM", "087001012345");
      org.SetString("FULLNAME", QStringLiteral("ООО"));
      org.SetString("VIEWNAME", QStringLiteral("ООО (087-001-012345)"));
      return true;
    };
    box_->Create(o);
  }
  ~TPackLoadThrough() {
    try {
      box_->Finish();
    } catch (...) {
    }
  }

  // failAt: 0, or the number of the table write that fails; fullAfter:
  // -1, or the bytes written before the disk is full.
  TLoadResult Load(const QByteArray& bytes, int failAt, qint64 fullAfter = -1) {
    const bool xml = bytes.left(64).toLower().contains("<?xml");
    const QString path = dir_.filePath(xml ? QStringLiteral("PFR-700-Y-2004.XML") : QStringLiteral("00012345.001"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    f.write(bytes);
    f.close();
    TPackLoad load(*box_);
    int writes = 0;
    if (failAt > 0)
      load.SetJournalHook([&writes, failAt](const QString&) {
        if (++writes == failAt) throw TKvError(QStringLiteral("отказ записи"));
      });
    std::unique_ptr<TWriteFaultScope> full;
    if (fullAfter >= 0) full = std::make_unique<TWriteFaultScope>(fullAfter);
    try {
      return load.Load(path);
    } catch (const TKvError&) {
      // Abandoned as a whole with its message, as the callers expect.
      return {};
    }
  }

  // Every file of the database, by its path inside the program folder.
  using TFiles = std::map<QString, QByteArray>;
  TFiles Files() const {
    TFiles files;
    QDirIterator it(Program(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      QFile f(path);
      if (f.open(QIODevice::ReadOnly)) files[QDir(Program()).relativeFilePath(path)] = f.readAll();
    }
    return files;
  }

  // After a load that did not succeed: the files are as before, unless an
  // organisation was added on the way (the user agreed to that, and it
  // stays). Empty when so, else the first file that differs.
  static QString UndoFault(const TFiles& before, const TFiles& after) {
    for (const auto& [name, bytes] : after)
      if (name.contains(QStringLiteral("organiz"), Qt::CaseInsensitive) && (!before.count(name) || before.at(name) != bytes))
        return {};
    // The data are the tables and their memos. Choosing the file's
    // organisation, before the load's own change begins, refreshes its key
    // counter (keys only ever go forward), records the choice in the
    // settings and keeps the highlight marks: none of that is the load's.
    const auto data = [](const QString& name) {
      return (name.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive) ||
              name.endsWith(QStringLiteral(".dbt"), Qt::CaseInsensitive)) &&
             !name.endsWith(QStringLiteral("DBSet.dbf"), Qt::CaseInsensitive);
    };
    for (const auto& [name, bytes] : before)
      if (data(name) && (!after.count(name) || after.at(name) != bytes)) return name;
    for (const auto& [name, bytes] : after)
      if (data(name) && !before.count(name)) return name;
    return {};
  }
  TDataBox& Box() { return *box_; }

private:
  QString Program() const { return dir_.filePath(QStringLiteral("prog")); }
  QTemporaryDir dir_;
  TYesUserIo io_;
  std::unique_ptr<TDataBox> box_;
};
