// kvaris-cli person filter set|cancel|show and person find: the filter and
// search windows without windows, on the same core.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/person_session.h"
#include "workspace/filter_dat.h"
#include "workspace/filter_spec.h"
#include "workspace/person_filter.h"
#include "workspace/person_search.h"

using CliPerson::TPersonSession;

namespace {

// Persons named by UNIQNUM or insurance number, comma-separated, to their
// records in that order.
QList<quint32> Records(TDataBox& box, const QString& ids) {
  // The record number is read from the Dbf_PersInfo cursor after each GoToPersonById, so the
  // result depends on that call leaving the cursor on the person. Empty pieces are skipped, so
  // "12,,15" gives two records. An id listed twice gives its record twice.
  QList<quint32> recNos;
  TDbTable& p = box.Get(QStringLiteral("Dbf_PersInfo"));
  for (const QString& id : ids.split(',', Qt::SkipEmptyParts)) {
    GoToPersonById(box, id.trimmed());
    recNos << p.RecNo();
  }
  return recNos;
}

int Set(TCliContext& ctx) {
  TPersonSession s(ctx);
  const QString selected = ctx.TakeOption("--selected");
  // With no --selected exactly one positional is required, the condition text or the word saved.
  // With --selected none is allowed. --selected is taken first, so its value is never counted as a
  // positional.
  const QStringList pos = ctx.Positionals(selected.isEmpty() ? 1 : 0, selected.isEmpty() ? 1 : 0);
  Workspace::TPersonFilter filter(s.box);
  Workspace::TFilterRun run;
  // The selection path passes record numbers straight to the filter. The other path first turns
  // the condition text into conditions through CliPerson::FilterConditions.
  if (!selected.isEmpty()) run = filter.ApplySelection(Records(s.box, selected));
  else run = filter.ApplyConditions(CliPerson::FilterConditions(s.box, pos[0]));
  // filterOn is read from the data box after the run, so it reports the state the run left behind,
  // not the state before it.
  if (ctx.json)
    ctx.out() << QJsonDocument(QJsonObject{{"accepted", run.accepted},
                                           {"cancelled", run.cancelled},
                                           {"filterOn", s.box.FilterOn()}})
                     .toJson(QJsonDocument::Indented);
  else
    ctx.out() << QStringLiteral("Отобрано лиц: %1\n").arg(run.accepted);
  // The || is evaluated before ?:. A cancelled run gives 1, and so does a run that accepted
  // nobody. Three persons accepted and not cancelled gives 0.
  return run.cancelled || run.accepted == 0 ? 1 : 0;
}

int Cancel(TCliContext& ctx) {
  TPersonSession s(ctx);
  // No positionals are allowed. The command prints nothing and always returns 0 once the session
  // is open.
  ctx.Positionals(0, 0);
  // The cancel runs on a temporary TPersonFilter over the session's box. The help text registered
  // below says this removes Filter.dat.
  Workspace::TPersonFilter(s.box).Cancel();
  return 0;
}

int Show(TCliContext& ctx) {
  TPersonSession s(ctx);
  ctx.Positionals(0, 0);
  // Filter.dat is looked for in the organisation's folder. Its conditions are read and turned into
  // text only when the file exists, so spec stays empty otherwise.
  const bool saved = Workspace::TFilterDat::Exists(s.box.OrgFolder());
  const QString spec = saved ? Workspace::FilterSpecText(Workspace::TFilterDat::Read(s.box.OrgFolder())) : QString();
  // In JSON the "conditions" key is always present and is an empty string when nothing is saved.
  // In text the Filter.dat line is left out entirely.
  if (ctx.json)
    ctx.out() << QJsonDocument(QJsonObject{{"filterOn", s.box.FilterOn()}, {"saved", saved}, {"conditions", spec}})
                     .toJson(QJsonDocument::Indented);
  else
    ctx.out() << (s.box.FilterOn() ? QStringLiteral("ФИЛЬТР\n") : QStringLiteral("Фильтр не установлен\n"))
              << (saved ? QStringLiteral("Filter.dat: ") + spec + '\n' : QString());
  return 0;
}

int Find(TCliContext& ctx) {
  TPersonSession s(ctx);
  Workspace::TFindRequest r;
  // The three search options are taken before Positionals(0, 0), so they are not counted as stray
  // positionals. At least one of them must be non-empty.
  r.surname = ctx.TakeOption("--surname");
  r.clockNum = ctx.TakeOption("--clock");
  r.pfNum = ctx.TakeOption("--pfnum");
  ctx.Positionals(0, 0);
  if (r.surname.isEmpty() && r.clockNum.isEmpty() && r.pfNum.isEmpty())
    throw TUsageError(QStringLiteral("Укажите --surname, --clock или --pfnum"));
  // Under a filter only the persons of the filter are looked at.
  QSet<quint32> shown;
  TDbTable& p = s.box.Get(QStringLiteral("Dbf_PersInfo"));
  if (s.box.FilterOn())
    for (p.First(); !p.Eof(); p.Next()) shown.insert(p.RecNo());
  const Workspace::TFindResult found = Workspace::FindPerson(
      s.box, r, s.box.FilterOn() ? std::function<bool(quint32)>([&](quint32 rec) { return shown.contains(rec); })
                                 : std::function<bool(quint32)>());
  QJsonObject o{{"found", found.found}};
  // A zero recNo, or a GoTo that fails, leaves only "found" in the object. The text branch then
  // prints "Не найдено". A non-zero recNo with found false is the next person that the help text
  // describes.
  if (found.recNo && p.GoTo(found.recNo)) {
    // The integer fields are stored as double because that is the number type QJsonObject holds.
    // The text output reads uniqNum back with toInteger.
    o["uniqNum"] = double(p.GetInt("UNIQNUM"));
    o["fio"] = TDataBox::FioText(p);
    o["pfNum"] = p.GetString("PFNUM").trimmed();
    o["clockNum"] = double(p.GetInt("CLOCKNUM"));
  }
  if (ctx.json) ctx.out() << QJsonDocument(o).toJson(QJsonDocument::Indented);
  else if (o.contains("uniqNum"))
    ctx.out() << (found.found ? QString() : QStringLiteral("Не найдено, следующее: ")) << o["uniqNum"].toInteger()
              << '\t' << o["fio"].toString() << '\t' << o["pfNum"].toString() << '\n';
  else ctx.out() << QStringLiteral("Не найдено\n");
  // The exit code is 1 whenever the match is not exact, even when a next person was printed.
  return found.found ? 0 : 1;
}

// The help text shared by all four commands of this file is appended after each command's own
// text.
const QString kCommon = QStringLiteral(
    "--org: рабочая папка (WDIR) или регистрационный номер организации; --mode N: режим работы 1-8;\n"
    "--year Y: отчетный год.");

const QString kConditions = QStringLiteral(
    "УСЛОВИЯ: пары ключ=значение через \";\", значение можно взять в двойные кавычки (кавычка внутри удваивается):\n"
    "  logic=and|or|not-and|not-or  office=ПОДРАЗДЕЛЕНИЕ  unload=all|yes|no  packs=-5,7,9-12,17-\n"
    "  full=all|yes|no  cat=КОД  avia=yes|no  info=1|2  corr=0|1|2  spec|wrk|ter|all=yes|no\n"
    "  saved: условия из Filter.dat.\n");

}  // namespace

