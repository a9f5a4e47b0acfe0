// kvaris-cli import text|dbf and export text|dbf: the import and export
// windows without windows. The same core runs (the same matching, the same
// messages, the same completeness marks); what was imported, skipped or
// refused is printed, with --json as data.
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/cli_session.h"
#include "import/binding_set.h"
#include "import/dbf_transfer.h"
#include "import/text_transfer.h"
#include "platform/dbf/dbf_table.h"
#include "storage/data_box.h"

namespace {

// Appended to the help of every import and export command below.
const QString kCommon = QStringLiteral("--org ID: организация (папка или рег. номер); иначе текущая.\n");


// Copies the strings into a JSON array in the same order.
QJsonArray Lines(const QStringList& l) {
  QJsonArray a;
  for (const QString& s : l) a.append(s);
  return a;
}

// The persons and periods an import added or changed, as both imports count them.
void PrintPersonsAndPeriods(QTextStream& out, int personsAdded, int personsUpdated, int periodsAdded,
                            int periodsUpdated) {
  // Two lines, persons then work periods. Both the text and the DBF printers call it, so the two
  // imports report these four counters the same way.
  out << QStringLiteral("Лиц добавлено: %1, изменено: %2\n").arg(personsAdded).arg(personsUpdated)
      << QStringLiteral("Периодов стажа добавлено: %1, изменено: %2\n").arg(periodsAdded).arg(periodsUpdated);
}

// The import flag chooses which counters are reported: read, imported and written for loading;
// persons and lines for unloading. In JSON the notes go into "notes", and the function returns
// before the plain-text notes loop.
void PrintText(TCliContext& ctx, const TTransferReport& r, bool import) {
  if (ctx.json) {
    QJsonObject o{{"ok", r.ok}, {"message", r.message}, {"notes", Lines(r.notes)}};
    if (import) {
      o["linesRead"] = r.linesRead;
      o["linesImported"] = r.linesImported;
      o["personsAdded"] = r.personsAdded;
      o["personsUpdated"] = r.personsUpdated;
      o["periodsAdded"] = r.periodsAdded;
      o["periodsUpdated"] = r.periodsUpdated;
      o["duesWritten"] = r.duesWritten;
    } else {
      o["personsExported"] = r.personsExported;
      o["linesWritten"] = r.linesWritten;
    }
    // errorCode and errorLine appear only when the report holds a non-zero error code.
    if (r.errorCode != 0) {
      o["errorCode"] = r.errorCode;
      o["errorLine"] = r.errorLine;
    }
    ctx.out() << QJsonDocument(o).toJson(QJsonDocument::Indented);
    return;
  }
  if (import) {
    ctx.out() << QStringLiteral("Прочитано строк: %1, загружено: %2\n").arg(r.linesRead).arg(r.linesImported);
    PrintPersonsAndPeriods(ctx.out(), r.personsAdded, r.personsUpdated, r.periodsAdded, r.periodsUpdated);
    ctx.out() << QStringLiteral("Записей о взносах: %1\n").arg(r.duesWritten);
  } else {
    ctx.out() << QStringLiteral("Выгружено лиц: %1, строк: %2\n").arg(r.personsExported).arg(r.linesWritten);
  }
  // In plain text the notes come after the counters, one per line, in both directions.
  for (const QString& n : r.notes) ctx.out() << n << "\n";
}

// TEMPLATE FILE: loads FILE into the organisation, or writes it from it.
int TransferText(TCliContext& ctx, bool import) {
  // Exactly two positionals: the template first, then the data file.
  const QStringList pos = ctx.Positionals(2, 2);
  TCliSession s(ctx);
  TTextTransfer t(s.box);
  // A template that cannot be read stops the command with its path, the text for the file's error
  // code, and the line where reading failed.
  if (!t.ReadTemplate(pos[0]))
    throw TKvError(QStringLiteral("Ошибка чтения шаблона %1: %2 (строка %3)")
                       .arg(pos[0], TTextRecordFile::ErrorText(t.File().ErrorCode()))
                       .arg(t.File().ErrorLine()));
  // On import, the template's own WantsStages and WantsDues decide whether periods and dues are
  // loaded. Export writes everything the template describes to FILE.
  const bool ok = import ? t.Load(pos[1], t.WantsStages(), t.WantsDues()) : t.UnLoad(pos[1]);
  PrintText(ctx, t.Report(), import);
  // The report is printed even when the transfer failed. Only the exit code tells failure apart.
  return ok ? 0 : 1;
}

// misses counts the bindings set.Load could not match. It is shown only in JSON; plain text does
// not print it.
void PrintDbf(TCliContext& ctx, const TDbfRunReport& r, int misses, bool import) {
  if (ctx.json) {
    QJsonObject o{{"ok", r.ok}, {"message", r.message}, {"report", Lines(r.lines)}, {"bindingsNotFound", misses}};
    if (import) {
      o["records"] = r.records;
      o["personsAdded"] = r.personsAdded;
      o["personsUpdated"] = r.personsUpdated;
      o["periodsAdded"] = r.periodsAdded;
      o["periodsUpdated"] = r.periodsUpdated;
      o["duesWritten"] = r.duesWritten;
      o["paymentsWritten"] = r.paymentsWritten;
      o["personsWithoutKey"] = r.personsWithoutKey;
      // personsByClockNum and personsWithoutKey let a script see how many persons were matched
      // without key fields.
      o["personsByClockNum"] = r.personsByClockNum;
    } else {
      o["rowsExported"] = r.rowsExported;
    }
    ctx.out() << QJsonDocument(o).toJson(QJsonDocument::Indented);
    return;
  }
  if (import) {
    ctx.out() << QStringLiteral("Записей прочитано: %1\n").arg(r.records);
    PrintPersonsAndPeriods(ctx.out(), r.personsAdded, r.personsUpdated, r.periodsAdded, r.periodsUpdated);
    ctx.out() << QStringLiteral("Записей о взносах: %1, о доп. взносах: %2\n").arg(r.duesWritten).arg(r.paymentsWritten);
  } else {
    ctx.out() << QStringLiteral("Выгружено лиц: %1\n").arg(r.rowsExported);
  }
  // The message works as a heading only when there are report lines under it.
  if (!r.lines.isEmpty()) ctx.out() << r.message << ":\n";
  for (const QString& l : r.lines) ctx.out() << l << "\n";
}

int RunDbf(TCliContext& ctx, bool import) {
  // --windows picks the encoding of the foreign table's data, Windows or DOS, as the help text
  // says.
  const bool windows = ctx.TakeFlag("--windows");
  // Only import takes --year. On export, yearText stays empty, and RunExport is not given a year.
  const QString yearText = import ? ctx.TakeOption("--year") : QString();
  const QStringList pos = ctx.Positionals(2, 2);
  TCliSession s(ctx);
  // Defaults to the database's report year. A given year must be an integer from 2002 to the
  // current year. For example, 2001 or "20x5" is rejected as a usage error.
  int year = s.box.ReportYear();
  if (!yearText.isEmpty()) {
    bool ok = false;
    year = yearText.toInt(&ok);
    if (!ok || year < 2002 || year > QDate::currentDate().year())
      throw TUsageError(QStringLiteral("Год от 2002 до текущего: ") + yearText);
  }
  Dbf::TDbfTable foreign;
  // An import only reads the foreign file: it is opened read only and
  // stays exactly as it was.
  foreign.Open(pos[1], Dbf::TOpenMode::Shared, import);
  TBindingSet set;
  // The binding set is set up for the direction, the table's base name (people for people.dbf) and
  // the table's fields. The bindings file is then read against this table.
  set.Setup(import ? TBindingSet::TDirection::Import : TBindingSet::TDirection::Export,
            QFileInfo(foreign.TableName()).completeBaseName(), foreign.Fields());
  int misses = 0;
  QString message;
  // A failed load stops the command. A successful load that still returns a message only warns,
  // then goes on with the bindings that matched.
  if (!set.Load(pos[0], misses, message)) throw TKvError(message);
  if (!message.isEmpty()) ctx.io.Warning(message);
  // A bindings file can load yet match no field of this table. Nothing is transferred then.
  if (set.Bindings().isEmpty()) throw TKvError(QStringLiteral("Нет ни одного соответствия полей"));
  TDbfTransfer t(s.box, foreign, foreign.FilePath());
  const bool ok = import ? t.RunImport(set.Bindings(), year, windows) : t.RunExport(set.Bindings(), windows);
  PrintDbf(ctx, t.Report(), misses, import);
  // As with the text transfer, the report is printed before the exit code shows failure.
  return ok ? 0 : 1;
}

// Thin wrappers, so each registered command has a handler with the same signature.
int ImportText(TCliContext& ctx) { return TransferText(ctx, true); }
int ExportText(TCliContext& ctx) { return TransferText(ctx, false); }
int ImportDbf(TCliContext& ctx) { return RunDbf(ctx, true); }
int ExportDbf(TCliContext& ctx) { return RunDbf(ctx, false); }

}  // namespace

