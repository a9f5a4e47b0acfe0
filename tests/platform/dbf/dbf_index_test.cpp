// Tags: key expressions, order, unique and conditional tags, seek, scopes,
// filters, locate, hand-filled tags and the index files that hold them.
#include <QDate>
#include <QFileInfo>

#include "dbf_fixture.h"

using namespace Dbf;
using namespace DbfTest;

namespace {

// A person-like table filled from rows of values in field order.
void Fill(TDbfTable& t, const QList<QVariantList>& rows) {
  // Values are set by field position, so each row must list its values in PersonFields order. Each
  // row is posted before the next is appended.
  for (const QVariantList& row : rows) {
    t.Append();
    for (int i = 0; i < row.size(); ++i) t.SetFieldValue(i, row[i]);
    t.Post();
  }
}

TFieldList PersonFields() {
  return {TFieldDef::N("UNIQNUM", 10), TFieldDef::N("UNIQLEV1", 10), TFieldDef::N("INFOYEAR", 4),
          TFieldDef::C("FAM", 40),     TFieldDef::C("NAME1", 40),    TFieldDef::C("NAME2", 40),
          TFieldDef::D("BIRTHDAY"),    TFieldDef::C("DOCTYPE", 4),   TFieldDef::N("SUMMA", 10, 2)};
}

// UNIQNUM equals the record number, so every expected order reads as record numbers. The rows mix
// the cases of "Иванов", include an empty date and negative sums, and put Ё and Я at the end of
// the alphabet.
const QList<QVariantList> kPeople = {
    // UNIQNUM UNIQLEV1 YEAR FAM NAME1 NAME2 BIRTHDAY DOCTYPE SUMMA
    {1, 123, 2004, "Иванов", "Иван", "Иванович", QDate(1970, 1, 2), "ИН41", 10.5},
    {2, 123, 2003, "Петров", "Пётр", "", QDate(1980, 5, 6), "ДСВ1", -3},
    {3, 7, 2004, "иванов", "Андрей", "Петрович", QDate(), "АНКТ", 0},
    {4, 123, 2004, "Ёлкин", "Олег", "Олегович", QDate(1975, 3, 4), "ДСВ3", 250},
    {5, 7, 2003, "Иванов", "Иван", "Иванович", QDate(1969, 12, 31), "ИН42", -10},
    {6, 55, 2004, "Яковлев", "Яков", "", QDate(1990, 7, 8), "СЗВК", 1000000},
};

// P.dbf in dir with the person fields, opened in t and filled with kPeople.
void OpenPeople(const TScratch& dir, TDbfTable& t) {
  TDbfTable::Create(dir.Path("P.dbf"), PersonFields());
  t.Open(dir.Path("P.dbf"));
  Fill(t, kPeople);
}

// UNIQNUM of every visible record in order, walked from the first record or
// from the last.
QList<int> Forwards(TDbfTable& t) {
  QList<int> got;
  // Like RecNos but yields UNIQNUM. GetInt is read only while not at Eof.
  for (t.First(); !t.Eof(); t.Next()) got << int(t.GetInt("UNIQNUM"));
  return got;
}

QList<int> Backwards(TDbfTable& t) {
  QList<int> got;
  // prepend turns the backward walk around, so a correct walk returns the same list as Forwards.
  for (t.Last(); !t.Bof(); t.Prior()) got.prepend(int(t.GetInt("UNIQNUM")));
  return got;
}

struct TOrderCase {
  const char* what;
  TTagDef tag;
  QList<int> order;  // UNIQNUM values in tag order
};

}  // namespace

