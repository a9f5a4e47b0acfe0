// Fields named by C strings find what the same name as a QString finds;
// numbers written to N fields keep the bytes printf's "%.*f" gave, and
// numbers read back are the doubles strtod gives.
#include <QRandomGenerator>

#include <cmath>
#include <cstring>
#include <limits>

#include "dbf_fixture.h"
#include "platform/dbf/dbf_record.h"

using namespace Dbf;
using namespace DbfTest;

namespace {

// A foreign table whose names differ from ours in case, and two of whose
// names are one name without regard to case.
QString ForeignTable(const TScratch& dir) {
  // The file is written byte by byte so its names keep the case given here. "X" and "x" are one
  // name without regard to case, and LONG_NAME1 fills all ten characters of a name.
  const QString path = dir.Path("F.dbf");
  // The one record starts with a space, the DBF mark of a row that is not deleted. Then each field
  // follows at its width: 42 right-aligned in five, "Ivanov" filling six.
  WriteAll(path, RawDbf(0x03, 0x65,
                        {{"UniqNum", 'N', 5}, {"fam", 'C', 6}, {"X", 'C', 2}, {"x", 'C', 2}, {"LONG_NAME1", 'C', 1}},
                        {" " + RightAlign("42", 5) + Pad("Ivanov", 6) + "ab" + "cd" + "L"}));
  return path;
}

// Returns the text of the TKvError that f throws, or "(no error)" when it throws none; any other
// exception passes through.
QString MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const TKvError& e) {
    return e.Text();
  }
  return QStringLiteral("(no error)");
}

}  // namespace

TEST(DbfFieldNames, CStringNamesFindWhatQStringNamesFind) {
  TScratch dir;
  TDbfTable t;
  t.Open(ForeignTable(dir));
  t.First();
  struct TCase {
    const char* name;
    int index;
  } cases[] = {
      {"UNIQNUM", 0},     {"uniqnum", 0}, {"UniqNum", 0},  {"FAM", 1},         {"fam", 1},
      {" FAM ", 1},       {"X", 2},       {"x", 2},        {"long_name1", 4},  {"NOPE", -1},
      {"", -1},           {"ФАМ", -1},    {"FAM\t", 1},    {"UNIQNUMUNIQNUMUNIQNUM", -1},
  };
  // Lookup ignores case and surrounding spaces or tabs, but not prefixes or longer names. Of the
  // two names X and x, the first, index 2, is found. Each C-string lookup must agree with the
  // QString one.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(t.FieldIndex(c.name), c.index);
    EXPECT_EQ(t.FieldIndex(c.name), t.FieldIndex(QString::fromUtf8(c.name)));
    EXPECT_EQ(t.HasField(c.name), c.index >= 0);
    if (c.index >= 0) {
      EXPECT_EQ(t.GetString(c.name), t.GetString(c.index));
      EXPECT_EQ(t.GetRaw(c.name), t.GetRaw(c.index));
    } else {
      // For a missing name, the C-string getters must throw the very text the QString getter
      // throws, which starts with "Поле ".
      const QString asText = MessageOf([&] { t.GetString(QString::fromUtf8(c.name)); });
      EXPECT_TRUE(asText.startsWith(QStringLiteral("Поле "))) << asText.toStdString();
      EXPECT_EQ(MessageOf([&] { t.GetString(c.name); }), asText);
      EXPECT_EQ(MessageOf([&] { t.GetInt(c.name); }), asText);
    }
  }
  EXPECT_EQ(t.GetInt("uniqnum"), 42);
  EXPECT_EQ(t.GetString("Fam"), QStringLiteral("Ivanov"));
}

TEST(DbfFieldNames, AReusedBufferAndAReopenedTableAreLookedUpAfresh) {
  TScratch dir;
  TDbfTable::Create(dir.Path("A.dbf"), {TFieldDef::C("FAM", 10), TFieldDef::N("UNIQNUM", 6)});
  TDbfTable::Create(dir.Path("B.dbf"), {TFieldDef::N("UNIQNUM", 6), TFieldDef::N("YEAR", 4), TFieldDef::C("FAM", 10)});
  // One buffer is rewritten between calls, so a lookup that remembered the pointer would find the
  // field of the earlier name. Each call must read the current characters, and "FA" or "FAMX" must
  // not match FAM.
  char name[16];
  TDbfTable t;
  t.Open(dir.Path("A.dbf"));
  t.Append();
  std::strcpy(name, "FAM");
  t.SetString(name, QStringLiteral("Petrov"));
  std::strcpy(name, "UNIQNUM");
  t.SetNumber(name, 7);
  t.Post();
  std::strcpy(name, "FAM");
  EXPECT_EQ(t.GetString(name), QStringLiteral("Petrov"));
  std::strcpy(name, "FAMX");
  EXPECT_FALSE(t.HasField(name));
  std::strcpy(name, "FA");
  EXPECT_FALSE(t.HasField(name));
  std::strcpy(name, "fAm");
  EXPECT_EQ(t.FieldIndex(name), 0);
  std::strcpy(name, "uniqnum");
  EXPECT_EQ(t.GetInt(name), 7);
  std::strcpy(name, "YEAR");
  EXPECT_FALSE(t.HasField(name));
  t.Close();

  // After reopening on B the field order differs, and name still holds "YEAR": it must now be
  // found at index 1, where in A it was refused.
  t.Open(dir.Path("B.dbf"));
  EXPECT_EQ(t.FieldIndex("FAM"), 2);
  EXPECT_EQ(t.FieldIndex("UNIQNUM"), 0);
  EXPECT_EQ(t.FieldIndex(name), 1);
  t.Append();
  t.SetNumber("YEAR", 2005);
  t.SetString("FAM", QStringLiteral("Sidorov"));
  t.Post();
  // GetRaw returns the stored bytes, so the ten-character field comes back padded with spaces.
  EXPECT_EQ(t.GetRaw(2), Pad("Sidorov", 10));
  EXPECT_EQ(t.GetInt(name), 2005);
}

