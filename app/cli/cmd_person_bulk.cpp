// kvaris-cli person correct, person actualize, person delete-selected,
// person clear-unload: the main window's jobs over many persons, on the
// same core as the windows.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/cli_session.h"
#include "cli/person_by_id.h"
#include "codes/clock.h"
#include "codes/work_modes.h"
#include "person/actualization.h"
#include "person/mass_pers_data.h"
#include "workspace/person_bulk.h"

namespace {

// Applies the same field values to the individual information of every person in the list.
int Correct(TCliContext& ctx) {
  TCliSession s(ctx);
  const QString yearText = ctx.TakeOption("--year");
  QMap<QString, QString> values;
  for (QString set = ctx.TakeOption("--set"); !set.isEmpty(); set = ctx.TakeOption("--set")) {
    const int eq = set.indexOf('=');
    if (eq <= 0) throw TUsageError(QStringLiteral("Ожидается ПОЛЕ=ЗНАЧЕНИЕ: ") + set);
    // A QMap keeps only the last value of a field given twice, and Run receives the fields in key
    // order.
    values[set.left(eq)] = set.mid(eq + 1);
  }
  ctx.Positionals(0, 0);
  if (values.isEmpty()) throw TUsageError(QStringLiteral("Не заданы поля (--set)"));
  // The correction belongs to individual information (mode 5).
  s.Use(Codes::kModeSZV4,
        yearText.isEmpty() ? Codes::FitReportYear(Codes::kModeSZV4, s.SavedYear()) : CliNumber(yearText, "--year"));
  Person::TMassPersData mass(s.box);
  // The written count is reported whatever Run returns. Run's result alone decides the exit code.
  const bool ok = mass.Run(values);
  if (ctx.json)
    ctx.out() << QJsonDocument(QJsonObject{{"done", ok}, {"persons", mass.Written()}}).toJson(QJsonDocument::Indented);
  else
    ctx.out() << QStringLiteral("Скорректировано лиц: %1\n").arg(mass.Written());
  return ok ? 0 : 1;
}

int Actualize(TCliContext& ctx) {
  TCliSession s(ctx);
  // --kind defaults to "2". Only the ADV2 and ADV3 mode numbers pass the check below.
  const int kind = CliNumber(ctx.TakeOption("--kind", "2"), "--kind");
  if (kind != Codes::kModeADV2 && kind != Codes::kModeADV3)
    throw TUsageError(QStringLiteral("--kind: 2 (АДВ-2, обмен) или 3 (АДВ-3, дубликат)"));
  const QString yearText = ctx.TakeOption("--year");
  const bool listOnly = ctx.TakeFlag("--list");
  ctx.Positionals(0, 0);
  const int lastYear = Codes::LastYear(kind);
  const int year = yearText.isEmpty() ? Codes::FitReportYear(kind, s.SavedYear()) : CliNumber(yearText, "--year");
  // Both an explicit --year and a fitted saved year must lie between 2002 and the kind's last
  // year.
  if (year < 2002 || year > lastYear)
    throw TUsageError(QStringLiteral("Год должен быть от 2002 до %1").arg(lastYear));
  Person::TActualization act(s.box);
  const QList<Person::TActualRow> rows = act.Gather(kind, year);
  QJsonArray list;
  for (const Person::TActualRow& r : rows) {
    QJsonObject changes;
    for (const QString& f : r.changed)
      changes[f] = QJsonObject{{"current", r.current.value("O_" + f)}, {"new", r.application.value("C_" + f)}};
    list.append(QJsonObject{{"uniqNum", double(r.uniqNum)},
                            {"fio", r.current.value("O_FAM") + ' ' + r.current.value("O_NAME1") + ' ' +
                                        r.current.value("O_NAME2")},
                            {"changes", changes}});
  }
  bool ok = true;
  if (!listOnly) {
    // Accept writes all gathered rows. The session is then switched back to its saved mode and
    // year. With --list nothing is written and ok stays true.
    ok = act.Accept(rows);
    s.Use(s.SavedMode(), s.SavedYear());
  }
  if (ctx.json) {
    ctx.out() << QJsonDocument(QJsonObject{{"kind", Person::TActualization::KindText(kind)},
                                           {"year", year},
                                           {"persons", list},
                                           {"written", act.Written()}})
                     .toJson(QJsonDocument::Indented);
  } else {
    auto& out = ctx.out();
    out << Person::TActualization::KindText(kind) << ", " << year << '\n';
    for (const QJsonValue& v : list) {
      const QJsonObject o = v.toObject();
      out << o["uniqNum"].toInteger() << ' ' << o["fio"].toString().simplified() << '\n';
      const QJsonObject ch = o["changes"].toObject();
      for (auto it = ch.begin(); it != ch.end(); ++it)
        out << "  " << it.key() << ": " << it.value().toObject()["current"].toString() << " -> "
            << it.value().toObject()["new"].toString() << '\n';
    }
    if (!listOnly) out << QStringLiteral("Обновлено лиц: %1\n").arg(act.Written());
  }
  return ok ? 0 : 1;
}

// The PersInf.dbf records of the persons named, in the order given; a
// name that finds nobody stops the command before anything is changed.
QList<quint32> RecordsOf(TDataBox& box, const QStringList& ids) {
  QList<quint32> recNos;
  TDbTable& pers = box.Get(QStringLiteral("Dbf_PersInfo"));
  for (const QString& id : ids) {
    GoToPersonById(box, id);
    // A person named twice keeps the place of their first mention and appears only once.
    if (!recNos.contains(pers.RecNo())) recNos << pers.RecNo();
  }
  return recNos;
}

// "Удаление выделенных записей": the persons named are the selection.
int DeleteSelected(TCliContext& ctx) {
  TCliSession s(ctx);
  // At least one ID is required.
  const QStringList ids = ctx.Positionals(1, 1 << 20);
  const QList<quint32> recNos = RecordsOf(s.box, ids);
  const bool deleted = Workspace::DeletePersons(s.box, ctx.io, recNos);
  if (ctx.json)
    ctx.out() << QJsonDocument(QJsonObject{{"deleted", deleted ? int(recNos.size()) : 0}}).toJson(QJsonDocument::Indented);
  else if (deleted)
    ctx.out() << QStringLiteral("Удалено лиц: %1\n").arg(recNos.size());
  return deleted ? 0 : 1;
}

// "Очистка информации о выгрузке" for the persons named, or for every
// person of the list as the window does.
int ClearUnload(TCliContext& ctx) {
  TCliSession s(ctx);
  const QString modeText = ctx.TakeOption("--mode");
  const QStringList ids = ctx.Positionals(0, 1 << 20);
  if (!modeText.isEmpty()) {
    // The mode is set on the box before the records are gathered, and only values 1 to 8 are
    // accepted.
    const int mode = CliNumber(modeText, "--mode");
    if (mode < 1 || mode > 8) throw TUsageError(QStringLiteral("--mode: режим работы 1-8"));
    s.box.SetWorkMode(mode);
  }
  QList<quint32> recNos;
  if (ids.isEmpty()) {
    TDbTable& pers = s.box.Get(QStringLiteral("Dbf_PersInfo"));
    // Without IDs every record of the persons table is taken, visited by First/Next.
    for (pers.First(); !pers.Eof(); pers.Next()) recNos << pers.RecNo();
  } else {
    recNos = RecordsOf(s.box, ids);
  }
  // A negative result means the clearing did not take place. JSON then shows done false and rows
  // 0, and the command exits with 1.
  const int rows = Workspace::ClearUnloadInfo(s.box, ctx.io, recNos);
  if (ctx.json)
    ctx.out() << QJsonDocument(QJsonObject{{"done", rows >= 0}, {"rows", std::max(rows, 0)}}).toJson(QJsonDocument::Indented);
  else if (rows >= 0)
    ctx.out() << QStringLiteral("Удалено записей о выгрузке: %1\n").arg(rows);
  return rows >= 0 ? 0 : 1;
}

}  // namespace

