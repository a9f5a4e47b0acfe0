/*
 * Rebuild makes one pass over Packs.DBF that indexes the packs by PackKey and lists the rows whose
 * key was already seen. Each such repeat is then merged into the first row with its key and
 * deleted. A second, optional pass over ExpPack.dbf collects the keys no pack row has and counts
 * their documents per key. A pack row is appended for each of those keys, numbered on from the
 * largest UNIQNUM seen. Both tables are worked through cursors opened here, and the result counts
 * merged and added rows.
 */
#include "storage/pack_register_rebuild.h"

#include <QDate>
#include <QHash>
#include <vector>

#include "platform/dbf/dbf_table.h"
#include "platform/error.h"
#include "storage/folder_rules.h"

using Dbf::TDbfTable;
using Dbf::TOpenMode;

namespace PackRegister {

namespace {

// A pack is known by its year, number, kind and payment order, as its
// documents in ExpPack.dbf point at it.
QString PackKey(const TDbfTable& t) {
  // DOCTYPE is trimmed so that padding cannot split one pack into two keys, and a table without
  // PayChargID keys with 0: INFOYEAR 2010, PACKNUM 7, DOCTYPE "ABC " and no PayChargID give
  // "2010/7/ABC/0".
  return QStringLiteral("%1/%2/%3/%4")
      .arg(t.GetInt("INFOYEAR"))
      .arg(t.GetInt("PACKNUM"))
      .arg(t.GetString("DOCTYPE").trimmed())
      .arg(t.HasField("PayChargID") ? t.GetInt("PayChargID") : 0);
}

// Taken from the first document of a pack that Packs.DBF lacks; docs counts all its documents.
struct TNewPack {
  int year = 0, number = 0, infoType = 0, corrType = 0, docs = 0;
  QString docType;
  bool loaded = false;
  QDate date;
  qint64 payChargId = 0;
};

}  // namespace

TRebuildResult Rebuild(const QString& orgFolder) {
  TRebuildResult result;
  const QString packsPath = TFolderRules::FindFile(orgFolder, QStringLiteral("Packs.DBF"));
  const QString docsPath = TFolderRules::FindFile(orgFolder, QStringLiteral("ExpPack.dbf"));
  if (packsPath.isEmpty()) throw TKvError(QStringLiteral("Не найдена таблица Packs.DBF"));

  TDbfTable packs;
  packs.Open(packsPath, TOpenMode::Shared);
  // The packs there are; a repeated one gives its file to the first when
  // that has none, then goes.
  QHash<QString, quint32> known;
  // Includes rows later deleted as repeats, so appended rows numbered from lastKey + 1 reuse no
  // number seen.
  qint64 lastKey = 0;
  std::vector<quint32> repeated;
  // The walk only records rows. Merging and deleting come afterwards so that GoTo jumps do not
  // disturb the First/Next walk.
  for (packs.First(); !packs.Eof(); packs.Next()) {
    lastKey = qMax(lastKey, packs.GetInt("UNIQNUM"));
    const QString key = PackKey(packs);
    if (!known.contains(key)) {
      known.insert(key, packs.RecNo());
      continue;
    }
    repeated.push_back(packs.RecNo());
  }
  // The repeat's file, name and count are read before the cursor leaves for the first row. If the
  // first row has no file and 3 documents and the repeat has a file and 5, the first ends with the
  // file and 5.
  for (quint32 rec : repeated) {
    packs.GoTo(rec);
    const QByteArray file = packs.GetRaw("FILEDATA");
    const QString fileName = packs.GetString("FILENAME");
    const int docs = int(packs.GetInt("DOCSINPACK"));
    packs.GoTo(known.value(PackKey(packs)));
    packs.Edit();
    // An existing file on the first row is kept even when the repeat carries another.
    if (packs.IsEmpty("FILEDATA") && !file.isEmpty()) {
      packs.SetRaw("FILEDATA", file);
      packs.SetString("FILENAME", fileName);
    }
    if (packs.GetInt("DOCSINPACK") < docs) packs.SetNumber("DOCSINPACK", docs);
    packs.Post();
    // The edit of the first row is posted before returning to delete the repeat.
    packs.GoTo(rec);
    packs.Delete();
    ++result.merged;
  }

  // Packs that only their documents know of; each document counts once.
  std::vector<TNewPack> added;
  QHash<QString, int> addedAt;
  // Without ExpPack.dbf only the merging is done and added stays 0.
  if (!docsPath.isEmpty()) {
    TDbfTable docs;
    docs.Open(docsPath, TOpenMode::Shared, true);
    for (docs.First(); !docs.Eof(); docs.Next()) {
      const QString key = PackKey(docs);
      // Documents of packs already in Packs.DBF are skipped, so those rows' DOCSINPACK is not
      // recounted.
      if (known.contains(key)) continue;
      // addedAt maps a key to its index in added. Three documents with one unknown key yield one
      // entry with docs = 3.
      if (const auto it = addedAt.constFind(key); it != addedAt.constEnd()) {
        ++added[size_t(*it)].docs;
        continue;
      }
      TNewPack p;
      p.year = int(docs.GetInt("INFOYEAR"));
      p.number = int(docs.GetInt("PACKNUM"));
      p.docType = docs.GetString("DOCTYPE").trimmed();
      p.infoType = int(docs.GetInt("INFOTYPE"));
      p.corrType = int(docs.GetInt("CORRTYPE"));
      p.loaded = docs.GetBool("LOADED");
      p.date = docs.GetDate("DATE");
      p.payChargId = docs.GetInt("PayChargID");
      p.docs = 1;
      addedAt.insert(key, int(added.size()));
      added.push_back(p);
    }
  }
  // QUART, FILENAME and FILEDATA are not set here, and a made pack starts neither saved nor
  // checked.
  for (const TNewPack& p : added) {
    packs.Append();
    packs.SetNumber("UNIQNUM", double(++lastKey));
    packs.SetNumber("INFOYEAR", p.year);
    packs.SetNumber("PACKNUM", p.number);
    packs.SetString("DOCTYPE", p.docType);
    packs.SetNumber("INFOTYPE", p.infoType);
    packs.SetNumber("CORRTYPE", p.corrType);
    packs.SetBool("LOADED", p.loaded);
    packs.SetBool("SAVED", false);
    packs.SetBool("CHECKED", false);
    packs.SetNumber("DOCSINPACK", p.docs);
    packs.SetDate("DATE", p.date);
    if (packs.HasField("PayChargID")) packs.SetNumber("PayChargID", double(p.payChargId));
    packs.Post();
    ++result.added;
  }
  return result;
}

}  // namespace PackRegister
