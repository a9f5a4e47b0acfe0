// Packs of the additional-contribution kinds and of the work before
// registration, formed from a small database and loaded into a fresh one:
// what each kind carries arrives field by field; and an organisation
// without INN and KPP loads its own XML packs back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include "codes/work_modes.h"
#include "documents/doc_fixture.h"
#include "dues/money.h"
#include "packs/pack_forming.h"
#include "packs/pack_load.h"
#include "packs/pack_registry.h"
#include "platform/text.h"

namespace {

using TRow = QMap<QString, QString>;

// A row as its fields' trimmed texts; numbers by value.
TRow RowOf(const TDbTable& t, const QStringList& fields) {
  // Numeric fields are compared by the value Money::ParseOr0 gives, reprinted with
  // QString::number, so padding or trailing zeros that differ between the source and the loaded
  // database do not make rows differ; every other field is compared as trimmed text.
  TRow r;
  for (const QString& f : fields) {
    const QString text = t.GetString(f).trimmed();
    // The field's type is looked up through its index on each call, so the same helper serves any
    // table and any list of fields.
    r[f] = t.Field(t.FieldIndex(f)).type == Dbf::TFieldType::Num ? QString::number(Money::ParseOr0(text)) : text;
  }
  return r;
}

// Every row of a table, sorted, without its keys.
QList<TRow> AllRows(TDbTable& t, const QStringList& fields) {
  // The filter, tag and scope are reset first so the walk sees every row of the table in record
  // order, whatever an earlier call left on it; the loop also stops when RecNo() reads 0.
  t.SetFiltered(false);
  t.SetTag(QString());
  t.ClearScope();
  QList<TRow> rows;
  for (t.First(); !t.Eof() && t.RecNo() != 0; t.Next()) rows << RowOf(t, fields);
  // Rows carry no keys and are sorted by their values (in field-name order, as QMap keeps them),
  // so two databases compare alike even when they number their rows differently or load them in
  // another order.
  std::sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) { return a.values() < b.values(); });
  return rows;
}

// Renders rows for failure messages: each row as key=value pairs joined by commas, the rows joined
// by " | ".
std::string Show(const QList<TRow>& rows) {
  QStringList s;
  for (const TRow& r : rows) {
    QStringList f;
    for (auto it = r.begin(); it != r.end(); ++it) f << it.key() + "=" + it.value();
    s << f.join(',');
  }
  return s.join(" | ").toStdString();
}

// The actual-address fields, compared as a group in the DSV1 test through kDsv1Fields.
const QStringList kAddress = {"F_INDEX", "F_REGION", "F_REGEXT", "F_DISTR", "F_DISTREXT", "F_CITY", "F_CITYEXT",
                              "F_SETTLE", "F_SETEXT", "F_STREET", "F_STREXT", "F_HOUSE", "F_EXT", "F_FLAT"};

// Forms packs from the source database into the temporary folder out; the tests then load them
// from there into a fresh TDocFixture.
class LoadKindsTest : public ::testing::Test {
protected:
  TDocFixture source;
  QTemporaryDir out;

