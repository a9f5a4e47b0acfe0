#pragma once
// A printed form's template, loaded from our own XML text format (the
// format is described in resources/reports/README.md). The model is read
// once and then prepared many times: item texts are split into literal
// pieces and value references at load time, so preparing only asks for
// values and copies strings.
#include <QString>
#include <memory>
#include <vector>

enum class TReportOrientation { Portrait, Landscape };

// How a value reference is shown: "[Name:money]".
enum class TReportFormat { None, Money, Roubles, Date, InsuranceNumber, Upper, NonZero };

// One piece of an item's text.
struct TReportSegment {
  enum TKind { Literal, Value, RowNumber, PageNumber, PageCount } kind = Literal;
  QString text;  // the literal, or the value's name as written
  TReportFormat format = TReportFormat::None;
};

struct TReportItem {
  enum TKind { Text, Cells, Frame, Line } kind = Text;
  int line = 0;  // line in the template file, for messages
  // Millimetres from the band's top-left corner (lines: from x,y to x2,y2).
  double x = 0, y = 0, w = 0, h = 0, x2 = 0, y2 = 0;
  std::vector<TReportSegment> segments;
  bool constant = true;        // no value references: the text is segments[0]
  bool usesPageCount = false;  // must be completed once the page count is known
  // Text appearance.
  double fontSize = 0;  // points; 0 = the report's
  bool bold = false, italic = false, wrap = false, underline = false;
  int align = 0;        // Qt::Alignment flags, horizontal and vertical
  QString border;       // any of "ltrb"
  QString fill;         // colour name, empty = none
  double lineWidth = 0.2;  // millimetres
  bool dashed = false;
  // Cells: one character per box. The mask says which positions are boxes
  // ("#") and which are printed separators ("###-###-### ##"); without a
  // mask, `count` boxes of width w.
  QString mask;
  int count = 0;
};

struct TReportBand {
  enum TKind { Title, Header, Data, Summary, Footer } kind = Title;
  int line = 0;
  double height = 0;      // millimetres
  // Data bands: the data set the band repeats over. A header with a data
  // set is that set's section header (printed where it stands and again
  // at the top of every page the section goes on to); a summary with one
  // belongs to that section.
  QString dataSet;
  int minRows = 0;        // data bands: blank rows added up to this count
  bool newPage = false;   // start on a fresh page
  std::vector<TReportItem> items;
};

class TReportTemplate {
public:
  // Reads a template file. Throws TKvError: "Не найден шаблон формы:\n" +
  // file when it cannot be read, and a message with the file name and line
  // when it is malformed.
  static std::shared_ptr<const TReportTemplate> Load(const QString& file);
  // The same from bytes; `file` names the source in messages.
  static std::shared_ptr<const TReportTemplate> Parse(const QByteArray& bytes, const QString& file);

  QString file;   // as given to Load
  QString name;   // the report's name attribute
  QString title;  // a caption for previews
  TReportOrientation orientation = TReportOrientation::Portrait;
  double pageWidth = 210, pageHeight = 297;  // millimetres, after orientation
  double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
  QString fontFamily = QStringLiteral("DejaVu Sans");
  double fontSize = 9;
  std::vector<TReportBand> bands;  // in file order
};

using TReportTemplatePtr = std::shared_ptr<const TReportTemplate>;
