// A registration number from outside (an exchange file, the command line)
// becomes an organisation only when it is one: twelve digits.
#include <gtest/gtest.h>

#include "platform/error.h"
#include "support/temp_database.h"

TEST(OrgRegNum, OnlyTwelveDigitsBecomeAnOrganisation) {
  const struct {
    const char* regNum;
    bool accepted;
  } cases[] = {
      {"087-001-000001", true},
      {"087001000002", true},
      {"87-1-3", true},  // groups padded as the card pads them
      {"087'+\\.OR.\\'", false},
      {"087-001-00000A", false},
      {"08700100000", false},
      {"087-001-000001-1", false},
      {"087001000001'", false},
  };
  TTempDatabase db(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.regNum);
    const int before = int(db.T("Dbf_Organiz").VisibleCount());
    db.Io().answers = {true};
    TEmployerRec e;
    e.regNum = QString::fromUtf8(c.regNum);
    e.fullName = e.shortName = QStringLiteral("ORG");
    if (c.accepted) {
      EXPECT_TRUE(db.Box().FindOrAddOrganisation(e));
      EXPECT_EQ(int(db.T("Dbf_Organiz").VisibleCount()), before + 1);
    } else {
      try {
        db.Box().FindOrAddOrganisation(e);
        ADD_FAILURE() << "accepted";
      } catch (const TKvError& err) {
        EXPECT_TRUE(err.Text().contains(QString::fromUtf8("Неверный регистрационный номер"))) << err.Text().toStdString();
      }
      EXPECT_EQ(int(db.T("Dbf_Organiz").VisibleCount()), before);
    }
  }
}
