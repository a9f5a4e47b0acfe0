// kvaris-cli pack convert IN OUT: a text pack rewritten as XML 7.00, or an
// XML pack as text 4.00, through the records.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

#include "cli/cli.h"
#include "cli/cmd_db_box.h"
#include "exchange/xml/pack_convert.h"

// The handler takes the options first, then exactly the two positionals IN and OUT, and opens a
// database only when a base folder or ini file was given.
KV_CLI_COMMAND("pack convert", "IN OUT [--templates DIR] [--force] [--json]",
               "Перевод файла пачки из текстового формата в XML и обратно",
               "Текстовая пачка (версии 2.00-4.00) записывается в формате XML 7.00, пачка XML - в текстовом\n"
               "формате 4.00. OUT - файл или папка (тогда имя файла дается по правилам формата).\n"
               "--templates DIR - папка шаблонов XML (иначе папка из настроек или папка программы);\n"
               "--force - заменить OUT. Значения, которых формат OUT не содержит, перечисляются (ТЕГ.Поле). С --base или --ini названия категорий и стран берутся из\n"
               "справочников базы данных.",
               [](TCliContext& ctx) {
                 PackConvert::TOptions o;
                 o.templateFolder = ctx.TakeOption(QStringLiteral("--templates"));
                 o.overwrite = ctx.TakeFlag(QStringLiteral("--force"));
                 const QStringList args = ctx.Positionals(2, 2);
                 // With a database: its classifiers name categories and
                 // countries, and its settings name the template folder.
                 std::unique_ptr<TDataBox> box;
                 if (!ctx.baseDir.isEmpty() || !ctx.iniFile.isEmpty()) {
                   box = std::make_unique<TDataBox>(ctx.io);
                   OpenCliDataBox(*box, ctx, QString());
                   // An explicit --templates wins; the folder from the database settings fills the
                   // option only when it is still empty.
                   if (o.templateFolder.isEmpty()) o.templateFolder = box->Cfg().TemplatePath;
                   // The callbacks capture the pointer holder by reference; it stays alive until
                   // the handler returns, so they are valid for the whole Convert call. Without a
                   // database they stay unset.
                   o.categoryName = [&box](const QString& code) { return box->CategoryName(code); };
                   o.countryName = [&box](int code) { return box->CountryName(code); };
                 }
                 const PackConvert::TResult r = PackConvert::Convert(args[0], args[1], o);
                 // JSON is printed before the result is judged, so a failed conversion still
                 // produces a JSON object; optional keys appear only when non-empty.
                 if (ctx.json) {
                   QJsonObject j{{"ok", r.ok},
                                 {"format", r.toXml ? QStringLiteral("xml") : QStringLiteral("text")},
                                 {"documents", r.documents}};
                   if (!r.output.isEmpty()) j.insert("output", r.output);
                   if (!r.error.isEmpty()) j.insert("error", r.error);
                   if (!r.dropped.isEmpty()) j.insert("dropped", QJsonArray::fromStringList(r.dropped));
                   if (!r.cut.isEmpty()) j.insert("cut", QJsonArray::fromStringList(r.cut));
                   ctx.out() << QJsonDocument(j).toJson(QJsonDocument::Indented);
                 }
                 // A failed conversion reports its error and exits with 1 without the warnings
                 // below.
                 if (!r.ok) {
                   ctx.io.Error(r.error);
                   return 1;
                 }
                 // The input's own complaints (a count that disagrees …): written, but said.
                 if (!r.error.isEmpty()) ctx.io.Warning(r.error);
                 // What the written format has no place for: named, never lost in silence.
                 if (!r.dropped.isEmpty())
                   ctx.io.Warning(QStringLiteral("Формат файла не содержит значений: ") + r.dropped.join(QStringLiteral(", ")));
                 // Values truncated to the field width are listed one per line.
                 if (!r.cut.isEmpty())
                   ctx.io.Warning(QStringLiteral("Записаны обрезанными до ширины поля:\n") + r.cut.join(QLatin1Char('\n')));
                 // In plain mode the written path is printed last, and only on success.
                 if (!ctx.json) ctx.out() << r.output << '\n';
                 return 0;
               });
