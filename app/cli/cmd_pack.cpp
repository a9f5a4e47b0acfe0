// kvaris-cli pack form|list|disband|extract: forming packs and the pack
// registry, on the same engine as the packs window.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <memory>

#include "cli/pack_cli_args.h"
#include "cli/pdf_forms.h"
#include "cli/statement_finish.h"
#include "codes/doc_kinds.h"
#include "codes/work_modes.h"
#include "packs/pack_forming.h"
#include "packs/pack_registry.h"
#include "packs/statement_pack.h"
#include "platform/report/report_painter.h"

namespace {

using PackCliArgs::Number;
using PackCliArgs::Year;

// Forming and the registry need the kind.
int Kind(const QString& text) {
  // A missing --kind is a usage error. Other text is left to PackCliArgs::Kind.
  if (text.isEmpty()) throw TUsageError(QStringLiteral("Не указан --kind"));
  return PackCliArgs::Kind(text);
}

// The pack of a year, number and kind; one formed here before a loaded one.
TPackRow FindPack(TPackRegistry& reg, int year, int number, int kind, qint64 payOrder) {
  // Rows must match the number and the kind's group, and the pay order when one is given. Each
  // distinct pay order is counted. Example: rows for pack 5 under orders 11 and 12 with no
  // --pay-order is an error. A loaded row is replaced by a formed one, whichever comes first.
  const QString group = PackCliArgs::KindGroup(kind);
  std::optional<TPackRow> found;
  int orders = 0;
  QList<qint64> seen;
  for (const TPackRow& r : reg.Rows(year)) {
    if (r.number != number || Codes::GroupKey(r.docType) != group) continue;
    if (payOrder != 0 && r.payChargId != payOrder) continue;
    if (!seen.contains(r.payChargId)) {
      seen << r.payChargId;
      ++orders;
    }
    if (!found || (found->loaded && !r.loaded)) found = r;
  }
  // "Not found" is checked before ambiguity, so a number with no rows never asks for --pay-order.
  if (!found) throw TKvError(QStringLiteral("Пачка №%1 за %2 год не найдена").arg(number).arg(year));
  if (orders > 1)
    throw TUsageError(QStringLiteral("Пачек №%1 несколько по разным платежным поручениям: укажите --pay-order").arg(number));
  return *found;
}

// --year Y --kind K [--pay-order KEY]: with the NUMBER given, the pack that
// re-forming, disbanding and extracting act on. The key of the order is
// read only when the pack is looked for.
struct TPackChoice {
  int year = 0;
  int kind = 0;
  // Kept as text, so an empty value means any order.
  QString payOrder;

