/*
 * Turns template bytes into a TReportTemplate and rejects anything it does not know, so a fault
 * shows at load time with a line number instead of as a wrongly drawn form. Load reads the file
 * with a size cap and hands the bytes to Parse. Parse re-encodes a windows-1251 file to UTF-8,
 * then TLoader walks the XML tree once: Report reads the page and its bands, Band reads each
 * band's items, and Item reads each element's attributes and text. Every check throws
 * TTemplateFault, which carries the line, and Parse turns it into a TKvError naming the file and
 * that line.
 */
#include "platform/report/report_template.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstring>
#include <pugixml.hpp>

#include "platform/error.h"
#include "platform/text.h"

namespace {

// A template error: the message names the file and the line.
struct TTemplateFault {
  // 1-based and counted in the bytes the loader parsed; re-encoding from windows-1251 keeps every
  // newline, so it matches the line in the file.
  int line;
  QString what;
};

// Holds references to the bytes and to the template it fills, so it must not outlive either; Parse
// builds it, runs it and drops it within one statement, which keeps the temporary UTF-8 bytes
// alive throughout.
class TLoader {
public:
  TLoader(const QByteArray& bytes, TReportTemplate& out) : bytes_(bytes), out_(out) {}

  void Run() {
    pugi::xml_document doc;
    const pugi::xml_parse_result r =
        doc.load_buffer(bytes_.constData(), size_t(bytes_.size()), pugi::parse_default, pugi::encoding_utf8);
    // A parse error gives only a byte offset, which is turned into a line here.
    if (!r) throw TTemplateFault{LineAt(r.offset), QString::fromUtf8(r.description())};
    pugi::xml_node root;
    // Non-element nodes at top level are skipped; a second element is an error, so a file holds
    // exactly one report.
    for (pugi::xml_node n : doc.children()) {
      if (n.type() != pugi::node_element) continue;
      if (root) throw TTemplateFault{Line(n), QStringLiteral("лишний элемент <%1>").arg(Name(n))};
      root = n;
    }
    if (!root || Name(root) != "report")
      throw TTemplateFault{root ? Line(root) : 1, QStringLiteral("ожидался элемент <report>")};
    Report(root);
  }

private:
  int LineAt(ptrdiff_t offset) const {
    const qsizetype end = std::min<qsizetype>(qsizetype(std::max<ptrdiff_t>(offset, 0)), bytes_.size());
    int line = 1;
    for (qsizetype i = 0; i < end; ++i)
      if (bytes_[i] == '\n') ++line;
    return line;
  }
  int Line(pugi::xml_node n) const { return LineAt(n.offset_debug()); }
  static QString Name(pugi::xml_node n) { return QString::fromUtf8(n.name()); }

  [[noreturn]] void Fail(pugi::xml_node n, const QString& what) const { throw TTemplateFault{Line(n), what}; }

  // Every attribute must be one the element knows: a misspelt one would
  // otherwise be silently ignored and the form drawn wrong.
  void CheckAttributes(pugi::xml_node n, std::initializer_list<const char*> known) const {
    for (pugi::xml_attribute a : n.attributes()) {
      bool ok = false;
      for (const char* k : known) ok = ok || std::strcmp(k, a.name()) == 0;
      if (!ok) Fail(n, QStringLiteral("неизвестный атрибут %1 у <%2>").arg(QString::fromUtf8(a.name()), Name(n)));
    }
  }

  QString Text(pugi::xml_node n, const char* attr, const QString& def = QString()) const {
    pugi::xml_attribute a = n.attribute(attr);
    return a ? QString::fromUtf8(a.value()) : def;
  }

