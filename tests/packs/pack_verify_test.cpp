// The built-in check of a pack file: good packs of a small organisation,
// formed in both formats, pass without an error; each one edited to carry
// one fault gives the finding that names it, with its grade.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "codes/work_modes.h"
#include "documents/doc_fixture.h"
#include "packs/pack_forming.h"
#include "packs/statement_pack.h"
#include "packs/verify/box_verify_lookups.h"
#include "packs/verify/pack_verify.h"
#include "support/classifier_rows.h"

namespace {

// Persons with valid insurance numbers, the codes of their periods in the
// classifiers, their contributions and work periods of the year.
class TVerifyFixture {
public:
  // Builds the database for one mode. It writes the organisation row, adds classifier codes in
  // force from 1990 to 2030, and adds two persons. It then adds only the rows that mode's form
  // reads. ADV-1 and DSV-1 have no branch below, so their packs are formed from the persons alone.
  explicit TVerifyFixture(int mode, int year = 2004) : mode_(mode) {
    f.SetYear(year);
    f.Box().Cfg().CheckADV1OnPFNum = false;
    // The fixture's first organisation row is edited in place; no second organisation is added.
    TDbTable& org = f.db.T("Dbf_Organiz");
    org.First();
    org.Edit();
    org.SetString("INN", "7701234567");
    org.SetString("OPFRName", U("УПФР В ЦАО"));
    org.Post();
    // The span from 1990 to 2030 covers every year these tests use (2000 to 2009). A code falls
    // out of force only where a case moves its D_END, as code_not_in_force_text does.
    const QDate from(1990, 1, 1), to(2030, 12, 31);
    AddClassifierRow(f.db.T("Dbf_CLCateg"), U("НР"), from, to);
    AddClassifierRow(f.db.T("Dbf_CLTerr"), U("РКС"), from, to);
    AddClassifierRow(f.db.T("Dbf_CLSpecW"), U("27-1"), from, to);
    AddClassifierRow(f.db.T("Dbf_CLAdvnc"), U("ИТС"), from, to);
    // Person a. The insurance number is stored as 11 bare digits and appears in the packs as
    // 112-233-445 95, the text that check_digit_* and no_insurance_number_* edit. Its surname
    // ИВАНОВ and birth year 1970 are the targets of the latin_*, width_* and birth-date cases.
    const qint64 a = f.AddPerson({{"FAM", U("ИВАНОВ")}, {"NAME1", U("ИВАН")}, {"NAME2", U("ИВАНОВИЧ")},
                                  {"PFNUM", "11223344595"}, {"SEX", U("М")}, {"TBIRTHDAY", 1},
                                  {"BIRTHDAY", QDate(1970, 3, 15)}, {"TBIRTHPL", 1}, {"BSETTLE", U("ТУЛА")},
                                  {"BCOUNTRY", 643}, {"NATIONAL", U("РОССИЯ")}, {"TDOC", 1}, {"DOCNUM", "123456"},
                                  {"DATEGIVE", QDate(1990, 6, 1)}, {"WHOGIVE", U("ОВД")}, {"CITY", U("ТУЛА")},
                                  {"CITYEXT", U("Г")}, {"DECLADDPAY", true}, {"DATEDECLAP", QDate(2004, 3, 10)}});
    // Person b, whose number is written 123-456-789 64 in the packs. same_number_twice_xml gives b
    // the number of a to draw the duplicate warning.
    const qint64 b = f.AddPerson({{"FAM", U("ПЕТРОВА")}, {"NAME1", U("АННА")}, {"NAME2", U("ПЕТРОВНА")},
                                  {"PFNUM", "12345678964"}, {"SEX", U("Ж")}, {"TBIRTHDAY", 1},
                                  {"BIRTHDAY", QDate(1980, 1, 1)}, {"TBIRTHPL", 1}, {"BSETTLE", U("ОРЕЛ")},
                                  {"BCOUNTRY", 643}, {"NATIONAL", U("РОССИЯ")}, {"TDOC", 1}, {"DOCNUM", "654321"},
                                  {"DATEGIVE", QDate(2000, 6, 1)}, {"WHOGIVE", U("ОВД")}, {"CITY", U("ОРЕЛ")},
                                  {"CITYEXT", U("Г")}, {"DECLADDPAY", true}, {"DATEDECLAP", QDate(2004, 3, 10)}});
    // SZV-4 gives each person contributions and two work periods of 2004, which meet at 30 June /
    // 1 July. Each document therefore holds two СТАЖ records, the count period_count_text raises
    // to 3.
    if (mode == Codes::kModeSZV4) {
      for (qint64 p : {a, b}) {
        // For two persons the insurance part sums to 2 × 1234.56 = 2469.12 and the funded part to
        // 2 × 78.9 = 157.8. The text pack carries these totals as 2469.00 and 158.00, the strings
        // the total_* and negative_xml cases look for.
        f.AddYearRow("Dbf_PersDue", p, {{"CATCODE", U("НР")}, {"INSURPART", 1234.56}, {"ACCUMPART", 78.9}, {"INFOTYPE", 1}});
        // The first period carries the territorial, special and privilege codes added to the
        // classifiers above. The privilege row is attached to it through s.
        const qint64 s = f.AddStage(p, {{"PER_BEGIN", QDate(2004, 1, 1)}, {"PER_END", QDate(2004, 6, 30)},
                                        {"TER_COND", U("РКС")}, {"REGKOEF", 1.4}, {"SPEC_COND", U("27-1")}});
        f.AddPriv(s, {{"WRK_RSN", U("ИТС")}, {"WRK_INFO1", 5}});
        // The second period starts the day after the first ends, so the two overlap only once
        // overlap_* moves 01/07 back to 01/06.
        f.AddStage(p, {{"PER_BEGIN", QDate(2004, 7, 1)}, {"PER_END", QDate(2004, 12, 31)}});
      }
    }
    if (mode == Codes::kModeOldInfo) {
      // SZV-1 before 2001, SZV-3 from 2001: accruals by month, a work period.
      for (qint64 p : {a, b}) {
        f.AddYearRow("Dbf_PersDue", p, {{"CATCODE", U("НР")}, {"FormType", U("ИСХД")}, {"SumPayOrg", 100.5},
                                        {"SumTaxPers", 20.25}, {"CurrType", U("РУБ")}});
        // Per person, accrued is 1000.10 + 0.00 = 1000.10 and sick pay is 5.00 + 7.50 = 12.50. For
        // both persons this gives 2000.20 and 25.00, the sums the szv1_* and szv3_* cases compare
        // against.
        f.AddYearRow("Dbf_Pays", p, {{"MonthNo", 1}, {"Sum", 1000.10}, {"SumDis", 5.0}});
        f.AddYearRow("Dbf_Pays", p, {{"MonthNo", 3}, {"Sum", 0.0}, {"SumDis", 7.5}});
        // The period covers January to March only, matching quarter 1, which Form chooses for
        // every year before 2002.
        f.AddStage(p, {{"PER_BEGIN", QDate(year, 1, 1)}, {"PER_END", QDate(year, 3, 31)}});
      }
    }
    // Form passes uniqnum 1 to StatementPack::Form, the UNIQNUM of this row. The rows below carry
    // the same number in UNIQLEV1.
    if (mode == StatementPack::kKind) {
      f.Add("DBF_OrgDue", {{"UNIQNUM", 1}, {"INFOYEAR", year}, {"CATCODE", U("НР")}, {"TARIF", U("Р")},
                           {"INSPART", 3001.05}, {"ACCPART", 400.55}, {"MENCOUNT", 2}, {"IN4XCOUNT", 1},
                           {"DATEFILL", QDate(year, 12, 31)}, {"FORMTYPE", U("ПОЛНАЯ")}});
      // Debt at the start (ЗНЧЛ) comes from two earlier years, 50.00 and 7.25. For 2005 the second
      // row is the 2003 one; its text reads 7.00, and adv11_debt_text edits it.
      for (const auto& [type, y, ins, acc] : {std::tuple{U("ЗНЧЛ"), year - 1, 50.0, 5.0},
                                              std::tuple{U("ЗНЧЛ"), year - 2, 7.25, 0.0},
                                              std::tuple{U("УПЛЧ"), year, 3000.0, 400.0},
                                              std::tuple{U("ЗКНЦ"), year, 51.05, 5.55}})
        f.Add("Dbf_OrgUnDue", {{"UNIQLEV1", 1}, {"INFOYEAR", year}, {"DUETYPE", type}, {"YEAR", y},
                               {"INSPART", ins}, {"ACCPART", acc}});
    }
    if (mode == Codes::kModeDSV3) {
      // The register is formed for 2009 whatever year was passed, so DSV-3 runs in 2009.
      f.SetYear(2009);
      f.Add("Dbf_PayCharges", {{"UniqNum", 7}, {"PayNum", "123"}, {"PayDate", QDate(2009, 4, 1)},
                               {"MakeDate", QDate(2009, 4, 3)}, {"TotalSum", 150.30}});
      // Both rows point to payment order 7, the number Form puts in payChargId. Their sums give
      // 100.00 + 50.00 + 0.10 + 0.20 = 150.30, equal to the order's TotalSum, so the good register
      // matches its order.
      f.AddYearRow("Dbf_AddPays", a, {{"PayChargID", 7}, {"Sum", 100.0}, {"SumOrg", 50.0}});
      f.AddYearRow("Dbf_AddPays", b, {{"PayChargID", 7}, {"Sum", 0.10}, {"SumOrg", 0.20}});
    }
  }