// The arguments are the command words, the usage line, the one-line summary, the help text and the
// handler. kConditions documents the key=value syntax that FilterConditions receives from pos[0].
KV_CLI_COMMAND("person filter set", "УСЛОВИЯ|saved | --selected ID[,ID...] [--org ID] [--mode N] [--year Y] [--json]",
               "Установить фильтр списка лиц по условиям или по выбранным лицам",
               kConditions + "--selected: ключи UNIQNUM или страховые номера лиц через запятую (такой фильтр не\n"
                   "записывает Filter.dat и при следующем открытии базы остается, только если он уже был).\n"
                   "Код возврата 1, если не отобрано ни одного лица.\n" + kCommon,
               Set);
KV_CLI_COMMAND("person filter cancel", "[--org ID]", "Отменить фильтр списка лиц (удаляет Filter.dat)", kCommon,
               Cancel);
KV_CLI_COMMAND("person filter show", "[--org ID] [--json]", "Установлен ли фильтр и сохраненные условия", kCommon,
               Show);
KV_CLI_COMMAND("person find", "--surname ФАМИЛИЯ | --clock N | --pfnum НОМЕР [--org ID] [--json]",
               "Поиск лица по табельному номеру, страховому номеру или фамилии",
               "Как окно \"Поиск\": табельный номер, иначе страховой номер, иначе фамилия; если точного\n"
               "совпадения нет, показывается следующее лицо, код возврата 1.\n" + kCommon,
               Find);