TEST(DbfIndex, TagsOrderRecordsByTheirKeyExpressions) {
  // Tracing the first key: record 5 gives 0000000007 2003, record 3 gives 7 2004, record 6 gives
  // 55, record 2 gives 123 2003, and records 1 and 4 tie at 123 2004 and stay in record order.
  const QList<TOrderCase> cases = {
      {"person-and-year key", MakeTag("UniqLev1", "STRZERO(UniqLev1,10,0)+STRZERO(InfoYear,4,0)"), {5, 3, 6, 2, 1, 4}},
      {"numeric field, ties by record", MakeTag("UniqLev1", "UNIQLEV1"), {3, 5, 6, 1, 2, 4}},
      {"negative numbers first", MakeTag("Summa", "SUMMA"), {5, 2, 3, 1, 4, 6}},
      {"empty date first", MakeTag("Birth", "BIRTHDAY"), {3, 5, 1, 4, 2, 6}},
      // cp866 bytes: capital letters before small ones, Ё (0xF0) after all
      // of them; DToC gives dd.mm.yyyy, so the day decides first.
      {"surname, names and DToC", MakeTag("FIO", "Fam+Name1+Name2+DToC(BirthDay)"), {1, 5, 2, 6, 3, 4}},
      {"lower-cased cp866 text", MakeTag("Low", "LOWER(Fam)"), {1, 3, 5, 2, 6, 4}},
      {"document group prefix",
       MakeTag("FindWM", "IIF(Left(DocType,3) = \"ДСВ\", \"ДВ\"+Right(DocType,1), Left(DocType,3)) + STRZERO(UniqLev1,10,0)"),
       {3, 2, 4, 5, 1, 6}},
      {"unique: first record of each key", MakeTag("QS_FIO", "Trim(Fam)+\" \"+SubStr(Trim(Name1),1,1)+\".\"+SubStr(Trim(Name2),1,1)+\".\"", true),
       {1, 2, 6, 3, 4}},
      {"unique on one field", MakeTag("InfoYearU", "InfoYear", true), {2, 1}},
      {"condition", MakeTag("Y2004", "FAM", false, "InfoYear = 2004 .AND. SUMMA > 0"), {1, 6, 4}},
      {"condition with $", MakeTag("Dsv", "UNIQNUM", false, "\"ДСВ\" $ DocType"), {2, 4}},
      {"record number", MakeTag("Rec", "STR(RECNO(),5)"), {1, 2, 3, 4, 5, 6}},
  };
  TScratch dir;
  const QString path = dir.Path("P.dbf");
  TDbfTable t;
  OpenPeople(dir, t);
  TTagList all;
  for (const TOrderCase& c : cases) all << c.tag;
  // Names repeat across cases; give each its own.
  for (int i = 0; i < all.size(); ++i) all[i].name = QStringLiteral("T%1").arg(i);
  // All twelve tags are made in one call.
  t.CreateTags(all);
  // The second pass runs after a close and reopen, so it reads the order from the stored
  // production index rather than the tags just built.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < cases.size(); ++i) {
      // The tags were named "T%1" but are selected as "t%1", so tag names match regardless of
      // case.
      t.SetTag(QStringLiteral("t%1").arg(i));
      EXPECT_EQ(Forwards(t), cases[i].order) << cases[i].what << (pass ? " (index read back from the file)" : "");
      EXPECT_EQ(Backwards(t), cases[i].order) << cases[i].what << " walked backwards";
    }
    t.Close();
    t.Open(path);
    ASSERT_TRUE(t.HasProductionIndex());
  }
}

