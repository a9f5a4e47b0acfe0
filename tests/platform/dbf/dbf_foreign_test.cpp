// Files written by other programs (built here byte by byte from the
// published dBASE layouts), and damaged files.
#include <QDate>

#include "dbf_fixture.h"

using namespace Dbf;
using namespace DbfTest;

namespace {

// Each record is 1 + 12 + 9 + 8 + 1 + 10 = 41 bytes. The fields cover every type the reader
// converts: text, a number with two decimals, a date, a logical and a memo pointer.
const QList<TRawField> kFields = {
    {"NAME", 'C', 12}, {"SUM", 'N', 9, 2}, {"BORN", 'D', 8}, {"OK", 'L', 1}, {"NOTE", 'M', 10}};

// Builds one 41-byte record: '*' or a blank as the deleted mark, the name in OEM bytes padded to
// 12, the sum right-aligned in 9 (so "" gives nine blanks), the date padded to 8 (blanks give an
// empty date), one logical byte and the 10-byte memo pointer. The pieces must add up to the record
// length, or RawDbf reports a mismatch.
QByteArray Rec(bool deleted, const QString& name, const QByteArray& sum, const QByteArray& date, char ok,
               const QByteArray& memoPtr) {
  return QByteArray(1, deleted ? '*' : ' ') + Pad(Oem(name), 12) + RightAlign(sum, 9) + Pad(date, 8) +
         QByteArray(1, ok) + memoPtr;
}

// Most significant byte first, so 8 becomes 00 00 00 08. The FoxPro memo layout needs this, unlike
// the little-endian header fields read by Le32.
QByteArray Be32(quint32 v) {
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = char((v >> (24 - 8 * i)) & 0xFF);
  return b;
}

const QString kMemo1 = QStringLiteral("Первая заметка");
// "Длинная заметка, больше блока. " has 31 characters, so 30 repeats give 930 one-byte OEM
// characters. That is more than a 512-byte block, so this memo spans several blocks in every
// layout.
const QString kMemo2 = QString(QStringLiteral("Длинная заметка, больше блока. ")).repeated(30);

// One dialect to write. memoExt picks the memo layout in WriteForeign and also decides whether the
// records carry memo pointers.
struct TForeign {
  const char* what;
  quint8 version;
  quint8 language;
  const char* memoExt;  // nullptr: no memo file
  bool eofMarker;
};

// Writes the table and its memo file in the given dialect.
void WriteForeign(const TScratch& dir, const TForeign& c) {
  // ptrs gets each memo's starting block as decimal text right-aligned in the 10-byte memo field.
  // All three layouts use this same form.
  QList<QByteArray> memoBytes = {Oem(kMemo1), Oem(kMemo2)};
  QList<QByteArray> ptrs;
  QByteArray memo;
  if (QByteArray(c.memoExt ? c.memoExt : "") == "dbt" && c.version == 0x8B) {
    // dBASE IV: block size in the header, each memo behind FF FF 08 00 and
    // its length (header included).
    memo = QByteArray(512, '\0');
    // Bytes 20 and 21 hold the block size little-endian: 0x00, 0x02 give 0x0200.
    memo[20] = 0x00;
    memo[21] = 0x02;  // 512
    // Block 0 is the 512-byte header, so the first memo starts at block 1.
    int next = 1;
    for (const QByteArray& m : memoBytes) {
      ptrs << RightAlign(QByteArray::number(next), 10);
      QByteArray body = QByteArray("\xFF\xFF\x08\x00", 4);
      // This length counts the 8-byte prefix too. The 14-character kMemo1 gives 14 + 8 = 22.
      const quint32 len = quint32(m.size() + 8);
      for (int i = 0; i < 4; ++i) body += char((len >> (8 * i)) & 0xFF);
      body += m;
      while (body.size() % 512) body += '\0';
      memo += body;
      // Bodies are padded to whole 512-byte blocks, so next grows by the block count. kMemo1 (22
      // bytes) takes one block and next becomes 2; kMemo2 (938 bytes) takes two and next becomes
      // 4.
      next += int(body.size() / 512);
    }
    // The next free block, 4 after both memos, goes in the first header byte.
    memo[0] = char(next);
  } else if (QByteArray(c.memoExt ? c.memoExt : "") == "fpt") {
    // FoxPro: big-endian next block and block size, each memo behind its
    // type and length.
    const int bs = 64;
    // The header is 512 bytes, and the block size 64 sits big-endian in bytes 6 and 7. The first
    // memo therefore starts at block 512 / 64 = 8, right after the header.
    memo = QByteArray(512, '\0');
    memo[6] = 0;
    memo[7] = char(bs);
    int next = 512 / bs;
    for (const QByteArray& m : memoBytes) {
      ptrs << RightAlign(QByteArray::number(next), 10);
      // Here the big-endian length counts only the text, not the 8-byte prefix. kMemo1 takes 22
      // bytes, padded to one 64-byte block, so next becomes 9; kMemo2 takes 938 bytes, padded to
      // 15 blocks (960), so next becomes 24.
      QByteArray body = Be32(1) + Be32(quint32(m.size())) + m;
      while (body.size() % bs) body += '\0';
      memo += body;
      next += int(body.size() / bs);
    }
    // The next free block overwrites the first four header bytes only after every memo is placed.
    memo.replace(0, 4, Be32(quint32(next)));
  } else {
    QList<int> blocks;
    // RawDbt3 ends each memo with two 0x1A bytes and pads it to 512. kMemo1 (14 + 2 bytes) takes
    // block 1, so kMemo2 starts at block 2.
    memo = RawDbt3(memoBytes, &blocks);
    for (int b : blocks) ptrs << RightAlign(QByteArray::number(b), 10);
  }
  // Record 1 is live with every value set. Record 2 is deleted, with a blank date and 'n' as its
  // logical. Record 3 has an empty sum, 29 February of a leap year and '?'. Without a memo file
  // the memo pointers are blanks.
  const QList<QByteArray> recs = {
      Rec(false, QStringLiteral("Иванов"), "123.45", "19700102", 'T', c.memoExt ? ptrs[0] : QByteArray(10, ' ')),
      Rec(true, QStringLiteral("Петров"), "-7.00", "        ", 'n', QByteArray(10, ' ')),
      Rec(false, QStringLiteral("Ёж"), "", "20000229", '?', c.memoExt ? ptrs[1] : QByteArray(10, ' ')),
  };
  WriteAll(dir.Path("F.dbf"), RawDbf(c.version, c.language, kFields, recs, c.eofMarker));
  // The memo file name takes the upper-cased extension: F.DBT or F.FPT.
  if (c.memoExt) WriteAll(dir.Path(QStringLiteral("F.") + QString::fromLatin1(c.memoExt).toUpper()), memo);
}

}  // namespace

