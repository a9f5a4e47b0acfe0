#pragma once
// The main window's filter and search: "Установить фильтр", "Снять
// фильтр" and "Поиск".
class TMainForm;
class TDataBox;

void RegisterFilterCommands(TMainForm& main, TDataBox& box);

// The commands run by hand (tests, other windows); each returns what the
// dialog returned.
int SetFilterCommand(TMainForm& main, TDataBox& box);
void CancelFilterCommand(TMainForm& main, TDataBox& box);
int FindCommand(TMainForm& main, TDataBox& box);
