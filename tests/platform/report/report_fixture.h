#pragma once
// Shared pieces of the report engine tests: templates written on the spot
// and a QGuiApplication for the tests that paint.
#include <QByteArray>
#include <QGuiApplication>
#include <QString>

#include "platform/report/report_template.h"

inline TReportTemplatePtr ParseTemplate(const QString& xml, const QString& name = QStringLiteral("Test.frf")) {
  return TReportTemplate::Parse(xml.toUtf8(), name);
}

// Painting needs a QGuiApplication; one is made for the whole program.
inline void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "test_platform";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);
}
