/*
 * Each write method records what it did only after the write has succeeded, and Rollback replays
 * those records newest first. Posted is the shared fill-and-post step: any exception cancels the
 * pending edit and is rethrown, so a failed write leaves no record behind.
 */
#include "storage/write_journal.h"

#include "platform/error.h"
#include "storage/db_table.h"

namespace {

void Posted(TDbTable& t, const TWriteJournal::TFill& fill) {
  try {
    fill(t);
    t.Post();
  } catch (...) {
    if (t.State() != Dbf::TEditState::Browse) t.Cancel();
    throw;
  }
}

}  // namespace

void TWriteJournal::Append(TDbTable& t, const TFill& fill) {
  if (beforeWrite) beforeWrite(t.ObjectName());
  t.Append();
  Posted(t, fill);
  // The record number is read after posting, once the appended row has its place.
  done_.push_back({&t, TKind::Appended, t.RecNo(), {}});
}

void TWriteJournal::Edit(TDbTable& t, const TFill& fill) {
  if (beforeWrite) beforeWrite(t.ObjectName());
  TDone d{&t, TKind::Edited, t.RecNo(), {}};
  // The row's raw field bytes are copied before the edit, so Rollback can write them back byte for
  // byte.
  for (int i = 0; i < t.FieldCount(); ++i) d.before.push_back(t.GetRaw(i));
  t.Edit();
  Posted(t, fill);
  done_.push_back(std::move(d));
}

void TWriteJournal::Delete(TDbTable& t) {
  if (beforeWrite) beforeWrite(t.ObjectName());
  const quint32 rec = t.RecNo();
  // The TDbfTable Delete is called directly, not TDbTable's own.
  t.Dbf::TDbfTable::Delete();
  done_.push_back({&t, TKind::Deleted, rec, {}});
}

QStringList TWriteJournal::Rollback() {
  QStringList failed;
  for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
    TDbTable& t = *it->table;
    try {
      if (t.State() != Dbf::TEditState::Browse) t.Cancel();
      // Every row in view while undoing, deleted ones too; the view comes
      // back afterwards (without its scope: the loader sets its own).
      const QString tag = t.Tag();
      const bool filtered = t.Filtered(), shown = t.ShowDeleted();
      struct TBack {
        TDbTable& t;
        QString tag;
        bool filtered, shown;
        ~TBack() {
          try {
            t.SetShowDeleted(shown);
            t.SetTag(tag);
            t.SetFiltered(filtered);
          } catch (...) {
          }
        }
      } back{t, tag, filtered, shown};
      t.SetFiltered(false);
      t.SetTag(QString());
      t.SetShowDeleted(true);
      // The undo finds the row by record number while deleted rows are shown, because a deleted
      // row would otherwise stay hidden and an appended one may fall outside the filter.
      if (!t.Dbf::TDbfTable::GoTo(it->recNo)) throw TKvError(QStringLiteral("запись не найдена"));
      switch (it->kind) {
        case TKind::Appended:
          t.Dbf::TDbfTable::Delete();
          break;
        case TKind::Deleted:
          t.Recall();
          break;
        case TKind::Edited:
          t.Edit();
          try {
            for (int i = 0; i < int(it->before.size()); ++i) t.SetRaw(i, it->before[size_t(i)]);
            t.Post();
          } catch (...) {
            if (t.State() != Dbf::TEditState::Browse) t.Cancel();
            throw;
          }
          break;
      }
    } catch (const TKvError& e) {
      // A failed undo is reported as a line and the loop goes on with the older writes, so one bad
      // row does not stop the rest.
      failed << t.TableName() + QStringLiteral(", запись ") + QString::number(it->recNo) + ": " + e.Text();
    } catch (const std::exception& e) {
      failed << t.TableName() + QStringLiteral(", запись ") + QString::number(it->recNo) + ": " +
                    QString::fromLocal8Bit(e.what());
    }
  }
  // The records are dropped even when some undo failed, so a second Rollback does nothing.
  done_.clear();
  return failed;
}
