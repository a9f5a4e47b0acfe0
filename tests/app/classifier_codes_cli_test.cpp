// kvaris-cli refuses codes that their classifiers do not hold, or that are
// not in force in the year or on the period's dates, as the card does; and
// check names the persons already holding one, with the field.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/dbf/dbf_table.h"
#include "support/classifier_rows.h"
#include "support/cli_runner.h"
#include "support/qt_printers.h"

namespace {
// Decodes a UTF-8 literal into a QString.
QString U(const char* s) { return QString::fromUtf8(s); }

// Each test starts from a base with person 1 added through the CLI for mode 5 and 2010. Both
// classifiers get four codes: НР and РКС valid from 2002 to 2020, УДЛ marked deleted, and СТР
// valid only in 2002.
class ClassifierCodesCli : public TCliBaseTest {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenTestBase());
    const TCliResult r = Run({"person", "add", "--mode", "5", "--year", "2010", "--set", U("FAM=ИВАНОВ"), "--set",
                              U("NAME1=ИВАН"), "--set", "PFNUM=11223344595", "--set", "F_INDEX=170000", "--set",
                              U("F_CITY=ТВЕРЬ"), "--set", U("F_STREET=ЛЕНИНА")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const char* file : {"CLCateg.DBF", "CLTerr.dbf"}) {
      Dbf::TDbfTable t;
      t.Open(CodesFile(file));
      auto add = [&t](const char* code, QDate from, QDate to, bool deleted) {
        AddClassifierRow(t, U(code), from, to, deleted);
      };
      add("НР", QDate(2002, 1, 1), QDate(2020, 12, 31), false);
      add("РКС", QDate(2002, 1, 1), QDate(2020, 12, 31), false);
      add("УДЛ", QDate(2002, 1, 1), QDate(2020, 12, 31), true);
      add("СТР", QDate(2002, 1, 1), QDate(2002, 12, 31), false);
    }
  }
  // Finds the file in Codes whatever the case of its name, and falls back to the name as given
  // when nothing matches.
  QString CodesFile(const char* name) const {
    const QDir codes(QDir(base).filePath("Codes"));
    for (const QString& f : codes.entryList(QDir::Files))
      if (f.compare(QString::fromLatin1(name), Qt::CaseInsensitive) == 0) return codes.filePath(f);
    return codes.filePath(QString::fromLatin1(name));
  }
  // Reads person 1's 2010 data as JSON and returns the category of the first dues row, or an empty
  // string when there are no dues.
  QString StoredCategory() {
    const TCliResult r = Run({"--json", "person", "show", "1", "--year", "2010"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray dues = QJsonDocument::fromJson(r.out.toUtf8()).object()["dues"].toArray();
    return dues.isEmpty() ? QString() : dues[0].toObject()["CATCODE"].toString();
  }
};

}  // namespace

TEST_F(ClassifierCodesCli, CodesOutOfTheClassifierAreRefusedNamingTheField) {
  struct TStep {
    const char* name;
    QStringList args;
    int exitCode;
    const char* message;  // a line of stderr
  };
  // The steps run in order on one person. The first stores НР, and every later step must leave it
  // in place.
  const TStep steps[] = {
      {"a category in force", {"dues", "set", "1", "--set", U("CATCODE=НР")}, 0, nullptr},
      {"no such category",
       {"dues", "set", "1", "--set", "CATCODE=QQQ"},
       1,
       "Поле \"Категория застрахованного лица\": код QQQ отсутствует в справочнике"},
      {"a deleted category",
       {"dues", "set", "1", "--set", U("CATCODE=УДЛ")},
       1,
       "Поле \"Категория застрахованного лица\": код УДЛ отсутствует в справочнике"},
      {"a category of 2002",
       {"dues", "set", "1", "--set", U("CATCODE=СТР")},
       1,
       "Поле \"Категория застрахованного лица\": код СТР не действует в отчетном периоде 2010 г."},
      {"a territorial code that is not there",
       {"--yes", "stage", "add", "1", "--set", "TER_COND=QQQ"},
       1,
       "Поле \"Территориальные условия\": код QQQ отсутствует в справочнике"},
      {"a territorial code of 2002",
       {"--yes", "stage", "add", "1", "--set", U("TER_COND=СТР")},
       1,
       "Поле \"Территориальные условия\": код СТР не действует в периоде 01.01.2010 - 31.12.2010"},
      {"a territorial code in force", {"--yes", "stage", "add", "1", "--set", U("TER_COND=РКС")}, 0, nullptr},
  };
  for (const TStep& s : steps) {
    // Every step runs for 2010, so category codes are judged against that year. The stage's
    // territorial codes are judged against its period dates.
    const TCliResult r = Run(s.args + QStringList{"--year", "2010"});
    EXPECT_EQ(r.exitCode, s.exitCode) << s.name << ": " << r.err.toStdString();
    if (s.message) {
      EXPECT_TRUE(r.err.contains(U(s.message))) << s.name << ": " << r.err.toStdString();
    }
    EXPECT_EQ(StoredCategory(), U("НР")) << s.name << ": a refused code is never stored";
  }
}

TEST_F(ClassifierCodesCli, CheckListsPersonsHoldingACodeNoLongerThere) {
  ASSERT_EQ(Run({"dues", "set", "1", "--set", U("CATCODE=НР"), "--set", "INSURPART=100", "--year", "2010"}).exitCode, 0);
  ASSERT_EQ(Run({"--yes", "stage", "add", "1", "--year", "2010"}).exitCode, 0);
  // Runs a mode 5 check for 2010 and returns the first mode object, which is the only one because
  // the mode is given.
  auto check = [this] {
    const TCliResult r = Run({"--json", "check", "--mode", "5", "--year", "2010", "--list"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out.toUtf8()).object()["modes"].toArray()[0].toObject();
  };
  QJsonObject m = check();
  EXPECT_EQ(m["complete"].toInt(), 1);
  EXPECT_EQ(m["incomplete"].toInt(), 0);

  {  // НР is deleted from the classifier.
    // The table object lives only inside this block, so the deletion is done before the next check
    // opens the classifier.
    Dbf::TDbfTable t;
    t.Open(CodesFile("CLCateg.DBF"));
    ASSERT_TRUE(t.Locate("ST_CODE", U("НР")));
    t.Delete();
  }
  // The stored НР no longer exists in the classifier, so the person becomes incomplete. The fault
  // text names both the field and the code.
  m = check();
  EXPECT_EQ(m["complete"].toInt(), 0);
  ASSERT_EQ(m["incomplete"].toInt(), 1);
  const QJsonObject p = m["incompletePersons"].toArray()[0].toObject();
  EXPECT_EQ(p["pfNum"].toString(), "11223344595");
  EXPECT_EQ(p["codeFaults"].toArray(),
            QJsonArray{U("Поле \"Категория застрахованного лица\": код НР отсутствует в справочнике")});
  const TCliResult text = Run({"check", "--mode", "5", "--year", "2010", "--list"});
  EXPECT_TRUE(text.out.contains(U("код НР отсутствует в справочнике"))) << text.out.toStdString();
}