  // The one pack of the kind, formed into the folder; its path.
  QString Form(bool xml) {
    // The forming date is 15 February of the next year; for 2004 that is 15/02/2005, the header
    // text period_count_text searches for. The pack is kept in the temporary folder, so its path
    // stays valid after forming.
    TFormingOptions o;
    o.mode = mode_;
    o.year = f.Year();
    o.xml = xml;
    o.date = QDate(f.Year() + 1, 2, 15);
    o.countForms = false;
    o.keepFolder = dir.path();
    o.payChargId = mode_ == Codes::kModeDSV3 ? 7 : 0;
    // Years 2000 and 2001 are formed for quarter 1, matching the January–March period of the older
    // information; later years pass 0.
    o.quarter = f.Year() < 2002 ? 1 : 0;
    const TFormingResult r =
        mode_ == StatementPack::kKind ? StatementPack::Form(f.Box(), 1, o) : TPackForming(f.Box()).Run(o);
    // On failure, the messages forming wrote to the fixture's output are shown joined by "|". An
    // empty path is returned so callers can stop with ASSERT_FALSE.
    EXPECT_EQ(r.packs.size(), 1) << f.db.Io().Texts().join('|').toStdString();
    return r.packs.isEmpty() ? QString() : dir.filePath(r.packs[0].fileName);
  }

