#pragma once
// Loads any bytes as a pack file into a database of its own, with every
// question answered "Yes" (so an unknown organisation is added), and, when
// asked, a write that fails part-way through a document. The fuzz target
// and the test of its kept inputs share it so that the test replays exactly
// what the target does.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "packs/pack_load.h"
#include "platform/error.h"
#include "platform/user_io.h"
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

  // failAt: 0, or the number of the table write that fails.
  TLoadResult Load(const QByteArray& bytes, int failAt) {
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
    try {
      return load.Load(path);
    } catch (const TKvError&) {
      // Abandoned as a whole with its message, as the callers expect.
      return {};
    }
  }
  TDataBox& Box() { return *box_; }

private:
  QString Program() const { return dir_.filePath(QStringLiteral("prog")); }
  QTemporaryDir dir_;
  TYesUserIo io_;
  std::unique_ptr<TDataBox> box_;
};
