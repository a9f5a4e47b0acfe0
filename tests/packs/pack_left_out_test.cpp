// Forming leaves out, and names, a person whose document would carry no
// insurance number: the fund's reader and ours refuse such a document, so
// the whole pack would not load. The questionnaire, which asks for the
// number, takes such persons. A composed address cut to the width of its
// field is named too.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "codes/work_modes.h"
#include "documents/doc_fixture.h"
#include "packs/pack_forming.h"
#include "packs/pack_load.h"

namespace {

const QString kLeftOut = U("Не включен в пачку (нет страхового номера): ");

struct TKindCase {
  int mode;
  int year;
  bool xml;
  bool loads;  // the pack loads into a database
};

class LeftOutTest : public ::testing::TestWithParam<TKindCase> {};

TEST_P(LeftOutTest, PersonWithoutInsuranceNumberIsLeftOutAndNamed) {
  const TKindCase c = GetParam();
  TDocFixture f;
  f.SetYear(c.year);
  TDbTable& org = f.db.T("Dbf_Organiz");
  org.First();
  org.Edit();
  org.SetString("OPFRName", U("УПФР В ЦАО"));
  org.Post();
  const qint64 a = f.AddPerson({{"FAM", U("АНТОНОВ")}, {"NAME1", U("АНТОН")}, {"NAME2", U("АНТОНОВИЧ")},
                                {"PFNUM", "11223344595"}, {"DECLADDPAY", true}, {"DATEDECLAP", QDate(c.year, 3, 1)}});
  const qint64 b = f.AddPerson({{"FAM", U("БЕЗНОМЕРОВ")}, {"NAME1", U("БОРИС")}, {"PFNUM", "   "},
                                {"DECLADDPAY", true}, {"DATEDECLAP", QDate(c.year, 3, 1)}});
  for (qint64 p : {a, b}) {
    f.AddYearRow("Dbf_PersDue", p, {{"CATCODE", U("НР")}, {"INSURPART", "10.00"}});
    f.AddYearRow("Dbf_Change", p, {{"FAM", U("НОВАЯ")}});
    f.AddYearRow("Dbf_Dubl", p, {{"FAM", U("ДУБЛЬ")}});
    f.AddStage(p, {{"PER_BEGIN", QDate(c.year, 1, 1)}, {"PER_END", QDate(c.year, 3, 31)}});
  }
  QTemporaryDir out;
  TFormingOptions o;
  o.mode = c.mode;
  o.year = c.year;
  o.xml = c.xml;
  o.quarter = c.year < 2002 ? 1 : 0;
  o.date = QDate(c.year + 1, 1, 15);
  o.countForms = false;
  o.keepFolder = out.path();
  o.includeNonFull = true;  // "неполные данные (НД)" on: the person is left out all the same
  const TFormingResult r = TPackForming(f.Box()).Run(o);
  ASSERT_EQ(r.packs.size(), 1) << f.db.Io().Texts().join('|').toStdString();
  EXPECT_EQ(r.packs[0].documents, 1);
  EXPECT_EQ(r.remarks, QStringList{kLeftOut + U("БЕЗНОМЕРОВ БОРИС")});
  EXPECT_EQ(r.protocol.value(0), kLeftOut + U("БЕЗНОМЕРОВ БОРИС"));
  if (c.loads) {
    TDocFixture target;
    const TLoadResult l = TPackLoad(target.Box()).Load(QDir(out.path()).filePath(r.packs[0].fileName));
    EXPECT_TRUE(l.ok) << l.error.toStdString();
    EXPECT_EQ(l.documents, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LeftOutTest,
    ::testing::Values(TKindCase{Codes::kModeADV2, 2004, false, false}, TKindCase{Codes::kModeADV2, 2004, true, false},
                      TKindCase{Codes::kModeADV3, 2004, false, false}, TKindCase{Codes::kModeADV3, 2004, true, false},
                      TKindCase{Codes::kModeSZVK, 2004, false, true}, TKindCase{Codes::kModeSZVK, 2004, true, true},
                      TKindCase{Codes::kModeOldInfo, 2000, false, true}, TKindCase{Codes::kModeOldInfo, 2001, true, true},
                      TKindCase{Codes::kModeSZV4, 2004, false, true}, TKindCase{Codes::kModeSZV4, 2004, true, true},
                      TKindCase{Codes::kModeDSV1, 2009, true, true}),
    [](const auto& info) {
      return "mode" + std::to_string(info.param.mode) + "_" + std::to_string(info.param.year) +
             (info.param.xml ? "_xml" : "_text");
    });

// The questionnaire is for persons who have no number yet.
TEST(LeftOutQuestionnaire, PersonWithoutNumberGoesIntoTheQuestionnaire) {
  TDocFixture f;
  f.AddPerson({{"FAM", U("БЕЗНОМЕРОВ")}, {"NAME1", U("БОРИС")}});
  TFormingOptions o;
  o.mode = Codes::kModeADV1;
  o.year = f.Year();
  o.countForms = false;
  const TFormingResult r = TPackForming(f.Box()).Run(o);
  ASSERT_EQ(r.packs.size(), 1);
  EXPECT_EQ(r.packs[0].documents, 1);
  EXPECT_TRUE(r.remarks.isEmpty()) << r.remarks.join('|').toStdString();
}

// An address whose composed text passes 200 characters loses its end in
// the text format (house and flat come last): the protocol says whose.
// XML writes a Russian address in parts and loses nothing.
TEST(AddressCut, CutAddressIsNamedInTheProtocol) {
  for (bool xml : {false, true}) {
    TDocFixture f;
    const QString long40 = QString(U("Д")).repeated(38);
    f.AddPerson({{"FAM", U("ДЛИННЫЙ")}, {"NAME1", U("АДРЕС")}, {"PFNUM", "11223344595"}, {"F_REGION", long40},
                 {"F_REGEXT", U("ОБЛ")}, {"F_DISTR", long40}, {"F_DISTREXT", U("Р-Н")}, {"F_CITY", long40},
                 {"F_CITYEXT", U("Г")}, {"F_SETTLE", long40}, {"F_SETEXT", U("П")}, {"F_STREET", long40},
                 {"F_STREXT", U("УЛ")}, {"F_HOUSE", "12"}, {"F_FLAT", "34"}});
    f.AddPerson({{"FAM", U("КОРОТКИЙ")}, {"NAME1", U("АДРЕС")}, {"PFNUM", "22233344455"}, {"F_CITY", U("ТУЛА")},
                 {"F_CITYEXT", U("Г")}});
    TFormingOptions o;
    o.mode = Codes::kModeSZV4;
    o.year = f.Year();
    o.xml = xml;
    o.countForms = false;
    const TFormingResult r = TPackForming(f.Box()).Run(o);
    ASSERT_EQ(r.packs.size(), 1) << xml;
    const QStringList want =
        xml ? QStringList() : QStringList{U("Адрес длиннее 200 символов обрезан (адрес): ДЛИННЫЙ АДРЕС, 112-233-445 95")};
    EXPECT_EQ(r.remarks, want) << xml;
  }
}

}  // namespace
