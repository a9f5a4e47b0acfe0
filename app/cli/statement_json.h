#pragma once
// The statement's money rows as the statement commands print them.
#include <QJsonArray>
#include <QJsonObject>

#include "dues/money.h"
#include "dues/statement.h"

namespace StatementJson {

inline QString M(qint64 kopecks) { return Money::Text(kopecks); }

inline QJsonObject Totals(const TDueTotals& t) {
  return {{"insPart", M(t.ins)}, {"accPart", M(t.acc)}, {"addTarif", M(t.add)}};
}

inline QJsonArray Rows(const std::vector<TDueRow>& rows) {
  QJsonArray a;
  for (const TDueRow& r : rows)
    a.append(QJsonObject{{"year", r.year}, {"insPart", M(r.ins)}, {"accPart", M(r.acc)}, {"addTarif", M(r.add)}});
  return a;
}

}  // namespace StatementJson
