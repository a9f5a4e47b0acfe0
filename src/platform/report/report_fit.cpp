/*
 * Measures texts against their item boxes on a fixed 600 dpi one-pixel image, so the fit does not
 * depend on the printing device. TReportFitter builds each item's font from the template and the
 * settings and caches font metrics by font key. It caches fits in each prepared item, stamped with
 * fontKey_, and once per constant template item. Overflows runs one fitter over every page and
 * lists text that does not fit even wrapped at the least size, and cells whose characters
 * outnumber their boxes.
 */
#include "platform/report/report_fit.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>

namespace {

constexpr double kReferenceDpi = 600;
// 600 / 25.4 is about 23.6 dots per millimetre, turning box sizes in millimetres into the
// reference image's units.
constexpr double kDotsPerMm = kReferenceDpi / 25.4;
// A little air inside boxes so that text never touches a border (the
// painter leaves the same).
constexpr double kPadMm = 0.6;
// Line heights carry the font's leading: a hair more than the box is
// still inside its borders.
constexpr double kHeightSlackMm = 0.3;

const QImage& Reference() {
  static const QImage image = [] {
    QImage i(1, 1, QImage::Format_Mono);
    // About 23622 dots per metre; metrics built on this image measure in its dots.
    i.setDotsPerMeterX(qRound(kReferenceDpi / 0.0254));
    i.setDotsPerMeterY(qRound(kReferenceDpi / 0.0254));
    return i;
  }();
  return image;
}

}  // namespace

TReportFitter::TReportFitter(const TReportPaintOptions& options) : sizeDelta_(options.sizeDelta) {
  const QString family = options.fontFamily.trimmed();
  // An unknown or blank family leaves family_ empty, and BaseFont then takes the template's
  // family.
  if (!family.isEmpty() && QFontDatabase::hasFamily(family)) family_ = family;
  // The OR with 1 keeps the key nonzero, since a fitBy of 0 means not measured yet.
  fontKey_ = (qHash(family_) ^ quint32(sizeDelta_ * 2654435761u)) | 1u;
}

const TTextFit& TReportFitter::Fit(const TReportTemplate& r, const TPreparedItem& it) {
  if (it.fitBy == fontKey_) return it.fit;
  // A constant's text is the same on every page, so it is measured once per template item for this
  // fitter.
  if (it.item->constant) {
    auto known = constantFits_.find(it.item);
    if (known == constantFits_.end()) known = constantFits_.insert(it.item, Fit(r, *it.item, it.text));
    it.fit = *known;
  } else {
    it.fit = Fit(r, *it.item, it.text);
  }
  it.fitBy = fontKey_;
  return it.fit;
}

TReportFitter::~TReportFitter() = default;

QFont TReportFitter::BaseFont(const TReportTemplate& r, const TReportItem& item) const {
  QFont f(family_.isEmpty() ? r.fontFamily : family_);
  // An item without its own size takes the template's; 10 points with a change of -7 gives 3,
  // raised to 4.
  f.setPointSizeF(std::max(4.0, (item.fontSize > 0 ? item.fontSize : r.fontSize) + sizeDelta_));
  f.setBold(item.bold);
  f.setItalic(item.italic);
  f.setUnderline(item.underline);
  return f;
}

const QFontMetricsF& TReportFitter::Metrics(const QFont& font) {
  const QString key = font.key();
  auto it = metrics_.find(key);
  if (it == metrics_.end())
    it = metrics_.insert(key, std::make_shared<QFontMetricsF>(font, const_cast<QImage*>(&Reference())));
  return **it;
}

TTextFit TReportFitter::Fit(const TReportTemplate& r, const TReportItem& item, const QString& text) {
  QFont font = BaseFont(r, item);
  const double base = font.pointSizeF();
  // An item of 5 points has a least size of 5 and tries that size alone.
  const double least = std::min(base, kLeastSize);
  // A 40 mm box gives (40 - 1.2) * 23.6, about 916 dots.
  const double width = (item.w - 2 * kPadMm) * kDotsPerMm;
  const double height = (item.h + kHeightSlackMm) * kDotsPerMm;
  if (text.isEmpty()) return {base, item.wrap, false, true};
  const QStringList lines = text.split(QLatin1Char('\n'));
  auto oneLine = [&](const QFontMetricsF& m) {
    double widest = 0;
    for (const QString& l : lines) widest = std::max(widest, m.horizontalAdvance(l));
    return widest <= width && m.height() * double(lines.size()) <= height;
  };
  auto wrapped = [&](const QFontMetricsF& m, int how) {
    const QRectF b = m.boundingRect(QRectF(0, 0, width, 1e6), how | (item.align & Qt::AlignHorizontal_Mask), text);
    // Half a dot of width is allowed for rounding in the bounding box.
    return b.width() <= width + 0.5 && b.height() <= height;
  };
  // The sizes tried: the item's own, then a tenth smaller each step, the
  // least size last.
  std::vector<double> sizes;
  // From 10 points: 10, 9, 8.1, 7.29, 6.56, then 6.
  for (double s = base; s > least; s *= 0.9) sizes.push_back(s);
  sizes.push_back(least);
  // Items without wrap first try every size on one line; wrapping items go straight to word wrap.
  if (!item.wrap)
    for (double s : sizes) {
      font.setPointSizeF(s);
      if (oneLine(Metrics(font))) return {s, false, false, true};
    }
  for (double s : sizes) {
    font.setPointSizeF(s);
    if (wrapped(Metrics(font), Qt::TextWordWrap)) return {s, true, false, true};
  }
  font.setPointSizeF(least);
  if (wrapped(Metrics(font), Qt::TextWordWrap | Qt::TextWrapAnywhere)) return {least, true, true, true};
  // Breaking inside words at the least size failed too: the value is printed past its box and
  // counted as an overflow.
  return {least, true, true, false};
}

QString TReportFitter::CellChars(const TReportItem& item, const QString& text) {
  // With separators in the mask only the value's letters and digits go
  // into the boxes: "123-456-789 01" fills "###-###-### ##".
  if (item.mask.isEmpty() || item.mask.count(QLatin1Char('#')) == item.mask.size()) return text;
  QString chars;
  for (QChar c : text)
    if (c.isLetterOrNumber()) chars += c;
  return chars;
}

int TReportFitter::CellCount(const TReportItem& item) {
  // Without a mask the item's count of boxes applies; with one, one box per '#'.
  return item.mask.isEmpty() ? item.count : int(item.mask.count(QLatin1Char('#')));
}

QStringList ReportFit::Overflows(const TPreparedReport& report, const TReportPaintOptions& options) {
  TReportFitter fitter(options);
  QStringList out;
  for (int i = 0; i < report.PageCount(); ++i) {
    const TPreparedPage& page = report.Page(i);
    for (const TPreparedItem& it : page.items) {
      const TReportItem& item = *it.item;
      bool fits = true;
      // An empty text always fits; cells compare their characters with their boxes instead of
      // measuring.
      if (item.kind == TReportItem::Text && !it.text.isEmpty())
        fits = fitter.Fit(*page.report, it).fits;
      else if (item.kind == TReportItem::Cells)
        fits = TReportFitter::CellChars(item, it.text).size() <= TReportFitter::CellCount(item);
      if (!fits)
        out << QStringLiteral("Лист %1: не помещается в поле формы: %2").arg(i + 1).arg(it.text.simplified());
    }
  }
  return out;
}
