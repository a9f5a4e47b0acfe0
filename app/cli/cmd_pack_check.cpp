// kvaris-cli pack check: a pack's stored file handed to the configured
// checker of its format, on the same core as the button "Проверить " of the
// packs window; the checker's report is printed.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/pack_cli_args.h"
#include "packs/check_report.h"
#include "packs/pack_check.h"
#include "packs/verify/verify_finding.h"
#include "platform/checkers/check_psn_process.h"
#include "platform/checkers/check_xml_library.h"

namespace {

using namespace PackCliArgs;

// Runs the XML library checker on the temporary copy, prints its messages and report, and returns
// 0 only when the checker gave no errors and its report file could be opened.
int CheckXml(TCliContext& ctx, TPackCheck& check, const QString& temp) {
  const CheckXmlLibrary::TOutcome out = CheckXmlLibrary::Run(check.XmlLibrary(), temp);
  // The temporary copy is deleted as soon as the library has returned, before any output, so no
  // later path has to remove it.
  QFile::remove(temp);
  for (const QString& e : out.errors) ctx.io.Error(e);
  QFile report(out.reportPath);
  // An empty report path skips the open, so `read` is false and the command exits with 1 even if
  // the error list is empty.
  const bool read = !out.reportPath.isEmpty() && report.open(QIODevice::ReadOnly);
  const QByteArray html = read ? report.readAll() : QByteArray();
  if (ctx.json) {
    ctx.out() << QJsonDocument(QJsonObject{{"report", out.reportPath},
                                           {"errors", QJsonArray::fromStringList(out.errors)},
                                           {"html", QString::fromUtf8(html)}})
                     .toJson(QJsonDocument::Compact)
              << '\n';
  } else {
    if (!out.reportPath.isEmpty()) ctx.out() << out.reportPath << '\n';
    ctx.out() << QString::fromUtf8(html);
  }
  return out.errors.isEmpty() && read ? 0 : 1;
}

// Starts the text checker process on the temporary copy, waits for it, reads its report, prints it
// and optionally marks persons in the database.
int CheckText(TCliContext& ctx, TDataBox& box, TPackCheck& check, const QString& temp, bool mark) {
  const TCheckPsnCall call = check.PsnCall(temp);
  TCheckPsnProcess process;
  QString why;
  if (!process.Start(call, &why)) {
    ctx.io.Error(QStringLiteral("Ошибка при запуске программы проверки: \r\n") + why);
    return 1;
  }
  const std::optional<int> code = process.Wait();
  // A wait that yields no exit code is passed on as -1; when PsnFinished rejects the result, the
  // report is never read and the exit status is 1.
  if (!check.PsnFinished(code.value_or(-1))) return 1;
  const TCheckReport report = TCheckReport::Read(call.reportPath);
  if (ctx.json) {
    QJsonArray rows;
    for (const TCheckReportRow& r : report.Rows())
      rows.append(QJsonObject{{"name", r.name}, {"pfNum", r.pfNum}, {"docNum", r.docNum},
                              {"lines", QJsonArray::fromStringList(r.lines)}});
    ctx.out() << QJsonDocument(QJsonObject{{"exitCode", *code}, {"report", call.reportPath}, {"rows", rows}})
                     .toJson(QJsonDocument::Compact)
              << '\n';
  } else {
    // Plain output prints only the lines of the first report row; the JSON branch gives every row
    // with its name and numbers.
    for (const QString& l : report.Rows()[0].lines) ctx.out() << l << '\n';
  }
  // With --mark, persons are marked only when the report has more rows than the first one.
  if (mark && report.Rows().size() > 1) CheckMarks::Mark(box, report);
  // The report and temporary paths are handed back to the check after printing; unlike the XML
  // path, the temporary file is not removed here.
  check.PsnReportShown(call.reportPath, temp);
  return 0;
}

void PrintVerified(TCliContext& ctx, const TVerifyReport& report, const QString& path) {
  if (ctx.json) {
    ctx.out() << QJsonDocument(QJsonObject{{"builtIn", true}, {"report", path},
                                           {"errors", report.Count(TVerifyGrade::Error)},
                                           {"warnings", report.Count(TVerifyGrade::Warning)},
                                           {"lines", QJsonArray::fromStringList(report.ReportLines())}})
                     .toJson(QJsonDocument::Compact)
              << '\n';
  } else {
    for (const QString& l : report.ReportLines()) ctx.out() << l << '\n';
  }
}

// Options and the flag are taken before the single NUMBER positional is read, and the database is
// opened only after all arguments are parsed.
int Check(TCliContext& ctx) {
  TCliDatabase db(ctx);
  const int year = Year(ctx.TakeOption("--year"));
  const int kind = Kind(ctx.TakeOption("--kind"));
  const bool mark = ctx.TakeFlag("--mark");
  const QStringList pos = ctx.Positionals(1, 1);
  const int number = Number(pos[0], "NUMBER");
  db.Open(ctx);
  TDataBox& box = db.box;
  TPackRegistry reg(box);
  std::optional<TPackRow> pack;
  // An empty registry leaves `pack` unset, and FindPack is not called; the unset pack is still
  // handed to the check below.
  if (!reg.Rows().isEmpty()) pack = FindPack(reg, year, number, kind);
  TPackCheck check(box);
  // An unset pack counts as not XML when asking whether a checker is connected.
  if (!check.CheckerConnected(pack && TPackCheck::IsXml(*pack))) {
    // No checker of the fund: the built-in check, as the packs window runs it.
    TVerifyReport report;
    const std::optional<QString> path = check.VerifyStored(pack, &report);
    if (!path) return 1;
    PrintVerified(ctx, report, *path);
    box.Finish();
    // Only errors in the built-in report make the exit status 1; warnings are printed but leave it
    // at 0.
    return report.HasErrors() ? 1 : 0;
  }
  // Prepare yields the temporary copy to check; without one the command stops with 1 before Finish
  // is called.
  const std::optional<QString> temp = check.Prepare(pack);
  if (!temp) return 1;
  const int rc = TPackCheck::IsXml(*pack) ? CheckXml(ctx, check, *temp) : CheckText(ctx, box, check, *temp, mark);
  box.Finish();
  return rc;
}

}  // namespace

// Registers the command with its usage line, short help, long help and Check as its handler.
KV_CLI_COMMAND("pack check", "NUMBER --year Y [--kind K] [--mark] [--org ORG] [--json]",
               "Проверить файл пачки программой проверки ПФР",
               "Текстовая пачка проверяется программой CheckPSN, пачка XML - библиотекой программы CheckXML "
               "(настройки \"Программы проверки\"); когда программа проверки не подключена - встроенной проверкой "
               "(как pack verify), код выхода тогда 1 при ошибках. Печатается отчет проверки. --mark - подсветить в списке лиц "
               "тех, по кому в отчете есть замечания.",
               Check);
