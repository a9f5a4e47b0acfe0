/*
 * Checks StageFormRules::Evaluate, which takes one stage row and a context and returns the form
 * state: error and warning lines, which fields are open, and captions with their digit counts. The
 * context carries the form mode, the report year and, for an additional line, a pointer to its
 * main row. Fields the rules close are cleared in the row passed in, so the tests inspect that row
 * afterwards. Messages are compared as whole strings, so any change in wording or spacing shows up
 * here.
 */
#include "stage/stage_form_rules.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kYear = 2005;

// uniqNum 1 is the key that AdditionalPeriodAgainstItsMain puts in the extra row's mainKey.
TStageRow Period(int begin, int end) {
  TStageRow r;
  r.uniqNum = 1;
  r.infoYear = kYear;
  r.perBegin = begin;
  r.perEnd = end;
  return r;
}

// Each case changes only the fields it tests, in a row that starts as the whole report year.
struct TCase {
  const char* name;
  int mode;
  std::function<void(TStageRow&)> fill;
  QString expected;  // an error or warning line; empty: no message at all
};

TEST(StageFormRules, MessagesOfAPeriod) {
  // Rates and coefficients are kept in hundredths: wrkInfo3 5 is 0,05 and 250 is 2,5, the bounds
  // 10 and 200 are both accepted, and regKoef 250 is 2,50. Periods reaching into the year before
  // or after need the matching code in stgInfo3, and each code carries its own start or end limit.
  const TCase cases[] = {
      {"a plain period", 5, [](TStageRow&) {}, ""},
      {"end the day before the begin", 5,
       [](TStageRow& r) { r.perEnd = 20050301, r.perBegin = 20050302; }, "Ошибка:  Неправильно введен период !"},
      {"begin two years back", 5, [](TStageRow& r) { r.perBegin = 20031231; },
       "Ошибка: Дата начала не должна выходить за рамки отч. периода !"},
      {"end two years on", 4, [](TStageRow& r) { r.perEnd = 20070101; },
       "Ошибка: Дата конца не должна выходить за рамки отч. периода !"},
      {"before 1900", 6, [](TStageRow& r) { r.perBegin = 18991231; r.actCode = "РАБОТА"; },
       "Ошибка: Дата начала не должна быть раньше 01.01.1900 !"},
      {"mode 6 after 2001", 6, [](TStageRow& r) { r.perBegin = 20010101; r.perEnd = 20020101; r.actCode = "РАБОТА"; },
       "Ошибка: Дата конца не должна быть больше 31.12.2001 !"},
      {"mode 6 without activity and organisation", 6, [](TStageRow& r) { r.perBegin = 19950101; r.perEnd = 19951231; },
       "Ошибка: Не заполнены основные данные !"},
      {"from December of the year before without a code", 5, [](TStageRow& r) { r.perBegin = 20041215; r.perEnd = 20050131; },
       "Ошибка:  Для данного периода должен быть указан код УВПЕРИОД или ДОГОВОР"},
      {"from November of the year before without a code", 5, [](TStageRow& r) { r.perBegin = 20041115; r.perEnd = 20050131; },
       "Ошибка:  Для данного периода должен быть указан код ДОГОВОР"},
      {"contract from the year before", 5,
       [](TStageRow& r) { r.perBegin = 20041115; r.perEnd = 20050131; r.stgInfo3 = "ДОГОВОР"; }, ""},
      {"contract begun in the year", 5, [](TStageRow& r) { r.perBegin = 20050115; r.stgInfo3 = "ДОГОВОР"; },
       "Ошибка:  Для кода ДОГОВОР период должен начинаться в 2004 году"},
      {"contract into the next year", 5,
       [](TStageRow& r) { r.perBegin = 20041115; r.perEnd = 20060131; r.stgInfo3 = "ДОГОВОР"; },
       "Ошибка:  Для кода ДОГОВОР период должен заканчиваться в текущем отчетном периоде!"},
      {"prolonged period from November", 5,
       [](TStageRow& r) { r.perBegin = 20041130; r.perEnd = 20050131; r.stgInfo3 = "УВПЕРИОД"; },
       "Ошибка:  Для кода УВПЕРИОД период должен начинаться не ранее 01.12."},
      {"prolonged period from December", 5,
       [](TStageRow& r) { r.perBegin = 20041201; r.perEnd = 20050131; r.stgInfo3 = "УВПЕРИОД"; }, ""},
      {"into the next year without a code", 5, [](TStageRow& r) { r.perBegin = 20051201; r.perEnd = 20060131; },
       "Ошибка:  Для данного периода должен быть указан код ДЛОТПУСК"},
      {"long leave", 5, [](TStageRow& r) { r.perBegin = 20051201; r.perEnd = 20060131; r.stgInfo3 = "ДЛОТПУСК"; }, ""},
      {"long leave within the year", 5, [](TStageRow& r) { r.stgInfo3 = "ДЛОТПУСК"; },
       "Ошибка:  Для кода ДЛОТПУСК период должен заканчиваться в 2006 году"},
      {"wholly in the next year", 5, [](TStageRow& r) { r.perBegin = 20060101; r.perEnd = 20060131; },
       "Ошибка:  Начало или конец периода должны находиться в рамках отчетного периода!"},
      {"rate 0,05", 5, [](TStageRow& r) { r.wrkRsn = "28-СМ"; r.wrkInfo3 = 5; },
       "Ошибка:  Ставка должна быть числом от 0,1 до 2,00"},
      {"rate 2,5", 5, [](TStageRow& r) { r.wrkRsn = "28-СМ"; r.wrkInfo3 = 250; },
       "Ошибка:  Ставка должна быть числом от 0,1 до 2,00"},
      {"rate 0,1", 5, [](TStageRow& r) { r.wrkRsn = "28-СМ"; r.wrkInfo3 = 10; }, ""},
      {"rate 2,00", 5, [](TStageRow& r) { r.wrkRsn = "28-СМ"; r.wrkInfo3 = 200; }, ""},
      {"medical without a rate", 5, [](TStageRow& r) { r.wrkRsn = "28-СМ"; },
       "Предупр: Для медработников с 1.11.1999 должна быть указана доля ставки!"},
      {"teaching without rate or hours", 5, [](TStageRow& r) { r.wrkRsn = "28-ПД"; },
       "Предупр: Для педагогов с 1.09.2000 должна быть указана доля ставки или часы!"},
      {"teaching with hours", 5, [](TStageRow& r) { r.wrkRsn = "28-ПД"; r.wrkInfo1 = 720; }, ""},
      {"coefficient 2,50", 5, [](TStageRow& r) { r.terCond = "РКС"; r.regKoef = 250; },
       "Ошибка:  Районный коэффициент быть числом от 1,00 до 2,00"},
      {"coefficient without a territorial code", 5, [](TStageRow& r) { r.regKoef = 150; },
       "Ошибка:  Т.к. указан районный коэффициент, то должен быть заполнен код территориальных условий"},
      {"far north before 2002 without a coefficient", 6,
       [](TStageRow& r) { r.perBegin = 19950101; r.perEnd = 19951231; r.actCode = "РАБОТА"; r.organ = "ЗАВОД"; r.terCond = "РКС"; },
       "Ошибка:  Должен быть указан районный коеффициент !"},
      {"sentence time missing", 5, [](TStageRow& r) { r.stgRsn = "УИК104"; },
       "Ошибка: Для УИК104 необходимо проставить время!"},
      {"diver without the position", 5, [](TStageRow& r) { r.specCond = "27-1"; r.posCode = "1010100а"; r.stgRsn = "ВОДОЛАЗ"; r.stgInfo1 = 100; },
       "Ошибка: Необходимо ВОДОЛАЗ, отраб. время, коды 27-1, ЗП12А и 12100000-11465"},
      {"diver complete", 5,
       [](TStageRow& r) { r.specCond = "27-1"; r.posCode = "12100000-11465"; r.stgRsn = "ВОДОЛАЗ"; r.stgInfo1 = 100; }, ""},
      {"list 1 position for 27-1", 5, [](TStageRow& r) { r.specCond = "27-1"; r.posCode = "2010100а"; },
       "Предупр: Для основания 27-1 необходим код позиции списка 1 (нач. с 1) !"},
      {"list 2 position for ЗП12Б", 5, [](TStageRow& r) { r.specCond = "ЗП12Б"; r.posCode = "1010100а"; },
       "Предупр: Для основания ЗП12Б необходим код позиции списка 2 (нач. с 2) !"},
  };
  for (const TCase& c : cases) {
    TStageRow r = Period(20050101, 20051231);
    c.fill(r);
    TStageFormContext ctx;
    ctx.mode = c.mode;
    // Mode 6 cases describe years before 2002 and run with report year 2002; all others use 2005,
    // so 'the year before' is 2004.
    ctx.year = c.mode == 6 ? 2002 : kYear;
    // Evaluate receives r itself and may change it, which ClosedFieldsAreCleared relies on.
    const TStageFormState st = StageFormRules::Evaluate(r, ctx);
    // Errors and warnings are pooled, so an expected line may be of either kind.
    const QStringList all = st.errors + st.warnings;
    // An empty expected string means neither list may hold anything.
    if (QString(c.expected).isEmpty())
      EXPECT_TRUE(all.isEmpty()) << c.name << ": " << all.join(" | ").toStdString();
    else
      EXPECT_TRUE(all.contains(c.expected)) << c.name << ": " << all.join(" | ").toStdString();
    // Only lines starting with Ошибка count as errors: a case expecting a warning, or nothing,
    // must leave HasErrors false.
    EXPECT_EQ(st.HasErrors(), QString(c.expected).startsWith("Ошибка")) << c.name;
  }
}

