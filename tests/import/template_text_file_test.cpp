// The template file and the data lines it describes.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QMap>

#include "import/template_text_file.h"
#include "platform/text.h"
#include "support/qt_printers.h"

namespace {

// Template and data text in these tests are Cp1251 bytes before they are read.
QByteArray Ansi(const QString& s) { return Text::Encode(s, Text::TCodePage::Cp1251); }

// Records what a read line hands on and serves values for writing.
// Trimming on, as the importer has it.
class TProbe : public TTemplateTextFile {
public:
  // Trimming is switched on in both directions before any template or data is read, so every case
  // below sees trimmed values.
  TProbe() {
    SetTrimOnRead(true);
    SetTrimOnWrite(true);
  }
  // Last value StoreValue received for each field name; a later line overwrites an earlier one.
  QMap<QString, TTemplateValue> stored;
  // Values FetchValue hands to the writer. A name missing here makes FetchValue return false, and
  // the export test shows such a field written empty.
  QMap<QString, TTemplateValue> served;
  // The buffer lives only for this call, which is enough because ReadTemplate consumes the device
  // before returning.
  bool ReadTpl(const QString& text) {
    QByteArray bytes = Ansi(text);
    QBuffer b(&bytes);
    b.open(QIODevice::ReadOnly);
    return ReadTemplate(&b);
  }
  // data_ and buf_ are members, not locals, because ReadDataLine reads from the opened device
  // after this returns. The false argument opens the device for reading.
  bool ReadData(const QByteArray& bytes) {
    data_ = bytes;
    buf_.setBuffer(&data_);
    buf_.open(QIODevice::ReadOnly);
    return OpenDevice(&buf_, false);
  }
  QByteArray Written() const { return out_; }
  // out_ is cleared so Written shows only this run. The tests call Close before inspecting
  // Written.
  bool StartWriting() {
    out_.clear();
    wbuf_.setBuffer(&out_);
    wbuf_.open(QIODevice::WriteOnly);
    return OpenDevice(&wbuf_, true);
  }
  // Writes the current template into a fresh byte array and fails the running test if
  // WriteTemplate refuses.
  QByteArray TemplateText() {
    QByteArray t;
    QBuffer b(&t);
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(WriteTemplate(&b));
    return t;
  }

protected:
  // Keyed by name only; the int arguments are ignored. Returning true means storing never fails a
  // line, so a failure seen in the tests comes from parsing.
  bool StoreValue(const QString& name, int, const TTemplateValue& v, int) override {
    stored[name] = v;
    return true;
  }
  // A false return marks a field that has no value to write.
  bool FetchValue(const QString& name, int, TTemplateValue& v, int) override {
    if (!served.contains(name)) return false;
    v = served[name];
    return true;
  }

private:
  QByteArray data_, out_;
  QBuffer buf_, wbuf_;
};

// birth is packed as yyyymmdd, so 05.03.1980 is 19800305. kopecks is the amount times 100, so
// 1234.50 is 123450.
struct TReadCase {
  const char* what;
  const char* tpl;
  const char* line;
  const char* fam;    // expected FAM text
  qint32 birth;       // expected packed BIRTHDAY
  qint64 kopecks;     // expected PersDue.INSURPART
};

class TemplateRead : public ::testing::TestWithParam<TReadCase> {};

// Each case reads its template, then one data line, and checks the three values handed to
// StoreValue.
TEST_P(TemplateRead, ReadsTheDataLineTheTemplateDescribes) {
  const TReadCase& c = GetParam();
  TProbe p;
  ASSERT_TRUE(p.ReadTpl(QString::fromUtf8(c.tpl))) << c.what << " error " << p.ErrorCode();
  ASSERT_TRUE(p.ReadData(Ansi(QString::fromUtf8(c.line))));
  ASSERT_TRUE(p.ReadDataLine()) << c.what << " error " << p.ErrorCode();
  EXPECT_EQ(p.stored["FAM"].text, QString::fromUtf8(c.fam)) << c.what;
  EXPECT_EQ(p.stored["BIRTHDAY"].date, c.birth) << c.what;
  EXPECT_EQ(p.stored["PERSDUE.INSURPART"].kopecks, c.kopecks) << c.what;
}

// A quoted field keeps a separator inside it ("ИВАНОВ; МЛ"), and directives are read regardless of
// case. Slash dates are day first, so "01/02/1975" gives 19750201, and -5.5 gives -550.
// #STR_SEP2=<,> sets different open and close quotes. In fixed layout the name is trimmed from its
// 10 columns. A field past the end of a short line reads empty: the date comes back as 18991230
// and the sum as 0.
INSTANTIATE_TEST_SUITE_P(
    Layouts, TemplateRead,
    ::testing::Values(
        TReadCase{"semicolons, default quotes, dots in dates",
                  "#USE_SEP\r\n#FLD_SEP=;\r\n#STR_SEP=\r\n#DATE_SEP=.\r\nFAM,0,#STR\r\nBIRTHDAY,2,#DATE\r\n"
                  "PersDue.INSURPART,1,#REAL\r\n",
                  "\"ИВАНОВ; МЛ\";1234.50;\"05.03.1980\"\r\n", "ИВАНОВ; МЛ", 19800305, 123450},
        TReadCase{"a comma after #FLD_SEP= reads as a comma",
                  "#use_sep\r\n#FLD_SEP=,\r\nFAM,0,#STR\r\nBIRTHDAY,1,#date\r\nPERSDUE.INSURPART,2,#REAL\r\n",
                  "\"ПЕТРОВ, А\",\"01/02/1975\",-5.5\r\n", "ПЕТРОВ, А", 19750201, -550},
        TReadCase{"delimited without #FLD_SEP reads commas",
                  "#USE_SEP\r\nFAM,0,#STR\r\nBIRTHDAY,1,#DATE\r\nPERSDUE.INSURPART,2,#REAL\r\n",
                  "\"СИДОРОВ\",\"31/12/2001\",7\r\n", "СИДОРОВ", 20011231, 700},
        TReadCase{"different quotes on both sides",
                  "#USE_SEP\r\n#STR_SEP2=<,>\r\nFAM,0,#STR\r\nBIRTHDAY,1,#DATE\r\nPERSDUE.INSURPART,2,#REAL\r\n",
                  "<ОРЛОВ, Я>,<02/02/1990>,0.01\r\n", "ОРЛОВ, Я", 19900202, 1},
        TReadCase{"fixed positions, comment and unknown directive skipped",
                  "{ NAME, POS, LEN, TYPE }\r\n#WHATEVER\r\nFAM,0,10,#STR\r\nBIRTHDAY,10,10,#DATE\r\n"
                  "PERSDUE.INSURPART,20,8,#REAL\r\n",
                  "КОЗЛОВ    01/01/1960  100.00\r\n", "КОЗЛОВ", 19600101, 10000},
        TReadCase{"fixed positions: a field beyond a short line stays empty",
                  "FAM,0,10,#STR\r\nBIRTHDAY,10,10,#DATE\r\nPERSDUE.INSURPART,40,8,#REAL\r\n",
                  "ЛИСИН     \r\n", "ЛИСИН", 18991230, 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// #OEM makes Oem() true and reads the data in Cp866. Close separates reading from writing. On
// writing, FAM is quoted and NAME1, having no served value, is written empty after the comma,
// still in Cp866.
TEST(TemplateFile, OemDataIsReadAndWrittenInTheDosCodePage) {
  TProbe p;
  ASSERT_TRUE(p.ReadTpl("#OEM\r\n#USE_SEP\r\nFAM,0,#STR\r\nNAME1,1,#STR\r\n"));
  EXPECT_TRUE(p.Oem());
  ASSERT_TRUE(p.ReadData(Text::Encode(QStringLiteral("\"ЁЖИКОВ\",\"ЯН\"\r\n"), Text::TCodePage::Cp866)));
  ASSERT_TRUE(p.ReadDataLine());
  EXPECT_EQ(p.stored["FAM"].text, QStringLiteral("ЁЖИКОВ"));
  p.Close();
  p.served["FAM"].text = QStringLiteral("ЩУКИН");
  ASSERT_TRUE(p.StartWriting());
  ASSERT_TRUE(p.WriteDataLine());
  p.Close();
  EXPECT_EQ(p.Written(), Text::Encode(QStringLiteral("\"ЩУКИН\",\r\n"), Text::TCodePage::Cp866));
}

// code and line are what ErrorCode and ErrorLine must report; line counts template lines from 1,
// directives included.
struct TBadCase {
  const char* what;
  const char* tpl;
  int code;
  int line;
};

class TemplateRefused : public ::testing::TestWithParam<TBadCase> {};

TEST_P(TemplateRefused, ATemplateLineThatFailsStopsTheReading) {
  const TBadCase& c = GetParam();
  TProbe p;
  EXPECT_FALSE(p.ReadTpl(QString::fromUtf8(c.tpl))) << c.what;
  EXPECT_EQ(p.ErrorCode(), c.code) << c.what;
  EXPECT_EQ(p.ErrorLine(), c.line) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TemplateRefused,
    ::testing::Values(TBadCase{"last line without CR LF", "FAM,0,10,#STR\r\nNAME1,10,10,#STR", 16, 2},
                      TBadCase{"position not a number", "FAM,0,10,#STR\r\nNAME1,X,10,#STR\r\n", 10, 2},
                      TBadCase{"width above 255", "FAM,0,300,#STR\r\n", 10, 1},
                      TBadCase{"start beyond any line", "FAM,99999999,3,#STR\r\n", 10, 1},
                      TBadCase{"negative field number", "#USE_SEP\r\nFAM,-1,#STR\r\n", 10, 2}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A field line read before #USE_SEP keeps its fixed start 5 and width 10, with index 0. The line
// after it takes its number 3 as the index, and the whole template reports delimited.
TEST(TemplateFile, AFieldLineBeforeUseSepStaysAFixedEntry) {
  TProbe p;
  ASSERT_TRUE(p.ReadTpl("FAM,5,10,#STR\r\n#USE_SEP\r\nNAME1,3,#STR\r\n"));
  ASSERT_EQ(p.Positions().size(), 2u);
  EXPECT_EQ(p.Positions()[0].start, 5);
  EXPECT_EQ(p.Positions()[0].width, 10);
  EXPECT_EQ(p.Positions()[0].index, 0);
  EXPECT_EQ(p.Positions()[1].index, 3);
  EXPECT_TRUE(p.Delimited());
}

// The written template repeats the directives in order, then the "{ NAME, NO, TYPE }" header, then
// each row in 30-character columns. When both quotes are the same character, one #STR_SEP line is
// written instead of #STR_SEP2. Reading the written text back gives the same numbers, type, date
// separator and quotes, and WriteSuffix reports the field separator ";".
TEST(TemplateFile, WrittenTemplatesSayTheQuotesAsTheyAre) {
  TProbe p;
  ASSERT_TRUE(p.ReadTpl("#USE_SEP\r\n#FLD_SEP=;\r\n#STR_SEP2=<,>\r\n#DATE_SEP=-\r\nFAM,1,#STR\r\nBIRTHDAY,4,#DATE\r\n"));
  const QString t = Text::Decode(p.TemplateText(), Text::TCodePage::Cp1251);
  EXPECT_TRUE(t.startsWith(QStringLiteral("#USE_SEP\r\n#FLD_SEP=;\r\n#STR_SEP2=<,>\r\n#DATE_SEP=-\r\n{ NAME, NO, TYPE }\r\n")))
      << t.toStdString();
  // Columns padded to 30 characters, the type after its "#".
  EXPECT_TRUE(t.contains(QStringLiteral("FAM").leftJustified(30) + "," + QStringLiteral("1").leftJustified(30) + "," +
                         QStringLiteral("#STR").leftJustified(30) + "\r\n"))
      << t.toStdString();

  TProbe q;
  ASSERT_TRUE(q.ReadTpl("#USE_SEP\r\n#STR_SEP='\r\nFAM,0,#STR\r\n"));
  EXPECT_TRUE(Text::Decode(q.TemplateText(), Text::TCodePage::Cp1251).contains(QStringLiteral("\r\n#STR_SEP='\r\n")));

  // What is written reads back to the same layout.
  TProbe r;
  ASSERT_TRUE(r.ReadTpl(Text::Decode(p.TemplateText(), Text::TCodePage::Cp1251)));
  ASSERT_EQ(r.Positions().size(), 2u);
  EXPECT_EQ(r.Positions()[1].name, QStringLiteral("BIRTHDAY"));
  EXPECT_EQ(r.Positions()[1].index, 4);
  EXPECT_EQ(r.Positions()[1].type, int(kTtDate));
  EXPECT_EQ(r.DateSeparator(), QLatin1Char('-'));
  EXPECT_EQ(r.StringQuoteOpen(), QStringLiteral("<"));
  EXPECT_EQ(r.StringQuoteClose(), QStringLiteral(">"));
  EXPECT_EQ(r.WriteSuffix(), QStringLiteral(";"));
}

// A fixed template writes #OEM and the date separator before the "{ NAME, POS, LEN, TYPE }"
// header, and each row has four padded columns.
TEST(TemplateFile, AFixedTemplateWritesItsDateSeparatorAndPositions) {
  TProbe p;
  ASSERT_TRUE(p.ReadTpl("#OEM\r\n#DATE_SEP=.\r\nFAM,0,20,#STR\r\nBIRTHDAY,20,10,#DATE\r\nX,30,3,#BOGUS\r\n"));
  const QString t = Text::Decode(p.TemplateText(), Text::TCodePage::Cp1251);
  EXPECT_TRUE(t.startsWith(QStringLiteral("#OEM\r\n#DATE_SEP=.\r\n{ NAME, POS, LEN, TYPE }\r\n"))) << t.toStdString();
  // An unknown type is written as a string.
  EXPECT_TRUE(t.contains(QStringLiteral("X").leftJustified(30) + "," + QStringLiteral("30").leftJustified(30) + "," +
                         QStringLiteral("3").leftJustified(30) + "," + QStringLiteral("#STR").leftJustified(30)))
      << t.toStdString();
}

// With numbers 0, 2, 3 and 4 the line has five fields, slot 1 left empty. Double quotes inside
// text become apostrophes, -550 kopecks is written as -5.50, and 20010203 becomes "03/02/2001". On
// the second line the empty date 18991230 is written as "", zero as 0.00, and N, never served,
// stays empty.
TEST(TemplateFile, AnExportLineHasAsManyFieldsAsTheLargestNumberPlusOne) {
  TProbe p;
  ASSERT_TRUE(p.ReadTpl("#USE_SEP\r\nFAM,0,#STR\r\nBIRTHDAY,4,#DATE\r\nPERSDUE.INSURPART,2,#REAL\r\nN,3,#LONG\r\n"));
  p.served["FAM"].text = QStringLiteral("ИВАНОВ \"МЛ\"");
  p.served["BIRTHDAY"].date = 20010203;
  p.served["PERSDUE.INSURPART"].kopecks = -550;
  ASSERT_TRUE(p.StartWriting());
  ASSERT_TRUE(p.WriteDataLine());
  // An empty date is written empty; N has no value.
  p.served["BIRTHDAY"].date = 18991230;
  p.served["PERSDUE.INSURPART"].kopecks = 0;
  ASSERT_TRUE(p.WriteDataLine());
  p.Close();
  EXPECT_EQ(Text::Decode(p.Written(), Text::TCodePage::Cp1251),
            QStringLiteral("\"ИВАНОВ 'МЛ'\",,-5.50,,\"03/02/2001\"\r\n\"ИВАНОВ 'МЛ'\",,0.00,,\"\"\r\n"));
}

// FAM is cut to its width 6 ("КОНСТА"), the unused columns 6 and 7 are blanks, NAME1 is padded to
// 4 ("ЯН  "), and the date starts at 12.
TEST(TemplateFile, AFixedExportLinePadsEachFieldToItsWidth) {
  TProbe p;
  ASSERT_TRUE(p.ReadTpl("FAM,0,6,#STR\r\nNAME1,8,4,#STR\r\nBIRTHDAY,12,10,#DATE\r\n"));
  p.served["FAM"].text = QStringLiteral("КОНСТАНТИНОВ");
  p.served["NAME1"].text = QStringLiteral("ЯН");
  p.served["BIRTHDAY"].date = 19991231;
  ASSERT_TRUE(p.StartWriting());
  ASSERT_TRUE(p.WriteDataLine());
  p.Close();
  EXPECT_EQ(Text::Decode(p.Written(), Text::TCodePage::Cp1251), QStringLiteral("КОНСТА  ЯН  31/12/1999\r\n"));
}

// One data line that should fail, and the error code it should leave.
struct TFieldError {
  const char* what;
  const char* line;
  int code;
};

class TemplateDataErrors : public ::testing::TestWithParam<TFieldError> {};

// The template is always the same (date, long, real, byte); only the data line changes.
TEST_P(TemplateDataErrors, ABadFieldFailsTheLineWithItsCode) {
  const TFieldError& c = GetParam();
  TProbe p;
  ASSERT_TRUE(p.ReadTpl("#USE_SEP\r\nBIRTHDAY,0,#DATE\r\nN,1,#LONG\r\nS,2,#REAL\r\nB,3,#BYTE\r\n"));
  ASSERT_TRUE(p.ReadData(QByteArray(c.line)));
  EXPECT_FALSE(p.ReadDataLine()) << c.what;
  EXPECT_EQ(p.ErrorCode(), c.code) << c.what;
}

// A bad date gives 9, a non-numeric integer 10, a malformed real 104, and a byte of 256 gives 103.
// A last line without CR LF gives 16. These lines are plain ASCII, so they are not passed through
// Ansi.
INSTANTIATE_TEST_SUITE_P(Fields, TemplateDataErrors,
                         ::testing::Values(TFieldError{"date", "\"xx/03/2001\",1,1.00,1\r\n", 9},
                                           TFieldError{"integer", "\"01/03/2001\",1x,1.00,1\r\n", 10},
                                           TFieldError{"real", "\"01/03/2001\",1,1.0.0,1\r\n", 104},
                                           TFieldError{"byte", "\"01/03/2001\",1,1.00,256\r\n", 103},
                                           TFieldError{"no line end", "\"01/03/2001\",1,1.00,1", 16}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
