// kvaris-cli stage mass and dues mass: the mass corrections of work periods
// and of contributions without windows. The values are read and the
// persons walked by the same core as the windows: every person of the list
// as the saved filter shows it, in the reporting year of mode 5.
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/cli_session.h"
#include "codes/work_modes.h"
#include "dues/mass_corrections.h"

namespace {

// Takes --set repeatedly until none is left. Each value is split at its first '=', and a missing
// '=' or an empty name is rejected. The name is trimmed and uppercased, and the value after '=' is
// kept as it is. For example, "--set spec_cond= X" gives key SPEC_COND with value " X". A field
// given twice keeps the last value.
QMap<QString, QString> SetValues(TCliContext& ctx) {
  QMap<QString, QString> values;
  for (QString set = ctx.TakeOption("--set"); !set.isEmpty(); set = ctx.TakeOption("--set")) {
    const int eq = set.indexOf('=');
    if (eq <= 0) throw TUsageError(QStringLiteral("Ожидается ПОЛЕ=ЗНАЧЕНИЕ: ") + set);
    values[set.left(eq).trimmed().toUpper()] = set.mid(eq + 1);
  }
  return values;
}

void UseYear(TCliContext& ctx, TCliSession& s) {
  const QString year = ctx.TakeOption("--year");
  // The corrections belong to individual information (mode 5).
  s.Use(Codes::kModeSZV4, s.YearOf(Codes::kModeSZV4, year));
}

// The JSON is printed whether or not the run finished. Plain text is printed only when done is
// set. The exit code is 1 when done is not set.
int Report(TCliContext& ctx, const MassCorrections::TRunResult& r) {
  if (ctx.json)
    ctx.out() << QJsonDocument(QJsonObject{{"done", r.done}, {"persons", r.persons}, {"listed", r.listed}})
                     .toJson(QJsonDocument::Indented);
  else if (r.done)
    ctx.out() << QStringLiteral("Изменено лиц: %1 из %2\n").arg(r.persons).arg(r.listed);
  return r.done ? 0 : 1;
}

int StageMass(TCliContext& ctx) {
  TCliSession s(ctx);
  // All options are taken before Positionals(0, 0), so any unused word left on the command line
  // counts as an error.
  const QString how = ctx.TakeOption("--how");
  const bool single = ctx.TakeFlag("--only-if-single");
  const bool none = ctx.TakeFlag("--only-if-none");
  UseYear(ctx, s);
  const QMap<QString, QString> values = SetValues(ctx);
  ctx.Positionals(0, 0);
  TStageMassParams p;
  // Only these three words are accepted. An empty or missing --how ends in the usage error.
  if (how == "add") p.mode = TStageMassMode::Add;
  else if (how == "change") p.mode = TStageMassMode::Change;
  else if (how == "delete") p.mode = TStageMassMode::DeleteAll;
  else throw TUsageError(QStringLiteral("--how: add (добавление новых), change (изменение существующих) или delete (удаление всех)"));
  // Each restriction flag belongs to one mode. Add may run with no --set values at all, while
  // change needs at least one and delete allows none.
  if (single && p.mode != TStageMassMode::Change) throw TUsageError(QStringLiteral("--only-if-single только с --how change"));
  if (none && p.mode != TStageMassMode::Add) throw TUsageError(QStringLiteral("--only-if-none только с --how add"));
  if (p.mode == TStageMassMode::DeleteAll && !values.isEmpty())
    throw TUsageError(QStringLiteral("При удалении значения полей (--set) не задаются"));
  if (p.mode == TStageMassMode::Change && values.isEmpty())
    throw TUsageError(QStringLiteral("Не заданы значения полей (--set)"));
  p.onlyIfSingle = single;
  p.onlyIfNone = none;
  QString error;
  // StageValues converts the text values into p. A value it rejects becomes a usage error before
  // any person is touched.
  if (!MassCorrections::StageValues(values, p, &error)) throw TUsageError(error);
  // Stage returns the result that Report prints and turns into the exit code.
  return Report(ctx, MassCorrections::Stage(s.box, p));
}

int DuesMass(TCliContext& ctx) {
  TCliSession s(ctx);
  UseYear(ctx, s);
  const QMap<QString, QString> values = SetValues(ctx);
  ctx.Positionals(0, 0);
  // At least one field is required. DuesValues then converts and checks them into p.
  if (values.isEmpty()) throw TUsageError(QStringLiteral("Не заданы значения полей (--set)"));
  TDuesMassParams p;
  QString error;
  if (!MassCorrections::DuesValues(values, p, &error)) throw TUsageError(error);
  // Dues applies the values across the persons, and Report decides the exit code.
  return Report(ctx, MassCorrections::Dues(s.box, p));
}

}  // namespace

KV_CLI_COMMAND("stage mass", "--how add|change|delete [--set ПОЛЕ=ЗНАЧЕНИЕ]... [--only-if-single] [--only-if-none] "
               "[--org ID] [--year Y] [--yes] [--json]",
               "Массовая корректировка записей о стаже всех лиц списка (с учетом фильтра)",
               "add: новая запись о стаже каждому лицу (--only-if-none: только лицам без записей);\n"
               "change: отмеченные поля во всех записях лица (--only-if-single: только если запись одна);\n"
               "delete: удаление всех записей о стаже за год.\n"
               "ПОЛЕ: PER_BEGIN, PER_END (дд.мм.гггг), SPEC_COND, POSCODE, STG_RSN, STG_INFO1, STG_INFO2, STG_INFO3,\n"
               "WRK_RSN, WRK_INFO1, WRK_INFO2, WRK_INFO3, TER_COND, REGKOEF.\n"
               "Режим 5 (индивидуальные сведения); спрашивает подтверждение (--yes). При ошибке данные не меняются.",
               StageMass);
KV_CLI_COMMAND("dues mass", "--set ПОЛЕ=ЗНАЧЕНИЕ... [--org ID] [--year Y] [--yes] [--json]",
               "Массовая корректировка страховых взносов всех лиц списка (с учетом фильтра)",
               "ПОЛЕ: CATCODE, DOPCODE (АВИА или пусто), INFOTYPE, CORRTYPE, INSURPART, ACCUMPART, ADDTARIF,\n"
               "M_WORKDIS, D_WORKDIS, M_SAL_LES, D_SAL_LES. Нечитаемое число - 0, тип сведений - 1.\n"
               "Строка взносов создается лицу, у которого ее нет. Спрашивает подтверждение (--yes).\n"
               "При ошибке данные не меняются.",
               DuesMass);