  // The year is the source's own and the date is fixed, so the registry rows of formed and loaded
  // packs can be compared. The order argument becomes payChargId, and the DSV3 test passes the
  // UniqNum of its payment order, 7.
  TFormingResult Form(int mode, bool xml, qint64 order = 0) {
    TFormingOptions o;
    o.mode = mode;
    o.year = source.Year();
    o.xml = xml;
    o.date = QDate(2009, 6, 15);
    o.countForms = false;
    o.keepFolder = out.path();
    o.payChargId = order;
    return TPackForming(source.Box()).Run(o);
  }
  // Loads every formed pack into target; false (with a failure) when one
  // does not load.
  void LoadAll(TDocFixture& target, const TFormingResult& formed) {
    // A fresh TPackLoad over the target handles each pack. A failed load stops the helper through
    // ASSERT and prints the error, the protocol and every message the target's Io recorded; a
    // successful one must report the formed number of documents.
    for (const TFormedPack& p : formed.packs) {
      const TLoadResult r = TPackLoad(target.Box()).Load(QDir(out.path()).filePath(p.fileName));
      ASSERT_TRUE(r.ok) << p.fileName.toStdString() << ": " << r.error.toStdString() << " "
                        << r.protocol.join('|').toStdString() << " " << target.db.Io().Texts().join('|').toStdString();
      EXPECT_EQ(r.documents, p.documents);
    }
  }
  // The loaded rows of the registry say what the formed ones say.
  void ExpectRegistryRowsAlike(TDocFixture& target) {
    // The rows are compared by index, so both registries must list their packs in the same order.
    // Only the listed fields are checked, and every loaded row must be marked loaded and have its
    // file.
    const QList<TPackRow> formed = TPackRegistry(source.Box()).Rows(), loaded = TPackRegistry(target.Box()).Rows();
    ASSERT_EQ(formed.size(), loaded.size());
    for (int i = 0; i < formed.size(); ++i) {
      EXPECT_TRUE(loaded[i].loaded);
      EXPECT_EQ(loaded[i].number, formed[i].number);
      EXPECT_EQ(loaded[i].docType, formed[i].docType);
      EXPECT_EQ(loaded[i].docsInPack, formed[i].docsInPack);
      EXPECT_EQ(loaded[i].fileName, formed[i].fileName);
      EXPECT_EQ(loaded[i].date, formed[i].date);
      EXPECT_TRUE(loaded[i].hasFile);
    }
  }
  // Sets up two applicants for 2009 with DECLADDPAY set and their own declaration dates. One has a
  // full actual address with index, region, city, street, house and flat; the other has only a
  // city. The organisation also gets an OPFRName.
  void Dsv1Persons() {
    source.SetYear(2009);
    source.AddPerson({{"FAM", U("ИВАНОВ")}, {"NAME1", U("ИВАН")}, {"NAME2", U("ИВАНОВИЧ")}, {"PFNUM", "11223344595"},
                      {"DECLADDPAY", true}, {"DATEDECLAP", QDate(2009, 3, 10)}, {"F_INDEX", 101000},
                      {"F_REGION", U("МОСКОВСКАЯ")}, {"F_REGEXT", U("ОБЛ")}, {"F_CITY", U("ХИМКИ")},
                      {"F_CITYEXT", U("Г")}, {"F_STREET", U("ЛЕНИНА")}, {"F_STREXT", U("УЛ")}, {"F_HOUSE", "5"},
                      {"F_FLAT", "12"}});
    source.AddPerson({{"FAM", U("ПЕТРОВА")}, {"NAME1", U("АННА")}, {"PFNUM", "22233344455"}, {"DECLADDPAY", true},
                      {"DATEDECLAP", QDate(2009, 4, 1)}, {"F_CITY", U("ТУЛА")}, {"F_CITYEXT", U("Г")}});
    // First() then Edit() changes the first organisation row, the one the fixture creates.
    TDbTable& org = source.db.T("Dbf_Organiz");
    org.First();
    org.Edit();
    org.SetString("OPFRName", U("УПФР В Г. ХИМКИ"));
    org.Post();
  }
};

// The fields a DSV1 application is expected to carry across: number, name, the declaration flag
// and date, and the whole actual address.
const QStringList kDsv1Fields = QStringList{"PFNUM", "FAM", "NAME1", "NAME2", "DECLADDPAY", "DATEDECLAP"} + kAddress;

TEST_F(LoadKindsTest, Dsv1XmlPacksLoadTheApplicationsFieldByField) {
  Dsv1Persons();
  const TFormingResult formed = Form(Codes::kModeDSV1, true);
  ASSERT_EQ(formed.packs.size(), 1);
  TDocFixture target;
  LoadAll(target, formed);
  const QList<TRow> a = AllRows(source.db.T("Dbf_PersInfo"), kDsv1Fields),
                    b = AllRows(target.db.T("Dbf_PersInfo"), kDsv1Fields);
  // The size is asserted before the comparison so that a load that merged nothing fails with the
  // target's rows shown.
  ASSERT_EQ(b.size(), 2) << Show(b);
  EXPECT_EQ(a, b) << Show(a) << "\n" << Show(b);
  ExpectRegistryRowsAlike(target);
}

// The text layout of an application is read for the registry only.
TEST_F(LoadKindsTest, Dsv1TextPackIsRegisteredAndMergesNothing) {
  // The same applicants are formed in the text layout. The load succeeds and registers the pack,
  // but no person row appears in the target.
  Dsv1Persons();
  const TFormingResult formed = Form(Codes::kModeDSV1, false);
  ASSERT_EQ(formed.packs.size(), 1);
  TDocFixture target;
  const TLoadResult r = TPackLoad(target.Box()).Load(QDir(out.path()).filePath(formed.packs[0].fileName));
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_TRUE(AllRows(target.db.T("Dbf_PersInfo"), {"PFNUM"}).isEmpty());
  ExpectRegistryRowsAlike(target);
}

