#pragma once
// Rows written straight into a table file, past the data module, as another
// program (or a crash) would leave them: field name -> value.
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>

#include "platform/dbf/dbf_table.h"

using TRawRow = std::initializer_list<std::pair<const char*, QVariant>>;

inline void PutRawRows(const QString& path, std::initializer_list<TRawRow> rows) {
  Dbf::TDbfTable t;
  t.Open(path);
  for (const TRawRow& r : rows) {
    t.Append();
    for (const auto& [f, v] : r) t.SetFieldValue(QString::fromLatin1(f), v);
    t.Post();
  }
}
