#pragma once
// Е and Ё count as one letter when a name is looked for: users type Е,
// while the classifiers and imported data may hold Ё (and the other way
// round). Keys of stored indexes keep the letters as written, so a search
// tries each spelling.
#include <QString>
#include <QStringList>

namespace Codes {

// The text with every Ё/ё written as Е/е.
QString FoldYo(const QString& text);

// The text first, then every spelling of it with Е and Ё exchanged, at
// most 2^maxLetters of them (later letters are kept as typed).
QStringList YoSpellings(const QString& text, int maxLetters = 5);

}  // namespace Codes
