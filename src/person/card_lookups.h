#pragma once
// The look-up lists of the person card's classifier fields: countries (by
// name, as the card shows them), identity documents (by code), categories
// of the reporting year, information, correction and form types, and the
// living conditions of the pre-registration data (territorial conditions
// valid at the end of 2001). The
// window offers them in its look-up edits; the texts chosen are what the
// card's bindings read and save.
#include <QString>
#include <vector>

#include "dues/stage_lookups.h"

class TDataBox;

namespace Person {

// The entries for a field of the card ("F_COUNTRY", "TDOC", "CATCODE" …);
// empty for a field without a list or a missing classifier.
std::vector<TCodeChoice> CardChoices(TDataBox& box, const QString& field);

// Does the field have a list?
bool HasCardChoices(const QString& field);

}  // namespace Person
