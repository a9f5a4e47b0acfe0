// kvaris-cli db init, db open.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/cmd_db_box.h"
#include "codes/display_forms.h"
#include "storage/folder_rules.h"
#include "storage/org_card.h"

namespace {

QJsonArray ToJson(const QStringList& list) { return QJsonArray::fromStringList(list); }

// Prints the title with the item count, then each item indented. An empty list still prints its
// title with 0.
void PrintList(QTextStream& out, const QString& title, const QStringList& items) {
  out << title << ": " << items.size() << '\n';
  for (const QString& i : items) out << "  " << i << '\n';
}

// Every field of the open log goes into the JSON, empty lists included. PrintLog leaves several
// empty lists out.
QJsonObject LogJson(const TOpenLog& log) {
  return QJsonObject{{"foldersCreated", ToJson(log.folderCreated)},
                     {"tablesCreated", ToJson(log.tablesCreated)},
                     {"tablesConverted", ToJson(log.tablesConverted)},
                     {"yearFoldersMoved", ToJson(log.yearFoldersMoved)},
                     {"tablesRepaired", ToJson(log.tablesRepaired)},
                     {"packsRemoved", ToJson(log.packsRemoved)},
                     {"leftoversRemoved", ToJson(log.leftoversRemoved)},
                     {"indexesBuilt", ToJson(log.indexesBuilt)},
                     {"indexFilesDropped", log.indexFilesDropped},
                     {"countersRefreshed", log.countersRefreshed},
                     {"otherCopyRunning", log.otherCopyRunning}};
}

// Created folders and tables, converted tables and built indexes always print, even when empty.
// Moved year folders, repaired tables, removed packs and leftovers print only when present.
// countersRefreshed is printed by DbOpen instead.
void PrintLog(QTextStream& out, const TOpenLog& log) {
  PrintList(out, "Создано папок", log.folderCreated);
  PrintList(out, "Создано таблиц", log.tablesCreated);
  PrintList(out, "Сконвертировано таблиц", log.tablesConverted);
  if (!log.yearFoldersMoved.isEmpty()) PrintList(out, "Перенесено папок отчетных лет в OLD", log.yearFoldersMoved);
  if (!log.tablesRepaired.isEmpty()) PrintList(out, "Исправлено поврежденных таблиц", log.tablesRepaired);
  if (!log.packsRemoved.isEmpty()) PrintList(out, "Удалено незавершенных пачек", log.packsRemoved);
  if (!log.leftoversRemoved.isEmpty()) PrintList(out, "Убрано остатков прерванных операций", log.leftoversRemoved);
  PrintList(out, "Построено индексов", log.indexesBuilt);
  out << "Удалено индексных файлов: " << log.indexFilesDropped << '\n';
  if (log.otherCopyRunning) out << "База данных открыта другой копией программы: индексные файлы оставлены\n";
}

// Where the database, its classifiers and the organisation's tables are.
void PrintFolders(QTextStream& out, const TCfgRec& cfg) {
  out << "База данных: " << cfg.BasePath << '\n'
      << "Справочники: " << cfg.CodesPath << '\n'
      << "Папка организации: " << cfg.OrgFolder << '\n';
}

// Creates the folders and empty tables through InitDatabase with the paths from --ini and --base.
// No organisation is chosen here. It then reports the paths and the open log, and returns 0 unless
// something throws.
int DbInit(TCliContext& ctx) {
  ctx.Positionals(0, 0);
  TDataBox box(ctx.io);
  box.InitDatabase(CliDataBoxOptions(ctx));
  const TCfgRec& cfg = box.Cfg();
  // The JSON is the log object with the four paths added under fixed keys.
  if (ctx.json) {
    QJsonObject o = LogJson(box.OpenLog());
    o["base"] = cfg.BasePath;
    o["codes"] = cfg.CodesPath;
    o["organisation"] = cfg.OrgFolder;
    o["settings"] = cfg.IniPath;
    ctx.out() << QJsonDocument(o).toJson(QJsonDocument::Indented);
    return 0;
  }
  auto& out = ctx.out();
  PrintFolders(out, cfg);
  out << "Настройки: " << cfg.IniPath << '\n';
  PrintLog(out, box.OpenLog());
  return 0;
}

// Opens the database as the program does at start. All options are taken before Positionals, so
// any leftover argument is a usage error.
int DbOpen(TCliContext& ctx) {
  const QString orgName = ctx.TakeOption("--org-name");
  const QString regNum = ctx.TakeOption("--regnum");
  const QString inn = ctx.TakeOption("--inn");
  ctx.Positionals(0, 0);
  TDataBoxOptions options = CliDataBoxOptions(ctx);
  // A database without an organisation gets one only when the command
  // line names it; otherwise the opening is cancelled, as the program's
  // organisation card would be.
  if (!TOrgCard::RegNumDigits(regNum))
    throw TUsageError(QStringLiteral("Неверный регистрационный номер \"%1\": нужно 12 цифр (999-999-999999)").arg(regNum));
  // The lambda captures the option strings by reference; they outlive Create, which is the only
  // caller here. Returning true tells Create the new organisation record is filled in.
  options.firstOrganisation = [&](TDataBox&, TDbTable& org) {
    if (orgName.trimmed().isEmpty()) return false;
    // The names keep no double quotes, as the organisation card stores them.
    const QString name = QString(orgName).replace('"', '\'').trimmed();
    const QString digits = TOrgCard::RegNumDigits(regNum).value_or(QString());
    org.SetString("REGNUM", digits);
    org.SetString("INN", inn.trimmed());
    org.SetString("SHORTNAME", name);
    org.SetString("FULLNAME", name);
    const QString display = Codes::RegNumFromDigits(digits);
    // VIEWNAME is the bare name when there is no registration number. Otherwise it is the name
    // followed by the number in RegNumFromDigits form, in brackets.
    org.SetString("VIEWNAME", digits.isEmpty() ? name : name + " (" + display + ")");
    return true;
  };
  TDataBox box(ctx.io);
  try {
    box.Create(options);
  } catch (const TDataBoxCancelled& e) {
    throw TKvError(e.Text() + QStringLiteral(". Укажите её: --org-name ИМЯ [--regnum НОМЕР] [--inn ИНН]"));
  }
  const TCfgRec& cfg = box.Cfg();
  // The log is held once, so the JSON and text branches read the same values.
  const TOpenLog log = box.OpenLog();
  if (ctx.json) {
    QJsonObject o = LogJson(log);
    o["base"] = cfg.BasePath;
    o["codes"] = cfg.CodesPath;
    o["organisationFolder"] = cfg.OrgFolder;
    o["organisation"] = cfg.OrgName;
    o["reportYear"] = cfg.ReportYear;
    o["workMode"] = cfg.WorkMode;
    o["versionBefore"] = log.versionBefore;
    o["version"] = cfg.DBVersion;
    o["settings"] = cfg.IniPath;
    ctx.out() << QJsonDocument(o).toJson(QJsonDocument::Indented);
  } else {
    auto& out = ctx.out();
    PrintFolders(out, cfg);
    out << "Организация: " << cfg.OrgName << '\n'
        << "Отчетный год: " << cfg.ReportYear << '\n';
    PrintLog(out, log);
    // An empty versionBefore prints as "-" before the arrow and the current DBVersion.
    out << "Счетчики ключей обновлены: " << (log.countersRefreshed ? "да" : "нет") << '\n'
        << "Версия базы данных: " << (log.versionBefore.isEmpty() ? "-" : log.versionBefore) << " -> "
        << cfg.DBVersion << '\n';
  }
  // Finish is reached only when nothing above threw.
  box.Finish();
  return 0;
}

}  // namespace

// Registered as a two-word name; main() matches "db init" as the longest prefix of the arguments.
KV_CLI_COMMAND("db init", "[--base DIR] [--json]", "Создать папки и пустые таблицы базы данных",
               "С --base DIR база данных самостоятельна: папка базы DIR, справочники DIR/Codes,\n"
               "папка организации DIR/Org1, настройки DIR/KVARIS.INI (если --ini не задан).",
               DbInit);

KV_CLI_COMMAND("db open", "[--org-name NAME [--regnum NUM] [--inn INN]] [--json]",
               "Открыть базу данных так, как это делает программа при запуске",
               "Сообщает, какие таблицы созданы, какие индексы построены, обновлены ли счетчики ключей.\n"
               "Если в базе нет ни одной организации, она создается по --org-name (иначе отказ).",
               DbOpen);
