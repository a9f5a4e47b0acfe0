// kvaris-cli db reindex, db pack, db archive, db restore: the database
// menu's maintenance of the current organisation, on the same core.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/cmd_db_box.h"
#include "storage/auto_correct.h"
#include "storage/db_maintenance.h"
#include "storage/folder_rules.h"
#include "workspace/auto_correct_run.h"

namespace {

// Common ending of the maintenance commands. JSON output gains ok and the organisation folder,
// while text output prints nothing here. Finish is always called, and the exit code is 0 only when
// ok.
int Result(TCliContext& ctx, TDataBox& box, bool ok, QJsonObject o = {}) {
  if (ctx.json) {
    o["ok"] = ok;
    o["organisationFolder"] = box.OrgFolder();
    ctx.out() << QJsonDocument(o).toJson(QJsonDocument::Indented);
  }
  box.Finish();
  return ok ? 0 : 1;
}

// One body serves db reindex and db pack. TCliDatabase takes --org before Positionals rejects
// leftovers, and the database opens only after that.
int Reindex(TCliContext& ctx, bool pack) {
  TCliDatabase db(ctx);
  ctx.Positionals(0, 0);
  db.Open(ctx);
  TDbMaintenance m(db.box);
  return Result(ctx, db.box, pack ? m.PackTables() : m.Reindex());
}

int Archive(TCliContext& ctx) {
  TCliDatabase db(ctx);
  const QString dir = ctx.TakeOption("--dir");
  ctx.Positionals(0, 0);
  db.Open(ctx);
  TDbMaintenance m(db.box);
  // Without --dir the maintenance object's archive folder is used. A given folder gets a trailing
  // separator through WithSlash before the name is joined to it.
  const QString folder = dir.isEmpty() ? m.ArchiveFolder() : TFolderRules::WithSlash(dir);
  // The name is chosen from the current time so that it does not clash with a file already in the
  // folder.
  const QString name = TDbMaintenance::FreeArchiveName(folder, QDateTime::currentDateTime());
  // A declined question ends with code 1 and no archive written.
  if (!ctx.io.Ask(m.ArchiveQuestion(folder, name), QString())) return Result(ctx, db.box, false);
  // An empty path means archiving failed. Only a non-empty path is printed and counts as success.
  const QString path = m.Archive(folder, name);
  if (!path.isEmpty() && !ctx.json) ctx.out() << path << '\n';
  return Result(ctx, db.box, !path.isEmpty(), QJsonObject{{"archive", path}});
}

int Restore(TCliContext& ctx) {
  TCliDatabase db(ctx);
  // Exactly one positional argument, the archive file; Positionals throws on any other count.
  const QString file = ctx.Positionals(1, 1)[0];
  db.Open(ctx);
  // The second question is asked only after the first is accepted. Refusing either returns code 1
  // before any restore starts.
  if (!ctx.io.Ask(QStringLiteral("Вы уверены, что хотите заместить существующие данные данными из архива?"), QString()) ||
      !ctx.io.Ask(QStringLiteral("Данные будут заменены данными из архива. Текущая информация будет стерта"), QString()))
    return Result(ctx, db.box, false);
  TDbMaintenance m(db.box);
  return Result(ctx, db.box, m.Restore(file), QJsonObject{{"archive", file}});
}

// --only / --off lists of option controls (CB_ConvAddr,CB_CheckFull).
TRecoverOptions FixOptions(TCliContext& ctx) {
  const QString only = ctx.TakeOption("--only"), off = ctx.TakeOption("--off");
  TRecoverOptions o;
  auto names = [](const QString& list) {
    QStringList out;
    for (const QString& n : list.split(',', Qt::SkipEmptyParts)) out << n.trimmed().toUpper();
    return out;
  };
  const QStringList onlyList = names(only), offList = names(off);
  for (const QString& n : onlyList + offList) {
    bool known = false;
    for (const TRecoverOption& r : RecoverOptionList()) known = known || QString::fromLatin1(r.control).toUpper() == n;
    if (!known) throw TUsageError(QStringLiteral("Неизвестный параметр автокорректировки: ") + n);
  }
  for (const TRecoverOption& r : RecoverOptionList()) {
    const QString n = QString::fromLatin1(r.control).toUpper();
    // r.flag is a member pointer into TRecoverOptions, so o.*(r.flag) sets this option's own
    // field.
    if (!onlyList.isEmpty()) o.*(r.flag) = onlyList.contains(n);
    if (offList.contains(n)) o.*(r.flag) = false;
  }
  return o;
}

// Options are parsed and checked before the database opens, so a bad name never reaches the data.
// Text output prints the report lines; JSON gathers per-table counts, the report totals and the
// marked keys.
int Fix(TCliContext& ctx) {
  TCliDatabase db(ctx);
  const TRecoverOptions options = FixOptions(ctx);
  ctx.Positionals(0, 0);
  db.Open(ctx);
  TAutoCorrect fix(db.box, Workspace::RecoverHooks(db.box));
  const bool ok = fix.Run(options);
  const QStringList lines = fix.Report().Lines();
  if (!ctx.json) {
    for (const QString& l : lines) ctx.out() << l << '\n';
    return Result(ctx, db.box, ok);
  }
  QJsonArray tables;
  for (const auto& t : fix.Report().tables)
    tables.append(QJsonObject{{"file", t.file}, {"deleted", t.deleted}, {"newKeys", t.newKeys}, {"changed", t.changed}});
  QJsonArray marked;
  // The UNIQNUM of each item held in the box's marks after the run.
  for (const auto& m : db.box.Marks().Items()) marked.append(m.uniqNum);
  return Result(ctx, db.box, ok,
                QJsonObject{{"tables", tables},
                            {"preRegistrationCorrected", fix.Report().preRegistrationCorrected},
                            {"addressesCorrected", fix.Report().addressesCorrected},
                            {"packsAdded", fix.Report().packsAdded},
                            {"packsMerged", fix.Report().packsMerged},
                            {"packsRecreated", fix.Report().packsRecreated},
                            {"documentsCorrected", fix.Report().documentsCorrected},
                            {"completenessChanged", fix.Report().completenessChanged},
                            {"contributionsCorrected", fix.Report().contributionsCorrected},
                            {"marked", marked},
                            {"notDone", QJsonArray::fromStringList(fix.Report().notDone)}});
}

}  // namespace