KV_CLI_COMMAND("person correct", "[--org ID] [--year Y] --set ПОЛЕ=ЗНАЧЕНИЕ... [--json]",
               "Массовая корректировка индивидуальных сведений всех лиц списка",
               "ПОЛЕ: OFFICE или часть адреса для информирования (F_INDEX, F_COUNTRY, F_REGION, F_REGEXT, F_DISTR,\n"
               "F_DISTREXT, F_CITY, F_CITYEXT, F_SETTLE, F_SETEXT, F_STREET, F_STREXT, F_HOUSE, F_EXT, F_FLAT).\n"
               "Спрашивает подтверждение (--yes). Отметки полноты режима 5 пересчитываются.",
               Correct);
KV_CLI_COMMAND("person actualize", "[--org ID] [--kind 2|3] [--year Y] [--list] [--json]",
               "Актуализация анкетных данных по заявлениям АДВ-2 (обмен) и АДВ-3 (дубликат)",
               "--kind 2: заявления об обмене, 3: о выдаче дубликата; --list только показывает лиц с новыми\n"
               "данными. Без --list новые данные всех показанных лиц переносятся в анкету.",
               Actualize);
KV_CLI_COMMAND("person delete-selected", "ID... [--org ID] [--yes] [--json]",
               "Удаление выделенных записей: лица со всеми их данными (спрашивает подтверждение; --yes)",
               "ID: ключ UNIQNUM или страховой номер; названные лица - это выделение главного окна.\n"
               "Лицо, которое не найдено, останавливает команду до любых изменений.",
               DeleteSelected);
KV_CLI_COMMAND("person clear-unload", "[ID...] [--mode N] [--org ID] [--yes] [--json]",
               "Очистка информации о выгрузке документов режима (спрашивает подтверждение; --yes)",
               "Без ID - для всех лиц списка, как в окне. --mode N: режим работы 1-8 (по умолчанию текущий).",
               ClearUnload);
