/*
 * Picks one statement of a year by key, by category or as the year's first, recomputes it as
 * loading does, and saves it only when its finishing checks pass.
 */
#include "cli/statement_finish.h"

#include "cli/cli.h"
#include "cli/cli_session.h"
#include "codes/clock.h"
#include "dues/statement_store.h"
#include "storage/data_box.h"

namespace StatementFinish {

std::optional<TStatement> CheckAndSave(TCliContext& ctx, TDataBox& box, int year, const QString& key,
                                       const QString& category, const QString& packs) {
  // A key and a category together are refused before any lookup; with neither, the year's first
  // statement is taken.
  if (!key.isEmpty() && !category.isEmpty()) throw TUsageError(QStringLiteral("Задайте ключ или --category, не оба"));
  std::optional<TStatement> found;
  if (!key.isEmpty()) found = StatementStore::ByKey(box, year, CliNumber(key, "KEY"));
  else if (!category.isEmpty()) found = StatementStore::ByCategory(box, year, category);
  else found = StatementStore::First(box, year);
  if (!found) throw TKvError(QStringLiteral("Ведомость за %1 год не найдена").arg(year));
  TStatement s = *found;
  // Load defaults are applied and the paid and begDebt rows sorted by year before endDebt is
  // derived from the statement and the rounding setting.
  StatementRules::ApplyLoadDefaults(s, TClock::Today());
  StatementRules::SortByYear(s.paid);
  StatementRules::SortByYear(s.begDebt);
  s.endDebt = StatementRules::EndDebt(s, box.Cfg().RoundADV11Sums);
  // An empty packs argument falls back to the stored in4xCount; a check declined through ctx.io
  // returns nullopt and nothing is saved.
  if (!StatementRules::CheckFinish(s, packs.isEmpty() ? QString::number(s.in4xCount) : packs, ctx.io)) return std::nullopt;
  StatementStore::Save(box, s);
  return s;
}

}  // namespace StatementFinish
