/*
 * Keeps the rows of a template being composed and checks each edit. Add and Change validate the
 * three number boxes through Numbers and refuse an empty or taken name; then Order re-sorts the
 * list for the current layout. Fill turns the rows and box strings into a TTemplateTextFile's
 * positions and separators, and Save writes that result. Open reads a template back into rows and
 * boxes in the form Fill expects. Each edit sets changed; Open and a successful Save clear it.
 */
#include "import/template_editor.h"

#include <algorithm>

#include "import/field_captions.h"
#include "import/template_text_file.h"
#include "platform/text.h"
#include "platform/user_io.h"

QList<TTemplateSource> TTemplateEditor::Sources() {
  QList<TTemplateSource> out;
  const struct {
    const char* table;
    const char* caption;
    const char* prefix;
  } kTables[] = {{"Dbf_PersInfo", "Персон.данные:", "PersInfo."},
                 {"Dbf_Stage", "Стаж:", "Stage."},
                 {"Dbf_PersDue", "Взносы:", "PersDue."}};
  // For each offered field of the three tables in turn, the caption is the table's caption prefix
  // plus the field's label, and the name is the table's prefix plus the field name, as in
  // "PersInfo." + "FAM".
  for (const auto& t : kTables)
    for (const auto& f : FieldCaptions::OfferedFields(QLatin1String(t.table)))
      out << TTemplateSource{QString::fromUtf8(t.caption) + f.label, QLatin1String(t.prefix) + f.field,
                             FieldCaptions::TemplateType(f.type, f.decimals), FieldCaptions::TypeCaption(f.type, f.decimals)};
  return out;
}

QString TTemplateEditor::TypeCaption(int type) {
  switch (type) {
    case kTtStr: return QStringLiteral("Строка");
    case kTtLong: return QStringLiteral("Целое [–2147483648;2147483647]");
    case kTtWord: return QStringLiteral("Целое [0;65535]");
    case kTtByte: return QStringLiteral("Байты");
    case kTtDate: return QStringLiteral("Дата");
    case kTtReal: return QStringLiteral("Вещественный");
    default: return QStringLiteral("Неизвестный тип");
  }
}