  // An absent attribute returns def unchecked, so a default outside min..max (size's 0 below)
  // passes through and means "not set". A present value is trimmed; a non-number, infinity, NaN or
  // an out-of-range value fails: min-rows="-1" is rejected.
  double Number(pugi::xml_node n, const char* attr, double def, double min, double max) const {
    pugi::xml_attribute a = n.attribute(attr);
    if (!a) return def;
    bool ok = false;
    const double v = QString::fromUtf8(a.value()).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < min || v > max)
      Fail(n, QStringLiteral("атрибут %1 должен быть числом от %2 до %3, а не \"%4\"")
                  .arg(QString::fromUtf8(attr)).arg(min).arg(max).arg(QString::fromUtf8(a.value())));
    return v;
  }

  // The default 0 is never returned, since a missing attribute fails first.
  double Required(pugi::xml_node n, const char* attr, double min, double max) const {
    if (!n.attribute(attr)) Fail(n, QStringLiteral("нет атрибута %1 у <%2>").arg(QString::fromUtf8(attr), Name(n)));
    return Number(n, attr, 0, min, max);
  }

  // Absent means no; anything but exactly "yes" or "no", "Yes" included, fails.
  bool Flag(pugi::xml_node n, const char* attr) const {
    const QString v = Text(n, attr, QStringLiteral("no"));
    if (v == "yes") return true;
    if (v == "no") return false;
    Fail(n, QStringLiteral("атрибут %1 должен быть yes или no").arg(QString::fromUtf8(attr)));
  }

