#pragma once
// The main window's classifiers: the items of "Справочники", one per
// classifier table, and the organisations ("Предприятия").
class TMainForm;
class TDataBox;
class QString;

void RegisterCodesCommands(TMainForm& main, TDataBox& box);

// Opens the editor of one table modally, then lets the main window show
// what may have changed; returns the dialog's result.
int OpenCodesForm(TMainForm& main, TDataBox& box, const QString& objectName);
