/*
 * Reads the checker's report lines and groups them by person. FromLines keeps every trimmed line
 * in row 0. It also starts or reuses a person row at each line holding "ФИО:", and adds the lines
 * after it to that row until an empty line. Read loads a file, cuts line endings and decodes each
 * line from OEM before calling FromLines. Insurance numbers are compared after Digits, and row 0
 * is skipped by every lookup. Mark replaces the box's marks with the list persons whose number the
 * report names.
 */
#include "packs/check_report.h"

#include <QFile>

#include "platform/text.h"
#include "platform/user_io.h"
#include "storage/data_box.h"

namespace {

// Removes every blank and "-" anywhere, so "123-456-789 01" and "12345678901" compare equal.
QString Digits(QString s) {
  s.remove(QLatin1Char(' '));
  s.remove(QLatin1Char('-'));
  return s.trimmed();
}

}  // namespace

TCheckReport TCheckReport::FromLines(const QStringList& given) {
  TCheckReport r;
  TCheckReportRow all;
  all.name = kAllRow;
  for (const QString& l : given) all.lines << l.trimmed();
  r.rows_ << all;
  // Index of the row collecting follow-up lines; -1 means a line outside any person stays only in
  // row 0.
  int current = -1;
  const QString fio = QStringLiteral("ФИО:");
  for (const QString& line : r.rows_[0].lines) {
    const int at = line.indexOf(fio);
    if (at < 0) {
      if (current < 0) continue;
      r.rows_[current].lines << line;
      // The empty line is added to the person's row before the row is closed.
      if (line.isEmpty()) current = -1;
      continue;
    }
    const QString rest = line.mid(at + fio.size());
    const int hash = rest.indexOf(QLatin1Char('#'));
    const int numSign = rest.indexOf(QChar(0x2116));  // "№"
    QString name, pf, doc;
    if (hash >= 0) {
      name = rest.left(hash).trimmed();
      // The number ends at "№" only when "№" comes after "#". For example, "A #123 №45" gives name
      // "A", pf "123", doc "45".
      const int end = numSign > hash ? numSign : int(rest.size());
      pf = rest.mid(hash + 1, end - hash - 1).trimmed();
    } else {
      name = (numSign >= 0 ? rest.left(numSign) : rest).trimmed();
    }
    if (numSign >= 0) doc = rest.mid(numSign + 1).trimmed();
    current = -1;
    // A repeated person matches on pf when one is given, otherwise on name. Its lines join the
    // first matching row, which keeps its first docNum.
    for (int i = 1; i < r.rows_.size(); ++i) {
      const bool same = !pf.isEmpty() ? r.rows_[i].pfNum == pf : r.rows_[i].name == name;
      if (same) {
        current = i;
        break;
      }
    }
    if (current < 0) {
      r.rows_ << TCheckReportRow{name, pf, doc, {}};
      current = int(r.rows_.size()) - 1;
    }
    r.rows_[current].lines << line;
  }
  return r;
}

TCheckReport TCheckReport::Read(const QString& path) {
  QFile f(path);
  // With an empty path or a file that cannot be opened, the report is row 0 with no lines.
  if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) return FromLines({});
  QStringList lines;
  while (!f.atEnd()) {
    QByteArray l = f.readLine();
    while (l.endsWith('\n') || l.endsWith('\r')) l.chop(1);
    lines << Text::FromOem(l);
  }
  return FromLines(lines);
}

int TCheckReport::RowOfPfNum(const QString& pfNum) const {
  const QString want = Digits(pfNum);
  // An empty wanted number never matches, so it gives 0 like an unknown one.
  for (int i = 1; i < rows_.size(); ++i)
    if (!want.isEmpty() && Digits(rows_[i].pfNum) == want) return i;
  return 0;
}

std::vector<TCheckReport::TColour> TCheckReport::Colours(const QStringList& lines) {
  std::vector<TColour> out;
  TColour last = TColour::Normal;
  for (const QString& l : lines) {
    // Lower-cased so that "Ошибка" matches as well.
    const QString low = Text::Lower(l);
    // Words are tested in order, so a line with both "ошибка" and "предупреждение" is red. A line
    // with none of them keeps the colour before it.
    TColour c = last;
    if (low.contains(QStringLiteral("ошибка"))) c = TColour::Red;
    else if (low.contains(QStringLiteral("предупреждение"))) c = TColour::Green;
    else if (low.contains(QStringLiteral("проверяется файл"))) c = TColour::Blue;
    else if (l.trimmed().isEmpty()) c = TColour::Normal;
    out.push_back(c);
    last = c;
  }
  return out;
}

bool TCheckReport::HasPfNumbers() const {
  for (int i = 1; i < rows_.size(); ++i)
    if (!rows_[i].pfNum.isEmpty()) return true;
  return false;
}

QStringList TCheckReport::PfNumbers() const {
  QStringList out;
  for (int i = 1; i < rows_.size(); ++i) {
    const QString d = Digits(rows_[i].pfNum);
    // Duplicates after normalising are dropped, and numbers keep their first-seen order.
    if (!d.isEmpty() && !out.contains(d)) out << d;
  }
  return out;
}

namespace CheckMarks {

bool Mark(TDataBox& box, const TCheckReport& report, int* count) {
  TSelRec& marks = box.Marks();
  // Cleared before the check, so a report without numbers still leaves no marks.
  marks.Clear();
  if (count) *count = 0;
  if (!report.HasPfNumbers()) {
    box.Io().Error(QStringLiteral("В списке отчета отсутствуют данные по страховым номерам"));
    return false;
  }
  marks.SetSortKey(TSelRec::kByPfNum);
  // Only persons of the list can be marked; a number it does not know is passed over.
  std::unique_ptr<Dbf::TDbfTable> persons = box.OpenSecondView(QStringLiteral("Dbf_PersInfo"));
  if (persons) persons->SetTag(QStringLiteral("PFNum"));
  int order = 0;
  for (const QString& pf : report.PfNumbers()) {
    // A successful Seek is not enough: the found record's trimmed PFNUM must equal the number
    // exactly, or the number is skipped.
    if (!persons || !persons->Seek(pf) || persons->RecNo() == 0 || persons->GetString("PFNUM").trimmed() != pf)
      continue;
    TSelRec::TItem item;
    // Counts only persons actually added, so marks are numbered 1, 2, … and the final value is the
    // count.
    item.order = ++order;
    item.pfNum = pf;
    item.uniqNum = qint32(persons->GetInt("UNIQNUM"));
    item.fam = persons->GetString("FAM").trimmed();
    item.name1 = persons->GetString("NAME1").trimmed();
    item.name2 = persons->GetString("NAME2").trimmed();
    marks.Add(item);
  }
  if (count) *count = order;
  return true;
}

}  // namespace CheckMarks
