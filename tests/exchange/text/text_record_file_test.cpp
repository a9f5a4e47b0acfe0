/*
 * Exercises TTextRecordFile through in-memory QBuffer devices and temporary files. TReader and
 * TWriter wrap a byte array in a buffer, apply the comma-and-double-quote configuration and open
 * the file on it. Field1Written writes one field after a "T" tag and returns only that field's
 * bytes. The tests cover typed field formatting and parsing, error codes and their lines,
 * splitting lines into fields, line ends and length limits, buffer boundaries, code page and case,
 * fixed column positions, state errors, error texts and rounding of reals.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include "exchange/text/text_record_file.h"
#include "platform/text.h"

namespace {

// The exchange-file configuration: "," between fields, double quotes that
// protect a comma and enclose strings.
void ConfigureLikePack(TTextRecordFile& f) {
  // The quote pair lets a comma sit inside a field, and string quotes go round each PutStr value.
  // An empty prefix with "," as suffix joins fields as in T,-7, with no comma after the last;
  // FieldWrapAndFixedPositions shows this changes once a prefix is set.
  f.AddSeparator(QStringLiteral(","));
  f.AddQuote(QStringLiteral("\""), QStringLiteral("\""));
  f.SetStringQuotes(QStringLiteral("\""), QStringLiteral("\""));
  f.SetFieldWrap(QString(), QStringLiteral(","));
}

// Reads bytes through a reader configured like a pack file.
class TReader {
public:
  // Members are built in declaration order (file, data_, buf_), so buf_ is created over an already
  // copied data_.
  explicit TReader(const QByteArray& bytes, bool oem = false) : data_(bytes), buf_(&data_) {
    buf_.open(QIODevice::ReadOnly);
    ConfigureLikePack(file);
    file.SetOemConversion(oem);
    // The second argument picks the direction: false reads here, true writes in TWriter.
    EXPECT_TRUE(file.OpenDevice(&buf_, false));
  }
  TTextRecordFile file;

private:
  QByteArray data_;
  QBuffer buf_;
};

// Writes through a writer configured like a pack file; Bytes() closes it.
class TWriter {
public:
  TWriter() : buf_(&data_) {
    buf_.open(QIODevice::WriteOnly);
    ConfigureLikePack(file);
    EXPECT_TRUE(file.OpenDevice(&buf_, true));
  }
  // Close comes first, so every written line is in data_ before it is copied out.
  QByteArray Bytes() {
    file.Close();
    return data_;
  }
  TTextRecordFile file;

private:
  QByteArray data_;
  QBuffer buf_;
};

// Writes tag T and field 1, then drops the two leading bytes and the CR LF: "T,-7\r\n" has size 6,
// and mid(2, 2) gives "-7".
QByteArray Field1Written(const std::function<void(TTextRecordFile&)>& put) {
  TWriter w;
  w.file.PutRaw(0, QStringLiteral("T"));
  put(w.file);
  EXPECT_TRUE(w.file.WriteLine(2)) << w.file.ErrorCode();
  const QByteArray line = w.Bytes();
  EXPECT_TRUE(line.startsWith("T,"));
  EXPECT_TRUE(line.endsWith("\r\n"));
  return line.mid(2, line.size() - 4);
}

}  // namespace

TEST(TextRecordFile, WritesTypedFields) {
  using P = std::function<void(TTextRecordFile&)>;
  // Strings are quoted, with an inner double quote turned into an apostrophe and CR LF into two
  // spaces. Reals get exactly the requested decimals, rounded half away from zero, even past width
  // 16. Dates go out as DD/MM/YYYY without validation, and both 0 and kEmptyDate give an empty
  // quoted date.
  struct {
    const char* what;
    P put;
    const char* expected;
  } cases[] = {
      {"string", [](auto& f) { f.PutStr(1, QStringLiteral("ab c")); }, "\"ab c\""},
      {"quote becomes apostrophe", [](auto& f) { f.PutStr(1, QStringLiteral("OOO \"ROMASHKA\"")); },
       "\"OOO 'ROMASHKA'\""},
      {"comma kept inside quotes", [](auto& f) { f.PutStr(1, QStringLiteral("a,b")); }, "\"a,b\""},
      {"line break inside a string", [](auto& f) { f.PutStr(1, QStringLiteral("a\r\nb")); }, "\"a  b\""},
      {"empty string", [](auto& f) { f.PutStr(1, QString()); }, "\"\""},
      {"integer", [](auto& f) { f.PutInt(1, -7); }, "-7"},
      {"word", [](auto& f) { f.PutWord(1, 65535); }, "65535"},
      {"byte", [](auto& f) { f.PutByte(1, 255); }, "255"},
      {"real zero", [](auto& f) { f.PutReal(1, 16, 2, 0); }, "0.00"},
      {"real negative", [](auto& f) { f.PutReal(1, 16, 2, -5.5); }, "-5.50"},
      {"real one decimal", [](auto& f) { f.PutReal(1, 16, 2, 1234.5); }, "1234.50"},
      {"real whole negative", [](auto& f) { f.PutReal(1, 16, 2, -12); }, "-12.00"},
      {"real half up", [](auto& f) { f.PutReal(1, 16, 2, 0.125); }, "0.13"},
      {"real half away from zero", [](auto& f) { f.PutReal(1, 16, 2, -0.125); }, "-0.13"},
      {"real carry", [](auto& f) { f.PutReal(1, 16, 2, 9.999); }, "10.00"},
      {"real tiny negative is zero", [](auto& f) { f.PutReal(1, 16, 2, -0.001); }, "0.00"},
      {"real wider than the mask", [](auto& f) { f.PutReal(1, 16, 2, 1e15); }, "1000000000000000.00"},
      {"date", [](auto& f) { f.PutDate(1, 20040105); }, "\"05/01/2004\""},
      {"date not validated", [](auto& f) { f.PutDate(1, 20050231); }, "\"31/02/2005\""},
      {"empty date 0", [](auto& f) { f.PutDate(1, 0); }, "\"\""},
      {"empty date of the reader", [](auto& f) { f.PutDate(1, TTextRecordFile::kEmptyDate); }, "\"\""},
      {"insurance number", [](auto& f) { f.PutInsNum(1, QStringLiteral("12345678901")); }, "\"123-456-789 01\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Field1Written(c.put), QByteArray(c.expected)) << c.what;
}

TEST(TextRecordFile, ReadsTypedFields) {
  enum Op { Str, Int, Word, Byte, Real, Date, InsNum };
  // Empty numeric fields read as 0 without error, but a quoted "5" is refused. A date may use / or
  // . and reads as YYYYMMDD; empty or all-zero dates give kEmptyDate. An insurance number keeps
  // only its digits, padded with zeros to 11: 123-456-789 reads 12345678900.
  struct {
    const char* field;  // field 1 of the line
    Op op;
    const char* text;   // expected for Str/InsNum
    double number;      // expected for the numeric kinds
    int error;
  } cases[] = {
      {"\"a,b\"", Str, "a,b", 0, 0},
      {"\"x\"\"y\"", Str, "xy", 0, 0},
      {"12", Int, "", 12, 0},
      {"", Int, "", 0, 0},
      {" 7 ", Int, "", 7, 0},
      {"1x", Int, "", 0, kTeNumber},
      {"\"5\"", Int, "", 0, kTeNumber},
      {"99999999999", Int, "", 0, kTeNumber},
      {"65535", Word, "", 65535, 0},
      {"65536", Word, "", 0, kTeWordRange},
      {"-1", Word, "", 0, kTeWordRange},
      {"w", Word, "", 0, kTeNumber},
      {"255", Byte, "", 255, 0},
      {"256", Byte, "", 0, kTeByteRange},
      {"1234.50", Real, "", 1234.5, 0},
      {"-5.50", Real, "", -5.5, 0},
      {"", Real, "", 0, 0},
      {"1.2.3", Real, "", 0, kTeReal},
      {"nan", Real, "", 0, kTeReal},
      {"\"\"", Date, "", TTextRecordFile::kEmptyDate, 0},
      {"\"31/02/2005\"", Date, "", 20050231, 0},
      {"\"05.01.2004\"", Date, "", 20040105, 0},
      {"\"00/00/0000\"", Date, "", TTextRecordFile::kEmptyDate, 0},
      {"\"xx/01/2005\"", Date, "", TTextRecordFile::kEmptyDate, kTeDate},
      {"\"1/2/2005\"", Date, "", TTextRecordFile::kEmptyDate, kTeDate},
      {"\"123-456-789 01\"", InsNum, "12345678901", 0, 0},
      {"12345678901", InsNum, "12345678901", 0, 0},
      {"\"123456789 1\"", InsNum, "12345678901", 0, 0},
      {"\"123-456-789\"", InsNum, "12345678900", 0, 0},
      {"\"1234567\"", InsNum, "12345670000", 0, 0},
      {"\" -123 456 789 01\"", InsNum, "12345678901", 0, 0},
      {"\"нет\"", InsNum, "", 0, kTeInsNum},
  };
  for (const auto& c : cases) {
    TReader r(QByteArray("T,") + c.field + "\r\n");
    ASSERT_TRUE(r.file.ReadLine()) << c.field;
    TTextRecordFile& f = r.file;
    switch (c.op) {
      case Str: EXPECT_EQ(f.GetStr(1), QString::fromUtf8(c.text)) << c.field; break;
      case InsNum: EXPECT_EQ(f.GetInsNum(1), QString::fromUtf8(c.text)) << c.field; break;
      case Int: EXPECT_EQ(f.GetInt(1), qint32(c.number)) << c.field; break;
      case Word: EXPECT_EQ(f.GetWord(1), quint16(c.number)) << c.field; break;
      case Byte: EXPECT_EQ(f.GetByte(1), quint8(c.number)) << c.field; break;
      case Real: EXPECT_DOUBLE_EQ(f.GetReal(1), c.number) << c.field; break;
      case Date: EXPECT_EQ(f.GetDate(1), qint32(c.number)) << c.field; break;
    }
    // Getters report through the file rather than their return value, so the code is read after
    // each one; a failed field returns 0 or an empty value.
    EXPECT_EQ(f.ErrorCode(), c.error) << c.field;
    if (c.error) {
      EXPECT_EQ(f.ErrorLine(), 1) << c.field;
    }
  }
}

TEST(TextRecordFile, FieldErrorStaysUntilTheNextLine) {
  TReader r("T,x,5\r\nT,6\r\n");
  ASSERT_TRUE(r.file.ReadLine());
  // The bad field reads as 0 and sets kTeNumber; only the next ReadLine clears it.
  EXPECT_EQ(r.file.GetInt(1), 0);
  EXPECT_EQ(r.file.GetInt(2), 5);
  EXPECT_EQ(r.file.ErrorCode(), kTeNumber);  // a later good field keeps it
  ASSERT_TRUE(r.file.ReadLine());
  EXPECT_FALSE(r.file.Error());
  EXPECT_EQ(r.file.GetInt(1), 6);
}

TEST(TextRecordFile, SplitsLines) {
  // The 300-byte field is cut to 254 bytes when read.
  QString f300(300, QLatin1Char('x'));
  QByteArray many;
  // many is "0,1,...,109": 110 fields, more than the reader keeps.
  for (int i = 0; i < 110; ++i) many += (i ? "," : "") + QByteArray::number(i);
  // Empty fields, including an empty line, count as absent rather than as empty text. A quote
  // never closed keeps the rest of the line, comma included, in one field.
  struct {
    QByteArray line;
    std::vector<QByteArray> fields;  // "-" stands for an absent field
  } cases[] = {
      {"a,b,c", {"a", "b", "c"}},
      {"\"a,b\",c", {"\"a,b\"", "c"}},
      {"a,,c", {"a", "-", "c"}},
      {"a,", {"a", "-"}},
      {",b", {"-", "b"}},
      {"", {"-"}},
      {"\"never closed,x", {"\"never closed,x"}},
      {"a,\"b\"\"c,d\",e", {"a", "\"b\"\"c,d\"", "e"}},
      {"x," + f300.toLatin1(), {"x", QByteArray(254, 'x')}},
  };
  for (const auto& c : cases) {
    TReader r(c.line + "\r\n");
    ASSERT_TRUE(r.file.ReadLine()) << c.line.constData();
    for (size_t i = 0; i < c.fields.size(); ++i) {
      if (c.fields[i] == "-") EXPECT_FALSE(r.file.FieldPresent(int(i))) << c.line.constData() << " " << i;
      else EXPECT_EQ(r.file.GetBytes(int(i)), c.fields[i]) << c.line.constData() << " " << i;
    }
    EXPECT_FALSE(r.file.FieldPresent(int(c.fields.size()))) << c.line.constData();
  }
  // Only slots 0..100 are filled.
  TReader r(many + "\r\n");
  ASSERT_TRUE(r.file.ReadLine());
  EXPECT_EQ(r.file.GetBytes(100), QByteArray("100"));
  // Fields past slot 100 are dropped, so slot 101 reads empty although the line has 110.
  EXPECT_EQ(r.file.GetBytes(101), QByteArray());
}

TEST(TextRecordFile, LineEndsAndLengths) {
  const QByteArray max(TTextRecordFile::kMaxLine, 'a');
  struct {
    const char* what;
    QByteArray bytes;
    bool acceptUnterminated;
    std::vector<QByteArray> lines;  // field 0 of each line read
    int error;                      // of the read after the last line
    int errorLine;
  } cases[] = {
      {"two lines", "a\r\nb\r\n", false, {"a", "b"}, 0, 0},
      {"empty file", "", false, {}, 0, 0},
      {"blank line", "\r\nb\r\n", false, {"", "b"}, 0, 0},
      {"unterminated last line", "a\r\nb", false, {"a"}, kTeNoLineEnd, 2},
      {"unterminated accepted", "a\r\nb", true, {"a", "b"}, 0, 0},
      {"bare LF is no line end", "a\nb\n", false, {}, kTeNoLineEnd, 1},
      {"CR alone is no line end", "a\rb\r\n", false, {"a\rb"}, 0, 0},
      {"longest line", max + "\r\n" + "z\r\n", false, {max, "z"}, 0, 0},
      {"line longer than the buffer", "a\r\n" + max + "b\r\nz\r\n", false, {"a"}, kTeLineTooLong, 2},
      {"long text without line ends", QByteArray(40000, 'q'), true, {}, kTeLineTooLong, 1},
  };
  for (const auto& c : cases) {
    TReader r(c.bytes);
    r.file.SetAcceptUnterminatedLastLine(c.acceptUnterminated);
    for (const QByteArray& l : c.lines) {
      ASSERT_TRUE(r.file.ReadLine()) << c.what << " " << r.file.ErrorCode();
      // Field 0 of lines without separators is the whole line, cut to 254.
      EXPECT_EQ(r.file.GetBytes(0), l.left(TTextRecordFile::kMaxReadField)) << c.what;
    }
    // After the last good line the read fails; code 0 with EndReached marks a clean end, any other
    // code a fault at errorLine.
    EXPECT_FALSE(r.file.ReadLine()) << c.what;
    EXPECT_EQ(r.file.ErrorCode(), c.error) << c.what;
    EXPECT_EQ(r.file.ErrorLine(), c.errorLine) << c.what;
    EXPECT_EQ(r.file.EndReached(), c.error == 0) << c.what;
    // A further read neither hangs nor succeeds.
    EXPECT_FALSE(r.file.ReadLine()) << c.what;
  }
}

TEST(TextRecordFile, WritesLinesUpToTheBufferSize) {
  for (int len : {TTextRecordFile::kMaxLine - 1, TTextRecordFile::kMaxLine, TTextRecordFile::kMaxLine + 1}) {
    TWriter w;
    w.file.PutBytes(0, "x");
    ASSERT_TRUE(w.file.WriteLine(1));
    // Fields of 254 characters and their commas, then the rest.
    int room = len, i = 0;
    while (room > 255) {
      w.file.PutBytes(i++, QByteArray(254, 'b'));
      room -= 255;
    }
    w.file.PutBytes(i++, QByteArray(room, 'c'));
    int total = 0;
    for (int k = 0; k < i; ++k) total += int(w.file.GetBytes(k).size()) + (k ? 1 : 0);
    ASSERT_EQ(total, len);
    const bool ok = w.file.WriteLine(i);
    EXPECT_EQ(ok, len <= TTextRecordFile::kMaxLine) << len;
    EXPECT_EQ(w.file.ErrorCode(), ok ? 0 : int(kTeLineTooLong)) << len;
    const QByteArray bytes = w.Bytes();
    // The 3 bytes are the first line "x\r\n"; a refused line adds nothing, an accepted one adds
    // len bytes and CR LF.
    EXPECT_EQ(bytes.size(), ok ? 3 + len + 2 : 3) << len;
  }
}

TEST(TextRecordFile, ReadsAcrossManyBuffers) {
  // Lines of every length from 0 to 300, repeated, so that CR and LF fall on
  // both sides of every buffer boundary.
  QByteArray bytes;
  std::vector<QByteArray> lines;
  for (int rep = 0; rep < 3; ++rep)
    for (int len = 0; len <= 300; ++len) {
      QByteArray l(len, char('a' + (len % 26)));
      lines.push_back(l);
      bytes += l + "\r\n";
    }
  // Makes the reader refill its buffer several times.
  ASSERT_GT(bytes.size(), 4 * TTextRecordFile::kBufferSize);
  TReader r(bytes);
  int lastProgress = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    ASSERT_TRUE(r.file.ReadLine()) << i;
    ASSERT_EQ(r.file.GetBytes(0), lines[i].left(254)) << i;
    EXPECT_EQ(r.file.LineNumber(), int(i) + 1);
    // Progress never falls and is 100 once the last line is read.
    EXPECT_GE(r.file.Progress(), lastProgress);
    lastProgress = r.file.Progress();
    if (i % 97 == 0) {  // a line read again is the same line
      // UnreadLine steps back one line, so the next ReadLine gives line i again.
      r.file.UnreadLine();
      ASSERT_TRUE(r.file.ReadLine());
      ASSERT_EQ(r.file.GetBytes(0), lines[i].left(254)) << i;
    }
  }
  EXPECT_EQ(r.file.Progress(), 100);
  EXPECT_FALSE(r.file.ReadLine());
  EXPECT_FALSE(r.file.Error());
}

TEST(TextRecordFile, ConvertsCodePageAndCase) {
  // OEM conversion and upper case: field 0 passes untouched, the other
  // fields go to code page 866 upper-cased and come back in upper case.
  QTemporaryDir dir;
  const QString name = dir.filePath("oem.txt");
  {
    TTextRecordFile w;
    ConfigureLikePack(w);
    w.SetOemConversion(true);
    w.SetCaseMode(TTextRecordFile::TCaseMode::Upper);
    ASSERT_TRUE(w.Open(name, true));
    // Field 0 is given already in code page 866 through PutBytes and is written as it is.
    w.PutBytes(0, Text::ToOem(QStringLiteral("АНКТ")));
    w.PutStr(1, QStringLiteral("Пётр ёлкин, ltd"));
    // PutRaw writes without string quotes but still takes the case mode and code page, as the
    // expected Ж shows.
    w.PutRaw(2, QStringLiteral("ж"));
    ASSERT_TRUE(w.WriteLine(3));
    ASSERT_TRUE(w.Close());
  }
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_EQ(bytes, Text::ToOem(QStringLiteral("АНКТ,\"ПЁТР ЁЛКИН, LTD\",Ж\r\n")));

  TTextRecordFile r;
  ConfigureLikePack(r);
  r.SetOemConversion(true);
  // The reader lowers case for GetStr and GetRaw, while GetBytes of field 0 gives the file's bytes
  // unchanged.
  r.SetCaseMode(TTextRecordFile::TCaseMode::Lower);
  ASSERT_TRUE(r.Open(name, false));
  ASSERT_TRUE(r.ReadLine());
  EXPECT_EQ(r.GetBytes(0), Text::ToOem(QStringLiteral("АНКТ")));
  EXPECT_EQ(r.GetStr(1), QStringLiteral("пётр ёлкин, ltd"));
  EXPECT_EQ(r.GetRaw(2), QStringLiteral("ж"));
  // Conversion is applied when a field is fetched, not when the line is read. The same stored
  // bytes now decode differently, and GetBytes shows they are the upper-case Ж in 866.
  r.SetOemConversion(false);  // the same bytes taken as the program's code page
  EXPECT_EQ(r.GetBytes(2), Text::ToOem(QStringLiteral("Ж")));
  EXPECT_NE(r.GetRaw(2), QStringLiteral("ж"));
}

TEST(TextRecordFile, FieldWrapAndFixedPositions) {
  {  // A prefix keeps the suffix after the last field.
    TWriter w;
    w.file.SetFieldWrap(QStringLiteral("<"), QStringLiteral(">"));
    w.file.PutRaw(0, QStringLiteral("a"));
    w.file.PutRaw(1, QStringLiteral("b"));
    ASSERT_TRUE(w.file.WriteLine(2));
    // WriteLine(0) gives a bare CR LF with no wrap.
    ASSERT_TRUE(w.file.WriteLine(0));
    EXPECT_EQ(w.Bytes(), QByteArray("<a><b>\r\n\r\n"));
  }
  {  // Fixed positions: written padded, read back by column.
    TWriter w;
    // Field 0 takes columns 0-5, field 1 columns 8-11, field 2 columns 12-14. ИВАНОВА is cut to
    // six letters, and columns 6-7 and the unset field 2 are spaces, in the program's code page.
    w.file.AddPosition(0, QStringLiteral("FAM"), 1, 0, 6);
    w.file.AddPosition(1, QStringLiteral("YEAR"), 2, 8, 4);
    w.file.AddPosition(2, QStringLiteral("NAME"), 1, 12, 3);
    w.file.PutRaw(0, QStringLiteral("ИВАНОВА"));
    w.file.PutInt(1, 2004);
    ASSERT_TRUE(w.file.WriteLine(0));
    EXPECT_EQ(w.Bytes(), Text::ToAnsi(QStringLiteral("ИВАНОВ  2004   \r\n")));
  }
  // The line has ten bytes, so field 1 at column 8 with width 4 reads just "20".
  TReader r(QByteArray("ABCDEFGH20\r\n"));
  r.file.AddPosition(0, QStringLiteral("A"), 1, 0, 3);
  r.file.AddPosition(1, QStringLiteral("B"), 2, 8, 4);
  r.file.AddPosition(2, QStringLiteral("C"), 1, 30, 5);  // beyond the line: empty
  // Adding a position switches the file to fixed columns; ClearPositions switches it back.
  ASSERT_TRUE(r.file.FixedPositions());
  ASSERT_TRUE(r.file.ReadLine());
  EXPECT_EQ(r.file.GetStr(0), QStringLiteral("ABC"));
  EXPECT_EQ(r.file.GetInt(1), 20);
  EXPECT_FALSE(r.file.FieldPresent(2));
  r.file.ClearPositions();
  EXPECT_FALSE(r.file.FixedPositions());
}

TEST(TextRecordFile, StateErrors) {
  QTemporaryDir dir;
  TTextRecordFile f;
  // Each failing call sets its own code. Nothing open gives kTeNotOpen, and a missing file or
  // folder gives the open code of its direction. Open on an open file gives kTeAlreadyOpen, and
  // reading a file opened for writing, or the reverse, gives kTeWrongMode.
  EXPECT_FALSE(f.ReadLine());
  EXPECT_EQ(f.ErrorCode(), kTeNotOpen);
  EXPECT_FALSE(f.Close());
  EXPECT_EQ(f.ErrorCode(), kTeNotOpen);
  EXPECT_FALSE(f.Open(dir.filePath("missing"), false));
  EXPECT_EQ(f.ErrorCode(), kTeOpenRead);
  EXPECT_FALSE(f.Open(dir.filePath("no/such/folder/x"), true));
  EXPECT_EQ(f.ErrorCode(), kTeOpenWrite);
  ASSERT_TRUE(f.Open(dir.filePath("w"), true));
  EXPECT_FALSE(f.Open(dir.filePath("w2"), true));
  EXPECT_EQ(f.ErrorCode(), kTeAlreadyOpen);
  EXPECT_FALSE(f.ReadLine());
  EXPECT_EQ(f.ErrorCode(), kTeWrongMode);
  ASSERT_TRUE(f.Close());
  EXPECT_FALSE(f.OpenNew(dir.filePath("w")));  // exists already
  EXPECT_EQ(f.ErrorCode(), kTeOpenWrite);
  ASSERT_TRUE(f.Open(dir.filePath("w"), false));
  EXPECT_FALSE(f.WriteLine(1));
  EXPECT_EQ(f.ErrorCode(), kTeWrongMode);
}

TEST(TextRecordFile, ErrorTexts) {
  const std::pair<int, const char*> texts[] = {
      {0, "Ошибок нет"},
      {1, "Ошибка при открытии файла"},
      {2, "Файл еще не открыт"},
      {3, "Файл уже открыт"},
      {4, "Ошибка чтения из файла"},
      {5, "Ошибка записи в файл"},
      {6, "Файл открыт в другом режиме"},
      {7, "Недостаточно памяти"},
      {8, "Размер данных слишком велик"},
      {9, "Ошибка в дате"},
      {10, "Ошибка в числовом поле"},
      {11, "Отрицательное значение поля"},
      {12, "Файл поврежден"},
      {13, "Слишком длинная строка"},
      {14, "Ошибка открытия файла для записи"},
      {15, "Ошибка открытия файла для чтения"},
      {16, "Не найден конец строки"},
      {101, "Объект чтения/записи не инициализирован"},
      {102, "Целое число (Word) вне интервала"},
      {103, "Целое число (Byte) вне интервала"},
      {104, "Ошибка при чтении вещественного значения"},
      {105, "Ошибка при чтении даты"},
      {106, "Ошибка при чтении страхового номера"},
      {201, "Файл не может быть создан"},
      {202, "Ошибка создания временного файла"},
      {203, "Ошибка при чтении заголовка"},
      {204, "Недостаточно информации в заголовке"},
      {205, "Не указан тип документа"},
      {206, "Ошибка при записи заголовка"},
      {207, "Заголовок не заполнен"},
      {208, "Ошибочная последовательность полей"},
      {209, "Неизвестный тип записи"},
      {210, "Формат данных не поддерживается"},
      {17, ""},
      {-1, ""},
      {211, ""},
  };
  // Codes outside 0-16, 101-106 and 201-210 give an empty text, as 17, -1 and 211 show.
  for (const auto& [code, text] : texts)
    EXPECT_EQ(TTextRecordFile::ErrorText(code), QString::fromUtf8(text)) << code;
}

// Reals are written rounded from their exact binary value, halves away
// from zero: sums in kopecks come out as their kopecks, values that only
// look like halves in decimal round the way their binary value lies.
TEST(TextRecordFile, RealsRoundFromTheirExactValue) {
  // Every seventh kopeck amount from -2000.00 to 2000.00 is checked against text built by integer
  // division. For k = 1207 it is "12.07", and the minus appears only when k is negative.
  for (qint64 k = -200000; k <= 200000; k += 7) {
    const QString expected = (k < 0 ? QStringLiteral("-") : QString()) + QString::number(std::abs(k) / 100) +
                             QStringLiteral(".%1").arg(std::abs(k) % 100, 2, 10, QLatin1Char('0'));
    ASSERT_EQ(TextField::FormatReal(double(k) / 100.0, 15, 2), expected) << k;
  }
  // 2.675 and 1.005 are stored just below their decimal halves, so they round down, while 0.125 is
  // an exact binary half and rounds away from zero. -0.0 and -0.004 give no minus sign.
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {0.125, 2, "0.13"},       {-0.125, 2, "-0.13"},   {2.675, 2, "2.67"},     {1.005, 2, "1.00"},
      {999.995, 2, "1000.00"},  {-0.004, 2, "0.00"},    {-0.0, 2, "0.00"},      {0.1 + 0.2, 2, "0.30"},
      {1e-7, 2, "0.00"},        {12345678.9, 0, "12345679"}, {2.5, 0, "3"},     {0.5, 0, "1"},
      {1.0 / 3, 4, "0.3333"},   {2.0 / 3, 6, "0.666667"}, {123.456, 1, "123.5"}, {1e15, 2, "1000000000000000.00"},
      {87960930222.085, 2, "87960930222.09"}, {1234.5, 7, "1234.5000000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TextField::FormatReal(c.value, 15, c.decimals), QString::fromLatin1(c.text))
        << c.value << " " << c.decimals;
}

namespace {

// Each value is written in the file's code page and case; field 0 keeps
// its own unless told to convert; a string too long is cut so that it
// and its quotes fill 255 bytes.
TEST(TextRecordFile, ValuesTakeTheCodePageAndCaseOfTheFile) {
  using TCase = TTextRecordFile::TCaseMode;
  const QString longName = QString(300, QChar(0x0439));  // й
  // All twelve combinations of code page, case mode and field-0 conversion.
  for (bool oem : {false, true})
    for (TCase mode : {TCase::None, TCase::Upper, TCase::Lower})
      for (bool convertZero : {false, true}) {
        TWriter w;
        w.file.SetOemConversion(oem);
        w.file.SetCaseMode(mode);
        w.file.SetConvertFieldZero(convertZero);
        w.file.PutRaw(0, QStringLiteral("Ёж"));
        w.file.PutStr(1, QStringLiteral("Пётр ltd"));
        w.file.PutReal(2, 15, 2, 12.5);
        w.file.PutStr(3, longName);
        ASSERT_TRUE(w.file.WriteLine(4));
        auto cased = [mode](const QString& s) {
          return mode == TCase::Upper ? Text::Upper(s) : mode == TCase::Lower ? Text::Lower(s) : s;
        };
        auto coded = [oem](const QString& s) { return oem ? Text::ToOem(s) : Text::ToAnsi(s); };
        // Without SetConvertFieldZero, field 0 goes out in the program's code page with its case
        // kept, even when the rest is OEM or cased.
        const QByteArray zero = convertZero ? coded(cased(QStringLiteral("Ёж"))) : Text::ToAnsi(QStringLiteral("Ёж"));
        // The quotes are cased and coded with their text, and 12.5 is written with two decimals
        // whatever the settings.
        const QByteArray expected = zero + ',' + coded(cased(QStringLiteral("\"Пётр ltd\""))) + ",12.50," +
                                    coded(cased(QLatin1Char('"') + longName.left(253) + QLatin1Char('"'))) + "\r\n";
        EXPECT_EQ(w.Bytes(), expected) << oem << int(mode) << convertZero;
      }
}

}  // namespace