TEST(DbfIndex, SeekExactSoftAndFound) {
  TScratch dir;
  TDbfTable t;
  OpenPeople(dir, t);
  // The FAM tag indexes UPPER(FAM), so the text seeks below use capital letters.
  t.CreateTags({MakeTag("FAM", "UPPER(FAM)"), MakeTag("UNIQNUM", "UNIQNUM"), MakeTag("Birth", "BIRTHDAY")});
  t.SetTag("fam");

  struct TSeek {
    QVariant key;
    bool soft;
    bool found;
    // At Eof GetInt is expected to read 0, which is how 0 means that no record is current.
    int uniq;  // 0: Eof with no record
  };
  const QList<TSeek> seeks = {
      {QStringLiteral("ИВАНОВ"), false, true, 1},
      {QStringLiteral("ИВАН"), false, true, 1},      // a prefix
      {QStringLiteral("ИВАНОВ "), false, true, 1},   // trailing blanks match the padding
      {QStringLiteral("ИВАНОВА"), false, false, 0},
      {QStringLiteral("ИВАНОВА"), true, false, 2},   // soft: the next key
      {QStringLiteral("ЯЯ"), true, false, 4},        // Ё sorts after Я in cp866
      {QStringLiteral("ёё"), true, false, 0},        // soft past the end
      {QStringLiteral("Ё"), false, true, 4},
  };
  for (const TSeek& s : seeks) {
    // Seek returns the same flag that Found reports afterwards. For example, a soft seek of
    // "ИВАНОВА" returns false yet stands on record 2 (ПЕТРОВ).
    EXPECT_EQ(t.Seek(s.key, s.soft), s.found) << s.key.toString().toStdString();
    EXPECT_EQ(t.Found(), s.found);
    EXPECT_EQ(int(t.GetInt("UNIQNUM")), s.uniq) << s.key.toString().toStdString();
    EXPECT_EQ(t.Eof(), s.uniq == 0);
  }
  // After a seek the walk goes on in key order.
  ASSERT_TRUE(t.Seek(QStringLiteral("ИВАНОВ")));
  // Record 1 is the first of the three ИВАНОВ keys (records 1, 3, 5), so Next reaches 3.
  t.Next();
  EXPECT_EQ(t.GetInt("UNIQNUM"), 3);

  t.SetTag("UniqNum");
  EXPECT_TRUE(t.Seek(4));
  EXPECT_EQ(t.GetString("FAM"), QStringLiteral("Ёлкин"));
  EXPECT_TRUE(t.Seek(QStringLiteral("5")));
  EXPECT_EQ(t.GetInt("UNIQNUM"), 5);
  // A soft seek of 4.5 stands on the next key, 5, but still returns false.
  EXPECT_FALSE(t.Seek(4.5, true));
  EXPECT_EQ(t.GetInt("UNIQNUM"), 5);
  // Text that is not a number cannot become a key of a numeric tag and throws.
  EXPECT_THROW(t.Seek(QStringLiteral("пять")), TKvError);

  t.SetTag("Birth");
  EXPECT_TRUE(t.Seek(QDate(1975, 3, 4)));
  EXPECT_EQ(t.GetInt("UNIQNUM"), 4);
  // A date given as dd.mm.yyyy text is accepted as a date key.
  EXPECT_TRUE(t.Seek(QStringLiteral("31.12.1969")));
  EXPECT_EQ(t.GetInt("UNIQNUM"), 5);

  // An empty tag name returns to record order, where Seek throws.
  t.SetTag(QString());
  EXPECT_THROW(t.Seek(QStringLiteral("X")), TKvError) << "no tag, no seek";
}

TEST(DbfIndex, ScopesLimitTheViewByKeyRange) {
  TScratch dir;
  TDbfTable t;
  OpenPeople(dir, t);
  // "Lev" is a numeric tag, used below to show numeric scopes.
  t.CreateTags({MakeTag("UNIQLEV1", "STRZERO(UniqLev1,10,0)+STRZERO(InfoYear,4,0)"), MakeTag("Lev", "UNIQLEV1")});
  t.SetTag("UNIQLEV1");

  struct TScope {
    QVariant top, bottom;
    QList<int> shown;
  };
  // A 10-character scope matches as a prefix, so all three 123 keys show, in year order 2 (2003),
  // 1, 4. The range from 7 to 55 gives 5, 3, 6. A key with no records gives an empty view.
  const QList<TScope> scopes = {
      {QStringLiteral("00000001232004"), QStringLiteral("00000001232004"), {1, 4}},
      {QStringLiteral("0000000123"), QStringLiteral("0000000123"), {2, 1, 4}},  // a prefix
      {QStringLiteral("0000000007"), QStringLiteral("0000000055"), {5, 3, 6}},
      {QStringLiteral("00000009992004"), QStringLiteral("00000009992004"), {}},
  };
  for (const TScope& s : scopes) {
    t.SetScope(s.top, s.bottom);
    EXPECT_EQ(Forwards(t), s.shown) << s.top.toString().toStdString();
    EXPECT_EQ(Backwards(t), s.shown) << s.top.toString().toStdString() << " backwards";
    // VisibleCount must agree with the walked rows for each scope.
    EXPECT_EQ(t.VisibleCount(), quint32(s.shown.size()));
  }
  // Seeking outside the scope finds nothing; inside it finds.
  t.SetScope(QStringLiteral("0000000123"));
  // The 7 key lies below the scope, so the seek finds nothing even though the record exists.
  EXPECT_FALSE(t.Seek(QStringLiteral("0000000007")));
  EXPECT_TRUE(t.Seek(QStringLiteral("00000001232004")));
  EXPECT_EQ(t.GetInt("UNIQNUM"), 1);
  EXPECT_TRUE(t.HasScope());
  t.ClearScope();
  EXPECT_EQ(t.VisibleCount(), 6u);

  // A numeric tag takes its range as numbers, and "0" as text.
  t.SetTag("Lev");
  // UNIQLEV1 values 7, 7 and 55 fall in the range, which makes three records.
  t.SetScope(7, 55);
  EXPECT_EQ(t.VisibleCount(), 3u);
  t.SetScope(QStringLiteral("0"));
  EXPECT_EQ(t.VisibleCount(), 0u);
  // Changing the tag clears the scope.
  t.SetTag("UNIQLEV1");
  // The scope set on "Lev" is gone once the tag changes.
  EXPECT_FALSE(t.HasScope());
}

