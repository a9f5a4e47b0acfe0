// Tables: creation, the bytes on disk, values of every field type,
// editing, deleting and packing.
#include <QDate>

#include "dbf_fixture.h"

using namespace Dbf;
using namespace DbfTest;

namespace {

// Seven fields of every type, with N given both with and without decimals; the layout checks below
// count on this exact list, where the widths are C 20, N 12 and 5, F 8, and D, L and M take 8, 1
// and 10.
TFieldList AllTypes() {
  return {TFieldDef::C("NAME", 20), TFieldDef::N("SUM", 12, 2), TFieldDef::N("CNT", 5),
          TFieldDef::F("RATE", 8, 3), TFieldDef::D("BORN"),      TFieldDef::L("FLAG"),
          TFieldDef::M("NOTE")};
}

// Sixty repeated lines, long enough that the cp866 form spans more than three 512-byte memo
// blocks, as checked in the round-trip test, with letters such as Ё and ъ that a code page
// conversion must carry over.
const QString kLongCyrillic = [] {
  QString s;
  for (int i = 0; i < 60; ++i) s += QStringLiteral("Строка %1: Ёжик в тумане, съешь же ещё этих мягких булок. ").arg(i);
  return s;
}();

}  // namespace

TEST(DbfTable, NewTableHasTheDbaseLayout) {
  TScratch dir;
  const QString path = dir.Path("T.dbf");
  TDbfTable::Create(path, AllTypes());
  const QByteArray b = ReadAll(path);
  ASSERT_GE(b.size(), 32);
  EXPECT_EQ(quint8(b[0]), 0x83) << "dBASE III with memo";
  EXPECT_EQ(Le32(b, 4), 0u);
  // A 32-byte table header, one 32-byte descriptor for each of the seven fields, and one
  // terminator byte give 32 + 224 + 1 = 257.
  EXPECT_EQ(Le16(b, 8), 32 + 7 * 32 + 1);
  // One deletion flag byte comes before the field widths, so the record length is 1 + 20 + 12 + 5
  // + 8 + 8 + 1 + 10 = 65.
  EXPECT_EQ(Le16(b, 10), 1 + 20 + 12 + 5 + 8 + 8 + 1 + 10);
  EXPECT_EQ(quint8(b[29]), 0x65) << "cp866 language driver";
  EXPECT_EQ(b[32 + 7 * 32], char(0x0D));
  EXPECT_EQ(b.back(), char(0x1A));
  // With no records the file holds only the header and the 0x1A end marker.
  EXPECT_EQ(b.size(), Le16(b, 8) + 1);
  const QDate today = QDate::currentDate();
  // The header keeps the year as an offset from 1900, then the month and the day.
  EXPECT_EQ(quint8(b[1]) + 1900, today.year());
  EXPECT_EQ(quint8(b[2]), today.month());
  EXPECT_EQ(quint8(b[3]), today.day());
  // Field descriptors: name, type, width, decimals.
  EXPECT_EQ(b.mid(32, 4), QByteArray("NAME"));
  EXPECT_EQ(b[32 + 11], 'C');
  EXPECT_EQ(quint8(b[32 + 16]), 20);
  EXPECT_EQ(b[64 + 11], 'N');
  EXPECT_EQ(quint8(b[64 + 16]), 12);
  EXPECT_EQ(quint8(b[64 + 17]), 2);

  // A fresh memo file is one 512-byte header block, whose first four bytes name block 1 as the
  // next free one.
  const QByteArray dbt = ReadAll(dir.Path("T.dbt"));
  ASSERT_EQ(dbt.size(), 512);
  EXPECT_EQ(Le32(dbt, 0), 1u) << "next free block";

  // A table with no memo field gets type byte 0x03 and no memo file at all.
  TDbfTable::Create(dir.Path("NoMemo.dbf"), {TFieldDef::N("InfoYear", 4)});
  const QByteArray plain = ReadAll(dir.Path("NoMemo.dbf"));
  EXPECT_EQ(quint8(plain[0]), 0x03);
  EXPECT_EQ(plain.mid(32, 9), QByteArray("InfoYear\0", 9)) << "names keep their spelling";
  EXPECT_FALSE(QFile::exists(dir.Path("NoMemo.dbt")));
  TDbfTable t;
  t.Open(dir.Path("NoMemo.dbf"));
  // A field lookup ignores case, while the descriptor keeps the mixed-case name as it was given.
  EXPECT_EQ(t.FieldIndex("INFOYEAR"), 0);
  EXPECT_EQ(t.Field(0).name, "InfoYear");
}

