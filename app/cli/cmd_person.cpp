// kvaris-cli person list|show|add|edit|delete: the person card without its
// window, over the same core (checks, messages, completeness mark).
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "checks/full_inf_set.h"
#include "checks/live_completeness.h"
#include "cli/cmd_db_box.h"
#include "cli/person_by_id.h"
#include "cli/person_session.h"
#include "cli/person_show_sections.h"
#include "codes/work_modes.h"
#include "person/card_parts.h"
#include "person/person_card.h"
#include "person/unload_info.h"
#include "workspace/person_filter.h"

using Person::TPersonBinding;
using Person::TPersonBindings;
using Person::TPersonCard;

using CliPerson::Number;
using CliPerson::TPersonSession;

namespace {

// The persons table that every command in this file reads its current record from.
const QString kPersInfo = QStringLiteral("Dbf_PersInfo");

// flags: the list's mark, asked as the window's list asks it.
QJsonObject PersonHead(TDataBox& box, TLiveCompleteness& marks) {
  // Reads the table's current record, so callers must position it first. UNIQNUM is stored as a
  // JSON double, and the text output reads it back with toInteger.
  TDbTable& p = box.Get(kPersInfo);
  return QJsonObject{{"uniqNum", double(p.GetInt("UNIQNUM"))},
                     {"fio", TDataBox::FioText(p)},
                     {"pfNum", p.GetString("PFNUM").trimmed()},
                     {"birthday", Person::DateText(p.GetDate("BIRTHDAY"))},
                     {"flags", marks.Flags()}};
}

int List(TCliContext& ctx) {
  TPersonSession s(ctx);
  // --filter is taken before Positionals(0, 0), which accepts no positionals.
  const QString filter = ctx.TakeOption("--filter");
  ctx.Positionals(0, 0);
  TDbTable& p = s.box.Get(kPersInfo);
  QJsonArray rows;
  auto& out = ctx.out();
  s.box.SetBusy(false);
  // Without --filter the list is what the program shows: the saved filter
  // when one is in force.
  QList<quint32> recNos;
  if (!filter.isEmpty()) {
    // With --filter the record numbers come from TPersonFilter matching the parsed conditions.
    // Without it, every record is visited by First/Next.
    recNos = Workspace::TPersonFilter(s.box).Matching(CliPerson::FilterConditions(s.box, filter));
  } else {
    for (p.First(); !p.Eof(); p.Next()) recNos << p.RecNo();
  }
  // One completeness object serves every person of the list.
  TLiveCompleteness marks(s.box);
  for (quint32 rec : recNos) {
    // Each record is made current before PersonHead, which reads the current record.
    p.GoTo(rec);
    const QJsonObject o = PersonHead(s.box, marks);
    if (ctx.json) rows.append(o);
    else
      out << o["uniqNum"].toInteger() << '\t' << o["fio"].toString() << '\t' << o["pfNum"].toString() << '\t'
          << o["birthday"].toString() << '\t' << o["flags"].toString() << '\n';
  }
  // JSON wraps the rows with the session's mode and report year.
  if (ctx.json)
    out << QJsonDocument(QJsonObject{{"mode", s.box.WorkMode()}, {"year", s.box.ReportYear()}, {"persons", rows}})
               .toJson(QJsonDocument::Indented);
  return 0;
}

// The current person's unload documents, with dates formatted by DateText.
QJsonArray Documents(TDataBox& box) {
  QJsonArray docs;
  for (const Person::TUnloadRow& r : Person::UnloadRows(box))
    docs.append(QJsonObject{{"docType", r.docType},
                            {"packNum", r.packNum},
                            {"numInPack", r.numInPack},
                            {"date", Person::DateText(r.date)},
                            {"infoType", r.infoType},
                            {"corrType", r.corrType},
                            {"loaded", r.loaded}});
  return docs;
}

// Prints the title and row count, then one line per row of key=value pairs. QJsonObject keeps its
// keys sorted, so the pairs appear in alphabetical order.
void PrintRows(QTextStream& out, const QString& title, const QJsonArray& rows) {
  out << title << ": " << rows.size() << '\n';
  for (const QJsonValue& r : rows) {
    const QJsonObject o = r.toObject();
    QStringList parts;
    for (auto it = o.begin(); it != o.end(); ++it) parts << it.key() + '=' + it.value().toVariant().toString();
    out << "  " << parts.join(' ') << '\n';
  }
}

int Show(TCliContext& ctx) {
  TPersonSession s(ctx);
  const QStringList pos = ctx.Positionals(1, 1);
  // The person is made current before the card is built and loaded from it.
  s.GoTo(pos[0]);
  TPersonCard card(s.box);
  card.Load();
  const int mode = s.box.WorkMode();
  TLiveCompleteness marks(s.box);
  QJsonObject head = PersonHead(s.box, marks);
  head["mode"] = mode;
  head["year"] = s.box.ReportYear();
  // Completeness is FULLINFSET tested for this mode and year. A result of no answer counts as
  // incomplete.
  head["complete"] = TFullInfSet(s.box.Get(kPersInfo).GetString("FULLINFSET")).Test(mode, s.box.ReportYear()).value_or(false);
  QJsonArray fields;
  // One entry per card binding, in binding order, holding the value the card currently shows for
  // that control.
  for (const TPersonBinding& b : card.Bindings())
    fields.append(QJsonObject{{"control", b.control},
                              {"tab", b.tab},
                              {"table", b.table},
                              {"field", b.saveField},
                              {"value", card.Value(b.control)}});
  head["fields"] = fields;
  head["documents"] = Documents(s.box);
  // Further sections (work periods, contributions …) as their files add them.
  QList<std::pair<QString, QJsonArray>> sections;
  for (const auto& sec : TPersonShowSections::Instance().All()) {
    // A section without shownIn appears in every mode; one whose shownIn rejects this mode is
    // skipped.
    if (sec.shownIn && !sec.shownIn(mode)) continue;
    const QJsonArray rows = sec.rows(s.box);
    sections.append({sec.title, rows});
    head[sec.key] = rows;
  }
  auto& out = ctx.out();
  if (ctx.json) {
    out << QJsonDocument(head).toJson(QJsonDocument::Indented);
    return 0;
  }
  // Text form: a header line, a mode, year and completeness line, then the fields grouped by tab,
  // documents and sections.
  out << head["uniqNum"].toInteger() << ' ' << head["fio"].toString() << ' ' << head["pfNum"].toString() << '\n'
      << QStringLiteral("Режим %1, год %2, данные %3\n")
             .arg(mode)
             .arg(s.box.ReportYear())
             .arg(head["complete"].toBool() ? QStringLiteral("полные") : QStringLiteral("неполные"));
  QString tab;
  for (const TPersonBinding& b : card.Bindings()) {
    // A tab heading is printed whenever the tab changes from the previous binding's. Bindings of
    // one tab are therefore grouped only if they come consecutively.
    if (b.tab != tab) out << (tab = b.tab) << '\n';
    // Field names are padded to 11 characters so the values line up.
    out << "  " << b.saveField.leftJustified(11) << ' ' << card.Value(b.control) << '\n';
  }
  PrintRows(out, QStringLiteral("Документы"), head["documents"].toArray());
  for (const auto& [title, rows] : sections) PrintRows(out, title, rows);
  return 0;
}

// FIELD=VALUE options and a JSON file of {"FIELD": "value", …}.
QList<std::pair<QString, QString>> FieldValues(TCliContext& ctx) {
  QList<std::pair<QString, QString>> values;
  const QString file = ctx.TakeOption("--from");
  if (!file.isEmpty()) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) throw TKvError(QStringLiteral("Не удалось открыть файл ") + file);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    // Both a parse error and valid JSON that is not an object end here, with the parser's error
    // text.
    if (!doc.isObject()) throw TKvError(QStringLiteral("Файл %1 не является объектом JSON: %2").arg(file, error.errorString()));
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
      const QJsonValue v = it.value();
      if (v.isObject() || v.isArray()) throw TKvError(QStringLiteral("Значение поля %1 должно быть строкой или числом").arg(it.key()));
      values.append({it.key(), v.isString() ? v.toString() : v.toVariant().toString()});
    }
  }
  for (QString set = ctx.TakeOption("--set"); !set.isEmpty(); set = ctx.TakeOption("--set")) {
    const int eq = set.indexOf('=');
    // The split is at the first '='. "NOTE=a=b" sets NOTE to "a=b", and "FAM=" sets an empty
    // value. A missing '=', or one in first place as in "=x", is a usage error.
    if (eq <= 0) throw TUsageError(QStringLiteral("Ожидается ПОЛЕ=ЗНАЧЕНИЕ: ") + set);
    values.append({set.left(eq), set.mid(eq + 1)});
  }
  return values;
}

