/*
 * Brings an organisation folder's tables into line with the schema. ConvertFolder removes each Org
 * table's .nsx index and creates tables that are missing. For any table whose fields cannot hold
 * the schema's, it moves the file aside under a $ name, creates a new file laid out by
 * TargetFields and copies the rows back with CopyRows, undoing the renames on failure. Then each
 * year sub-folder is merged into the organisation's tables by ConsolidateYear, which shifts keys,
 * keeps copies to restore from and moves the folder under OLD. Last, the pack register is rebuilt.
 */
#include "storage/table_convert.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QFile>
#include <QFileInfo>

#include "codes/clock.h"
#include "platform/dbf/dbf_table.h"
#include "platform/error.h"
#include "platform/user_io.h"
#include "storage/folder_rules.h"
#include "storage/pack_register_rebuild.h"

using Dbf::TDbfTable;
using Dbf::TOpenMode;

namespace {
void Say(TUserIo* io, const QString& text) {
  // With a null io the message is dropped.
  if (io) io->Error(text);
}
QString Where(const QString& file, const QString& folder) {
  return file + QStringLiteral("\r\nПуть: ") + TFolderRules::ToStored(folder);
}
}  // namespace

// Requires the same number of fields and, position by position, the same name (case-insensitive),
// type, width and decimals. A file that fails to open counts as different.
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

namespace {

bool IsNumeric(Dbf::TFieldType t) {
  using Dbf::TFieldType;
  return t == TFieldType::Num || t == TFieldType::Float || t == TFieldType::Integer || t == TFieldType::Double ||
         t == TFieldType::Currency;
}

// Only these types have their width and decimals compared and widened.
bool HasWidth(Dbf::TFieldType t) {
  return t == Dbf::TFieldType::Char || t == Dbf::TFieldType::Num || t == Dbf::TFieldType::Float;
}

// Is the file's field f at least as roomy as the definition's d?
bool Holds(const Dbf::TFieldDef& f, const Dbf::TFieldDef& d) {
  // Example: the definition is N(10,2). A file N(12,3) holds it, since 12>=10, 3>=2 and 9>=8
  // digits before the point. A file N(10,3) does not, since it has only 7 such digits.
  if (f.type != d.type) return false;
  if (!HasWidth(d.type)) return true;
  if (f.width < d.width) return false;
  return d.type == Dbf::TFieldType::Char ||
         (f.decimals >= d.decimals && f.width - f.decimals >= d.width - d.decimals);
}

// Did the value arrive as it was?
bool SameValue(const TDbfTable& from, int src, const TDbfTable& to, int dst) {
  const Dbf::TFieldType ts = from.Field(src).type, td = to.Field(dst).type;
  if (IsNumeric(ts) && IsNumeric(td)) return from.GetNumber(src) == to.GetNumber(dst);
  const QString a = from.GetString(src).trimmed(), b = to.GetString(dst).trimmed();
  if (a == b) return true;
  // When the texts differ, a Date target passes as long as it holds a valid date.
  if (td == Dbf::TFieldType::Date) return to.GetDate(dst).isValid();
  if (IsNumeric(td)) {
    bool ok = false;
    // Text going into a number reads a comma as the decimal point, so "12,5" matches 12.5.
    const double v = QString(a).replace(',', '.').toDouble(&ok);
    return ok && v == to.GetNumber(dst);
  }
  return false;
}

}  // namespace

// Fields are matched by name, so the file's field order and its extra fields do not matter, unlike
// in SameStructure. A file that cannot be opened returns false and is left as it is.
bool TTableConvert::NeedsConversion(const QString& path, const TTableDef& def) {
  try {
    TDbfTable t;
    t.Open(path, TOpenMode::Shared, true);
    for (const Dbf::TFieldDef& d : def.fields) {
      const int i = t.FieldIndex(d.name);
      if (i < 0 || !Holds(t.Field(i), d)) return true;
    }
    return false;
  } catch (const TKvError&) {
    return false;
  }
}

