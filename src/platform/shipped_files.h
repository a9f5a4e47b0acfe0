#pragma once
// Where the files shipped with the program (report and XML templates) are
// looked up: beside the program, as in the build tree and a portable copy,
// then in ../share/kvaris, where an installed package keeps them.
#include <QString>
#include <QStringList>

namespace ShippedFiles {

// The folders to search, in order, for a program in programFolder.
QStringList Folders(const QString& programFolder);

// The first existing file at relative under those folders, or empty.
QString Find(const QString& programFolder, const QString& relative);

}  // namespace ShippedFiles
