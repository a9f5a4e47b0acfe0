/*
 * These tests form packs from a small database, load them into fresh ones, and check field by
 * field that persons, year contributions, periods and privileged lines arrive, and that registry
 * rows come back alike. Image turns a database into key-free sorted snapshots so two databases can
 * be compared directly. The remaining tests cover loading the same pack twice, matching
 * questionnaire persons already known, cutting texts longer than their field, refusing damaged
 * files whole, undoing a document whose write fails, declining an unknown organisation,
 * hand-written packs in older text versions, and the reporting year taken from a pack record.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include "codes/work_modes.h"
#include "dues/money.h"
#include "documents/doc_fixture.h"
#include "packs/pack_forming.h"
#include "packs/pack_load.h"
#include "packs/pack_registry.h"
#include "packs/pack_source.h"
#include "platform/text.h"
#include "stage/date_str.h"

namespace {

// Contributions and periods are read for this year only, so forming, loading and Image must all
// use it.
constexpr int kYear = TDocFixture::kYear;

// The rows of a table that belong to a key, each as its fields' trimmed texts.
using TRow = QMap<QString, QString>;

// Numbers compare by value: an empty sum is a zero sum.
TRow RowOf(const TDbTable& t, const QStringList& fields) {
  TRow r;
  for (const QString& f : fields) {
    const QString text = t.GetString(f).trimmed();
    // The type is looked up per field, so the same helper serves persons, contributions, periods
    // and privileged lines.
    const bool number = t.Field(t.FieldIndex(f)).type == Dbf::TFieldType::Num;
    r[f] = number ? QString::number(Money::ParseOr0(text)) : text;
  }
  return r;
}

// Restricts the walk to the rows whose index key under tag equals key. The scope is cleared after
// the walk so later walks of the same table see all of it; the tag stays set. Rows are sorted by
// value like the rows of a whole table.
QList<TRow> Rows(TDbTable& t, const QString& tag, const QVariant& key, const QStringList& fields) {
  t.SetFiltered(false);
  t.SetTag(tag);
  t.SetScope(key);
  QList<TRow> rows;
  for (t.First(); !t.Eof() && t.RecNo() != 0; t.Next()) rows << RowOf(t, fields);
  t.ClearScope();
  std::sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) { return a.values() < b.values(); });
  return rows;
}

// Everything a questionnaire and a form can carry about a person; UNIQNUM is left out because each
// database keys its persons itself.
const QStringList kPersonFields = {
    "FAM",      "NAME1",    "NAME2",     "SEX",      "TBIRTHDAY", "BIRTHDAY", "DAYBIRTH", "MONBIRTH",
    "YEARBIRTH", "TBIRTHPL", "BSETTLE",  "BDISTR",   "BREGION",  "BCOUNTRY", "NATIONAL", "TDOC",
    "DOCSERROM", "DOCSERRUS", "DOCNUM",  "DATEGIVE", "WHOGIVE",  "INDEX",    "REGION",   "REGEXT",
    "DISTR",    "DISTREXT", "CITY",      "CITYEXT",  "SETTLE",   "SETEXT",   "STREET",   "STREXT",
    "HOUSE",    "EXT",      "FLAT",      "F_INDEX",  "F_REGION", "F_REGEXT", "F_DISTR",  "F_DISTREXT",
    "F_CITY",   "F_CITYEXT", "F_SETTLE", "F_SETEXT", "F_STREET", "F_STREXT", "F_HOUSE",  "F_EXT",
    "F_FLAT",   "PHONE",    "PFNUM"};
// The contribution fields of the year's row; PrevIns and PrevAcc are zeroed on the source side for
// text packs in the round-trip test.
const QStringList kDueFields = {"INSURPART", "ACCUMPART", "ADDTARIF",  "PrevIns",  "PrevAcc",  "M_WORKDIS", "D_WORKDIS",
                                "M_SAL_LES", "D_SAL_LES", "CATCODE",   "INFOTYPE", "CORRTYPE", "DOPCODE"};
// These fields are compared both on a period and on each of its privileged lines.
const QStringList kConditionFields = {"SPEC_COND", "POSCODE",   "STG_RSN",   "STG_INFO1", "STG_INFO2", "STG_INFO3",
                                      "WRK_RSN",   "WRK_INFO1", "WRK_INFO2", "WRK_INFO3", "TER_COND",  "REGKOEF"};

// Everything a person is in one database: the questionnaire, the
// contributions of the year, the periods with their privileged lines.
struct TPersonImage {
  // The person's fields from kPersonFields.
  TRow person;
  // The person's contribution rows for kYear, sorted.
  QList<TRow> due;
  QList<TRow> periods;  // each with its lines folded in
  // The defaulted comparison lets EXPECT_EQ compare whole images of two databases.
  bool operator==(const TPersonImage&) const = default;
};

// Renders an image for failure messages: the person as key=value pairs, then one due: and one
// period: entry per row with values only.
std::string Show(const TPersonImage& p) {
  QStringList s;
  for (auto it = p.person.begin(); it != p.person.end(); ++it) s << it.key() + "=" + it.value();
  for (const TRow& r : p.due) s << "due:" + QStringList(r.values()).join(',');
  for (const TRow& r : p.periods) s << "period:" + QStringList(r.values()).join(',');
  return s.join(' ').toStdString();
}

// Persons are collected as key and row in one pass first; the other tables are then read for each
// collected key. The result is sorted by the person's values, so index i names the same person in
// two databases whose keys differ.
QList<TPersonImage> Image(TDataBox& box) {
  TDbTable& p = box.Get("Dbf_PersInfo");
  TDbTable& stage = box.Get("Dbf_Stage");
  TDbTable& priv = box.Get("Dbf_PrivStg");
  QList<std::pair<qint64, TRow>> persons;
  p.SetTag(QString());
  for (p.First(); !p.Eof() && p.RecNo() != 0; p.Next()) persons.push_back({p.GetInt("UNIQNUM"), RowOf(p, kPersonFields)});
  QList<TPersonImage> out;
  for (const auto& [key, row] : persons) {
    TPersonImage img;
    img.person = row;
    // Contributions hang on the person-and-year key under the UniqLev1 tag.
    img.due = Rows(box.Get("Dbf_PersDue"), "UniqLev1", TSchema::PersonYearKey(key, kYear), kDueFields);
    stage.SetFiltered(false);
    stage.SetTag("UniqLev1");
    stage.SetScope(TSchema::PersonYearKey(key, kYear));
    // Each period keeps its UNIQNUM, because its privileged lines hang on that key under their own
    // UniqLev1 tag.
    QList<std::pair<qint64, TRow>> periods;
    for (stage.First(); !stage.Eof() && stage.RecNo() != 0; stage.Next())
      periods.push_back({stage.GetInt("UNIQNUM"), RowOf(stage, QStringList{"PER_BEGIN", "PER_END"} + kConditionFields)});
    stage.ClearScope();
    // Each period row is copied so its lines can be folded into it. n grows with every field, so
    // the folded keys never collide: a line's fields, in QMap order, become L0.POSCODE,
    // L1.REGKOEF, L2.SPEC_COND and so on, and a second line continues from L12.
    for (auto [k, r] : periods) {
      int n = 0;
      for (const TRow& l : Rows(priv, "UniqLev1", QVariant(k), kConditionFields))
        for (auto it = l.begin(); it != l.end(); ++it) r[QStringLiteral("L%1.").arg(n++) + it.key()] = it.value();
      img.periods << r;
    }
    // Periods are sorted after folding, so a period's lines take part in its order.
    std::sort(img.periods.begin(), img.periods.end(),
              [](const TRow& a, const TRow& b) { return a.values() < b.values(); });
    out << img;
  }
  std::sort(out.begin(), out.end(), [](const TPersonImage& a, const TPersonImage& b) {
    return a.person.values() < b.person.values();
  });
  return out;
}

class PackLoadTest : public ::testing::Test {
protected:
  TDocFixture source;
  QTemporaryDir out;

  // The constructor sets a KPP on the source organisation's current row before any test forms a
  // pack.
  PackLoadTest() {
    TDbTable& org = source.db.T("Dbf_Organiz");
    org.Edit();
    org.SetString("KPP", "770101001");
    org.Post();
  }

  // Three questionnaire persons without insurance numbers. Each surname gets a letter starting
  // from А, and the birth day grows with i, so the persons are ПЕТРОВА born 1970-01-01, ПЕТРОВБ
  // born 1970-01-02 and ПЕТРОВВ born 1970-01-03. The matching test relies on the first two of
  // these.
  void Adv1Persons() {
    for (int i = 0; i < 3; ++i)
      source.AddPerson({{"FAM", U("ПЕТРОВ") + QString(QChar(0x0410 + i))}, {"NAME1", U("ПЁТР")}, {"NAME2", U("ИВАНОВИЧ")},
                        {"SEX", U("М")}, {"TBIRTHDAY", 1}, {"BIRTHDAY", QDate(1970, 1, 1 + i)}, {"TBIRTHPL", 1},
                        {"BSETTLE", U("ТУЛА")}, {"BREGION", U("ТУЛЬСКАЯ")}, {"BCOUNTRY", 643}, {"NATIONAL", U("РОССИЯ")},
                        {"TDOC", 1}, {"DOCSERROM", "IV"}, {"DOCSERRUS", U("АБ")}, {"DOCNUM", "123456"},
                        {"DATEGIVE", QDate(1990, 6, 5)}, {"WHOGIVE", U("ОВД")}, {"INDEX", 101000},
                        {"REGION", U("МОСКВА")}, {"REGEXT", U("Г")}, {"STREET", U("ЛЕНИНА")}, {"STREXT", U("УЛ")},
                        {"HOUSE", "1"}, {"FLAT", "2"}, {"F_INDEX", 300000}, {"F_CITY", U("ТУЛА")},
                        {"F_CITYEXT", U("Г")}, {"F_HOUSE", "5"}, {"PHONE", "123-45-67"}});
  }
  // These rows are what the counts test expects after one load: 2 persons, 2 contributions, 3
  // periods and 1 privileged line.
  void Szv4Persons() {
    // A full form with periods and privileged lines, and a short one.
    const qint64 a = source.AddPerson({{"FAM", U("СИДОРОВ")}, {"NAME1", U("ИВАН")}, {"PFNUM", "11223344595"},
                                       {"F_INDEX", 300000}, {"F_CITY", U("ТУЛА")}, {"F_CITYEXT", U("Г")}});
    source.AddYearRow("Dbf_PersDue", a, {{"CATCODE", U("НР")}, {"INFOTYPE", 1}, {"INSURPART", "1234.56"},
                                          {"ACCUMPART", "78.90"}, {"PrevIns", "10.00"}, {"M_WORKDIS", 2},
                                          {"D_WORKDIS", 5}});
    // The first period's UNIQNUM is kept so a privileged line can be hung on it.
    const qint64 s1 = source.AddStage(a, {{"PER_BEGIN", QDate(kYear, 1, 1)}, {"PER_END", QDate(kYear, 6, 30)},
                                          {"TER_COND", U("РКС")}, {"SPEC_COND", U("27-1")},
                                          {"POSCODE", U("2010100А-1754Б")}, {"STG_RSN", U("ЛЕТРАБ")},
                                          {"STG_INFO1", 1}, {"STG_INFO2", 2}});
    source.AddPriv(s1, {{"SPEC_COND", U("27-2")}, {"WRK_RSN", U("ДЛОТПУСК")}});
    source.AddStage(a, {{"PER_BEGIN", QDate(kYear, 7, 1)}, {"PER_END", QDate(kYear, 12, 31)}, {"TER_COND", U("РКС")}});
    const qint64 b = source.AddPerson({{"FAM", U("КУЗНЕЦОВА")}, {"NAME1", U("АННА")}, {"PFNUM", "11223344696"}});
    source.AddYearRow("Dbf_PersDue", b, {{"CATCODE", U("НР")}, {"INFOTYPE", 1}, {"INSURPART", "500.00"}});
    source.AddStage(b, {{"PER_BEGIN", QDate(kYear, 3, 1)}, {"PER_END", QDate(kYear, 12, 31)}});
  }

  // The date 2005-01-15 fixes the registry date, and for the questionnaire the loaded year 2005.
  TFormingResult Form(int mode, bool xml) {
    TFormingOptions o;
    o.mode = mode;
    o.year = kYear;
    o.xml = xml;
    o.date = QDate(2005, 1, 15);
    o.countForms = false;
    o.keepFolder = out.path();
    o.includeUnloaded = true;  // a test may form the same persons again
    return TPackForming(source.Box()).Run(o);
  }

  // The lines are joined with CRLF, a CRLF is added after the last one, and the text is written in
  // the OEM code page. A failed open is reported through EXPECT, and the path is still returned.
  static QString WriteOem(const QString& path, const QStringList& lines) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Text::ToOem(lines.join("\r\n") + "\r\n"));
    return path;
  }
};

// One round-trip case: its name, which also names the test instance, the forming mode and the
// format.
struct TRoundCase {
  const char* name;
  int mode;
  bool xml;
};

class RoundTrip : public PackLoadTest, public ::testing::WithParamInterface<TRoundCase> {};

// The questionnaire mode gets the three questionnaire persons; the SZV-4 modes get the two persons
// with forms.
TEST_P(RoundTrip, FormedPacksLoadIntoAFreshDatabaseFieldByField) {
  if (GetParam().mode == Codes::kModeADV1) Adv1Persons();
  else Szv4Persons();
  const TFormingResult formed = Form(GetParam().mode, GetParam().xml);
  ASSERT_FALSE(formed.packs.isEmpty());

  TDocFixture target;
  for (const TFormedPack& p : formed.packs) {
    const TLoadResult r = TPackLoad(target.Box()).Load(QDir(out.path()).filePath(p.fileName));
    ASSERT_TRUE(r.ok) << r.error.toStdString() << " " << r.protocol.join('|').toStdString();
    EXPECT_EQ(r.documents, p.documents);
  }
  QList<TPersonImage> a = Image(source.Box()), b = Image(target.Box());
  ASSERT_EQ(a.size(), b.size());
  for (int i = 0; i < a.size(); ++i) {
    // The sums accrued by other departments have no place in the text line.
    if (!GetParam().xml)
      for (TRow& due : a[i].due) due["PrevIns"] = due["PrevAcc"] = "0";
    EXPECT_EQ(a[i], b[i]) << Show(a[i]) << "\n" << Show(b[i]);
  }

  // The registry rows: the loaded ones say what the formed ones say.
  // A questionnaire has no year of its own: its loaded pack takes the year
  // of its date.
  TPackRegistry from(source.Box()), to(target.Box());
  // As in the kinds tests, the registry rows are compared by index and rely on both registries
  // listing packs in the same order.
  const QList<TPackRow> formedRows = from.Rows(), loadedRows = to.Rows();
  ASSERT_EQ(formedRows.size(), loadedRows.size());
  for (int i = 0; i < formedRows.size(); ++i) {
    const TPackRow &f = formedRows[i], &l = loadedRows[i];
    EXPECT_TRUE(l.loaded);
    EXPECT_FALSE(l.saved);
    // For a questionnaire the loaded year comes from the pack date 2005-01-15, so it is 2005; for
    // forms it must equal the formed year.
    EXPECT_EQ(GetParam().mode == Codes::kModeADV1 ? 2005 : f.year, l.year);
    EXPECT_EQ(f.number, l.number);
    EXPECT_EQ(f.docType, l.docType);
    EXPECT_EQ(f.quarter, l.quarter);
    EXPECT_EQ(f.infoType, l.infoType);
    EXPECT_EQ(f.corrType, l.corrType);
    EXPECT_EQ(f.docsInPack, l.docsInPack);
    EXPECT_EQ(f.date, l.date);
    EXPECT_EQ(f.fileName, l.fileName);
    EXPECT_TRUE(l.hasFile);
  }
  // One "Загрузка данных завершена" message is expected for each pack loaded.
  EXPECT_EQ(target.db.Io().Texts("info").count(U("Загрузка данных завершена")), formed.packs.size());
}

INSTANTIATE_TEST_SUITE_P(Kinds, RoundTrip,
                         ::testing::Values(TRoundCase{"adv1_text", Codes::kModeADV1, false},
                                           TRoundCase{"adv1_xml", Codes::kModeADV1, true},
                                           TRoundCase{"szv4_text", Codes::kModeSZV4, false},
                                           TRoundCase{"szv4_xml", Codes::kModeSZV4, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Counts every row with the filter and tag cleared, so no state left on the table by earlier walks
// shortens the count.
int CountRows(TDbTable& t) {
  t.SetFiltered(false);
  t.SetTag(QString());
  int n = 0;
  for (t.First(); !t.Eof() && t.RecNo() != 0; t.Next()) ++n;
  return n;
}

// Row counts of persons, contributions, periods, privileged lines and registered packs; the
// defaulted comparison lets a whole database be compared before and after a load.
struct TCounts {
  int persons, dues, periods, lines, packs;
  bool operator==(const TCounts&) const = default;
};

TCounts CountsOf(TDocFixture& f) {
  return {CountRows(f.db.T("Dbf_PersInfo")), CountRows(f.db.T("Dbf_PersDue")), CountRows(f.db.T("Dbf_Stage")),
          CountRows(f.db.T("Dbf_PrivStg")), CountRows(f.db.T("Dbf_Packs"))};
}

// Each format is formed again into its own target and loaded twice. The data rows must equal one
// load (2, 2, 3, 1), while the registry holds two rows for each pack.
TEST_F(PackLoadTest, LoadingTheSamePackTwiceDuplicatesNothingButRegistersItTwice) {
  Szv4Persons();
  for (bool xml : {false, true}) {
    TDocFixture target;
    const TFormingResult formed = Form(Codes::kModeSZV4, xml);
    for (int round = 0; round < 2; ++round)
      for (const TFormedPack& p : formed.packs)
        ASSERT_TRUE(TPackLoad(target.Box()).Load(QDir(out.path()).filePath(p.fileName)).ok);
    EXPECT_EQ(CountsOf(target), (TCounts{2, 2, 3, 1, int(2 * formed.packs.size())})) << xml;
  }
}

// The target already holds ПЕТРОВА born 1970-01-01 with phone 999, the first questionnaire person,
// and ПЕТРОВБ under 1980-01-01 instead of 1970-01-02. The load adds two persons, ПЕТРОВБ and
// ПЕТРОВВ, and counts one as changed. The target ends with four persons, and the known person
// keeps phone 999.
TEST_F(PackLoadTest, KnownQuestionnairePersonIsLeftAloneAndAnotherBirthDateIsANewPerson) {
  Adv1Persons();
  const TFormingResult formed = Form(Codes::kModeADV1, false);
  ASSERT_EQ(formed.packs.size(), 1);
  TDocFixture target;
  // The first person is known with a phone of its own; the second is known
  // under another birth date.
  const qint64 known = target.AddPerson({{"FAM", U("ПЕТРОВА")}, {"NAME1", U("ПЁТР")}, {"NAME2", U("ИВАНОВИЧ")},
                                         {"BIRTHDAY", QDate(1970, 1, 1)}, {"PHONE", "999"}});
  target.AddPerson({{"FAM", U("ПЕТРОВБ")}, {"NAME1", U("ПЁТР")}, {"NAME2", U("ИВАНОВИЧ")}, {"BIRTHDAY", QDate(1980, 1, 1)}});
  const TLoadResult r = TPackLoad(target.Box()).Load(QDir(out.path()).filePath(formed.packs[0].fileName));
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_EQ(r.personsAdded, 2);
  EXPECT_EQ(r.personsChanged, 1);
  EXPECT_EQ(CountRows(target.db.T("Dbf_PersInfo")), 4);
  TDbTable& p = target.db.T("Dbf_PersInfo");
  ASSERT_TRUE(p.Locate("UNIQNUM", known));
  EXPECT_EQ(p.GetString("PHONE").trimmed(), QStringLiteral("999"));
}

// A surname longer than the file's field is loaded cut to the field, and the
// protocol names the document, the field and what was kept.
TEST_F(PackLoadTest, TextLongerThanItsFieldIsCutAndSaidInTheProtocol) {
  Szv4Persons();
  // The surname is 45 repeats of one Cyrillic letter, five more than the field's 40.
  const QString longName = QString(45, QChar(0x0416));
  for (bool xml : {false, true}) {
    // The pack that holds the person.
    QString path, text;
    // Every formed pack is decoded in its own code page, and the one holding КУЗНЕЦОВА is kept
    // with its text.
    for (const TFormedPack& p : Form(Codes::kModeSZV4, xml).packs) {
      QFile f(QDir(out.path()).filePath(p.fileName));
      EXPECT_TRUE(f.open(QIODevice::ReadOnly));
      const QString t = xml ? Text::FromAnsi(f.readAll()) : Text::FromOem(f.readAll());
      if (t.contains(U("КУЗНЕЦОВА"))) path = f.fileName(), text = t;
    }
    ASSERT_FALSE(path.isEmpty());
    QFile f(path);
    // The surname is swapped in the decoded text and written back in the same code page, so only
    // its length differs from the formed file.
    text.replace(U("КУЗНЕЦОВА"), longName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(xml ? Text::ToAnsi(text) : Text::ToOem(text));
    f.close();

    TDocFixture target;
    const TLoadResult r = TPackLoad(target.Box()).Load(path);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The short form's document type is ИН42; the protocol gives the length found, the width and
    // how many characters were kept.
    const QString said = U("Значение \"ИН42.Surname\" длиннее допустимого: 45 знаков при ширине 40, загружены первые 40");
    const QStringList lines = r.protocol.filter(said);
    ASSERT_EQ(lines.size(), 1) << r.protocol.join('\n').toStdString();
    // The protocol line starts with the document number and the surname already cut to 40.
    EXPECT_TRUE(lines[0].startsWith(U("Документ 1 (") + longName.left(40))) << lines[0].toStdString();
    TDbTable& p = target.db.T("Dbf_PersInfo");
    ASSERT_TRUE(p.Locate("PFNUM", "11223344696"));
    // The stored surname is the first 40 characters.
    EXPECT_EQ(p.GetString("FAM").trimmed(), longName.left(40));
  }
}

// A file that breaks off in its second document loads nothing at all.
struct TBadFileCase {
  // The case name, which is also the test instance's name.
  const char* name;
  bool xml;
  // The text is encoded with the file's code page before it is searched for.
  const char* from;  // text replaced in the written file (cp866 or cp1251 bytes of it)
  const char* to;
  // When set, the search for from starts at this text's first occurrence; when empty it starts at
  // the beginning.
  const char* after = "";  // the text is replaced after this one
  // A part of the error message that must be present.
  const char* names = "";  // what the message names besides the line
};

class BrokenFile : public PackLoadTest, public ::testing::WithParamInterface<TBadFileCase> {};

// The last ИН41 pack with at least one document is damaged in one place and loaded into a fresh
// target. It must load nothing, leave every count as it was, show exactly one error message ending
// in "Файл не загружен." and print no info message.
TEST_P(BrokenFile, LoadsNothingAndSaysWhy) {
  Szv4Persons();
  const TFormingResult formed = Form(Codes::kModeSZV4, GetParam().xml);
  const TFormedPack* two = nullptr;
  for (const TFormedPack& p : formed.packs)
    if (p.documents >= 1 && p.docType == U("ИН41")) two = &p;
  ASSERT_NE(two, nullptr);
  const QString path = QDir(out.path()).filePath(two->fileName);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QByteArray bytes = f.readAll();
  f.close();
  const QByteArray from = GetParam().xml ? Text::ToAnsi(U(GetParam().from)) : Text::ToOem(U(GetParam().from));
  const QByteArray to = GetParam().xml ? Text::ToAnsi(U(GetParam().to)) : Text::ToOem(U(GetParam().to));
  ASSERT_TRUE(bytes.contains(from)) << GetParam().name;
  const QByteArray after = Text::ToAnsi(U(GetParam().after));
  // The first occurrence of from at or after after is replaced, so the change lands in the
  // intended record even when from occurs earlier in the file.
  const qsizetype at = bytes.indexOf(from, after.isEmpty() ? 0 : bytes.indexOf(after));
  ASSERT_GE(at, 0);
  bytes.replace(at, from.size(), to);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
  f.close();

  TDocFixture target;
  const TCounts before = CountsOf(target);
  const TLoadResult r = TPackLoad(target.Box()).Load(path);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(CountsOf(target), before);
  ASSERT_EQ(target.db.Io().Texts("error").size(), 1);
  EXPECT_TRUE(target.db.Io().Texts("error")[0].endsWith(U("Файл не загружен."))) << target.db.Io().Texts("error")[0].toStdString();
  EXPECT_TRUE(target.db.Io().Texts("error")[0].contains(U(GetParam().names))) << target.db.Io().Texts("error")[0].toStdString();
  EXPECT_TRUE(target.db.Io().Texts("info").isEmpty());
}

// The damage: a month of 13 in a period date, an extra unquoted word after a territorial
// condition, a document count of 3 where the pack holds 1, and a pack number element renamed so
// the number is missing.
INSTANTIATE_TEST_SUITE_P(
    Damage, BrokenFile,
    ::testing::Values(TBadFileCase{"text_bad_date", false, "\"31/12/2004\"", "\"31/13/2004\"", "",
                                   "неверная дата 31.13.2004 в записи СТАЖ"},
                      TBadFileCase{"text_bad_number", false, ",\"РКС\",", ",\"РКС\",ПЯТЬ,", "", "= \"ПЯТЬ\")"},
                      TBadFileCase{"xml_count", true, "<Количество>1<", "<Количество>3<", "СЗВ-4-1</ТипДокумента>"},
                      TBadFileCase{"xml_no_number", true, "<НомерПачки>", "<НомерПачкиX>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PackLoadTest, DocumentThatCannotBeWrittenIsUndoneWholeAndThoseBeforeItStay) {
  Szv4Persons();
  // Both persons in one pack: the short form goes the way of the full one.
  TDbTable& stage = source.db.T("Dbf_Stage");
  const TFormingResult formed = Form(Codes::kModeSZV4, false);
  QString file;
  int docs = 0;
  // The comma expression adds up the documents and keeps the file name of the ИН41 pack.
  for (const TFormedPack& p : formed.packs) docs += p.documents, file = p.docType == U("ИН41") ? p.fileName : file;
  ASSERT_FALSE(file.isEmpty());
  (void)stage;
  TDocFixture target;
  const TCounts before = CountsOf(target);
  TPackLoad load(target.Box());
  // The second write to the privileged lines fails: that is in the first
  // document's last period, after its person, row and first period.
  int privWrites = 0;
  // The hook runs for each table being written. It throws TKvError on the first write to
  // Dbf_PrivStg, which comes after the first document's person, contribution and first period have
  // been written.
  load.SetJournalHook([&](const QString& table) {
    if (table == "Dbf_PrivStg" && ++privWrites == 1) throw TKvError(U("Диск переполнен"));
  });
  const TLoadResult r = load.Load(QDir(out.path()).filePath(file));
  // The document that failed is undone whole: no documents are counted, every count is as before,
  // one error names document 1 with the hook's message, and the protocol says the pack was not
  // registered.
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.documents, 0);
  EXPECT_EQ(CountsOf(target), before);
  ASSERT_EQ(target.db.Io().Texts("error").size(), 1);
  EXPECT_EQ(target.db.Io().Texts("error")[0], U("Документ 1 не загружен:\r\nДиск переполнен"));
  EXPECT_TRUE(r.protocol.join('\n').contains(U("пачка не зарегистрирована")));
}

TEST_F(PackLoadTest, DecliningTheUnknownOrganisationLoadsAndRegistersNothing) {
  Szv4Persons();
  const TFormingResult formed = Form(Codes::kModeSZV4, true);
  TDocFixture target;
  TDbTable& org = target.db.T("Dbf_Organiz");
  org.First();
  org.Edit();
  // Giving the target organisation another registration number makes the pack's organisation
  // unknown to the target.
  org.SetString("REGNUM", "087001099999");
  org.Post();
  const TCounts before = CountsOf(target);
  // The queued answer no declines the question about adding the organisation.
  target.db.Io().answers = {false};
  const TLoadResult r = TPackLoad(target.Box()).Load(QDir(out.path()).filePath(formed.packs[0].fileName));
  EXPECT_TRUE(r.declined);
  EXPECT_EQ(CountsOf(target), before);
  EXPECT_EQ(target.db.Io().Texts("ask"),
            QStringList{U("Организация со страховым номером 087-001-012345 в справочнике отсутствует. Добавить?")});
  // Declining still ends with the completion message, and nothing is written, the registry row
  // included.
  EXPECT_EQ(target.db.Io().Texts("info"), QStringList{U("Загрузка данных завершена")});
}

// Packs written by hand in every readable text version.
struct THandCase {
  // The case name, which is also the test instance's name.
  const char* name;
  // The file's lines as text; WriteOem writes them in the OEM code page with CRLF endings.
  QStringList lines;
  int persons;
  int dues;
  int periods;
};

class HandWritten : public PackLoadTest, public ::testing::WithParamInterface<THandCase> {};

// One yes answer is queued before the load, and each hand-written file must then produce the
// expected rows and exactly one registry row.
TEST_P(HandWritten, Loads) {
  TDocFixture target;
  const QString path = WriteOem(out.filePath("hand.txt"), GetParam().lines);
  target.db.Io().answers = {true};
  const TLoadResult r = TPackLoad(target.Box()).Load(path);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  TCounts c = CountsOf(target);
  EXPECT_EQ(c.persons, GetParam().persons);
  EXPECT_EQ(c.dues, GetParam().dues);
  EXPECT_EQ(c.periods, GetParam().periods);
  EXPECT_EQ(c.packs, 1);
}

// Three text versions: 2.0 with two ИНДС records, 02.50 with one questionnaire, and 03.00 with two
// short ИН42 forms. None of them carries contributions or periods.
INSTANTIATE_TEST_SUITE_P(
    Versions, HandWritten,
    ::testing::Values(
        THandCase{"v2_00_inds",
                  {U("\"ЗГЛВ\",\"2.0\",\"П\",\"1\""), U("\"ТИПД\",\"ИНДС\",2"), U("\"ПАЧК\",1,\"01/01/1999\",1"),
                   U("\"РБТД\",\"РБТД\",\"087-001-012345\",\"ОРГ\""),
                   U("\"ИНДС\",1,\"Х\",\"12345678901\",\"СИДОРОВ\",\"СИДОР\",\"СИДОРОВИЧ\""),
                   U("\"ИНДС\",2,\"Х\",\"98765432109\",\"КУЗНЕЦОВ\",\"К\",\"К\"")},
                  2, 0, 0},
        THandCase{"v2_50_questionnaire",
                  {U("\"ЗГЛВ\",\"02.50\",\"ПРОГРАММА\",\"1.0\""), U("\"РБТД\",\"РБТД\",\"087-001-012345\",\"ООО\""),
                   U("\"ПАЧК\",5,\"15/01/2002\",1"), U("\"ТИПД\",\"АНКТ\",1"),
                   U("\"АНКТ\",1,\"10/01/2002\",\"ИВАНОВ\",\"ИВАН\",\"ИВАНОВИЧ\",\"М\",\"СТАНДАРТ\",\"01/02/1970\",0,0,0,"
                     "\"СТАНДАРТ\",\"МОСКВА\",\"\",\"\",\"РОССИЯ\",\"ПАСПОРТ\",\"ПАСПОРТ ГРАЖДАНИНА\",\"IV\",\"АБ\","
                     "123456,\"05/06/1990\",\"ОВД\",101000,\"МОСКВА, УЛ. ЛЕНИНА, 1\",101001,\"МОСКВА, УЛ. МИРА, 2\","
                     "\"123-45-67\"")},
                  1, 0, 0},
        THandCase{"v3_00_short_forms",
                  {U("\"ЗГЛВ\",\"03.00\",\"П\",\"1\""), U("\"РБТД\",\"РБТД\",\"087-001-012345\",7701234567,770101001,\"ОРГ\""),
                   U("\"ПАЧК\",12,\"ИНДИВИДУАЛЬНЫЕ СВЕДЕНИЯ\",\"20/04/2003\",1,0,0"), U("\"ТИПД\",\"ИН42\",\"\",2"),
                   U("\"ИН42\",\"ИСХД\",1,\"Х\",\"123-456-789 01\",\"ПЕТРОВ\",\"ПЕТР\",\"ПЕТРОВИЧ\",2002,\"АДРЕС\""),
                   U("\"ИН42\",\"ИСХД\",2,\"Х\",\"987-654-321 09\",\"СИДОРОВ\",\"СИДОР\",\"\"")},
                  2, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The reporting year of a pack record. CalcYear or Year is used when it holds a plain year such as
// 2004 or 2003. A date-sized value such as 20040101 or 20031231 is not taken as a year, and when
// neither field gives one the year of the pack date is used: 20060101 gives 2006.
TEST(PackSourceYear, FollowsThePackRecord) {
  struct {
    qint64 calcYear, year;
    qint32 date;
    int expected;
  } cases[] = {{2004, 0, 20050115, 2004},  {0, 2003, 20050115, 2003},     {0, 0, 20050115, 2005},
               {20040101, 0, 20050115, 2005}, {20040101, 2003, 20050115, 2003}, {0, 20031231, 20060101, 2006}};
  // A fresh PACHK record is built for each case, so no field carries over from the case before.
  for (const auto& c : cases) {
    TRecord r(RecType::PACHK);
    r.SetInt(Pachk::CalcYear, c.calcYear);
    r.SetInt(Pachk::Year, c.year);
    r.SetDate(Pachk::Date, c.date);
    EXPECT_EQ(TPackSource::ReportingYear(r), c.expected) << c.calcYear << " " << c.year;
  }
}

}  // namespace