  void Report(pugi::xml_node n) {
    CheckAttributes(n, {"name", "title", "page", "orientation", "margin", "margin-left", "margin-top",
                        "margin-right", "margin-bottom", "font", "size"});
    out_.name = Text(n, "name");
    out_.title = Text(n, "title");
    // Sizes are in millimetres, portrait; an absent page is A4.
    const QString page = Text(n, "page", QStringLiteral("A4"));
    double w = 210, h = 297;
    if (page == "A5") w = 148, h = 210;
    else if (page == "A3") w = 297, h = 420;
    else if (page != "A4") Fail(n, QStringLiteral("неизвестный формат листа %1").arg(page));
    const QString orientation = Text(n, "orientation", QStringLiteral("portrait"));
    // Landscape swaps width and height: A4 landscape is 297 wide by 210 high.
    if (orientation == "landscape") {
      out_.orientation = TReportOrientation::Landscape;
      std::swap(w, h);
    } else if (orientation != "portrait") {
      Fail(n, QStringLiteral("ориентация листа должна быть portrait или landscape"));
    }
    out_.pageWidth = w;
    out_.pageHeight = h;
    // margin is the default for each side, and each side may override it: margin="5"
    // margin-left="20" gives 20 on the left and 5 on the other sides.
    const double margin = Number(n, "margin", 10, 0, 100);
    out_.marginLeft = Number(n, "margin-left", margin, 0, 100);
    out_.marginTop = Number(n, "margin-top", margin, 0, 100);
    out_.marginRight = Number(n, "margin-right", margin, 0, 100);
    out_.marginBottom = Number(n, "margin-bottom", margin, 0, 100);
    // Each side may be up to 100, but together they must leave a positive width and height: A5
    // landscape is 148 high, so a top and a bottom of 74 each fail.
    if (out_.marginLeft + out_.marginRight >= w || out_.marginTop + out_.marginBottom >= h)
      Fail(n, QStringLiteral("поля не оставляют места на листе"));
    // An absent font keeps the family the template was constructed with.
    out_.fontFamily = Text(n, "font", out_.fontFamily);
    out_.fontSize = Number(n, "size", 9, 1, 72);
    for (pugi::xml_node c : n.children()) {
      // Whitespace between bands is allowed and other non-element nodes are skipped; only
      // non-blank text fails.
      if (c.type() != pugi::node_element) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
          if (!QString::fromUtf8(c.value()).trimmed().isEmpty()) Fail(c, QStringLiteral("текст вне полосы"));
        }
        continue;
      }
      if (Name(c) != "band") Fail(c, QStringLiteral("ожидалась полоса <band>, а не <%1>").arg(Name(c)));
      out_.bands.push_back(Band(c));
    }
  }

  TReportBand Band(pugi::xml_node n) {
    CheckAttributes(n, {"type", "height", "dataset", "min-rows", "new-page"});
    TReportBand b;
    b.line = Line(n);
    const QString type = Text(n, "type");
    if (type == "title") b.kind = TReportBand::Title;
    else if (type == "header") b.kind = TReportBand::Header;
    else if (type == "data") b.kind = TReportBand::Data;
    else if (type == "summary") b.kind = TReportBand::Summary;
    else if (type == "footer") b.kind = TReportBand::Footer;
    else Fail(n, QStringLiteral("тип полосы должен быть title, header, data, summary или footer"));
    // The height is required and may be 0.
    b.height = Required(n, "height", 0, 1000);
    // A dataset made only of spaces becomes empty, which the checks below treat as a blank name.
    b.dataSet = Text(n, "dataset").trimmed();
    b.minRows = int(Number(n, "min-rows", 0, 0, 1000));
    b.newPage = Flag(n, "new-page");
    // A header or a summary may name a data set: the section's column
    // captions and its totals (see the preparer).
    const bool sectionBand = b.kind == TReportBand::Header || b.kind == TReportBand::Summary;
    // The checks look at whether an attribute is present, not at its value: min-rows="0" on a
    // header still fails.
    if (b.kind != TReportBand::Data && (n.attribute("min-rows") || (n.attribute("dataset") && !sectionBand)))
      Fail(n, QStringLiteral("набор данных бывает только у полос data, header и summary"));
    // A header or summary that writes dataset must give it a name.
    if (sectionBand && n.attribute("dataset") && b.dataSet.isEmpty())
      Fail(n, QStringLiteral("пустое имя набора данных (dataset)"));
    // A data band needs a data set or a row count; either one alone is enough.
    if (b.kind == TReportBand::Data && b.dataSet.isEmpty() && b.minRows == 0)
      Fail(n, QStringLiteral("у полосы data нет ни набора данных (dataset), ни строк (min-rows)"));
    for (pugi::xml_node c : n.children()) {
      if (c.type() != pugi::node_element) {
        if ((c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) &&
            !QString::fromUtf8(c.value()).trimmed().isEmpty())
          Fail(c, QStringLiteral("текст вне элемента <text>"));
        continue;
      }
      b.items.push_back(Item(c));
    }
    return b;
  }

  TReportItem Item(pugi::xml_node n) {
    TReportItem it;
    it.line = Line(n);
    const QString kind = Name(n);
    if (kind == "text") {
      CheckAttributes(n, {"x", "y", "w", "h", "size", "bold", "italic", "underline", "wrap", "align",
                          "valign", "border", "fill", "width"});
      it.kind = TReportItem::Text;
      Box(n, it);
      TextStyle(n, it);
      it.border = Text(n, "border");
      // "all" is stored as "ltrb"; otherwise the letters are kept as written, in any order and
      // with repeats, and any other character fails.
      if (it.border == "all") it.border = QStringLiteral("ltrb");
      for (QChar c : it.border)
        if (!QStringLiteral("ltrb").contains(c)) Fail(n, QStringLiteral("рамка задаётся буквами l, t, r, b или all"));
      it.fill = Fill(n);
      it.lineWidth = Number(n, "width", 0.2, 0, 5);
      Content(n, it);
    } else if (kind == "cells") {
      CheckAttributes(n, {"x", "y", "w", "h", "size", "bold", "mask", "count", "width"});
      it.kind = TReportItem::Cells;
      it.x = Required(n, "x", 0, 1000);
      it.y = Required(n, "y", 0, 1000);
      // For cells, w is the width of one box, hence the narrower range.
      it.w = Required(n, "w", 0.5, 100);  // one box
      it.h = Required(n, "h", 0.5, 1000);
      // The default 0 lies outside 1..72 and means the report's size.
      it.fontSize = Number(n, "size", 0, 1, 72);
      it.bold = Flag(n, "bold");
      it.lineWidth = Number(n, "width", 0.2, 0, 5);
      it.mask = Text(n, "mask");
      it.count = int(Number(n, "count", 0, 0, 200));
      // Exactly one of mask and count is allowed: both absent or both given fails.
      if (it.mask.isEmpty() == (it.count == 0)) Fail(n, QStringLiteral("у <cells> задаётся mask или count"));
      if (it.mask.size() > 200) Fail(n, QStringLiteral("слишком длинная маска"));
      // Without a count, the boxes are the mask's # signs: "###-###-### ##" gives 11.
      if (it.count == 0) it.count = int(it.mask.count(QLatin1Char('#')));
      // Reached only with a mask that has no #, since an explicit count is at least 1 here.
      if (it.count == 0) Fail(n, QStringLiteral("в маске нет ни одной клетки #"));
      Content(n, it);
    } else if (kind == "frame") {
      CheckAttributes(n, {"x", "y", "w", "h", "width", "dashed", "fill"});
      it.kind = TReportItem::Frame;
      Box(n, it);
      it.lineWidth = Number(n, "width", 0.2, 0, 5);
      it.dashed = Flag(n, "dashed");
      it.fill = Fill(n);
      NoContent(n);
    } else if (kind == "line") {
      CheckAttributes(n, {"x1", "y1", "x2", "y2", "width", "dashed"});
      it.kind = TReportItem::Line;
      it.x = Required(n, "x1", 0, 1000);
      it.y = Required(n, "y1", 0, 1000);
      it.x2 = Required(n, "x2", 0, 1000);
      it.y2 = Required(n, "y2", 0, 1000);
      it.lineWidth = Number(n, "width", 0.2, 0, 5);
      it.dashed = Flag(n, "dashed");
      NoContent(n);
    } else {
      Fail(n, QStringLiteral("неизвестный элемент <%1>").arg(kind));
    }
    return it;
  }

  // Unlike cells, w and h may be 0.
  void Box(pugi::xml_node n, TReportItem& it) const {
    it.x = Required(n, "x", 0, 1000);
    it.y = Required(n, "y", 0, 1000);
    it.w = Required(n, "w", 0, 1000);
    it.h = Required(n, "h", 0, 1000);
  }

  void TextStyle(pugi::xml_node n, TReportItem& it) const {
    it.fontSize = Number(n, "size", 0, 1, 72);
    it.bold = Flag(n, "bold");
    it.italic = Flag(n, "italic");
    it.underline = Flag(n, "underline");
    it.wrap = Flag(n, "wrap");
    // The horizontal flag is set first and the vertical one is OR'd in: align="center"
    // valign="bottom" gives 0x4 | 0x40 = 0x44; absent attributes give left and middle, 0x81.
    const QString align = Text(n, "align", QStringLiteral("left"));
    if (align == "left") it.align = 0x1;
    else if (align == "center") it.align = 0x4;
    else if (align == "right") it.align = 0x2;
    else Fail(n, QStringLiteral("align должен быть left, center или right"));
    const QString valign = Text(n, "valign", QStringLiteral("middle"));
    if (valign == "top") it.align |= 0x20;
    else if (valign == "middle") it.align |= 0x80;
    else if (valign == "bottom") it.align |= 0x40;
    else Fail(n, QStringLiteral("valign должен быть top, middle или bottom"));
  }

  QString Fill(pugi::xml_node n) const {
    const QString fill = Text(n, "fill");
    // A grey level in percent keeps the files free of colour syntax.
    if (fill.isEmpty()) return fill;
    bool ok = false;
    const int level = fill.toInt(&ok);
    // The string is stored as written once it passes the check.
    if (!ok || level < 0 || level > 100) Fail(n, QStringLiteral("fill задаётся серым в процентах, 0..100"));
    return fill;
  }

  void NoContent(pugi::xml_node n) const {
    // Any child node fails, so content inside a frame or line is rejected instead of ignored.
    if (n.first_child()) Fail(n, QStringLiteral("у <%1> не бывает содержимого").arg(Name(n)));
  }

  // The element's text: each line trimmed, blank lines dropped, so that an
  // indented multi-line caption reads as it is laid out in the file.
  void Content(pugi::xml_node n, TReportItem& it) const {
    // Text and CDATA pieces are joined in order; an element inside fails, so markup in a caption
    // is an error.
    QString raw;
    for (pugi::xml_node c : n.children()) {
      if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) raw += QString::fromUtf8(c.value());
      else if (c.type() == pugi::node_element) Fail(c, QStringLiteral("внутри <%1> бывает только текст").arg(Name(n)));
    }
    QStringList lines;
    // Example: "\n    Total:\n\n    [Sum]\n  " becomes "Total:\n[Sum]".
    for (const QString& l : raw.split(QLatin1Char('\n'))) {
      const QString t = l.trimmed();
      if (!t.isEmpty()) lines << t;
    }
    Segments(n, lines.join(QLatin1Char('\n')), it);
  }

  // Doubled brackets are escapes: "[[" gives "[" and "]]" gives "]". A single "[" opens a
  // reference up to the first "]", and a lone "]" stays text. "Total [[rub]]: [Sum:money]" gives
  // the literal "Total [rub]: " and then the value Sum in money format. Pending literal text is
  // flushed before each reference, which keeps the pieces in order.
  void Segments(pugi::xml_node n, const QString& text, TReportItem& it) const {
    QString literal;
    auto flush = [&] {
      if (!literal.isEmpty()) it.segments.push_back({TReportSegment::Literal, literal, TReportFormat::None});
      literal.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar c = text[i];
      if (c == QLatin1Char('[') && i + 1 < text.size() && text[i + 1] == QLatin1Char('[')) {
        literal += c;
        ++i;
        continue;
      }
      if (c == QLatin1Char(']') && i + 1 < text.size() && text[i + 1] == QLatin1Char(']')) {
        literal += c;
        ++i;
        continue;
      }
      if (c != QLatin1Char('[')) {
        literal += c;
        continue;
      }
      // The first ']' ends the reference, so a name cannot contain ']'; if there is none, the text
      // fails.
      const qsizetype close = text.indexOf(QLatin1Char(']'), i + 1);
      if (close < 0) Fail(n, QStringLiteral("незакрытая скобка [ в тексте"));
      const QString ref = text.mid(i + 1, close - i - 1);
      i = close;
      flush();
      it.segments.push_back(Reference(n, ref, it));
    }
    flush();
    // Text with no references stays constant; an empty element leaves no segments at all.
    it.constant = true;
    for (const TReportSegment& s : it.segments)
      if (s.kind != TReportSegment::Literal) it.constant = false;
    if (it.constant && it.segments.size() > 1) {
      QString all;
      for (const TReportSegment& s : it.segments) all += s.text;
      it.segments = {{TReportSegment::Literal, all, TReportFormat::None}};
    }
  }

  // Splits "Name:format" at the first colon and trims both parts, so "[ Sum : money ]" is Sum with
  // money format. A '[' in the name means a nested bracket, which fails.
  TReportSegment Reference(pugi::xml_node n, const QString& ref, TReportItem& it) const {
    TReportSegment s;
    s.kind = TReportSegment::Value;
    const qsizetype colon = ref.indexOf(QLatin1Char(':'));
    s.text = (colon < 0 ? ref : ref.left(colon)).trimmed();
    if (s.text.isEmpty() || s.text.contains(QLatin1Char('[')) || s.text.contains(QLatin1Char('\n')))
      Fail(n, QStringLiteral("пустое или неверное имя значения в [%1]").arg(ref));
    if (colon >= 0) {
      const QString f = ref.mid(colon + 1).trimmed();
      if (f == "money") s.format = TReportFormat::Money;
      else if (f == "rub") s.format = TReportFormat::Roubles;
      else if (f == "date") s.format = TReportFormat::Date;
      else if (f == "snils") s.format = TReportFormat::InsuranceNumber;
      else if (f == "upper") s.format = TReportFormat::Upper;
      else if (f == "nz") s.format = TReportFormat::NonZero;
      else Fail(n, QStringLiteral("неизвестный формат значения %1 в [%2]").arg(f, ref));
    }
    // Names starting with # belong to the engine, and a format given for them is kept. #Pages
    // marks the whole item, because its text can only be finished once the pages are counted.
    if (s.text.startsWith(QLatin1Char('#'))) {
      if (s.text == "#Row") s.kind = TReportSegment::RowNumber;
      else if (s.text == "#Page") s.kind = TReportSegment::PageNumber;
      else if (s.text == "#Pages") s.kind = TReportSegment::PageCount, it.usesPageCount = true;
      else Fail(n, QStringLiteral("неизвестное служебное значение [%1]").arg(ref));
    }
    return s;
  }

  const QByteArray& bytes_;
  TReportTemplate& out_;
};

}  // namespace

