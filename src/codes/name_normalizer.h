#pragma once
// Normalisation of names of organisations and professions: upper case,
// single blanks, apostrophes for double quotes, bare hyphens, "№" for a
// Latin N before a number, and look-alike letters brought to the alphabet
// of their word.
#include <QString>

namespace Codes {

QString NormalizeName(const QString& text);

}  // namespace Codes
