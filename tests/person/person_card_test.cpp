// The person card's core over a real temporary database: the shared table
// of cases, what a save writes, and what a failed write leaves behind.
#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include "checks/full_inf_set.h"
#include "person/person_card.h"
#include "platform/dbf/dbf_table.h"
#include "platform/error.h"
#include "support/person_card_cases.h"
#include "support/temp_database.h"

using namespace Person;

namespace {

// Every Cyrillic literal passes through U, so card input and table values compare as the same
// QString.
QString U(const char* s) { return QString::fromUtf8(s); }

// kYear is the reporting year under which persons are saved. It is also checked as InfoYear of the
// contribution row and as the year of the completeness mark.
constexpr int kYear = 2010;

class PersonCard : public ::testing::Test {
protected:
  // Tests that build a card without Add start in mode 1 with kYear.
  void SetUp() override {
    db.Box().SetWorkMode(1);
    db.Box().SetReportYear(kYear);
  }

  // A new person typed into a mode and saved.
  bool Add(int mode, const std::vector<std::pair<const char*, const char*>>& fields, TPersonCard* use = nullptr) {
    db.Box().SetWorkMode(mode);
    db.Box().SetReportYear(kYear);
    // A card is always constructed, but it is used only when the caller passes none. A caller who
    // passes its own card can read Outcome and State after a refused save.
    TPersonCard own(db.Box());
    TPersonCard& card = use ? *use : own;
    card.Insert();
    for (const auto& [f, v] : fields) card.SetField(U(f), U(v));
    return card.Save();
  }

  // Goes to the person with this insurance number; false when none.
  bool GoToNumber(const QString& pf) {
    TDbTable& p = db.T("Dbf_PersInfo");
    // Locate leaves the person cursor on the match. ScopeChildren and the direct table reads that
    // follow act on that person.
    return p.Locate("PFNUM", pf);
  }

  // Persons counts the visible rows of the person table. It is compared before and after a save to
  // tell whether a row was written.
  int Persons() { return int(db.T("Dbf_PersInfo").VisibleCount()); }

  QString Errors() { return db.Io().Texts("error").join(" | "); }

