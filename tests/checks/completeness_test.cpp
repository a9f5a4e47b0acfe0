#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include "checks/completeness.h"
#include "checks/full_inf_set.h"
#include "codes/clock.h"
#include "memory_check_table.h"
#include "platform/error.h"
#include "support/scripted_user_io.h"

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }
using TRow = QMap<QString, QString>;

const char* const kChildTables[] = {"Dbf_PersDue", "Dbf_Stage", "Dbf_Pays", "Dbf_Change",
                                    "Dbf_Dubl",    "Dbf_ConvOrg", "Dbf_AddPays"};

// The data module in memory: one person, child rows carrying their InfoYear.
class TMemoryCheckData : public TCheckData {
public:
  TRow person;
  QMap<QString, QList<TRow>> children;
  QString fullInfSet;
  int mode = 5;
  int year = 2005;
  int writes = 0;
  int scopes = 0;
  QList<int> scopedYears;
  bool failWrite = false;
  int failScopeAtYear = 0;
  bool dropPersDue = false;   // a table the data module lacks
  bool failReads = false;     // a table that fails when read

  TCheckTables& Tables() override { return tables_; }
  int WorkMode() const override { return mode; }
  int ReportYear() const override { return year; }
  void SetReportYear(int y) override { year = y; }
  void ScopeChildren() override {
    ++scopes;
    scopedYears << year;
    if (year == failScopeAtYear) throw TKvError(U("Ошибка чтения"));
    Rebuild();
  }
  QString ReadFullInfSet() override { return fullInfSet; }
  void WriteFullInfSet(const QString& text) override {
    if (failWrite) throw TKvError(U("Запись невозможна"));
    ++writes;
    fullInfSet = text;
  }

  void Rebuild() {
    tables_ = TMemoryCheckTables();
    AddLike(tables_, "Dbf_PersInfo").Row(person);
    for (const char* name : kChildTables) {
      const QString object = QString::fromLatin1(name);
      if (dropPersDue && object == "Dbf_PersDue") continue;
      TMemoryCheckTable& t = AddLike(tables_, object);
      const bool yearBound = TSchema::Get(object).FieldIndex("InfoYear") >= 0;
      for (const TRow& row : children.value(object))
        if (!yearBound || row.value("InfoYear").toInt() == year) t.Row(row);
      t.First();
    }
    tables_["Dbf_PersInfo"].failReads = failReads;
  }

private:
  TMemoryCheckTables tables_;
};

// Complete for kind 5 when the year has its contributions row and a work period.
void AddSzv4Year(TMemoryCheckData& d, int year) {
  const QString y = QString::number(year);
  d.children["Dbf_PersDue"] << TRow{{"InfoYear", y}, {"CATCODE", U("НР")}, {"INFOTYPE", "1"}, {"INSURPART", "10"}};
  d.children["Dbf_Stage"] << TRow{{"InfoYear", y}, {"PER_BEGIN", "01.01." + y}};
}

TMemoryCheckData Szv4Person() {
  TMemoryCheckData d;
  d.person = {{"FAM", U("ИВАНОВА")}, {"NAME1", U("МАРИЯ")}, {"PFNUM", "11223344595"},
              {"F_INDEX", "101000"}, {"F_REGION", U("МОСКВА")}, {"F_STREET", U("ТВЕРСКАЯ")}};
  return d;
}

QString Marks(std::initializer_list<std::pair<int, int>> set) {
  TFullInfSet s;
  for (auto [mode, year] : set) s.Set(mode, year, true);
  return s.Text();
}
}  // namespace

