#include "ui/mass/mass_commands.h"

#include "codes/work_modes.h"
#include "storage/data_box.h"
#include "ui/main/main_form.h"
#include "ui/mass/stg_mass_form.h"
#include "ui/mass/vznos_mass_form.h"

namespace MassCommands {
namespace {

// Shows the window until its values can be read or it is cancelled.
template <class TForm, class TParams>
bool Choose(TMainForm& form, TParams& p) {
  TForm dialog(&form.Box(), &form);
  for (;;) {
    if (dialog.exec() != QDialog::Accepted) return false;
    QString error;
    if (dialog.Params(p, &error)) return true;
    form.Io().Error(error);
  }
}

}  // namespace

bool Periods(TMainForm& form) {
  TStageMassParams p;
  // Outside individual information the core refuses with its message.
  if (form.Box().WorkMode() == Codes::kModeSZV4 && !Choose<TStgMassForm>(form, p)) return false;
  return MassCorrections::Stage(form.Box(), p).done;
}

bool Contributions(TMainForm& form) {
  TDuesMassParams p;
  if (form.Box().WorkMode() == Codes::kModeSZV4 && !Choose<TVznosMassForm>(form, p)) return false;
  return MassCorrections::Dues(form.Box(), p).done;
}

}  // namespace MassCommands