// A saved card reports the current record's UNIQNUM and completeness. A refused one reports the
// card outcome's message and the control and tab it points to. Text mode prints only on success.
// Exit code 1 means not saved.
int Report(TCliContext& ctx, TPersonSession& s, TPersonCard& card, bool saved) {
  const Person::TCardOutcome& o = card.Outcome();
  QJsonObject r{{"saved", saved}};
  if (saved) {
    TDbTable& p = s.box.Get(kPersInfo);
    r["uniqNum"] = double(p.GetInt("UNIQNUM"));
    r["complete"] = TFullInfSet(p.GetString("FULLINFSET")).Test(s.box.WorkMode(), s.box.ReportYear()).value_or(false);
  } else {
    r["message"] = o.message;
    r["control"] = o.focusControl;
    r["tab"] = o.focusTab;
  }
  if (ctx.json) ctx.out() << QJsonDocument(r).toJson(QJsonDocument::Indented);
  else if (saved) ctx.out() << r["uniqNum"].toInteger() << (r["complete"].toBool() ? " полные" : " неполные") << '\n';
  return saved ? 0 : 1;
}

int AddOrEdit(TCliContext& ctx, bool add) {
  TPersonSession s(ctx);
  // Field values are taken before Positionals, so the --set and --from arguments are not counted
  // as positionals.
  const auto values = FieldValues(ctx);
  const QStringList pos = ctx.Positionals(add ? 0 : 1, add ? 0 : 1);
  // Edit may be called with no values; Add may not.
  if (values.isEmpty() && add) throw TUsageError(QStringLiteral("Не заданы значения полей (--set или --from)"));
  TPersonCard card(s.box);
  std::vector<std::unique_ptr<Person::TCardPart>> parts;
  // The parts are created into a local vector that lives until the function returns.
  Person::AddCardParts(card, parts);
  if (add) {
    card.Insert();
  } else {
    s.GoTo(pos[0]);
    // A card that refuses to enter editing is reported through Report as not saved.
    if (!card.Edit()) return Report(ctx, s, card, false);
  }
  // Values are applied in list order, so a later value for the same field wins.
  for (const auto& [field, value] : values) card.SetField(field, value);
  return Report(ctx, s, card, card.Save());
}

