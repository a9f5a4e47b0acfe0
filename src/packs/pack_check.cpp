#include "packs/pack_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/checkers/check_xml_library.h"
#include "platform/user_io.h"
#include "storage/data_box.h"

namespace {

QString NotConnected(const char* program) {
  const QString p = QString::fromLatin1(program);
  return QStringLiteral("Не подключена программа ") + p + QStringLiteral(".\r\nПодключить программу проверки ") + p +
         QStringLiteral("\r\nможно в пункте \"Программы проверки\" меню \"Настройки\" главного меню.");
}

}  // namespace

TPackCheck::TPackCheck(TDataBox& box) : box_(box) {}

bool TPackCheck::IsXml(const TPackRow& pack) {
  return pack.fileName.toUpper().endsWith(QLatin1String(".XML"));
}

std::optional<QString> TPackCheck::Prepare(const std::optional<TPackRow>& pack) {
  TUserIo& io = box_.Io();
  const TCfgRec& cfg = box_.Cfg();
  const bool xml = pack && IsXml(*pack);
  if (xml && (!cfg.UseCheckXML || !QFileInfo(cfg.CheckXMLFile).isFile())) {
    io.Warning(NotConnected("CheckXML"));
    return std::nullopt;
  }
  if (!xml && (!cfg.UseCheckPSN || !QFileInfo(cfg.CheckPSNFile).isFile())) {
    io.Warning(NotConnected("CheckPSN"));
    return std::nullopt;
  }
  TPackRegistry reg(box_);
  if (reg.Rows().isEmpty()) {
    io.Warning(QStringLiteral("Нет выгруженных пачек."));
    return std::nullopt;
  }
  if (!pack || pack->fileName.isEmpty() || !pack->hasFile) {
    io.Error(QStringLiteral("Пачка не содержит файл.\r\nПереформируйте пачку."));
    return std::nullopt;
  }
  const QString temp = cfg.TempPath.isEmpty() ? QDir::tempPath() : cfg.TempPath;
  QDir().mkpath(temp);
  const QString target = QDir(temp).filePath(pack->fileName);
  QFile::remove(target);
  QString written, why;
  if (!reg.Extract(pack->uniqNum, temp, &written, &why)) {
    io.Error(QStringLiteral("Ошибка записи файла \r\n") + QDir::toNativeSeparators(target));
    return std::nullopt;
  }
  return written;
}

TCheckPsnCall TPackCheck::PsnCall(const QString& tempFile) const {
  const TCfgRec& cfg = box_.Cfg();
  return TCheckPsnCall::Make(cfg.CheckPSNFile, tempFile, cfg.CheckPSNOpt,
                             cfg.TempPath.isEmpty() ? QDir::tempPath() : cfg.TempPath);
}

bool TPackCheck::PsnFinished(int exitCode) {
  if (const std::optional<QString> error = TCheckPsnCall::ExitCodeError(exitCode)) {
    box_.Io().Error(*error);
    return false;
  }
  return true;
}

void TPackCheck::PsnReportShown(const QString& reportPath, const QString& tempFile) {
  box_.Cfg().LastLogName = !reportPath.isEmpty() && QFileInfo::exists(reportPath) ? reportPath : QString();
  if (!tempFile.isEmpty()) QFile::remove(tempFile);
}

QString TPackCheck::XmlLibrary() const { return CheckXmlLibrary::LibraryPath(box_.Cfg().CheckXMLFile); }
