#pragma once
// The checks of a pack file, one family per file. Each reads the pack and
// writes its findings; none changes the pack or needs another's result.
#include "packs/verify/verify_pack.h"

namespace VerifyChecks {

// Records and elements the kind requires, present and filled; the counts
// of nested records equal to the records; documents of the pack's kind.
void Format(const TVerifyPack& pack, TVerifyNotes& notes);
// Categories, work-period conditions, identity document kinds and
// countries in the classifiers, valid on the dates they are used.
void Codes(const TVerifyPack& pack, TVerifyLookups& lookups, TVerifyNotes& notes);
// Insurance numbers and their check digits, names in Cyrillic, birth dates.
void Persons(const TVerifyPack& pack, TVerifyNotes& notes);
// Work periods: dates present, begin not after end, inside the reporting
// year or quarter, main periods not overlapping.
void Periods(const TVerifyPack& pack, TVerifyNotes& notes);
// Money with two decimals, no negative sums in an original pack, the
// pack's totals equal to the sums over its documents, the register of
// additional contributions equal to its payment order (when lookups know it).
void Sums(const TVerifyPack& pack, TVerifyLookups* lookups, TVerifyNotes& notes);
// The file's name as forming names it for the pack's kind and year.
void FileName(const TVerifyPack& pack, TVerifyNotes& notes);

// Helpers the checks share.
QString DateText(qint32 packed);
// No date: 0, or the empty date the text format reads.
bool NoDate(qint32 packed);
// Kopecks of a money value read from a file.
qint64 Kopecks(double value);
QString MoneyText(qint64 kopecks);

}  // namespace VerifyChecks
