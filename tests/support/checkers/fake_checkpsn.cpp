// A stand-in for the fund's text-format checker, for the tests: it takes
// the pack file and the option words, notes what it was given in
// "args.txt" beside itself, writes a cp866 report named after the pack
// number beside itself and exits with the code the options ask for:
// "E<code>" exits with that code, "H" waits until it is killed.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "platform/text.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  const QString here = QCoreApplication::applicationDirPath();
  {
    QFile seen(QDir(here).filePath("args.txt"));
    if (seen.open(QIODevice::WriteOnly | QIODevice::Truncate))
      seen.write((QStringList{QDir::currentPath()} + args).join('\n').toUtf8());
  }
  if (args.isEmpty()) return 100;
  const QString options = args.mid(1).join(QString()).remove(' ');
  if (options.contains('H'))
    for (;;) QThread::sleep(1);
  int code = 0;
  if (const int e = options.indexOf('E'); e >= 0) code = options.mid(e + 1).toInt();

  QFile pack(args[0]);
  if (!pack.open(QIODevice::ReadOnly)) return 101;
  const QString name = QFileInfo(args[0]).fileName();
  if (name.size() < 12) return 102;
  const QByteArray content = pack.readAll();
  const QString report = QDir(here).filePath(name.mid(6, 2) + name.mid(9, 3) + ".log");
  QFile out(report);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 11;
  const QStringList lines = {
      QStringLiteral("  Проверяется файл ") + name,
      QStringLiteral("  Байт в файле: %1").arg(content.size()),
      QString(),
      QStringLiteral("ФИО: ИВАНОВ ИВАН ИВАНОВИЧ # 112-233-445 95 № 1"),
      QStringLiteral("   Ошибка: неверная дата начала периода"),
      QStringLiteral("   дата 31.02.2004"),
      QString(),
      QStringLiteral("ФИО: ПЕТРОВ ПЕТР # 112-233-446 96 № 2"),
      QStringLiteral("   Предупреждение: не заполнен адрес"),
      QString(),
      QStringLiteral("ФИО: ИВАНОВ ИВАН ИВАНОВИЧ # 112-233-445 95 № 1"),
      QStringLiteral("   Ошибка: второй раз"),
      QString(),
      QStringLiteral("  Всего ошибок: 2")};
  out.write(Text::ToOem(lines.join("\r\n") + "\r\n"));
  return code;
}
