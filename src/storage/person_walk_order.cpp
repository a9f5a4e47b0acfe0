/*
 * The constructor saves the person table's tag and position, then orders it by "Filter" when the
 * box's filter is on and that tag exists, else by "FIO". When the table is missing or closed,
 * pers_ stays null and the destructor restores nothing.
 */
#include "storage/person_walk_order.h"

#include "platform/error.h"
#include "storage/data_box.h"

TPersonWalkOrder::TPersonWalkOrder(TDataBox& box) : pers_(box.Table(QStringLiteral("Dbf_PersInfo"))) {
  if (!pers_ || !pers_->IsOpen()) {
    pers_ = nullptr;
    return;
  }
  tag_ = pers_->Tag();
  pos_ = pers_->SavePosition();
  filtered_ = box.FilterOn() && pers_->HasTag(QStringLiteral("Filter"));
  pers_->SetTag(filtered_ ? QStringLiteral("Filter") : QStringLiteral("FIO"));
}

TPersonWalkOrder::~TPersonWalkOrder() {
  if (!pers_) return;
  try {
    pers_->SetTag(tag_);
    pers_->RestorePosition(pos_);
  } catch (const std::exception&) {
  }
}