// Each schema field is widened to whatever the file already has. Example: schema N(10,2) against
// file N(12,4) gives decimals 4 and whole max(7,7)=7, so N(12,4). Schema N(8,0) against file
// N(10,2) gives whole max(8,7)=8, so N(11,2). Char takes the larger width. A field with a
// different type keeps the schema's definition.
Dbf::TFieldList TTableConvert::TargetFields(const QString& path, const TTableDef& def) {
  Dbf::TFieldList out;
  TDbfTable t;
  t.Open(path, TOpenMode::Shared, true);
  for (Dbf::TFieldDef d : def.fields) {
    const int i = t.FieldIndex(d.name);
    if (i >= 0 && t.Field(i).type == d.type && HasWidth(d.type)) {
      const Dbf::TFieldDef& f = t.Field(i);
      if (d.type == Dbf::TFieldType::Char) {
        d.width = qMax(d.width, f.width);
      } else {
        const int decimals = qMax(d.decimals, f.decimals);
        // Whole digits are the width less the decimals and, when there are any, one place for the
        // point.
        const int whole = qMax(d.width - (d.decimals ? d.decimals + 1 : 0), f.width - (f.decimals ? f.decimals + 1 : 0));
        d.decimals = decimals;
        // Numeric widths are capped at 20 even when that leaves fewer whole digits.
        d.width = qMin(20, whole + (decimals ? decimals + 1 : 0));
      }
    }
    out << d;
  }
  // The file's own fields, kept while any row (deleted ones aside, as they
  // are not copied) holds a value in them.
  QList<int> extra;
  for (int i = 0; i < t.FieldCount(); ++i) {
    bool known = false;
    for (const Dbf::TFieldDef& d : def.fields) known = known || d.name.compare(t.Field(i).name, Qt::CaseInsensitive) == 0;
    if (!known) extra << i;
  }
  QList<int> used;
  t.SetShowDeleted(false);
  // The scan stops early once every extra field has been seen holding a value.
  for (t.First(); !t.Eof() && used.size() < extra.size(); t.Next())
    for (int i : extra)
      if (!used.contains(i) && !t.IsEmpty(i)) used << i;
  for (int i : extra)
    if (used.contains(i)) out << t.Field(i);
  return out;
}

// A shift of -1 means the field is not shifted. Fields are paired by name, and target fields
// missing from the source stay as Append leaves them.
bool TTableConvert::CopyRows(const QString& source, const QString& target, int year, qint64 levShift,
                             qint64 numShift, QString* why) {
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
      // The row is appended before it is filled, and Cancel drops it if any value fails.
      to.Append();
      int field = -1;
      try {
        for (const auto& [dst, src] : pairs) {
          field = src;
          // Empty source values are not copied, so the target keeps what Append gives it.
          if (from.IsEmpty(src)) continue;
          const bool memoFrom = from.Field(src).type == Dbf::TFieldType::Memo;
          const bool memoTo = to.Field(dst).type == Dbf::TFieldType::Memo;
          // A memo goes over byte for byte: a stored pack file is binary.
          if (memoFrom && memoTo) {
            to.SetRaw(dst, from.GetRaw(src));
            if (to.GetRaw(dst) != from.GetRaw(src)) throw TKvError(QStringLiteral("Значение не сохранилось"));
            continue;
          }
          // A memo paired with a non-memo field goes over as text.
          if (memoFrom || memoTo)
            to.SetMemo(dst, from.GetMemo(src));
          else if (IsNumeric(from.Field(src).type) && IsNumeric(to.Field(dst).type))
            to.SetNumber(dst, from.GetNumber(src));
          else
            to.SetString(dst, from.GetString(src));
          // The copied value is checked for every field except UniqNum and UniqLev1 when a shift
          // applies to them.
          const bool shifted = (dst == num && numShift != -1) || (dst == lev && levShift != -1);
          if (!shifted && !SameValue(from, src, to, dst)) throw TKvError(QStringLiteral("Значение не сохранилось"));
        }
        // From here on, errors name only the row, not a field.
        field = -1;
        // Shifts are added after every field is copied. Example: UniqNum 5 with numShift 120 is
        // posted as 125.
        if (numShift != -1 && num >= 0) to.SetNumber(num, double(to.GetInt(num) + numShift));
        if (levShift != -1 && lev >= 0) to.SetNumber(lev, double(to.GetInt(lev) + levShift));
        // A zero or empty InfoYear takes the year passed in: the current year from ConvertTable,
        // or the folder's year from ConsolidateYear.
        if (infoYear >= 0 && to.GetInt(infoYear) == 0) to.SetNumber(infoYear, year);
        to.Post();
      } catch (const TKvError& e) {
        // Which row and value stopped it, so that it can be mended.
        if (why) {
          *why = QStringLiteral("Запись %1").arg(from.RecNo());
          if (field >= 0) {
            QString value;
            try {
              // The raw bytes are shown as Latin-1 only to help find the value; if reading them
              // fails, the value stays empty.
              value = QString::fromLatin1(from.GetRaw(field)).trimmed();
            } catch (const TKvError&) {
            }
            *why += QStringLiteral(", поле %1 (значение \"%2\")").arg(from.Field(field).name, value);
          }
          *why += QStringLiteral(": ") + e.Text();
        }
        // Rows posted before this one stay in the target; the callers undo the whole target.
        to.Cancel();
        return false;
      }
    }
  } catch (const TKvError& e) {
    if (why) *why = e.Text();
    return false;
  }
  return true;
}

