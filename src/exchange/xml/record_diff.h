#pragma once
// What of one set of records did not arrive in another: the records a pack
// was read into against those read back from the same pack written in the
// other format. Each format spells some values its own way (upper case,
// the text format's apostrophe for a double quote, an empty date, "0" for
// an empty code); those count as the same value.
#include <QString>
#include <QStringList>

#include "exchange/text/record.h"

namespace RecordDiff {

// Whether field `field` holds the same value in both records (of one type).
bool SameValue(const TRecord& a, const TRecord& b, int field);

// The names "ТЕГ.Field" of the fields of `from` whose values `to` does not
// hold; of its nested records, the tag of a kind that `to` has fewer of, or
// the fields of one that differs. Added to `lost` once each.
void Lost(const TRecordNode& from, const TRecordNode& to, QStringList& lost);
void Lost(const TRecord& from, const TRecord& to, QStringList& lost);

}  // namespace RecordDiff
