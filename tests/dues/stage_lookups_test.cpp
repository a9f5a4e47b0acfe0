// The entry window's look-up lists: the entries valid for the period, the
// reporting-year rule of the bases, the old code left out, and the ways of
// calculation of the chosen ground only.
#include "dues/stage_lookups.h"

#include <gtest/gtest.h>

#include "storage/data_box.h"
#include "support/temp_database.h"

namespace {

// Turns "dd.MM.yyyy" into a date, so "31.12.2001" gives 31 December 2001; an empty text gives a
// null QDate, which the rows below use for an open beginning or end.
QDate D(const char* text) { return text[0] ? QDate::fromString(QString::fromLatin1(text), "dd.MM.yyyy") : QDate(); }

class StageLookupsTest : public ::testing::Test {
protected:
  // The reporting year 2005 is what the bases rule reads: a basis is listed only if it is valid on
  // 1 July 2005.
  void SetUp() override {
    db.Box().SetReportYear(2005);
    db.Box().SetWorkMode(5);
  }
  // Some look-up tables spell the name field "NAME" and others "Name", so the field is picked by
  // what the table has; BASIS is written only when a ground list is given.
  void Add(const char* table, const QString& code, const char* from, const char* to, const QString& basis = {}) {
    TDbTable& t = db.T(QString::fromLatin1(table));
    t.Append();
    t.SetString("ST_CODE", code);
    t.SetDate("D_BEGIN", D(from));
    t.SetDate("D_END", D(to));
    t.SetString(t.HasField("NAME") ? "NAME" : "Name", QStringLiteral("Наименование ") + code);
    if (!basis.isEmpty()) t.SetString("BASIS", basis);
    t.Post();
  }
  // Only the period and the ground are filled in. Dates are yyyymmdd numbers and 0 stands for no
  // date, as in the "no dates yet" case; the codes come back in the order Choices gives them.
  QStringList Codes(const char* field, int begin, int end, const QString& ground = {}) {
    TStageRow row;
    row.perBegin = begin;
    row.perEnd = end;
    row.wrkRsn = ground;
    QStringList codes;
    for (const TCodeChoice& c : StageLookups::Choices(db.Box(), QString::fromLatin1(field), row)) codes << c.code;
    return codes;
  }
  TTempDatabase db;
};

TEST_F(StageLookupsTest, ListsHoldTheEntriesValidForThePeriod) {
  Add("Dbf_CLTerr", QStringLiteral("РКС"), "01.01.1990", "");
  Add("Dbf_CLTerr", QStringLiteral("МКС"), "01.01.1990", "31.12.2001");
  Add("Dbf_CLTerr", QStringLiteral("ЧР"), "01.07.2005", "");
  Add("Dbf_CLTerr", QStringLiteral("НОВ"), "01.01.2006", "");
  Add("Dbf_CLSpecW", QStringLiteral("27-1"), "01.01.1990", "");
  Add("Dbf_CLSpecW", QStringLiteral("ЗП12Л"), "01.01.1990", "");
  Add("Dbf_CLBasis", QStringLiteral("СЕЗОН"), "01.01.1990", "31.12.2050");
  Add("Dbf_CLBasis", QStringLiteral("ВОДОЛАЗ"), "01.01.1990", "");  // no end: never shown
  Add("Dbf_CLBasis", QStringLiteral("СТАРОЕ"), "01.01.1990", "30.06.2005");
  Add("Dbf_CLCalcWrk", QStringLiteral("1"), "01.01.1990", "", QStringLiteral("28-ГД 28-СМ"));
  Add("Dbf_CLCalcWrk", QStringLiteral("2"), "01.01.1990", "", QStringLiteral("ИТС"));

  // Expected lists are in code order. In the first half of 2005 ЧР (from 1 July) and НОВ (from
  // 2006) are not yet valid and МКС ended in 2001, while over the whole year ЧР joins. СТАРОЕ ends
  // on 30 June, a day before the reporting date, so only СЕЗОН stays. Calculation way 1 is listed
  // because its BASIS holds 28-ГД.
  const struct {
    const char* name;
    const char* field;
    int begin, end;
    const char* ground;
    QStringList codes;
  } cases[] = {
      {"first half of the year", "TER_COND", 20050101, 20050630, "", {QStringLiteral("РКС")}},
      {"whole year", "TER_COND", 20050101, 20051231, "", {QStringLiteral("РКС"), QStringLiteral("ЧР")}},
      {"before 2002", "TER_COND", 20010101, 20011231, "", {QStringLiteral("МКС"), QStringLiteral("РКС")}},
      {"no dates yet", "TER_COND", 0, 0, "", {QStringLiteral("МКС"), QStringLiteral("НОВ"), QStringLiteral("РКС"), QStringLiteral("ЧР")}},
      {"old special code left out", "SPEC_COND", 20050101, 20051231, "", {QStringLiteral("27-1")}},
      {"bases on 1 July of the year", "STG_RSN", 20050101, 20051231, "", {QStringLiteral("СЕЗОН")}},
      {"calculation of the ground", "WRK_CALC", 20050101, 20051231, "28-ГД", {QStringLiteral("1")}},
      {"calculation without a ground", "WRK_CALC", 20050101, 20051231, "", {}},
      {"a field without a list", "PER_END", 20050101, 20051231, "", {}},
  };
  // Each case compares the whole list, order included, and names itself on failure.
  for (const auto& c : cases)
    EXPECT_EQ(Codes(c.field, c.begin, c.end, QString::fromUtf8(c.ground)), c.codes) << c.name;
}

}  // namespace
