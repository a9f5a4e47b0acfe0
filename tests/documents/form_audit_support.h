#pragma once
// What the form audits share: awkward texts as long as their fields, a
// PDF's pages read back with poppler's text extraction, and the test that
// a prepared value stands whole on its page.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>

#include "documents/doc_fixture.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report_fit.h"

namespace FormAudit {

// Painting needs a QGuiApplication; one is made for the whole program.
inline void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "test_forms";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);
}

enum class TStyle { Words, OneWord, Markup };

inline const char* const kWords[] = {"ЩЕРБАКОВА-ЁЛКИНА", "КОНСТАНТИНОПОЛЬСКАЯ", "ИМЕНИ", "ЛЕНИНА", "ПРОСПЕКТ",
                                     "ЗАПАДНО-СИБИРСКИЙ", "ОБЪЕДИНЁННЫЙ", "ВОЕННОСЛУЖАЩЕГО", "ЖУ", "Й"};

// A text exactly `width` characters long, different for every field (its
// first letters name it) so that one field's value is never found in
// another's place.
inline QString Filler(const QString& field, int width, TStyle style) {
  QString s;
  int n = int(qHash(field) % 7);
  switch (style) {
    case TStyle::Words:
      s = field.left(3) + QLatin1Char(' ');
      while (s.size() < width) s += U(kWords[n++ % 10]) + QLatin1Char(' ');
      break;
    case TStyle::OneWord:
      s = field.left(3);
      while (s.size() < width) s += U(kWords[n++ % 10]).remove('-');
      break;
    case TStyle::Markup:
      s = field.left(3) + U(" [FAM] <b>&amp; \"кавычки\" ]] [[ [#Row] ");
      while (s.size() < width) s += U(kWords[n++ % 10]) + QLatin1Char(' ');
      break;
  }
  s = s.left(width).trimmed();
  return s;
}

// Every character field of the current row filled to its width, but for
// the fields that hold codes the documents read (kept as given).
inline void FillText(TDbTable& t, TStyle style, const QStringList& keep) {
  t.Edit();
  for (int i = 0; i < t.FieldCount(); ++i) {
    const auto& def = t.Field(i);
    if (def.type != Dbf::TFieldType::Char || keep.contains(def.name, Qt::CaseInsensitive)) continue;
    t.SetString(def.name, Filler(def.name, def.width, style));
  }
  t.Post();
}

inline QString NoSpace(QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s"))); }

// Each page's text as poppler reads it, whitespace taken out (a value may
// wrap within its box).
inline QStringList PdfPages(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                        QStringLiteral("-")});
  EXPECT_TRUE(p.waitForFinished(60000));
  QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
  for (QString& page : pages) page = NoSpace(page);
  return pages;
}

// Boxes of characters print their separators between the boxes: only the
// letters and digits are compared.
inline QString LettersAndDigits(const QString& s) {
  QString out;
  for (QChar c : s)
    if (c.isLetterOrNumber()) out += c;
  return out;
}

inline bool PageShows(const QString& page, const TPreparedItem& it) {
  if (it.item->kind == TReportItem::Cells)
    return LettersAndDigits(page).contains(LettersAndDigits(TReportFitter::CellChars(*it.item, it.text)));
  return page.contains(NoSpace(it.text));
}

inline bool ShowsValue(const TPreparedItem& it) {
  for (const auto& seg : it.item->segments)
    if (seg.kind == TReportSegment::Value) return true;
  return false;
}

// Every value of every prepared page stands whole on its own page of the
// PDF's text, and none is past its box.
inline void ExpectEveryValueWhole(const TPreparedReport& pages, const QStringList& read, const char* what) {
  ASSERT_GE(read.size(), pages.PageCount());
  for (int i = 0; i < pages.PageCount(); ++i)
    for (const TPreparedItem& it : pages.Page(i).items) {
      if (it.item->kind != TReportItem::Text && it.item->kind != TReportItem::Cells) continue;
      if (!ShowsValue(it) || it.text.trimmed().isEmpty()) continue;
      EXPECT_TRUE(PageShows(read[i], it))
          << what << " page " << i + 1 << " line " << it.item->line << ": " << it.text.toStdString();
    }
  const QStringList overflows = ReportFit::Overflows(pages);
  EXPECT_TRUE(overflows.isEmpty()) << what << "\n" << overflows.join('\n').toStdString();
}

// The texts of one page that the template asks by a single value name
// ("[FAM]", "[SUM:money]"), by that name upper-cased; the rows of a data
// band apart, each under the band's top.
struct TPageValues {
  int page = 0;
  double top = 0;
  QHash<QString, QString> values;
};

inline QString SingleValueName(const TReportItem& item) {
  if (item.segments.size() != 1 || item.segments.front().kind != TReportSegment::Value) return {};
  return item.segments.front().text.toUpper();
}

// Rows of the pages of report `name`: values grouped by page and band top.
inline std::vector<TPageValues> ValueRows(const TPreparedReport& pages, const QString& name) {
  std::vector<TPageValues> out;
  for (int i = 0; i < pages.PageCount(); ++i) {
    if (pages.Page(i).report->name != name) continue;
    for (const TPreparedItem& it : pages.Page(i).items) {
      const QString value = SingleValueName(*it.item);
      if (value.isEmpty()) continue;
      if (out.empty() || out.back().page != i || out.back().top != it.top) out.push_back({i, it.top, {}});
      out.back().values.insert(value, it.text);
    }
  }
  return out;
}

}  // namespace FormAudit