  static TPackChoice Take(TCliContext& ctx) {
    TPackChoice c;
    c.year = Year(ctx.TakeOption("--year"));
    c.kind = Kind(ctx.TakeOption("--kind"));
    c.payOrder = ctx.TakeOption("--pay-order");
    return c;
  }
  TPackRow Find(TPackRegistry& reg, int number) const {
    return FindPack(reg, year, number, kind, payOrder.isEmpty() ? 0 : Number(payOrder, "--pay-order"));
  }
};

// The date is ISO text. The pay order key is stored in JSON as a double.
QJsonObject RowJson(const TPackRow& r) {
  return {{"number", r.number},        {"year", r.year},          {"quarter", r.quarter},
          {"docType", r.docType},      {"infoType", r.infoType},  {"corrType", r.corrType},
          {"loaded", r.loaded},        {"saved", r.saved},        {"documents", r.docsInPack},
          {"date", r.date.toString(Qt::ISODate)}, {"fileName", r.fileName}, {"payOrder", double(r.payChargId)},
          {"hasFile", r.hasFile}};
}

// Prints the packs formed, or their JSON; the run's remarks go to stderr.
void PrintFormed(TCliContext& ctx, const TFormingResult& r) {
  // Remarks and verification warnings go through io as warnings in both output modes, so stdout
  // carries only the pack list.
  for (const QString& line : r.remarks) ctx.io.Warning(line);
  QJsonArray packs;
  for (const TFormedPack& p : r.packs) {
    if (p.verifyErrors > 0)
      ctx.io.Warning(QStringLiteral("Пачка %1 (%2): встроенная проверка нашла ошибок: %3 (kvaris-cli pack verify)")
                         .arg(p.number)
                         .arg(p.fileName)
                         .arg(p.verifyErrors));
    if (ctx.json)
      packs.append(QJsonObject{{"number", p.number}, {"docType", p.docType}, {"documents", p.documents},
                               {"sheets", p.sheets}, {"fileName", p.fileName}, {"verifyErrors", p.verifyErrors},
                               {"verifyWarnings", p.verifyWarnings}});
    else
      ctx.out() << QStringLiteral("%1\t%2\t%3\t%4\n").arg(p.number).arg(p.docType).arg(p.documents).arg(p.fileName);
  }
  // The JSON is one compact line.
  if (ctx.json) ctx.out() << QJsonDocument(packs).toJson(QJsonDocument::Compact) << '\n';
}

// Whether every pack's copy reached --out (an existing file kept is not).
bool AllCopied(const TFormingResult& r) {
  // With no packs at all the result is true. Form's statement branch checks for emptiness
  // separately.
  return std::all_of(r.packs.begin(), r.packs.end(), [](const TFormedPack& p) { return p.copied; });
}

// Runs a forming step (forming or re-forming) with its printed forms going
// to the PDF file when one is given, prints what it formed and writes the
// settings.
template <class F>
TFormingResult FormWithForms(TCliContext& ctx, TDataBox& box, TFormingOptions o, const QString& pdf, F run) {
  // Attach changes the copy o, which then goes to run. Finish closes the PDF after forming.
  std::unique_ptr<TPdfForms> forms;
  if (!pdf.isEmpty()) {
    forms = std::make_unique<TPdfForms>(box, pdf);
    forms->Attach(o);
  }
  const TFormingResult r = run(o);
  if (forms) forms->Finish();
  PrintFormed(ctx, r);
  // The settings are written only when run returns. An exception from run skips this.
  box.Finish();
  return r;
}

int Form(TCliContext& ctx) {
  TCliDatabase db(ctx);
  const int mode = Kind(ctx.TakeOption("--kind"));
  const int year = Year(ctx.TakeOption("--year"));
  const QString quarter = ctx.TakeOption("--quarter");
  const QString format = ctx.TakeOption("--format");
  const QString start = ctx.TakeOption("--start");
  const QString payOrder = ctx.TakeOption("--pay-order");
  const QString outDir = ctx.TakeOption("--out");
  const QString pdf = ctx.TakeOption("--pdf");
  const bool noForms = ctx.TakeFlag("--no-forms");
  const bool test = ctx.TakeFlag("--test");
  const bool unloaded = ctx.TakeFlag("--unloaded");
  const bool completeOnly = ctx.TakeFlag("--complete-only");
  const QString category = ctx.TakeOption("--category");
  ctx.Positionals(0, 0);
  // All arguments are checked before the database is opened, so a usage error leaves it untouched.
  if (!category.isEmpty() && mode != StatementPack::kKind)
    throw TUsageError(QStringLiteral("--category задается только для ведомости уплаты (--kind 0)"));
  if (!format.isEmpty() && format != "text" && format != "xml") throw TUsageError(QStringLiteral("--format: text или xml"));
  if (noForms && !pdf.isEmpty()) throw TUsageError(QStringLiteral("Задайте --pdf или --no-forms, не оба"));
  qint64 payOrderKey = 0;
  if (!payOrder.isEmpty()) {
    bool ok = false;
    // The key must be a positive integer, and it is accepted only for the register kind kModeDSV3.
    payOrderKey = payOrder.trimmed().toLongLong(&ok);
    if (!ok || payOrderKey <= 0) throw TUsageError(QStringLiteral("--pay-order: ожидается ключ платежного поручения, дано ") + payOrder);
    if (mode != Codes::kModeDSV3) throw TUsageError(QStringLiteral("--pay-order задается только для реестра (--kind 8)"));
  }
  // An empty --start gives 0, which means the next free number. A given value must lie from 1 to
  // 99999.
  const int startNumber = start.isEmpty() ? 0 : Number(start, "--start");
  if (!start.isEmpty() && (startNumber < 1 || startNumber > 99999))
    throw TUsageError(QStringLiteral("--start: от 1 до 99999"));
  if (!outDir.isEmpty() && !QDir(outDir).exists()) throw TKvError(QStringLiteral("Нет папки ") + outDir);

  db.Open(ctx);
  TDataBox& box = db.box;
  // The options of the settings, as the packs window forms with them.
  TFormingOptions o = TPackForming::FromSettings(box.Cfg());
  o.mode = mode;
  o.year = year;
  o.quarter = quarter.isEmpty() ? 0 : Number(quarter, "--quarter");
  o.startNumber = startNumber;
  // The format overrides the setting only when given.
  if (!format.isEmpty()) o.xml = format == "xml";
  // Each flag can move its setting one way only. --unloaded and --test can turn theirs on, and
  // --complete-only can turn off the settings' inclusion of incomplete data; none of them can undo
  // a setting.
  o.includeUnloaded = o.includeUnloaded || unloaded;
  o.includeNonFull = o.includeNonFull && !completeOnly;
  o.testMode = o.testMode || test;
  // --no-forms stops sheets of printed forms from being counted.
  o.countForms = !noForms;
  o.printForms = false;  // on paper only with --pdf
  o.keepFolder = outDir;
  // A file already in --out is replaced only after the user answers yes.
  o.askBeforeReplacing = true;
  o.payChargId = payOrderKey;
  if (o.mode == StatementPack::kKind) {
    // The statement of payments: checked and saved as "Далее" of its
    // window does, then formed as `statement form` forms it.
    const std::optional<TStatement> s = StatementFinish::CheckAndSave(ctx, box, year, QString(), category, QString());
    // A statement that fails its check or save gives exit code 1, and nothing is formed.
    if (!s) return 1;
    const TFormingResult r = FormWithForms(ctx, box, o, pdf, [&box, &s](const TFormingOptions& with) {
      return StatementPack::Form(box, s->uniqNum, with);
    });
    // A statement run fails when no pack was formed, the run was cancelled, or a copy did not
    // reach --out.
    return r.packs.isEmpty() || r.cancelled || !AllCopied(r) ? 1 : 0;
  }
  // Only kinds in FormedModes go on. Other kinds are refused.
  if (!TPackForming::FormedModes().contains(o.mode))
    throw TKvError(QStringLiteral("Пачки вида %1 пока не формируются").arg(o.mode));

  const TFormingResult r =
      FormWithForms(ctx, box, o, pdf, [&box](const TFormingOptions& with) { return TPackForming(box).Run(with); });
  // Other kinds fail on cancel, on a declined question or on a missing copy. No packs at all is
  // not treated as a failure here.
  return r.cancelled || r.declined || !AllCopied(r) ? 1 : 0;
}

int Reform(TCliContext& ctx) {
  TCliDatabase db(ctx);
  const TPackChoice choice = TPackChoice::Take(ctx);
  const QString outDir = ctx.TakeOption("--out");
  const QString pdf = ctx.TakeOption("--pdf");
  const bool soft = ctx.TakeFlag("--soft");
  const bool hard = ctx.TakeFlag("--hard");
  const QStringList pos = ctx.Positionals(1, 1);
  const int number = Number(pos[0], "NUMBER");
  // --soft and --hard are exclusive. Giving neither defers to the settings below.
  if (soft && hard) throw TUsageError(QStringLiteral("Задайте --soft или --hard, не оба"));
  if (!outDir.isEmpty() && !QDir(outDir).exists()) throw TKvError(QStringLiteral("Нет папки ") + outDir);
  db.Open(ctx);
  TDataBox& box = db.box;
  TPackRegistry reg(box);
  // An empty registry is reported before the number is looked up.
  if (reg.Rows().isEmpty()) {
    ctx.io.Warning(QStringLiteral("Нет выгруженных пачек."));
    return 1;
  }
  const TPackRow pack = choice.Find(reg, number);
  // A pack of this document type is refused, and the user is told to delete it and form it again.
  if (pack.docType == QStringLiteral("ВУПЛ")) {
    ctx.io.Info(QStringLiteral("Пачка с ведомостью уплаты (АДВ-11) не может быть переформирована.\r\n"
                               "Удалите пачку, а затем сформируйте ее заново."));
    return 1;
  }
  // Answering no, or --no, gives exit code 1, and nothing is changed.
  if (!ctx.io.Ask(QStringLiteral("Переформировать пачку №%1 за %2 год ?").arg(pack.number).arg(pack.year))) return 1;
  TFormingOptions o = TPackForming::FromSettings(box.Cfg());
  // --hard gives false, --soft gives true, and with neither flag the SoftReUnLoad setting decides.
  o.softReform = hard ? false : (soft || box.Cfg().SoftReUnLoad);
  o.printForms = false;
  o.keepFolder = outDir;
  // The file of the first forming may still lie in --out: replaced only on
  // "Да", as forming asks.
  o.askBeforeReplacing = true;
  // An error from Reform is shown with its own text, then raised again as a general error. The
  // command fails, and FormWithForms does not reach Finish.
  const TFormingResult r = FormWithForms(ctx, box, o, pdf, [&](const TFormingOptions& with) {
    try {
      return TPackForming(box).Reform(pack.uniqNum, with);
    } catch (const TKvError& e) {
      ctx.io.Error(e.Text());
      throw TKvError(QStringLiteral("Ошибка при переформировании пачки."));
    }
  });
  return r.cancelled || !AllCopied(r) ? 1 : 0;
}

int List(TCliContext& ctx) {
  TCliDatabase db(ctx);
  const QString year = ctx.TakeOption("--year");
  ctx.Positionals(0, 0);
  db.Open(ctx);
  TDataBox& box = db.box;
  TPackRegistry reg(box);
  // Without --year every year's rows are listed.
  const QList<TPackRow> rows = year.isEmpty() ? reg.Rows() : reg.Rows(Number(year, "--year"));
  QJsonArray all;
  for (const TPackRow& r : rows) {
    if (ctx.json) {
      all.append(RowJson(r));
      continue;
    }
    ctx.out() << QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\n")
                     .arg(r.year)
                     .arg(r.number)
                     .arg(r.docType)
                     .arg(r.docsInPack)
                     .arg(r.date.toString("dd.MM.yyyy"))
                     .arg(int(r.loaded) + 2 * int(r.saved))
                     .arg(r.fileName);
  }
  if (ctx.json) ctx.out() << QJsonDocument(all).toJson(QJsonDocument::Compact) << '\n';
  box.Finish();
  return 0;
}

int Disband(TCliContext& ctx) {
  TCliDatabase db(ctx);
  const TPackChoice choice = TPackChoice::Take(ctx);
  const QStringList pos = ctx.Positionals(1, 1);
  const int number = Number(pos[0], "NUMBER");
  db.Open(ctx);
  TDataBox& box = db.box;
  TPackRegistry reg(box);
  if (reg.Rows().isEmpty()) {
    ctx.io.Warning(QStringLiteral("Нет выгруженных пачек."));
    return 1;
  }
  const TPackRow pack = choice.Find(reg, number);
  if (!ctx.io.Ask(QStringLiteral("Расформировать пачку №%1 за %2 год ?").arg(pack.number).arg(pack.year))) return 1;
  // The proposed next number is read before disbanding. Example: with 8 proposed and
  // LastPackNumber returning 6 afterwards, 7 is remembered as the next number. If it returns 7,
  // nothing changes.
  const int proposed = reg.NextPackNumber(choice.year);
  if (!reg.Disband(pack)) return 1;
  const int last = reg.LastPackNumber(choice.year);
  if (last + 1 < proposed) reg.RememberPackNumber(choice.year, last + 1);
  // Only JSON output reports the disbanded pack. Plain text prints nothing on success.
  if (ctx.json) ctx.out() << QJsonDocument(RowJson(pack)).toJson(QJsonDocument::Compact) << '\n';
  box.Finish();
  return 0;
}

int Extract(TCliContext& ctx) {
  TCliDatabase db(ctx);
  const TPackChoice choice = TPackChoice::Take(ctx);
  const QString to = ctx.TakeOption("--to");
  const QStringList pos = ctx.Positionals(1, 1);
  // --to is checked before the database opens.
  if (to.isEmpty()) throw TUsageError(QStringLiteral("Не указана папка --to"));
  const int number = Number(pos[0], "NUMBER");
  db.Open(ctx);
  TDataBox& box = db.box;
  TPackRegistry reg(box);
  const TPackRow pack = choice.Find(reg, number);
  QString written, why;
  // When Extract fails, its reason becomes the error, and nothing is printed.
  if (!reg.Extract(pack.uniqNum, to, &written, &why)) throw TKvError(why);
  if (ctx.json) ctx.out() << QJsonDocument(QJsonObject{{"file", written}}).toJson(QJsonDocument::Compact) << '\n';
  else ctx.out() << written << '\n';
  box.Finish();
  return 0;
}

}  // namespace

