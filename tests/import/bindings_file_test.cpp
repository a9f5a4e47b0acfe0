// The bindings file: written, read back, and read as other programs leave it.
#include <gtest/gtest.h>

#include <QBuffer>

#include "import/fields_paar.h"
#include "support/qt_printers.h"

namespace {

// Reads from a QBuffer over a copy of the text; the line number Read reports is dropped, and the
// error code is passed back only when asked for.
QList<TBindingLine> ReadText(const QByteArray& text, int* error = nullptr) {
  QByteArray b = text;
  QBuffer buf(&b);
  buf.open(QIODevice::ReadOnly);
  QList<TBindingLine> lines;
  int e = 0, line = 0;
  BindingsFile::Read(&buf, lines, e, line);
  if (error) *error = e;
  return lines;
}

TEST(BindingsFile, WritesOneLinePerBindingAndReadsThemBack) {
  TFieldsPaar one;
  one.source = "SNILS";
  one.dest = "PFNUM";
  TFieldsPaar many;
  many.calcName = "Calc_42";
  many.separator = QLatin1Char(';');
  many.source = "ADDR";
  many.destNames = QStringList{"COUNTRY", "CITY", "STREET"};
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  int error = -1;
  // Two bindings: a one-to-one pair and a calculated split of ADDR into three targets with
  // separator ";".
  ASSERT_TRUE(BindingsFile::Write(&buf, {one, many}, error));
  EXPECT_EQ(error, 0);
  // A one-to-one line ends with a comma.
  EXPECT_EQ(out, QByteArray("1,SNILS,PFNUM,0,\r\n2,ADDR,Calc_42,3,\";\",COUNTRY,CITY,STREET\r\n"));

  // Reading the written bytes must give back the source, targets, count, calculation name and
  // separator of each line.
  const QList<TBindingLine> back = ReadText(out);
  ASSERT_EQ(back.size(), 2);
  EXPECT_EQ(back[0].source, "SNILS");
  EXPECT_EQ(back[0].dest, "PFNUM");
  EXPECT_EQ(back[0].count, 0);
  EXPECT_EQ(back[1].calcName, "Calc_42");
  EXPECT_EQ(back[1].separator, QLatin1Char(';'));
  EXPECT_EQ(back[1].dests, (QStringList{"COUNTRY", "CITY", "STREET"}));
}

struct TReadCase {
  const char* what;
  const char* text;
  int lines;
  int lastCount;
  const char* lastSeparator;
};

class BindingsRead : public ::testing::TestWithParam<TReadCase> {};

// Every case must read with error 0; only the last line's count and separator are checked, the
// expected separator being the first character of lastSeparator.
TEST_P(BindingsRead, ReadsWhatOtherFilesHold) {
  const TReadCase& c = GetParam();
  int error = -1;
  const QList<TBindingLine> lines = ReadText(c.text, &error);
  EXPECT_EQ(error, 0) << c.what;
  ASSERT_EQ(lines.size(), c.lines) << c.what;
  EXPECT_EQ(lines.last().count, c.lastCount) << c.what;
  EXPECT_EQ(lines.last().separator, QString::fromUtf8(c.lastSeparator)[0]) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BindingsRead,
    ::testing::Values(TReadCase{"last line without CR LF", "1,A,B,0,\r\n2,C,Calc_1,2,\"-\",X,Y", 2, 2, "-"},
                      TReadCase{"a comma as separator stays in its quotes", "1,C,Calc_1,2,\",\",X,Y\r\n", 1, 2, ","},
                      TReadCase{"an empty separator means a comma", "1,C,Calc_1,2,,X,Y\r\n", 1, 2, ","},
                      TReadCase{"a count that is no number is one to one", "1,C,D,Z,\r\n", 1, 0, ","},
                      TReadCase{"a count beyond the line's fields is cut", "1,C,Calc_1,500,\";\",X\r\n", 1,
                                BindingsFile::kMaxParts, ";"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Reading by path from a folder that does not exist returns false with error code 15.
TEST(BindingsFile, AFileThatCannotBeOpenedSaysSo) {
  QList<TBindingLine> lines;
  int error = 0, line = 0;
  EXPECT_FALSE(BindingsFile::Read(QStringLiteral("/nonexistent/x.txt"), lines, error, line));
  EXPECT_EQ(error, 15);
}

}  // namespace