// The same territorial, special or length-of-service code in the line and in its main is an error,
// as is a line with a preference code when the main has none; different codes pass.
TEST(StageFormRules, AdditionalPeriodAgainstItsMain) {
  struct TCase {
    const char* name;
    std::function<void(TStageRow& main, TStageRow& extra)> fill;
    QString expected;
  };
  const TCase cases[] = {
      {"main without preference", [](TStageRow&, TStageRow& e) { e.specCond = "27-1"; e.posCode = "1010100а"; },
       "Ошибка: Дополнительная запись может быть введена \rтолько при наличии льготы в основном стаже!"},
      {"same territory", [](TStageRow& m, TStageRow& e) { m.terCond = "РКС"; e.terCond = "РКС"; },
       "Ошибка:  Совпадение тер. условий в осн. и доп. записи !"},
      {"same special conditions", [](TStageRow& m, TStageRow& e) { m.specCond = "27-3"; e.specCond = "27-3"; },
       "Ошибка:  Совпадение особ. условий в осн. и доп. записи !"},
      {"same length of service", [](TStageRow& m, TStageRow& e) { m.wrkRsn = "27-14"; e.wrkRsn = "27-14"; },
       "Ошибка:  Совпадение выслуги лет в осн. и доп. записи !"},
      {"different codes", [](TStageRow& m, TStageRow& e) { m.terCond = "РКС"; e.specCond = "27-3"; }, ""},
  };
  for (const TCase& c : cases) {
    // extra copies main, so every code starts out equal and each case sets just the fields under
    // test.
    TStageRow main = Period(20050101, 20051231), extra = main;
    extra.stageType = 1;
    extra.uniqNum = 0;
    extra.mainKey = 1;
    c.fill(main, extra);
    TStageFormContext ctx;
    ctx.year = kYear;
    ctx.main = &main;
    // Only errors are examined here; the first expected message holds a literal carriage return
    // that must match as written.
    const QStringList all = StageFormRules::Evaluate(extra, ctx).errors;
    if (c.expected.isEmpty())
      EXPECT_TRUE(all.isEmpty()) << c.name << ": " << all.join(" | ").toStdString();
    else
      EXPECT_TRUE(all.contains(c.expected)) << c.name << ": " << all.join(" | ").toStdString();
  }
}

