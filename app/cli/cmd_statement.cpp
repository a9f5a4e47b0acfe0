// kvaris-cli statement list|show|recalc: the statement of payments of a
// year without its window. `recalc` is the window's "Пересчитать" (the same
// recalculation and messages); `show` loads a statement as the window does,
// with the debt at the end computed, and can write its ADV-11 records or
// printed form.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>

#include "cli/cli_session.h"
#include "cli/pdf_forms.h"
#include "cli/statement_finish.h"
#include "cli/statement_json.h"
#include "codes/clock.h"
#include "codes/work_modes.h"
#include "documents/adv11.h"
#include "documents/doc_forms.h"
#include "documents/single_document.h"
#include "dues/money.h"
#include "dues/pers_due.h"
#include "dues/statement_store.h"
#include "packs/statement_pack.h"
#include "platform/report/report_painter.h"

namespace {

// The data module on the organisation and year asked for; the user's year
// is put back at the end.
class TSession : public TCliSession {
public:
  // Without --year the saved year is used. Any year outside StatementRules::kFirstYear to
  // Codes::LastYear(Codes::kModeSZV4), with both ends included, is refused before any statement is
  // read.
  explicit TSession(TCliContext& ctx) : TCliSession(ctx) {
    const QString yearText = ctx.TakeOption("--year");
    year = yearText.isEmpty() ? SavedYear() : CliNumber(yearText, "--year");
    if (year < StatementRules::kFirstYear || year > Codes::LastYear(Codes::kModeSZV4))
      throw TUsageError(QStringLiteral("Ведомость уплаты составляется за годы с %1 по %2")
                            .arg(StatementRules::kFirstYear)
                            .arg(Codes::LastYear(Codes::kModeSZV4)));
  }
  // This is the statement year for all commands here. It is kept apart from the box's report year,
  // which only Show sets, for its records and PDF.
  int year = 0;
};

using StatementJson::M;
constexpr auto TotalsJson = &StatementJson::Totals;
constexpr auto RowsJson = &StatementJson::Rows;

// An invalid date becomes an empty string. A valid one is written as day.month.year with a
// four-digit year.
QString DateText(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }

QJsonObject HeadJson(const TStatement& s) {
  // The key is written as a decimal string, while the counts are JSON numbers. The accrued sums
  // are grouped in a nested object.
  return {{"uniqNum", QString::number(s.uniqNum)},
          {"year", s.year},
          {"catCode", s.catCode},
          {"dopCode", PersDueRules::DopCodeText(s.dopCode)},
          {"tarif", s.tarif},
          {"formType", s.formType},
          {"dateFill", DateText(s.dateFill)},
          {"menCount", s.menCount},
          {"in4xCount", s.in4xCount},
          {"accrued", QJsonObject{{"insPart", M(s.insPart)}, {"accPart", M(s.accPart)}, {"addTarif", M(s.addPart)}}}};
}

int List(TCliContext& ctx) {
  TSession session(ctx);
  ctx.Positionals(0, 0);
  const std::vector<TStatement> all = StatementStore::List(session.box, session.year);
  if (ctx.json) {
    QJsonArray a;
    for (const TStatement& s : all) a.append(HeadJson(s));
    // In JSON an empty year prints "[]" rather than the text message.
    ctx.out() << QJsonDocument(a).toJson(QJsonDocument::Compact) << '\n';
    return 0;
  }
  if (all.empty()) {
    ctx.out() << QStringLiteral("Ведомостей за %1 год нет\n").arg(session.year);
    return 0;
  }
  ctx.out() << QStringLiteral("Ключ\tКатегория\tДоп.тариф\tЗЛ\tПачек\tСтраховая\tНакопительная\tДоп.тариф\tДата\n");
  for (const TStatement& s : all)
    ctx.out() << s.uniqNum << '\t' << s.catCode << '\t' << PersDueRules::DopCodeText(s.dopCode) << '\t' << s.menCount
              << '\t' << s.in4xCount << '\t' << M(s.insPart) << '\t' << M(s.accPart) << '\t' << M(s.addPart) << '\t'
              << DateText(s.dateFill) << '\n';
  return 0;
}

int Show(TCliContext& ctx) {
  TSession session(ctx);
  const QString category = ctx.TakeOption("--category");
  const QString pdf = ctx.TakeOption("--pdf");
  const bool records = ctx.TakeFlag("--records");
  const QStringList pos = ctx.Positionals(0, 1);
  // --records and --pdf exclude each other, and so do a positional KEY and --category. With
  // neither of the latter, the first statement of the year is taken.
  if (records && !pdf.isEmpty()) throw TUsageError(QStringLiteral("Задайте --records или --pdf, не оба"));
  if (!pos.isEmpty() && !category.isEmpty()) throw TUsageError(QStringLiteral("Задайте ключ или --category, не оба"));
  TDataBox& box = session.box;
  std::optional<TStatement> found;
  if (!pos.isEmpty()) found = StatementStore::ByKey(box, session.year, CliNumber(pos[0], "KEY"));
  else if (!category.isEmpty()) found = StatementStore::ByCategory(box, session.year, category);
  else found = StatementStore::First(box, session.year);
  if (!found) throw TKvError(QStringLiteral("Ведомость за %1 год не найдена").arg(session.year));
  TStatement s = *found;
  // RoundADV11Sums from the settings decides whether the end debt and the totals are rounded to
  // roubles.
  const bool roubles = box.Cfg().RoundADV11Sums;

  if (records || !pdf.isEmpty()) {
    // The report year is set to the statement year so that the ADV-11 document is built for it.
    // The session class says the user's year is restored at the end.
    box.SetReportYear(session.year);
    // only is constructed from the statement key and checked with Ok. It stays alive until the end
    // of this block, while the document is prepared.
    StatementStore::TOnlyStatement only(box, s.uniqNum);
    if (!only.Ok()) throw TKvError(QStringLiteral("Ведомость не найдена"));
    TADV11 doc(box, false);
    doc.ChangeOptions([&](TDocOptions& o) { o.year = session.year; });
    doc.SetStatementDate(s.dateFill);
    if (!pdf.isEmpty()) {
      const TPreparedReport form = DocForms::PrepareCurrent(doc, DocForms::TemplateFolders(box));
      const QStringList overflows = DocForms::WarnOverflows(box, form);
      ReportPainter::WritePdf(form, pdf, DocForms::PaintOptions(box));
      PrintedFormOut(ctx, pdf, form.PageCount(), overflows);
      return 0;
    }
    // QTemporaryDir removes its folder when it goes out of scope, so the files written to build
    // the lines do not outlive the command.
    QTemporaryDir tmp;
    if (!tmp.isValid()) throw TKvError(QStringLiteral("Не возможно создать путь: ") + tmp.path());
    const TDocumentLines lines = SingleDocument::Lines(doc, tmp.path());
    if (ctx.json)
      ctx.out() << QJsonDocument(QJsonObject{{"header", QJsonArray::fromStringList(lines.header)},
                                             {"document", QJsonArray::fromStringList(lines.document)}})
                       .toJson(QJsonDocument::Compact)
                << '\n';
    else
      for (const QString& l : lines.header + lines.document) ctx.out() << l << '\n';
    return 0;
  }

  // As the window shows it: defaults, sorted lists, the end debt computed.
  StatementRules::ApplyLoadDefaults(s, TClock::Today());
  StatementRules::SortByYear(s.paid);
  StatementRules::SortByYear(s.begDebt);
  // The end debt is computed only after the defaults are applied and both lists are sorted.
  s.endDebt = StatementRules::EndDebt(s, roubles);
  // Each entry gives the list, its JSON key and its text caption. In JSON, "paid" is followed by
  // "paidTotal", and likewise for begDebt and endDebt.
  const struct {
    TDueList list;
    const char* key;
    const char* caption;
  } lists[] = {{TDueList::Paid, "paid", "Уплаченные страховые взносы"},
               {TDueList::BegDebt, "begDebt", "Сумма задолженности на начало периода"},
               {TDueList::EndDebt, "endDebt", "Сумма задолженности на конец периода"}};
  if (ctx.json) {
    QJsonObject o = HeadJson(s);
    o["roundToRoubles"] = roubles;
    for (const auto& l : lists) {
      o[QString::fromLatin1(l.key)] = RowsJson(s.List(l.list));
      o[QString::fromLatin1(l.key) + QStringLiteral("Total")] = TotalsJson(StatementRules::Totals(s.List(l.list), roubles));
    }
    ctx.out() << QJsonDocument(o).toJson(QJsonDocument::Compact) << '\n';
    return 0;
  }
  QTextStream& out = ctx.out();
  out << QStringLiteral("Ведомость %1 за %2 год\n").arg(s.uniqNum).arg(s.year);
  out << QStringLiteral("Категория: %1  Доп. тариф: %2  Признак тарифа: %3  Тип: %4\n")
             .arg(s.catCode, PersDueRules::DopCodeText(s.dopCode), s.tarif, s.formType);
  out << QStringLiteral("Дата заполнения: %1  Застрахованных лиц: %2  Пачек с документами: %3\n")
             .arg(DateText(s.dateFill))
             .arg(s.menCount)
             .arg(s.in4xCount);
  out << QStringLiteral("Начислено: %1 / %2 / %3\n").arg(M(s.insPart), M(s.accPart), M(s.addPart));
  for (const auto& l : lists) {
    out << QString::fromUtf8(l.caption) << ":\n";
    for (const TDueRow& r : s.List(l.list))
      out << "  " << r.year << '\t' << M(r.ins) << '\t' << M(r.acc) << '\t' << M(r.add) << '\n';
    const TDueTotals t = StatementRules::Totals(s.List(l.list), roubles);
    out << QStringLiteral("  Всего :\t%1\t%2\t%3\n").arg(M(t.ins), M(t.acc), M(t.add));
  }
  return 0;
}

int Recalc(TCliContext& ctx) {
  TSession session(ctx);
  const bool filtered = ctx.TakeFlag("--filtered");
  ctx.Positionals(0, 0);
  const StatementStore::TRecalcResult r = StatementStore::Recalculate(session.box, session.year, filtered);
  // A recalculation that is not done returns 1 without output. In text mode the skipped count is
  // not printed, only one line per statement group.
  if (!r.done) return 1;
  if (ctx.json) {
    QJsonArray a;
    for (const auto& g : r.groups)
      a.append(QJsonObject{{"uniqNum", QString::number(g.uniqNum)},
                           {"catCode", g.catCode},
                           {"dopCode", PersDueRules::DopCodeText(g.dopCode)},
                           {"menCount", g.persons},
                           {"insPart", M(g.ins)},
                           {"accPart", M(g.acc)},
                           {"addTarif", M(g.add)}});
    ctx.out() << QJsonDocument(QJsonObject{{"year", session.year}, {"statements", a}, {"skipped", r.skipped}})
                     .toJson(QJsonDocument::Compact)
              << '\n';
    return 0;
  }
  for (const auto& g : r.groups)
    ctx.out() << g.uniqNum << '\t' << g.catCode << '\t' << PersDueRules::DopCodeText(g.dopCode) << '\t' << g.persons
              << '\t' << M(g.ins) << '\t' << M(g.acc) << '\t' << M(g.add) << '\n';
  return 0;
}

// "Далее" of the window: the statement's checks, its save, then its pack.
int FormPack(TCliContext& ctx) {
  TSession session(ctx);
  const QString category = ctx.TakeOption("--category");
  const QString format = ctx.TakeOption("--format");
  const QString start = ctx.TakeOption("--start");
  const QString count = ctx.TakeOption("--packs");
  const QString to = ctx.TakeOption("--to");
  const QString pdf = ctx.TakeOption("--pdf");
  const bool test = ctx.TakeFlag("--test");
  const QStringList pos = ctx.Positionals(0, 1);
  // An empty --format keeps the default from StatementPack::DefaultOptions. Any value other than
  // text or xml is refused.
  if (!format.isEmpty() && format != "text" && format != "xml")
    throw TUsageError(QStringLiteral("--format: text или xml"));
  TDataBox& box = session.box;
  const std::optional<TStatement> s =
      StatementFinish::CheckAndSave(ctx, box, session.year, pos.isEmpty() ? QString() : pos[0], category, count);
  if (!s) return 1;
  TFormingOptions o = StatementPack::DefaultOptions(box, session.year);
  if (!format.isEmpty()) o.xml = format == "xml";
  if (!start.isEmpty()) o.startNumber = CliNumber(start, "--start");
  // --test can only switch test mode on. It never turns off a test mode the defaults already set.
  o.testMode = o.testMode || test;
  o.keepFolder = to;
  o.askBeforeReplacing = true;
  std::unique_ptr<TPdfForms> forms;
  if (!pdf.isEmpty()) {
    // The PDF writer is attached to the options before forming, so it is in place for the whole
    // run. Finish is called after Form returns.
    forms = std::make_unique<TPdfForms>(box, pdf);
    forms->Attach(o);
  }
  const TFormingResult r = StatementPack::Form(box, s->uniqNum, o);
  if (forms) forms->Finish();
  for (const QString& line : r.remarks) ctx.io.Warning(line);
  // The remarks are printed as warnings even when no pack was formed, in which case the code is 1.
  if (r.packs.isEmpty()) return 1;
  for (const TFormedPack& p : r.packs) {
    if (ctx.json)
      ctx.out() << QJsonDocument(QJsonObject{{"number", p.number},
                                             {"docType", p.docType},
                                             {"documents", p.documents},
                                             {"fileName", p.fileName}})
                       .toJson(QJsonDocument::Compact)
                << '\n';
    else
      ctx.out() << p.number << '\t' << p.docType << '\t' << p.documents << '\t' << p.fileName << '\n';
  }
  // Every formed pack is listed first. The code is then 1 if any pack has copied set to false.
  for (const TFormedPack& p : r.packs)
    if (!p.copied) return 1;
  return 0;
}

// The help text shared by the statement commands is appended after each command's own text.
const QString kCommon = QStringLiteral(
    "--year Y: год ведомости (по умолчанию рабочий год); --org ID: организация (папка или рег. номер).\n"
    "Суммы: рубли с копейками; итоги округляются до рублей, если включено RoundADV11Sums.");

}  // namespace

