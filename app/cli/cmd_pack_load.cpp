// kvaris-cli pack load: exchange files loaded into the database, on the
// same engine as the button "Загрузить" of the packs window.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/pack_cli_args.h"
#include "packs/pack_load.h"

namespace {

using namespace PackCliArgs;

// Each file gets its own TPackLoad over the one opened box, so files are loaded one after another
// and independently. A failure in one file does not stop the next. Finish runs once, after every
// file has been tried.
int Load(TCliContext& ctx) {
  TCliDatabase db(ctx);
  const QStringList files = ctx.Positionals(1, -1);
  db.Open(ctx);
  TDataBox& box = db.box;
  QJsonArray results;
  int failed = 0;
  for (const QString& file : files) {
    const TLoadResult r = TPackLoad(box).Load(file);
    // A file the user declined does not count as failed, so declining every file still ends with
    // code 0. Only a result that is neither ok nor declined raises the count.
    if (!r.ok && !r.declined) ++failed;
    if (ctx.json) {
      // "registered" is true when the load produced a nonzero pack row.
      results.append(QJsonObject{{"file", r.file},
                                 {"ok", r.ok},
                                 {"declined", r.declined},
                                 {"docType", Codes::RecordName(r.kind)},
                                 {"year", r.year},
                                 {"number", r.packNumber},
                                 {"documents", r.documents},
                                 {"personsAdded", r.personsAdded},
                                 {"personsChanged", r.personsChanged},
                                 {"registered", r.packRow != 0},
                                 {"error", r.error},
                                 {"protocol", QJsonArray::fromStringList(r.protocol)}});
      // In JSON mode nothing is printed per file. All objects go out together after the loop as
      // one compact line.
      continue;
    }
    ctx.out() << r.file << '\n';
    // Text mode prints the file name, then each protocol line indented by two spaces.
    for (const QString& line : r.protocol) ctx.out() << "  " << line << '\n';
  }
  if (ctx.json) ctx.out() << QJsonDocument(results).toJson(QJsonDocument::Compact) << '\n';
  box.Finish();
  // Exit code 1 when at least one file failed, 0 otherwise.
  return failed == 0 ? 0 : 1;
}

}  // namespace

KV_CLI_COMMAND("pack load", "FILE... [--org ORG] [--yes|--no] [--json]", "Загрузить пачки документов в базу",
               "Пачки текстового формата версий 2.00-2.50, 3.00, 4.00 и XML 7.00. Организация файла находится по "
               "регистрационному номеру, отсутствующая добавляется с ответа \"Да\". Файл, который не читается до "
               "конца, не загружается совсем; документ, который не удалось записать, отменяется целиком.",
               Load);
