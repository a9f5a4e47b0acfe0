/*
 * Checks the text packs that TSZVK forms from persons and their work before registration.
 * TConvRecord keys that work by hand into three tables, each row tied to its parent through
 * UNIQLEV1. The first test compares whole packs line by line. The others drive the document step
 * by step: position on a person, build the order, go to the current entry, then remember the group
 * key and reset the types before the pack types or the form values are read.
 */
#include <gtest/gtest.h>

#include "doc_fixture.h"
#include "documents/szvk.h"
#include "storage/data_box.h"
#include "support/qt_printers.h"

namespace {

// Line by line, so that a failure shows the lines that differ.
void ExpectLines(const QStringList& actual, const QStringList& expected) {
  // Runs to the longer list. QStringList::value returns an empty string past the end, so a missing
  // or extra line shows as a mismatch against "" instead of going out of range.
  for (int i = 0; i < qMax(actual.size(), expected.size()); ++i)
    EXPECT_EQ(actual.value(i).toStdString(), expected.value(i).toStdString()) << "line " << i;
}

// The header and sender lines open every pack that the first test expects.
const char* const kZglv = "\"ЗГЛВ\",\"04.00\",\"KVARIS КРИВОЗЕР\",\"2.5.8.\"";
const char* const kRbtd = "\"РБТД\",\"РБТД\",\"087-001-012345\",7701234567,0,\"ООО 'ТЕСТ'\"";

// The work before registration of a person: employers, their periods and
// the periods' privileged lines, keyed by hand.
struct TConvRecord {
  // Holds a reference to the fixture, so it must not outlive it.
  explicit TConvRecord(TDocFixture& f) : f_(f) {}
  // Keys come from a counter that starts at 500, so the first employer is 501. UNIQLEV1 ties the
  // employer to the person.
  qint64 Org(qint64 person, const char* organ, const char* act) {
    const qint64 key = ++orgKey_;
    f_.Add("Dbf_ConvOrg", {{"UNIQNUM", key}, {"UNIQLEV1", person}, {"ORGAN", U(organ)}, {"ACTCODE", U(act)}});
    return key;
  }
  // The fields are taken by value, so the caller's map stays unchanged. UNIQNUM and UNIQLEV1 are
  // always overwritten, even when the caller supplies them.
  qint64 Period(qint64 org, TFields fields) {
    const qint64 key = ++stageKey_;
    fields["UNIQNUM"] = key;
    fields["UNIQLEV1"] = org;
    f_.Add("Dbf_ConvStage", fields);
    return key;
  }
  // A privileged line gets no key of its own, only the link to its period.
  void Line(qint64 period, TFields fields) {
    fields["UNIQLEV1"] = period;
    f_.Add("Dbf_ConvPrivStg", fields);
  }
  TDocFixture& f_;
  // Employers and periods have separate counters, so in one fixture the first period is 701 while
  // the first employer is 501.
  qint64 orgKey_ = 500, stageKey_ = 700;
};

// Two persons in two groups: an original record without codes ("00"), and
// a cancelling one whose periods carry codes ("21").
TEST(Szvk, RecordsOfBothGroupsMatchTheLayoutFieldForField) {
  TDocFixture f;
  TConvRecord conv(f);
  // TBIRTHDAY 1 with a full BIRTHDAY gives "01/02/1960" in the record and zeros for the month and
  // year. Person b, with TBIRTHDAY 2, gets an empty date and 0,7,1955 instead. The PFNUM comes out
  // as "111-222-333 44".
  const qint64 a = f.AddPerson({{"FAM", U("ИВАНОВ")}, {"NAME1", U("ИВАН")}, {"NAME2", U("ИВАНОВИЧ")},
                                {"PFNUM", "11122233344"}, {"TBIRTHDAY", 1}, {"BIRTHDAY", QDate(1960, 2, 1)}});
  const qint64 plant = conv.Org(a, "ЗАВОД", "РАБОТА");
  conv.Period(plant, {{"PER_BEGIN", QDate(1995, 1, 1)}, {"PER_END", QDate(1995, 12, 31)}, {"CRAFT", U("ТОКАРЬ")}});

  // SZVKCTYPE 2 puts this person into the "ОТМН" pack. LIVECOND and DISTRKOEF reach the record as
  // "РКС",1.50.
  const qint64 b = f.AddPerson({{"FAM", U("ПЕТРОВА")}, {"NAME1", U("АННА")}, {"PFNUM", "22233344455"},
                                {"SZVKCTYPE", 2}, {"TBIRTHDAY", 2}, {"YEARBIRTH", 1955}, {"MONBIRTH", 7},
                                {"LIVECOND", U("РКС")}, {"DISTRKOEF", 1.5}});
  const qint64 mine = conv.Org(b, "ШАХТА", "РАБОТА");
  // This period carries SPEC_COND, STG_RSN and TER_COND codes, which the "ОСОБ" and "ТЕРР" totals
  // later count. Its STG_INFO values 1, 2 and 3 reappear as the "ТЕРР" length.
  const qint64 p1 = conv.Period(mine, {{"PER_BEGIN", QDate(1990, 1, 1)}, {"PER_END", QDate(1990, 12, 31)},
                                       {"SPEC_COND", "27-1"}, {"POSCODE", U("1010100а")}, {"STG_RSN", U("ПОДЗЕМ")},
                                       {"STG_INFO0", 1}, {"STG_INFO1", 2}, {"STG_INFO2", 3}, {"TER_COND", U("РКС")},
                                       {"REGKOEF", 1.5}, {"CRAFT", U("ГОРНЯК")}});
  // The WRK_RSN code on the line yields a "ПЛГТ" record under the period and the "ВЫСЛ" total.
  conv.Line(p1, {{"WRK_RSN", U("ВЫСЛ")}, {"WRK_INFO1", 12}, {"WRK_INFO2", 5}, {"WRK_INFO3", 0.5}, {"CRAFT", U("ГОРНЯК")}});
  // A second employer becomes "ДЕЯТ" number 2. Its plain period is numbered 1 again, since periods
  // count within their employer.
  const qint64 school = conv.Org(b, "ШКОЛА", "РАБОТА");
  conv.Period(school, {{"PER_BEGIN", QDate(1991, 1, 1)}, {"PER_END", QDate(1991, 6, 30)}});

  TSZVK doc(f.Box(), false);
  // One string list per pack. Group "00" comes first, then "21", hence the size of 2.
  const QList<QStringList> packs = f.Form(doc);
  ASSERT_EQ(packs.size(), 2);
  ExpectLines(packs[0],
            (QStringList{U(kZglv), U(kRbtd),
                         U("\"ПАЧК\",1,\"ОПИСЬ\",\"ОП61\",\"15/01/2005\",1,2004,\"\",\"\",\"\",\"ИСХД\",\"\",0,0,0.00,"
                           "0.00,0.00,0.00,0.00,0,0"),
                         U("\"ТИПД\",\"КОНВ\",1"),
                         U("\"КОНВ\",1,\"ИСХД\",\"111-222-333 44\",\"ИВАНОВ\",\"ИВАН\",\"ИВАНОВИЧ\",\"СТАНДАРТ\","
                           "\"01/02/1960\",0,0,0,\"\",0.00,1,0,0,\"15/01/2005\",1,0,0,0"),
                         U("\"ДЕЯТ\",1,\"ЗАВОД\",\"РАБОТА\",1"),
                         U("\"ПСТЖ\",1,\"01/01/1995\",\"31/12/1995\",\"\",\"\",\"\",0,0,0,\"\",\"\",0,0,0.00,\"\",0.00,"
                           "\"ТОКАРЬ\",0")}));
  // A cancelling pack carries no information type. The text file writes
  // its strings in upper case. The territorial total counts the period's
  // own calculated length, the others its dates.
  ExpectLines(packs[1],
            (QStringList{U(kZglv), U(kRbtd),
                         U("\"ПАЧК\",2,\"ОПИСЬ\",\"ОП61\",\"15/01/2005\",1,2004,\"\",\"\",\"\",\"\",\"ОТМН\",0,0,0.00,"
                           "0.00,0.00,0.00,0.00,0,0"),
                         U("\"ТИПД\",\"КОНВ\",1"),
                         U("\"КОНВ\",1,\"ОТМН\",\"222-333-444 55\",\"ПЕТРОВА\",\"АННА\",\"\",\"ОСОБАЯ\",\"\",0,7,1955,"
                           "\"РКС\",1.50,1,6,0,\"15/01/2005\",2,1,1,1"),
                         U("\"ДЕЯТ\",1,\"ШАХТА\",\"РАБОТА\",1"),
                         U("\"ПСТЖ\",1,\"01/01/1990\",\"31/12/1990\",\"27-1\",\"1010100А\",\"ПОДЗЕМ\",1,2,3,\"\",\"\",0,"
                           "0,0.00,\"РКС\",1.50,\"ГОРНЯК\",1"),
                         U("\"ПЛГТ\",1,\"\",\"\",\"\",0,0,0,\"\",\"ВЫСЛ\",12,5,0.50,\"\",0.00,\"ГОРНЯК\""),
                         U("\"ДЕЯТ\",2,\"ШКОЛА\",\"РАБОТА\",1"),
                         U("\"ПСТЖ\",1,\"01/01/1991\",\"30/06/1991\",\"\",\"\",\"\",0,0,0,\"\",\"\",0,0,0.00,\"\",0.00,"
                           "\"\",0"),
                         U("\"ТЕРР\",1,\"РКС\",1,2,3"), U("\"ОСОБ\",1,\"27-1\",1,0,0"),
                         U("\"ВЫСЛ\",1,\"ВЫСЛ\",1,0,0")}));
}

// In every case the first digit of the key equals SZVKCTYPE. The second digit is 1 only when some
// code is present, whether on the period or on its line. Only type 0 gives "ИСХД"; types 1 and 2
// give "КОРР" and "ОТМН".
TEST(Szvk, GroupKeyAndPackTypes) {
  struct {
    int ctype;
    const char* spec;
    const char* wrk;
    const char* ter;
    bool onLine;  // the code stands on a privileged line, not on the period
    const char* key;
    const char* info;
    const char* corr;
  } cases[] = {
      {0, "", "", "", false, "00", "ИСХД", ""},     {0, "27-1", "", "", false, "01", "ИСХД", ""},
      {1, "", "ВЫСЛ", "", true, "11", "", "КОРР"},  {2, "", "", "РКС", true, "21", "", "ОТМН"},
      {2, "", "", "", false, "20", "", "ОТМН"},
  };
  for (const auto& c : cases) {
    TDocFixture f;
    TConvRecord conv(f);
    const qint64 p = f.AddPerson({{"FAM", U("ЛИЦО")}, {"PFNUM", "12345678901"}, {"SZVKCTYPE", c.ctype}});
    // Used only for the onLine cases. The other cases put the same codes straight on the period,
    // with empty strings for the codes they do not test.
    const TFields codes{{"SPEC_COND", U(c.spec)}, {"WRK_RSN", U(c.wrk)}, {"TER_COND", U(c.ter)}};
    const qint64 s = conv.Period(conv.Org(p, "ОРГ", "РАБОТА"),
                                 c.onLine ? TFields{{"PER_BEGIN", QDate(1999, 1, 1)}, {"PER_END", QDate(1999, 3, 31)}}
                                          : TFields{{"PER_BEGIN", QDate(1999, 1, 1)},
                                                    {"PER_END", QDate(1999, 3, 31)},
                                                    {"SPEC_COND", U(c.spec)},
                                                    {"WRK_RSN", U(c.wrk)},
                                                    {"TER_COND", U(c.ter)}});
    if (c.onLine) conv.Line(s, codes);
    // The key is read right after the document is made, on the person positioned here. The pack
    // types need the order and the remember/reset steps first, in the sequence the pack engine
    // uses.
    f.GoTo(p);
    TSZVK doc(f.Box(), false);
    EXPECT_EQ(doc.GroupKeyWidth(), 2);
    EXPECT_EQ(doc.GroupKey(), U(c.key)) << c.key;
    doc.BuildSingleOrder();
    doc.Order().First();
    ASSERT_TRUE(doc.GoToCurrent());
    doc.RememberGroupKey();
    doc.ResetTypes();
    EXPECT_EQ(doc.InfoType(), U(c.info)) << c.key;
    EXPECT_EQ(doc.CorrType(), U(c.corr)) << c.key;
  }
}

TEST(Szvk, FormValuesListOneLinePerTotal) {
  TDocFixture f;
  TConvRecord conv(f);
  // SZVKCTYPE 1 is the "КОРР" type, so KORR yields "X" and ISXD stays empty.
  const qint64 p = f.AddPerson({{"FAM", U("ЛИЦО")}, {"PFNUM", "12345678901"}, {"SZVKCTYPE", 1}});
  const qint64 org = conv.Org(p, "ОРГ", "РАБОТА");
  conv.Period(org, {{"PER_BEGIN", QDate(1990, 1, 1)}, {"PER_END", QDate(1990, 12, 31)}, {"TER_COND", U("РКС")}});
  conv.Period(org, {{"PER_BEGIN", QDate(1992, 1, 1)}, {"PER_END", QDate(1992, 6, 30)}, {"TER_COND", U("МКС")}});
  f.GoTo(p);
  TSZVK doc(f.Box(), false);
  const struct {
    const char* name;
    const char* value;
  } cases[] = {{"TUStageN", "РКС\r\nМКС"}, {"TUStageY", "1\r\n0"}, {"OUStageN", ""},
               {"KORR", "X"},             {"ISXD", ""},          {"TotalStage", "1 л. 6 мес. 0 дн."}};
  for (const auto& c : cases) {
    QVariant v;
    ASSERT_TRUE(doc.FormValue(c.name, v)) << c.name;
    EXPECT_EQ(v.toString().toStdString(), c.value) << c.name;
  }
  EXPECT_EQ(doc.FormRows("Periods").size(), 2u);
}

}  // namespace
