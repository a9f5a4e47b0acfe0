// The organisation card's rules without the window: checks in order,
// questions, what reaches the row, adding, editing and switching.
#include <gtest/gtest.h>

#include <QDir>
#include <functional>

#include "storage/org_card.h"
#include "support/qt_printers.h"
#include "support/scripted_user_io.h"
#include "support/temp_database.h"

namespace {

// Valid returns a card that passes every check. Each case then spoils one or more of its fields.
TOrgData Valid() {
  TOrgData d;
  d.regNum = "087-001-012345";
  d.inn = "7701234567";
  d.kpp = "770101001";
  d.fullName = "ООО \"Ромашка\" полное";
  d.shortName = "ООО \"Ромашка\"";
  d.postHead = "ДИРЕКТОР";
  d.nameHead = "ИВАНОВ И.И.";
  d.opfrName = "УПФР В Г. ТВЕРИ";
  return d;
}

// change spoils the card, and field and message are what the first failing check must report.
struct TCheckCase {
  const char* what;
  std::function<void(TOrgData&)> change;
  TOrgField field;
  const char* message;
};

// Lets gtest print a failing parameter by its description instead of by raw bytes.
void PrintTo(const TCheckCase& c, std::ostream* os) { *os << c.what; }

}  // namespace

class OrgCardCheck : public ::testing::TestWithParam<TCheckCase> {};

// The rules in these cases refuse outright: Check returns the problem without asking the user
// anything.
TEST_P(OrgCardCheck, FirstFailureGivesItsMessageAndControl) {
  TOrgData d = Valid();
  GetParam().change(d);
  TScriptedUserIo io;
  const auto p = TOrgCard::Check(d, io);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->field, GetParam().field);
  EXPECT_EQ(p->message, QString::fromUtf8(GetParam().message));
  EXPECT_TRUE(io.Texts("ask").isEmpty());
}

// Cases that clear two fields prove the order of the checks: the number is reported before INN,
// INN before the full name, and the full name before the short name. A KPP of two blanks next to a
// ten-digit INN fails the nine-character rule. The later cases cover character rules: a Cyrillic
// letter inside the INN, Latin letters in a name, and a four-digit middle group in the number.
INSTANTIATE_TEST_SUITE_P(
    Rules, OrgCardCheck,
    ::testing::Values(
        TCheckCase{"no number", [](TOrgData& d) { d.regNum.clear(); d.inn.clear(); }, TOrgField::RegNum,
                   "Не заполнен регистрационный номер!"},
        TCheckCase{"no INN", [](TOrgData& d) { d.inn.clear(); d.fullName.clear(); }, TOrgField::INN, "Не заполнен ИНН !"},
        TCheckCase{"INN of 11", [](TOrgData& d) { d.inn = "77012345678"; }, TOrgField::INN,
                   "Поле ИНН должно быть длиной 10 или 12 знаков!"},
        TCheckCase{"KPP of 8", [](TOrgData& d) { d.kpp = "77010100"; }, TOrgField::KPP,
                   "Поле КПП должно быть длиной 9 знаков!"},
        TCheckCase{"KPP missing for INN 10", [](TOrgData& d) { d.kpp = "  "; }, TOrgField::KPP,
                   "Поле КПП должно быть длиной 9 знаков!"},
        TCheckCase{"no full name", [](TOrgData& d) { d.fullName = "  "; d.shortName.clear(); }, TOrgField::FullName,
                   "Не заполнено наименование предприятия !"},
        TCheckCase{"no short name", [](TOrgData& d) { d.shortName.clear(); }, TOrgField::ShortName,
                   "Не заполнено краткое наименование предприятия !"},
        TCheckCase{"no post of head", [](TOrgData& d) { d.postHead.clear(); }, TOrgField::PostHead,
                   "Не заполнена должность руководителя !"},
        TCheckCase{"no head", [](TOrgData& d) { d.nameHead.clear(); }, TOrgField::NameHead,
                   "Не заполнено Ф.И.О. руководителя !"},
        TCheckCase{"no territorial body", [](TOrgData& d) { d.opfrName.clear(); }, TOrgField::OPFRName,
                   "Не заполнено наименование территориального органа ПФР!"},
        TCheckCase{"both state codes", [](TOrgData& d) { d.codeIP = "123"; d.codeJP = "456"; }, TOrgField::CodeIP,
                   "Только одно поле должно быть заполнено: \"код по ЕГРИП\" или \"код по ЕГРЮЛ\""},
        TCheckCase{"Latin in a name", [](TOrgData& d) { d.nameOper = "Petrov"; }, TOrgField::NameOper,
                   "Поле \"Фамилия, инициалы исполнителя\" не может содержать латинские буквы"},
        TCheckCase{"letter in INN", [](TOrgData& d) { d.inn = "77012З4567"; }, TOrgField::INN,
                   "Поле \"ИНН\" может содержать только цифры"},
        TCheckCase{"too long KPP", [](TOrgData& d) { d.kpp = "7701010011"; }, TOrgField::KPP,
                   "Поле \"КПП\" длиннее 9 знаков"},
        TCheckCase{"number off the mask", [](TOrgData& d) { d.regNum = "087-0001-012345"; }, TOrgField::RegNum,
                   "Поле \"Рег. номер в ПФР\" заполняется по маске 999-999-999999"}),
    [](const auto& info) {
      // Test names are taken from the case index, because the descriptions contain blanks, which
      // gtest does not allow in parameter names.
      QString n = QString::number(info.index);
      return n.toStdString();
    });