// A value that needs more characters than the width, or is infinite or NaN, gives an empty result.
// Negative values that round to zero lose their sign: -0.001 at two decimals is "0.00". Halves
// round away from zero, so 0.5 gives "1" and -0.5 gives "-1". 2.675 and 1.005 round up although
// their binary values lie just below the half. The lift behind that shows past 15 digits:
// 4503599627370495 is written as ...499.
TEST(DbfNumberText, FixedCasesKeepTheirBytes) {
  struct TCase {
    double v;
    int width, decimals;
    const char* text;  // nullptr: does not fit
  } cases[] = {
      {0, 5, 0, "    0"},
      {-0.0, 5, 2, " 0.00"},
      {-0.001, 6, 2, "  0.00"},
      {-0.005, 6, 2, " -0.01"},
      {0.5, 3, 0, "  1"},
      {-0.5, 3, 0, " -1"},
      {2.675, 8, 2, "    2.68"},
      {1.005, 5, 2, " 1.01"},
      {123456789012.25, 15, 2, "123456789012.25"},
      {99999, 5, 0, "99999"},
      {100000, 5, 0, nullptr},
      {-9999, 5, 0, "-9999"},
      {-10000, 5, 0, nullptr},
      {12.5, 4, 1, "12.5"},
      {12.5, 3, 1, nullptr},
      {0.05, 4, 2, "0.05"},
      {-0.05, 5, 2, "-0.05"},
      {7, 10, 3, "     7.000"},
      {1234567.891, 12, 2, "  1234567.89"},
      {4503599627370495.0, 16, 0, "4503599627370499"},  // past 15 digits the rounding lift shows
      {4503599627370497.0, 16, 0, "4503599627370501"},
      {1e16, 20, 0, "   10000000000000008"},
      {-1e-9, 20, 15, "  -0.000000001000000"},
      {1.5, 17, 16, nullptr},
      {1.5, 20, 16, "  1.5000000000000013"},
      {std::numeric_limits<double>::infinity(), 20, 0, nullptr},
      {std::nan(""), 20, 0, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v << " N" << c.width << "," << c.decimals);
    // Each case is checked against its fixed text and also against NumberTextByPrintf, so the two
    // must stay equal.
    EXPECT_EQ(NumberText(c.v, c.width, c.decimals), c.text ? QByteArray(c.text) : QByteArray());
    EXPECT_EQ(NumberText(c.v, c.width, c.decimals), NumberTextByPrintf(c.v, c.width, c.decimals));
  }
}

TEST(DbfNumberText, ManyValuesKeepPrintfsBytes) {
  // A fixed seed repeats the same values on every run. The loop stops after five mismatches, so a
  // broken formatter reports a few cases, not thousands.
  QRandomGenerator rnd(20);
  const double scales[] = {1, 10, 100, 1000, 1e4, 1e6, 1e9};
  int differ = 0;
  for (int n = 0; n < 200000 && differ < 5; ++n) {
    // Widths run from 1 to 20 and decimals from 0 to 7. Narrow widths also exercise the empty,
    // does-not-fit result, on which both functions must agree.
    const int decimals = int(rnd.bounded(8));
    const int width = 1 + int(rnd.bounded(20));
    double v;
    switch (n % 4) {
      case 0:  // kopecks and other whole hundredths
        v = double(qint64(rnd.generate64() % 100000000000ULL)) / 100.0;
        break;
      case 1:  // whole numbers
        v = double(qint64(rnd.generate64() % 10000000000000ULL));
        break;
      case 2:  // halves at the rounding point
        // k + 0.5 divided by a power of ten lands on a rounding half; for example 3.5 / 100 =
        // 0.035 at two decimals.
        v = (double(rnd.bounded(2000000)) + 0.5) / scales[rnd.bounded(7)];
        break;
      default:
        v = rnd.generateDouble() * scales[rnd.bounded(7)] * 1e6;
    }
    if (rnd.bounded(2)) v = -v;
    const QByteArray got = NumberText(v, width, decimals), want = NumberTextByPrintf(v, width, decimals);
    if (got != want) {
      ++differ;
      ADD_FAILURE() << qPrintable(QString::number(v, 'g', 17)) << " N" << width << "," << decimals << ": \""
                    << got.constData() << "\" instead of \"" << want.constData() << "\"";
    }
  }
}

