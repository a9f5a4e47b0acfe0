// kvaris-cli doc show: the current document of a person in a work mode and
// year, as the exchange records the text format writes, or as its printed
// form in PDF.
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "cli/cli_session.h"
#include "cli/pdf_forms.h"
#include "cli/person_by_id.h"
#include "codes/work_modes.h"
#include "documents/doc_factory.h"
#include "documents/doc_forms.h"
#include "documents/pf_doc.h"
#include "documents/single_document.h"
#include "platform/report/report_painter.h"

namespace {

// Checks every option before the session opens, then switches to the requested mode and year and
// moves to the person. It builds that mode's document and writes either its printed form as PDF or
// its exchange records.
int Show(TCliContext& ctx) {
  const QString person = ctx.TakeOption("--person");
  const QString org = ctx.TakeOption("--org");
  const QString modeText = ctx.TakeOption("--mode");
  const QString yearText = ctx.TakeOption("--year");
  const QString pdf = ctx.TakeOption("--pdf");
  const QString quarterText = ctx.TakeOption("--quarter");
  const QString orderText = ctx.TakeOption("--order");
  const bool records = ctx.TakeFlag("--records");
  ctx.Positionals(0, 0);
  if (person.isEmpty()) throw TUsageError(QStringLiteral("Не задано лицо (--person)"));
  if (modeText.isEmpty() || yearText.isEmpty()) throw TUsageError(QStringLiteral("Не заданы режим и год (--mode, --year)"));
  // Records are the default output, so --records only serves to forbid combining it with --pdf.
  if (records && !pdf.isEmpty()) throw TUsageError(QStringLiteral("Задайте --records или --pdf, не оба"));
  const int mode = CliNumber(modeText, "--mode");
  const int year = CliNumber(yearText, "--year");
  if (!DocFactory::HasMode(mode)) throw TUsageError(QStringLiteral("Нет режима %1 (режимы 1-8)").arg(mode));
  if (year < Codes::FirstYear(mode) || year > Codes::LastYear(mode))
    throw TUsageError(QStringLiteral("Год %1 вне лет режима %2").arg(year).arg(mode));
  // The quarter stays 0 unless given, and it may be given only in kModeOldInfo.
  const int quarter = quarterText.isEmpty() ? 0 : CliNumber(quarterText, "--quarter");
  if (!quarterText.isEmpty() && mode != Codes::kModeOldInfo)
    throw TUsageError(QStringLiteral("Отчетный период (--quarter) задается только в режиме 4"));
  // The register is formed for one payment order and printed with its pack.
  const bool dsv3 = mode == Codes::kModeDSV3;
  if (dsv3 && orderText.isEmpty()) throw TUsageError(QStringLiteral("Задайте платежное поручение (--order)"));
  if (!dsv3 && !orderText.isEmpty())
    throw TUsageError(QStringLiteral("Платежное поручение (--order) задается только в режиме 8"));
  if (dsv3 && !pdf.isEmpty())
    throw TUsageError(QStringLiteral("Реестр ДСВ-3 печатается при формировании пачки"));
  // The order key goes through CliNumber, so it is limited to int range although order is qint64.
  const qint64 order = dsv3 ? CliNumber(orderText, "--order") : 0;

  TCliSession session(ctx, org);
  TDataBox& box = session.box;
  // The mode and year hold only for this command; the session restores the user's own when it
  // ends.
  session.Use(mode, year);
  GoToPersonById(box, person);

  std::unique_ptr<TPFDoc> doc = DocFactory::ForMode(box, mode, false);
  // Year, quarter and payment order are set on the document before any form or record is produced
  // from it.
  doc->ChangeOptions([&](TDocOptions& o) {
    o.year = year;
    o.quarter = quarter;
    o.payChargId = order;
  });

  if (!pdf.isEmpty()) {
    const TPreparedReport form = DocForms::PrepareCurrent(*doc, DocForms::TemplateFolders(box));
    const QStringList overflows = DocForms::WarnOverflows(box, form);
    ReportPainter::WritePdf(form, pdf, DocForms::PaintOptions(box));
    PrintedFormOut(ctx, pdf, form.PageCount(), overflows);
    return 0;
  }

  // The temporary folder takes the files the document writer needs and is removed when tmp goes
  // out of scope.
  QTemporaryDir tmp;
  if (!tmp.isValid()) throw TKvError(QStringLiteral("Не возможно создать путь: ") + tmp.path());
  // A document not written as a pack file is emitted as XML text; JSON wraps it under "xml" on one
  // compact line.
  if (!doc->PackFile()) {
    const QString text = SingleDocument::XmlText(*doc, tmp.path());
    if (ctx.json) ctx.out() << QJsonDocument(QJsonObject{{"xml", text}}).toJson(QJsonDocument::Compact) << '\n';
    else ctx.out() << text;
    return 0;
  }
  // Otherwise the header records are printed and then the document records, one per line, or as
  // two JSON arrays.
  const TDocumentLines lines = SingleDocument::Lines(*doc, tmp.path());
  if (ctx.json) {
    QJsonObject o{{"header", QJsonArray::fromStringList(lines.header)},
                  {"document", QJsonArray::fromStringList(lines.document)}};
    ctx.out() << QJsonDocument(o).toJson(QJsonDocument::Compact) << '\n';
  } else {
    for (const QString& l : lines.header + lines.document) ctx.out() << l << '\n';
  }
  return 0;
}

}  // namespace

// Registered under "doc show"; its usage and help text are what --help shows for it.
KV_CLI_COMMAND("doc show",
               "--person ID --mode M --year Y [--quarter Q] [--order KEY] [--org ID] [--records|--pdf OUT] [--json]",
               "Текущий документ лица: записи обменного файла или печатная форма",
               "ID: ключ UNIQNUM или страховой номер; M: режим 1-8 (АДВ-1, АДВ-2, АДВ-3, СЗВ-1/СЗВ-3, СЗВ-4,\n"
               "СЗВ-К, ДСВ-1, ДСВ-3); Q: отчетный период СЗВ-1/СЗВ-3 (код периода, по умолчанию 0 - год);\n"
               "KEY: платежное поручение реестра ДСВ-3 (payorder list), только в режиме 8;\n"
               "--records (по умолчанию): записи текстового формата 4.00 в том виде, как их пишет пачка,\n"
               "для ДСВ-3 - файл XML 7.00 со строкой лица;\n"
               "--pdf OUT: печатная форма документа в файл PDF (кроме ДСВ-3).",
               Show);