// The register brings its payment order (found again by number and date,
// else added) and each person's contribution under it.
TEST_F(LoadKindsTest, Dsv3XmlRegisterLoadsItsOrderAndContributions) {
  // Payment order UniqNum 7 with number, payment and making dates; both contributions below point
  // at it through PayChargID 7, and the forming selects it with order 7.
  source.SetYear(2009);
  source.Add("Dbf_PayCharges", {{"UniqNum", 7}, {"PayNum", "123"}, {"PayDate", QDate(2009, 4, 1)},
                                {"MakeDate", QDate(2009, 4, 3)}, {"TotalSum", 250.70}});
  const qint64 a = source.AddPerson({{"FAM", U("АНТОНОВ")}, {"NAME1", U("АНТОН")}, {"PFNUM", "11122233344"}});
  source.AddYearRow("Dbf_AddPays", a, {{"PayChargID", 7}, {"Sum", 100.10}, {"SumOrg", 50.20}});
  const qint64 b = source.AddPerson({{"FAM", U("БОРИСОВ")}, {"NAME1", U("БОРИС")}, {"NAME2", U("ПЕТРОВИЧ")},
                                     {"PFNUM", "22233344455"}});
  source.AddYearRow("Dbf_AddPays", b, {{"PayChargID", 7}, {"Sum", 100.40}, {"SumOrg", 0.0}});
  const TFormingResult formed = Form(Codes::kModeDSV3, true, 7);
  ASSERT_EQ(formed.packs.size(), 1);
  // Two documents, one per person contributing under the order.
  ASSERT_EQ(formed.packs[0].documents, 2);

  TDocFixture target;
  LoadAll(target, formed);
  // The order is compared without UniqNum, because the target gives the loaded order a key of its
  // own.
  const QStringList order = {"PayNum", "PayDate", "MakeDate"};
  const QList<TRow> orders = AllRows(target.db.T("Dbf_PayCharges"), order);
  EXPECT_EQ(AllRows(source.db.T("Dbf_PayCharges"), order), orders) << Show(orders);
  const QStringList names = {"PFNUM", "FAM", "NAME1", "NAME2"};
  EXPECT_EQ(AllRows(source.db.T("Dbf_PersInfo"), names), AllRows(target.db.T("Dbf_PersInfo"), names));

  // The contributions, by the person's number, under the loaded order.
  auto pays = [](TDocFixture& f) {
    // Maps person keys to insurance numbers, so contributions of two databases with different keys
    // can be compared.
    QMap<qint64, QString> pf;
    for (const TRow& p : AllRows(f.db.T("Dbf_PersInfo"), {"UNIQNUM", "PFNUM"})) pf[p["UNIQNUM"].toLongLong()] = p["PFNUM"];
    // Maps order keys to order numbers for the same reason; a key missing from a map turns into an
    // empty string through value().
    QMap<qint64, QString> orderNum;
    for (const TRow& o : AllRows(f.db.T("Dbf_PayCharges"), {"UniqNum", "PayNum"})) orderNum[o["UniqNum"].toLongLong()] = o["PayNum"];
    QList<TRow> rows;
    for (TRow r : AllRows(f.db.T("Dbf_AddPays"), {"UNIQLEV1", "InfoYear", "PayChargID", "Sum", "SumOrg"})) {
      r["UNIQLEV1"] = pf.value(r["UNIQLEV1"].toLongLong());
      r["PayChargID"] = orderNum.value(r["PayChargID"].toLongLong());
      rows << r;
    }
    // Sorted again after the keys are replaced, because the replacement changes the values the
    // first sort used.
    std::sort(rows.begin(), rows.end(), [](const TRow& x, const TRow& y) { return x.values() < y.values(); });
    return rows;
  };
  const QList<TRow> from = pays(source), to = pays(target);
  ASSERT_EQ(to.size(), 2) << Show(to);
  EXPECT_EQ(from, to) << Show(from) << "\n" << Show(to);
  ExpectRegistryRowsAlike(target);

  // The same register again: its order is found, nothing is doubled.
  LoadAll(target, formed);
  // One order after the second load shows it was found by number and date and not added again.
  EXPECT_EQ(AllRows(target.db.T("Dbf_PayCharges"), order).size(), 1);
  EXPECT_EQ(pays(target), to);
}