int TTemplateEditor::Find(const QString& name) const {
  for (int i = 0; i < rows_.size(); ++i)
    if (rows_[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// Checks the boxes in order and stops at the first bad one, showing its message. The ranges are
// 0..255 for the number, 0..65535 for the position and 0..255 for the length. Blanks around a
// number are allowed.
bool TTemplateEditor::Numbers(const QString& no, const QString& pos, const QString& len, int& n, int& p, int& l) {
  bool ok = false;
  n = no.trimmed().toInt(&ok);
  if (!ok || n < 0 || n > 255) {
    io_.Error(QStringLiteral("Ошибка в числовом поле \"Порядковый номер\". "));
    return false;
  }
  p = pos.trimmed().toInt(&ok);
  if (!ok || p < 0 || p > 65535) {
    io_.Error(QStringLiteral("Ошибка в числовом поле \"Позиция в строке\"."));
    return false;
  }
  l = len.trimmed().toInt(&ok);
  if (!ok || l < 0 || l > 255) {
    io_.Error(QStringLiteral("Ошибка в числовом поле \"Длина поля\"."));
    return false;
  }
  return true;
}

void TTemplateEditor::Order(bool renumber) {
  if (delimited_) {
    // stable_sort keeps rows with equal numbers in the order they already had.
    std::stable_sort(rows_.begin(), rows_.end(), [](const auto& a, const auto& b) { return a.no < b.no; });
  } else {
    std::stable_sort(rows_.begin(), rows_.end(), [](const auto& a, const auto& b) { return a.pos < b.pos; });
    // In the fixed layout a row's number becomes its place in the list: positions 10 and 1 are
    // sorted to 1, 10 and numbered 0, 1.
    if (renumber)
      for (int i = 0; i < rows_.size(); ++i) rows_[i].no = i;
  }
}

bool TTemplateEditor::Add(const QString& name, int type, const QString& no, const QString& pos, const QString& len) {
  int n = 0, p = 0, l = 0;
  if (!Numbers(no, pos, len, n, p, l)) return false;
  // Names are compared as cut to 25 characters, so names that differ only beyond that count as the
  // same. An empty name returns false without a message.
  const QString nm = name.trimmed().left(25);
  if (nm.isEmpty()) return false;
  if (Find(nm) >= 0) {
    io_.Error(QStringLiteral("Поле с таким именем уже есть в списке"));
    return false;
  }
  rows_ << TTemplateRow{nm, n, type, p, l};
  Order(true);
  changed = true;
  return true;
}

bool TTemplateEditor::Change(int current, const QString& name, int type, const QString& no, const QString& pos,
                             const QString& len) {
  int n = 0, p = 0, l = 0;
  if (!Numbers(no, pos, len, n, p, l)) return false;
  const QString nm = name.trimmed().left(25);
  if (nm.isEmpty()) return false;
  // A row that already holds this name comes before the current row: with current row 2 and the
  // name on row 0, row 0 is overwritten and row 2 stays as it is.
  int at = Find(nm);
  if (at < 0) at = current;
  if (at < 0 || at >= rows_.size()) return false;
  rows_[at] = TTemplateRow{nm, n, type, p, l};
  Order(false);
  changed = true;
  return true;
}

void TTemplateEditor::Remove(int row) {
  if (row < 0 || row >= rows_.size()) return;
  rows_.removeAt(row);
  changed = true;
}

void TTemplateEditor::Clear() {
  rows_.clear();
  changed = true;
}

void TTemplateEditor::SetDelimited(bool on) {
  if (delimited_ == on) return;
  delimited_ = on;
  // Leaving the delimited layout renumbers the rows by position; entering it sorts them by number.
  Order(!on);
  changed = true;
}

void TTemplateEditor::Fill(TTemplateTextFile& f) const {
  f.ClearPositions();
  f.ClearSeparators();
  for (int i = 0; i < rows_.size(); ++i) {
    const TTemplateRow& r = rows_[i];
    // Delimited rows are placed by their field number, with no position or width. Fixed rows are
    // placed by their place in the list.
    if (delimited_) f.AddPosition(r.no, r.name, r.type, 0, 0);
    else f.AddPosition(i, r.name, r.type, r.pos, r.len);
  }
  f.SetFixedPositions(!delimited_);
  f.SetOem(dos);
  // The boxes take effect on the run directly, not only through a template
  // that was opened.
  const QString sep = fieldSep.isEmpty() ? QStringLiteral(",") : fieldSep.left(1);
  f.SetFieldWrap(QString(), sep);
  if (delimited_) f.AddSeparator(sep);
  // A quote box holding only blanks means no quotes. One character quotes both sides; two give the
  // opening and closing quote, so «» yields « and ».
  const QString q = strSep.trimmed().isEmpty() ? QString() : strSep.left(2);
  if (q.isEmpty()) {
    f.SetStringQuotes(QString(), QString());
  } else {
    const QString o = q.left(1), c = q.size() > 1 ? q.mid(1, 1) : q.left(1);
    // Separator and quote are registered for splitting only in the delimited layout. Both layouts
    // still get the write-side wrap and the string quotes.
    if (delimited_) f.AddQuote(o, c);
    f.SetStringQuotes(o, c);
  }
  f.SetDateSeparator(dateSep.isEmpty() ? QLatin1Char('/') : dateSep[0]);
}

bool TTemplateEditor::Open(const QString& path, TTemplateTextFile& f) {
  if (!f.ReadTemplate(path)) return false;
  rows_.clear();
  delimited_ = f.Delimited();
  for (const auto& p : f.Positions()) rows_ << TTemplateRow{p.name.left(25), p.index, p.type, p.start, p.width};
  fieldSep = f.WriteSuffix().isEmpty() ? QStringLiteral(",") : f.WriteSuffix();
  // Two different quotes are kept as two characters, the form Fill splits again; equal quotes are
  // kept as one.
  strSep = f.StringQuoteOpen() == f.StringQuoteClose() ? f.StringQuoteOpen() : f.StringQuoteOpen() + f.StringQuoteClose();
  dateSep = QString(f.DateSeparator());
  dos = f.Oem();
  changed = false;
  return true;
}

bool TTemplateEditor::Save(const QString& path, TTemplateTextFile& f) {
  Fill(f);
  if (!f.WriteTemplate(path)) return false;
  changed = false;
  return true;
}

bool TTemplateEditor::WantsStages() const {
  for (const auto& r : rows_)
    if (Text::Upper(r.name).contains(QLatin1String("STAGE"))) return true;
  return false;
}

bool TTemplateEditor::WantsDues() const {
  for (const auto& r : rows_)
    if (Text::Upper(r.name).contains(QLatin1String("PERSDUE"))) return true;
  return false;
}
