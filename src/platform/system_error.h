#pragma once
// The system's reason for a failed file operation, said in Russian (the
// C library and Qt speak English), and paths shown with the separator of
// the system the program runs on.
#include <QString>

class QFileDevice;

namespace SysError {

// The reason for an errno value.
QString Text(int err);
// The reason for the last failed call (errno).
QString Last();
// The reason a QFile/QSaveFile operation failed: errno's when the system
// gave one, else the device's error kind.
QString OfDevice(const QFileDevice& f);
// A path as the user's system writes it.
QString ShownPath(const QString& path);

}  // namespace SysError