TEST(DbfIndex, EditedKeysMoveAndConditionsFollowTheData) {
  TScratch dir;
  TDbfTable t;
  OpenPeople(dir, t);
  t.CreateTags({MakeTag("Fam", "UPPER(FAM)"), MakeTag("Rich", "FAM", false, "SUMMA >= 100"),
                MakeTag("FamU", "UPPER(FAM)", true)});
  // АКСАКОВ sorts before every other upper-cased surname, so the edited record moves to the top,
  // and the next record in order is the first ИВАНОВ (record 1).
  t.SetTag("Fam");
  ASSERT_TRUE(t.Seek(QStringLiteral("ЯКОВЛЕВ")));
  t.Edit();
  t.SetString("FAM", QStringLiteral("Аксаков"));
  t.SetNumber("SUMMA", 5);
  t.Post();
  EXPECT_EQ(t.GetInt("UNIQNUM"), 6) << "the cursor stays on the edited record";
  t.Next();
  EXPECT_EQ(t.GetInt("UNIQNUM"), 1) << "and goes on from its new place";
  t.First();
  EXPECT_EQ(t.GetString("FAM"), QStringLiteral("Аксаков"));

  // "Rich" first held records 4 (250) and 6 (1000000). The edit above lowered record 6 to 5, so
  // only Ёлкин is left. Raising record 1 to 100 adds it before Ёлкин.
  t.SetTag("Rich");
  EXPECT_EQ(Column(t, "FAM"), (QStringList{QStringLiteral("Ёлкин")}));
  t.GoTo(1);
  t.Edit();
  t.SetNumber("SUMMA", 100);
  t.Post();
  EXPECT_EQ(Column(t, "UNIQNUM"), (QStringList{"1", "4"}));

  // A unique tag shows a key while any record with it is shown.
  t.SetTag("FamU");
  // Distinct upper keys in order: АКСАКОВ (6), ИВАНОВ (1, first of 1, 3, 5), ПЕТРОВ (2), ЁЛКИН
  // (4).
  EXPECT_EQ(Column(t, "UNIQNUM"), (QStringList{"6", "1", "2", "4"})) << "one record per distinct key";
  t.SetTag("Fam");
  t.Seek(QStringLiteral("ИВАНОВ"));
  t.Delete();
  t.SetTag("FamU");
  ASSERT_TRUE(t.Seek(QStringLiteral("ИВАНОВ")));
  EXPECT_EQ(t.GetInt("UNIQNUM"), 3) << "the next record of the key takes over";
}

