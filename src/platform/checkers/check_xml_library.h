#pragma once
// The XML checker's library "cpsnXML.dll", found in the folder of the
// configured CheckXML program and called through its four functions:
//   int  cpsnInitLib(int zero, const char* libraryFolder)   0 = ready
//   void cpsnValidateZ(const char* xmlFile)
//   void cpsnGetLogFileName(const char* xmlFile, char* buffer1024, int* length, int one)
//   void cpsnFreeLib()
// Run blocks for as long as the library works: call it on a worker thread.
#include <QString>
#include <QStringList>

namespace CheckXmlLibrary {

inline const QString kLibraryName = QStringLiteral("cpsnXML.dll");

// The library beside the configured program.
QString LibraryPath(const QString& checkXmlFile);

struct TOutcome {
  QString reportPath;   // the HTML report the library named; empty when none
  QStringList errors;   // the messages to show, in order
};

// Loads the library, initialises it, validates the file, asks for the
// report's name, frees and unloads it. pauseMs: the pause the library is
// given after initialising and before unloading.
TOutcome Run(const QString& libraryPath, const QString& xmlFile, int pauseMs = 1000);

}  // namespace CheckXmlLibrary
