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
  Edit(t, [&](TDbTable& row) { Set(row, values); });
}

void TTableWrites::AppendAndPost(TDbTable& t, const TFieldValues& values) {
  Append(t, [&](TDbTable& row) { Set(row, values); });
}

}  // namespace Person