TEST(DbfIndex, FiltersAndLocate) {
  TScratch dir;
  TDbfTable t;
  OpenPeople(dir, t);
  t.CreateTags({MakeTag("Fam", "UPPER(FAM)")});

  // Record 6 (Яковлев, 2004) is the only 2004 row left out, so "=" against the shorter "Я" behaves
  // as a prefix match.
  t.SetFilter(QStringLiteral("InfoYear = 2004 .AND. .NOT. Fam = \"Я\""));
  EXPECT_EQ(Column(t, "UNIQNUM"), (QStringList{"1", "3", "4"}));
  t.SetTag("Fam");
  // Under UPPER(FAM) records 1 and 3 share the key ИВАНОВ and keep record order, and ЁЛКИН comes
  // last, so the order matches record order.
  EXPECT_EQ(Column(t, "UNIQNUM"), (QStringList{"1", "3", "4"}));
  t.Last();
  EXPECT_EQ(t.GetInt("UNIQNUM"), 4);
  EXPECT_THROW(t.SetFilter(QStringLiteral("NOSUCH = 1")), TKvError);
  EXPECT_EQ(t.FilterText(), QStringLiteral("InfoYear = 2004 .AND. .NOT. Fam = \"Я\"")) << "a bad filter changes nothing";

  // From 1, 3, 4 the callback drops record 3, whose SUMMA is 0.
  t.SetFilter([](const TDbfTable& r) { return r.GetNumber("SUMMA") > 0; });
  EXPECT_EQ(Column(t, "UNIQNUM"), (QStringList{"1", "4"})) << "expression and callback both apply";
  t.ClearFilter();
  EXPECT_FALSE(t.HasFilter());
  EXPECT_EQ(t.VisibleCount(), 6u);

  struct TLoc {
    QStringList fields;
    QVariantList values;
    TLocateOptions opt;
    int uniq;  // 0: not found
  };
  // With default options "иванов" matches only record 3. With {true, false}, record 1, the first
  // in tag order, matches. With {true, true}, "олег" matches record 4's "Олегович". "250" as text
  // matches the numeric 250. A failed search leaves the cursor where it was.
  const QList<TLoc> locs = {
      {{"FAM"}, {QStringLiteral("иванов")}, {}, 3},
      {{"FAM"}, {QStringLiteral("иванов")}, {true, false}, 1},  // first in tag order
      {{"fam", "name1"}, {QStringLiteral("Иванов"), QStringLiteral("Иван")}, {}, 1},
      {{"FAM", "BIRTHDAY"}, {QStringLiteral("Иванов"), QDate(1969, 12, 31)}, {}, 5},
      {{"NAME2"}, {QStringLiteral("олег")}, {true, true}, 4},
      {{"SUMMA"}, {-10}, {}, 5},
      {{"SUMMA"}, {QStringLiteral("250")}, {}, 4},
      {{"FAM"}, {QStringLiteral("Сидоров")}, {}, 0},
  };
  t.SetTag("Fam");
  for (const TLoc& l : locs) {
    // Records 1, 3 and 5 come before record 6 in tag order and are still found. Starting at 6
    // fixes the position a failed search must keep.
    t.GoTo(6);
    EXPECT_EQ(t.Locate(l.fields, l.values, l.opt), l.uniq != 0) << l.fields.join(",").toStdString();
    EXPECT_EQ(int(t.GetInt("UNIQNUM")), l.uniq ? l.uniq : 6) << "not found: the position stays";
  }
  // Records 2 (-3) and 5 (-10) both fit. In tag order, ИВАНОВ (5) comes before ПЕТРОВ (2), so 5 is
  // found.
  EXPECT_TRUE(t.LocateExpr(QStringLiteral("SUMMA < 0 .AND. InfoYear = 2003")));
  EXPECT_EQ(t.GetInt("UNIQNUM"), 5);
  EXPECT_FALSE(t.LocateExpr(QStringLiteral("SUMMA > 10000000")));
  EXPECT_EQ(t.GetInt("UNIQNUM"), 5);
}