int Add(TCliContext& ctx) { return AddOrEdit(ctx, true); }
int Edit(TCliContext& ctx) { return AddOrEdit(ctx, false); }

int Delete(TCliContext& ctx) {
  TPersonSession s(ctx);
  const QStringList pos = ctx.Positionals(1, 1);
  s.GoTo(pos[0]);
  TPersonCard card(s.box);
  // The key is read before Delete so the JSON can still name the person afterwards.
  const qint64 key = s.box.CurrentPerson();
  const bool deleted = card.Delete();
  if (ctx.json) ctx.out() << QJsonDocument(QJsonObject{{"deleted", deleted}, {"uniqNum", double(key)}}).toJson(QJsonDocument::Indented);
  return deleted ? 0 : 1;
}

// Help text shared by the person commands; --mode and --year select the session's work mode and
// report year.
const QString kCommon = QStringLiteral(
    "--org: рабочая папка (WDIR) или регистрационный номер организации; --mode N: режим работы 1-8;\n"
    "--year Y: отчетный год (по умолчанию текущий в пределах лет режима).");

}  // namespace

KV_CLI_COMMAND("person list", "[--org ID] [--mode N] [--year Y] [--filter УСЛОВИЯ|saved] [--json]",
               "Список застрахованных лиц с отметками НД/ВД",
               "--filter: только лица, отвечающие условиям (как в person filter set), или saved - условиям\n"
               "из Filter.dat; без него - список с установленным фильтром.\n" + kCommon, List);
KV_CLI_COMMAND("person show", "ID [--org ID] [--mode N] [--year Y] [--json]",
               "Карточка лица в режиме работы: поля, документы года",
               "ID: ключ UNIQNUM или страховой номер (11 цифр).\n" + kCommon, Show);
KV_CLI_COMMAND("person add", "[--org ID] [--mode N] [--year Y] [--set ПОЛЕ=ЗНАЧЕНИЕ]... [--from FILE.json] [--json]",
               "Добавить лицо с проверками карточки и отметкой полноты",
               "ПОЛЕ: имя поля таблицы (FAM, PFNUM, BIRTHDAY …) или ТАБЛИЦА.ПОЛЕ (Dbf_PersInfo.FAM);\n"
               "ЗНАЧЕНИЕ: текст, как он вводится в карточке (даты дд.мм.гггг, пол МУЖСКОЙ/ЖЕНСКИЙ).\n"
               "FILE.json: объект {\"ПОЛЕ\": \"ЗНАЧЕНИЕ\", …}. Код возврата 1, если запись не сохранена.\n" +
                   kCommon,
               Add);
KV_CLI_COMMAND("person edit", "ID [--org ID] [--mode N] [--year Y] [--set ПОЛЕ=ЗНАЧЕНИЕ]... [--from FILE.json] [--json]",
               "Изменить данные лица с проверками карточки", "Поля как в person add.\n" + kCommon, Edit);
KV_CLI_COMMAND("person delete", "ID [--org ID] [--mode N] [--year Y] [--json]",
               "Удалить лицо с его данными года (спрашивает подтверждение; --yes)", kCommon, Delete);
