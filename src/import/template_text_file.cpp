/*
 * Reads and writes template files, which describe a text layout as directives and field lines, and
 * then reads and writes data lines by that layout. ReadTemplateFrom parses a template with its own
 * TTextRecordFile and sets this object's positions, separators, quotes, date separator and code
 * page. WriteTemplateTo writes the same settings back. ReadDataLine passes each position's value
 * to StoreValue; WriteDataLine takes each value from FetchValue, puts it and writes the line.
 * Errors are recorded through SetError together with their line.
 */
#include "import/template_text_file.h"

#include <QFile>
#include <algorithm>
#include <cmath>

#include "dues/money.h"
#include "platform/text.h"
#include "stage/date_str.h"

namespace {
// Index 0 holds no type name, so a type code indexes its name directly.
const char* const kTypeNames[] = {"", "STR", "LONG", "WORD", "BYTE", "DATE", "REAL"};
const QString kQuote = QStringLiteral("\"");

// The template file's own syntax: "," and "=" separate, a "{ … }" section
// never splits, values come trimmed.
void ConfigureTemplateReader(TTextRecordFile& t) {
  t.AddSeparator(QStringLiteral(","));
  t.AddSeparator(QStringLiteral("="));
  t.AddSeparator(QStringLiteral("{"), QStringLiteral("}"));
  t.SetTrimOnRead(true);
}

// A whole number of a template column within 0..max; false otherwise.
bool Column(const TTextRecordFile& t, int i, int max, int& out) {
  qint64 v = 0;
  if (!TextField::ParseInt(t.GetStr(i), v) || v < 0 || v > max) return false;
  out = int(v);
  return true;
}

// Written columns are padded to 30 characters; the reader's trimming removes the padding again.
QString Padded(const QString& s) { return s.leftJustified(30, QLatin1Char(' ')); }
}  // namespace

TTemplateTextFile::TTemplateTextFile() = default;

int TTemplateTextFile::TypeCode(const QString& name) {
  // Matching is done on the trimmed upper-case name: " str " gives 1, and an unknown name gives
  // kTtNone.
  const QString n = Text::Upper(name.trimmed());
  for (int i = 1; i <= 6; ++i)
    if (n == QLatin1String(kTypeNames[i])) return i;
  return kTtNone;
}

QString TTemplateTextFile::TypeName(int code) {
  // A code outside 1..6 is written as STR.
  if (code < 1 || code > 6) code = kTtStr;
  return QString::fromLatin1(kTypeNames[code]);
}

void TTemplateTextFile::SetOem(bool on) {
  SetOemConversion(on);
  // Every field of a data line is in the file's code page, the first too.
  SetConvertFieldZero(on);
}

// --- Reading a template --------------------------------------------------------

bool TTemplateTextFile::ReadTemplate(const QString& fileName) {
  TTextRecordFile tpl;
  ConfigureTemplateReader(tpl);
  templateLine_ = 0;
  if (!tpl.Open(fileName, false)) {
    SetError(tpl.ErrorCode(), 0);
    return false;
  }
  return ReadTemplateFrom(tpl);
}

bool TTemplateTextFile::ReadTemplate(QIODevice* device) {
  TTextRecordFile tpl;
  ConfigureTemplateReader(tpl);
  templateLine_ = 0;
  if (!tpl.OpenDevice(device, false)) {
    SetError(tpl.ErrorCode(), 0);
    return false;
  }
  return ReadTemplateFrom(tpl);
}

