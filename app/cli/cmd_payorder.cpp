// kvaris-cli payorder: the payment orders of additional contributions and
// the persons' contributions under them, without windows. The new-order
// dialog's checks and the register tab's rules run on the same core; a
// refusal prints the dialog's message and ends with code 1.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/cli_session.h"
#include "cli/person_by_id.h"
#include "codes/clock.h"
#include "codes/work_modes.h"
#include "dues/add_pays.h"
#include "dues/money.h"
#include "dues/pay_charge.h"
#include "person/add_pays_part.h"
#include "person/card_parts.h"
#include "person/person_card.h"
#include "workspace/classifier_editor.h"

namespace {

// The data module on the organisation asked for; for the persons' rows
// also in mode 8 and the year asked for, both put back at the end.
class TSession : public TCliSession {
public:
  // For person rows the session is switched to mode kModeDSV3, with the --year option resolved by
  // YearOf for that mode. The option is taken here, so it must be constructed before the command
  // checks its positionals.
  TSession(TCliContext& ctx, bool personRows) : TCliSession(ctx) {
    if (!personRows) return;
    const int mode = Codes::kModeDSV3;
    Use(mode, YearOf(mode, ctx.TakeOption("--year")));
  }
};

// Trims the text, then tries dd.MM.yyyy first and ISO second. For example "05.03.2024" is read by
// the first format and "2024-03-05" by the second. Anything else is a usage error that quotes the
// untrimmed text.
QDate DateOption(const QString& text, const QString& option) {
  const QString t = text.trimmed();
  QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
  if (!d.isValid()) d = QDate::fromString(t, Qt::ISODate);
  if (!d.isValid()) throw TUsageError(QStringLiteral("Не дата в параметре ") + option + ": " + text);
  return d;
}

// The amount comes from Money::Parse. A text it rejects is a usage error that names the option.
qint64 SumOption(const QString& text, const QString& option) {
  qint64 v = 0;
  if (!Money::Parse(text, v)) throw TUsageError(QStringLiteral("Не сумма в параметре ") + option + ": " + text);
  return v;
}

// Accepts only a positive whole number after trimming. "0", "-3" and "12a" are all usage errors.
qint64 KeyOption(const QString& text, const QString& option) {
  bool ok = false;
  const qint64 v = text.trimmed().toLongLong(&ok);
  if (!ok || v <= 0) throw TUsageError(QStringLiteral("Не ключ в параметре ") + option + ": " + text);
  return v;
}

// One order as JSON, with dates in ISO form and the sum as Money::Text. "pack" is asked from the
// store for each order separately.
QJsonObject OrderObject(TDataBox& box, const TPayCharge& o) {
  return {{"UniqNum", o.uniqNum},
          {"PayNum", o.payNum},
          {"PayDate", o.payDate.toString(Qt::ISODate)},
          {"MakeDate", o.makeDate.toString(Qt::ISODate)},
          {"TotalSum", Money::Text(o.totalSum)},
          {"PayChargeView", PayChargeRules::ViewText(o)},
          {"pack", PayChargeStore::HasPack(box, o.uniqNum)}};
}

// Lists every stored order without person rows and takes no positionals. JSON is an indented array
// of OrderObject. Text is one tab-separated line per order, with dd.MM.yyyy dates and a trailing
// "\tпачка" when a pack exists for it.
int List(TCliContext& ctx) {
  TSession s(ctx, false);
  ctx.Positionals(0, 0);
  const std::vector<TPayCharge> orders = PayChargeStore::List(s.box);
  if (ctx.json) {
    QJsonArray a;
    for (const TPayCharge& o : orders) a.append(OrderObject(s.box, o));
    ctx.out() << QJsonDocument(a).toJson(QJsonDocument::Indented);
    return 0;
  }
  for (const TPayCharge& o : orders)
    ctx.out() << o.uniqNum << '\t' << o.payNum << '\t' << o.payDate.toString(QStringLiteral("dd.MM.yyyy")) << '\t'
              << o.makeDate.toString(QStringLiteral("dd.MM.yyyy")) << '\t' << Money::Text(o.totalSum)
              << (PayChargeStore::HasPack(s.box, o.uniqNum) ? QStringLiteral("\tпачка") : QString()) << '\n';
  return 0;
}

// The order's values given on the command line (empty: not given).
struct TOrderOptions {
  // Each value is empty when its option was not given. Add and Edit read that as "not set" and
  // "keep", respectively.
  QString number, date, made, sum;
  // The options are taken at construction. Add, Edit and Pay therefore build this before TSession
  // and Positionals, so none of them is read as a positional.
  explicit TOrderOptions(TCliContext& ctx)
      : number(ctx.TakeOption("--number")), date(ctx.TakeOption("--date")), made(ctx.TakeOption("--made")),
        sum(ctx.TakeOption("--sum")) {}
};

// The dialog's checks of an order before it is saved; false after saying why.
bool OrderCanBeSaved(TCliContext& ctx, const TPayCharge& o) {
  // The dialog takes digits only and offers its save only for a whole order.
  if (!PayChargeRules::ValidNumber(o.payNum)) {
    // The number is checked before completeness, so a number with non-digits gets its own message
    // rather than the general one.
    ctx.io.Error(QStringLiteral("Номер платежного поручения: только цифры, не более 40"));
    return false;
  }
  if (!PayChargeRules::CanSave(o)) {
    ctx.io.Error(QStringLiteral("Платежное поручение не заполнено: номер (не 0), даты и сумма (не 0)"));
    return false;
  }
  return true;
}

// Creates a new order from the options, then checks it as the dialog does. On success it prints
// the new key, or the full order in JSON mode.
int Add(TCliContext& ctx) {
  const TOrderOptions given(ctx);
  TSession s(ctx, false);
  ctx.Positionals(0, 0);
  // --made alone is optional; the other three must be given.
  if (given.number.isEmpty() || given.date.isEmpty() || given.sum.isEmpty())
    throw TUsageError(QStringLiteral("Задайте --number, --date и --sum"));
  TPayCharge o;
  o.payNum = given.number.trimmed();
  o.payDate = DateOption(given.date, "--date");
  // Without --made the execution date equals the order date.
  o.makeDate = given.made.isEmpty() ? o.payDate : DateOption(given.made, "--made");
  o.totalSum = SumOption(given.sum, "--sum");
  if (!OrderCanBeSaved(ctx, o)) return 1;
  // The outcome must both close and carry a non-negative key. Otherwise the command ends with 1,
  // and nothing is printed here.
  const PayChargeStore::TSaveOutcome out = PayChargeStore::Save(s.box, o, false, TClock::Today());
  if (!out.close || out.key < 0) return 1;
  // The new key is copied into the order so the JSON shows its UniqNum.
  o.uniqNum = out.key;
  if (ctx.json) ctx.out() << QJsonDocument(OrderObject(s.box, o)).toJson(QJsonDocument::Indented);
  else ctx.out() << out.key << '\n';
  return 0;
}

// The order of a KEY, put under the classifier editor's cursor.
bool OrderUnderEditor(TCliContext& ctx, Workspace::TClassifierEditor& editor, qint64 key) {
  // Locate moves the editor table's cursor onto the row whose UniqNum equals the key. Edit and
  // Delete act on the row under the cursor, so this must succeed first.
  if (editor.Table().Locate(QStringLiteral("UniqNum"), QVariant(key))) return true;
  ctx.io.Error(QStringLiteral("Платежное поручение не найдено"));
  return false;
}

// "Редактировать" of the payment orders' editor: the order's dialog with
// the given values changed, its checks, the row posted on success.
int Edit(TCliContext& ctx) {
  // Options are taken before the session, which takes --year, and before Positionals, which
  // expects exactly one KEY.
  const TOrderOptions given(ctx);
  TSession s(ctx, false);
  const QStringList pos = ctx.Positionals(1, 1);
  const qint64 key = KeyOption(pos[0], "KEY");
  // At least one value must change, because every empty option keeps the stored value.
  if (given.number.isEmpty() && given.date.isEmpty() && given.made.isEmpty() && given.sum.isEmpty())
    throw TUsageError(QStringLiteral("Задайте хотя бы одно из --number, --date, --made, --sum"));
  Workspace::TClassifierEditor editor(s.box, QStringLiteral("Dbf_PayCharges"));
  if (!OrderUnderEditor(ctx, editor, key)) return 1;
  // The stored order is read through the store and the given options are laid over it. If the
  // store cannot find it, the command ends with 1 without a message of its own.
  std::optional<TPayCharge> o = PayChargeStore::Find(s.box, key);
  if (!o) return 1;
  if (!given.number.isEmpty()) o->payNum = given.number.trimmed();
  if (!given.date.isEmpty()) o->payDate = DateOption(given.date, "--date");
  if (!given.made.isEmpty()) o->makeDate = DateOption(given.made, "--made");
  if (!given.sum.isEmpty()) o->totalSum = SumOption(given.sum, "--sum");
  if (!OrderCanBeSaved(ctx, *o)) return 1;
  // The checked copy is captured by reference. The lambda runs only inside editor.Edit, while both
  // s and changed are still alive in this function.
  const TPayCharge changed = *o;
  // This replaces the interactive dialog. FillRow writes the changed order into the row, told
  // whether the row is being inserted. Its close flag decides whether the editor posts the row.
  editor.dialog = [&s, &changed](TDbTable& row) {
    return PayChargeStore::FillRow(s.box, row, changed, row.State() == Dbf::TEditState::Insert, TClock::Today()).close;
  };
  if (!editor.Edit()) return 1;
  // The order is read back after posting, so JSON shows what was stored. Text mode prints nothing
  // on success.
  const std::optional<TPayCharge> stored = PayChargeStore::Find(s.box, key);
  if (ctx.json && stored) ctx.out() << QJsonDocument(OrderObject(s.box, *stored)).toJson(QJsonDocument::Indented);
  return 0;
}

// "Удалить" of the payment orders' editor: asks, then removes the order
// with every person's contribution rows under it.
int Delete(TCliContext& ctx) {
  // No options are taken here other than those the session reads. The one positional is the order
  // key.
  TSession s(ctx, false);
  const QStringList pos = ctx.Positionals(1, 1);
  const qint64 key = KeyOption(pos[0], "KEY");
  Workspace::TClassifierEditor editor(s.box, QStringLiteral("Dbf_PayCharges"));
  if (!OrderUnderEditor(ctx, editor, key)) return 1;
  // Whatever editor.Delete returns, including a refusal at its confirmation, becomes the exit
  // code.
  return editor.Delete() ? 0 : 1;
}

// Row numbers start at 1, because n is incremented before use. Each row looks up its order; a
// missing order leaves PayChargeView empty. PayChargeExp is "ВД" when the store reports the order
// as unloaded.
QJsonArray PayRows(TDataBox& box, const std::vector<TAddPay>& rows) {
  QJsonArray a;
  int n = 0;
  for (const TAddPay& r : rows) {
    const std::optional<TPayCharge> o = PayChargeStore::Find(box, r.payChargId);
    a.append(QJsonObject{{"row", ++n},
                         {"PayChargID", r.payChargId},
                         {"PayChargeView", o ? PayChargeRules::ShortViewText(o->payNum) : QString()},
                         {"PayChargeExp", PayChargeStore::Unloaded(box, r.payChargId) ? QStringLiteral("ВД") : QString()},
                         {"Sum", Money::Text(r.sum)},
                         {"SumOrg", Money::Text(r.sumOrg)}});
  }
  return a;
}

// Both forms come from the same JSON array, so they agree. The text columns put PayChargeExp last,
// after the two sums.
void PrintRows(TCliContext& ctx, TDataBox& box, const std::vector<TAddPay>& rows) {
  const QJsonArray a = PayRows(box, rows);
  if (ctx.json) {
    ctx.out() << QJsonDocument(a).toJson(QJsonDocument::Indented);
    return;
  }
  for (const QJsonValue& v : a) {
    const QJsonObject o = v.toObject();
    ctx.out() << o["row"].toInt() << '\t' << o["PayChargID"].toInteger() << '\t' << o["PayChargeView"].toString()
              << '\t' << o["Sum"].toString() << '\t' << o["SumOrg"].toString() << '\t'
              << o["PayChargeExp"].toString() << '\n';
  }
}

// Lists the contribution rows of one person for the session's report year. GoToPersonById makes
// that person current, and CurrentPerson is then used to load the rows.
int Pays(TCliContext& ctx) {
  TSession s(ctx, true);
  const QStringList pos = ctx.Positionals(1, 1);
  GoToPersonById(s.box, pos[0]);
  TMemAddPays mem;
  mem.Load(AddPayStore::Load(s.box, s.box.CurrentPerson(), s.box.ReportYear()));
  PrintRows(ctx, s.box, mem.Rows());
  return 0;
}

// payorder pay: the register tab's "Добавить", "Редактировать" and
// "Удалить", then the person's save.
int Pay(TCliContext& ctx) {
  // All options are taken before TSession is built, because the session takes --year and
  // Positionals expects exactly the person ID.
  const QString order = ctx.TakeOption("--order");
  const QString sum = ctx.TakeOption("--sum");
  const QString sumOrg = ctx.TakeOption("--sum-org");
  const QString edit = ctx.TakeOption("--row");
  const bool remove = ctx.TakeFlag("--delete");
  TSession s(ctx, true);
  const QStringList pos = ctx.Positionals(1, 1);
  GoToPersonById(s.box, pos[0]);
  Person::TPersonCard card(s.box);
  std::vector<std::unique_ptr<Person::TCardPart>> parts;
  // The card's parts are created as for the card window. The last TAddPaysPart among them is used,
  // and having none at all is an error.
  Person::AddCardParts(card, parts);
  Person::TAddPaysPart* part = nullptr;
  for (auto& p : parts)
    if (auto* a = dynamic_cast<Person::TAddPaysPart*>(p.get())) part = a;
  if (!part) throw TKvError(QStringLiteral("Нет реестра дополнительных взносов"));
  // The card must enter editing before the part's memory rows are read or changed.
  if (!card.Edit()) return 1;
  TMemAddPays& mem = part->Mem();
  int row = -1;
  if (!edit.isEmpty()) {
    bool ok = false;
    // --row is 1-based: "1" becomes index 0. A non-number or an index outside the loaded rows is a
    // usage error.
    row = edit.trimmed().toInt(&ok) - 1;
    if (!ok || row < 0 || row >= int(mem.Rows().size()))
      throw TUsageError(QStringLiteral("Нет записи с номером ") + edit);
    mem.SetCurrent(row);
  }
  if (remove) {
    // --delete needs --row, because deletion acts on the current row that --row selects.
    if (row < 0) throw TUsageError(QStringLiteral("--delete требует --row"));
    if (!mem.Delete(ctx.io)) return 1;
  } else {
    // "Редактировать" on an empty list adds.
    const bool adding = row < 0 || mem.EditMeansAdd();
    const TAddPay* current = adding ? nullptr : mem.CurrentRow();
    // When editing, the row starts as a copy of the current one, otherwise as an empty row. Only
    // the options actually given overwrite it.
    TAddPay r = current ? *current : TAddPay{};
    if (!order.isEmpty()) r.payChargId = KeyOption(order, "--order");
    if (!sum.isEmpty()) r.sum = SumOption(sum, "--sum");
    if (!sumOrg.isEmpty()) r.sumOrg = SumOption(sumOrg, "--sum-org");
    // Only a positive order key is checked for existence. Zero is left to CanSaveContribution.
    if (r.payChargId > 0 && !PayChargeStore::Find(s.box, r.payChargId)) {
      ctx.io.Error(QStringLiteral("Платежное поручение не найдено: %1").arg(r.payChargId));
      return 1;
    }
    // The CheckAddPaySumNotNull setting is passed to the rule and also picks which message
    // explains a refusal.
    if (!PayChargeRules::CanSaveContribution(r.payChargId, r.sum, r.sumOrg, s.box.Cfg().CheckAddPaySumNotNull)) {
      ctx.io.Error(s.box.Cfg().CheckAddPaySumNotNull
                       ? QStringLiteral("Задайте платежное поручение и сумму ДСВ застрахованного лица (не 0)")
                       : QStringLiteral("Задайте платежное поручение и сумму ДСВ (не 0)"));
      return 1;
    }
    // ConfirmSave gets -1 when adding, otherwise the edited row's index.
    if (!mem.ConfirmSave(s.box, r, adding ? -1 : row)) return 1;
    mem.Apply(adding, r);
  }
  // The change went into the part's memory rather than a card field, so the card is marked
  // modified before Save.
  card.MarkModified();
  if (!card.Save()) return 1;
  // Rows are reloaded from the store for the card's person key, so the output shows what was
  // actually saved.
  PrintRows(ctx, s.box, AddPayStore::Load(s.box, card.PersonKey(), s.box.ReportYear()));
  return 0;
}

// Help text appended to every payorder command. kPerson adds the ID and --year rules in front of
// it.
const QString kOrg = QStringLiteral("--org: организация (WDIR или рег. номер).");
const QString kPerson = QStringLiteral(
    "ID: ключ UNIQNUM или страховой номер лица; --year Y: отчетный год (с 2008). ") + kOrg;

}  // namespace

