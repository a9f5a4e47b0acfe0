// The two bulk jobs of the person card: the mass correction of individual
// data and the update of questionnaire data from ADV-2/ADV-3.
#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include "checks/full_inf_set.h"
#include "person/actualization.h"
#include "person/mass_pers_data.h"
#include "person/person_card.h"
#include "platform/write_fault.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include "support/temp_database.h"

using namespace Person;

namespace {

// Every Cyrillic literal in these tests passes through U, so the values typed into cards and those
// read back from tables are compared as the same QString.
QString U(const char* s) { return QString::fromUtf8(s); }
// The reporting year set on the box by Add and passed to Gather and to TFullInfSet::Test; Gather
// for kYear - 1 is expected to find nothing.
constexpr int kYear = 2010;

// Each test gets its own temporary database in db. Pers() is a cursor on it that is shared by the
// test and by the objects the test builds.
class PersonBulk : public ::testing::Test {
protected:
  // The work mode and the year are set on the box before the card is constructed. The card then
  // inserts a row, takes every field by name in the given order and returns the result of Save.
  bool Add(int mode, const std::vector<std::pair<const char*, const char*>>& fields) {
    db.Box().SetWorkMode(mode);
    db.Box().SetReportYear(kYear);
    TPersonCard card(db.Box());
    card.Insert();
    for (const auto& [f, v] : fields) card.SetField(U(f), U(v));
    return card.Save();
  }
  // The person table's cursor is shared. Locate moves the row that a following ScopeChildren, card
  // or direct table edit acts on.
  TDbTable& Pers() { return db.T("Dbf_PersInfo"); }
  TTempDatabase db;
};

// In mode 1 the run is refused: Run returns false, and the only error text is the one naming the
// individual information mode.
TEST_F(PersonBulk, MassCorrectionOnlyInIndividualInformationMode) {
  db.Box().SetWorkMode(1);
  TMassPersData mass(db.Box());
  EXPECT_FALSE(mass.Run({{"OFFICE", U("ЦЕХ")}}));
  EXPECT_EQ(db.Io().Texts("error"),
            QStringList{U("Массовая корректировка индивидуальных сведений возможна только в режиме работы с "
                          "индивидуальными сведениями")});
}

TEST_F(PersonBulk, MassCorrectionWritesEveryPersonAndKeepsTheMarks) {
  // Complete but for the address: the correction completes them.
  for (const char* pf : {"11223344595", "92000000300"})
    ASSERT_TRUE(Add(5, {{"FAM", "ИВАНОВ"}, {"NAME1", "ИВАН"}, {"PFNUM", pf}, {"INSURPART", "10"}, {"PrevIns", "1"}}));
  // Neither person has an address yet, so for mode 5 and kYear the mark test gives a known false,
  // not an empty optional.
  for (Pers().First(); !Pers().Eof(); Pers().Next())
    ASSERT_EQ(TFullInfSet(Pers().GetString("FULLINFSET")).Test(5, kYear), std::optional<bool>(false));
  TMassPersData mass(db.Box());
  // Ticking F_City also ticks F_CityExt, so both fields are corrected together.
  EXPECT_EQ(TMassPersData::TickedWith("F_City"), QStringList({"F_City", "F_CityExt"}));
  // The one queued answer is a yes to the question the run asks before writing. The test below
  // checks that exactly this question was asked.
  db.Io().answers = {true};
  // The values are given in lower case; the rows are expected to hold them upper-cased, "тверь"
  // becoming "ТВЕРЬ".
  ASSERT_TRUE(mass.Run({{"F_INDEX", "170000"}, {"F_CITY", U("тверь")}, {"F_CITYEXT", U("г")}, {"F_STREET", U("ленина")}}));
  EXPECT_EQ(mass.Written(), 2);
  EXPECT_EQ(db.Io().Texts("ask"), QStringList{U("Данные всех выбранных сотрудников будут скорректированы")});
  EXPECT_EQ(db.Io().Texts("info").last(), U("Данные были успешно скорректированы !"));
  for (Pers().First(); !Pers().Eof(); Pers().Next()) {
    EXPECT_EQ(Pers().GetString("F_CITY"), U("ТВЕРЬ"));
    EXPECT_EQ(Pers().GetInt("F_INDEX"), 170000);
    // The correction recomputes FULLINFSET for each person: with the address filled, the mark for
    // mode 5 and kYear turns from false to true.
    EXPECT_EQ(TFullInfSet(Pers().GetString("FULLINFSET")).Test(5, kYear), std::optional<bool>(true));
  }
}

// A Latin street name refuses the whole run before the confirmation question: no question is
// asked, and even the valid OFFICE value is not written to the only person.
TEST_F(PersonBulk, MassCorrectionRefusesLatinBeforeWritingAnyone) {
  ASSERT_TRUE(Add(5, {{"FAM", "ИВАНОВ"}, {"NAME1", "ИВАН"}, {"PFNUM", "11223344595"}}));
  TMassPersData mass(db.Box());
  EXPECT_FALSE(mass.Run({{"OFFICE", U("ЦЕХ")}, {"F_STREET", "LENINA"}}));
  EXPECT_TRUE(db.Io().Texts("ask").isEmpty());
  Pers().First();
  EXPECT_EQ(Pers().GetString("OFFICE"), "");
}

TEST_F(PersonBulk, ApplicationValuesReplaceTheQuestionnaire) {
  ASSERT_TRUE(Add(1, {{"FAM", "ПЕТРОВ"}, {"NAME1", "ПЕТР"}, {"NAME2", "ПЕТРОВИЧ"}, {"BIRTHDAY", "01.02.1970"},
                      {"BREGION", "ТВЕРСКАЯ"}, {"PFNUM", "11223344595"}}));
  // This second person gets no application, so Gather below must list only the first.
  ASSERT_TRUE(Add(1, {{"FAM", "СИДОРОВ"}, {"NAME1", "СИДОР"}, {"BIRTHDAY", "01.02.1971"}}));
  // An exchange application of the first: new surname, no patronymic.
  db.Box().SetWorkMode(2);
  // ScopeChildren follows the Locate, so the child tables show the rows of ПЕТРОВ and the card
  // edits that person's application.
  ASSERT_TRUE(Pers().Locate("FAM", U("ПЕТРОВ")));
  db.Box().ScopeChildren();
  TPersonCard card(db.Box());
  ASSERT_TRUE(card.Edit());
  card.SetField("FAM", U("ПЕТРОВСКИЙ"));
  // The cancel mark is set together with the new surname. Both FAM and CANCNAME then appear in the
  // row's changed set.
  card.SetField("CANCNAME", U("ОТМЕНА"));
  card.SetField("FILLDATE", "01.03.2010");
  ASSERT_TRUE(card.Save()) << db.Io().Texts("error").join("|").toStdString();

  TActualization act(db.Box());
  // Gather lists one row per person whose application for mode 2 and the year differs. It puts the
  // questionnaire values under O_ names in current and the application values under C_ names in
  // application.
  QList<TActualRow> rows = act.Gather(2, kYear);
  ASSERT_EQ(rows.size(), 1) << "only the person whose application differs";
  EXPECT_EQ(rows[0].current["O_FAM"], U("ПЕТРОВ"));
  EXPECT_EQ(rows[0].application["C_FAM"], U("ПЕТРОВСКИЙ"));
  EXPECT_TRUE(rows[0].changed.contains("FAM"));
  EXPECT_TRUE(rows[0].changed.contains("CANCNAME"));
  EXPECT_TRUE(act.Gather(2, kYear - 1).isEmpty());
  EXPECT_TRUE(act.Gather(3, kYear).isEmpty());

  // With no row selected, Accept warns and returns false. The same rows are then accepted once the
  // flag is set again.
  rows[0].selected = false;
  EXPECT_FALSE(act.Accept(rows));
  EXPECT_EQ(db.Io().Texts("warning").last(), U("Необходимо выбрать застрахованных лиц."));
  rows[0].selected = true;
  ASSERT_TRUE(act.Accept(rows));
  EXPECT_EQ(db.Io().Texts("info").last(), U("Данные успешно актуализированы!"));
  ASSERT_TRUE(Pers().Locate("PFNUM", "11223344595"));
  EXPECT_EQ(Pers().GetString("FAM"), U("ПЕТРОВСКИЙ"));
  // CANCNAME with no patronymic given clears NAME2. The birthplace and the birth date are outside
  // the name and are kept.
  EXPECT_EQ(Pers().GetString("NAME2"), "");
  EXPECT_EQ(Pers().GetString("BREGION"), U("ТВЕРСКАЯ")) << "the birthplace was not cancelled";
  EXPECT_EQ(Pers().GetDate("BIRTHDAY"), QDate(1970, 2, 1));
  // After acceptance the questionnaire equals the application, so nothing is gathered. Accepting
  // an empty list gives the "Нет данных" error and false.
  EXPECT_TRUE(act.Gather(2, kYear).isEmpty()) << "nothing left to take over";
  EXPECT_FALSE(act.Accept({}));
  EXPECT_EQ(db.Io().Texts("error").last(), U("Нет данных.\rВыберите другой год или документ."));
}

// An application that cancels a part and gives new values for it at once:
// the cancel goes first, the new values stay; afterwards nobody is listed.
struct TCancelCase {
  const char* cancel;  // CANCSETL or CANCNAME
  std::vector<std::pair<const char*, const char*>> given;     // new values of the application
  std::vector<std::pair<const char*, const char*>> expected;  // the questionnaire afterwards
};

TEST_F(PersonBulk, CancelMarkGoesFirstThenTheNewValues) {
  const TCancelCase cases[] = {
      {"CANCSETL", {{"BSETTLE", "НОВОЕ"}}, {{"BSETTLE", "НОВОЕ"}, {"BDISTR", ""}, {"BREGION", ""}, {"BCOUNTRY", ""}}},
      {"CANCSETL", {{"BREGION", "ТВЕРСКАЯ"}}, {{"BSETTLE", ""}, {"BDISTR", ""}, {"BREGION", "ТВЕРСКАЯ"}}},
      {"CANCSETL", {}, {{"BSETTLE", ""}, {"BDISTR", ""}, {"BREGION", ""}}},
      {"CANCNAME", {{"NAME2", "ИВАНОВИЧ"}}, {{"NAME2", "ИВАНОВИЧ"}, {"BSETTLE", "СТАРОЕ"}}},
  };
  // n gives each case its own insurance number and birth date, so every case adds a separate
  // person; a repeated number would be refused as a duplicate.
  int n = 0;
  for (const TCancelCase& c : cases) {
    SCOPED_TRACE(std::string(c.cancel) + " case " + std::to_string(n));
    const QString pf = n == 0 ? "11223344595" : n == 1 ? "92000000300" : n == 2 ? "12345678964" : "11111111145";
    // The QByteArray is named so that constData stays valid through the Add call. For n = 2 it
    // holds "01.02.1972".
    const QByteArray birthday = QStringLiteral("01.02.197%1").arg(n).toLatin1();  // one person each
    ++n;
    ASSERT_TRUE(Add(1, {{"FAM", "ПЕТРОВ"}, {"NAME1", "ПЕТР"}, {"NAME2", "ПЕТРОВИЧ"}, {"BIRTHDAY", birthday.constData()},
                        {"BSETTLE", "СТАРОЕ"}, {"BDISTR", "СТАРЫЙ"}, {"BREGION", "ТВЕРСКАЯ"}, {"PFNUM", pf.toUtf8().constData()}}));
    // In mode 2, a card save with only FILLDATE creates the person's application row. Its mark and
    // values are then written straight into Dbf_Change, as a loaded application would hold them.
    db.Box().SetWorkMode(2);
    ASSERT_TRUE(Pers().Locate("PFNUM", pf));
    db.Box().ScopeChildren();
    TPersonCard card(db.Box());
    ASSERT_TRUE(card.Edit());
    card.SetField("FILLDATE", "01.03.2010");
    ASSERT_TRUE(card.Save()) << db.Io().Texts("error").join("|").toStdString();
    // The new values and the mark as a loaded application holds them.
    TDbTable& app = db.T("Dbf_Change");
    ASSERT_TRUE(Pers().Locate("PFNUM", pf));
    db.Box().ScopeChildren();
    app.First();
    ASSERT_FALSE(app.Eof());
    app.Edit();
    app.SetNumber(c.cancel, 1);
    for (const auto& [f, v] : c.given) app.SetString(f, U(v));
    app.Post();

    TActualization act(db.Box());
    QList<TActualRow> rows = act.Gather(2, kYear);
    ASSERT_EQ(rows.size(), 1);
    ASSERT_TRUE(act.Accept(rows));
    ASSERT_TRUE(Pers().Locate("PFNUM", pf));
    // The values are compared trimmed. A field the case expects empty must hold nothing but
    // blanks.
    for (const auto& [f, v] : c.expected) EXPECT_EQ(Pers().GetString(f).trimmed(), U(v)) << f;
    EXPECT_TRUE(act.Gather(2, kYear).isEmpty()) << "an actualised person is not listed again";
    // The next case starts from a database without pending applications.
    ASSERT_TRUE(Pers().Locate("PFNUM", pf));
    db.Box().ScopeChildren();
    app.First();
    app.Delete();
  }
}

}  // namespace

