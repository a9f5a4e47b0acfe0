// kvaris-cli pack unload: the stored files of packs written into a folder,
// on the same engine as the button "Сохранить на диск" of the packs window.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/pack_cli_args.h"
#include "packs/pack_unload.h"

namespace {

using namespace PackCliArgs;

// Unloads either the one pack named by NUMBER or, with --all, every pack PacksOf selects by year
// and kind. Either way the chosen rows go through the same unload loop.
int Unload(TCliContext& ctx) {
  TCliDatabase db(ctx);
  const int year = Year(ctx.TakeOption("--year"));
  const int kind = Kind(ctx.TakeOption("--kind"));
  const QString to = ctx.TakeOption("--to");
  const bool all = ctx.TakeFlag("--all");
  // With --all no positional is accepted; without it exactly one is, the pack number.
  const QStringList pos = ctx.Positionals(all ? 0 : 1, all ? 0 : 1);
  // The folder is checked before the database is opened. A blank or whitespace-only --to is a
  // usage error.
  if (to.trimmed().isEmpty()) throw TUsageError(QStringLiteral("Не указана папка --to"));

  db.Open(ctx);
  TDataBox& box = db.box;
  TPackRegistry reg(box);
  TPackUnload unload(box);
  QList<TPackRow> packs;
  if (all) {
    packs = PacksOf(reg, year, kind);
    // An empty selection under --all warns and returns 1 at once, without Finish and without
    // writing anything.
    if (packs.isEmpty()) {
      ctx.io.Warning(QStringLiteral("Нет выгруженных пачек."));
      return 1;
    }
  } else {
    const int number = Number(pos[0], "NUMBER");
    // For a single number, an empty registry gets the same warning before FindPack is asked for
    // the row.
    if (reg.Rows().isEmpty()) {
      ctx.io.Warning(QStringLiteral("Нет выгруженных пачек."));
      return 1;
    }
    // The one found row becomes a one-element list, so both modes share the loop below.
    packs << FindPack(reg, year, number, kind);
  }
  int failed = 0;
  QJsonArray written;
  for (const TPackRow& p : packs) {
    // Unload gives the written file's path, or nothing when the pack was not written. Nothing
    // counts as a failure, and the loop goes on with the next pack.
    const std::optional<QString> file = unload.Unload(p, to);
    if (!file) {
      ++failed;
      continue;
    }
    // The JSON array lists only the packs actually written, each with its number, docType and file
    // path.
    if (ctx.json) written.append(QJsonObject{{"number", p.number}, {"docType", p.docType}, {"file", *file}});
    else ctx.out() << *file << '\n';
  }
  if (ctx.json) ctx.out() << QJsonDocument(written).toJson(QJsonDocument::Compact) << '\n';
  box.Finish();
  // Exit code 1 when any pack was not written, even if the others were.
  return failed == 0 ? 0 : 1;
}

}  // namespace

KV_CLI_COMMAND("pack unload", "NUMBER|--all --year Y [--kind K] --to DIR [--org ORG] [--yes|--no] [--json]",
               "Сохранить файлы пачек на диск",
               "Файл пачки пишется в папку DIR (с подкаталогом вида пачек, когда это включено в настройках), пачка "
               "отмечается как сохраненная, папка запоминается как папка по умолчанию. --all - все пачки года "
               "(вида --kind). Существующий файл перезаписывается только с ответа \"Да\".",
               Unload);