// The date of filling of a record of work before registration is the
// person's date of registration; it arrives from text and XML alike.
TEST_F(LoadKindsTest, SzvkPacksBringTheDateOfRegistration) {
  // Each format uses its own source fixture, and both write into the same out folder.
  for (bool xml : {false, true}) {
    TDocFixture from;
    const qint64 p = from.AddPerson({{"FAM", U("СИДОРОВ")}, {"NAME1", U("ИВАН")}, {"PFNUM", "11223344595"},
                                     {"BIRTHDAY", QDate(1950, 2, 3)}, {"LIVECOND", U("РКС")}, {"DISTRKOEF", 1.5}});
    // The employer row (UNIQNUM 1) hangs on the person, and the period row hangs on that employer
    // through UNIQLEV1 1.
    from.Add("Dbf_ConvOrg", {{"UNIQNUM", 1}, {"UNIQLEV1", p}, {"ORGAN", U("ЗАВОД")}, {"ACTCODE", U("РАБОТА")}});
    from.Add("Dbf_ConvStage", {{"UNIQNUM", 1}, {"UNIQLEV1", 1}, {"PER_BEGIN", QDate(1980, 1, 1)},
                               {"PER_END", QDate(1990, 12, 31)}});
    TFormingOptions o;
    o.mode = Codes::kModeSZVK;
    o.year = from.Year();
    o.xml = xml;
    // This forming date is what the loaded person must show as DATEREG, 20.08.2004.
    o.date = QDate(2004, 8, 20);
    o.countForms = false;
    o.keepFolder = out.path();
    const TFormingResult formed = TPackForming(from.Box()).Run(o);
    ASSERT_EQ(formed.packs.size(), 1) << xml << " " << from.db.Io().Texts().join('|').toStdString();
    TDocFixture target;
    const TLoadResult r = TPackLoad(target.Box()).Load(QDir(out.path()).filePath(formed.packs[0].fileName));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QList<TRow> loaded =
        AllRows(target.db.T("Dbf_PersInfo"), {"PFNUM", "FAM", "BIRTHDAY", "LIVECOND", "DISTRKOEF", "DATEREG"});
    ASSERT_EQ(loaded.size(), 1) << xml;
    EXPECT_EQ(loaded[0]["DATEREG"], "20.08.2004") << xml << " " << Show(loaded);
    EXPECT_EQ(loaded[0]["LIVECOND"], U("РКС")) << xml;
    EXPECT_EQ(loaded[0]["BIRTHDAY"], "03.02.1950") << xml;
  }
}

// An organisation without INN and KPP, and an entrepreneur without KPP,
// form XML packs that load back into their own database. The INN the
// fund's format requires stays in the file, empty; a missing KPP is left
// out.
TEST_F(LoadKindsTest, XmlPacksWithoutInnOrKppLoadBack) {
  // Each case gives the INN, KPP and CodeIP written to the organisation and the INN element the
  // XML must contain. The first case leaves all three empty and expects an empty <ИНН /> element;
  // the second is an entrepreneur with a 12-digit INN and a CodeIP but no KPP.
  struct TCase {
    const char* inn;
    const char* kpp;
    const char* codeIP;
    const char* innElement;
  } cases[] = {{"", "", "", "<ИНН />"}, {"772012345678", "", "304770000012345", "<ИНН>772012345678</ИНН>"}};
  for (const TCase& c : cases) {
    TDocFixture f;
    TDbTable& org = f.db.T("Dbf_Organiz");
    org.First();
    org.Edit();
    // The cases hold only ASCII digits, so fromLatin1 is enough.
    org.SetString("INN", QString::fromLatin1(c.inn));
    org.SetString("KPP", QString::fromLatin1(c.kpp));
    org.SetString("CodeIP", QString::fromLatin1(c.codeIP));
    org.Post();
    const qint64 p = f.AddPerson({{"FAM", U("СИДОРОВ")}, {"NAME1", U("ИВАН")}, {"PFNUM", "11223344595"}});
    f.AddYearRow("Dbf_PersDue", p, {{"CATCODE", U("НР")}, {"INSURPART", "1234.56"}});
    f.AddStage(p, {{"PER_BEGIN", QDate(TDocFixture::kYear, 1, 1)}, {"PER_END", QDate(TDocFixture::kYear, 6, 30)}});
    QTemporaryDir dir;
    TFormingOptions o;
    o.mode = Codes::kModeSZV4;
    o.year = TDocFixture::kYear;
    o.xml = true;
    o.date = QDate(2005, 1, 15);
    o.countForms = false;
    o.keepFolder = dir.path();
    const TFormingResult formed = TPackForming(f.Box()).Run(o);
    ASSERT_EQ(formed.packs.size(), 1) << c.inn;
    const QString path = QDir(dir.path()).filePath(formed.packs[0].fileName);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // XML packs are read with the ANSI code page; the text layout is read with OEM elsewhere in
    // these tests.
    const QString xml = Text::FromAnsi(file.readAll());
    EXPECT_TRUE(xml.contains(U(c.innElement))) << c.inn;
    // Checking for "<КПП" covers both an empty element and one with content, so any KPP element
    // fails the case.
    EXPECT_FALSE(xml.contains(U("<КПП"))) << c.inn;
    // The pack is loaded back into the same fixture that formed it.
    const TLoadResult r = TPackLoad(f.Box()).Load(path);
    EXPECT_TRUE(r.ok) << c.inn << " " << r.error.toStdString() << " " << f.db.Io().Texts().join('|').toStdString();
    EXPECT_EQ(r.documents, 1) << c.inn;
  }
}

}  // namespace
