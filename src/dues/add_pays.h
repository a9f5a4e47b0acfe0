#pragma once
// The working copy of a person's additional contributions of a year
// (MemAddPays) with the register tab's rules, and its loading from and
// saving to AddPays.dbf through the data module.
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

#include "dues/pay_charge.h"

class TDataBox;
class TDbTable;
class TUserIo;

class TMemAddPays {
public:
  // Sorted by order key, the current row kept where it was.
  void Load(std::vector<TAddPay> rows);
  const std::vector<TAddPay>& Rows() const { return rows_; }
  bool IsEmpty() const { return rows_.empty(); }
  int Current() const { return current_; }
  void SetCurrent(int row);
  const TAddPay* CurrentRow() const;

  // "Редактировать" and "Удалить" need a row; "Добавить" is always there.
  bool CanEdit() const { return !rows_.empty(); }
  // "Редактировать" on an empty list adds.
  bool EditMeansAdd() const { return rows_.empty(); }

  // The end of the contribution dialog with OK: a new row (made current)
  // or the current row changed.
  void Apply(bool adding, const TAddPay& row);
  // "Удалить": a warning sound and the question; Yes removes the current
  // row. True when a row went.
  bool Delete(TUserIo& io);

  // The edit dialog's "Сохранить": refused when another row uses the
  // order; asks when a pack was formed for the order. True closes the
  // dialog with OK. `edited` is the row being edited, -1 when adding.
  bool ConfirmSave(TDataBox& box, const TAddPay& row, int edited) const;

private:
  std::vector<TAddPay> rows_;
  int current_ = -1;
};

namespace AddPayStore {

// The person's rows of the year, whatever order filter the table has.
std::vector<TAddPay> Load(TDataBox& box, qint64 person, int year);

struct TSaveCount {
  int deleted = 0, appended = 0;
};

using TRowValues = std::vector<std::pair<QString, QVariant>>;
// How the rows reach the table. The person card's save passes its own,
// which remembers every write so that a failure undoes them all.
class TRowWrites {
public:
  virtual ~TRowWrites() = default;
  virtual void AppendAndPost(TDbTable& t, const TRowValues& values) = 0;
  virtual void Delete(TDbTable& t) = 0;  // the current row
};

// Writes the working copy back: stored rows without a twin (same order,
// sum and employer's sum) in the copy go, copy rows without a stored twin
// are appended; twins stay untouched. Without writes the rows are written
// straight away.
TSaveCount Save(TDataBox& box, const std::vector<TAddPay>& rows, qint64 person, int year,
                TRowWrites* writes = nullptr);

}  // namespace AddPayStore