// Each dialect is written into its own scratch folder, so a memo file from one case cannot be seen
// by the next.
TEST(DbfForeign, TablesOfOtherProgramsRead) {
  const QList<TForeign> cases = {
      {"dBASE III, no memo file, language 0", 0x03, 0x00, nullptr, true},
      {"dBASE III, no end marker", 0x03, 0x57, nullptr, false},
      {"dBASE III with .dbt", 0x83, 0x65, "dbt", true},
      {"dBASE IV with .dbt", 0x8B, 0x26, "dbt", true},
      {"FoxPro with .fpt", 0xF5, 0x65, "fpt", true},
  };
  for (const TForeign& c : cases) {
    SCOPED_TRACE(c.what);
    TScratch dir;
    WriteForeign(dir, c);
    TDbfTable t;
    t.Open(dir.Path("f.dbf"), TOpenMode::Shared, true);
    // The version and language bytes are expected back exactly as RawDbf wrote them.
    EXPECT_EQ(t.Version(), c.version);
    EXPECT_EQ(t.LanguageDriver(), c.language);
    ASSERT_EQ(t.FieldCount(), 5);
    EXPECT_EQ(t.Field(1).name, "SUM");
    EXPECT_EQ(t.Field(1).type, TFieldType::Num);
    EXPECT_EQ(t.Field(1).width, 9);
    EXPECT_EQ(t.Field(1).decimals, 2);
    EXPECT_EQ(t.RecordCount(), 3u);
    // The expected date is the one RawDbf writes into header bytes 1 to 3.
    EXPECT_EQ(t.LastUpdate(), QDate(2024, 5, 17));
    // By default the walk skips deleted record 2.
    EXPECT_EQ(RecNos(t), (QList<quint32>{1, 3}));
    t.GoTo(1);
    // "name" finds the field stored as NAME, so field lookup ignores case.
    EXPECT_EQ(t.GetString("name"), QStringLiteral("Иванов"));
    EXPECT_DOUBLE_EQ(t.GetNumber("SUM"), 123.45);
    EXPECT_EQ(t.GetDate("BORN"), QDate(1970, 1, 2));
    EXPECT_TRUE(t.GetBool("OK"));
    EXPECT_EQ(t.GetMemo("NOTE"), c.memoExt ? kMemo1 : QString());
    t.GoTo(2);
    EXPECT_TRUE(t.IsDeleted());
    EXPECT_DOUBLE_EQ(t.GetNumber("SUM"), -7);
    EXPECT_TRUE(t.IsEmpty("BORN"));
    EXPECT_FALSE(t.GetBool("OK"));
    t.GoTo(3);
    EXPECT_EQ(t.GetString("NAME"), QStringLiteral("Ёж"));
    EXPECT_TRUE(t.IsEmpty("SUM"));
    EXPECT_EQ(t.GetDate("BORN"), QDate(2000, 2, 29));
    EXPECT_FALSE(t.GetFieldValue("OK").isValid()) << "'?' is an unset logical";
    EXPECT_EQ(t.GetMemo("NOTE"), c.memoExt ? kMemo2 : QString());
    // Tags work on foreign tables too.
    t.Close();
    // Reopened with only the path before tags are created on the foreign file.
    t.Open(dir.Path("F.dbf"));
    t.CreateTags({{"SUM", "SUM", "", false, 0}});
    t.SetTag("SUM");
    t.SetShowDeleted(true);
    // With deleted records shown, the SUM order is record 2 (-7.00), then record 3 with the blank
    // sum, then record 1 (123.45).
    EXPECT_EQ(RecNos(t), (QList<quint32>{2, 3, 1}));
  }
}

