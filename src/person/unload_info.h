#pragma once
// The tab "Информация о выгрузке": the current person's documents of the
// mode's kind and year that went into packs, as the data module shows the
// rows of ExpPack.dbf for the person. The window and kvaris-cli person
// show list the same rows.
#include <QDate>
#include <QString>
#include <vector>

class TDataBox;

namespace Person {

struct TUnloadRow {
  int packNum = 0;
  QDate date;
  QString docType;
  int numInPack = 0;
  int infoType = 0;
  int corrType = 0;
  bool loaded = false;
};

std::vector<TUnloadRow> UnloadRows(TDataBox& box);

}  // namespace Person