TEST(DbfTable, CreateRefusesBadDefinitions) {
  TScratch dir;
  // In order: no fields, a twelve-character name, two names that differ only in case, widths 0 and
  // 256, a numeric width of 21, four decimals in a width of 5, a name starting with a digit, and a
  // name with a space.
  const QList<TFieldList> bad = {
      {},
      {TFieldDef::C("TOOLONGNAME1", 5)},
      {TFieldDef::C("A", 5), TFieldDef::N("a", 3)},
      {TFieldDef::C("A", 0)},
      {TFieldDef::C("A", 256)},
      {TFieldDef::N("A", 21)},
      {TFieldDef::N("A", 5, 4)},
      {TFieldDef::C("1A", 5)},
      {TFieldDef::C("A B", 5)},
  };
  for (const TFieldList& f : bad) {
    EXPECT_THROW(TDbfTable::Create(dir.Path("Bad.dbf"), f), TKvError);
    // A refused definition must leave no half-written file behind.
    EXPECT_FALSE(QFile::exists(dir.Path("Bad.dbf")));
  }
  TDbfTable::Create(dir.Path("Once.dbf"), {TFieldDef::C("A", 1)});
  // Create never opens or overwrites an existing table.
  EXPECT_THROW(TDbfTable::Create(dir.Path("Once.dbf"), {TFieldDef::C("A", 1)}), TKvError);
  EXPECT_THROW(TDbfTable::Create(dir.Path("ONCE.DBF"), {TFieldDef::C("A", 1)}), TKvError)
      << "an existing file is found without regard to case";
}

TEST(DbfTable, EveryFieldTypeRoundTrips) {
  TScratch dir;
  const QString path = dir.Path("T.dbf");
  TDbfTable::Create(path, AllTypes());
  {
    TDbfTable t;
    t.Open(path);
    t.Append();
    // Setters take field names in any case.
    t.SetString("name", QStringLiteral("Ёлкина-Щукина Юлия"));
    t.SetNumber("SUM", -12345.675);
    t.SetNumber("cnt", 42);
    t.SetNumber("RATE", 1.5);
    t.SetDate("BORN", QDate(1961, 4, 12));
    t.SetBool("FLAG", true);
    t.SetMemo("NOTE", kLongCyrillic);
    t.Post();
    // An append posted with no setters gives a record whose every field is empty.
    t.Append();  // all empty
    t.Post();
    EXPECT_EQ(t.RecordCount(), 2u);
  }
  TDbfTable t;
  // Opening finds the file whatever the case of the name.
  t.Open(dir.Path("t.DBF"));
  ASSERT_EQ(t.RecordCount(), 2u);
  t.GoTo(1);
  EXPECT_EQ(t.GetString("NAME"), QStringLiteral("Ёлкина-Щукина Юлия"));
  EXPECT_DOUBLE_EQ(t.GetNumber("SUM"), -12345.68) << "rounded half away from zero to 2 decimals";
  EXPECT_EQ(t.GetString("SUM"), QStringLiteral("-12345.68"));
  EXPECT_EQ(t.GetInt("CNT"), 42);
  EXPECT_DOUBLE_EQ(t.GetNumber("RATE"), 1.5);
  EXPECT_EQ(t.GetDate("BORN"), QDate(1961, 4, 12));
  EXPECT_EQ(t.GetString("BORN"), QStringLiteral("12.04.1961"));
  EXPECT_TRUE(t.GetBool("FLAG"));
  EXPECT_EQ(t.GetMemo("NOTE"), kLongCyrillic);
  EXPECT_GT(Text::ToOem(kLongCyrillic).size(), 3 * 512) << "the memo spans several blocks";
  EXPECT_EQ(t.GetRaw("NAME"), Pad(Oem(QStringLiteral("Ёлкина-Щукина Юлия")), 20)) << "stored as cp866";
  for (int i = 0; i < t.FieldCount(); ++i) EXPECT_FALSE(t.IsEmpty(i)) << i;

  t.GoTo(2);
  for (int i = 0; i < t.FieldCount(); ++i) {
    EXPECT_TRUE(t.IsEmpty(i)) << i;
    // An empty field reads as an invalid QVariant, not as zero or an empty string.
    EXPECT_FALSE(t.GetFieldValue(i).isValid()) << i;
  }
  EXPECT_EQ(t.GetString("NAME"), QString());
  EXPECT_EQ(t.GetNumber("SUM"), 0);
  EXPECT_TRUE(t.GetDate("BORN").isNull());
  EXPECT_FALSE(t.GetBool("FLAG"));
  EXPECT_EQ(t.GetMemo("NOTE"), QString());

  // The memo is stored as dBASE III blocks ended by 0x1A 0x1A.
  const QByteArray dbt = ReadAll(dir.Path("T.dbt"));
  const QByteArray oem = Text::ToOem(kLongCyrillic);
  // Block 0 is the memo header, so the first memo starts at byte 512.
  EXPECT_EQ(dbt.mid(512, oem.size()), oem);
  EXPECT_EQ(dbt.mid(512 + oem.size(), 2), QByteArray("\x1A\x1A", 2));
  EXPECT_EQ(dbt.size() % 512, 0);
  // The next-free counter equals the number of blocks, that is, the block just after the last one
  // written.
  EXPECT_EQ(Le32(dbt, 0), quint32(dbt.size() / 512));
  // The header counts the records, and the end marker follows the last.
  const QByteArray b = ReadAll(dir.Path("T.dbf"));
  EXPECT_EQ(Le32(b, 4), 2u);
  // Header length, plus two records of the record length, plus the single end marker byte.
  EXPECT_EQ(b.size(), Le16(b, 8) + 2 * Le16(b, 10) + 1);
  EXPECT_EQ(b.back(), char(0x1A));
}