KV_CLI_COMMAND("statement list", "[--year Y] [--org ID] [--json]", "Ведомости уплаты страховых взносов года",
               kCommon, List);
KV_CLI_COMMAND("statement show", "[KEY | --category C] [--year Y] [--org ID] [--records | --pdf OUT] [--json]",
               "Ведомость уплаты с уплаченными взносами и задолженностью; записи АДВ-11 или печатная форма",
               "Без KEY и --category берется первая ведомость года, как в окне.\n"
               "--records: записи ВУПЛ, ЗНЧЛ, УПЛЧ, ЗКНЦ текстового формата 4.00;\n"
               "--pdf OUT: печатная форма АДВ-11.\n" + kCommon,
               Show);
KV_CLI_COMMAND("statement recalc", "[--year Y] [--filtered] [--org ID] [--json]",
               "Пересчитать ведомости года по страховым взносам застрахованных лиц",
               "--filtered: только лица установленного фильтра (\"по отфильтрованным\").\n" + kCommon, Recalc);
// The usage string is split across two adjacent literals that C++ joins into one. The help text
// says the window's questions are asked on the terminal or answered with --yes and --no.
KV_CLI_COMMAND("statement form", "[KEY | --category C] [--year Y] [--packs N] [--format text|xml] [--start N] [--to DIR] "
               "[--pdf FILE] [--test] [--org ID] [--json]",
               "Проверить и сохранить ведомость (как \"Далее\" окна) и сформировать пачку АДВ-11",
               "--packs N: количество пачек с документами (иначе сохраненное);\n"
               "вопросы окна задаются на терминале или отвечаются --yes/--no;\n"
               "--to DIR: копия файла пачки в папку;\n"
               "--pdf FILE: печатная форма АДВ-11 пачки в файл PDF.\n" + kCommon,
               FormPack);
