/*
 * Builds the hooks of an auto-correction run over a data box and runs the correction with them.
 * The pre-registration hook makes a new fixer for each person it is called for. The completeness
 * hook shares one rule set across all of its calls.
 */
#include "workspace/auto_correct_run.h"

#include <memory>

#include "checks/completeness.h"
#include "checks/data_box_check_data.h"
#include "dues/pre_registration_fix.h"
#include "storage/data_box.h"

namespace Workspace {

TRecoverHooks RecoverHooks(TDataBox& box) {
  TRecoverHooks hooks;
  hooks.preRegistration = [&box](qint64 person, bool regroup, bool correct) {
    return TPreRegistrationFix(box).Person(person, regroup, correct);
  };
  // One rule set for the whole run, so that a broken rule is said once.
  struct TCompletenessRun {
    // data is declared before completeness, so it is constructed first and can be handed to the
    // rule set.
    explicit TCompletenessRun(TDataBox& b) : data(b), completeness(data, &b.Io()) {}
    TDataBoxCheckData data;
    TCompleteness completeness;
  };
  // Shared ownership keeps the one rule set alive for as long as any copy of the hook exists.
  auto run = std::make_shared<TCompletenessRun>(box);
  hooks.completeness = [run] { return run->completeness.UpdateAllCompleteness(); };
  return hooks;
}

bool RunAutoCorrect(TDataBox& box, const TRecoverOptions& options, TRecoverReport* report) {
  TAutoCorrect fix(box, RecoverHooks(box));
  const bool ok = fix.Run(options);
  // The report is copied even when the run stopped.
  if (report) *report = fix.Report();
  return ok;
}

}  // namespace Workspace