// Four commands share two handlers, and the direction flag picks the branch.
KV_CLI_COMMAND("import text", "TEMPLATE FILE [--org ID] [--json]",
               "Загрузить лиц, стаж и взносы из текстового файла по шаблону",
               "Лицо находится по FAM, NAME1, NAME2 (и PFNUM) или по одному PFNUM из шаблона;\n"
               "одинаковые периоды повторно не добавляются. Ошибочная строка (и второе лицо\n"
               "с уже имеющимся страховым номером, период с началом позже конца) останавливает\n"
               "загрузку; загруженное до нее остается. Ключевые поля (UNIQNUM, UNIQLEV1,\n"
               "INFOYEAR …) шаблона не загружаются.\n" + kCommon,
               ImportText);
KV_CLI_COMMAND("export text", "TEMPLATE FILE [--org ID] [--json]",
               "Выгрузить лиц, стаж и взносы в текстовый файл по шаблону",
               "Строка на каждый период стажа лица; лицо без стажа - одна строка.\n" + kCommon, ExportText);
KV_CLI_COMMAND("import dbf", "BINDINGS FILE [--year Y] [--windows] [--org ID] [--yes|--no] [--json]",
               "Загрузить лиц из чужой таблицы DBF по файлу соответствий полей",
               "FILE открывается только для чтения и не меняется.\n"
               "--year: год для стажа и взносов (по умолчанию отчетный).\n"
               "--windows: данные в кодировке Windows (иначе DOS).\n"
               "--yes/--no: ответ на вопросы (дата заполнения анкеты; поиск лиц по табельному\n"
               "номеру, когда ключевые поля не сопоставлены или пусты).\n" + kCommon,
               ImportDbf);
KV_CLI_COMMAND("export dbf", "BINDINGS FILE [--windows] [--org ID] [--json]",
               "Выгрузить лиц в чужую таблицу DBF по файлу соответствий полей",
               "FILE должна существовать; в нее добавляется строка на каждое лицо.\n"
               "--windows: выходные данные в кодировке Windows (иначе DOS).\n" + kCommon,
               ExportDbf);
