// kvaris-cli statement rows add|edit|delete: the paid list and the
// beginning-debt list of the statement window, through the window's own
// editor (the same row dialog verdicts, the same deletion question, the end
// debt recomputed), saved as "Выход" saves the statement.
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/cli_session.h"
#include "cli/statement_json.h"
#include "codes/clock.h"
#include "codes/work_modes.h"
#include "dues/statement_editor.h"
#include "dues/statement_store.h"

namespace {

// Maps the --list value to the editor's list. Any other value is a usage error, including the
// empty string that TakeOption returns when --list is absent.
TDueList ListOf(const QString& name) {
  if (name == "paid") return TDueList::Paid;
  if (name == "debt") return TDueList::BegDebt;
  throw TUsageError(QStringLiteral("--list: paid (уплаченные взносы) или debt (задолженность на начало периода)"));
}

using TSets = QList<std::pair<QString, QString>>;

// Collects every --set by calling TakeOption until it returns empty, so each occurrence is removed
// from the arguments. The field name is trimmed and upper-cased and the value is trimmed, so
// "year=2020" gives ("YEAR","2020"). A missing "=" or a leading "=" is refused. Repeats are kept
// in order, so in Apply the last one for a field wins.
TSets TakeSets(TCliContext& ctx) {
  TSets sets;
  for (QString set = ctx.TakeOption("--set"); !set.isEmpty(); set = ctx.TakeOption("--set")) {
    const int eq = set.indexOf('=');
    if (eq <= 0) throw TUsageError(QStringLiteral("Ожидается ПОЛЕ=ЗНАЧЕНИЕ: ") + set);
    sets.append({set.left(eq).trimmed().toUpper(), set.mid(eq + 1).trimmed()});
  }
  return sets;
}

// YEAR, INSPART, ACCPART, ADDTARIF over a row: only the fields given change.
void Apply(const TSets& sets, TDueRow& row) {
  for (const auto& [field, text] : sets) {
    if (field == "YEAR") {
      row.year = CliNumber(text, "YEAR");
      continue;
    }
    // Picks the row sum that the value goes into. An unknown field name leaves the pointer null
    // and is refused on the next line.
    qint64* sum = field == "INSPART" ? &row.ins : field == "ACCPART" ? &row.acc : field == "ADDTARIF" ? &row.add : nullptr;
    if (!sum) throw TUsageError(QStringLiteral("Поле не редактируется: ") + field);
    // Parse writes straight into the row's field. A failed parse throws.
    if (!Money::Parse(text, *sum)) throw TUsageError(QStringLiteral("Ошибочная сумма: ") + text);
  }
}

// Serves add, edit and delete alike. Every option must be taken from ctx before Positionals,
// because Positionals refuses any argument still starting with "--".
int Rows(TCliContext& ctx, const QString& action) {
  TCliSession session(ctx);
  const QString yearText = ctx.TakeOption("--year");
  // Without --year the session's saved year is used.
  const int year = yearText.isEmpty() ? session.SavedYear() : CliNumber(yearText, "--year");
  // The upper bound comes from the SZV4 mode's last year. The same bounds are reported when
  // CommitRow returns Refused.
  if (year < StatementRules::kFirstYear || year > Codes::LastYear(Codes::kModeSZV4))
    throw TUsageError(QStringLiteral("Ведомость уплаты составляется за годы с %1 по %2")
                          .arg(StatementRules::kFirstYear)
                          .arg(Codes::LastYear(Codes::kModeSZV4)));
  const QString category = ctx.TakeOption("--category");
  const TDueList list = ListOf(ctx.TakeOption("--list"));
  const TSets sets = TakeSets(ctx);
  const bool values = !sets.isEmpty();
  // A wrong field or sum is a usage error before anything is opened.
  TDueRow probe;
  // The probe row is discarded. Apply runs again on the real row once it is known.
  Apply(sets, probe);
  // add takes no positional argument, while edit and delete take exactly one: the row number.
  const QStringList pos = ctx.Positionals(action == "add" ? 0 : 1, action == "add" ? 0 : 1);
  if (action == "delete" && values) throw TUsageError(QStringLiteral("При удалении значения полей (--set) не задаются"));
  if (action != "delete" && !values) throw TUsageError(QStringLiteral("Не заданы значения полей (--set)"));

  // The statement year is the working year while the statement is open,
  // as for the window.
  session.Use(session.SavedMode(), year);
  TStatementEditor ed(session.box, year);
  ed.Open(TClock::Today());
  if (!category.isEmpty()) ed.SetCategory(category);
  // Taken after Open and SetCategory, so these are the chosen statement's rows.
  const std::vector<TDueRow>& rows = ed.Statement().List(list);
  int index = -1;
  if (!pos.isEmpty()) {
    // ROW counts from 1, so "3" gives index 2. The index must fall inside the list and must not
    // land on a row marked deleted.
    index = CliNumber(pos[0], QStringLiteral("номер записи")) - 1;
    if (index < 0 || index >= int(rows.size()) || rows[size_t(index)].deleted)
      throw TUsageError(QStringLiteral("Нет записи с номером ") + pos[0]);
  }
  TDueRow row;
  if (action == "add") {
    // When CanAdd refuses, the command returns 1 before Exit is reached.
    if (!ed.CanAdd(list)) {
      ctx.io.Error(QStringLiteral("В списке уже есть запись за каждый год"));
      return 1;
    }
    // Starts from the editor's new row. Apply then overrides only the fields given with --set.
    row = ed.NewRow();
  } else if (action == "edit") {
    // A copy of the existing row, so fields not given keep their values. The list itself changes
    // only through CommitRow.
    row = rows[size_t(index)];
  }
  Apply(sets, row);
  if (action == "delete") {
    // A false result returns 1 without reaching Exit.
    if (!ed.DeleteRow(list, index)) return 1;
  } else {
    using StatementRules::TRowVerdict;
    // -1 marks a new row for add. For edit, the chosen index is passed.
    const TRowVerdict v = ed.CommitRow(list, action == "add" ? -1 : index, row);
    if (v == TRowVerdict::Refused) {
      ctx.io.Error(QStringLiteral("Год должен быть от %1 до %2").arg(StatementRules::kFirstYear).arg(Codes::LastYear(Codes::kModeSZV4)));
      return 1;
    }
    if (v == TRowVerdict::Drop) {
      ctx.io.Error(QStringLiteral("Все суммы равны 0: запись не сохранена"));
      return 1;
    }
  }
  // The statement is read back only after Exit, so the end-debt list printed below is the one left
  // after Exit.
  ed.Exit();
  const TStatement& s = ed.Statement();
  if (ctx.json) {
    // uniqNum is written as a string, not as a JSON number.
    ctx.out() << QJsonDocument(QJsonObject{{"saved", true},
                                           {"uniqNum", QString::number(s.uniqNum)},
                                           {"paid", StatementJson::Rows(s.paid)},
                                           {"begDebt", StatementJson::Rows(s.begDebt)},
                                           {"endDebt", StatementJson::Rows(s.endDebt)}})
                     .toJson(QJsonDocument::Compact)
              << '\n';
  } else {
    // Text output prints the three lists in turn. The rows that are not deleted are numbered from
    // 1, with year, ins, acc and add separated by tabs.
    for (const auto& [l, caption] : {std::pair{&s.paid, "Уплаченные страховые взносы"},
                                     std::pair{&s.begDebt, "Сумма задолженности на начало периода"},
                                     std::pair{&s.endDebt, "Сумма задолженности на конец периода"}}) {
      ctx.out() << QString::fromUtf8(caption) << ":\n";
      int n = 0;
      for (const TDueRow& r : *l)
        if (!r.deleted)
          ctx.out() << "  " << ++n << '\t' << r.year << '\t' << StatementJson::M(r.ins) << '\t' << StatementJson::M(r.acc)
                    << '\t' << StatementJson::M(r.add) << '\n';
    }
  }
  return 0;
}

// Shared help text: edit and delete use it as is, and add appends it to its own lines.
const QString kHelp = QStringLiteral(
    "--list paid: уплаченные страховые взносы; --list debt: задолженность на начало периода.\n"
    "ПОЛЕ: YEAR, INSPART, ACCPART, ADDTARIF (суммы в рублях с копейками). ROW: номер записи списка,\n"
    "как в statement show. Без --category - первая ведомость года, как в окне. Ведомость сохраняется,\n"
    "как при \"Выход\" окна; задолженность на конец периода пересчитывается.\n"
    "--year Y: год ведомости; --org ID: организация.");

}  // namespace

