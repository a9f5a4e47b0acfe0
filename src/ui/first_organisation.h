#pragma once
// The first organisation of a new database: called by the data module on
// a new Organiz.dbf row; fills it in and returns true to keep it.
class QWidget;
class TDataBox;
class TDbTable;

bool AskFirstOrganisation(TDataBox& box, TDbTable& organiz, QWidget* parent);