namespace {

// Every row of the person table, raw, by key.
std::map<QString, QByteArray> RowsOf(TDbTable& t) {
  // Each value joins the eight fields with '|', so two snapshots can be compared person by person
  // through the UNIQNUM key.
  std::map<QString, QByteArray> rows;
  t.SetTag(QString());
  // The walk also stops when RecNo is 0, the value the card tests read as "no current row".
  for (t.First(); !t.Eof() && t.RecNo() != 0; t.Next()) {
    QByteArray row;
    for (const char* f : {"FAM", "NAME1", "PFNUM", "F_INDEX", "F_CITY", "F_CITYEXT", "F_STREET", "FULLINFSET"})
      row += t.GetString(f).toUtf8() + '|';
    rows[t.GetString("UNIQNUM")] = row;
  }
  return rows;
}

}  // namespace

// A disk that fills anywhere in the correction: every person is either
// wholly corrected or as before, and the count says how many were.
TEST_F(PersonBulk, MassCorrectionOnAFullDiskCountsOnlyWholePersons) {
  const char* numbers[] = {"11223344595", "92000000300", "11223344696", "11223344797", "11223344898"};
  for (const char* pf : numbers)
    ASSERT_TRUE(Add(5, {{"FAM", "ИВАНОВ"}, {"NAME1", "ИВАН"}, {"PFNUM", pf}, {"INSURPART", "10"}, {"PrevIns", "1"}}));
  const QMap<QString, QString> values = {
      {"F_INDEX", "170000"}, {"F_CITY", U("тверь")}, {"F_CITYEXT", U("г")}, {"F_STREET", U("ленина")}};
  // Every file of the organisation folder is copied aside. This is the starting state restored
  // before each failure point.
  const QString folder = db.OrgFolder();
  QTemporaryDir keep;
  ASSERT_TRUE(QDir().mkpath(keep.path()));
  for (const QString& name : QDir(folder).entryList(QDir::Files)) QFile::copy(folder + "/" + name, keep.path() + "/" + name);
  const auto before = RowsOf(Pers());

  // Count makes the unfailed run record the size of every write, and CountedWrites returns those
  // sizes in order. Off ends the recording before the snapshot of the result is taken.
  TWriteFault::Count();
  db.Io().answers = {true};
  {
    TMassPersData mass(db.Box());
    ASSERT_TRUE(mass.Run(values));
  }
  const std::vector<qint64> writes = TWriteFault::CountedWrites();
  TWriteFault::Off();
  const auto after = RowsOf(Pers());
  ASSERT_FALSE(writes.empty()) << "the correction takes no new space; no point to fail at";

  // at is the total size of the writes before the current one. Each write is tried at two budgets:
  // at its start and halfway through it. For writes of 100 and 40 bytes the budgets are 0, 50, 100
  // and 120.
  qint64 at = 0;
  int points = 0;
  for (qint64 w : writes) {
    for (qint64 budget : {at, at + w / 2}) {
      SCOPED_TRACE(budget);
      // The database is closed before its files are replaced. Existing files are removed first
      // because QFile::copy does not overwrite a destination.
      db.Close();
      for (const QString& name : QDir(keep.path()).entryList(QDir::Files)) {
        QFile::remove(folder + "/" + name);
        QFile::copy(keep.path() + "/" + name, folder + "/" + name);
      }
      // After the reopen the box's mode and year are set again, and the yes answer is queued
      // again, before the run.
      db.Reopen();
      db.Box().SetWorkMode(5);
      db.Box().SetReportYear(kYear);
      db.Io().answers = {true};
      int written = 0;
      {
        // The budget holds only inside this block. The run's result is not checked, since the run
        // is expected to fail at most points.
        TWriteFaultScope full(budget);
        TMassPersData mass(db.Box());
        mass.Run(values);
        written = mass.Written();
      }
      const auto now = RowsOf(Pers());
      int whole = 0;
      // Each person must match either the fully corrected row or the original row; any mixture
      // fails with the person's key.
      for (const auto& [key, row] : now) {
        if (row == after.at(key)) ++whole;
        else EXPECT_EQ(row, before.at(key)) << "half-corrected person " << key.toStdString();
      }
      // Written must count exactly the persons whose rows are wholly corrected.
      EXPECT_EQ(written, whole);
      ++points;
    }
    at += w;
  }
  EXPECT_GT(points, 0);
}
