#include "person/table_writes.h"

#include "storage/db_table.h"

namespace Person {

void TTableWrites::Set(TDbTable& t, const TFieldValues& values) {
  // One look-up of the name per value: imports set every row this way.
  for (const auto& [field, value] : values) {
    const int i = t.FieldIndex(field);
    if (i < 0) continue;
    if (value.isNull()) t.SetEmpty(i);
    else t.SetFieldValue(i, value);
  }
}

void TTableWrites::EditAndPost(TDbTable& t, const TFieldValues& values) {
  Edit(t, [&](TDbTable& row) { Set(row, values); });
}

void TTableWrites::AppendAndPost(TDbTable& t, const TFieldValues& values) {
  Append(t, [&](TDbTable& row) { Set(row, values); });
}

}  // namespace Person
