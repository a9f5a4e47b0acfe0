#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "codes/work_modes.h"
#include "documents/doc_fixture.h"
#include "packs/pack_forming.h"
#include "packs/pack_registry.h"
#include "packs/stored_pack_file.h"
#include "platform/error.h"
#include "storage/data_box.h"

namespace {

constexpr int kYear = TDocFixture::kYear;

class PackFormingTest : public ::testing::Test {
protected:
  TDocFixture f;
  TPackRegistry reg{f.Box()};
  QTemporaryDir out;

  void Szv4Person(const char* fam, const char* ter) {
    const qint64 p = f.AddPerson({{"FAM", U(fam)}, {"NAME1", U("ИВАН")}, {"PFNUM", "12312312312"}});
    f.AddYearRow("Dbf_PersDue", p, {{"CATCODE", U("НР")}, {"PrevIns", 1.0}});
    f.AddStage(p, {{"PER_BEGIN", QDate(kYear, 1, 1)}, {"PER_END", QDate(kYear, 12, 31)}, {"TER_COND", U(ter)}});
  }
  QList<qint64> Adv1Persons(int n) {
    QList<qint64> keys;
    for (int i = 0; i < n; ++i)
      keys << f.AddPerson({{"FAM", U("ПЕТРОВ") + QString(QChar(0x0410 + i))}, {"NAME1", U("ПЁТР")},
                           {"BIRTHDAY", QDate(1970, 1, 1 + i)}, {"SEX", U("М")}});
    return keys;
  }
  TFormingOptions Options(int mode, bool xml) {
    TFormingOptions o;
    o.mode = mode;
    o.year = kYear;
    o.xml = xml;
    o.date = QDate(2005, 1, 15);
    o.countForms = false;
    o.keepFolder = out.path();
    return o;
  }
  TFormingResult Run(const TFormingOptions& o) { return TPackForming(f.Box()).Run(o); }

  // The stored file of a pack decodes to the bytes that were written.
  void ExpectStoredEqualsWritten(const TFormedPack& p) {
    QTemporaryDir x;
    QString path, why;
    ASSERT_TRUE(reg.Extract(p.uniqNum, x.path(), &path, &why)) << why.toStdString();
    QFile a(path), b(QDir(out.path()).filePath(p.fileName));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly)) << p.fileName.toStdString();
    const QByteArray written = b.readAll();
    EXPECT_FALSE(written.isEmpty());
    EXPECT_EQ(a.readAll(), written);
  }
};

struct TFormatCase {
  const char* name;
  bool xml;
};

class FormingInBothFormats : public PackFormingTest, public ::testing::WithParamInterface<TFormatCase> {};

TEST_P(FormingInBothFormats, Adv1PacksAreCutByTheDocumentLimitAndNumberedOn) {
  const QList<qint64> persons = Adv1Persons(5);
  TFormingOptions o = Options(Codes::kModeADV1, GetParam().xml);
  o.docLimit = 2;
  o.startNumber = 10;
  const TFormingResult r = Run(o);
  ASSERT_EQ(r.packs.size(), 3);
  QList<int> numbers, docs;
  for (const TFormedPack& p : r.packs) {
    numbers << p.number;
    docs << p.documents;
    EXPECT_EQ(p.docType, U("АНКТ"));
    ExpectStoredEqualsWritten(p);
    if (GetParam().xml) {
      EXPECT_TRUE(p.fileName.endsWith(".XML")) << p.fileName.toStdString();
    }
  }
  EXPECT_EQ(numbers, (QList<int>{10, 11, 12}));
  EXPECT_EQ(docs, (QList<int>{2, 2, 1}));

  const QList<TPackRow> rows = reg.Rows(kYear);
  ASSERT_EQ(rows.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rows[i].number, 10 + i);
    EXPECT_EQ(rows[i].docsInPack, docs[i]);
    EXPECT_EQ(rows[i].date, QDate(2005, 1, 15));
    EXPECT_EQ(rows[i].fileName, r.packs[i].fileName);
    EXPECT_FALSE(rows[i].loaded);
    const QList<TPackDocument> d = reg.Documents(rows[i]);
    ASSERT_EQ(d.size(), docs[i]);
    for (int k = 0; k < d.size(); ++k) EXPECT_EQ(d[k].numInPack, k + 1);
  }
  EXPECT_EQ(reg.NextPackNumber(kYear), 13);
  int year = 0, number = 0;
  ASSERT_TRUE(f.Box().DBSet().ReadPackPair(year, number));
  EXPECT_EQ(number, 12);

  // Every person now carries the ВД mark and is not formed again...
  TDbTable& pers = f.db.T("Dbf_PersInfo");
  f.Box().SetWorkMode(Codes::kModeADV1);
  for (qint64 p : persons) {
    ASSERT_TRUE(pers.Locate("UNIQNUM", p));
    f.Box().ScopeChildren();
    EXPECT_EQ(f.Box().FlagsText(), U("ВД"));
  }
  o.startNumber = 0;
  EXPECT_TRUE(Run(o).nothingToDo);
  EXPECT_EQ(reg.Rows(kYear).size(), 3);
  // ...unless already unloaded data are asked for: then it gets new numbers.
  o.includeUnloaded = true;
  const TFormingResult again = Run(o);
  ASSERT_EQ(again.packs.size(), 3);
  EXPECT_EQ(again.packs[0].number, 13);
}