TEST(StageFormRules, ClosedFieldsAreCleared) {
  // A case names a field as Evaluate knows it and whether it should be open; a closed field must
  // also have been emptied in r, while open cases leave cleared null.
  struct TCase {
    const char* name;
    int mode;
    std::function<void(TStageRow&)> fill;
    QString field;
    bool open;
    std::function<bool(const TStageRow&)> cleared;  // checked when closed
  };
  // The position code opens for 27-1 but not for 27-3 in 2005, while mode 6 opens it for all
  // codes. The medical rate closes for a period ending 31 October 1999 and opens once the end
  // reaches 1 November.
  const TCase cases[] = {
      {"position code for 27-1", 5, [](TStageRow& r) { r.specCond = "27-1"; }, "POSCODE", true, nullptr},
      {"position code closed for 27-3", 5, [](TStageRow& r) { r.specCond = "27-3"; r.posCode = "123"; }, "POSCODE", false,
       [](const TStageRow& r) { return r.posCode.isEmpty(); }},
      {"position code open for all before 2002", 6,
       [](TStageRow& r) { r.perBegin = 19950101; r.perEnd = 19951231; r.actCode = "РАБОТА"; r.specCond = "27-3"; }, "POSCODE",
       true, nullptr},
      {"activity only before 2002", 5, [](TStageRow& r) { r.actCode = "РАБОТА"; }, "ACTCODE", false,
       [](const TStageRow& r) { return r.actCode.isEmpty(); }},
      {"organisation needs an activity", 6, [](TStageRow& r) { r.perBegin = 19950101; r.perEnd = 19951231; r.organ = "X"; },
       "ORGAN", false, [](const TStageRow& r) { return r.organ.isEmpty(); }},
      {"end needs a begin", 5, [](TStageRow& r) { r.perBegin = 0; }, "PER_END", false,
       [](const TStageRow& r) { return r.perEnd == 0; }},
      {"medical rate before November 1999", 4,
       [](TStageRow& r) { r.perBegin = 19990101; r.perEnd = 19991031; r.wrkRsn = "28-СМ"; r.wrkInfo3 = 100; }, "WRK_INFO3",
       false, [](const TStageRow& r) { return r.wrkInfo3 == 0; }},
      {"medical rate touching November 1999", 4,
       [](TStageRow& r) { r.perBegin = 19990101; r.perEnd = 19991101; r.wrkRsn = "28-СМ"; }, "WRK_INFO3", true, nullptr},
      {"children leave after October 1992 closes special conditions", 5,
       [](TStageRow& r) { r.stgInfo3 = "ДЕТИ"; r.specCond = "27-1"; }, "SPEC_COND", false,
       [](const TStageRow& r) { return r.specCond.isEmpty(); }},
      {"basis closed under additional information", 5, [](TStageRow& r) { r.stgInfo3 = "ДЕКРЕТ"; r.stgRsn = "СЕЗОН"; },
       "STG_RSN", false, [](const TStageRow& r) { return r.stgRsn.isEmpty(); }},
      {"season under 27-6 has no figures", 5,
       [](TStageRow& r) { r.specCond = "27-6"; r.stgRsn = "СЕЗОН"; r.stgInfo1 = 5; }, "STG_INFO1", false,
       [](const TStageRow& r) { return r.stgInfo1 == 0; }},
      {"years of the basis only before 2002", 5, [](TStageRow& r) { r.stgRsn = "УИК104"; r.stgInfo0 = 1; }, "STG_INFO0",
       false, [](const TStageRow& r) { return r.stgInfo0 == 0; }},
      {"flying hours and minutes", 5, [](TStageRow& r) { r.wrkRsn = "САМОЛЕТ"; }, "WRK_INFO2", true, nullptr},
      {"calculation without classifier rows", 5, [](TStageRow& r) { r.wrkRsn = "27-14"; r.wrkCalc = "X"; }, "WRK_CALC",
       false, [](const TStageRow& r) { return r.wrkCalc.isEmpty(); }},
  };
  for (const TCase& c : cases) {
    TStageRow r = Period(20050101, 20051231);
    c.fill(r);
    TStageFormContext ctx;
    ctx.mode = c.mode;
    // Mode 6 runs in 2002 and mode 4 in 1999, matching the period dates of their cases.
    ctx.year = c.mode == 6 ? 2002 : (c.mode == 4 ? 1999 : kYear);
    const TStageFormState st = StageFormRules::Evaluate(r, ctx);
    // Enabled is looked up by the field's name string.
    EXPECT_EQ(st.Enabled(c.field), c.open) << c.name;
    // Open fields are left as filled, so there is nothing to check for them.
    if (!c.open && c.cleared) {
      EXPECT_TRUE(c.cleared(r)) << c.name;
    }
  }
}

TEST(StageFormRules, Captions) {
  TStageRow r = Period(20050101, 20051231);
  TStageFormContext ctx;
  ctx.year = kYear;
  // A plain row gets the months/days caption.
  EXPECT_EQ(StageFormRules::Evaluate(r, ctx).stgInfoCaption, "Мес/ Дни");
  r.stgRsn = "ВОДОЛАЗ";
  const auto diver = StageFormRules::Evaluate(r, ctx);
  EXPECT_EQ(diver.stgInfoCaption, "Часы/ Минуты");
  // Diver rows switch to hours/minutes, with four digits for the first figure.
  EXPECT_EQ(diver.stgInfo1Digits, 4);
  r.stgRsn.clear();
  r.wrkRsn = "РЕАКТИВН";
  EXPECT_EQ(StageFormRules::Evaluate(r, ctx).wrkInfoCaption, "Кол-во");
  ctx.mode = 6;
  ctx.year = 2002;
  // r still carries the wrkRsn set above; mode 6 in 2002 adds years to the caption.
  EXPECT_EQ(StageFormRules::Evaluate(r, ctx).stgInfoCaption, "Годы/ Мес/ Дни");
}

}  // namespace
