#pragma once
// The statement of payments as "Далее" of its window ends it: chosen by
// key or category (the year's first otherwise), its checks asked, saved.
// `statement form` and `pack form --kind 0` form its pack after this.
#include <optional>

#include "dues/statement.h"

class TCliContext;
class TDataBox;

namespace StatementFinish {

// key and category: as given on the command line (at most one of them);
// packs: "Кол-во пачек с документами" when given, else the stored count.
// Throws TKvError when there is no such statement; nullopt when a check
// was declined.
std::optional<TStatement> CheckAndSave(TCliContext& ctx, TDataBox& box, int year, const QString& key,
                                       const QString& category, const QString& packs);

}  // namespace StatementFinish