INSTANTIATE_TEST_SUITE_P(Formats, FormingInBothFormats,
                         ::testing::Values(TFormatCase{"text", false}, TFormatCase{"xml", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PackFormingTest, Szv4GroupKeysCutPacksInBothFormats) {
  for (const char* ter : {"РКС", "МКС", "РКС"}) Szv4Person(ter, ter);
  for (bool xml : {false, true}) {
    TFormingOptions o = Options(Codes::kModeSZV4, xml);
    o.includeUnloaded = xml;  // the second run forms the same persons again
    const TFormingResult r = Run(o);
    ASSERT_EQ(r.packs.size(), 2) << xml;
    EXPECT_EQ(r.packs[0].documents, 1);  // МКС
    EXPECT_EQ(r.packs[1].documents, 2);  // both РКС
    EXPECT_EQ(r.packs[0].docType, U("ИН41"));
    for (const TFormedPack& p : r.packs) ExpectStoredEqualsWritten(p);
  }
  EXPECT_EQ(reg.Rows(kYear).size(), 4);
}

// Forming moves the person table without the child tables following;
// afterwards they stand on the current person again, as the windows
// expect, and the document rows of every person are written.
TEST_F(PackFormingTest, ChildTablesStandOnTheCurrentPersonAfterForming) {
  for (const char* ter : {"РКС", "МКС", "РКС", "МКС"}) Szv4Person(ter, ter);
  const TFormingResult r = Run(Options(Codes::kModeSZV4, false));
  ASSERT_EQ(r.packs.size(), 2);
  TDbTable& pers = f.Box().Get("Dbf_PersInfo");
  TDbTable& due = f.Box().Get("Dbf_PersDue");
  ASSERT_NE(pers.RecNo(), 0u);
  due.First();
  ASSERT_FALSE(due.Eof());
  EXPECT_EQ(due.GetInt("UNIQLEV1"), pers.GetInt("UNIQNUM"));
  int marked = 0;
  f.Box().SetWorkMode(Codes::kModeSZV4);
  for (pers.First(); !pers.Eof(); pers.Next()) {
    TDbTable& exp = f.Box().Get("Dbf_ExpPack");
    exp.First();
    if (!exp.Eof() && exp.GetInt("UNIQLEV1") == pers.GetInt("UNIQNUM")) ++marked;
  }
  EXPECT_EQ(marked, 4);
}

TEST_F(PackFormingTest, DisbandedPackIsFormedAgainUnderTheNextNumber) {
  const QList<qint64> persons = Adv1Persons(4);
  TFormingOptions o = Options(Codes::kModeADV1, false);
  o.docLimit = 2;
  const TFormingResult first = Run(o);
  ASSERT_EQ(first.packs.size(), 2);
  const TPackRow doomed = *reg.Row(first.packs[0].uniqNum);
  const QList<TPackDocument> doomedDocs = reg.Documents(doomed);
  ASSERT_TRUE(reg.Disband(doomed));
  EXPECT_EQ(reg.NextPackNumber(kYear), 3);

  const TFormingResult second = Run(o);
  ASSERT_EQ(second.packs.size(), 1);
  EXPECT_EQ(second.packs[0].number, 3);
  const QList<TPackDocument> docs = reg.Documents(*reg.Row(second.packs[0].uniqNum));
  ASSERT_EQ(docs.size(), 2);
  EXPECT_EQ(docs[0].person, doomedDocs[0].person);
  EXPECT_EQ(docs[1].person, doomedDocs[1].person);
  // The other pack is untouched.
  EXPECT_EQ(reg.Documents(*reg.Row(first.packs[1].uniqNum)).size(), 2);
}

TEST_F(PackFormingTest, ReformingKeepsTheRowAndNeverTakesAnotherPacksNumber) {
  Adv1Persons(4);
  TFormingOptions o = Options(Codes::kModeADV1, false);
  o.docLimit = 2;
  const TFormingResult first = Run(o);  // packs 1 and 2
  ASSERT_EQ(first.packs.size(), 2);
  const qint64 row1 = first.packs[0].uniqNum;
  const QList<TPackDocument> before = reg.Documents(*reg.Row(row1));

  // Same limits: the pack comes back in its own row, same persons, same order.
  const TFormingResult same = TPackForming(f.Box()).Reform(row1, o);
  ASSERT_EQ(same.packs.size(), 1);
  EXPECT_EQ(same.packs[0].uniqNum, row1);
  EXPECT_EQ(same.packs[0].number, 1);
  const QList<TPackDocument> after = reg.Documents(*reg.Row(row1));
  ASSERT_EQ(after.size(), 2);
  EXPECT_EQ(after[0].person, before[0].person);
  EXPECT_EQ(after[1].person, before[1].person);
  EXPECT_EQ(reg.Rows(kYear).size(), 2);
  ExpectStoredEqualsWritten(same.packs[0]);

  // A smaller limit splits it: the second part must not become a second
  // pack 2 beside the existing one, nor overwrite it.
  o.docLimit = 1;
  const TFormingResult split = TPackForming(f.Box()).Reform(row1, o);
  ASSERT_EQ(split.packs.size(), 2);
  EXPECT_EQ(split.packs[0].number, 1);
  EXPECT_EQ(split.packs[1].number, 3);
  const TPackRow other = *reg.Row(first.packs[1].uniqNum);
  EXPECT_EQ(other.number, 2);
  EXPECT_EQ(other.fileName, first.packs[1].fileName);
  EXPECT_EQ(reg.Documents(other).size(), 2);
  EXPECT_EQ(reg.Documents(*reg.Row(row1)).size(), 1);
  EXPECT_EQ(reg.Documents(*reg.Row(split.packs[1].uniqNum)).size(), 1);
}

TEST_F(PackFormingTest, SoftReformingRewritesOnlyTheFile) {
  Adv1Persons(2);
  TFormingOptions o = Options(Codes::kModeADV1, false);
  const TFormingResult first = Run(o);
  ASSERT_EQ(first.packs.size(), 1);
  const qint64 row = first.packs[0].uniqNum;
  o.softReform = true;
  o.date = QDate(2005, 2, 1);
  const TFormingResult again = TPackForming(f.Box()).Reform(row, o);
  ASSERT_EQ(again.packs.size(), 1);
  const TPackRow r = *reg.Row(row);
  EXPECT_EQ(r.docsInPack, 2);
  EXPECT_EQ(r.date, QDate(2005, 1, 15));
  EXPECT_EQ(reg.Documents(r).size(), 2);
  EXPECT_EQ(reg.Rows().size(), 1);
  ExpectStoredEqualsWritten(again.packs[0]);
}

TEST_F(PackFormingTest, EscapeLeavesNoHalfRegisteredPack) {
  Adv1Persons(5);
  TFormingOptions o = Options(Codes::kModeADV1, false);
  o.docLimit = 2;
  f.db.Io().cancelAfterPolls = 3;  // during the second pack
  f.db.Io().answers.push_back(true);
  const TFormingResult r = Run(o);
  EXPECT_TRUE(r.cancelled);
  ASSERT_EQ(r.packs.size(), 1);
  const QList<TPackRow> rows = reg.Rows(kYear);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(reg.Documents(rows[0]).size(), 2);
  // The pack completed before the Escape is whole: its count and its file.
  EXPECT_EQ(rows[0].docsInPack, 2);
  EXPECT_TRUE(rows[0].hasFile);
  ExpectStoredEqualsWritten(r.packs[0]);
  EXPECT_EQ(reg.NextPackNumber(kYear), 2);
  EXPECT_TRUE(f.db.Io().Texts("ask").contains(U("Прервать обработку данных ?")));
}

TEST_F(PackFormingTest, TestModeWritesNothingToTheRegistry) {
  Adv1Persons(3);
  TFormingOptions o = Options(Codes::kModeADV1, false);
  o.testMode = true;
  const TFormingResult r = Run(o);
  ASSERT_EQ(r.packs.size(), 1);
  EXPECT_EQ(r.packs[0].documents, 3);
  EXPECT_TRUE(QFile::exists(QDir(out.path()).filePath(r.packs[0].fileName)));
  EXPECT_TRUE(reg.Rows().isEmpty());
  EXPECT_TRUE(reg.Documents({0, kYear, 0, 1, U("АНКТ")}).isEmpty());
}

TEST_F(PackFormingTest, SheetLimitCutsPacksWhenFormsAreCounted) {
  f.Box().Cfg().TemplatePath = QStringLiteral(KVARIS_REPORTS_DIR);
  Adv1Persons(5);
  struct TCase {
    int sheetLimit, docLimit;
    QList<int> docs;
  } cases[] = {{2, 200, {2, 2, 1}}, {3, 2, {2, 2, 1}}, {200, 200, {5}}, {1, 200, {1, 1, 1, 1, 1}}};
  for (const TCase& c : cases) {
    TFormingOptions o = Options(Codes::kModeADV1, false);
    o.countForms = true;
    o.testMode = true;
    o.sheetLimit = c.sheetLimit;
    o.docLimit = c.docLimit;
    const TFormingResult r = Run(o);
    QList<int> docs, sheets;
    for (const TFormedPack& p : r.packs) {
      docs << p.documents;
      sheets << p.sheets;
    }
    EXPECT_EQ(docs, c.docs) << c.sheetLimit << "/" << c.docLimit;
    EXPECT_EQ(sheets, c.docs) << "one sheet an ADV-1 form";
  }
}

// "неполные данные (НД)" off leaves out a person whose stored mark says
// incomplete, and keeps the complete one.
TEST_F(PackFormingTest, IncompletePersonsAreLeftOutWhenNonFullIsOff) {
  // ADV-1 of 2004: mark position (2004 - 2002) * 13 + 1 = 27, bit 3 of byte 3.
  const QString complete = QStringLiteral("00000008").leftJustified(32, '0');
  const QString incomplete = QString(32, '0');
  const qint64 a = f.AddPerson({{"FAM", U("АНДРЕЕВ")}, {"NAME1", U("ИВАН")}, {"SEX", U("М")},
                                {"BIRTHDAY", QDate(1970, 1, 1)}, {"FULLINFSET", complete}});
  f.AddPerson({{"FAM", U("БОРИСОВ")}, {"NAME1", U("ИВАН")}, {"SEX", U("М")}, {"BIRTHDAY", QDate(1970, 1, 2)},
               {"FULLINFSET", incomplete}});
  struct TCase {
    bool includeNonFull;
    int documents;
  } cases[] = {{false, 1}, {true, 2}};
  for (const TCase& c : cases) {
    TFormingOptions o = Options(Codes::kModeADV1, false);
    o.testMode = true;
    o.includeNonFull = c.includeNonFull;
    const TFormingResult r = Run(o);
    ASSERT_EQ(r.packs.size(), 1) << c.includeNonFull;
    EXPECT_EQ(r.packs[0].documents, c.documents) << c.includeNonFull;
  }
  // Formed for real, only the complete person gets a document row.
  TFormingOptions o = Options(Codes::kModeADV1, false);
  o.includeNonFull = false;
  const TFormingResult r = Run(o);
  ASSERT_EQ(r.packs.size(), 1);
  const QList<TPackDocument> docs = reg.Documents(*reg.Row(r.packs[0].uniqNum));
  ASSERT_EQ(docs.size(), 1);
  EXPECT_EQ(docs[0].person, a);
}

TEST_F(PackFormingTest, EngineFormsTheKindsTheFactoryMakes) {
  const QList<int> modes = TPackForming::FormedModes();
  for (int m : {int(Codes::kModeADV1), int(Codes::kModeADV2), int(Codes::kModeADV3), int(Codes::kModeSZV4)})
    EXPECT_TRUE(modes.contains(m)) << m;
}

}  // namespace

namespace {

class PackCuttingTest : public PackFormingTest {
protected:
  // An SZV-4-1 person (two periods or more) with `periods` one-day periods.
  qint64 Szv4FullPerson(const QString& fam, int periods) {
    const qint64 p = f.AddPerson({{"FAM", fam}, {"NAME1", U("ИВАН")}, {"PFNUM", "12312312312"}});
    f.AddYearRow("Dbf_PersDue", p, {{"CATCODE", U("НР")}});
    const QDate first(kYear, 1, 1);
    for (int k = 0; k < periods; ++k)
      f.AddStage(p, {{"PER_BEGIN", first.addDays(2 * k)}, {"PER_END", first.addDays(2 * k)}});
    return p;
  }
  // An SZV-4-2 person: one plain period.
  void Szv4ShortPerson(const QString& fam) {
    const qint64 p = f.AddPerson({{"FAM", fam}, {"NAME1", U("ИВАН")}, {"PFNUM", "12312312312"}});
    f.AddYearRow("Dbf_PersDue", p, {{"CATCODE", U("НР")}});
    f.AddStage(p, {{"PER_BEGIN", QDate(kYear, 1, 1)}, {"PER_END", QDate(kYear, 12, 31)}});
  }
  TFormingOptions Counted(int mode) {
    f.Box().Cfg().TemplatePath = QStringLiteral(KVARIS_REPORTS_DIR);
    TFormingOptions o = Options(mode, false);
    o.countForms = true;
    o.testMode = true;
    return o;
  }
  static QList<int> Docs(const TFormingResult& r) {
    QList<int> d;
    for (const TFormedPack& p : r.packs) d << p.documents;
    return d;
  }
  static QList<int> Sheets(const TFormingResult& r) {
    QList<int> d;
    for (const TFormedPack& p : r.packs) d << p.sheets;
    return d;
  }
};

// A form of several sheets must not be let into a pack it overflows: the
// cut is decided on this document's sheets, not on the previous one's.
TEST_F(PackCuttingTest, SheetLimitIsTestedWithTheSheetsOfTheDocumentComingIn) {
  Szv4FullPerson(U("АБРАМОВ"), 2);
  Szv4FullPerson(U("БОРИСОВ"), 60);
  Szv4FullPerson(U("ВАСИЛЬЕВ"), 2);
  TFormingOptions o = Counted(Codes::kModeSZV4);
  o.sheetLimit = 1000;
  const TFormingResult all = Run(o);
  ASSERT_EQ(all.packs.size(), 1);
  const int bigSheets = all.packs[0].sheets - 2;
  ASSERT_GE(bigSheets, 2) << "sixty periods take more than one sheet";

  struct TCase {
    int sheetLimit;
    QList<int> docs;
  } cases[] = {
      {bigSheets, {1, 1, 1}},      // one + big overflow, big + one too
      {bigSheets + 1, {2, 1}},     // one + big fit; the last one not
      {bigSheets + 2, {3}},
  };
  for (const TCase& c : cases) {
    o.sheetLimit = c.sheetLimit;
    const TFormingResult r = Run(o);
    EXPECT_EQ(Docs(r), c.docs) << "sheet limit " << c.sheetLimit;
    for (int s : Sheets(r)) EXPECT_LE(s, c.sheetLimit);
  }
}

// A document bigger than the limit alone closes the (empty) pack before it
// with the zero-documents error; the next pack keeps the number.
TEST_F(PackCuttingTest, DocumentAboveTheSheetLimitClosesAnEmptyPackBeforeIt) {
  Szv4FullPerson(U("БОРИСОВ"), 60);
  TFormingOptions o = Counted(Codes::kModeSZV4);
  o.testMode = false;
  o.sheetLimit = 1;
  const TFormingResult r = Run(o);
  ASSERT_EQ(r.packs.size(), 1);
  EXPECT_EQ(r.packs[0].number, 1);
  EXPECT_EQ(r.packs[0].documents, 1);
  EXPECT_TRUE(f.db.Io().Texts("error").contains(U("Невозможно сформировать пачку!\r\nЧисло застрахованных лиц в пачке = 0 !")));
  EXPECT_EQ(reg.Rows(kYear).size(), 1);
}

// A short-form sheet takes up to seven persons, but never more than the
// pack has room for: each pack's sheets hold exactly its own persons.
TEST_F(PackCuttingTest, ShortFormSheetsNeverReachIntoTheNextPack) {
  for (int i = 0; i < 10; ++i) Szv4ShortPerson(U("ПЕТРОВ") + QChar(0x0410 + i));
  struct TCase {
    int docLimit;
    QList<int> docs, sheets;
  } cases[] = {
      {200, {10}, {2}},          // 7 + 3
      {4, {4, 4, 2}, {1, 1, 1}},  // each pack's persons on one sheet of their own
      {8, {8, 2}, {2, 1}},        // 7 + 1, then 2
  };
  for (const TCase& c : cases) {
    TFormingOptions o = Counted(Codes::kModeSZV4);
    o.docLimit = c.docLimit;
    const TFormingResult r = Run(o);
    EXPECT_EQ(Docs(r), c.docs) << "document limit " << c.docLimit;
    EXPECT_EQ(Sheets(r), c.sheets) << "document limit " << c.docLimit;
  }
}

// A writer that fails always says why; the run is abandoned without a
// half-registered pack.
class WriterFailure : public PackFormingTest, public ::testing::WithParamInterface<TFormatCase> {};

TEST_P(WriterFailure, FolderRemovedDuringAPackEndsTheRunWithTheReason) {
  Adv1Persons(3);
  QTemporaryDir tmp;
  const QByteArray oldTmp = qgetenv("TMPDIR");
  qputenv("TMPDIR", tmp.path().toLocal8Bit());
  // The run's temporary folder goes in the middle of the first pack, as a
  // cleaner of temporary files might take it during a long run.
  f.db.Io().onPoll = [&](int poll) {
    if (poll != 2) return;
    for (const QString& d : QDir(tmp.path()).entryList({"kvaris-pack-*"}, QDir::Dirs))
      QDir(QDir(tmp.path()).filePath(d)).removeRecursively();
  };
  TFormingOptions o = Options(Codes::kModeADV1, GetParam().xml);
  QString message;
  try {
    Run(o);
  } catch (const TKvError& e) {
    message = e.Text();
  }
  f.db.Io().onPoll = {};
  qputenv("TMPDIR", oldTmp);
  ASSERT_TRUE(message.startsWith(U("Ошибка записи пачки: "))) << message.toStdString();
  const QString why = message.mid(QString(U("Ошибка записи пачки: ")).size()).trimmed();
  EXPECT_FALSE(why.isEmpty()) << "the reason is given";
  EXPECT_TRUE(reg.Rows(kYear).isEmpty()) << "no half-registered pack";
}

INSTANTIATE_TEST_SUITE_P(Formats, WriterFailure,
                         ::testing::Values(TFormatCase{"text", false}, TFormatCase{"xml", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