TEST(DbfForeign, OurRecordsAreTheDbaseBytes) {
  TScratch dir;
  // The same three records written by hand and by the engine.
  QList<int> blocks;
  // One memo gives block 1, which matches the "1" pointer in the hand-written first record.
  const QByteArray dbt = RawDbt3({Oem(kMemo1)}, &blocks);
  const QList<QByteArray> recs = {
      Rec(false, QStringLiteral("Иванов"), "123.45", "19700102", 'T', RightAlign("1", 10)),
      Rec(false, QStringLiteral("Петров"), "-7.00", "        ", 'F', QByteArray(10, ' ')),
  };
  // Version 0x83 and language 0x65 are the bytes the engine must write for this table with a memo
  // field.
  const QByteArray hand = RawDbf(0x83, 0x65, kFields, recs);
  TDbfTable::Create(dir.Path("Ours.dbf"), {TFieldDef::C("NAME", 12), TFieldDef::N("SUM", 9, 2), TFieldDef::D("BORN"),
                                           TFieldDef::L("OK"), TFieldDef::M("NOTE")});
  {
    TDbfTable t;
    t.Open(dir.Path("Ours.dbf"));
    t.Append();
    t.SetString("NAME", QStringLiteral("Иванов"));
    t.SetNumber("SUM", 123.45);
    t.SetDate("BORN", QDate(1970, 1, 2));
    t.SetBool("OK", true);
    t.SetMemo("NOTE", kMemo1);
    t.Post();
    t.Append();
    t.SetString("NAME", QStringLiteral("Петров"));
    t.SetNumber("SUM", -7);
    t.SetBool("OK", false);
    t.Post();
  }
  const QByteArray ours = ReadAll(dir.Path("Ours.dbf"));
  // Header bytes 1 to 3 (the update date) and 16 to 28 are not compared. From offset 32 on, the
  // files must match exactly.
  EXPECT_EQ(ours.mid(0, 1), hand.mid(0, 1));
  EXPECT_EQ(ours.mid(4, 12), hand.mid(4, 12)) << "count, header and record length";
  EXPECT_EQ(ours.mid(29, 1), hand.mid(29, 1));
  EXPECT_EQ(ours.mid(32), hand.mid(32)) << "field descriptors, records and end marker";
  const QByteArray ourDbt = ReadAll(dir.Path("Ours.dbt"));
  // Of the memo header only the first four bytes are compared. The blocks from offset 512 must
  // match byte for byte.
  EXPECT_EQ(ourDbt.left(4), dbt.left(4)) << "next free block";
  EXPECT_EQ(ourDbt.mid(512), dbt.mid(512)) << "memo blocks";
}