// A group of zeros in the first or second group is not refused outright; the user is asked
// instead. No returns a problem on RegNum, and Yes lets the same card pass.
TEST(OrgCard, ZeroGroupOfTheNumberAsksAndNoKeepsTheCardOnTheNumber) {
  for (const char* num : {"000-001-000123", "087-000-000123"}) {
    TOrgData d = Valid();
    d.regNum = num;
    TScriptedUserIo io;
    io.answers = {false};
    const auto p = TOrgCard::Check(d, io);
    ASSERT_TRUE(p.has_value()) << num;
    EXPECT_EQ(p->field, TOrgField::RegNum);
    EXPECT_EQ(io.Texts("ask"), QStringList{"Некорректный регистрационный номер !\r\nПродолжить ?"});
    io.answers = {true};
    EXPECT_FALSE(TOrgCard::Check(d, io).has_value()) << num;
  }
}

// Check may change the card through its reference. Answering No keeps the KPP and points at it,
// while Yes empties d.kpp and passes. This question separates its lines with a lone "\r".
TEST(OrgCard, TwelveDigitInnWithKppAsksToEmptyIt) {
  TOrgData d = Valid();
  d.inn = "770123456789";
  d.kpp = "123456789";
  TScriptedUserIo io;
  io.answers = {false};
  auto p = TOrgCard::Check(d, io);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->field, TOrgField::KPP);
  EXPECT_EQ(d.kpp, "123456789");
  io.answers = {true};
  EXPECT_FALSE(TOrgCard::Check(d, io).has_value());
  EXPECT_TRUE(d.kpp.isEmpty());
  EXPECT_EQ(io.Texts("ask").last(), "Для ИНН длиной 12 знаков поле КПП должно быть пусто!\rОчистить поле КПП?");
}

// In the dashed form, short groups are padded with leading zeros to 3, 3 and 6 digits, so
// "87-1-12345" gives "087001012345". Twelve bare digits are also accepted, and empty text gives an
// empty result rather than a refusal. Wrong lengths, letters, an empty group and non-ASCII digits
// are refused. RegNumMasked puts the dashes back after digits 3 and 6.
TEST(OrgCard, RegistrationNumberForms) {
  struct {
    const char* text;
    const char* digits;  // nullptr: refused
  } cases[] = {
      {"087-001-012345", "087001012345"}, {"087001012345", "087001012345"}, {"87-1-12345", "087001012345"},
      {"", ""},  {"087-001", nullptr}, {"08700101234", nullptr}, {"087-001-0123456", nullptr},
      {"087-0a1-012345", nullptr}, {"087--012345", nullptr}, {"٠٨٧-001-012345", nullptr},
  };
  for (const auto& c : cases) {
    const auto r = TOrgCard::RegNumDigits(QString::fromUtf8(c.text));
    if (c.digits) {
      ASSERT_TRUE(r.has_value()) << c.text;
      EXPECT_EQ(*r, QString::fromUtf8(c.digits)) << c.text;
    } else {
      EXPECT_FALSE(r.has_value()) << c.text;
    }
  }
  EXPECT_EQ(TOrgCard::RegNumMasked("087001012345"), "087-001-012345");
}

// In name fields such as PostHead and OPFRName, characters with codes 65..122 are refused with a
// beep, while Cyrillic letters and punctuation pass. The INN call is expected to leave beep false
// after earlier calls set it true, so each call writes the flag. FullName takes Latin letters.
TEST(OrgCard, TypingRules) {
  bool beep = false;
  EXPECT_FALSE(TOrgCard::AcceptsChar(TOrgField::PostHead, 'A', &beep));
  EXPECT_TRUE(beep);
  EXPECT_FALSE(TOrgCard::AcceptsChar(TOrgField::PostHead, 'z', &beep));
  EXPECT_TRUE(beep);
  // "[" .. "`" lie inside 65..122 and are refused the same way.
  EXPECT_FALSE(TOrgCard::AcceptsChar(TOrgField::OPFRName, '_', &beep));
  EXPECT_TRUE(TOrgCard::AcceptsChar(TOrgField::PostHead, QChar(0x0414), &beep));  // Д
  EXPECT_TRUE(TOrgCard::AcceptsChar(TOrgField::PostHead, '.', &beep));
  EXPECT_FALSE(TOrgCard::AcceptsChar(TOrgField::INN, 'x', &beep));
  EXPECT_FALSE(beep) << "digits-only fields drop silently";
  EXPECT_TRUE(TOrgCard::AcceptsChar(TOrgField::CodeJP, '7', &beep));
  EXPECT_TRUE(TOrgCard::AcceptsChar(TOrgField::FullName, 'Q', &beep));
  EXPECT_FALSE(beep);
}

