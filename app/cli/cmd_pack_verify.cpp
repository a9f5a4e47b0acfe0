// kvaris-cli pack verify: the built-in check of pack files, the same the
// packs window runs when no checker of the fund is connected and forming
// runs on every pack. Exit status 1 when any file has an error.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

#include "cli/cmd_db_box.h"
#include "cli/pack_cli_args.h"
#include "packs/verify/box_verify_lookups.h"
#include "packs/verify/pack_verify.h"

namespace {

// Builds one report's JSON object. An Error finding becomes "error" and every other grade becomes
// "warning". The errors and warnings counts are taken from the report itself, not from this loop.
QJsonObject Json(const TVerifyReport& r) {
  QJsonArray findings;
  for (const TVerifyFinding& f : r.findings)
    findings.append(QJsonObject{{"grade", f.grade == TVerifyGrade::Error ? "error" : "warning"},
                                {"document", f.document},
                                {"insNum", f.insNum},
                                {"name", f.name},
                                {"text", f.text}});
  return QJsonObject{{"file", r.file},
                     {"read", r.read},
                     {"xml", r.xml},
                     {"kind", RecordCatalogue::Tag(r.kind)},
                     {"documents", r.documents},
                     {"errors", r.Count(TVerifyGrade::Error)},
                     {"warnings", r.Count(TVerifyGrade::Warning)},
                     {"findings", findings}};
}

// With --no-base no database is opened. Both pointers stay null, and File gets a null lookups
// pointer. The box is held by unique_ptr for the whole loop. Lookups is declared after it, so it
// is destroyed before the box it was built over.
int Verify(TCliContext& ctx) {
  const QString orgId = ctx.TakeOption("--org");
  // The options are taken before the positionals, so that --org and --no-base are not read as file
  // names.
  const bool alone = ctx.TakeFlag("--no-base");
  const QStringList files = ctx.Positionals(1, -1);
  std::unique_ptr<TDataBox> box;
  std::unique_ptr<TBoxVerifyLookups> lookups;
  if (!alone) {
    box = std::make_unique<TDataBox>(ctx.io);
    OpenCliDataBox(*box, ctx, orgId);
    lookups = std::make_unique<TBoxVerifyLookups>(*box);
  }
  bool errors = false;
  QJsonArray all;
  for (const QString& file : files) {
    // Each file is checked on its own. The errors flag only ever turns on, so one bad file gives
    // exit code 1 even when later files pass, and all files are still checked.
    const TVerifyReport report = PackVerify::File(file, lookups.get());
    errors = errors || report.HasErrors();
    if (ctx.json)
      all.append(Json(report));
    else
      for (const QString& line : report.ReportLines()) ctx.out() << line << '\n';
  }
  if (ctx.json) ctx.out() << QJsonDocument(all).toJson(QJsonDocument::Compact) << '\n';
  // Finish is called only when a box was opened, that is, without --no-base.
  if (box) box->Finish();
  return errors ? 1 : 0;
}

}  // namespace

KV_CLI_COMMAND("pack verify", "FILE... [--org ORG] [--no-base] [--json]", "Проверить файлы пачек встроенной проверкой",
               "Файл пачки (текстовый любой читаемой версии или XML 7.00) проверяется на состав и заполнение "
               "записей, коды по справочникам базы на даты их действия, страховые номера, ФИО, даты рождения, "
               "периоды работы, суммы и итоги описи, имя файла. Каждое замечание - ошибка (пачку не примут) или "
               "предупреждение. --no-base - без базы данных: коды по справочникам не проверяются. Код выхода 0, "
               "когда ошибок нет, 1 - когда есть.",
               Verify);