// Tries "$" + name, then "$2_" + name, "$3_" + name and so on. It takes the first prefix for which
// neither the table nor a .dbt or .fpt with that base exists. With $PersInf.dbf present, the
// result is $2_PersInf.dbf.
QString TTableConvert::BackupName(const QString& folder, const QString& fileName) {
  const QString dir = TFolderRules::WithSlash(folder);
  const QString base = QFileInfo(fileName).completeBaseName();
  for (int n = 1;; ++n) {
    const QString prefix = n == 1 ? QStringLiteral("$") : QStringLiteral("$%1_").arg(n);
    if (!TFolderRules::FileExists(dir, prefix + fileName) && !TFolderRules::FileExists(dir, prefix + base + ".dbt") &&
        !TFolderRules::FileExists(dir, prefix + base + ".fpt"))
      return prefix + fileName;
  }
}

bool TTableConvert::ConvertTable(const QString& folder, const TTableDef& def, TUserIo* io) {
  const QString dir = TFolderRules::WithSlash(folder);
  const QString path = TFolderRules::FilePath(dir, def.fileName);
  const QString name = QFileInfo(path).fileName();
  Dbf::TFieldList fields;
  try {
    // The layout is read before anything is moved, so an unreadable table stops here with nothing
    // changed.
    fields = TargetFields(path, def);
  } catch (const TKvError&) {
    Say(io, QStringLiteral("Ошибка открытия таблицы:") + Where(name, dir));
    return false;
  }
  const QString movedName = BackupName(dir, name);
  const QString moved = dir + movedName;
  // The prefix taken from the backup name is given to the memo file too, so "$2_" table and memo
  // stay together.
  const QString prefix = movedName.left(movedName.size() - name.size());
  const QString memo = TFolderRules::FindFile(dir, QFileInfo(name).completeBaseName() + ".dbt");
  const QString movedMemo = memo.isEmpty() ? QString() : dir + prefix + QFileInfo(memo).fileName();
  if (!QFile::rename(path, moved)) return false;
  // If the memo cannot be moved, the table is moved back before returning.
  if (!memo.isEmpty() && !QFile::rename(memo, movedMemo)) {
    QFile::rename(moved, path);
    return false;
  }
  // Removes the new table and any memo made with it, then gives the old files back their names.
  auto undo = [&] {
    QFile::remove(path);
    if (const QString made = TFolderRules::FindFile(dir, QFileInfo(name).completeBaseName() + ".dbt"); !made.isEmpty())
      QFile::remove(made);
    if (!memo.isEmpty()) QFile::rename(movedMemo, memo);
    QFile::rename(moved, path);
  };
  // The index of the old file no longer fits; it is rebuilt at opening.
  const QString nsx = TFolderRules::FindFile(dir, def.BaseName() + ".nsx");
  if (!nsx.isEmpty()) QFile::remove(nsx);
  try {
    // The new file uses TargetFields' layout, not def.fields, so nothing the old file held is
    // narrowed.
    TDbfTable::Create(path, fields);
  } catch (const TKvError&) {
    Say(io, QStringLiteral("Ошибка создания таблицы:") + Where(name, dir));
    undo();
    return false;
  }
  // No keys are shifted when a table is converted in place.
  if (QString why; !CopyRows(moved, path, TClock::Today().year(), -1, -1, &why)) {
    Say(io, QStringLiteral("Ошибка копирования данных таблицы:") + Where(name, dir) + (why.isEmpty() ? QString() : "\r\n" + why));
    undo();
    return false;
  }
  return true;
}