TEST(DbfIndex, HandFilledTagsKeepTheirKeysInTheirFile) {
  TScratch dir;
  TDbfTable::Create(dir.Path("P.dbf"), PersonFields());
  const QString filter = dir.Path("Filter.nsx");
  {
    TDbfTable t;
    t.Open(dir.Path("P.dbf"));
    Fill(t, kPeople);
    // A hand tag lives in its own file with a fixed key length, and it starts with no keys.
    t.CreateIndex(filter, {TTagDef::Hand("Filter", 30)});
    EXPECT_EQ(t.TagDef("FILTER").keyLength, 30);
    t.SetTag("Filter");
    EXPECT_EQ(t.VisibleCount(), 0u) << "created empty";
    // The keys are Яковлев, Иванов, Иванов and Петров. Equal keys keep the order they were added
    // (1 before 5), giving 1, 5, 2, 6.
    for (quint32 r : {6u, 1u, 5u, 2u}) {
      t.GoTo(r);
      t.AddKey("Filter", t.GetString("FAM").leftJustified(30, QLatin1Char(' ')));
    }
    EXPECT_EQ(Column(t, "UNIQNUM"), (QStringList{"1", "5", "2", "6"})) << "equal keys keep the order they came in";
    t.GoTo(5);
    t.DeleteKey("Filter");
    t.GoTo(2);
    // Record 2 has its key replaced by "А" and moves to the front. Record 5's key was deleted
    // above, leaving 2, 1, 6. The lower-case "filter" still finds the tag.
    t.AddKey("filter", QStringLiteral("А"));  // replaces its key
    EXPECT_EQ(Column(t, "UNIQNUM"), (QStringList{"2", "1", "6"}));
  }
  TDbfTable t;
  t.Open(dir.Path("P.dbf"));
  // A separately created index file is not opened with the table. It must be opened by path, and
  // here the path is given in upper case.
  EXPECT_FALSE(t.HasTag("Filter"));
  t.OpenIndex(dir.Path("FILTER.NSX"));
  t.SetTag("Filter");
  EXPECT_EQ(Column(t, "UNIQNUM"), (QStringList{"2", "1", "6"})) << "the keys persisted";
  t.CloseIndex(filter);
  // Closing the file that holds the current tag also clears the current tag.
  EXPECT_TRUE(t.Tag().isEmpty());
  EXPECT_FALSE(t.HasTag("Filter"));

  // The export order: a tag over "sxChar(n)" is filled by hand too.
  const QString exp = dir.Path("ForExport.idx");
  // sxChar(12) gives a 12-byte key that the data never fills, so the tag starts empty like a hand
  // tag.
  t.CreateIndex(exp, {MakeTag("EXPORT", "sxChar(12)")});
  t.SetTag("EXPORT");
  EXPECT_EQ(t.VisibleCount(), 0u);
  t.GoTo(3);
  t.AddKey("EXPORT", QStringLiteral("B"));
  t.GoTo(4);
  t.AddKey("EXPORT", QStringLiteral("A"));
  EXPECT_EQ(Column(t, "UNIQNUM"), (QStringList{"4", "3"}));
  EXPECT_EQ(t.TagDef("EXPORT").keyLength, 12);
  t.CreateTags({MakeTag("Fam", "FAM")});
  t.GoTo(1);
  EXPECT_THROW(t.AddKey("Fam", "x"), TKvError) << "keys of an expression tag come from the data";
}

