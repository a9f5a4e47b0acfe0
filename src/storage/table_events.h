#pragma once
// TTableEvents: what a table object reports to the module that owns it.
// The data module implements it to fill keys and parent links into new
// rows, delete the rows hanging below a deleted one, move second-level
// children along with their parent row and filter rows by the reporting
// year, the work mode and code validity. A table object knows no more of
// its owner than this. By itself it does nothing and passes every row: an
// owner overrides what it watches.
class TDbTable;
namespace Dbf {
class TDbfTable;
}

class TTableEvents {
public:
  // A row was just appended to table `t` (not yet posted): fill it in. Throws
  // TKvError when it cannot be filled.
  virtual void NewRow(TDbTable& /*t*/) {}
  // The current row of `t` is about to be deleted.
  virtual void BeforeDelete(TDbTable& /*t*/) {}
  // Table `t` may stand on another row now.
  virtual void RowChanged(TDbTable& /*t*/) {}
  // Whether `row` of table `t` passes the owner's row filter.
  virtual bool RowFilter(const TDbTable& /*t*/, const Dbf::TDbfTable& /*row*/) const { return true; }

protected:
  ~TTableEvents() = default;
};