TEST(DbfTable, GenericValuesFollowTheFieldType) {
  TScratch dir;
  TDbfTable::Create(dir.Path("T.dbf"), AllTypes());
  TDbfTable t;
  t.Open(dir.Path("T.dbf"));
  t.Append();
  t.SetFieldValue("NAME", QStringLiteral("ПЕТРОВ"));
  // The generic setter converts by field type: an int goes into a numeric field, " 12 " is read
  // with its spaces trimmed, "2,25" is read with a decimal comma, and a date is read as
  // day.month.year.
  t.SetFieldValue("SUM", 7);
  t.SetFieldValue("CNT", QStringLiteral(" 12 "));
  t.SetFieldValue("RATE", QStringLiteral("2,25"));
  t.SetFieldValue("BORN", QStringLiteral("01.02.2003"));
  t.SetFieldValue("FLAG", false);
  t.SetFieldValue("NOTE", QStringLiteral("memo"));
  t.Post();
  EXPECT_EQ(t.GetFieldValue("NAME"), QVariant(QStringLiteral("ПЕТРОВ")));
  // Every numeric field, with or without decimals, comes back as a double.
  EXPECT_EQ(t.GetFieldValue("SUM"), QVariant(7.0));
  EXPECT_EQ(t.GetFieldValue("CNT"), QVariant(12.0));
  EXPECT_EQ(t.GetFieldValue("RATE"), QVariant(2.25));
  EXPECT_EQ(t.GetFieldValue("BORN"), QVariant(QDate(2003, 2, 1)));
  EXPECT_EQ(t.GetFieldValue("FLAG"), QVariant(false));
  EXPECT_EQ(t.GetFieldValue("NOTE"), QVariant(QStringLiteral("memo")));
  t.Edit();
  // A null QVariant empties the field, the memo included.
  t.SetFieldValue("BORN", QVariant());
  t.SetFieldValue("NOTE", QVariant());
  t.Post();
  EXPECT_TRUE(t.IsEmpty("BORN"));
  EXPECT_TRUE(t.IsEmpty("NOTE"));
}

TEST(DbfTable, SettersRefuseWhatTheFieldCannotHold) {
  TScratch dir;
  TDbfTable::Create(dir.Path("T.dbf"), AllTypes());
  TDbfTable t;
  t.Open(dir.Path("T.dbf"));
  EXPECT_THROW(t.SetString("NAME", "x"), TKvError) << "not editing";
  t.Append();
  // 123456 has six digits, one more than an N 5 field holds.
  EXPECT_THROW(t.SetNumber("CNT", 123456), TKvError) << "does not fit N 5";
  // Width 12 with 2 decimals leaves 12 - 2 - 1 = 9 integer digits, so 999999999.99 fits exactly
  // while 1e12 needs 13.
  EXPECT_THROW(t.SetNumber("SUM", 1e12), TKvError) << "does not fit N 12,2";
  EXPECT_NO_THROW(t.SetNumber("SUM", 999999999.99));
  EXPECT_THROW(t.SetString("CNT", "12a"), TKvError);
  // The date string is parsed and checked, so 31 February is refused.
  EXPECT_THROW(t.SetString("BORN", "31.02.2000"), TKvError);
  EXPECT_THROW(t.SetString("FLAG", "maybe"), TKvError);
  EXPECT_THROW(t.SetBool("BORN", true), TKvError);
  EXPECT_THROW(t.SetString("NOSUCH", "x"), TKvError);
  EXPECT_THROW(t.GetString(99), TKvError);
  // Text longer than the field is cut to its width.
  t.SetString("NAME", QString(30, QChar(u'Ж')));
  EXPECT_EQ(t.GetString("NAME"), QString(20, QChar(u'Ж')));
  // Cancelling the append writes nothing, so the table still has no records.
  t.Cancel();
  EXPECT_EQ(t.RecordCount(), 0u);
}

