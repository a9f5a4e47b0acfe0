#pragma once
// TCheckReport: the report of the text-format checker, read from its cp866
// file and grouped by person. Row 0 holds every line; each further row is
// one person the report names in a "ФИО:" line (name, insurance number
// after "#", document number after "№") with the lines that follow it up
// to an empty line. Marking in the main list takes the insurance numbers.
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class TDataBox;

struct TCheckReportRow {
  QString name, pfNum, docNum;
  QStringList lines;
};

class TCheckReport {
public:
  static inline const QString kAllRow = QStringLiteral("  ПРОСМОТР ВСЕГО ОТЧЕТА");

  // A missing file gives a report with an empty row 0.
  static TCheckReport Read(const QString& path);
  static TCheckReport FromLines(const QStringList& lines);

  const QList<TCheckReportRow>& Rows() const { return rows_; }
  // The row of an insurance number (as the report writes it, or digits
  // only); 0 when none.
  int RowOfPfNum(const QString& pfNum) const;

  enum class TColour { Normal, Red, Green, Blue };
  // The colour of each line: "ошибка" red, "предупреждение" green,
  // "проверяется файл" blue, an empty line normal, any other the colour of
  // the line before it.
  static std::vector<TColour> Colours(const QStringList& lines);

  // Whether any row carries an insurance number.
  bool HasPfNumbers() const;
  // The insurance numbers of the rows, blanks and "-" removed, empty ones left out.
  QStringList PfNumbers() const;

private:
  QList<TCheckReportRow> rows_;
};

namespace CheckMarks {
// Replaces the main list's highlight marks by the persons of the report's
// insurance numbers (the marks then keep the insurance-number order).
// False, after "В списке отчета отсутствуют данные по страховым номерам",
// when the report names no insurance number; the marks are cleared all the
// same. Returns the number of persons marked through count.
bool Mark(TDataBox& box, const TCheckReport& report, int* count = nullptr);
}  // namespace CheckMarks