KV_CLI_COMMAND("payorder list", "[--org ID] [--json]", "Платежные поручения по дополнительным взносам",
               "Ключ, номер, дата, дата исполнения, сумма; \"пачка\" - по поручению сформирована пачка.\n" + kOrg, List);
KV_CLI_COMMAND("payorder add", "--number N --date ДАТА [--made ДАТА] --sum S [--org ID] [--json]",
               "Новое платежное поручение с проверками окна ввода",
               "N: только цифры (до 40); ДАТА: дд.мм.гггг; --made: дата исполнения (по умолчанию дата поручения);\n"
               "S: сумма в рублях с копейками. Выводит ключ поручения.\n" + kOrg,
               Add);
KV_CLI_COMMAND("payorder edit", "KEY [--number N] [--date ДАТА] [--made ДАТА] [--sum S] [--org ID] [--json]",
               "Изменить платежное поручение с проверками окна ввода",
               "KEY: ключ поручения (payorder list); остальные значения остаются прежними.\n" + kOrg, Edit);
KV_CLI_COMMAND("payorder delete", "KEY [--org ID]",
               "Удалить платежное поручение вместе с дополнительными взносами по нему",
               "Спрашивает подтверждение (--yes отвечает \"Да\"). Удаляются строки взносов всех лиц и лет.\n" + kOrg,
               Delete);
KV_CLI_COMMAND("payorder pays", "ID [--year Y] [--org ID] [--json]", "Дополнительные взносы лица за год",
               "Строки: номер, ключ поручения, поручение, сумма лица, сумма страхователя, ВД.\n" + kPerson, Pays);
KV_CLI_COMMAND("payorder pay", "ID [--row N [--delete]] [--order KEY] [--sum S] [--sum-org S] [--year Y] [--org ID] [--json]",
               "Добавить, изменить или удалить дополнительный взнос лица и сохранить лицо",
               "Без --row добавляет строку; --row N изменяет строку N; --row N --delete удаляет ее (--yes).\n"
               "KEY: ключ платежного поручения (payorder list); суммы в рублях с копейками.\n" + kPerson,
               Pay);
