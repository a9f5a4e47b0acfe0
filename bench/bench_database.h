#pragma once
// The generated databases of the benchmarks: a new base with one
// organisation, whose tables a benchmark then fills directly.
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include "platform/user_io.h"
#include "storage/data_box.h"

struct TBenchBase {
  QTemporaryDir dir;
  QString regNum;  // the organisation's registration number, when one is needed

  TDataBoxOptions Options() const {
    TDataBoxOptions o;
    o.programFolder = dir.path();
    o.programVersion = QStringLiteral("1.0.0.1");
    o.baseFolder = dir.filePath(QStringLiteral("Base"));
    o.firstOrganisation = [regNum = regNum](TDataBox&, TDbTable& org) {
      org.SetString("VIEWNAME", QStringLiteral("ТЕСТ"));
      if (!regNum.isEmpty()) org.SetString("REGNUM", regNum);
      return true;
    };
    return o;
  }

  QString OrgFile(const char* name) const {
    return QDir(dir.filePath("Base/Org1")).filePath(QString::fromLatin1(name));
  }

  // Creates the base with its organisation and closes it again.
  void CreateEmpty(TUserIo& io) const {
    TDataBox first(io);
    first.Create(Options());
    first.Finish();
  }
};
