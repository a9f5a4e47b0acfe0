#pragma once
// What the built-in check of a pack file says: findings, each graded (an
// error is what the fund refuses a file for, a warning is worth a look),
// tied to a document of the pack or to the pack itself, in plain Russian.
#include <QString>
#include <QStringList>
#include <vector>

enum class TVerifyGrade { Error, Warning };

struct TVerifyFinding {
  TVerifyGrade grade = TVerifyGrade::Error;
  int document = 0;  // position of the document in the pack from 1; 0: the pack itself
  QString insNum;    // the document's insurance number as written
  QString name;      // surname, first name and patronymic
  QString text;
};

struct TVerifyReport {
  QString file;  // the file's name, without folder
  bool read = false;  // the file was read as a pack
  bool xml = false;
  int kind = 0;       // the pack's document kind (a record type code)
  int documents = 0;  // documents read
  std::vector<TVerifyFinding> findings;

  int Count(TVerifyGrade grade) const;
  bool HasErrors() const { return Count(TVerifyGrade::Error) > 0; }

  // The report in the shape of the text-format checker's: the file line,
  // the pack's own findings, then per document a "ФИО:" line with the
  // insurance number after "#" and the document number after "№", its
  // findings ("Ошибка: …", "Предупреждение: …") and an empty line. The
  // report window groups and colours it as it does that checker's.
  QStringList ReportLines() const;
  // The lines forming adds to its protocol for this pack.
  QStringList ProtocolLines() const;
  // "Ошибка" or "Предупреждение".
  static QString GradeText(TVerifyGrade grade);
};
