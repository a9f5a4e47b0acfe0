// Filter.dat, the pack-number list and the written form of the conditions.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "platform/error.h"
#include "support/qt_printers.h"
#include "workspace/filter_dat.h"
#include "workspace/filter_spec.h"

namespace {

using namespace Workspace;

// Each case lists numbers that must and must not match. Worked example: "-5,7,9-12,17-" gives
// 0..5, 7, 9..12 and 17..2147483647, so 6, 8, 13 and 16 fall outside.
TEST(PackNumberList, RangesAsTyped) {
  struct TCase {
    const char* text;
    std::vector<qint64> in, out;
  };
  // Further examples: " 1 2 , x4-y6 " reads as "12,4-6", so 1, 2, 3 and 7 miss. "1-2-3" keeps only
  // 1..2, so neither 3 nor 23 matches.
  const std::vector<TCase> cases = {
      {"-5,7,9-12,17-", {0, 5, 7, 9, 12, 17, 2147483647}, {6, 8, 13, 16}},
      {"3", {3}, {2, 4, 0}},
      {" 1 2 , x4-y6 ", {12, 4, 6}, {1, 2, 3, 7}},          // blanks and letters dropped
      {"2,,7", {2}, {7}},                                    // an empty range ends the list
      {"-", {0, 100000}, {}},
      {"99999999999", {2147483647}, {2147483646}},           // held at the 32-bit limit
      {"1-2-3", {1, 2}, {3, 23}},                            // a second dash ends the high bound
  };
  for (const TCase& c : cases) {
    const TPackNumberList list = TPackNumberList::Parse(QString::fromUtf8(c.text));
    for (qint64 n : c.in) EXPECT_TRUE(list.Matches(n)) << c.text << " " << n;
    for (qint64 n : c.out) EXPECT_FALSE(list.Matches(n)) << c.text << " " << n;
  }
  // Text with no digits gives an empty list. A leading comma makes the first range empty, which
  // ends the list before 5 is read.
  EXPECT_TRUE(TPackNumberList::Parse("абв").IsEmpty());
  EXPECT_TRUE(TPackNumberList::Parse(",5").IsEmpty());
}

// Twenty-one ranges 10, 20, ..., 210: only the first twenty are kept, so 200 matches and 210 does
// not.
TEST(PackNumberList, TwentyFirstRangeIsIgnored) {
  QStringList parts;
  for (int i = 1; i <= 21; ++i) parts << QString::number(i * 10);
  const TPackNumberList list = TPackNumberList::Parse(parts.join(','));
  EXPECT_EQ(list.Ranges().size(), 20);
  EXPECT_TRUE(list.Matches(200));
  EXPECT_FALSE(list.Matches(210));
}

// Sets the office, unload, full-data, category, information type, tariff code and three boxes.
// Logic, pack numbers and correction type are left at their defaults.
TFilterConditions Sample() {
  TFilterConditions c;
  c.office = QStringLiteral("ЦЕХ №1");
  c.unload = kNotUnloaded;
  c.fullData = kIncompleteData;
  c.catCode = QStringLiteral("ВЖНР");
  c.infoType = 2;
  c.dopCode = 1;
  c.specCond = true;
  c.terCond = true;
  c.allStages = false;
  return c;
}

// The record is 66 bytes. The office is a length byte (6 for "ЦЕХ №1") followed by its cp1251
// text. There are 16-bit little-endian items at 42, 44, 52 and 54. The category is a length byte
// (4 for "ВЖНР") plus text, at 46 and repeated at 56. One-byte marks are at 61..64, and bytes 41
// and 65 are zero.
TEST(FilterDat, RecordLayout) {
  const QByteArray b = TFilterDat::Encode(Sample());
  ASSERT_EQ(b.size(), 66);
  EXPECT_EQ(quint8(b[0]), 6);
  EXPECT_EQ(b.mid(1, 6), QByteArray("\xd6\xc5\xd5 \xb9" "1"));  // cp1251
  EXPECT_EQ(qFromLittleEndian<qint16>(b.constData() + 42), 2);
  EXPECT_EQ(qFromLittleEndian<qint16>(b.constData() + 44), 2);
  EXPECT_EQ(b.mid(46, 5), QByteArray("\x04\xc2\xc6\xcd\xd0"));
  EXPECT_EQ(qFromLittleEndian<qint16>(b.constData() + 52), 2);
  EXPECT_EQ(qFromLittleEndian<qint16>(b.constData() + 54), 1);
  EXPECT_EQ(b.mid(56, 5), b.mid(46, 5));
  EXPECT_EQ(b.mid(61, 4), QByteArray("\x01\x00\x01\x00", 4));
  EXPECT_EQ(b[41], 0);
  EXPECT_EQ(b[65], 0);
}

TEST(FilterDat, KeptConditionsComeBackAndTheOthersAreDefaults) {
  // Logic, pack numbers and correction type are not part of the record. Decoding therefore gives
  // Sample() back, with those fields at their defaults.
  TFilterConditions c = Sample();
  c.logic = kLogicNotOr;
  c.packNumbers = "1-3";
  c.corrType = 1;
  const TFilterConditions back = TFilterDat::Decode(TFilterDat::Encode(c));
  TFilterConditions expected = Sample();
  EXPECT_EQ(back, expected);
  // No information type chosen is kept as code 0.
  EXPECT_FALSE(TFilterDat::Decode(TFilterDat::Encode(TFilterConditions())).infoType.has_value());
}

// Decode throws TKvError whose text starts with "Файл Filter.dat поврежден" and names the reason.
// The reason is either the length (only 66 bytes pass) or the field whose length byte, item or
// mark is out of range.
TEST(FilterDat, DamagedRecordsAreRefusedWithTheReason) {
  const QByteArray good = TFilterDat::Encode(Sample());
  struct TCase {
    const char* name;
    QByteArray bytes;
    const char* reason;
  };
  // Copies the good record and overwrites one byte.
  auto with = [&](int at, char v) {
    QByteArray b = good;
    b[at] = v;
    return b;
  };
  // Worked example for "full data item": 0x80 at offset 45 is the high byte of the 16-bit value at
  // 44, so the stored 2 becomes -32766.
  const std::vector<TCase> cases = {
      {"short", good.left(65), "длина 65"},
      {"long", good + 'x', "длина 67"},
      {"empty", QByteArray(), "длина 0"},
      {"office length", with(0, char(41)), "Подразделение"},
      {"category length", with(46, char(200)), "Категория"},
      {"second category length", with(56, char(5)), "Категория"},
      {"unload item", with(42, 3), "Отметка о выгрузке"},
      {"full data item", with(45, char(0x80)), "Полнота данных"},
      {"information type", with(52, 7), "Тип сведений"},
      {"tariff item", with(54, 2), "дополнительного тарифа"},
      {"box", with(63, 2), "отметка 3"},
  };
  for (const TCase& c : cases) {
    try {
      TFilterDat::Decode(c.bytes);
      ADD_FAILURE() << c.name;
    } catch (const TKvError& e) {
      EXPECT_TRUE(e.Text().startsWith("Файл Filter.dat поврежден")) << c.name;
      EXPECT_TRUE(e.Text().contains(QString::fromUtf8(c.reason))) << c.name << ": " << e.Text().toStdString();
    }
  }
  // Nothing chosen in a list (-1) reads as the first item.
  QByteArray none = good;
  // Writing -1 at offset 42 is accepted and decodes as kUnloadAll.
  qToLittleEndian<qint16>(-1, none.data() + 42);
  EXPECT_EQ(TFilterDat::Decode(none).unload, kUnloadAll);
}

// Exists is false for an empty folder. Write creates Filter.dat, and Read returns the same
// conditions. The file is found whatever the case of its name, and a 1 MiB file (1 << 20 bytes)
// makes Read throw.
TEST(FilterDat, FileInTheFolder) {
  QTemporaryDir dir;
  const QString folder = dir.path() + '/';
  EXPECT_FALSE(TFilterDat::Exists(folder));
  TFilterDat::Write(folder, Sample());
  EXPECT_TRUE(QFile::exists(folder + "Filter.dat"));
  EXPECT_EQ(TFilterDat::Read(folder), Sample());
  // A file copied from elsewhere under another spelling is found.
  QFile::rename(folder + "Filter.dat", folder + "FILTER.DAT");
  EXPECT_EQ(TFilterDat::Read(folder), Sample());
  // A huge file is damage, not a record to read whole.
  QFile big(folder + "FILTER.DAT");
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  big.write(QByteArray(1 << 20, 'x'));
  big.close();
  EXPECT_THROW(TFilterDat::Read(folder), TKvError);
}

// In a quoted value, a doubled quote stands for one quote, and ';' or '=' stay part of the value.
// An unquoted value keeps its inner spaces and dots. Spaces around '=' and before ';' are allowed,
// and FilterSpecText writes text that parses back to equal conditions.
TEST(FilterSpec, ValuesStayDataWhateverTheyHold) {
  struct TCase {
    const char* spec;
    const char* office;
  };
  const std::vector<TCase> cases = {
      {"office=\"O'BRIEN\"\".OR.(1=1)\"", "O'BRIEN\".OR.(1=1)"},
      {"office=\"A;unload=yes\"", "A;unload=yes"},
      {"office=ЦЕХ (1) .AND. .T.", "ЦЕХ (1) .AND. .T."},
      {"office = \"x=y\" ; full=yes", "x=y"},
  };
  for (const TCase& c : cases) {
    const TFilterConditions f = ParseFilterSpec(QString::fromUtf8(c.spec));
    EXPECT_EQ(f.office, QString::fromUtf8(c.office)) << c.spec;
    EXPECT_EQ(f.unload, kUnloadAll) << c.spec;
    EXPECT_EQ(ParseFilterSpec(FilterSpecText(f)), f) << c.spec;
  }
}

TEST(FilterSpec, EveryKey) {
  // Every key in one spec: avia=yes sets dopCode 1, info=ПЕНС gives infoType 2, and spec=1 reads
  // as yes.
  const TFilterConditions f = ParseFilterSpec(
      "logic=not-or;unload=yes;packs=\"3,17-\";full=no;cat=НР;avia=yes;info=ПЕНС;corr=0;spec=1;wrk=yes;ter=yes;all=no");
  EXPECT_EQ(f.logic, kLogicNotOr);
  EXPECT_EQ(f.unload, kUnloaded);
  EXPECT_EQ(f.packNumbers, "3,17-");
  EXPECT_EQ(f.fullData, kIncompleteData);
  EXPECT_EQ(f.catCode, "НР");
  EXPECT_EQ(f.dopCode, 1);
  EXPECT_EQ(f.infoType, 2);
  EXPECT_EQ(f.corrType, 0);
  EXPECT_TRUE(f.specCond && f.wrkRsn && f.terCond);
  EXPECT_FALSE(f.allStages);
  EXPECT_EQ(ParseFilterSpec(FilterSpecText(f)), f);
}

TEST(FilterSpec, WhatIsNotUnderstoodIsNamed) {
  // Each of these throws TKvError: an unknown key, a value the key does not take, an unterminated
  // quote, a key without '=', or text after a closing quote.
  for (const char* bad : {"colour=red", "logic=xor", "unload=3", "info=7", "corr=ЛЕВ", "office=\"open", "office",
                          "avia=maybe", "office=\"a\"b"}) {
    EXPECT_THROW(ParseFilterSpec(QString::fromUtf8(bad)), TKvError) << bad;
  }
}

}  // namespace
