#pragma once
// The data module of a person command, opened on the organisation, work
// mode and year asked for (--org, --mode, --year); the mode and year the
// user had are put back before the settings are written.
#include "cli/cmd_db_box.h"
#include "cli/person_by_id.h"
#include "codes/work_modes.h"
#include "workspace/filter_dat.h"
#include "workspace/filter_spec.h"

namespace CliPerson {

inline int Number(const QString& text, const QString& option) {
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  if (!ok) throw TUsageError(QStringLiteral("Не число в параметре ") + option + ": " + text);
  return n;
}

class TPersonSession {
public:
  TPersonSession(TCliContext& ctx) : box(ctx.io) {
    const QString org = ctx.TakeOption("--org");
    const QString modeText = ctx.TakeOption("--mode");
    const QString yearText = ctx.TakeOption("--year");
    try {
      box.Create(CliDataBoxOptions(ctx));
    } catch (const TDataBoxCancelled& e) {
      throw TKvError(e.Text());
    }
    if (!org.isEmpty()) ChooseOrganisation(box, org);
    savedMode_ = box.WorkMode();
    savedYear_ = box.ReportYear();
    // The program's first start works in mode 5.
    int mode = savedMode_ >= Codes::kWorkModeFirst && savedMode_ <= Codes::kWorkModeLast ? savedMode_ : Codes::kModeSZV4;
    if (!modeText.isEmpty()) mode = Number(modeText, "--mode");
    if (mode < Codes::kWorkModeFirst || mode > Codes::kWorkModeLast)
      throw TUsageError(QStringLiteral("Режим работы должен быть от 1 до 8: ") + QString::number(mode));
    const int year = yearText.isEmpty() ? Codes::FitReportYear(mode, savedYear_) : Number(yearText, "--year");
    if (year < Codes::FirstYear(mode) || year > Codes::LastYear(mode))
      throw TUsageError(QStringLiteral("Год %1 вне лет режима %2 (%3-%4)")
                            .arg(year)
                            .arg(mode)
                            .arg(Codes::FirstYear(mode))
                            .arg(Codes::LastYear(mode)));
    box.SetWorkMode(mode);
    box.SetReportYear(year);
    box.Get(QStringLiteral("Dbf_PersInfo")).First();
    box.ScopeChildren();
  }
  ~TPersonSession() {
    try {
      if (box.IsCreated()) {
        box.SetWorkMode(savedMode_);
        box.SetReportYear(savedYear_);
        box.Finish();
      }
    } catch (...) {
    }
  }

  void GoTo(const QString& id) { GoToPersonById(box, id); }

  TDataBox box;

private:
  int savedMode_ = 0;
  int savedYear_ = 0;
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