namespace {
// Templates are UTF-8; one saved by a Windows editor in cp1251 says so in
// its declaration and is read as such.
QByteArray AsUtf8(const QByteArray& bytes) {
  // Only a declaration at the very first byte is read; a file that starts any other way is passed
  // on unchanged as UTF-8.
  if (!bytes.startsWith("<?xml")) return bytes;
  const qsizetype end = bytes.indexOf("?>");
  if (end < 0) return bytes;
  // Lower-cased, so "Windows-1251" and "UTF-8" match; only the text before the first "?>" is
  // searched.
  const QByteArray decl = bytes.left(end).toLower();
  const qsizetype at = decl.indexOf("encoding");
  if (at < 0) return bytes;
  const QByteArray rest = decl.mid(at + 8);
  QByteArray name;
  // Skips '=', spaces and quotes before the name and stops at the first of them after it: encoding
  // = 'CP1251' gives "cp1251".
  for (char c : rest) {
    if (c == '=' || c == ' ' || c == '"' || c == '\'') {
      if (!name.isEmpty()) break;
      continue;
    }
    name += c;
  }
  if (name == "utf-8" || name == "utf8") return bytes;
  if (name == "windows-1251" || name == "cp1251")
    return Text::FromAnsi(bytes).toUtf8();
  throw TTemplateFault{1, QStringLiteral("кодировка %1 не поддерживается, нужна UTF-8 или windows-1251")
                              .arg(QString::fromLatin1(name))};
}
}  // namespace