KV_CLI_COMMAND("pack form",
               "--kind K --year Y [--quarter Q] [--format text|xml] [--start N] [--pay-order KEY] [--out DIR] "
               "[--pdf FILE] [--no-forms] [--test] [--unloaded] [--complete-only] [--category C] [--yes|--no] [--org ORG] [--json]",
               "Сформировать пачки документов",
               "--kind - вид пачек (номер вида документов главного окна, 0-8); --start - номер первой пачки (иначе "
               "следующий свободный); --format - формат файлов (иначе по настройке); --out - копии файлов пачек в "
               "эту папку; --pdf - печатные формы, опись и список каждой пачки в файл PDF; --no-forms - не считать "
               "листы печатных форм; --test - без записи в реестр пачек; --unloaded - включать уже выгруженных (ВД); "
               "--complete-only - не включать неполные данные (НД); --pay-order - ключ платежного поручения, по которому "
               "формируется реестр (--kind 8; ключи показывает payorder list); --kind 0 - ведомость уплаты года (первая или "
               "категории --category), проверенная и сохраненная, как в statement form. Файл, уже лежащий в папке --out, "
               "перезаписывается только с ответа \"Да\" (--yes). Прочие параметры - из настроек пачек.",
               Form);
KV_CLI_COMMAND("pack reform", "NUMBER --year Y --kind K [--pay-order KEY] [--soft|--hard] [--out DIR] [--pdf FILE] "
               "[--org ORG] [--yes] [--json]",
               "Переформировать пачку",
               "Пачка формируется заново из тех же лиц в том же порядке, под своим номером. --soft - не менять "
               "информацию о выгрузке (переписать только файл), --hard - заменить ее; иначе по настройке.",
               Reform);
KV_CLI_COMMAND("pack list", "[--year Y] [--org ORG] [--json]", "Список сформированных и загруженных пачек",
               "Год, номер, вид, документов, дата, состояние (0 сформирована, 1 загружена, +2 сохранена), файл.",
               List);
KV_CLI_COMMAND("pack disband", "NUMBER --year Y --kind K [--pay-order KEY] [--org ORG] [--yes]",
               "Расформировать пачку", "Удаляет пачку и записи о выгрузке ее документов.", Disband);
KV_CLI_COMMAND("pack extract", "NUMBER --year Y --kind K --to DIR [--pay-order KEY] [--org ORG] [--json]",
               "Записать файл пачки из базы в папку", "Файл пишется точно таким, каким был сформирован.", Extract);
