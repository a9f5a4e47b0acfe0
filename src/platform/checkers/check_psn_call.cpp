/*
 * Builds the argument list, working folder and report path for one run of the text checker, and
 * turns its exit code into a message. Make fills the list from the pack path and OptionArguments,
 * and the report path from ReportName. ExitCodeError is read once the run has ended.
 */
#include "platform/checkers/check_psn_call.h"

#include <QDir>
#include <QFileInfo>

TCheckPsnCall TCheckPsnCall::Make(const QString& program, const QString& packFile, const QString& options,
                                  const QString& tempFolder) {
  TCheckPsnCall c;
  c.program = program;
  // Full paths: the short 8.3 forms the checker once got exist only on Windows.
  c.arguments << QDir::toNativeSeparators(packFile);
  c.arguments << OptionArguments(program, options);
  c.workingFolder = tempFolder;
  // reportPath stays empty when ReportName refuses the name. Otherwise it is placed in the folder
  // of the program, not in the pack's folder or the temporary folder.
  if (const std::optional<QString> name = ReportName(QFileInfo(packFile).fileName()))
    c.reportPath = QFileInfo(program).absoluteDir().filePath(*name);
  return c;
}

QStringList TCheckPsnCall::OptionArguments(const QString& program, const QString& options) {
  // The match is made on the uppercased path, so a program path ending in "checkpsn.exe" splits
  // the options. Any other program gets them as one argument, or gets none when they are empty,
  // and never an empty argument.
  if (!program.toUpper().contains(QLatin1String("CHECKPSN"))) return options.isEmpty() ? QStringList() : QStringList{options};
  QStringList out;
  for (QChar c : options) out << QString(c);
  return out;
}

std::optional<QString> TCheckPsnCall::ReportName(const QString& packFileName) {
  // Twelve characters are needed because the stem takes indexes 6-7 and 9-11, skipping index 8.
  // For "12345678.ABC" the stem is "78" + "ABC", which gives "78ABC.log".
  if (packFileName.size() < 12) return std::nullopt;
  const QString stem = packFileName.mid(6, 2) + packFileName.mid(9, 3);
  // The report lands in the checker's folder and nowhere else.
  for (QChar c : stem)
    if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('-')) return std::nullopt;
  return stem + QStringLiteral(".log");
}

std::optional<QString> TCheckPsnCall::ExitCodeError(int exitCode) {
  // Only the low byte counts, so an exit code of 266 (256 + 10) is read as 10. Codes with no case
  // of their own, such as 15 or 150, fall to the default text.
  const int code = exitCode & 0xFF;
  if (code <= 9) return std::nullopt;
  switch (code) {
    case 10: return QStringLiteral("Не смог открыть проверяемый файл.");
    case 11: return QStringLiteral("Ошибка чтения из проверяемого файла.\r\n\r\nПроверьте путь к временным файлам.");
    case 12: return QStringLiteral("Слишком длинная строка в проверяемом файле (более 1024 символов).");
    case 13:
      return QStringLiteral(
          "Неизвестная версия формата или версия формата, не поддерживаемая в данной версии программы.");
    case 14: return QStringLiteral("Длина проверяемого файла равна 0.\r\n\r\nПопробуйте переформировать пачку.");
    case 100: return QStringLiteral("Ошибка параметра. Недействительный путь.\r\n\r\nПроверьте путь к временным файлам.");
    case 101:
      return QStringLiteral("Ошибка параметра. Не найден проверяемый файл.\r\n\r\nПроверьте путь к временным файлам.");
    case 102:
      return QStringLiteral(
          "Ошибка в имени проверяемого файла. Имя файла не соответствует \"Правилам подготовки...\".");
    case 200: return QStringLiteral("Проверка прервана пользователем.");
    case 255:
      return QStringLiteral(
          "Программа запущена с дискеты.\r\n\r\nПопробуйте изменить путь к временным файлам,\r\nпараметры запуска "
          "программы проверки,\r\nпуть и имя программы проверки.\r\nЕсли ничего не помогло, обратитесь к "
          "разработчикам\r\nпрограммы проверки.");
    default: return QStringLiteral("Версия формата не известна или не удалось определить.");
  }
}
