#pragma once
// Address normalisation of the auto-correction: "0" in an index or a
// building extension is no value, the marks "Д.", "К." and "КВ." do not
// belong in the house, building and flat numbers, and a type written into
// a name ("ЛЕНИНА УЛ") goes to the type field.
#include <QString>
#include <functional>
#include <utility>

namespace Dbf {
class TDbfTable;
}

namespace AddressFix {

// Splits "ЛЕНИНА УЛ" into ("ЛЕНИНА", "УЛ") when the last word is a known
// address type; the type is empty otherwise.
using TSplit = std::function<std::pair<QString, QString>(const QString&)>;

// The text without every occurrence of mark (case aside), trimmed.
QString WithoutMark(const QString& text, const QString& mark);

// The fields of one address, without their prefix.
struct TAddress {
  QString index, house, ext, flat;
  QString region, regExt, distr, distrExt, city, cityExt, settle, setExt, street, strExt;
  bool operator==(const TAddress&) const = default;
};

// Normalises the address; true when anything changed.
bool Normalize(TAddress& a, const TSplit& split);

// The same over the current row of a table with the person fields, for the
// registration address (prefix "") or the actual one ("F_"). The row must
// be in edit state; true when a field was written.
bool NormalizeRow(Dbf::TDbfTable& t, const QString& prefix, const TSplit& split);

}  // namespace AddressFix