bool TTemplateTextFile::ReadTemplateFrom(TTextRecordFile& tpl) {
  ClearError();
  // A template describes the whole layout; nothing of an earlier one stays.
  ClearPositions();
  ClearSeparators();
  SetFieldWrap(QString(), QString());
  SetStringQuotes(QString(), QString());
  SetDateSeparator(QLatin1Char('/'));
  SetOem(false);

  bool useSep = false, fldSep = false, strSep = false, dateSep = false;
  bool failed = false;
  int ownError = kTeNone;
  while (tpl.ReadLine()) {
    templateLine_ = tpl.LineNumber();
    const QString first = tpl.GetStr(0);
    // Blank lines and lines whose first field starts with "{" (the column headings) are skipped.
    if (first.isEmpty() || first.startsWith(QLatin1Char('{'))) continue;
    const QString dir = Text::Upper(first);
    // Each directive changes the settings from its own line on. A line starting with # that is not
    // a known directive is passed over.
    if (dir.startsWith(QLatin1Char('#'))) {
      if (dir == QLatin1String("#OEM")) {
        SetOem(true);
      } else if (dir == QLatin1String("#USE_SEP")) {
        useSep = true;
      } else if (dir == QLatin1String("#FLD_SEP")) {
        const QString c = tpl.GetStr(1);
        // The comma is itself a separator of the template, so "#FLD_SEP=," leaves field 1 empty
        // and the default comma is taken.
        const QString sep = c.isEmpty() ? QStringLiteral(",") : c.left(1);
        AddSeparator(sep);
        SetFieldWrap(QString(), sep);
        fldSep = true;
      } else if (dir == QLatin1String("#STR_SEP")) {
        const QString c = tpl.GetStr(1);
        const QString q = c.isEmpty() ? kQuote : c.left(1);
        AddQuote(q, q);
        SetStringQuotes(q, q);
        strSep = true;
      } else if (dir == QLatin1String("#STR_SEP2")) {
        const QString o = tpl.GetStr(1), c = tpl.GetStr(2);
        // If either half is missing, both sides fall back to the double quote.
        const QString qo = (o.isEmpty() || c.isEmpty()) ? kQuote : o.left(1);
        const QString qc = (o.isEmpty() || c.isEmpty()) ? kQuote : c.left(1);
        AddQuote(qo, qc);
        SetStringQuotes(qo, qc);
        strSep = true;
      } else if (dir == QLatin1String("#DATE_SEP")) {
        const QString c = tpl.GetStr(1);
        SetDateSeparator(c.isEmpty() ? QLatin1Char('/') : c[0]);
        dateSep = true;
      }
      continue;
    }
    // A field line of the layout in force at this line.
    const QString name = Text::Upper(first).left(30);
    int no = 0, start = 0, width = 0;
    QString type;
    // Field lines that come before a #USE_SEP are read as fixed-layout lines, because useSep is
    // set only when the directive is met.
    if (useSep) {
      if (!Column(tpl, 1, kMaxFieldNo, no)) ownError = kTeNumber;
      type = tpl.GetStr(2);
    } else {
      if (!Column(tpl, 1, kMaxStart, start) || !Column(tpl, 2, kMaxWidth, width)) ownError = kTeNumber;
      type = tpl.GetStr(3);
    }
    // The first bad number or read error ends the template, and the error keeps that line's
    // number.
    if (ownError != kTeNone || tpl.Error()) {
      failed = true;
      break;
    }
    // The type column carries a leading "#", which mid(1) drops: "#DATE" gives the DATE code.
    const int code = TypeCode(type.mid(1));
    if (useSep) AddPosition(no, name, code, 0, 0);
    else AddPosition(int(Positions().size()), name, code, start, width);
  }
  if (!failed && tpl.Error()) {
    failed = true;
    templateLine_ = tpl.ErrorLine();
  }
  if (failed) {
    SetError(ownError != kTeNone ? ownError : tpl.ErrorCode(), templateLine_);
    tpl.Close();
    return false;
  }
  // A delimited template without #FLD_SEP or #STR_SEP gets a comma and a double quote. A fixed
  // layout gets no separator.
  SetFixedPositions(!useSep);
  if (useSep) {
    if (!fldSep) {
      AddSeparator(QStringLiteral(","));
      SetFieldWrap(QString(), QStringLiteral(","));
    }
    if (!strSep) {
      AddQuote(kQuote, kQuote);
      SetStringQuotes(kQuote, kQuote);
    }
  }
  if (!dateSep) SetDateSeparator(QLatin1Char('/'));
  tpl.Close();
  return true;
}

// --- Writing a template --------------------------------------------------------

bool TTemplateTextFile::WriteTemplate(const QString& fileName) {
  TTextRecordFile out;
  out.SetFieldWrap(QString(), QStringLiteral(","));
  if (!out.Open(fileName, true)) {
    SetError(out.ErrorCode(), 0);
    return false;
  }
  return WriteTemplateTo(out);
}

bool TTemplateTextFile::WriteTemplate(QIODevice* device) {
  TTextRecordFile out;
  out.SetFieldWrap(QString(), QStringLiteral(","));
  if (!out.OpenDevice(device, true)) {
    SetError(out.ErrorCode(), 0);
    return false;
  }
  return WriteTemplateTo(out);
}

bool TTemplateTextFile::WriteTemplateTo(TTextRecordFile& out) {
  ClearError();
  // Each element of cols goes into its own field, and the file's field wrap adds the commas
  // between them.
  auto line = [&out](const QStringList& cols) {
    for (int i = 0; i < cols.size(); ++i) out.PutRaw(i, cols[i]);
    return out.WriteLine(int(cols.size()));
  };
  bool ok = true;
  // Once a write fails, ok stays false and every later line is skipped.
  if (Oem()) ok = line({QStringLiteral("#OEM")});
  const QString date = QStringLiteral("#DATE_SEP=") + DateSeparator();
  if (!Delimited()) {
    ok = ok && line({date});
    ok = ok && line({QStringLiteral("{ NAME, POS, LEN, TYPE }")});
    for (const TPosition& p : Positions()) {
      if (!ok) break;
      ok = line({Padded(p.name), Padded(QString::number(p.start)), Padded(QString::number(p.width)),
                 Padded(QLatin1Char('#') + TypeName(p.type))});
    }
  } else {
    ok = ok && line({QStringLiteral("#USE_SEP")});
    ok = ok && line({QStringLiteral("#FLD_SEP=") + WriteSuffix()});
    const QString o = StringQuoteOpen(), c = StringQuoteClose();
    // The template's own separators cannot be quoted, so a pair goes into
    // one field.
    if (!o.isEmpty() && !c.isEmpty() && o != c) {
      // The pair is written raw, so the comma between the two quotes splits them into fields 1 and
      // 2 when read back, as #STR_SEP2 expects.
      ok = ok && line({QStringLiteral("#STR_SEP2=") + o + QLatin1Char(',') + c});
    } else {
      // When both quotes are empty, the line carries no character after "=", and reading it back
      // gives the double quote.
      ok = ok && line({QStringLiteral("#STR_SEP=") + (o.isEmpty() ? c : o)});
    }
    ok = ok && line({date});
    ok = ok && line({QStringLiteral("{ NAME, NO, TYPE }")});
    for (const TPosition& p : Positions()) {
      if (!ok) break;
      ok = line({Padded(p.name), Padded(QString::number(p.index)), Padded(QLatin1Char('#') + TypeName(p.type))});
    }
  }
  if (!ok) {
    // A line that failed without an error code of its own is reported as kTeWrite.
    SetError(out.ErrorCode() != kTeNone ? out.ErrorCode() : kTeWrite, out.LineNumber());
    out.Close();
    return false;
  }
  if (!out.Close()) {
    SetError(out.ErrorCode(), out.LineNumber());
    return false;
  }
  return true;
}

