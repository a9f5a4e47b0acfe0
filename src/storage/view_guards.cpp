/*
 * Each guard records its state in the constructor and puts it back in the destructor. The
 * destructors that restore a view swallow exceptions, so a failing restore never escapes, even
 * while another exception is unwinding.
 */
#include "storage/view_guards.h"

#include "storage/data_box.h"

TTableViewGuard::TTableViewGuard(TDbTable& t, TBack back)
    : t_(t), back_(back), tag_(t.Tag()), scoped_(t.HasScope()), top_(t.ScopeTop()), bottom_(t.ScopeBottom()),
      filtered_(t.Filtered()), pos_(t.SavePosition()) {}

TTableViewGuard::~TTableViewGuard() {
  try {
    // A row still being edited or appended is cancelled before the view is restored, since setting
    // the order or position should not happen in the middle of an edit.
    if (t_.State() != Dbf::TEditState::Browse) t_.Cancel();
    t_.SetFiltered(filtered_);
    t_.SetTag(tag_);
    if (scoped_) t_.SetScope(top_, bottom_);
    if (back_ == TBack::First) t_.First();
    else t_.RestorePosition(pos_);
  } catch (...) {
    // The view stays where the work left it; no data depend on it.
  }
}

TBulkGuard::TBulkGuard(TDataBox& box) : box_(box), was_(box.Bulk()) { box_.SetBulk(true); }

TBulkGuard::~TBulkGuard() {
  box_.SetBulk(was_);
  try {
    box_.ScopeChildren();
  } catch (...) {
  }
}

TBusyGuard::TBusyGuard(TDataBox& box, bool busy) : box_(box), was_(box.Busy()) { box_.SetBusy(busy); }

TBusyGuard::~TBusyGuard() { box_.SetBusy(was_); }
