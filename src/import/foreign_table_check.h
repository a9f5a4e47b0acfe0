#pragma once
// A foreign table is checked whole before an import reads it: the table
// engine reads only the records a file really holds, so a file cut short
// (or a header whose record length or count is absurd) would otherwise
// import fewer rows without a word.
#include <QByteArray>
#include <QString>

namespace ForeignTable {

// Throws TKvError naming the file when its header cannot be read or the
// records it announces are not all in the file.
void CheckWhole(const QString& path);
// The same over the header bytes read and the file's size.
void CheckWhole(const QByteArray& head, qint64 fileSize, const QString& fileName);

}  // namespace ForeignTable