// --- Data lines ----------------------------------------------------------------

bool TTemplateTextFile::ReadField(const TPosition& p, TTemplateValue& v) {
  // The value is reset first, so nothing from an earlier field carries over.
  v = TTemplateValue();
  switch (p.type) {
    case kTtLong: v.number = GetInt(p.index); break;
    case kTtWord: v.number = GetWord(p.index); break;
    case kTtByte: v.number = GetByte(p.index); break;
    case kTtDate: v.date = GetDate(p.index); break;
    case kTtReal: {
      // Sums stay decimal: the text is read to kopecks, never through a
      // binary fraction unless it carries more than two decimals.
      const QString t = GetStr(p.index).trimmed();
      if (t.isEmpty()) break;
      // Text that contains a comma, or that Money::Parse rejects, goes through ParseReal. Its
      // value must lie within ±9e13 before it becomes kopecks.
      if (!Money::Parse(t, v.kopecks) || t.contains(QLatin1Char(','))) {
        double d = 0;
        if (!TextField::ParseReal(t, d) || std::abs(d) > 9e15 / 100) {
          if (!Error()) SetError(kTeReal);
          v.kopecks = 0;
          return false;
        }
        // The value is rounded to the nearest kopeck: 3.14159 gives 314.
        v.kopecks = std::llround(d * 100);
      }
      break;
    }
    default: v.text = GetStr(p.index); break;
  }
  // Every value also carries the field's raw text, numbers and dates included.
  v.text = v.text.isNull() ? GetStr(p.index) : v.text;
  // The result reflects any error that the field reads left on the record layer.
  return !Error();
}

bool TTemplateTextFile::StoreLine() {
  for (const TPosition& p : Positions()) {
    TTemplateValue v;
    if (!ReadField(p, v)) return false;
    // The first field that cannot be read or stored stops the line.
    if (!StoreValue(p.name, p.type, v, p.width)) return false;
  }
  return true;
}

bool TTemplateTextFile::ReadDataLine() {
  if (!ReadLine()) return false;
  return StoreLine();
}

void TTemplateTextFile::PutField(const TPosition& p, const TTemplateValue& v) {
  switch (p.type) {
    // Out-of-range numbers are clamped, not refused: 70000 as WORD is written as 65535, and -5 as
    // BYTE as 0.
    case kTtLong: PutInt(p.index, qint32(std::clamp<qint64>(v.number, INT32_MIN, INT32_MAX))); break;
    case kTtWord: PutWord(p.index, quint16(std::clamp<qint64>(v.number, 0, 65535))); break;
    case kTtByte: PutByte(p.index, quint8(std::clamp<qint64>(v.number, 0, 255))); break;
    case kTtDate: PutDate(p.index, v.date); break;
    case kTtReal: PutRaw(p.index, Money::Text(v.kopecks)); break;
    default: PutStr(p.index, v.text); break;
  }
}

bool TTemplateTextFile::WriteDataLine() {
  int maxIndex = 0;
  for (const TPosition& p : Positions()) {
    maxIndex = std::max(maxIndex, p.index);
    TTemplateValue v;
    // A position whose value FetchValue does not supply is left as the fields hold it.
    if (FetchValue(p.name, p.type, v, p.width)) PutField(p, v);
  }
  // The field count is the highest index plus one, so delimited indexes 0 and 3 write 4 fields.
  // When every index is 0, the count is the number of positions.
  const int n = maxIndex > 0 ? maxIndex + 1 : int(Positions().size());
  const bool ok = WriteLine(n);
  // The fields are cleared after each line so that the next line starts empty.
  ClearFields();
  return ok;
}

// As defined here, FetchValue supplies no value and StoreValue accepts each one.
bool TTemplateTextFile::FetchValue(const QString&, int, TTemplateValue&, int) { return false; }
bool TTemplateTextFile::StoreValue(const QString&, int, const TTemplateValue&, int) { return true; }