KV_CLI_COMMAND("db fix", "[--only CB_…,CB_…] [--off CB_…,CB_…] [--org ORG] [--json]", "Автокорректировка БД",
               "Параметры окна \"Параметры автокорректировки БД\" по именам: CB_HighLightChanged, CB_CheckDBStruct,\n"
               "CB_RegroupSZVK, CB_CheckSZVK, CB_ConvAddr, CB_CheckPacks, CB_CheckDocNum, CB_CheckFull (все включены).\n"
               "Выводит, что изменено в каждой таблице; подсвеченные работники сохраняются в Items.sel.",
               Fix);

// The lambdas only choose between Reindex and PackTables in the shared Reindex.
KV_CLI_COMMAND("db reindex", "[--org ORG] [--json]", "Переиндексация таблиц организации",
               "Каждая открытая таблица открывается монопольно и ее индексы строятся заново.\n"
               "Если таблицу держит другая программа, работа останавливается на ней (код 1).",
               [](TCliContext& ctx) { return Reindex(ctx, false); });
KV_CLI_COMMAND("db pack", "[--org ORG] [--json]", "Очистка удаленных записей",
               "Удаленные записи каждой открытой таблицы удаляются физически, индексы строятся заново.",
               [](TCliContext& ctx) { return Reindex(ctx, true); });
KV_CLI_COMMAND("db archive", "[--org ORG] [--dir DIR] [--yes] [--json]", "Архивация базы данных организации",
               "Файлы .dbf и .dbt папки организации сохраняются в zip-архив ДДММЧЧММ.zip\n"
               "в папке BackupPath + папка организации (или в --dir), с путями от папки базы данных.",
               Archive);
KV_CLI_COMMAND("db restore", "FILE [--org ORG] [--yes] [--json]", "Восстановление из архива",
               "Архив проверяется (имена, ссылки, размеры), распаковывается рядом с базой данных, каждая\n"
               "таблица открывается и счетчик ключей читается; только после этого папка организации\n"
               "заменяется. При любой ошибке база данных остается прежней (код 1).",
               Restore);
