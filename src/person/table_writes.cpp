#include "person/table_writes.h"

#include "storage/db_table.h"

namespace Person {

void TTableWrites::Set(TDbTable& t, const TFieldValues& values) {
  for (const auto& [field, value] : values) {
    if (!t.HasField(field)) continue;
    if (value.isNull()) t.SetEmpty(field);
    else t.SetFieldValue(field, value);
  }
}

void TTableWrites::EditAndPost(TDbTable& t, const TFieldValues& values) {
  if (beforeWrite) beforeWrite(t.ObjectName());
  TDone d;
  d.table = &t;
  d.kind = TKind::Edited;
  d.recNo = t.RecNo();
  for (int i = 0; i < t.FieldCount(); ++i) d.before.push_back(t.GetRaw(i));
  t.Edit();
  try {
    Set(t, values);
    t.Post();
  } catch (...) {
    if (t.State() != Dbf::TEditState::Browse) t.Cancel();
    throw;
  }
  done_.push_back(std::move(d));
}

void TTableWrites::AppendAndPost(TDbTable& t, const TFieldValues& values) {
  if (beforeWrite) beforeWrite(t.ObjectName());
  t.Append();
  try {
    Set(t, values);
    t.Post();
  } catch (...) {
    if (t.State() != Dbf::TEditState::Browse) t.Cancel();
    throw;
  }
  done_.push_back({&t, TKind::Appended, t.RecNo(), {}});
}

void TTableWrites::Delete(TDbTable& t) {
  if (beforeWrite) beforeWrite(t.ObjectName());
  const quint32 rec = t.RecNo();
  t.Dbf::TDbfTable::Delete();
  done_.push_back({&t, TKind::Deleted, rec, {}});
}

QStringList TTableWrites::Rollback() {
  QStringList failed;
  for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
    TDbTable& t = *it->table;
    try {
      if (t.State() != Dbf::TEditState::Browse) t.Cancel();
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
      failed << t.TableName() + QStringLiteral(", запись ") + QString::number(it->recNo) + ": " + e.Text();
    } catch (const std::exception& e) {
      failed << t.TableName() + QStringLiteral(", запись ") + QString::number(it->recNo) + ": " + QString::fromLocal8Bit(e.what());
    }
  }
  done_.clear();
  return failed;
}

}  // namespace Person
