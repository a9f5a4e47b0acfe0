#pragma once
// The main window's database menu: reindexing, removing deleted records,
// the auto-correction with its options window, archiving and restoring.
// The work itself is core code shared with kvaris-cli db; these handlers
// ask the questions, keep the window busy and refresh the person list.
class TMainForm;
class TDataBox;

void RegisterDatabaseCommands(TMainForm& main, TDataBox& box);
