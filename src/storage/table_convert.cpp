#include "storage/table_convert.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include "codes/clock.h"
#include "platform/dbf/dbf_table.h"
#include "platform/error.h"
#include "platform/user_io.h"
#include "storage/folder_rules.h"

using Dbf::TDbfTable;
using Dbf::TOpenMode;

namespace {
void Say(TUserIo* io, const QString& text) {
  if (io) io->Error(text);
}
QString Where(const QString& file, const QString& folder) {
  return file + QStringLiteral("\r\nПуть: ") + TFolderRules::ToStored(folder);
}
}  // namespace

bool TTableConvert::SameStructure(const QString& path, const TTableDef& def) {
  try {
    TDbfTable t;
    t.Open(path, TOpenMode::Shared, true);
    if (t.FieldCount() != def.fields.size()) return false;
    for (int i = 0; i < def.fields.size(); ++i) {
      const Dbf::TFieldDef& f = t.Field(i);
      const Dbf::TFieldDef& d = def.fields[i];
      if (f.name.compare(d.name, Qt::CaseInsensitive) != 0 || f.type != d.type || f.width != d.width ||
          f.decimals != d.decimals)
        return false;
    }
    return true;
  } catch (const TKvError&) {
    return false;
  }
}

bool TTableConvert::CopyRows(const QString& source, const QString& target, int year, qint64 levShift,
                             qint64 numShift) {
  TDbfTable from, to;
  try {
    from.Open(source, TOpenMode::Shared, true);
    to.Open(target, TOpenMode::Exclusive);
  } catch (const TKvError&) {
    return false;
  }
  // Pairs of (target field, source field) that exist in both.
  QList<QPair<int, int>> pairs;
  for (int i = 0; i < to.FieldCount(); ++i) {
    const int src = from.FieldIndex(to.Field(i).name);
    if (src >= 0) pairs += qMakePair(i, src);
  }
  const int num = to.FieldIndex(QStringLiteral("UniqNum"));
  const int lev = to.FieldIndex(QStringLiteral("UniqLev1"));
  const int infoYear = to.FieldIndex(QStringLiteral("InfoYear"));
  try {
    from.SetShowDeleted(false);
    for (from.First(); !from.Eof(); from.Next()) {
      to.Append();
      try {
        for (const auto& [dst, src] : pairs) {
          if (from.IsEmpty(src)) continue;
          if (from.Field(src).type == Dbf::TFieldType::Memo || to.Field(dst).type == Dbf::TFieldType::Memo)
            to.SetMemo(dst, from.GetMemo(src));
          else
            to.SetString(dst, from.GetString(src));
        }
        if (numShift != -1 && num >= 0) to.SetNumber(num, double(to.GetInt(num) + numShift));
        if (levShift != -1 && lev >= 0) to.SetNumber(lev, double(to.GetInt(lev) + levShift));
        if (infoYear >= 0 && to.GetInt(infoYear) == 0) to.SetNumber(infoYear, year);
        to.Post();
      } catch (const TKvError&) {
        to.Cancel();
        return false;
      }
    }
  } catch (const TKvError&) {
    return false;
  }
  return true;
}

bool TTableConvert::ConvertTable(const QString& folder, const TTableDef& def, TUserIo* io) {
  const QString dir = TFolderRules::WithSlash(folder);
  const QString path = TFolderRules::FilePath(dir, def.fileName);
  const QString name = QFileInfo(path).fileName();
  const QString moved = dir + '$' + name;
  const QString memo = TFolderRules::FindFile(dir, def.BaseName() + ".dbt");
  const QString movedMemo = memo.isEmpty() ? QString() : dir + '$' + QFileInfo(memo).fileName();
  QFile::remove(moved);
  if (!QFile::rename(path, moved)) return false;
  if (!memo.isEmpty()) {
    QFile::remove(movedMemo);
    QFile::rename(memo, movedMemo);
  }
  auto undo = [&] {
    QFile::remove(path);
    if (!memo.isEmpty()) {
      QFile::remove(dir + def.BaseName() + ".dbt");
      QFile::rename(movedMemo, memo);
    }
    QFile::rename(moved, path);
  };
  // The index of the old file no longer fits; it is rebuilt at opening.
  const QString nsx = TFolderRules::FindFile(dir, def.BaseName() + ".nsx");
  if (!nsx.isEmpty()) QFile::remove(nsx);
  try {
    TDbfTable::Create(path, def.fields);
  } catch (const TKvError&) {
    Say(io, QStringLiteral("Ошибка создания таблицы:") + Where(name, dir));
    undo();
    return false;
  }
  if (!CopyRows(moved, path, TClock::Today().year())) {
    Say(io, QStringLiteral("Ошибка копирования данных таблицы:") + Where(name, dir));
    undo();
    return false;
  }
  return true;
}

bool TTableConvert::ConvertFolder(const QString& orgFolder, TUserIo* io) {
  const QString dir = TFolderRules::WithSlash(orgFolder);
  for (const TTableDef* def : TSchema::InFolder(TTableFolder::Org)) {
    const QString nsx = TFolderRules::FindFile(dir, def->BaseName() + ".nsx");
    if (!nsx.isEmpty()) QFile::remove(nsx);
    const QString path = TFolderRules::FindFile(dir, def->fileName);
    if (path.isEmpty()) {
      try {
        TDbfTable::Create(dir + def->fileName, def->fields);
      } catch (const TKvError&) {
        Say(io, QStringLiteral("Ошибка создания таблицы:") + Where(def->fileName, dir));
        return false;
      }
      continue;
    }
    if (SameStructure(path, *def)) continue;
    if (!ConvertTable(dir, *def, io))
      Say(io, QStringLiteral("Ошибка конвертирования таблицы:") + Where(def->fileName, dir));
  }
  return true;
}
