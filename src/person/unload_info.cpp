#include "person/unload_info.h"

#include "storage/data_box.h"

namespace Person {

std::vector<TUnloadRow> UnloadRows(TDataBox& box) {
  std::vector<TUnloadRow> rows;
  TDbTable* exp = box.Table(QStringLiteral("Dbf_ExpPack"));
  if (!exp || !exp->IsOpen() || box.CurrentPerson() == 0) return rows;
  // The table's own cursor is walked without telling the data module: its
  // children do not follow this table.
  const Dbf::TPosition pos = exp->SavePosition();
  for (exp->Dbf::TDbfTable::First(); !exp->Eof(); exp->Dbf::TDbfTable::Next()) {
    TUnloadRow r;
    r.packNum = int(exp->GetInt("PACKNUM"));
    r.date = exp->GetDate("DATE");
    r.docType = exp->GetString("DOCTYPE").trimmed();
    r.numInPack = int(exp->GetInt("NUMINPACK"));
    r.infoType = int(exp->GetInt("INFOTYPE"));
    r.corrType = int(exp->GetInt("CORRTYPE"));
    r.loaded = exp->GetBool("Loaded");
    rows.push_back(r);
  }
  exp->Dbf::TDbfTable::RestorePosition(pos);
  return rows;
}

}  // namespace Person