namespace {

// The largest positive UniqNum of a table file; -1 when the file or the
// field is missing.
qint64 LargestKey(const QString& path) {
  if (path.isEmpty()) return -1;
  try {
    TDbfTable t;
    t.Open(path, TOpenMode::Shared, true);
    const int num = t.FieldIndex(QStringLiteral("UniqNum"));
    if (num < 0) return -1;
    qint64 largest = -1;
    for (t.First(); !t.Eof(); t.Next()) largest = qMax(largest, t.GetInt(num));
    // A table with no positive key returns -1, the same as a missing one.
    return largest > 0 ? largest : -1;
  } catch (const TKvError&) {
    return -1;
  }
}

}  // namespace

bool TTableConvert::ConsolidateYear(const QString& orgFolder, int year, TUserIo* io) {
  const QString dir = TFolderRules::WithSlash(orgFolder);
  const QString yearDir = dir + QString::number(year) + '/';
  // The year's keys of work periods and statements go above every key the
  // organisation's table has by now, and their child rows follow them: the
  // keys of several years and of the rows there already stay unique.
  const auto shiftFor = [&](const QString& file) {
    const qint64 there = LargestKey(TFolderRules::FindFile(dir, file));
    const qint64 own = LargestKey(TFolderRules::FindFile(yearDir, file));
    // The shift is -1 (none) when the year's table has no positive key. Otherwise it is the
    // organisation's largest key, or 0 when it has none. Example: with an organisation maximum of
    // 120, the year's keys 1..40 become 121..160.
    return own < 0 ? qint64(-1) : qMax<qint64>(there, 0);
  };
  // The Stage and OrgDue shifts are also added to UniqLev1 of PrivStg and OrgUnDue below, so the
  // year's child rows still point at their shifted parents.
  const qint64 stageShift = shiftFor(QStringLiteral("Stage.dbf"));
  const qint64 dueShift = shiftFor(QStringLiteral("OrgDue.dbf"));
  // Pack rows have no rows below them by key; each year numbered its own.
  const qint64 packShift = shiftFor(QStringLiteral("Packs.DBF"));
  // The organisation's tables are copied aside first: a year that cannot
  // be taken in whole leaves them as they were.
  QTemporaryDir keep(dir + QStringLiteral(".kvaris-year-XXXXXX"));
  QStringList kept;
  auto putBack = [&] {
    for (const QString& f : kept) {
      QFile::remove(dir + f);
      // Each kept file overwrites the merged one, which restores every table touched so far.
      QFile::copy(keep.path() + '/' + f, dir + f);
    }
  };
  if (!keep.isValid()) {
    Say(io, QStringLiteral("Ошибка создания папки:") + TFolderRules::ToStored(dir));
    return false;
  }
  for (const TTableDef* def : TSchema::InFolder(TTableFolder::Org)) {
    // Only tables the year folder has are copied aside, together with their .dbt memos.
    if (TFolderRules::FindFile(yearDir, def->fileName).isEmpty()) continue;
    for (const QString& file : {def->fileName, def->BaseName() + ".dbt"}) {
      const QString path = TFolderRules::FindFile(dir, file);
      if (path.isEmpty()) continue;
      const QString name = QFileInfo(path).fileName();
      if (!QFile::copy(path, keep.path() + '/' + name)) {
        Say(io, QStringLiteral("Ошибка копирования данных таблицы:") + Where(name, dir));
        // A failed copy returns before any table is changed.
        return false;
      }
      kept << name;
    }
  }
  for (const TTableDef* def : TSchema::InFolder(TTableFolder::Org)) {
    const QString source = TFolderRules::FindFile(yearDir, def->fileName);
    if (source.isEmpty()) continue;
    const QString name = def->fileName.toLower();
    qint64 numShift = -1, levShift = -1;
    if (name == "stage.dbf") numShift = stageShift;
    if (name == "orgdue.dbf") numShift = dueShift;
    if (name == "packs.dbf") numShift = packShift;
    if (name == "privstg.dbf") levShift = stageShift;
    if (name == "orgundue.dbf") levShift = dueShift;
    const QString target = TFolderRules::FindFile(dir, def->fileName);
    QString why;
    // A table that the year folder has but the organisation folder lacks also fails the merge.
    if (target.isEmpty() || !CopyRows(source, target, year, levShift, numShift, &why)) {
      putBack();
      Say(io, QStringLiteral("Ошибка консалидации таблицы:") + Where(def->fileName, yearDir) +
                  QStringLiteral("\r\nГод:") + QString::number(year) + (why.isEmpty() ? QString() : "\r\n" + why));
      return false;
    }
  }
  const QString oldDir = TFolderRules::FindFile(dir, QStringLiteral("OLD"));
  // An OLD folder found by FindFile is used; otherwise OLD is made in the organisation folder.
  const QString old = oldDir.isEmpty() ? dir + QStringLiteral("OLD") : oldDir;
  if (!QDir().mkpath(old)) {
    putBack();
    Say(io, QStringLiteral("Ошибка создания папки:") + TFolderRules::ToStored(dir) + QStringLiteral("OLD"));
    return false;
  }
  const QString moved = TFolderRules::WithSlash(old) + QString::number(year);
  // An existing OLD/<year> is never overwritten. Both failures restore the tables, so the year's
  // rows are not taken in while the folder stays where it would be merged again.
  if (QFileInfo::exists(moved) || !QDir().rename(QDir::cleanPath(yearDir), moved)) {
    putBack();
    Say(io, QStringLiteral("Ошибка (%1) переименования папки:").arg(QFileInfo::exists(moved) ? 183 : 5) +
                TFolderRules::ToStored(yearDir) + QStringLiteral("\r\nПереименуйте указанную папку в: ") +
                TFolderRules::ToStored(moved) +
                QStringLiteral("\r\nЕсли Вы этого не сделаете, данные в таблице могут быть продублированы."));
    return false;
  }
  return true;
}