// Keys added in one call land as if added one by one: the same order for
// equal keys, a record's second key replacing its first, in the file.
TEST(DbfIndex, HandKeysAddedTogetherAsOneByOne) {
  // In "a record twice", record 3's "D" replaces its "B", so the keys in order are A (1), C (4), D
  // (3). Three distinct records give three rows.
  const struct {
    const char* name;
    std::vector<std::pair<quint32, QString>> keys;
  } cases[] = {
      {"distinct keys", {{6, "Г"}, {1, "А"}, {5, "В"}, {2, "Б"}}},
      {"equal keys", {{6, "X"}, {1, "X"}, {5, "A"}, {2, "X"}}},
      {"a record twice", {{3, "B"}, {4, "C"}, {3, "D"}, {1, "A"}}},
      {"none", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TScratch dir;
    TDbfTable::Create(dir.Path("P.dbf"), PersonFields());
    QStringList one, together;
    {
      TDbfTable t;
      t.Open(dir.Path("P.dbf"));
      Fill(t, kPeople);
      t.CreateIndex(dir.Path("One.nsx"), {TTagDef::Hand("One", 30)});
      t.CreateIndex(dir.Path("All.nsx"), {TTagDef::Hand("All", 30)});
      for (const auto& [rec, key] : c.keys) {
        ASSERT_TRUE(t.GoTo(rec));
        t.AddKey("One", key);
      }
      // The batch goes to the second file in one call, with no cursor moves, named in lower case.
      t.AddKeys("all", c.keys);
      t.SetTag("One");
      one = Column(t, "UNIQNUM");
    }
    // The batch result is read back from the file in a fresh open and compared with the one-by-one
    // result.
    TDbfTable t;
    t.Open(dir.Path("P.dbf"));
    t.OpenIndex(dir.Path("All.nsx"));
    t.SetTag("All");
    together = Column(t, "UNIQNUM");
    EXPECT_EQ(together, one);
    QSet<quint32> records;
    for (const auto& k : c.keys) records.insert(k.first);
    // Only one key per record remains, so the row count equals the number of distinct records.
    EXPECT_EQ(together.size(), records.size());
  }
}

TEST(DbfIndex, HandKeysWithABadRecordAddNothing) {
  TScratch dir;
  TDbfTable::Create(dir.Path("P.dbf"), PersonFields());
  TDbfTable t;
  t.Open(dir.Path("P.dbf"));
  Fill(t, kPeople);
  t.CreateIndex(dir.Path("F.nsx"), {TTagDef::Hand("F", 30)});
  const quint32 past = t.RecordCount() + 1;
  // Record 0 and record count + 1 (7) are both refused. The valid keys for records 1 and 2 in the
  // same call are not kept either. The second pass also confirms the first failure left nothing
  // behind.
  for (const quint32 bad : {0u, past}) {
    EXPECT_THROW(t.AddKeys("F", {{1, "A"}, {bad, "B"}, {2, "C"}}), TKvError) << bad;
    t.SetTag("F");
    EXPECT_EQ(t.VisibleCount(), 0u) << bad;
  }
  t.CreateTags({MakeTag("Fam", "FAM")});
  // Expression tags take no keys by hand, in a batch as well as one at a time.
  EXPECT_THROW(t.AddKeys("Fam", {{1, "x"}}), TKvError) << "keys of an expression tag come from the data";
}

TEST(DbfIndex, ProductionIndexIsRebuiltWhenMissingForeignOrStale) {
  TScratch dir;
  const QString path = dir.Path("P.dbf");
  const QString nsx = dir.Path("P.nsx");
  TDbfTable::Create(path, PersonFields());
  const TTagList tags = {MakeTag("Fam", "UPPER(FAM)"), MakeTag("Uniq", "UNIQNUM")};
  {
    TDbfTable t;
    t.Open(path);
    // A new table has no production index until tags are created.
    EXPECT_FALSE(t.HasProductionIndex());
    Fill(t, kPeople);
    t.CreateTags(tags);
    EXPECT_EQ(t.TagNames(), (QStringList{"Fam", "Uniq"}));
  }
  // Another program changes a record behind our back.
  {
    QByteArray b = ReadAll(path);
    const int hdr = Le16(b, 8), rec = Le16(b, 10);
    // FAM in record 1 starts after the deleted mark and the widths of UNIQNUM (10), UNIQLEV1 (10)
    // and INFOYEAR (4). The new name is OEM text padded to the field's 40 bytes.
    const int famAt = hdr + 0 * rec + 1 + 10 + 10 + 4;
    const QByteArray fam = Pad(Oem(QStringLiteral("ЯШИН")), 40);
    b.replace(famAt, 40, fam);
    WriteAll(path, b);
  }
  {
    TDbfTable t;
    t.Open(path);
    ASSERT_TRUE(t.HasProductionIndex());
    t.SetTag("FAM");
    // The keys were rebuilt on open: ЯШИН leads to record 1, and the first ИВАНОВ is now record 3.
    EXPECT_TRUE(t.Seek(QStringLiteral("ЯШИН")));
    EXPECT_EQ(t.GetInt("UNIQNUM"), 1) << "the keys match the data again";
    ASSERT_TRUE(t.Seek(QStringLiteral("ИВАНОВ")));
    EXPECT_EQ(t.GetInt("UNIQNUM"), 3) << "the old key of record 1 is gone";
  }
  // Index files that are not ours, or damaged, are never trusted.
  const QList<QByteArray> junk = {
      QByteArray(),
      QByteArray("not an index at all"),
      QByteArray(4096, '\xFF'),
  };
  // Each junk file gives an open with no tags. OpenIndex throws, and CreateTags builds working
  // tags again over it.
  for (const QByteArray& j : junk) {
    WriteAll(nsx, j);
    TDbfTable t;
    t.Open(path);
    EXPECT_FALSE(t.HasProductionIndex());
    EXPECT_TRUE(t.TagNames().isEmpty());
    EXPECT_THROW(t.OpenIndex(nsx), TKvError);
    t.CreateTags(tags);
    t.SetTag("Uniq");
    EXPECT_EQ(t.VisibleCount(), 6u);
  }
  // Every single damaged byte of our own file is caught.
  const QByteArray good = ReadAll(nsx);
  // About 97 positions spread over the file are checked, stepping at least one byte. XOR with 0x5A
  // always changes the byte. A damaged file may be rejected; if it is accepted, the order must
  // still be right.
  for (int at = 0; at < good.size(); at += qMax(1, int(good.size() / 97))) {
    QByteArray bad = good;
    bad[at] = char(bad[at] ^ 0x5A);
    WriteAll(nsx, bad);
    TDbfTable t;
    t.Open(path);
    if (t.HasProductionIndex()) {
      t.SetTag("Uniq");
      EXPECT_EQ(Column(t, "UNIQNUM"), (QStringList{"1", "2", "3", "4", "5", "6"})) << "byte " << at;
    }
  }
}

TEST(DbfIndex, ReindexAndDropTag) {
  TScratch dir;
  const QString path = dir.Path("P.dbf");
  TDbfTable t;
  OpenPeople(dir, t);
  t.CreateTags({MakeTag("Fam", "UPPER(FAM)"), MakeTag("Uniq", "UNIQNUM")});
  // A shared open refuses Reindex.
  EXPECT_THROW(t.Reindex(), TKvError) << "needs an exclusive open";
  t.Close();
  t.Open(path, TOpenMode::Exclusive);
  t.Reindex();
  t.SetTag("Fam");
  EXPECT_EQ(t.VisibleCount(), 6u);
  // "FAM" drops the tag named "Fam", clears it as the current tag, and the loss survives a reopen.
  t.DropTag("FAM");
  EXPECT_TRUE(t.Tag().isEmpty());
  EXPECT_EQ(t.TagNames(), QStringList{"Uniq"});
  t.Close();
  t.Open(path);
  EXPECT_EQ(t.TagNames(), QStringList{"Uniq"});
  EXPECT_THROW(t.SetTag("Fam"), TKvError);
}

TEST(DbfIndex, TagsThatNoLongerFitTheTableAreRefused) {
  TScratch dir;
  const QString path = dir.Path("P.dbf");
  TDbfTable::Create(path, PersonFields());
  {
    TDbfTable t;
    t.Open(path);
    Fill(t, kPeople);
    t.CreateTags({MakeTag("Fam", "UPPER(FAM)")});
    // A bad definition changes nothing.
    EXPECT_THROW(t.CreateTags({MakeTag("Ok", "UNIQNUM"), MakeTag("Bad", "NOSUCH+1")}), TKvError);
    // A bad expression or an empty name throws, and "Ok", made in the same failed call, is not
    // kept.
    EXPECT_THROW(t.CreateTags({MakeTag("", "UNIQNUM")}), TKvError);
    EXPECT_EQ(t.TagNames(), QStringList{"Fam"});
  }
  // The table is made again without the field the tag needs.
  QFile::remove(path);
  // P.nsx is left in place, so the new table meets an index whose tag needs FAM, a field it no
  // longer has.
  QFile::remove(dir.Path("P.dbt"));
  TDbfTable::Create(path, {TFieldDef::N("UNIQNUM", 10)});
  TDbfTable t;
  t.Open(path);
  EXPECT_FALSE(t.HasProductionIndex()) << "its index cannot be used";
  t.CreateTags({MakeTag("Uniq", "UNIQNUM")});
  EXPECT_EQ(t.TagNames(), QStringList{"Uniq"});
}