// Each registration calls Rows with its action word, which chooses the positional count and the
// add/edit/delete branch.
KV_CLI_COMMAND("statement rows add", "--list paid|debt --set ПОЛЕ=ЗНАЧЕНИЕ... [--category C] [--year Y] [--org ID] [--json]",
               "Добавить строку уплаченных взносов или задолженности на начало периода в ведомость уплаты",
               "Без YEAR берется год ведомости. Строка с нулевыми суммами не добавляется.\n" + kHelp,
               [](TCliContext& ctx) { return Rows(ctx, QStringLiteral("add")); });
KV_CLI_COMMAND("statement rows edit", "ROW --list paid|debt --set ПОЛЕ=ЗНАЧЕНИЕ... [--category C] [--year Y] [--org ID] [--json]",
               "Изменить строку уплаченных взносов или задолженности на начало периода", kHelp,
               [](TCliContext& ctx) { return Rows(ctx, QStringLiteral("edit")); });
KV_CLI_COMMAND("statement rows delete", "ROW --list paid|debt [--category C] [--year Y] [--org ID] [--yes] [--json]",
               "Удалить строку уплаченных взносов или задолженности на начало периода (спрашивает; --yes)", kHelp,
               [](TCliContext& ctx) { return Rows(ctx, QStringLiteral("delete")); });
