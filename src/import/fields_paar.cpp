/*
 * Reads and writes the bindings file through TTextRecordFile, configured the same way in both
 * directions so that what Write puts out Read takes back. Read turns each line into a TBindingLine
 * and treats a line as one to many when field 3 holds a positive count. Write numbers the bindings
 * from 1 and lays each one out in the same columns. The public overloads only open a path or a
 * device and hand it to the shared helpers, which also close it.
 */
#include "import/fields_paar.h"

#include "exchange/text/text_record_file.h"

namespace BindingsFile {
namespace {

const QString kQuote = QStringLiteral("\"");

void Configure(TTextRecordFile& f) {
  f.AddSeparator(QStringLiteral(","));
  f.AddQuote(kQuote, kQuote);
  f.SetStringQuotes(kQuote, kQuote);
  f.SetFieldWrap(QString(), QStringLiteral(","));
  // Commas separate the fields and double quotes surround strings. A last line that has no line
  // end still counts as a line.
  f.SetAcceptUnterminatedLastLine(true);
}

bool ReadFrom(TTextRecordFile& f, QList<TBindingLine>& out, int& error, int& errorLine) {
  out.clear();
  while (f.ReadLine()) {
    TBindingLine l;
    l.line = f.LineNumber();
    l.source = f.GetRaw(1).trimmed();
    const QString two = f.GetRaw(2).trimmed();
    qint64 count = 0;
    // Field 0, the line number, is not read back. A count that is missing, not a number or
    // negative becomes 0, which makes the line one to one.
    if (!TextField::ParseInt(f.GetRaw(3), count) || count < 0) count = 0;
    if (count > 0) {
      l.calcName = two;
      // Counts above kMaxParts are cut: a count of 120 keeps 96 destinations, read from fields 5
      // to 100.
      l.count = int(std::min<qint64>(count, kMaxParts));
      const QString sep = f.GetStr(4);
      l.separator = sep.isEmpty() ? QLatin1Char(',') : sep[0];
      for (int i = 0; i < l.count; ++i) l.dests << f.GetRaw(5 + i).trimmed();
      // A split binding needs a name to mark it as one.
      if (l.calcName.isEmpty()) l.calcName = QStringLiteral("Calc_0");
    } else {
      l.dest = two;
    }
    out << l;
  }
  error = f.ErrorCode();
  errorLine = f.ErrorLine();
  f.Close();
  return error == 0;
}

bool WriteTo(TTextRecordFile& f, const QList<TFieldsPaar>& bindings, int& error) {
  int no = 0;
  for (const TFieldsPaar& b : bindings) {
    f.PutRaw(0, QString::number(++no));
    f.PutRaw(1, b.source);
    int n = 5;
    if (b.OneToMany()) {
      f.PutRaw(2, b.calcName);
      // The count written is the number of destination names, not the count member.
      f.PutRaw(3, QString::number(b.destNames.size()));
      f.PutStr(4, QString(b.separator));
      for (const QString& d : b.destNames) f.PutRaw(n++, d);
    } else {
      f.PutRaw(2, b.dest);
      f.PutRaw(3, QStringLiteral("0"));
      f.PutRaw(4, QString());
    }
    // n is 5 for a one-to-one line (fields 0 to 4), and 5 plus the number of destinations
    // otherwise.
    if (!f.WriteLine(n)) {
      error = f.ErrorCode();
      f.Close();
      return false;
    }
  }
  if (!f.Close()) {
    error = f.ErrorCode();
    return false;
  }
  error = 0;
  return true;
}

}  // namespace

bool Read(const QString& path, QList<TBindingLine>& out, int& error, int& errorLine) {
  TTextRecordFile f;
  Configure(f);
  if (!f.Open(path, false)) {
    error = f.ErrorCode();
    errorLine = 0;
    return false;
  }
  return ReadFrom(f, out, error, errorLine);
}

bool Read(QIODevice* device, QList<TBindingLine>& out, int& error, int& errorLine) {
  TTextRecordFile f;
  Configure(f);
  if (!f.OpenDevice(device, false)) {
    error = f.ErrorCode();
    errorLine = 0;
    return false;
  }
  return ReadFrom(f, out, error, errorLine);
}

bool Write(const QString& path, const QList<TFieldsPaar>& bindings, int& error) {
  TTextRecordFile f;
  Configure(f);
  if (!f.Open(path, true)) {
    error = f.ErrorCode();
    return false;
  }
  return WriteTo(f, bindings, error);
}

bool Write(QIODevice* device, const QList<TFieldsPaar>& bindings, int& error) {
  TTextRecordFile f;
  Configure(f);
  if (!f.OpenDevice(device, true)) {
    error = f.ErrorCode();
    return false;
  }
  return WriteTo(f, bindings, error);
}

}  // namespace BindingsFile
