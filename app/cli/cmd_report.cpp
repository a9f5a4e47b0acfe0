// report render / report empty: prepare a printed form from a template,
// write it as PDF or count its pages, with the same engine the program
// prints with.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/cli.h"
#include "platform/ini_file.h"
#include "platform/report/report_locator.h"
#include "platform/report/report_painter.h"
#include "platform/report/report_preparer.h"
#include "platform/shipped_files.h"
#include "storage/cfg_rec.h"

namespace {

// The settings' templates folder first, then the shipped templates beside
// the program or in its share folder. The settings file is only read here, never written.
TCfgRec Settings(const TCliContext& ctx) {
  // The ini file is located from the program folder and the context's iniFile. Settings is called
  // anew by each caller, so TemplateFolders and Output each re-read the file.
  const TCfgLocation location = TCfgLocation::For(QCoreApplication::applicationDirPath(), ctx.iniFile);
  TIniFile ini;
  ini.Load(location.iniPath);
  TCfgRec cfg;
  cfg.ReadFrom(ini, location, QStringLiteral(KVARIS_VERSION));
  return cfg;
}

QStringList TemplateFolders(const TCliContext& ctx) {
  // The settings' TemplatePath comes first, so a template there takes precedence over a shipped
  // one with the same name.
  return QStringList{Settings(ctx).TemplatePath} + ShippedFiles::Folders(QCoreApplication::applicationDirPath());
}

TReportTemplatePtr LoadTemplate(const TCliContext& ctx, const QString& name) {
  // A path is read as it is; a bare name is looked up like the program does.
  if (name.contains(QLatin1Char('/')) || QFileInfo(name).isFile()) return TReportTemplate::Load(name);
  return ReportLocator::Load(name, TemplateFolders(ctx));
}

QString JsonText(const QJsonValue& v) {
  switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Double: {
      const double d = v.toDouble();
      // Whole numbers without a fraction; money belongs in strings.
      return d == qint64(d) ? QString::number(qint64(d)) : QString::number(d, 'f', 2);
    }
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // Null values, arrays and objects become an empty string. This applies to a nested object at
    // the top level and to any array or object inside a row.
    default: return QString();
  }
}

// {"Name": "value", …, "DataSet": [{"Column": "value", …}, …]}
void ReadValues(const QString& file, TMapReportSource& source) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) throw TKvError(QStringLiteral("Не удалось прочитать файл значений ") + file);
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
  // A syntax error leaves doc null and reports Qt's parse message. Valid JSON that is not an
  // object, such as an array, gets the "ожидался объект JSON" message.
  if (error.error != QJsonParseError::NoError || !doc.isObject())
    throw TKvError(QStringLiteral("Ошибка в файле значений %1: %2")
                       .arg(file, doc.isNull() ? error.errorString() : QStringLiteral("ожидался объект JSON")));
  const QJsonObject o = doc.object();
  // Each top-level key is either a single value or, when it holds an array, a data set named by
  // that key.
  for (auto it = o.begin(); it != o.end(); ++it) {
    if (!it.value().isArray()) {
      source.Set(it.key(), JsonText(it.value()));
      continue;
    }
    for (const QJsonValue& row : it.value().toArray()) {
      TMapReportSource::TRow values;
      // An array element that is not an object becomes an empty object through toObject. It is
      // still added as an empty row.
      const QJsonObject r = row.toObject();
      for (auto c = r.begin(); c != r.end(); ++c) values.insert(c.key(), JsonText(c.value()));
      source.AddRow(it.key(), values);
    }
  }
}

// Both outputs can be produced at once. --pdf writes the file, and --pages also prints the count.
// The page dump is printed only when neither is given. The function always returns 0.
int Output(TCliContext& ctx, const TPreparedReport& report, const QString& pdf, bool pages) {
  if (!pdf.isEmpty()) {
    // The settings are read again here only for the print font name and size change used when
    // painting the PDF.
    const TCfgRec cfg = Settings(ctx);
    ReportPainter::WritePdf(report, pdf, TReportPaintOptions{cfg.PrintFontName, cfg.PrintFontDeltaSize});
  }
  if (pages) {
    // The JSON page count is written compactly on one line, followed by a newline.
    if (ctx.json) ctx.out() << QJsonDocument(QJsonObject{{"pages", report.PageCount()}}).toJson(QJsonDocument::Compact) << '\n';
    else ctx.out() << report.PageCount() << '\n';
  } else if (pdf.isEmpty()) {
    ctx.out() << report.Dump();
  }
  return 0;
}

}  // namespace

KV_CLI_COMMAND("report render", "TEMPLATE [--values FILE.json] [--pdf OUT.pdf] [--pages]",
               "Подготовить печатную форму по шаблону",
               "TEMPLATE - имя шаблона (ищется в каталоге шаблонов настроек, затем рядом с программой)\n"
               "или путь к файлу. --values: JSON-объект, где строки и числа - значения [Имя],\n"
               "а массивы объектов - строки наборов данных. --pdf записывает PDF, --pages печатает\n"
               "число страниц; без них печатается содержимое страниц.",
               [](TCliContext& ctx) {
                 const QString values = ctx.TakeOption("--values");
                 const QString pdf = ctx.TakeOption("--pdf");
                 const bool pages = ctx.TakeFlag("--pages");
                 const QString name = ctx.Positionals(1, 1).at(0);
                 const TReportTemplatePtr t = LoadTemplate(ctx, name);
                 TMapReportSource source;
                 // Without --values the source is empty, and the report is prepared with no field
                 // values and no data set rows.
                 if (!values.isEmpty()) ReadValues(values, source);
                 return Output(ctx, ReportPreparer::Prepare(t, source), pdf, pages);
               });

KV_CLI_COMMAND("report empty", "NAME --pdf OUT.pdf [--pages]", "Напечатать пустой бланк формы",
               "NAME - форма: ADV1, ADV2, ADV3, ADV11, SZV41, SZV42, SZVK, DSV1, ADV61\n"
               "(шаблон NAME + \"EMP.frf\").",
               [](TCliContext& ctx) {
                 const QString pdf = ctx.TakeOption("--pdf");
                 const bool pages = ctx.TakeFlag("--pages");
                 const QString name = ctx.Positionals(1, 1).at(0);
                 // Unlike render, this command has no page dump. It needs --pdf or --pages to
                 // produce any output.
                 if (pdf.isEmpty() && !pages) throw TUsageError(QStringLiteral("Не задан файл --pdf"));
                 // The name is glued to "EMP.frf" and looked up only in the template folders. ADV1
                 // becomes ADV1EMP.frf. Either kind of slash would turn that lookup into a path,
                 // so both are refused.
                 if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
                   throw TUsageError(QStringLiteral("Неверное имя формы: ") + name);
                 const TReportTemplatePtr t = ReportLocator::Load(name + QStringLiteral("EMP.frf"), TemplateFolders(ctx));
                 // An empty source is passed, so the template is prepared without values and gives
                 // the blank form.
                 TMapReportSource none;
                 return Output(ctx, ReportPreparer::Prepare(t, none), pdf, pages);
               });