  TTempDatabase db;
};

// Runs one test per entry of PersonCardCases. The entry's name becomes the test name.
class SharedCases : public PersonCard, public ::testing::WithParamInterface<TPersonCardCase> {};

TEST_P(SharedCases, SavesOrRefusesWithTheMessage) {
  const TPersonCardCase& c = GetParam();
  // A seed person is saved first, so that cases can collide with an existing person. The messages
  // are cleared so that the first error text belongs to the case.
  ASSERT_TRUE(Add(1, SeedPersonFields())) << Errors().toStdString();
  db.Io().messages.clear();
  const int before = Persons();
  const bool saved = Add(c.mode, c.fields);
  // A case with no message must save and add exactly one person. Otherwise the save must fail, its
  // first error text must equal the message, and the count must stay the same.
  if (!c.message) {
    EXPECT_TRUE(saved) << Errors().toStdString();
    EXPECT_EQ(Persons(), before + 1);
    return;
  }
  EXPECT_FALSE(saved);
  ASSERT_FALSE(db.Io().Texts("error").isEmpty());
  EXPECT_EQ(db.Io().Texts("error").front(), U(c.message));
  EXPECT_EQ(Persons(), before) << "a refused person was written";
}

INSTANTIATE_TEST_SUITE_P(Card, SharedCases, ::testing::ValuesIn(PersonCardCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The number differs from the valid 11223344595 only in the last, check digit. The card beeps
// once, points at ME2_PFNum on TS_IndSved and stays in Insert.
TEST_F(PersonCard, WrongCheckDigitBeepsAndPointsAtTheNumber) {
  TPersonCard card(db.Box());
  EXPECT_FALSE(Add(5, {{"FAM", "ИВАНОВ"}, {"NAME1", "ИВАН"}, {"PFNUM", "11223344596"}}, &card));
  EXPECT_EQ(db.Io().beeps, 1);
  EXPECT_EQ(card.Outcome().focusControl, "ME2_PFNum");
  EXPECT_EQ(card.Outcome().focusTab, "TS_IndSved");
  EXPECT_EQ(card.State(), TRecordState::Insert) << "a refused save leaves the card editing";
}

TEST_F(PersonCard, DuplicateIsFollowedByTheSaveErrorText) {
  ASSERT_TRUE(Add(5, {{"FAM", "ИВАНОВ"}, {"NAME1", "ИВАН"}, {"PFNUM", "11223344595"}}));
  db.Io().messages.clear();
  // Written with separators, the number is the same as the saved one and is refused as a
  // duplicate. The general save error text follows.
  EXPECT_FALSE(Add(5, {{"FAM", "ПЕТРОВ"}, {"NAME1", "ПЕТР"}, {"PFNUM", "112-233-445 95"}}));
  EXPECT_EQ(db.Io().Texts("error"),
            QStringList({U("Такая запись уже есть (страховой номер)"),
                         U("Ошибка сохранения записи.\r\nИсправьте ошибки и попробуйте снова...")}));
}

// The lower-case input is stored upper-cased. The insurance part typed with a comma, "1000,50", is
// stored as "1000.50" in the contribution row.
TEST_F(PersonCard, SavedPersonIsUpperCaseAndMarkedCompleteForTheModeAndYear) {
  ASSERT_TRUE(Add(5, {{"FAM", "иванов"},
                      {"NAME1", "иван"},
                      {"PFNUM", "11223344595"},
                      {"F_INDEX", "170000"},
                      {"F_CITY", "тверь"},
                      {"F_STREET", "ленина"},
                      {"INSURPART", "1000,50"},
                      {"PrevIns", "100"}}))
      << Errors().toStdString();
  ASSERT_TRUE(GoToNumber("11223344595"));
  TDbTable& p = db.T("Dbf_PersInfo");
  EXPECT_EQ(p.GetString("FAM"), U("ИВАНОВ"));
  EXPECT_EQ(p.GetString("F_CITY"), U("ТВЕРЬ"));
  EXPECT_EQ(TFullInfSet(p.GetString("FULLINFSET")).Test(5, kYear), std::optional<bool>(true));
  // Scoping the child tables to the found person lets Dbf_PersDue show only that person's row.
  // RecNo 0 would mean that no row was written.
  db.Box().ScopeChildren();
  TDbTable& due = db.T("Dbf_PersDue");
  due.First();
  ASSERT_NE(due.RecNo(), 0u);
  // The contribution row of a new mode 5 person gets category НР, INFOTYPE 1 and InfoYear equal to
  // the box's year.
  EXPECT_EQ(due.GetString("CATCODE"), U("НР")) << "a new person in mode 5 starts in category НР";
  EXPECT_EQ(due.GetInt("INFOTYPE"), 1);
  EXPECT_EQ(due.GetString("INSURPART"), "1000.50");
  EXPECT_EQ(due.GetInt("InfoYear"), kYear);
}

TEST_F(PersonCard, IncompletePersonIsSavedWithoutTheMark) {
  ASSERT_TRUE(Add(5, {{"FAM", "ИВАНОВ"}, {"NAME1", "ИВАН"}, {"PFNUM", "11223344595"}}));
  ASSERT_TRUE(GoToNumber("11223344595"));
  // With no address the save still succeeds, but Test gives a known false for mode 5 and kYear.
  EXPECT_EQ(TFullInfSet(db.T("Dbf_PersInfo").GetString("FULLINFSET")).Test(5, kYear), std::optional<bool>(false));
}

TEST_F(PersonCard, BirthDateKnownInPartIsStoredInItsParts) {
  // With TBIRTHDAY ОСОБАЯ and day 00, the date is stored as parts: type 2, day 0, month 5, year
  // 1960, with BIRTHDAY left empty. Load joins the parts back into "00.05.1960".
  ASSERT_TRUE(Add(1, {{"FAM", "ЗАЙЦЕВ"}, {"NAME1", "ЗАХАР"}, {"TBIRTHDAY", "ОСОБАЯ"}, {"BIRTHDAY", "00.05.1960"}}));
  TDbTable& p = db.T("Dbf_PersInfo");
  ASSERT_TRUE(p.Locate("FAM", U("ЗАЙЦЕВ")));
  EXPECT_EQ(p.GetInt("TBIRTHDAY"), 2);
  EXPECT_EQ(p.GetInt("DAYBIRTH"), 0);
  EXPECT_EQ(p.GetInt("MONBIRTH"), 5);
  EXPECT_EQ(p.GetInt("YEARBIRTH"), 1960);
  EXPECT_TRUE(p.IsEmpty("BIRTHDAY"));
  TPersonCard card(db.Box());
  card.Load();
  EXPECT_EQ(card.Value("DE1_BirthDay"), "00.05.1960");
  EXPECT_EQ(card.Value("CB1_TBirthDay"), U("ОСОБАЯ"));
}

TEST_F(PersonCard, FillInDateLeftEmptyTakesToday) {
  TPersonCard card(db.Box());
  // The card's clock is replaced, so that both the value filled in by Insert and the one filled in
  // by Save are a known date.
  card.today = [] { return QDate(2010, 3, 4); };
  db.Box().SetWorkMode(1);
  card.Insert();
  EXPECT_EQ(card.Value("DE1_DateAnkt"), "04.03.2010") << "Insert fills it in";
  card.SetField("FAM", U("ИВАНОВ"));
  card.SetField("NAME1", U("ИВАН"));
  card.SetField("BIRTHDAY", "01.01.1980");
  // A mask with only blanks counts as empty, and Save fills in today's date, 04.03.2010.
  card.SetField("DATEANKT", "  .  .    ");
  ASSERT_TRUE(card.Save()) << Errors().toStdString();
  EXPECT_EQ(db.T("Dbf_PersInfo").GetDate("DATEANKT"), QDate(2010, 3, 4));
}

TEST_F(PersonCard, EditOfUnloadedDataIsRefused) {
  ASSERT_TRUE(Add(1, SeedPersonFields()));
  TDbTable& exp = db.T("Dbf_ExpPack");
  // Add leaves the person table on the new row. Its UNIQNUM, in UNIQLEV1 of a Dbf_ExpPack row for
  // kYear, marks the person as unloaded.
  const qint64 key = db.T("Dbf_PersInfo").GetInt("UNIQNUM");
  exp.Append();
  exp.SetNumber("UNIQLEV1", double(key));
  exp.SetNumber("InfoYear", kYear);
  exp.SetString("DOCTYPE", U("АНКТ"));
  exp.SetNumber("PACKNUM", 7);
  exp.Post();
  db.Box().ScopeChildren();
  TPersonCard card(db.Box());
  EXPECT_FALSE(card.Edit());
  EXPECT_TRUE(db.Io().Texts("error").last().startsWith(U("Редактирование выгруженных данных запрещено !")));
  // With NoEditUnLoaded set to 0, the same card may edit the unloaded person.
  db.Box().Cfg().NoEditUnLoaded = 0;
  EXPECT_TRUE(card.Edit());
}

TEST_F(PersonCard, DeleteAsksAndRemovesTheRowsOfThePersonAndYear) {
  ASSERT_TRUE(Add(5, {{"FAM", "ИВАНОВ"}, {"NAME1", "ИВАН"}, {"PFNUM", "11223344595"}}));
  ASSERT_TRUE(Add(5, {{"FAM", "ПЕТРОВ"}, {"NAME1", "ПЕТР"}, {"PFNUM", "92000000300"}}));
  ASSERT_TRUE(GoToNumber("11223344595"));
  db.Box().ScopeChildren();
  ASSERT_EQ(db.T("Dbf_PersDue").VisibleCount(), 1u);
  TPersonCard card(db.Box());
  // The first Delete is answered no and removes nothing. The second is answered yes.
  db.Io().answers = {false, true};
  EXPECT_FALSE(card.Delete());
  EXPECT_EQ(Persons(), 2);
  EXPECT_TRUE(card.Delete());
  EXPECT_EQ(db.Io().Texts("ask").first(), U("Вы действительно хотите удалить данную запись ?"));
  EXPECT_EQ(Persons(), 1);
  EXPECT_FALSE(GoToNumber("11223344595"));
  // The other person's row stays; the deleted one's is gone.
  Dbf::TDbfTable due;
  due.Open(db.OrgFolder() + "PersDue.dbf", Dbf::TOpenMode::Shared, true);
  EXPECT_EQ(due.VisibleCount(), 1u);
}

TEST_F(PersonCard, DeleteWithNoPersonsOnlyWarns) {
  TPersonCard card(db.Box());
  EXPECT_FALSE(card.Delete());
  EXPECT_EQ(db.Io().Texts("warning"), QStringList{U("Нет записей для удаления")});
}

// ------------------------------------------------------------ half saves

// Another cursor holding a table's file lock makes posts to it fail, as
// another program would.
struct TLock {
  // The constructor opens the table and tries the file lock once. locked records whether the lock
  // was taken, so the tests assert it before relying on the lock.
  explicit TLock(const QString& path) {
    t.Open(path);
    locked = t.LockFile(100);
  }
  Dbf::TDbfTable t;
  bool locked = false;
};

// In mode 2 a save writes the person row and then the Change.DBF row. A locked Change.DBF fails
// the second write, and the person row must be put back.
TEST_F(PersonCard, FailedApplicationWriteRestoresThePersonRow) {
  ASSERT_TRUE(Add(1, SeedPersonFields()));
  db.Box().SetWorkMode(2);
  db.Box().ScopeChildren();
  TPersonCard card(db.Box());
  ASSERT_TRUE(card.Edit());
  card.SetField("Dbf_PersInfo.FAM", U("ПЕТРОВСКИЙ"));
  card.SetField("Dbf_PersInfo.PFNUM", "92000000300");
  // Without a table prefix, FAM is the application's field; with the Dbf_PersInfo prefix, it is
  // the person table's.
  card.SetField("FAM", U("ПЕТРОВСКИЙ"));  // the new surname of the application
  card.SetField("FILLDATE", "01.03.2010");
  TLock lock(db.OrgFolder() + "Change.DBF");
  ASSERT_TRUE(lock.locked);
  // The failed save leaves the card in Edit with one beep. The file contents are checked through
  // separate cursors.
  EXPECT_FALSE(card.Save());
  EXPECT_EQ(card.State(), TRecordState::Edit);
  EXPECT_EQ(db.Io().beeps, 1);
  lock.t.UnlockFile();

  Dbf::TDbfTable pers;
  pers.Open(db.OrgFolder() + "PersInf.dbf", Dbf::TOpenMode::Shared, true);
  ASSERT_EQ(pers.VisibleCount(), 1u);
  pers.First();
  EXPECT_EQ(pers.GetString("FAM"), U("ПЕТРОВ")) << "the person row was left half saved";
  EXPECT_EQ(pers.GetString("PFNUM"), "11223344595");
  Dbf::TDbfTable change;
  change.Open(db.OrgFolder() + "Change.DBF", Dbf::TOpenMode::Shared, true);
  EXPECT_EQ(change.VisibleCount(), 0u);

  // With the lock gone the same card saves.
  db.Io().messages.clear();
  EXPECT_TRUE(card.Save()) << Errors().toStdString();
  // The cursor was opened before the second save, so it is refreshed to see the new row.
  change.Refresh();
  change.First();
  EXPECT_EQ(change.VisibleCount(), 1u);
  EXPECT_EQ(change.GetString("FAM"), U("ПЕТРОВСКИЙ"));
}

// The person row is written before the locked PersDue.dbf fails the save. Taking that row away
// again leaves no person, so the retry is not refused as a duplicate.
TEST_F(PersonCard, FailedContributionWriteTakesTheNewPersonAway) {
  TLock lock(db.OrgFolder() + "PersDue.dbf");
  ASSERT_TRUE(lock.locked);
  EXPECT_FALSE(Add(5, {{"FAM", "ИВАНОВ"}, {"NAME1", "ИВАН"}, {"PFNUM", "11223344595"}}));
  EXPECT_EQ(Persons(), 0) << "a person without its year's row was left behind";
  lock.t.UnlockFile();
  db.Io().messages.clear();
  EXPECT_TRUE(Add(5, {{"FAM", "ИВАНОВ"}, {"NAME1", "ИВАН"}, {"PFNUM", "11223344595"}}))
      << "the taken-back person still counted as a duplicate: " << Errors().toStdString();
}

TEST_F(PersonCard, WhenTheUndoFailsTooTheUserIsToldWhatStays) {
  TPersonCard card(db.Box());
  std::unique_ptr<TLock> persLock, dueLock;
  // beforeWrite is called with the table about to be written. On reaching Dbf_PersDue it locks
  // both files, so the write and the undo of the person row both fail.
  card.beforeWrite = [&](const QString& table) {
    if (table != "Dbf_PersDue") return;
    dueLock = std::make_unique<TLock>(db.OrgFolder() + "PersDue.dbf");
    persLock = std::make_unique<TLock>(db.OrgFolder() + "PersInf.dbf");
  };
  // There are two errors, and the second starts with "Запись сохранена не полностью" and names
  // PersInf.dbf as the file left written. The unique_ptr fixtures keep both locks until the test
  // ends.
  EXPECT_FALSE(Add(5, {{"FAM", "ИВАНОВ"}, {"NAME1", "ИВАН"}, {"PFNUM", "11223344595"}}, &card));
  ASSERT_TRUE(dueLock && dueLock->locked && persLock->locked);
  const QStringList errors = db.Io().Texts("error");
  ASSERT_EQ(errors.size(), 2) << errors.join(" | ").toStdString();
  EXPECT_TRUE(errors[1].startsWith(U("Запись сохранена не полностью"))) << errors[1].toStdString();
  EXPECT_TRUE(errors[1].contains("PersInf.dbf"));
}

TEST_F(PersonCard, BadValueOfTheApplicationStopsTheSaveBeforeAnyWrite) {
  ASSERT_TRUE(Add(1, SeedPersonFields()));
  db.Box().SetWorkMode(2);
  db.Box().ScopeChildren();
  TPersonCard card(db.Box());
  ASSERT_TRUE(card.Edit());
  card.SetField("Dbf_PersInfo.FAM", U("ПЕТРОВСКИЙ"));
  // 31.02.2010 is not a date. Save stops with "Ошибка в дате" and focus on DE0_FillDate, and the
  // surname change never reaches PersInf.dbf.
  card.SetField("FILLDATE", "31.02.2010");
  EXPECT_FALSE(card.Save());
  EXPECT_EQ(db.Io().Texts("error").last(), U("Ошибка в дате"));
  EXPECT_EQ(card.Outcome().focusControl, "DE0_FillDate");
  Dbf::TDbfTable pers;
  pers.Open(db.OrgFolder() + "PersInf.dbf", Dbf::TOpenMode::Shared, true);
  pers.First();
  EXPECT_EQ(pers.GetString("FAM"), U("ПЕТРОВ"));
}

TEST_F(PersonCard, EditOfAPersonDeletedMeanwhileIsRefused) {
  // Another person, so that the list is not empty (an empty list saves anew).
  ASSERT_TRUE(Add(1, {{"FAM", "ЯКОВЛЕВ"}, {"NAME1", "ЯКОВ"}, {"BIRTHDAY", "01.01.1990"}}));
  ASSERT_TRUE(Add(1, SeedPersonFields()));
  TPersonCard card(db.Box());
  ASSERT_TRUE(card.Edit());
  card.SetField("FAM", U("ПЕТРОВСКИЙ"));
  {
    // The second cursor lives only inside the block. The deletion is made through it before the
    // card's table is refreshed.
    Dbf::TDbfTable other;
    other.Open(db.OrgFolder() + "PersInf.dbf");
    ASSERT_TRUE(other.Locate("FAM", U("ПЕТРОВ")));
    other.Delete();
  }
  // Refresh makes the card's table see the deletion, so the save finds its source row gone.
  db.T("Dbf_PersInfo").Refresh();
  EXPECT_FALSE(card.Save());
  EXPECT_EQ(db.Io().Texts("error").last(), U("В базе отсутствует исходная запись"));
}

}  // namespace

namespace {

TEST_F(PersonCard, CopyButtonsCopyAndClearTheAddressOfTheirTab) {
  const struct {
    int mode;
    const char* registration;
    const char* residence;
  } tabs[] = {{1, "TS_Address", "TS_FAddress"},
              {2, "TS_Change_Address", "TS_Change_FAddress"},
              {3, "TS_Dubl_Address", "TS_Dubl_FAddress"}};
  // Modes 1 to 3 each have one pair of tabs: registration and residence.
  for (const auto& t : tabs) {
    db.Box().SetWorkMode(t.mode);
    EXPECT_EQ(Person::TPersonBindings::AddressTabPairs(t.mode),
              (QList<std::pair<QString, QString>>{{t.registration, t.residence}}))
        << t.mode;
    TPersonCard card(db.Box());
    card.Insert();
    // Controls are found by tab and by the suffix of their field. A missing control yields "?", so
    // it fails the comparison instead of looking empty.
    auto value = [&card](const char* tab, const char* part) {
      for (const Person::TPersonBinding& b : card.Bindings())
        if (b.tab == tab && Person::TPersonBindings::FieldOfControl(b.control).endsWith(QString::fromLatin1(part)))
          return card.Value(b.control);
      return QStringLiteral("?");
    };
    auto set = [&card](const char* tab, const char* part, const QString& text) {
      for (const Person::TPersonBinding& b : card.Bindings())
        if (b.tab == tab && Person::TPersonBindings::FieldOfControl(b.control).endsWith(QString::fromLatin1(part)))
          card.SetValue(b.control, text);
    };
    set(t.registration, "Region", U("ТВЕРСКАЯ"));
    set(t.registration, "House", "12");
    set(t.residence, "Flat", "7");
    // ">>": registration into residence; the residence's own flat is replaced too.
    card.CopyAddress(t.registration, t.residence);
    EXPECT_EQ(value(t.residence, "Region"), U("ТВЕРСКАЯ")) << t.mode;
    EXPECT_EQ(value(t.residence, "House"), "12") << t.mode;
    EXPECT_EQ(value(t.residence, "Flat"), "") << t.mode;
    EXPECT_EQ(value(t.registration, "Region"), U("ТВЕРСКАЯ")) << t.mode;
    // "<<" after a change of residence; then "C" on the residence only.
    set(t.residence, "Street", U("ЛЕНИНА"));
    card.CopyAddress(t.residence, t.registration);
    EXPECT_EQ(value(t.registration, "Street"), U("ЛЕНИНА")) << t.mode;
    // ClearAddress clears only the given tab. The registration keeps its region and its street.
    card.ClearAddress(t.residence);
    EXPECT_EQ(value(t.residence, "Region"), "") << t.mode;
    EXPECT_EQ(value(t.registration, "Region"), U("ТВЕРСКАЯ")) << t.mode;
    EXPECT_EQ(value(t.registration, "Street"), U("ЛЕНИНА")) << t.mode;
  }
  // Mode 5 has a single address, so no pair is returned.
  EXPECT_TRUE(Person::TPersonBindings::AddressTabPairs(5).isEmpty()) << "individual information has one address";
}

}  // namespace

namespace {

// The declaration of additional contributions writes the address of
// residence: its card edits and checks those fields, not the registration.
TEST_F(PersonCard, DeclarationCardEditsAndChecksTheAddressItsDocumentWrites) {
  const std::vector<std::pair<const char*, const char*>> person = {
      {"FAM", "ИВАНОВ"},     {"NAME1", "ИВАН"},  {"PFNUM", "11223344595"}, {"SEX", "М"},
      {"BIRTHDAY", "01.02.1970"}, {"DATEDECLAP", "01.03.2010"}, {"DECLADDPAY", "1"}};
  // with prepends the common person fields to the extra ones, keeping them in the order in which
  // Add sets them.
  auto with = [&person](std::vector<std::pair<const char*, const char*>> more) {
    more.insert(more.begin(), person.begin(), person.end());
    return more;
  };
  // The registration address is not the declaration's.
  {
    db.Box().SetWorkMode(7);
    TPersonCard card(db.Box());
    card.Insert();
    // In mode 7 the registration field CITY is not among the card's fields, and setting it throws
    // TKvError. Undo leaves the inserted card.
    EXPECT_THROW(card.SetField("CITY", U("ТВЕРЬ")), TKvError);
    card.Undo();
  }
  // Without an address of residence the card asks about it.
  db.Io().answers = {false};
  // Declining the question about the missing address of residence refuses the save.
  EXPECT_FALSE(Add(7, person));
  ASSERT_FALSE(db.Io().Texts("ask").isEmpty());
  EXPECT_TRUE(db.Io().Texts("ask")[0].contains(U("Адрес места жительства должен быть заполнен.")))
      << db.Io().Texts("ask")[0].toStdString();

  db.Io().messages.clear();
  // With the residence address given, no question is asked. F_CITY is stored upper-cased, and CITY
  // stays empty.
  ASSERT_TRUE(Add(7, with({{"F_INDEX", "170000"}, {"F_CITY", "тверь"}, {"F_HOUSE", "1"}, {"F_FLAT", "2"}})))
      << Errors().toStdString();
  EXPECT_TRUE(db.Io().Texts("ask").isEmpty()) << db.Io().Texts("ask").join("|").toStdString();
  ASSERT_TRUE(GoToNumber("11223344595"));
  TDbTable& p = db.T("Dbf_PersInfo");
  EXPECT_EQ(p.GetString("F_CITY"), U("ТВЕРЬ"));
  EXPECT_EQ(p.GetString("F_INDEX").trimmed(), "170000");
  EXPECT_EQ(p.GetString("CITY").trimmed(), "");
}

}  // namespace

namespace {

// A save that stops leaves the card editing; the status line says so
// instead of "Сохранение записи".
TEST_F(PersonCard, AFailedSaveGivesTheStatusOfTheEditingStateBack) {
  ASSERT_TRUE(Add(1, SeedPersonFields())) << Errors().toStdString();
  const struct {
    bool insert;
    const char* status;
  } cases[] = {{true, "Добавление записи"}, {false, "Редактирование записи"}};
  for (const auto& c : cases) {
    TPersonCard card(db.Box());
    if (c.insert) card.Insert();
    else ASSERT_TRUE(card.Edit());
    // An empty surname makes the save fail. The last status text must name the state the card
    // returns to: "Добавление записи" after Insert, "Редактирование записи" after Edit.
    card.SetField("FAM", "");
    db.Io().messages.clear();
    EXPECT_FALSE(card.Save());
    const QStringList statuses = db.Io().Texts("status");
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_EQ(statuses.last(), U(c.status));
  }
}

}  // namespace