bool TTableConvert::ConvertFolder(const QString& orgFolder, TUserIo* io, QStringList* converted, QStringList* yearsMoved) {
  const QString dir = TFolderRules::WithSlash(orgFolder);
  for (const TTableDef* def : TSchema::InFolder(TTableFolder::Org)) {
    const QString nsx = TFolderRules::FindFile(dir, def->BaseName() + ".nsx");
    // Each Org table's index is removed, whether or not the table changes.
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
    if (!NeedsConversion(path, *def)) continue;
    // A failed conversion is reported but the walk goes on; converted receives only the paths that
    // succeeded.
    if (!ConvertTable(dir, *def, io))
      Say(io, QStringLiteral("Ошибка конвертирования таблицы:") + Where(def->fileName, dir));
    else if (converted)
      *converted << path;
  }
  // An early layout kept a sub-folder per reporting year.
  for (int year = 2002; year <= TClock::Today().year(); ++year) {
    if (!QFileInfo(dir + QString::number(year)).isDir()) continue;
    if (!ConsolidateYear(dir, year, io)) return false;
    if (yearsMoved) *yearsMoved << dir + QString::number(year);
  }
  try {
    // The register is rebuilt only after every table and year has been brought in.
    PackRegister::Rebuild(dir);
  } catch (const TKvError& e) {
    Say(io, e.Text());
    return false;
  }
  return true;
}
