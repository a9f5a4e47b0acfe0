#pragma once
// The auto-correction with every option. The storage run does the tables;
// the pre-registration periods go through the work-period store and the
// completeness marks through the check rules, both plugged in here, so
// that the window and kvaris-cli db fix run the same steps.
#include "storage/auto_correct.h"

class TDataBox;

namespace Workspace {

// The hooks of a run over the data module; they keep their state (the
// check rules read once) for the run.
TRecoverHooks RecoverHooks(TDataBox& box);

// Runs the options; the report (when asked for) says what changed. False
// when the run stopped (after its message).
bool RunAutoCorrect(TDataBox& box, const TRecoverOptions& options, TRecoverReport* report = nullptr);

}  // namespace Workspace