std::shared_ptr<const TReportTemplate> TReportTemplate::Parse(const QByteArray& bytes, const QString& file) {
  auto t = std::make_shared<TReportTemplate>();
  t->file = file;
  try {
    TLoader(AsUtf8(bytes), *t).Run();
  } catch (const TTemplateFault& f) {
    // Every TTemplateFault, whether from AsUtf8 or from the loader, becomes one TKvError with the
    // file and the line.
    throw TKvError(QStringLiteral("Ошибка в шаблоне формы %1, строка %2: %3").arg(file).arg(f.line).arg(f.what));
  }
  return t;
}

std::shared_ptr<const TReportTemplate> TReportTemplate::Load(const QString& file) {
  // Only a regular file is read, and only so much of it as a form can need:
  // a device or a pipe given as a template would never end.
  constexpr qint64 kMaxBytes = 16 * 1024 * 1024;
  QFile f(file);
  if (file.isEmpty() || !QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly))
    throw TKvError(QStringLiteral("Не найден шаблон формы:\n") + file);
  // Reading one byte past the limit tells a file of exactly 16 MiB from a larger one without
  // reading the rest.
  const QByteArray bytes = f.read(kMaxBytes + 1);
  if (bytes.size() > kMaxBytes)
    throw TKvError(QStringLiteral("Ошибка в шаблоне формы %1, строка 1: файл больше 16 МБ").arg(file));
  return Parse(bytes, file);
}