TEST(DbfForeign, DamagedTablesGiveAClearErrorOrAnEmptyValue) {
  // Record length 1 + 4 + 5 + 8 + 10 = 28 bytes. The header is 32 + 4 * 32 + 1 = 161 bytes.
  const QList<TRawField> f = {{"A", 'C', 4}, {"N", 'N', 5}, {"D", 'D', 8}, {"M", 'M', 10}};
  // The good record: a blank deleted mark, "abcd", "   12" filling the 5-wide number, a date and
  // memo pointer 1.
  const QByteArray good = RawDbf(0x83, 0x65, f, {QByteArray(" abcd   12") + QByteArray("20240101") + RightAlign("1", 10)});
  // Returns a copy of the good file with bytes overwritten from offset at. Each case below damages
  // exactly one spot.
  auto patched = [&](int at, QByteArray bytes) {
    QByteArray b = good;
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  struct TBad {
    const char* what;
    QByteArray bytes;
  };
  // Cutting at 70 bytes stops inside the second descriptor (bytes 64 to 95). 0x10 claims a 16-byte
  // header, shorter than the 32-byte prefix. 5 is below the 28 bytes the fields need. Offset 48 is
  // the first field's width byte. 11 zero bytes blank the first name. 0x0D at offset 32 ends the
  // descriptors before any field.
  const QList<TBad> refused = {
      {"empty file", QByteArray()},
      {"shorter than a header", good.left(20)},
      {"header cut inside the fields", good.left(70)},
      {"unknown version byte", patched(0, QByteArray(1, '\x42'))},
      {"header length too small", patched(8, QByteArray("\x10\x00", 2))},
      {"record length below the fields", patched(10, QByteArray("\x05\x00", 2))},
      {"field of width 0", patched(32 + 16, QByteArray(1, '\0'))},
      {"field without a name", patched(32, QByteArray(11, '\0'))},
      {"no fields", patched(32, QByteArray(1, '\x0D'))},
  };
  for (const TBad& c : refused) {
    TScratch dir;
    WriteAll(dir.Path("B.dbf"), c.bytes);
    TDbfTable t;
    // An open that succeeds counts as a failure. Only TKvError is caught, and its text must name
    // the file.
    try {
      t.Open(dir.Path("B.dbf"));
      ADD_FAILURE() << c.what << ": opened";
    } catch (const TKvError& e) {
      EXPECT_TRUE(e.Text().contains(QStringLiteral("B.dbf"))) << c.what << ": " << e.Text().toStdString();
    }
  }

  // Damage inside records and memos reads as empty values.
  struct TValueCase {
    const char* what;
    QByteArray record;
    QByteArray dbt;
    QString a;
    double n;
    QDate d;
    QString m;
  };
  QList<int> blocks;
  // "hello" lands in block 1. The cut at 517 keeps the header and the five letters but not the two
  // 0x1A end bytes.
  const QByteArray dbt = RawDbt3({"hello"}, &blocks);
  QByteArray unterminated = dbt;
  unterminated.truncate(512 + 5);
  // In each damaged case only the damaged field changes. A bad number reads 0, a bad date reads an
  // invalid QDate, a bad memo pointer or a missing memo file reads an empty memo, and zero bytes
  // end the text at "ab".
  const QList<TValueCase> values = {
      {"good", " abcd   12" + QByteArray("20240101") + RightAlign("1", 10), dbt, "abcd", 12, QDate(2024, 1, 1), "hello"},
      {"letters in a number", " abcd 1x2 " + QByteArray("20240101") + RightAlign("1", 10), dbt, "abcd", 0, QDate(2024, 1, 1), "hello"},
      {"two signs", " abcd --1 " + QByteArray("20240101") + RightAlign("1", 10), dbt, "abcd", 0, QDate(2024, 1, 1), "hello"},
      {"letters in a date", " abcd   12" + QByteArray("2024AB01") + RightAlign("1", 10), dbt, "abcd", 12, QDate(), "hello"},
      {"31 February", " abcd   12" + QByteArray("20240231") + RightAlign("1", 10), dbt, "abcd", 12, QDate(), "hello"},
      {"memo past the end", " abcd   12" + QByteArray("20240101") + RightAlign("999999", 10), dbt, "abcd", 12, QDate(2024, 1, 1), ""},
      {"memo pointer garbage", " abcd   12" + QByteArray("20240101") + QByteArray("12ab      "), dbt, "abcd", 12, QDate(2024, 1, 1), ""},
      {"memo without end mark", " abcd   12" + QByteArray("20240101") + RightAlign("1", 10), unterminated, "abcd", 12, QDate(2024, 1, 1), "hello"},
      {"memo file missing", " abcd   12" + QByteArray("20240101") + RightAlign("1", 10), QByteArray(), "abcd", 12, QDate(2024, 1, 1), ""},
      {"zero bytes in text", QByteArray(" ab\0\0", 5) + "   12" + QByteArray("20240101") + RightAlign("1", 10), dbt, "ab", 12, QDate(2024, 1, 1), "hello"},
  };
  for (const TValueCase& c : values) {
    SCOPED_TRACE(c.what);
    TScratch dir;
    WriteAll(dir.Path("V.dbf"), RawDbf(0x83, 0x65, f, {c.record}));
    // Only "memo file missing" uses a null array, so it is the only case with no V.dbt on disk.
    if (!c.dbt.isNull()) WriteAll(dir.Path("V.dbt"), c.dbt);
    TDbfTable t;
    t.Open(dir.Path("V.dbf"));
    ASSERT_EQ(t.RecNo(), 1u);
    EXPECT_EQ(t.GetString("A"), c.a);
    EXPECT_EQ(t.GetNumber("N"), c.n);
    EXPECT_EQ(t.GetDate("D"), c.d);
    EXPECT_EQ(t.GetMemo("M"), c.m);
    // The cases that expect 0 are the damaged numbers; for these the text of N must be empty too,
    // not the raw bytes.
    if (c.n == 0) {
      EXPECT_EQ(t.GetString("N"), QString());
    }
  }
}

TEST(DbfForeign, AHeaderThatDisagreesWithTheFileSize) {
  const QList<TRawField> f = {{"A", 'C', 3}};
  // Each record is 4 bytes: the deleted mark and 3 characters.
  const QList<QByteArray> recs = {" one", " two", " thr"};
  struct TCase {
    const char* what;
    QByteArray bytes;
    quint32 shared;     // records a shared open reads
    quint32 repaired;   // records after an exclusive open
  };
  const QByteArray full = RawDbf(0x03, 0, f, recs);  // 3 records, end marker
  // Only the count changes, to 5, while the file still holds 3 records.
  QByteArray claimsFive = full;
  claimsFive[4] = 5;
  // A whole fourth record sits between the counted ones and the end marker.
  QByteArray orphan = full.left(full.size() - 1) + " fou" + QByteArray(1, '\x1A');  // header still says 3
  QByteArray partial = full.left(full.size() - 1) + " f";                         // half a record, no marker
  // A shared open trusts neither the count nor extra bytes beyond what the file holds. An
  // exclusive open adopts a whole extra record but drops a half one and an overstated count.
  const QList<TCase> cases = {
      {"header claims more than the file holds", claimsFive, 3, 3},
      {"a whole record after the counted ones", orphan, 3, 4},
      {"a partial record at the end", partial, 3, 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TScratch dir;
    WriteAll(dir.Path("H.dbf"), c.bytes);
    {
      TDbfTable t;
      t.Open(dir.Path("H.dbf"));
      EXPECT_EQ(t.RecordCount(), c.shared);
      EXPECT_EQ(RecNos(t).size(), qsizetype(c.shared));
    }
    {
      TDbfTable t;
      t.Open(dir.Path("H.dbf"), TOpenMode::Exclusive);
      EXPECT_EQ(t.RecordCount(), c.repaired);
      t.Last();
      EXPECT_EQ(t.RecNo(), c.repaired);
    }
    const QByteArray b = ReadAll(dir.Path("H.dbf"));
    EXPECT_EQ(Le32(b, 4), c.repaired);
    // The repaired size is header + count × record length + the marker. For the orphan case: 65 +
    // 4 × 4 + 1 = 82.
    EXPECT_EQ(b.size(), Le16(b, 8) + int(c.repaired) * Le16(b, 10) + 1);
    EXPECT_EQ(b.back(), char(0x1A));
    // And appending afterwards continues after the last record.
    TDbfTable t;
    t.Open(dir.Path("H.dbf"));
    t.Append();
    t.SetString("A", "new");
    t.Post();
    // The appended row is numbered right after the repaired count, for example 5 in the orphan
    // case.
    EXPECT_EQ(t.RecNo(), c.repaired + 1);
    EXPECT_EQ(Column(t, "A").last(), "new");
  }
}

// Other programs leave bytes after the end marker (blocks padded with
// zeros or more markers). They are no records: an exclusive open neither
// counts them nor rewrites the file.
TEST(DbfForeign, BytesAfterTheEndMarkerAreNoRecords) {
  const QList<TRawField> f = {{"A", 'C', 3}};
  const QByteArray full = RawDbf(0x03, 0, f, {" one", " two", " thr"});  // 3 records, end marker
  // The file without its final 0x1A, so the cases can place their own tail after record 3.
  const QByteArray unmarked = full.left(full.size() - 1);
  struct TCase {
    const char* what;
    QByteArray bytes;
    quint32 records;
    bool unchanged;  // the exclusive open leaves the file as it was
  };
  // The first three cases only pad after a proper marker and must be left as they are. The next
  // two put a full record, even a deleted one, before the marker, and it gets counted. Eight zero
  // bytes in place of the marker could fill two 4-byte records but are not taken as records.
  const QList<TCase> cases = {
      {"zeros after the marker", full + QByteArray(40, '\0'), 3, true},
      {"markers after the marker", full + QByteArray(9, '\x1A'), 3, true},
      {"blanks after the marker", full + QByteArray(12, ' '), 3, true},
      {"an uncounted record, then padding", unmarked + " fou" + QByteArray(1, '\x1A') + QByteArray(20, '\0'), 4, false},
      {"an uncounted deleted record", unmarked + "*fou" + QByteArray(1, '\x1A'), 4, false},
      {"zeros where the marker belongs", unmarked + QByteArray(8, '\0'), 3, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TScratch dir;
    WriteAll(dir.Path("P.dbf"), c.bytes);
    {
      TDbfTable t;
      t.Open(dir.Path("P.dbf"), TOpenMode::Exclusive);
      EXPECT_EQ(t.RecordCount(), c.records);
      // Deleted records are shown so the uncounted deleted record is walked too.
      t.SetShowDeleted(true);
      EXPECT_EQ(RecNos(t).size(), qsizetype(c.records));
    }
    const QByteArray b = ReadAll(dir.Path("P.dbf"));
    EXPECT_EQ(Le32(b, 4), c.records);
    if (c.unchanged) {
      // The whole file is compared, header included, so even the count bytes must not be
      // rewritten.
      EXPECT_EQ(b, c.bytes);
    } else {
      // Rewritten files end right after the counted records with a single marker.
      EXPECT_EQ(b.size(), Le16(b, 8) + int(c.records) * Le16(b, 10) + 1);
      EXPECT_EQ(b.back(), char(0x1A));
    }
  }
}
