#pragma once
// The main window's printing: the preview of the current person's
// document and the empty forms, both through the report engine.
class TMainForm;
class TDataBox;

void RegisterPrintCommands(TMainForm& main, TDataBox& box);
