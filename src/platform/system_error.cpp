/*
 * Maps errno values to Russian messages, with a numbered fallback for unknown codes. Turns a Qt
 * file device's error into one of these messages: errno's text when errno is set, otherwise a
 * message for the device's error kind.
 */
#include "platform/system_error.h"

#include <QDir>
#include <QFileDevice>
#include <cerrno>

namespace SysError {

QString Text(int err) {
  switch (err) {
    case ENOSPC: return QStringLiteral("Недостаточно места на диске");
#ifdef EDQUOT
    case EDQUOT: return QStringLiteral("Превышена дисковая квота");
#endif
    case EFBIG: return QStringLiteral("Файл слишком велик");
    case EACCES:
    case EPERM: return QStringLiteral("Нет доступа");
    case ENOENT: return QStringLiteral("Файл или папка не найдены");
    case ENOTDIR: return QStringLiteral("Часть пути не является папкой");
    case EISDIR: return QStringLiteral("Это папка, а не файл");
    case EEXIST: return QStringLiteral("Файл уже существует");
    case EROFS: return QStringLiteral("Диск доступен только для чтения");
    case EIO: return QStringLiteral("Ошибка ввода-вывода");
    case EMFILE:
    case ENFILE: return QStringLiteral("Открыто слишком много файлов");
    case ENAMETOOLONG: return QStringLiteral("Слишком длинное имя файла");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("Файл занят");
    case ENOMEM: return QStringLiteral("Недостаточно памяти");
    // Zero means no code was set.
    case 0: return QStringLiteral("Неизвестная ошибка");
    default: return QStringLiteral("Системная ошибка %1").arg(err);
  }
}

// errno is read at the call, so this must come straight after the failing call.
QString Last() { return Text(errno); }

QString OfDevice(const QFileDevice& f) {
  // errno is captured before the device is queried.
  const int err = errno;
  switch (f.error()) {
    case QFileDevice::NoError: return Text(err);
    // A resource error without an errno is reported as a full disk.
    case QFileDevice::ResourceError: return Text(err == 0 ? ENOSPC : err);
    // Permission errors always read as no access, whatever errno says.
    case QFileDevice::PermissionsError: return Text(EACCES);
    case QFileDevice::ReadError: return err != 0 ? Text(err) : QStringLiteral("Ошибка чтения");
    case QFileDevice::WriteError: return err != 0 ? Text(err) : QStringLiteral("Ошибка записи");
    case QFileDevice::OpenError: return err != 0 ? Text(err) : QStringLiteral("Файл не открывается");
    // For these kinds, errno is not consulted.
    case QFileDevice::RemoveError: return QStringLiteral("Файл не удаляется");
    case QFileDevice::RenameError: return QStringLiteral("Файл не переименовывается");
    case QFileDevice::CopyError: return QStringLiteral("Файл не копируется");
    case QFileDevice::ResizeError: return QStringLiteral("Размер файла не меняется");
    case QFileDevice::TimeOutError: return QStringLiteral("Истекло время ожидания");
    default: return err != 0 ? Text(err) : QStringLiteral("Ошибка файла");
  }
}

QString ShownPath(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace SysError
