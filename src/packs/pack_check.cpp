/*
 * Sends a pack's stored file to the fund's checkers, using settings from the box configuration.
 * Prepare checks that the checker's flag is set and its program exists, then Extract writes the
 * pack's stored file from the registry into the temporary folder. VerifyStored runs PackVerify on
 * such a copy, deletes it, and writes the findings as an OEM log that becomes the last log. For
 * CheckPSN the calls run in order: PsnCall builds the command, PsnFinished turns a bad exit code
 * into an error, and PsnReportShown records the report and removes the copy.
 */
#include "packs/pack_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "packs/verify/box_verify_lookups.h"
#include "packs/verify/pack_verify.h"
#include "platform/checkers/check_xml_library.h"
#include "platform/text.h"
#include "platform/user_io.h"
#include "storage/data_box.h"

namespace {

// Builds the "not connected" message for the named checker, with its lines joined by CRLF.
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

bool TPackCheck::CheckerConnected(bool xml) const {
  const TCfgRec& cfg = box_.Cfg();
  // Both the flag and an existing regular file are needed; a path naming a folder fails isFile.
  return xml ? cfg.UseCheckXML && QFileInfo(cfg.CheckXMLFile).isFile()
             : cfg.UseCheckPSN && QFileInfo(cfg.CheckPSNFile).isFile();
}

QString TPackCheck::TempFolder() const {
  const TCfgRec& cfg = box_.Cfg();
  return cfg.TempPath.isEmpty() ? QDir::tempPath() : cfg.TempPath;
}

std::optional<QString> TPackCheck::Prepare(const std::optional<TPackRow>& pack) {
  // When no pack is given it counts as text format, so CheckPSN is the checker required.
  const bool xml = pack && IsXml(*pack);
  if (!CheckerConnected(xml)) {
    box_.Io().Warning(NotConnected(xml ? "CheckXML" : "CheckPSN"));
    return std::nullopt;
  }
  return Extract(pack);
}

std::optional<QString> TPackCheck::VerifyStored(const std::optional<TPackRow>& pack, TVerifyReport* report) {
  // No checker-connection test here; only the registry and file refusals of Extract apply.
  const std::optional<QString> copy = Extract(pack);
  if (!copy) return std::nullopt;
  TBoxVerifyLookups lookups(box_);
  const TVerifyReport found = PackVerify::File(*copy, &lookups);
  // The copy is removed as soon as the check ends, before the log is written.
  QFile::remove(*copy);
  // The log is named after the pack file, so "P.XML" gives "P.XML.log" in the temporary folder.
  const QString path = QDir(TempFolder()).filePath(pack->fileName + QStringLiteral(".log"));
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      out.write(Text::ToOem(found.ReportLines().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))) < 0) {
    box_.Io().Error(QStringLiteral("Ошибка записи файла \r\n") + QDir::toNativeSeparators(path));
    return std::nullopt;
  }
  out.close();
  // LastLogName and report change only after the log was written successfully.
  box_.Cfg().LastLogName = path;
  if (report) *report = found;
  return path;
}

std::optional<QString> TPackCheck::Extract(const std::optional<TPackRow>& pack) {
  TUserIo& io = box_.Io();
  TPackRegistry reg(box_);
  if (reg.Rows().isEmpty()) {
    io.Warning(QStringLiteral("Нет выгруженных пачек."));
    return std::nullopt;
  }
  if (!pack || pack->fileName.isEmpty() || !pack->hasFile) {
    io.Error(QStringLiteral("Пачка не содержит файл.\r\nПереформируйте пачку."));
    return std::nullopt;
  }
  const QString temp = TempFolder();
  // Creates the temporary folder and any missing parents before writing into it.
  QDir().mkpath(temp);
  const QString target = QDir(temp).filePath(pack->fileName);
  // Any earlier file of that name is deleted first.
  QFile::remove(target);
  QString written, why;
  // The returned path is the one the registry reports writing; the error message names the
  // expected target.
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
  // An empty or missing report path clears LastLogName instead of keeping the old one.
  box_.Cfg().LastLogName = !reportPath.isEmpty() && QFileInfo::exists(reportPath) ? reportPath : QString();
  if (!tempFile.isEmpty()) QFile::remove(tempFile);
}

QString TPackCheck::XmlLibrary() const { return CheckXmlLibrary::LibraryPath(box_.Cfg().CheckXMLFile); }
