/*
 * Loads the XML checker's library, resolves its four exported functions and drives one validation.
 * It collects either the report name or the error messages. Each call to Run loads and unloads the
 * library on its own.
 */
#include "platform/checkers/check_xml_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QThread>

#if defined(Q_OS_WIN) && defined(Q_PROCESSOR_X86_32)
// The function pointer types must match the library's calling convention. On 32-bit x86 Windows
// that is __stdcall; elsewhere it is the default.
#define KV_CHECKER_CALL __stdcall
#else
#define KV_CHECKER_CALL
#endif

namespace CheckXmlLibrary {

namespace {
using TInitLib = int(KV_CHECKER_CALL*)(int, const char*);
using TValidate = void(KV_CHECKER_CALL*)(const char*);
using TGetLogName = void(KV_CHECKER_CALL*)(const char*, char*, int*, int);
using TFreeLib = void(KV_CHECKER_CALL*)();
constexpr int kBufferSize = 1024;
}  // namespace

QString LibraryPath(const QString& checkXmlFile) {
  return QFileInfo(checkXmlFile).absoluteDir().filePath(kLibraryName);
}

TOutcome Run(const QString& libraryPath, const QString& xmlFile, int pauseMs) {
  TOutcome out;
  const QString shown = QDir::toNativeSeparators(libraryPath);
  QLibrary lib(libraryPath);
  // The existence check comes first, so a missing file gives the same initialisation message as a
  // failed load.
  if (!QFileInfo::exists(libraryPath) || !lib.load()) {
    out.errors << QStringLiteral("Ошибка инициализации ") + shown;
    return out;
  }
  const auto init = reinterpret_cast<TInitLib>(lib.resolve("cpsnInitLib"));
  const auto validate = reinterpret_cast<TValidate>(lib.resolve("cpsnValidateZ"));
  const auto logName = reinterpret_cast<TGetLogName>(lib.resolve("cpsnGetLogFileName"));
  const auto freeLib = reinterpret_cast<TFreeLib>(lib.resolve("cpsnFreeLib"));
  if (!init || !validate || !logName || !freeLib) {
    out.errors << QStringLiteral("Ошибка инициализации функций в ") + shown;
    lib.unload();
    return out;
  }
  // Paths are passed to the library as 8-bit file names in the local encoding, with native
  // separators.
  const QByteArray folder = QFile::encodeName(QDir::toNativeSeparators(QFileInfo(libraryPath).absolutePath()));
  const QByteArray file = QFile::encodeName(QDir::toNativeSeparators(xmlFile));
  // When cpsnInitLib does not return 0, nothing is validated and the outcome stays empty. The
  // pause and the unload still follow.
  if (init(0, folder.constData()) == 0) {
    QThread::msleep(static_cast<unsigned long>(pauseMs));
    validate(file.constData());
    // The buffer ends with a zero whatever the library writes into it.
    char buffer[kBufferSize + 1] = {};
    int length = 0;
    logName(file.constData(), buffer, &length, 1);
    buffer[kBufferSize] = '\0';
    out.reportPath = QFile::decodeName(QByteArray(buffer));
    freeLib();
  }
  QThread::msleep(static_cast<unsigned long>(pauseMs));
  lib.unload();
  return out;
}

}  // namespace CheckXmlLibrary
