#pragma once
// The main window's mass corrections of work periods (N4) and of
// contributions (MM_ApplyForSelected): the window collects the choice,
// the core runs it over the listed persons.
class TMainForm;

namespace MassCommands {

// Both return true when the tables may have changed (the list and the
// card are to be reloaded).
bool Periods(TMainForm& form);
bool Contributions(TMainForm& form);

}  // namespace MassCommands
