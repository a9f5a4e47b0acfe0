#pragma once
// A look at a table file as it lies on disk, without opening it as a
// table (no locks taken, nothing repaired): does the file hold every
// record its header counts, and does every memo field point inside the
// memo file? Restore checks an archive's tables with it before anything
// is replaced, and the opening of the database with it before an open
// would quietly show fewer rows.
#include <QString>

namespace Dbf {

// Empty when the table is whole; otherwise why not, in words for the user.
// memos: also every memo field's block (reads every record).
QString TableFileProblem(const QString& path, bool memos = true);

}  // namespace Dbf
