// kvaris-cli check: recomputes the completeness marks of an organisation's
// persons and counts the complete and incomplete ones per work mode.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include "checks/completeness.h"
#include "checks/data_box_check_data.h"
#include "cli/cli_session.h"
#include "codes/work_modes.h"

namespace {

// One person as reported. The key comes from UNIQNUM and pfNum from PFNUM. codeFaults is filled
// only with --list, and only for a person who is incomplete in a mode.
struct TPersonRef {
  qint64 key = 0;
  QString fio;
  QString pfNum;
  QStringList codeFaults{};  // the fields whose codes keep the data incomplete
};

// Tally for one mode in its chosen year. A person whose completeness could not be evaluated goes
// into failed, never into complete or incomplete.
struct TModeCount {
  int mode = 0;
  int year = 0;
  int complete = 0;
  int incomplete = 0;
  int failed = 0;
  QList<TPersonRef> incompletePersons;
};

// Takes and checks the options, then opens the session and picks each mode's year. It walks every
// record of Dbf_PersInfo and recalculates the marks mode by mode. It prints JSON or text and
// returns 1 when the rules report faults or any recalculation failed.
int Check(TCliContext& ctx) {
  const QString orgId = ctx.TakeOption("--org");
  const QString yearText = ctx.TakeOption("--year");
  const QString modeText = ctx.TakeOption("--mode");
  const bool list = ctx.TakeFlag("--list");
  const bool all = ctx.TakeFlag("--all");
  ctx.Positionals(0, 0);

  QList<int> modes;
  if (modeText.isEmpty()) {
    // Without --mode, every mode from kWorkModeFirst to kWorkModeLast is checked.
    for (int m = Codes::kWorkModeFirst; m <= Codes::kWorkModeLast; ++m) modes << m;
  } else {
    const int m = CliNumber(modeText, "--mode");
    if (m < Codes::kWorkModeFirst || m > Codes::kWorkModeLast)
      throw TUsageError(QStringLiteral("Режим работы должен быть от 1 до 8: ") + modeText);
    modes << m;
  }
  const bool yearGiven = !yearText.isEmpty();
  const int yearAsked = yearGiven ? CliNumber(yearText, "--year") : 0;

  // The numbers in --mode and --year are checked before the database is opened; only the
  // year-range check needs the session's saved year.
  TCliSession session(ctx, orgId);
  TDataBox& box = session.box;
  const int savedYear = session.SavedYear();

  // The year of each mode: the one asked for, or the reporting year
  // brought into the mode's range as the program does on opening.
  QList<TModeCount> counts;
  for (int m : modes) {
    TModeCount c;
    c.mode = m;
    c.year = yearGiven ? yearAsked : Codes::FitReportYear(m, savedYear);
    const bool inRange = c.year >= Codes::FirstYear(m) && c.year <= Codes::LastYear(m);
    // An out-of-range year is an error only when --mode named a single mode. With all modes, a
    // mode whose FirstYear..LastYear excludes the year is silently left out of counts.
    if (!inRange && !modeText.isEmpty())
      throw TUsageError(QStringLiteral("Год %1 вне лет режима %2 (%3-%4)")
                            .arg(c.year)
                            .arg(m)
                            .arg(Codes::FirstYear(m))
                            .arg(Codes::LastYear(m)));
    if (inRange) counts << c;
  }
  if (counts.isEmpty()) throw TUsageError(QStringLiteral("Год %1 не отчетный ни для одного режима").arg(yearAsked));
  // Grouping by year lets each person's pass set the reporting year once per distinct year rather
  // than once per mode.
  QMap<int, QList<int>> byYear;  // year -> indexes into counts
  for (int i = 0; i < counts.size(); ++i) byYear[counts[i].year] << i;

  TDataBoxCheckData data(box);
  TCompleteness comp(data, &ctx.io);
  TDbTable& pers = box.Get(QStringLiteral("Dbf_PersInfo"));
  int persons = 0, rewritten = 0, failures = 0;
  // Every person of the organisation, whatever the list's saved filter.
  const quint32 total = pers.RecordCount();
  // Record numbers start at 1. A record GoTo cannot reach, or one marked deleted, is skipped and
  // not counted in persons.
  for (quint32 rec = 1; rec <= total; ++rec) {
    if (!pers.GoTo(rec) || pers.IsDeleted()) continue;
    ++persons;
    // Progress follows record numbers, not persons: record 50 of 200 reports 25 however many
    // records were deleted. The qint64 cast keeps rec*100 from overflowing int, and an empty table
    // never reaches this division.
    ctx.io.Progress(int(qint64(rec) * 100 / total));
    const TPersonRef ref{pers.GetInt("UNIQNUM"), TDataBox::FioText(pers), pers.GetString("PFNUM")};
    bool written = false;
    // With --all every mark is recalculated first. A throw is warned about and counted in
    // failures, but the per-mode pass below still runs for this person.
    if (all) {
      try {
        written = comp.UpdateAllCompleteness();
      } catch (const TKvError& e) {
        ctx.io.Warning(QStringLiteral("Отметки не пересчитаны (%1): %2").arg(ref.fio, e.Text()));
        ++failures;
      } catch (const std::exception& e) {
        ctx.io.Warning(QStringLiteral("Отметки не пересчитаны (%1): %2").arg(ref.fio, QString::fromLocal8Bit(e.what())));
        ++failures;
      }
    }
    for (auto it = byYear.begin(); it != byYear.end(); ++it) {
      // The box's reporting year is set to this group's year before UpdateCompleteness runs for
      // the modes that share it.
      if (box.ReportYear() != it.key()) box.SetReportYear(it.key());
      for (int i : it.value()) {
        TModeCount& c = counts[i];
        const TCompletenessOutcome out = comp.UpdateCompleteness(c.mode);
        // A person counts once in rewritten if the --all pass or any mode's recalculation wrote a
        // mark.
        written = written || out.written;
        if (!out.error.isEmpty()) {
          ctx.io.Warning(QStringLiteral("Отметка не пересчитана (%1): %2").arg(ref.fio, out.error));
          ++failures;
        }
        // An error text counts in failures even when the outcome was evaluated, and it is then
        // tallied as complete or incomplete too. An unevaluated outcome counts as failed with or
        // without an error text.
        if (!out.evaluated) {
          ++c.failed;
        } else if (out.complete) {
          ++c.complete;
        } else {
          ++c.incomplete;
          TPersonRef r = ref;
          // CodeFaults is asked only with --list, right after this mode's recalculation for the
          // current person.
          if (list) r.codeFaults = data.CodeFaults(c.mode);
          c.incompletePersons << r;
        }
      }
    }
    if (written) ++rewritten;
  }
  // The user's reporting year is put back before the output and Finish.
  if (box.ReportYear() != savedYear) box.SetReportYear(savedYear);

  if (ctx.json) {
    QJsonArray modesJson;
    for (const TModeCount& c : counts) {
      QJsonObject o{{"mode", c.mode},
                    {"prefix", Codes::WorkModeGroupKey(c.mode)},
                    {"year", c.year},
                    {"complete", c.complete},
                    {"incomplete", c.incomplete},
                    {"failed", c.failed}};
      if (list) {
        QJsonArray people;
        for (const TPersonRef& p : c.incompletePersons)
          people.append(QJsonObject{{"uniqNum", double(p.key)},
                                    {"fio", p.fio},
                                    {"pfNum", p.pfNum},
                                    {"codeFaults", QJsonArray::fromStringList(p.codeFaults)}});
        o["incompletePersons"] = people;
      }
      modesJson.append(o);
    }
    const QJsonObject root{{"organisation", box.OrgName()},
                           {"persons", persons},
                           {"personsRewritten", rewritten},
                           {"modes", modesJson},
                           {"ruleFaults", QJsonArray::fromStringList(comp.Rules().Faults())},
                           {"failures", failures}};
    ctx.out() << QJsonDocument(root).toJson(QJsonDocument::Indented);
  } else {
    auto& out = ctx.out();
    out << "Организация: " << box.OrgName() << '\n' << "Лиц: " << persons << '\n';
    for (const TModeCount& c : counts) {
      out << c.mode << ' ' << Codes::WorkModeGroupKey(c.mode) << ' ' << c.year << ": полных " << c.complete
          << ", неполных " << c.incomplete;
      if (c.failed) out << ", не проверено " << c.failed;
      out << '\n';
      if (list)
        for (const TPersonRef& p : c.incompletePersons) {
          // An empty PFNUM adds nothing; otherwise a space and the number follow the name.
          out << "  НД " << p.key << ' ' << p.fio << (p.pfNum.isEmpty() ? QString() : ' ' + p.pfNum) << '\n';
          for (const QString& f : p.codeFaults) out << "     " << f << '\n';
        }
    }
    out << "Отметки изменены у лиц: " << rewritten << '\n';
  }
  box.Finish();
  // Counts are printed even when the exit code is 1. Rule faults and recalculation failures both
  // make it non-zero.
  return comp.Rules().Faults().isEmpty() && failures == 0 ? 0 : 1;
}

}  // namespace

// Registered at static initialisation under "check"; the last field is the function run with the
// context.
KV_CLI_COMMAND("check", "[--org ID] [--year Y] [--mode N] [--list] [--all] [--json]",
               "Пересчитать отметки полноты данных лиц организации",
               "Для каждого режима работы (или только --mode N) считает лиц с полными и неполными данными\n"
               "за отчетный год (--year Y; по умолчанию текущий отчетный год в пределах лет режима) и\n"
               "записывает отметки полноты. --org: рабочая папка (WDIR) или регистрационный номер\n"
               "организации; по умолчанию текущая. --list называет лиц с неполными данными и поля,\n"
               "коды которых отсутствуют в справочниках или не действуют в периоде.\n"
               "--all пересчитывает отметки лица по всем режимам и годам, как после загрузки пачки.\n"
               "Код возврата 1, если правило проверки ошибочно или отметку не удалось записать.",
               Check);
