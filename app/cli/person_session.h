#pragma once
// The data module of a person command, opened on the organisation, work
// mode and year asked for (--org, --mode, --year); the mode and year the
// user had are put back before the settings are written.
#include "cli/cli_session.h"
#include "cli/person_by_id.h"
#include "codes/work_modes.h"
#include "workspace/filter_dat.h"
#include "workspace/filter_spec.h"

namespace CliPerson {

inline int Number(const QString& text, const QString& option) { return CliNumber(text, option); }

// The session of a person command: the mode asked for (the user's, or mode
// 5 on the program's first start) and its year, the list on its first row.
class TPersonSession : public TCliSession {
public:
  explicit TPersonSession(TCliContext& ctx) : TCliSession(ctx) {
    const QString modeText = ctx.TakeOption("--mode");
    const QString yearText = ctx.TakeOption("--year");
    int mode = SavedMode() >= Codes::kWorkModeFirst && SavedMode() <= Codes::kWorkModeLast ? SavedMode() : Codes::kModeSZV4;
    if (!modeText.isEmpty()) mode = CliNumber(modeText, "--mode");
    if (mode < Codes::kWorkModeFirst || mode > Codes::kWorkModeLast)
      throw TUsageError(QStringLiteral("Режим работы должен быть от 1 до 8: ") + QString::number(mode));
    Use(mode, YearOf(mode, yearText));
    box.Get(QStringLiteral("Dbf_PersInfo")).First();
    box.ScopeChildren();
  }

  void GoTo(const QString& id) { GoToPersonById(box, id); }
};

// The conditions of --filter: "saved" reads Filter.dat (a damaged file
// refuses the command), anything else is written conditions (a text not
// understood is a usage error).
inline Workspace::TFilterConditions FilterConditions(TDataBox& box, const QString& text) {
  if (text == QStringLiteral("saved")) {
    if (!Workspace::TFilterDat::Exists(box.OrgFolder())) throw TKvError(QStringLiteral("Нет сохраненного фильтра (Filter.dat)"));
    return Workspace::TFilterDat::Read(box.OrgFolder());
  }
  try {
    return Workspace::ParseFilterSpec(text);
  } catch (const TUsageError&) {
    throw;
  } catch (const TKvError& e) {
    throw TUsageError(e.Text());
  }
}

}  // namespace CliPerson
