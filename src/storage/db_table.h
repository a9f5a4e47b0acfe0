#pragma once
// TDbTable: one table object of the data module ("Dbf_PersInfo" …), a
// cursor of the table engine that also knows its definition and tells its
// owner (TTableEvents, which the data module implements) what happens to
// it, so that the owner can fill keys and parent links into new rows,
// delete the rows that hang below a deleted one, and move second-level
// children along with their parent row.
//
// Always use the table through TDbTable (never through a Dbf::TDbfTable
// reference): Append, Delete and the moves are redeclared here.
#include <QVariant>

#include "platform/dbf/dbf_table.h"
#include "storage/schema.h"
#include "storage/table_events.h"

class TDbTable : public Dbf::TDbfTable {
public:
  TDbTable(TTableEvents& owner, const TTableDef& def, QString objectName, bool secondView = false);

  const QString& ObjectName() const { return objectName_; }
  const TTableDef& Def() const { return def_; }
  // A read-only second view (Dbf_LookUp, Dbf_LookOrg).
  bool IsSecondView() const { return secondView_; }

  // Starts a new row and lets the owner fill it in. Throws TKvError
  // ("Ошибка генерации уникального ключа" when no key could be had); the
  // row is then cancelled.
  void Append();
  // Deletes the rows below this one first (work-period condition lines,
  // periods of an employer before 2002), then the row itself.
  void Delete();

  // Moves; each tells the owner that the current row may have changed.
  void First();
  void Last();
  void Next();
  void Prior();
  bool GoTo(quint32 recNo);
  bool Seek(const QVariant& key, bool soft = false);
  bool Locate(const QStringList& fields, const QVariantList& values, Dbf::TLocateOptions opt = {});
  bool Locate(const QString& field, const QVariant& value, Dbf::TLocateOptions opt = {});
  void RestorePosition(const Dbf::TPosition& pos);
  void Post();

  // The owner's row filter of this table (reporting year, work mode,
  // validity of a code); tables whose filter is switchable start with it off.
  void SetFiltered(bool on);
  bool Filtered() const { return filtered_; }

private:
  void Moved();
  TTableEvents& owner_;
  const TTableDef& def_;
  QString objectName_;
  bool secondView_ = false;
  bool filtered_ = false;
};