TEST(DbfTable, EditCancelAndPostKeepTheRightValues) {
  TScratch dir;
  TDbfTable::Create(dir.Path("T.dbf"), AllTypes());
  TDbfTable t;
  t.Open(dir.Path("T.dbf"));
  for (const char* n : {"A", "B", "C"}) {
    t.Append();
    t.SetString("NAME", n);
    t.Post();
  }
  t.GoTo(2);
  t.Edit();
  t.SetString("NAME", "X");
  t.SetMemo("NOTE", "draft");
  EXPECT_EQ(t.GetString("NAME"), "X");
  EXPECT_EQ(t.GetMemo("NOTE"), "draft");
  // Cancel restores both the text field and the memo to their posted values.
  t.Cancel();
  EXPECT_EQ(t.GetString("NAME"), "B");
  EXPECT_TRUE(t.IsEmpty("NOTE"));
  EXPECT_EQ(t.State(), TEditState::Browse);

  // Navigation posts a pending edit.
  t.Edit();
  t.SetString("NAME", "BB");
  t.Next();
  EXPECT_EQ(t.GetString("NAME"), "C");
  t.GoTo(2);
  EXPECT_EQ(t.GetString("NAME"), "BB");

  // A cancelled append leaves the cursor where it was.
  t.GoTo(3);
  t.Append();
  t.SetString("NAME", "D");
  t.Cancel();
  EXPECT_EQ(t.RecNo(), 3u);
  EXPECT_EQ(t.RecordCount(), 3u);
  EXPECT_EQ(Column(t, "NAME"), (QStringList{"A", "BB", "C"}));
}

TEST(DbfTable, NavigationFlagsFollowDataSetRules) {
  TScratch dir;
  TDbfTable::Create(dir.Path("T.dbf"), {TFieldDef::N("N", 3)});
  TDbfTable t;
  t.Open(dir.Path("T.dbf"));
  // On an empty table both Bof and Eof are set and there is no current record.
  EXPECT_TRUE(t.Bof());
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.RecNo(), 0u);
  for (int i = 1; i <= 3; ++i) {
    t.Append();
    t.SetNumber("N", i);
    t.Post();
  }
  t.First();
  EXPECT_TRUE(t.Bof());
  EXPECT_FALSE(t.Eof());
  t.Next();
  t.Next();
  EXPECT_EQ(t.RecNo(), 3u);
  EXPECT_FALSE(t.Eof());
  t.Next();
  // A Next past the last record sets Eof but leaves the cursor on record 3.
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.RecNo(), 3u) << "stays on the last record";
  t.Prior();
  EXPECT_EQ(t.RecNo(), 2u);
  EXPECT_FALSE(t.Eof());
  // Last sets Eof, so a forward loop started from it runs no steps.
  t.Last();
  EXPECT_TRUE(t.Eof());
  QList<int> back;
  // Walking back from the last record ends when Prior goes past the first one and sets Bof.
  for (t.Last(); !t.Bof(); t.Prior()) back << int(t.GetInt("N"));
  EXPECT_EQ(back, (QList<int>{3, 2, 1}));
  // GoTo beyond the record count returns false, sets Eof and leaves no current record.
  EXPECT_FALSE(t.GoTo(4));
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.RecNo(), 0u);
  EXPECT_TRUE(t.GoTo(2));
  const TPosition p = t.SavePosition();
  t.First();
  t.RestorePosition(p);
  EXPECT_EQ(t.RecNo(), 2u);
}

