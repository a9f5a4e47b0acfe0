#pragma once
// A row of a code classifier (ST_CODE, D_BEGIN, D_END), written into an
// open classifier table; a deleted row is no code.
// A template, so that a data module's table keeps its own Append and Post.
#include <QDate>
#include <QString>

template <class TTable>
void AddClassifierRow(TTable& t, const QString& code, QDate from, QDate to, bool deleted = false) {
  t.Append();
  t.SetString("ST_CODE", code);
  t.SetDate("D_BEGIN", from);
  t.SetDate("D_END", to);
  t.Post();
  if (deleted) t.Delete();
}