TEST(DbfNumberText, NumbersReadBackAsStrtodReadsThem) {
  QRandomGenerator rnd(7);
  int differ = 0;
  for (int n = 0; n < 200000 && differ < 5; ++n) {
    QByteArray text;
    const int sign = int(rnd.bounded(4));
    if (sign == 1) text += '-';
    if (sign == 2) text += '+';
    const int digits = 1 + int(rnd.bounded(18));
    // The point position runs from -1 to digits. -1 means no point, 0 puts it before the first
    // digit as in ".5", and digits puts it after the last as in "5.".
    const int dot = int(rnd.bounded(digits + 2)) - 1;  // -1: none
    for (int k = 0; k < digits; ++k) {
      // About a third of the points are commas; the expected value reads them as dots.
      if (k == dot) text += rnd.bounded(3) ? '.' : ',';
      text += char('0' + rnd.bounded(10));
    }
    if (dot == digits) text += '.';
    // Up to two spaces on each side stand for the padding of a field.
    const QByteArray field = QByteArray(int(rnd.bounded(3)), ' ') + text + QByteArray(int(rnd.bounded(3)), ' ');
    bool ok = false;
    const double got = ParseNumberText(field.constData(), int(field.size()), &ok);
    QByteArray plain = text;
    plain.replace(',', '.');
    const double want = std::strtod(plain.constData(), nullptr);
    // Comparing the bits rather than the values also requires "-0" to read back as negative zero.
    if (!ok || std::memcmp(&got, &want, sizeof got) != 0) {
      ++differ;
      ADD_FAILURE() << "\"" << field.constData() << "\": " << qPrintable(QString::number(got, 'g', 17)) << " instead of "
                    << qPrintable(QString::number(want, 'g', 17));
    }
  }
}

// Text read from C and N fields is what decoding the whole field and then
// trimming it gives, whatever the bytes.
TEST(DbfFieldText, TrimmingBeforeDecodingReadsTheSameText) {
  TScratch dir;
  TDbfTable::Create(dir.Path("T.dbf"), {TFieldDef::C("NAME", 4), TFieldDef::N("SUM", 6, 1)});
  TDbfTable t;
  t.Open(dir.Path("T.dbf"));
  // Every byte value is tried in three layouts under both code pages: a space and a NUL after it,
  // two spaces after it, and no padding at all. A byte that is itself a space or NUL becomes part
  // of the tail that trimming removes.
  for (const bool oem : {true, false}) {
    t.SetOemTranslation(oem);
    for (int b = 0; b < 256; ++b) {
      for (const QByteArray& raw : {QByteArray("A") + char(b) + " " + '\0', QByteArray(2, char(b)) + "  ",
                                    QByteArray(4, char(b))}) {
        t.Append();
        t.SetRaw("NAME", raw);
        QString want = Text::Decode(raw, oem ? Text::TCodePage::Cp866 : Text::TCodePage::Cp1251);
        while (!want.isEmpty() && (want.back() == QLatin1Char(' ') || want.back() == QChar(0))) want.chop(1);
        EXPECT_EQ(t.GetString("NAME"), want) << "byte " << b << (oem ? " cp866" : " cp1251");
        // Cancel drops the appended row, so no case is ever written to the file.
        t.Cancel();
      }
    }
  }
  for (const QByteArray& raw : {QByteArray("   12 "), QByteArray("12    "), QByteArray(" -1.5 "), QByteArray("\0\0 12 ", 6),
                                QByteArray("12\0\0  ", 6), QByteArray("  \0   ", 6), QByteArray("      "),
                                QByteArray("1 2   "), QByteArray(" 12\t  "), QByteArray("\t12   ")}) {
    t.Append();
    t.SetRaw("SUM", raw);
    bool ok = false;
    ParseNumberText(raw.constData(), 6, &ok);
    // The text of an N field is expected to be its trimmed bytes only when ParseNumberText accepts
    // them, and empty otherwise. Inputs such as "1 2", tabs or NULs get whatever verdict the
    // parser gives.
    const QString want = ok ? QString::fromLatin1(raw).trimmed() : QString();
    EXPECT_EQ(t.GetString("SUM"), want) << raw.toHex().constData();
    t.Cancel();
  }
}