TEST(DbfTable, DeleteHidesRecordsAndMovesOnRecallBringsThemBack) {
  TScratch dir;
  TDbfTable::Create(dir.Path("T.dbf"), {TFieldDef::N("N", 3)});
  TDbfTable t;
  t.Open(dir.Path("T.dbf"));
  for (int i = 1; i <= 4; ++i) {
    t.Append();
    t.SetNumber("N", i);
    t.Post();
  }
  t.GoTo(2);
  t.Delete();
  EXPECT_EQ(t.RecNo(), 3u) << "moves to the next record";
  t.GoTo(4);
  t.Delete();
  EXPECT_EQ(t.RecNo(), 3u) << "the last one gone: moves to the prior";
  EXPECT_FALSE(t.Eof());
  EXPECT_EQ(RecNos(t), (QList<quint32>{1, 3}));
  EXPECT_EQ(t.RecordCount(), 4u) << "still in the file";
  EXPECT_EQ(t.VisibleCount(), 2u);

  // Deleting everything shown, the way a data set loop does.
  for (t.First(); !t.Eof();) t.Delete();
  EXPECT_TRUE(t.Bof());
  EXPECT_EQ(t.VisibleCount(), 0u);

  // Showing deleted records brings all four back into the order, and only then can one be reached
  // and recalled.
  t.SetShowDeleted(true);
  EXPECT_EQ(RecNos(t), (QList<quint32>{1, 2, 3, 4}));
  t.GoTo(2);
  EXPECT_TRUE(t.IsDeleted());
  t.Recall();
  EXPECT_FALSE(t.IsDeleted());
  t.SetShowDeleted(false);
  EXPECT_EQ(RecNos(t), (QList<quint32>{2}));
  // Record 1 starts right after the header, and its first byte is the deletion flag.
  EXPECT_EQ(ReadAll(dir.Path("T.dbf"))[Le16(ReadAll(dir.Path("T.dbf")), 8)], '*') << "record 1 marked on disk";
}

TEST(DbfTable, PackRemovesDeletedRecordsAndNeedsExclusive) {
  TScratch dir;
  const QString path = dir.Path("T.dbf");
  TDbfTable::Create(path, {TFieldDef::N("N", 3), TFieldDef::M("NOTE")});
  {
    TDbfTable t;
    t.Open(path);
    t.CreateTags({{"N", "N", "", false, 0}});
    for (int i = 1; i <= 6; ++i) {
      t.Append();
      // N runs from 9 down to 4, so the tag order is the reverse of the record order.
      t.SetNumber("N", 10 - i);
      t.SetMemo("NOTE", QStringLiteral("заметка %1").arg(i));
      t.Post();
    }
    for (quint32 r : {1u, 4u, 6u}) {
      t.GoTo(r);
      t.Delete();
    }
    // Pack is refused while the table is open shared.
    EXPECT_THROW(t.Pack(), TKvError);
  }
  TDbfTable t;
  t.Open(path, TOpenMode::Exclusive);
  t.Pack();
  EXPECT_EQ(t.RecordCount(), 3u);
  t.SetShowDeleted(true);
  QStringList notes;
  for (t.First(); !t.Eof(); t.Next()) notes << t.GetMemo("NOTE");
  // Only records 2, 3 and 5 are left, each still with its own memo.
  EXPECT_EQ(notes, (QStringList{"заметка 2", "заметка 3", "заметка 5"}));
  // Tag names are also looked up without regard to case.
  t.SetTag("n");
  // Records 2, 3 and 5 hold 8, 7 and 5, which the tag puts in ascending order.
  EXPECT_EQ(Column(t, "N"), (QStringList{"5", "7", "8"}));
  t.Close();
  const QByteArray b = ReadAll(path);
  EXPECT_EQ(Le32(b, 4), 3u);
  EXPECT_EQ(b.size(), Le16(b, 8) + 3 * Le16(b, 10) + 1);
  // A finished pack leaves no temporary table file behind.
  EXPECT_FALSE(QFile::exists(path + ".pack~"));
}

TEST(DbfTable, TranslationOffReadsAndWritesWindowsText) {
  TScratch dir;
  TDbfTable::Create(dir.Path("T.dbf"), {TFieldDef::C("NAME", 10)});
  TDbfTable t;
  t.Open(dir.Path("T.dbf"));
  // With translation off, text is stored in the Windows code page instead of cp866.
  t.SetOemTranslation(false);
  t.Append();
  t.SetString("NAME", QStringLiteral("Жук"));
  t.Post();
  EXPECT_EQ(t.GetRaw("NAME"), Pad(Text::ToAnsi(QStringLiteral("Жук")), 10));
  t.SetOemTranslation(true);
  // Turning translation back on reads the same stored bytes as if they were cp866.
  EXPECT_EQ(t.GetString("NAME"), Text::FromOem(Text::ToAnsi(QStringLiteral("Жук"))));
}
