#pragma once
// Every table of the database written down as data: its file name, the
// folder it lives in, its fields in order and the tags of its production
// index. Tables are created from these lists and existing files are
// compared against them.
#include <QList>
#include <QString>

#include "platform/dbf/dbf_defs.h"

enum class TTableFolder {
  Base,   // Organiz.dbf
  Codes,  // the classifiers
  Org,    // the data of one organisation
};

struct TTableDef {
  QString objectName;  // the data module's name for it, "Dbf_PersInfo"
  QString fileName;    // spelled as on disk, "PersInf.dbf"
  TTableFolder folder = TTableFolder::Org;
  Dbf::TFieldList fields;
  Dbf::TTagList tags;  // the first tag is the order a table opens in

  int FieldIndex(const QString& name) const;  // case-insensitive, -1 when absent
  QString BaseName() const;                   // file name without extension
};

class TSchema {
public:
  // All tables in the data module's order. DBSet.dbf is not among them:
  // the key counter owns it.
  static const QList<TTableDef>& Tables();
  // By file name or by object name, case-insensitive; nullptr when unknown.
  static const TTableDef* FindByFile(const QString& fileName);
  static const TTableDef* FindByObject(const QString& objectName);
  static const TTableDef& Get(const QString& objectName);  // throws TKvError when unknown
  static QList<const TTableDef*> InFolder(TTableFolder folder);

  // The one-record table of the key counter, 11 fields, no index.
  static const TTableDef& DBSet();

  // The person-and-year key of the child tables.
  static QString PersonYearKeyExpr();
  // Ten digits of the person's key, then four of the year.
  static QString PersonYearKey(qint64 uniqLev1, int infoYear);
  // The three-character kind prefix used by ExpPack.dbf's "FindWM" and "WMYear".
  static QString DocGroupExpr();
};
