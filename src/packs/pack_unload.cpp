/*
 * Unloads a stored pack file from the pack registry into a folder on disk, talking to the user
 * through the TUserIo of the shared TDataBox. A caller checks CanUnload and starts its folder
 * dialog at StartFolder. When no folder was chosen it calls Cancelled; otherwise it calls Unload.
 * Unload resolves the target with TargetFolder, extracts the file, marks the row saved and stores
 * the chosen folder as the next default unload folder.
 */
#include "packs/pack_unload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "codes/doc_kinds.h"
#include "packs/pack_registry.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "storage/folder_rules.h"

namespace {

const QString kNoPacks = QStringLiteral("Нет выгруженных пачек.");
const QString kNoFile = QStringLiteral("Пачка не содержит файл.\r\nПереформируйте пачку.");

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

TPackUnload::TPackUnload(TDataBox& box) : box_(box) {}

QString TPackUnload::StartFolder() const {
  const QString f = box_.Cfg().UnLoadPath;
  // A blank or whitespace-only setting falls back to the A: drive root.
  return f.trimmed().isEmpty() ? QStringLiteral("A:\\") : f;
}

void TPackUnload::Cancelled(const QString& startFolder) {
  // A blank start folder leaves the stored default untouched.
  if (!startFolder.trimmed().isEmpty()) box_.Cfg().UnLoadPath = TFolderRules::WithSlash(startFolder);
}

bool TPackUnload::CanUnload(const std::optional<TPackRow>& pack) {
  if (TPackRegistry(box_).Rows().isEmpty()) {
    box_.Io().Warning(kNoPacks);
    return false;
  }
  if (!pack || pack->fileName.isEmpty()) {
    box_.Io().Error(kNoFile);
    return false;
  }
  return true;
}

std::optional<QString> TPackUnload::TargetFolder(const QString& chosen, const QString& docType) const {
  const QString base = TFolderRules::WithSlash(chosen);
  if (!box_.Cfg().CreateTypedFolders) return base;
  const int kind = Codes::KindOfRecordName(docType.trimmed());
  // Kind numbers outside 1 to kKindFolders-1 have no sub-folder, so the pack goes straight into
  // the chosen folder.
  const QString sub = kind > 0 && kind < TCfgRec::kKindFolders ? box_.Cfg().KindFolders[size_t(kind)] : QString();
  if (sub.trimmed().isEmpty()) return base;
  // The name comes from the settings file: it may name a folder below the
  // chosen one, never one beside or above it.
  return TFolderRules::ResolveWDir(base, sub);
}

void TPackUnload::MarkSaved(qint64 uniqNum) {
  TDbTable& t = box_.Get(QStringLiteral("Dbf_Packs"));
  const QString tag = t.Tag();
  // The table's current tag and position are saved and restored around the seek, so the caller's
  // view of Dbf_Packs is left where it was.
  const Dbf::TPosition pos = t.SavePosition();
  t.SetTag(QStringLiteral("UniqNum"));
  // The found record must really carry this UNIQNUM; a seek landing on a neighbouring or empty
  // record edits nothing.
  if (t.Seek(QVariant(uniqNum)) && !t.Eof() && t.RecNo() != 0 && t.GetInt("UNIQNUM") == uniqNum) {
    t.Edit();
    t.SetBool("SAVED", true);
    t.Post();
  }
  t.SetTag(tag);
  t.RestorePosition(pos);
}

std::optional<QString> TPackUnload::Unload(const TPackRow& pack, const QString& chosen, bool* declined) {
  if (declined) *declined = false;
  TUserIo& io = box_.Io();
  if (pack.fileName.isEmpty() || !pack.hasFile) {
    io.Error(kNoFile);
    return std::nullopt;
  }
  const QString base = TFolderRules::WithSlash(chosen);
  const std::optional<QString> folder = TargetFolder(chosen, pack.docType);
  // A sub-folder that is a link out of the chosen folder counts as outside.
  const bool inside = folder && (TFolderRules::SameFolder(base, *folder) || TFolderRules::Inside(base, *folder));
  // When the folder is refused, the message names the resolved folder, or, when resolution gave
  // nothing, the chosen folder joined with the kind's configured sub-folder name.
  if (!inside || !QDir().mkpath(*folder)) {
    const int kind = Codes::KindOfRecordName(pack.docType.trimmed());
    const QString named = folder ? *folder
                                 : base + (kind > 0 && kind < TCfgRec::kKindFolders ? box_.Cfg().KindFolders[size_t(kind)]
                                                                                     : QString());
    io.Error(QStringLiteral("Невозможно создать папку \r\n") + Native(named));
    return std::nullopt;
  }
  const QString target = QDir(*folder).filePath(pack.fileName);
  // Overwriting needs the user's consent. A refusal sets declined and returns without any error
  // message; a consent deletes the old file before extraction.
  if (QFileInfo::exists(target)) {
    if (!io.Ask(QStringLiteral("Файл ") + Native(target) + "\r\n" + QStringLiteral("уже существует.") + "\r\n" +
                QStringLiteral("Перезаписать ?"))) {
      if (declined) *declined = true;
      return std::nullopt;
    }
    QFile::remove(target);
  }
  QString written, why;
  if (!TPackRegistry(box_).Extract(pack.uniqNum, *folder, &written, &why)) {
    io.Error(QStringLiteral("Ошибка записи файла \r\n") + Native(target));
    return std::nullopt;
  }
  io.Info(QStringLiteral("Файл ") + pack.fileName + "\r\n" + QStringLiteral("успешно записан в \r\n") + Native(*folder));
  // The row is marked saved and the folder remembered only after a successful write.
  MarkSaved(pack.uniqNum);
  box_.Cfg().UnLoadPath = TFolderRules::WithSlash(chosen);
  return written;
}