  TVerifyReport Verify(const QString& path) {
    // The lookups read the same box at call time. Database changes made after forming, such as
    // those from TBroken::change, are therefore seen by the check.
    TBoxVerifyLookups lookups(f.Box());
    return PackVerify::File(path, &lookups);
  }

  // Public so that cases can change the database and rename the pack within dir.
  TDocFixture f;
  // The folder and the packs in it are removed when the fixture is destroyed.
  QTemporaryDir dir;

private:
  int mode_;
};

std::string Show(const TVerifyReport& r) { return r.ReportLines().join('\n').toStdString(); }

// Text packs are read and written through the OEM code page, XML packs through ANSI. An edited
// file must go back through the same pair, or the check would see wrongly coded letters rather
// than the intended fault.
QString Decode(const QByteArray& b, bool xml) { return xml ? Text::FromAnsi(b) : Text::FromOem(b); }
QByteArray Encode(const QString& s, bool xml) { return xml ? Text::ToAnsi(s) : Text::ToOem(s); }

TEST(PackVerify, GoodPacksOfEveryFormPassWithoutError) {
  // Seven form–year pairs in two formats, less DSV-3 as text, give 13 packs. Older information is
  // formed both for 2000 and for 2001.
  const std::pair<int, int> forms[] = {{Codes::kModeSZV4, 2004},    {Codes::kModeADV1, 2004},
                                       {Codes::kModeDSV1, 2004},    {Codes::kModeDSV3, 2009},
                                       {Codes::kModeOldInfo, 2000}, {Codes::kModeOldInfo, 2001},
                                       {StatementPack::kKind, 2005}};
  for (const auto& [mode, year] : forms) {
    for (bool xml : {false, true}) {
      if (mode == Codes::kModeDSV3 && !xml) continue;  // the register exists in XML only
      TVerifyFixture fx(mode, year);
      const QString path = fx.Form(xml);
      ASSERT_FALSE(path.isEmpty());
      const TVerifyReport r = fx.Verify(path);
      EXPECT_TRUE(r.read);
      // There is one document per person. ADV-11 is the exception and holds only the one
      // statement.
      EXPECT_EQ(r.documents, mode == StatementPack::kKind ? 1 : 2) << path.toStdString();
      EXPECT_EQ(r.Count(TVerifyGrade::Error), 0) << Show(r);
      EXPECT_EQ(r.Count(TVerifyGrade::Warning), 0) << Show(r);
    }
  }
}

// A text pack whose documents hold values that cannot be read: each value is
// named with its field, and the documents after the first such one are
// checked as well (loading stops at the first).
TEST(PackVerify, EveryUnreadableValueIsNamedAndTheCheckGoesOn) {
  TVerifyFixture fx(Codes::kModeSZV4);
  const QString path = fx.Form(false);
  ASSERT_FALSE(path.isEmpty());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QString text = Decode(file.readAll(), false);
  file.close();
  // The first document's sum, then the second's sum and check digits.
  for (const auto& [from, to] : {std::pair{U("1234.56"), U("12З4.56")}, std::pair{U("1234.56"), U("1234.5б")},
                                 std::pair{U("123-456-789 64"), U("123-456-789 65")}}) {
    // Replacements run in order on the edited text. Once the first 1234.56 has been changed, the
    // second search finds the sum of the second document.
    const int at = text.indexOf(from);
    ASSERT_GE(at, 0) << from.toStdString();
    text.replace(at, from.size(), to);
  }
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(Encode(text, false));
  file.close();

  const TVerifyReport r = fx.Verify(path);
  QStringList errors;
  for (const TVerifyFinding& f : r.findings)
    if (f.grade == TVerifyGrade::Error) errors << QString::number(f.document) + ": " + f.text;
  const QStringList expected = {
      U("1: Строка 5: Ошибка при чтении вещественного значения (ИН41.SumInsurance = \"12З4.56\")"),
      U("2: Строка 9: Ошибка при чтении вещественного значения (ИН41.SumInsurance = \"1234.5б\")"),
      U("2: Неверные контрольные цифры")};
  // Exactly three errors are expected, in document order. startsWith leaves room for any text
  // after the quoted value.
  ASSERT_EQ(errors.size(), expected.size()) << Show(r);
  for (int i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(errors[i].startsWith(expected[i])) << errors[i].toStdString() << "\n" << Show(r);
}

// One fault put into a good pack: texts replaced (the first occurrence,
// or every one), the file renamed, or the database changed after forming.
struct TEdit {
  QString from, to;
  // False replaces only the first occurrence. True replaces every one, which reaches the same code
  // in both documents.
  bool all = false;
};
struct TBroken {
  const char* name;
  int mode;  // with its year: 2004, SZV-1 2000, SZV-3 2001, ADV-11 2005, DSV-3 2009

  bool xml;
  std::vector<TEdit> edits;
  QString expected;  // a piece of the finding's text
  TVerifyGrade grade;
  // Empty keeps the formed name. The file is renamed within the fixture's folder after the edits
  // are written.
  QString rename = {};  // the file's new name
  // Runs after the file is written and renamed and before the check. It changes the database the
  // lookups read without touching the pack.
  std::function<void(TVerifyFixture&)> change = {};
};

// Lets googletest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const TBroken& c, std::ostream* os) { *os << c.name; }

// Older information is told apart by its year; SZV-3 gets a mode of its own
// in the table below.
constexpr int kSzv3Mode = 100 + Codes::kModeOldInfo;
// For example, kSzv3Mode gives 2001 and kModeOldInfo gives 2000. SZV-4, ADV-1 and any other mode
// fall to 2004.
int YearOf(int mode) {
  switch (mode) {
    case Codes::kModeOldInfo: return 2000;
    case kSzv3Mode: return 2001;
    case StatementPack::kKind: return 2005;
    case Codes::kModeDSV3: return 2009;
    default: return 2004;
  }
}

class PackVerifyBroken : public ::testing::TestWithParam<TBroken> {};

TEST_P(PackVerifyBroken, FindsTheFault) {
  const TBroken& c = GetParam();
  // kSzv3Mode is turned back into the real older-information mode here. The year from YearOf,
  // 2001, is what makes the pack SZV-3.
  TVerifyFixture fx(c.mode == kSzv3Mode ? int(Codes::kModeOldInfo) : c.mode, YearOf(c.mode));
  QString path = fx.Form(c.xml);
  ASSERT_FALSE(path.isEmpty());
  // The untouched pack must verify without errors, so any error found below can come only from the
  // edit, rename or change.
  ASSERT_FALSE(fx.Verify(path).HasErrors()) << Show(fx.Verify(path));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QString text = Decode(file.readAll(), c.xml);
  file.close();
  for (const TEdit& e : c.edits) {
    const int at = text.indexOf(e.from);
    // Each searched text must be in the pack. Otherwise a change in the formed output would leave
    // the case unedited, and it would pass or fail for the wrong reason.
    ASSERT_GE(at, 0) << e.from.toStdString() << " is not in\n" << text.toStdString();
    if (e.all)
      text.replace(e.from, e.to);
    else
      text.replace(at, e.from.size(), e.to);
  }
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(Encode(text, c.xml));
  file.close();
  if (!c.rename.isEmpty()) {
    const QString renamed = QDir(fx.dir.path()).filePath(c.rename);
    ASSERT_TRUE(QFile::rename(path, renamed));
    path = renamed;
  }
  if (c.change) c.change(fx);
  const TVerifyReport r = fx.Verify(path);
  bool found = false;
  for (const TVerifyFinding& f : r.findings)
    if (f.text.contains(c.expected) && f.grade == c.grade) found = true;
  EXPECT_TRUE(found) << Show(r);
  // A warning case must leave the report with no error at all, and an error case must raise one.
  EXPECT_EQ(r.HasErrors(), c.grade == TVerifyGrade::Error) << Show(r);
}

constexpr auto kError = TVerifyGrade::Error;
constexpr auto kWarning = TVerifyGrade::Warning;
constexpr int kSzv4 = Codes::kModeSZV4;
constexpr int kAdv1 = Codes::kModeADV1;
constexpr int kDsv3 = Codes::kModeDSV3;
constexpr int kSzv1 = Codes::kModeOldInfo;
constexpr int kSzv3 = kSzv3Mode;
constexpr int kAdv11 = StatementPack::kKind;
// 41 copies of one Cyrillic letter: one more than the width of 40 the expected messages name.
const QString kLongName = QString(41, QChar(0x0416));  // one letter more than a surname holds

INSTANTIATE_TEST_SUITE_P(
    OneFaultEach, PackVerifyBroken,
    ::testing::Values(
        TBroken{"count_text", kSzv4, false, {{U("\"ТИПД\",\"ИН41\",2"), U("\"ТИПД\",\"ИН41\",3")}},
                U("Количество документов в пачке - 3"), kError},
        TBroken{"count_xml", kSzv4, true, {{U("<Количество>2</Количество>"), U("<Количество>3</Количество>")}},
                U("Количество документов в пачке - 3"), kError},
        TBroken{"period_count_text", kSzv4, false, {{U("\"15/02/2005\",2"), U("\"15/02/2005\",3")}},
                U("указывает 3 записей СТАЖ"), kError},
        TBroken{"category_text", kSzv4, false, {{U("\"НР\""), U("\"ЯЯ\""), true}}, U("код ЯЯ отсутствует в справочнике"), kError},
        TBroken{"category_xml", kSzv4, true, {{U(">НР<"), U(">ЯЯ<"), true}}, U("код ЯЯ отсутствует в справочнике"), kError},
        TBroken{"territory_text", kSzv4, false, {{U("\"РКС\""), U("\"ЖЖЖ\"")}}, U("\"Территориальные условия\": код ЖЖЖ"), kError},
        TBroken{"territory_xml", kSzv4, true, {{U(">РКС<"), U(">ЖЖЖ<")}}, U("\"Территориальные условия\": код ЖЖЖ"), kError},
        TBroken{"code_not_in_force_text", kSzv4, false, {{U("\"27-1\""), U("\"27-1\"")}}, U("не действует"), kError, {},
                [](TVerifyFixture& fx) {
                  // The edit replaces 27-1 with itself, so the pack is unchanged. Closing the code
                  // at the end of 2003 leaves the 2004 period citing a code not in force.
                  TDbTable& t = fx.f.db.T("Dbf_CLSpecW");
                  t.First();
                  t.Edit();
                  t.SetDate("D_END", QDate(2003, 12, 31));
                  t.Post();
                }},
        TBroken{"overlap_text", kSzv4, false, {{U("\"01/07/2004\""), U("\"01/06/2004\"")}}, U("пересекаются"), kError},
        TBroken{"overlap_xml", kSzv4, true, {{U(">01.07.2004<"), U(">01.06.2004<")}}, U("пересекаются"), kError},
        TBroken{"outside_year_text", kSzv4, false, {{U("\"31/12/2004\""), U("\"31/01/2005\"")}}, U("вне отчетного года"), kError},
        TBroken{"outside_year_xml", kSzv4, true, {{U(">31.12.2004<"), U(">31.01.2005<")}}, U("вне отчетного года"), kError},
        TBroken{"begin_after_end_xml", kSzv4, true, {{U(">30.06.2004<"), U(">30.12.2003<")}}, U("начало позже окончания"), kError},
        TBroken{"check_digit_text", kSzv4, false, {{U("445 95"), U("445 96")}}, U("Неверные контрольные цифры"), kError},
        TBroken{"check_digit_xml", kSzv4, true, {{U("445 95"), U("445 96")}}, U("Неверные контрольные цифры"), kError},
        TBroken{"latin_text", kSzv4, false, {{U("\"ИВАНОВ\""), U("\"ИBAНОВ\"")}}, U("латинская буква \"B\""), kError},
        TBroken{"latin_xml", kSzv4, true, {{U(">ИВАНОВ<"), U(">ИВAНОВ<")}}, U("латинская буква \"A\""), kError},
        TBroken{"total_text", kSzv4, false, {{U("2469.00,158.00"), U("2470.00,158.00")}}, U("Итог описи \"страховая часть\" 2470.00"), kError},
        TBroken{"total_xml", kSzv4, true, {{U(">2469.00<"), U(">2470.00<")}}, U("Итог описи \"страховая часть\" 2470.00"), kError},
        TBroken{"three_decimals_xml", kSzv4, true, {{U(">78.90<"), U(">78.905<")}}, U("больше двух знаков"), kError},
        TBroken{"negative_xml", kSzv4, true, {{U(">78.90<"), U(">-78.90<"), true}, {U(">158.00<"), U(">-158.00<")}},
                U("Отрицательная сумма"), kError},
        TBroken{"no_insurance_number_text", kSzv4, false, {{U("\"112-233-445 95\""), U("\"\"")}}, U("Не указан страховой номер"), kError},
        TBroken{"no_insurance_number_xml", kSzv4, true, {{U("<СтраховойНомер>112-233-445 95</СтраховойНомер>"), U("")}},
                U("страхов"), kError},
        TBroken{"no_surname_xml", kSzv4, true, {{U("<Фамилия>ИВАНОВ</Фамилия>"), U("")}}, U("Не указана фамилия"), kError},
        TBroken{"same_number_twice_xml", kSzv4, true, {{U("123-456-789 64"), U("112-233-445 95")}}, U("уже есть в документе 1"), kWarning},
        TBroken{"file_name_text", kSzv4, false, {}, U("Имя файла 01234500.002"), kError, U("01234500.002")},
        TBroken{"file_name_xml", kSzv4, true, {}, U("не соответствует пачке"), kError,
                U("PFR-700-Y-2005-ORG-087-001-012345-DCK-00002-DPT-000000-DCK-00000.XML")},
        TBroken{"document_kind_text", kAdv1, false, {{U("ПАСПОРТ РОССИИ"), U("ПАСПОРТ МАРСА")}}, U("ПАСПОРТ МАРСА"), kError},
        TBroken{"document_kind_xml", kAdv1, true, {{U("ПАСПОРТ РОССИИ"), U("ПАСПОРТ МАРСА")}}, U("ПАСПОРТ МАРСА"), kError},
        TBroken{"birth_after_filling_text", kAdv1, false, {{U("\"15/03/1970\""), U("\"15/03/2030\"")}}, U("позже даты заполнения"), kError},
        TBroken{"born_long_ago_xml", kAdv1, true, {{U("1970"), U("1890")}}, U("больше 100 лет"), kWarning},
        TBroken{"register_total_xml", kDsv3, true, {{U("<СуммаДСВОбщая>150.30"), U("<СуммаДСВОбщая>150.40")}},
                U("Итог реестра \"всего\" 150.40"), kError},
        TBroken{"register_lines_xml", kDsv3, true, {{U("<КоличествоСтрок>2"), U("<КоличествоСтрок>3")}},
                U("В реестре указано строк: 3"), kError},
        TBroken{"register_against_order_xml", kDsv3, true, {}, U("не равна сумме платежного поручения №123 160.00"), kError, {},
                [](TVerifyFixture& fx) {
                  // Raising the order to 160.00 after forming leaves the register at 150.30, so
                  // the two no longer agree.
                  TDbTable& t = fx.f.db.T("Dbf_PayCharges");
                  t.First();
                  t.Edit();
                  t.SetFieldValue("TotalSum", 160.0);
                  t.Post();
                }},
        TBroken{"szv1_total_text", kSzv1, false, {{U("1,2000,2000.00,25.00"), U("1,2000,2001.00,25.00")}},
                U("Итог описи \"начислено\" 2001.00 не равен сумме по документам 2000.20"), kError},
        TBroken{"szv3_total_xml", kSzv3, true, {{U("<НачисленоПоБольничным>25.00<"), U("<НачисленоПоБольничным>26.00<")}},
                U("Итог описи \"начислено по больничным\" 26.00"), kError},
        TBroken{"szv1_months_text", kSzv1, false, {{U("\"НЧСЛ\",1,1000.10,5.00"), U("\"НЧСЛ\",1,1000.10,6.00")}},
                U("Итог документа \"начислено по больничным\" 12.50 не равен сумме по записям НЧСЛ 13.50"), kError},
        TBroken{"szv3_months_xml", kSzv3, true, {{U("<НачисленоВсего>1000.10<"), U("<НачисленоВсего>1000.20<")}},
                U("Итог документа \"начислено\" 1000.10 не равен сумме по записям НЧСЛ 1000.20"), kError},
        TBroken{"adv11_debt_text", kAdv11, false, {{U("\"ЗНЧЛ\",2003,7.00"), U("\"ЗНЧЛ\",2003,9.00")}},
                U("\"задолженность на начало, страховая часть\" 57.00 не равен сумме по записям ЗНЧЛ 59.00"), kError},
        TBroken{"adv11_paid_xml", kAdv11, true, {{U("<Накопительные>400.00<"), U("<Накопительные>410.00<")}},
                U("\"уплачено, накопительная часть\" 400.00 не равен сумме по записям УПЛЧ 410.00"), kError},
        TBroken{"width_text", kSzv4, false, {{U("\"ИВАНОВ\""), "\"" + kLongName + "\""}},
                U("Значение \"ИН41.Surname\" длиннее допустимого: 41 знаков при ширине 40"), kError},
        TBroken{"width_xml", kSzv4, true, {{U(">ИВАНОВ<"), ">" + kLongName + "<"}},
                U("Значение \"ИН41.Surname\" длиннее допустимого: 41 знаков"), kError},
        TBroken{"address_part_text", kAdv1, false, {{U(",,,,ТУЛА Г,"), ",,,," + kLongName + U(" Г,")}},
                U("Значение \"адрес: город\" длиннее допустимого: 41 знаков при ширине 40"), kWarning},
        TBroken{"address_part_xml", kAdv1, true, {{U("<ГеографическоеНазвание>ТУЛА<"), U("<ГеографическоеНазвание>") + kLongName + "<"}},
                U("Значение \"Город/ГеографическоеНазвание\" длиннее допустимого"), kWarning},
        TBroken{"address_country_text", kAdv1, false, {{U("\",,,,ТУЛА Г,"), U("\"999,,,,ТУЛА Г,")}},
                U("Код страны 999 в адресе (АНКТ.RegAddress)"), kError},
        TBroken{"address_country_xml", kAdv1, true,
                {{U("<ТипАдреса>РОССИЙСКИЙ</ТипАдреса>"),
                  U("<ТипАдреса>ИНОСТРАННЫЙ</ТипАдреса><ИностранныйАдрес><КодСтраны>999</КодСтраны>"
                    "<Адрес>БОСТОН</Адрес></ИностранныйАдрес>")}},
                U("Код страны 999 в адресе (АНКТ.RegAddress)"), kError}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