TEST(Completeness, UpdateCompletenessSetsOrClearsTheMark) {
  const QString m2005 = Marks({{5, 2005}});
  const QString m2005and6 = Marks({{5, 2005}, {6, 2005}});
  const QString only6 = Marks({{6, 2005}});
  struct {
    const char* name;
    int year;
    bool dataComplete;
    QString stored;
    QString expected;
    bool written;
    bool storable;
  } cases[] = {
      {"new mark", 2005, true, "", m2005, true, true},
      {"mark stays set", 2005, true, m2005, m2005, false, true},
      {"mark cleared", 2005, false, m2005and6, only6, true, true},
      // A clear mark that stays clear is not rewritten, whatever the spelling.
      {"clear stays clear", 2005, false, "", "", false, true},
      {"clear stays clear, short text", 2005, false, "0", "0", false, true},
      {"set stays set, lower case", 2005, true, m2005.toLower(), m2005.toLower(), false, true},
      // Beyond the 128 positions the field is left as it was.
      {"position 174", 2015, true, "", "", false, false},
      {"position 174, marks stored", 2015, false, m2005and6, m2005and6, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryCheckData d = Szv4Person();
    AddSzv4Year(d, c.year);
    if (!c.dataComplete) d.children.remove("Dbf_Stage");
    d.year = c.year;
    d.fullInfSet = c.stored;
    d.ScopeChildren();
    TCompleteness comp(d, nullptr);
    const TCompletenessOutcome out = comp.UpdateCompleteness();
    EXPECT_TRUE(out.evaluated);
    EXPECT_EQ(out.complete, c.dataComplete);
    EXPECT_EQ(out.stored, c.storable);
    EXPECT_EQ(out.written, c.written);
    EXPECT_TRUE(out.error.isEmpty());
    EXPECT_EQ(d.writes, c.written ? 1 : 0);
    EXPECT_EQ(d.fullInfSet, c.expected);
  }
}

TEST(Completeness, UpdateCompletenessNeverPassesAnErrorOn) {
  const QString stored = Marks({{6, 2005}});
  {
    SCOPED_TRACE("the write fails");
    TMemoryCheckData d = Szv4Person();
    AddSzv4Year(d, 2005);
    d.fullInfSet = stored;
    d.failWrite = true;
    d.ScopeChildren();
    TCompleteness comp(d, nullptr);
    const TCompletenessOutcome out = comp.UpdateCompleteness();
    EXPECT_FALSE(out.written);
    EXPECT_EQ(out.error, U("Запись невозможна"));
    EXPECT_EQ(d.fullInfSet, stored);
  }
  {
    SCOPED_TRACE("a table fails when read");
    TMemoryCheckData d = Szv4Person();
    d.fullInfSet = stored;
    d.failReads = true;
    d.ScopeChildren();
    d.mode = 1;
    TCompleteness comp(d, nullptr);
    TCompletenessOutcome out;
    EXPECT_NO_THROW(out = comp.UpdateCompleteness());
    EXPECT_FALSE(out.evaluated);
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_EQ(d.fullInfSet, stored);
    EXPECT_EQ(d.writes, 0);
  }
}

TEST(Completeness, ABrokenRuleClearsTheMarkAndIsReportedOnce) {
  TMemoryCheckData d = Szv4Person();
  AddSzv4Year(d, 2005);
  d.fullInfSet = Marks({{5, 2005}, {1, 2005}});
  d.dropPersDue = true;
  d.ScopeChildren();
  TScriptedUserIo io;
  TCompleteness comp(d, &io);
  for (int i = 0; i < 3; ++i) comp.UpdateCompleteness();
  // Data that cannot be checked do not pass as complete.
  EXPECT_EQ(d.fullInfSet, Marks({{1, 2005}}));
  EXPECT_EQ(io.Texts("error"), QStringList{TCheckRules::InternalErrorText()});
  // The whole-person recompute meets it in every year and in two kinds,
  // and still says it once.
  comp.UpdateAllCompleteness();
  EXPECT_EQ(io.Texts("error").size(), 1);
}

TEST(Completeness, UpdateAllCompletenessCoversEveryKindAndYear) {
  const TClockPin pin(QDate(2010, 6, 15));  // the last open year is 2010
  TMemoryCheckData d = Szv4Person();
  AddSzv4Year(d, 2004);
  AddSzv4Year(d, 2009);
  // A mark set by mistake is cleared, a mark that cannot be stored stays out.
  d.fullInfSet = Marks({{2, 2003}});
  d.year = 2005;
  d.ScopeChildren();
  d.scopedYears.clear();

  TCompleteness comp(d, nullptr);
  EXPECT_TRUE(comp.UpdateAllCompleteness());
  EXPECT_EQ(d.writes, 1);

  TFullInfSet expected;
  expected.Set(5, 2004, true);
  expected.Set(5, 2009, true);
  // Kinds without rules come out complete in every year of their range.
  for (int k : {0, 9, 10, 11, 12})
    for (int y = 2002; y <= 2010; ++y) expected.Set(k, y, true);
  EXPECT_EQ(d.fullInfSet, expected.Text());

  // The reporting year is restored and the child tables follow it again.
  EXPECT_EQ(d.year, 2005);
  ASSERT_FALSE(d.scopedYears.isEmpty());
  EXPECT_EQ(d.scopedYears.back(), 2005);
  // Every year from the earliest (kind 4) to the last open one, each once.
  QList<int> years;
  for (int y = 1996; y <= 2010; ++y) years << y;
  years << 2005;
  EXPECT_EQ(d.scopedYears, years);

  // Nothing changed: nothing written.
  EXPECT_FALSE(comp.UpdateAllCompleteness());
  EXPECT_EQ(d.writes, 1);
}

TEST(Completeness, UpdateAllCompletenessReachesNextYearFromOctober) {
  const TClockPin pin(QDate(2010, 10, 1));
  TMemoryCheckData d = Szv4Person();
  AddSzv4Year(d, 2011);
  d.ScopeChildren();
  TCompleteness comp(d, nullptr);
  comp.UpdateAllCompleteness();
  const TFullInfSet marks(d.fullInfSet);
  EXPECT_EQ(marks.Test(5, 2011), true);   // position 122
  EXPECT_EQ(marks.Test(0, 2011), true);   // position 117
  EXPECT_EQ(marks.Test(11, 2010), true);  // position 115
  // Kind 7 runs to 2011 too: position 46, not complete.
  EXPECT_EQ(marks.Test(7, 2011), false);
}

TEST(Completeness, UpdateAllCompletenessStopsOnAFailedRestriction) {
  const TClockPin pin(QDate(2010, 6, 15));
  TMemoryCheckData d = Szv4Person();
  AddSzv4Year(d, 2003);
  AddSzv4Year(d, 2009);
  d.year = 2006;
  d.ScopeChildren();
  d.failScopeAtYear = 2005;
  TCompleteness comp(d, nullptr);
  EXPECT_THROW(comp.UpdateAllCompleteness(), TKvError);
  EXPECT_EQ(d.year, 2006);
  // The marks met before the failure are kept; nothing after it.
  const TFullInfSet marks(d.fullInfSet);
  EXPECT_EQ(marks.Test(5, 2003), true);
  EXPECT_EQ(marks.Test(0, 2004), true);
  EXPECT_EQ(marks.Test(0, 2005), false);
  EXPECT_EQ(marks.Test(5, 2009), false);
  EXPECT_EQ(d.writes, 1);
}