// The row keeps the number as digits only and turns double quotes in the names into single ones.
// VIEWNAME joins the short name with the masked number. Because Org1 is taken, WDIR gets the next
// free folder, Org2\.
TEST(OrgCard, AddWritesTheCardsRowAndANewFolder) {
  TTempDatabase db;
  TOrgCard::Add(db.Box(), Valid());
  TDbTable& org = db.T("Dbf_Organiz");
  ASSERT_TRUE(TOrgCard::Find(db.Box(), "087-001-012345"));
  EXPECT_EQ(org.GetString("REGNUM"), "087001012345");
  EXPECT_EQ(org.GetString("SHORTNAME"), "ООО 'Ромашка'");
  EXPECT_EQ(org.GetString("FULLNAME"), "ООО 'Ромашка' полное");
  EXPECT_EQ(org.GetString("VIEWNAME"), "ООО 'Ромашка' (087-001-012345)");
  EXPECT_EQ(org.GetString("WDIR"), "Org2\\");
  EXPECT_EQ(org.GetString("OPFRName"), "УПФР В Г. ТВЕРИ");
  EXPECT_EQ(db.Box().OrgName(), "ООО 'Тест' (087-001-012345)") << "adding does not switch";
}

// A refused Add throws the first check's message and leaves the record count as it was.
TEST(OrgCard, RefusedAddLeavesNoRow) {
  TTempDatabase db;
  TDbTable& org = db.T("Dbf_Organiz");
  const quint32 before = org.RecordCount();
  TOrgData d = Valid();
  d.opfrName.clear();
  try {
    TOrgCard::Add(db.Box(), d);
    FAIL() << "accepted";
  } catch (const TKvError& e) {
    EXPECT_EQ(e.Text(), "Не заполнено наименование территориального органа ПФР!");
  }
  EXPECT_EQ(org.RecordCount(), before);
}

// Find also matches by folder name. EditRow ignores d.wdir, so the row keeps Org1\, and the new
// names show at once because this is the current organisation.
TEST(OrgCard, EditKeepsTheFolderAndRenamesTheCurrentOrganisation) {
  TTempDatabase db;
  TDbTable& org = db.T("Dbf_Organiz");
  ASSERT_TRUE(TOrgCard::Find(db.Box(), "Org1"));
  TOrgData d = Valid();
  d.wdir = "Elsewhere\\";
  TOrgCard::EditRow(db.Box(), d);
  EXPECT_EQ(org.GetString("WDIR"), "Org1\\");
  EXPECT_EQ(db.Box().OrgName(), "ООО 'Ромашка' (087-001-012345)");
  // A refused edit changes nothing.
  d.inn = "1";
  EXPECT_THROW(TOrgCard::EditRow(db.Box(), d), TKvError);
  EXPECT_EQ(org.GetString("INN"), "7701234567");
}

// Switch finds the organisation by its digits or by its view name, and an unknown key throws.
// Opening Org2 leaves its tables created there.
TEST(OrgCard, SwitchOpensTheOtherFolder) {
  TTempDatabase db;
  TOrgData d = Valid();
  d.regNum = "087-002-000001";
  TOrgCard::Add(db.Box(), d);
  TOrgCard::Switch(db.Box(), "087002000001");
  EXPECT_EQ(db.Box().OrgName(), "ООО 'Ромашка' (087-002-000001)");
  EXPECT_TRUE(db.Box().OrgFolder().endsWith("/Org2/"));
  EXPECT_TRUE(QDir(db.BaseFolder() + "Org2").exists("PersInf.dbf"));
  EXPECT_THROW(TOrgCard::Switch(db.Box(), "Org9"), TKvError);
  TOrgCard::Switch(db.Box(), "ООО 'Тест' (087-001-012345)");
  EXPECT_TRUE(db.Box().OrgFolder().endsWith("/Org1/"));
}

// The region is looked up from the number's first three digits, so 087 matches REGION 87. With no
// match the text is "НЕ ОПРЕДЕЛЕНО " with a trailing blank, and found is false.
TEST(OrgCard, RegionUnderTheNumber) {
  TTempDatabase db;
  TDbTable& reg = db.T("Dbf_CLReg");
  reg.Append();
  reg.SetNumber("REGION", 87);
  reg.SetString("NAIM_REG", "ТВЕРСКАЯ ОБЛАСТЬ");
  reg.Post();
  bool found = false;
  EXPECT_EQ(TOrgCard::RegionText(db.Box(), "087001012345", &found), "ТВЕРСКАЯ ОБЛАСТЬ");
  EXPECT_TRUE(found);
  EXPECT_EQ(TOrgCard::RegionText(db.Box(), "088001012345", &found), "НЕ ОПРЕДЕЛЕНО ");
  EXPECT_FALSE(found);
}
