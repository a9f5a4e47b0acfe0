#include "workspace/person_anchor.h"

#include <algorithm>
#include <memory>

#include "platform/dbf/dbf_table.h"
#include "platform/error.h"
#include "storage/data_box.h"
#include "workspace/person_list.h"

namespace Workspace {

namespace {

// Enough to step over a block of persons deleted together with the one
// the user had, without reading the whole list.
constexpr int kNeighbours = 16;

// A view of the person table ordered by key: persons are found by key, not
// by record number, since packing renumbers the records.
std::unique_ptr<Dbf::TDbfTable> KeyView(TDataBox& box) {
  auto pers = box.OpenSecondView(QStringLiteral("Dbf_PersInfo"));
  if (pers) pers->SetTag(QStringLiteral("UniqNum"));
  return pers;
}

int RowOn(Dbf::TDbfTable& pers, TPersonList& list, qint64 uniqNum) {
  if (uniqNum == 0) return -1;
  try {
    if (pers.Seek(QVariant(uniqNum)) && !pers.IsDeleted()) return list.RowOfRecNo(pers.RecNo());
  } catch (const TKvError&) {
  }
  return -1;
}

}  // namespace

TPersonAnchor::TPersonAnchor(TPersonList& list, int row) {
  if (row < 0 || row >= list.Count()) return;
  row_ = row;
  uniqNum_ = list.Row(row).uniqNum;
  for (int d = 1; d <= kNeighbours; ++d) {
    if (row + d < list.Count()) neighbours_ << list.Row(row + d).uniqNum;
    if (row - d >= 0) neighbours_ << list.Row(row - d).uniqNum;
  }
}

int RowOfPerson(TDataBox& box, TPersonList& list, qint64 uniqNum) {
  if (list.Count() == 0) return -1;
  auto pers = KeyView(box);
  return pers ? RowOn(*pers, list, uniqNum) : -1;
}

int TPersonAnchor::RowIn(TDataBox& box, TPersonList& list) const {
  if (list.Count() == 0) return -1;
  if (auto pers = KeyView(box)) {
    if (int row = RowOn(*pers, list, uniqNum_); row >= 0) return row;
    for (qint64 n : neighbours_)
      if (int row = RowOn(*pers, list, n); row >= 0) return row;
  }
  return std::clamp(row_, 0, list.Count() - 1);
}

}  // namespace Workspace
