/*
 * Turns the findings gathered by a pack check into counts and printable lines. ReportLines groups
 * the findings by document for the report window, and ProtocolLines gives one indented line per
 * finding for the forming protocol. Both open with the same error and warning counts, which
 * Summary builds from Count.
 */
#include "packs/verify/verify_finding.h"

#include <map>

// Count is a linear pass over all findings, so Summary walks the list once per grade.
int TVerifyReport::Count(TVerifyGrade grade) const {
  int n = 0;
  for (const TVerifyFinding& f : findings) n += f.grade == grade ? 1 : 0;
  return n;
}

QString TVerifyReport::GradeText(TVerifyGrade grade) {
  return grade == TVerifyGrade::Error ? QStringLiteral("Ошибка") : QStringLiteral("Предупреждение");
}

namespace {

QString Line(const TVerifyFinding& f) { return TVerifyReport::GradeText(f.grade) + QStringLiteral(": ") + f.text; }

QString Summary(const TVerifyReport& r) {
  return QStringLiteral("Ошибок: %1, предупреждений: %2").arg(r.Count(TVerifyGrade::Error)).arg(r.Count(TVerifyGrade::Warning));
}

}  // namespace

QStringList TVerifyReport::ReportLines() const {
  QStringList lines{QStringLiteral("Проверяется файл ") + file, Summary(*this)};
  for (const TVerifyFinding& f : findings)
    if (f.document == 0) lines << Line(f);
  lines << QString();
  // Documents in pack order, each once with all its findings.
  std::map<int, std::vector<const TVerifyFinding*>> byDocument;
  for (const TVerifyFinding& f : findings)
    if (f.document > 0) byDocument[f.document].push_back(&f);
  for (const auto& [number, list] : byDocument) {
    // TVerifyNotes::Add copies the same document's name and insurance number into each of its
    // findings, so the first finding can head the group.
    const TVerifyFinding& first = *list.front();
    QString head = QStringLiteral("ФИО: ") + (first.name.isEmpty() ? QStringLiteral("-") : first.name);
    if (!first.insNum.isEmpty()) head += QStringLiteral(" # ") + first.insNum;
    head += QStringLiteral(" № ") + QString::number(number);
    lines << head;
    for (const TVerifyFinding* f : list) lines << Line(*f);
    lines << QString();
  }
  return lines;
}

QStringList TVerifyReport::ProtocolLines() const {
  QStringList lines{QStringLiteral("Проверка файла ") + file + QStringLiteral(": ") + Summary(*this)};
  for (const TVerifyFinding& f : findings) {
    QString where;
    if (f.document > 0) {
      where = QStringLiteral("документ %1").arg(f.document);
      if (!f.name.isEmpty()) where += QStringLiteral(", ") + f.name;
      if (!f.insNum.isEmpty()) where += QStringLiteral(", ") + f.insNum;
      where += QStringLiteral(". ");
    }
    // A warning for document 3 of "Иванов" reads "  документ 3, Иванов. Предупреждение: …".
    lines << QStringLiteral("  ") + where + Line(f);
  }
  return lines;
}
