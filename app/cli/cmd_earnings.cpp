// kvaris-cli earnings list|set: a person's monthly earnings of a year
// before 2002 (the accrued earnings and temporary-disability accruals that
// SZV-1 and SZV-3 carry), through the core's earnings store.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/cli_session.h"
#include "cli/person_by_id.h"
#include "codes/work_modes.h"
#include "dues/earnings_store.h"
#include "dues/money.h"
#include "storage/data_box.h"

namespace {

// The data module in mode 4 (individual information before 2002) and the
// year asked for; the user's mode and year come back at the end.
int UseYear(TCliContext& ctx, TCliSession& s) {
  // YearOf turns the --year text into the year for mode kModeOldInfo. Use then switches the
  // session to that mode and year before any person is looked up, so List and Set read and write
  // that year's earnings.
  const int year = s.YearOf(Codes::kModeOldInfo, ctx.TakeOption("--year"));
  s.Use(Codes::kModeOldInfo, year);
  return year;
}

// Each month the store returned becomes one object, in the store's order. Both sums go through
// Money::Text, so the JSON carries them as text, not as numbers.
QJsonArray Months(const std::vector<TMonthEarnings>& months) {
  QJsonArray a;
  for (const TMonthEarnings& m : months)
    a.append(QJsonObject{{"month", m.month}, {"sum", Money::Text(m.sum)}, {"sumDis", Money::Text(m.sumDis)}});
  return a;
}

// Always returns 0. The saved flag only adds "saved": true to the JSON, which is how Set's output
// differs from List's. Plain text has one tab-separated line per month: month, sum, sumDis.
int Print(TCliContext& ctx, const std::vector<TMonthEarnings>& months, bool saved) {
  if (ctx.json) {
    QJsonObject o{{"earnings", Months(months)}};
    if (saved) o["saved"] = true;
    ctx.out() << QJsonDocument(o).toJson(QJsonDocument::Indented);
    return 0;
  }
  for (const TMonthEarnings& m : months)
    ctx.out() << m.month << '\t' << Money::Text(m.sum) << '\t' << Money::Text(m.sumDis) << '\n';
  return 0;
}

// Empty text is not parsed and gives 0. Set later replaces that 0 with the stored sum. Text that
// Money::Parse rejects throws a usage error naming the option.
qint64 Sum(const QString& text, const char* option) {
  qint64 v = 0;
  if (!text.isEmpty() && !Money::Parse(text, v))
    throw TUsageError(QStringLiteral("Ошибочная сумма %1: %2").arg(QString::fromLatin1(option), text));
  return v;
}

int List(TCliContext& ctx) {
  TCliSession s(ctx);
  const int year = UseYear(ctx, s);
  // Exactly one positional, the person ID. Anything else is rejected by Positionals.
  const QStringList pos = ctx.Positionals(1, 1);
  // GoToPersonById makes the named person the box's current one. CurrentPerson then gives the key
  // that the store is read by.
  GoToPersonById(s.box, pos[0]);
  return Print(ctx, EarningsStore::Load(s.box, s.box.CurrentPerson(), year), false);
}

int Set(TCliContext& ctx) {
  TCliSession s(ctx);
  const int year = UseYear(ctx, s);
  const QString monthText = ctx.TakeOption("--month");
  const QString sumText = ctx.TakeOption("--sum");
  const QString disText = ctx.TakeOption("--sumdis");
  const QStringList pos = ctx.Positionals(1, 1);
  // The month is the one required value. Either sum may be left out.
  if (monthText.isEmpty()) throw TUsageError(QStringLiteral("Не задан месяц (--month)"));
  // The month and both sums are parsed here, before the person is found, so malformed input fails
  // before anything is read or written.
  TMonthEarnings m{CliNumber(monthText, "--month"), Sum(sumText, "--sum"), Sum(disText, "--sumdis")};
  GoToPersonById(s.box, pos[0]);
  const qint64 person = s.box.CurrentPerson();
  // A sum not given keeps the month's stored one.
  for (const TMonthEarnings& was : EarningsStore::Load(s.box, person, year))
    if (was.month == m.month) {
      // Example: month 3 is stored with sum 1000.00 and sumDis 200.00. Passing --month 3 --sumdis
      // 0 keeps sum 1000.00 and sets sumDis to 0.00. A month not yet stored keeps the zeros that
      // Sum gave.
      if (sumText.isEmpty()) m.sum = was.sum;
      if (disText.isEmpty()) m.sumDis = was.sumDis;
    }
  // Check returns an empty string for acceptable values. Otherwise its text is shown as an error,
  // the exit code is 1, and the store is not written.
  const QString wrong = EarningsStore::Check(m);
  if (!wrong.isEmpty()) {
    ctx.io.Error(wrong);
    return 1;
  }
  EarningsStore::Set(s.box, person, year, m);
  // The year is reloaded after the write, so the printout shows what the store now holds rather
  // than the values of m.
  return Print(ctx, EarningsStore::Load(s.box, person, year), true);
}

// Shared help text, appended to both commands' own help.
const QString kHelp = QStringLiteral(
    "ID: ключ UNIQNUM или страховой номер лица; --year Y: год индивидуальных сведений до 2002 года;\n"
    "--org ID: организация. Суммы в рублях с копейками.");

}  // namespace

// The usage line, the summary and the help are registered together with the handler for "earnings
// list".
KV_CLI_COMMAND("earnings list", "ID [--year Y] [--org ID] [--json]",
               "Заработок лица по месяцам года (СЗВ-1, СЗВ-3)", kHelp, List);
KV_CLI_COMMAND("earnings set", "ID --month N [--sum X] [--sumdis Y] [--year Y] [--org ID] [--json]",
               "Заработок лица за месяц: начислено всего и по больничным (СЗВ-1, СЗВ-3)",
               "Сумма, которая не задана, остается прежней; месяц с двумя нулевыми суммами удаляется.\n" + kHelp,
               Set);
