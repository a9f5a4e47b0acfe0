/*
 * Remove makes three passes, each under a view guard with the filter, order and scope cleared so
 * that every row is seen and the windows' view comes back afterwards. The first pass collects each
 * not-loaded pack row whose document count is zero: its year, number, payment order and kind, plus
 * its record number. The second deletes the not-loaded document rows that match one of those
 * identities and counts them per pack. Only then does the third delete the collected pack rows by
 * record number.
 */
#include "storage/unfinished_packs.h"

#include <QList>
#include <tuple>

#include "storage/data_box.h"
#include "storage/view_guards.h"

namespace UnfinishedPacks {

namespace {

// Two ids are equal only when all four parts are. Both passes trim the kind before building an id,
// so trailing blanks never keep a match apart.
struct TPackId {
  qint64 year = 0, number = 0, payOrder = 0;
  QString docType;
  bool operator==(const TPackId& o) const {
    return std::tie(year, number, payOrder, docType) == std::tie(o.year, o.number, o.payOrder, o.docType);
  }
};

// A row counts only while the cursor is not past the end and stands on a record, that is, a record
// number other than 0.
bool AtRow(const TDbTable& t) { return !t.Eof() && t.RecNo() != 0; }

}  // namespace

QStringList Remove(TDataBox& box) {
  QStringList removed;
  TDbTable* packs = box.Table("Dbf_Packs");
  TDbTable* docs = box.Table("Dbf_ExpPack");
  if (!packs || !docs || !packs->IsOpen() || !docs->IsOpen()) return removed;

  QList<TPackId> ids;
  QList<quint32> rows;
  {
    TTableViewGuard guard(*packs);
    packs->SetFiltered(false);
    packs->SetTag(QString());
    packs->ClearScope();
    for (packs->First(); AtRow(*packs); packs->Next()) {
      if (packs->GetBool("LOADED") || packs->GetInt("DOCSINPACK") != 0) continue;
      ids << TPackId{packs->GetInt("INFOYEAR"), packs->GetInt("PACKNUM"), packs->GetInt("PayChargID"),
                     packs->GetString("DOCTYPE").trimmed()};
      rows << packs->RecNo();
    }
  }
  if (ids.isEmpty()) return removed;

  // Document rows first: a kill in between leaves the row, and the next
  // opening removes it then.
  QList<int> counts(ids.size(), 0);
  {
    TTableViewGuard guard(*docs);
    docs->SetFiltered(false);
    docs->SetTag(QString());
    docs->ClearScope();
    QList<quint32> doomed;
    for (docs->First(); AtRow(*docs); docs->Next()) {
      if (docs->GetBool("Loaded")) continue;
      const TPackId id{docs->GetInt("InfoYear"), docs->GetInt("PACKNUM"), docs->GetInt("PayChargID"),
                       docs->GetString("DOCTYPE").trimmed()};
      // Linear search over the collected ids; k indexes both ids and counts, so each document is
      // counted against the pack it belongs to.
      const int k = int(ids.indexOf(id));
      if (k < 0) continue;
      doomed << docs->RecNo();
      ++counts[k];
    }
    // Deletion waits until the scan has ended and then goes by record number; a record that can no
    // longer be reached is skipped.
    for (quint32 rec : doomed)
      if (docs->GoTo(rec)) docs->Delete();
  }
  {
    TTableViewGuard guard(*packs);
    packs->SetFiltered(false);
    packs->SetTag(QString());
    packs->ClearScope();
    for (quint32 rec : rows)
      if (packs->GoTo(rec)) packs->Delete();
  }
  for (int k = 0; k < ids.size(); ++k)
    removed << QStringLiteral("%1 №%2 %3: документов %4").arg(ids[k].year).arg(ids[k].number).arg(ids[k].docType).arg(counts[k]);
  return removed;
}

}  // namespace UnfinishedPacks
