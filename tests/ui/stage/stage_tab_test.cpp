// The work-period tab and its entry window, driven by their controls: a
// main period on the proposed interval, the rest of the year proposed
// next, an additional line under it, a refused entry, an overlap refused
// by the person's save, and the save once it is mended.
#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "dues/stage_editor.h"
#include "dues/stage_store.h"
#include "person/card_parts.h"
#include "person/person_card.h"
#include "stage/stage_totals.h"
#include "storage/data_box.h"
#include "support/temp_database.h"
#include "ui/stage/stage_calc_panel.h"
#include "ui/stage/stage_tab.h"
#include "ui/ui_test_support.h"

namespace {

// Types a text into a field of the entry window and leaves it with Enter.
void Type(QWidget* dialog, const char* name, const QString& text) {
  auto* e = Find<QLineEdit>(dialog, QString::fromLatin1(name));
  ASSERT_NE(e, nullptr) << name;
  ASSERT_TRUE(e->isEnabled()) << name;
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  e->setCursorPosition(0);
  // QTest types Latin keys only; Cyrillic codes go in as typed text.
  bool latin = true;
  for (QChar c : text) latin = latin && c.unicode() < 128;
  if (latin)
    QTest::keyClicks(e, text);
  else
    e->insert(text);
  QTest::keyClick(e, Qt::Key_Return);
}

// Clicks "Сохранить"; a window that stays open fails the test with its
// messages and is cancelled, so that the test does not hang.
void Save(QWidget* d) {
  QTest::mouseClick(Find<QPushButton>(d, "BB_Save"), Qt::LeftButton);
  if (d->isVisible()) {
    ADD_FAILURE() << "not saved: " << Find<QTextEdit>(d, "RE_Error")->toPlainText().toStdString();
    QTest::mouseClick(Find<QPushButton>(d, "BB_Cancel"), Qt::LeftButton);
  }
}

QString Text(QWidget* dialog, const char* name) { return Find<QLineEdit>(dialog, QString::fromLatin1(name))->text(); }

class StageTabTest : public ::testing::Test {
protected:
  void SetUp() override {
    db.Box().SetWorkMode(5);
    db.Box().SetReportYear(2005);
    db.Box().Cfg().CheckCross = 2;
    person = db.AddPersons(1).front();
    TDbTable& p = db.T("Dbf_PersInfo");
    ASSERT_TRUE(p.Locate("UNIQNUM", QVariant(person)));
    p.Edit();
    p.SetString("PFNUM", "11223344595");
    p.SetString("FAM", QStringLiteral("ИВАНОВ"));
    p.SetString("NAME1", QStringLiteral("ИВАН"));
    p.SetString("NAME2", QStringLiteral("ИВАНОВИЧ"));
    p.Post();
    Person::AddCardParts(card, parts);
    ASSERT_TRUE(card.Edit());
    tab = std::make_unique<TStageTab>(db.Box());
    tab->SetCalcPanel(&panel);
    tab->Bind(person, 2005, 5);
    tab->resize(900, 300);
    tab->show();
  }

  QTableView* Grid() { return Find<QTableView>(tab.get(), "DBG_Stage"); }
  QAction* Action(const char* name) { return Find<QAction>(tab.get(), QString::fromLatin1(name)); }
  void SelectRow(int row) { Grid()->selectRow(row); }

  TTempDatabase db;
  qint64 person = 0;
  Person::TPersonCard card{db.Box()};
  std::vector<std::unique_ptr<Person::TCardPart>> parts;
  TStageCalcPanel panel;
  std::unique_ptr<TStageTab> tab;
};

TEST_F(StageTabTest, AddProposeAddUnderRefuseOverlapAndSave) {
  // 1. A main period: the whole year is proposed; the first half is taken.
  QString proposedBegin, proposedEnd;
  OnNextModal([&](QWidget* d) {
    proposedBegin = Text(d, "DE_PER_BEGIN");
    proposedEnd = Text(d, "DE_PER_END");
    Type(d, "DE_PER_END", "30062005");
    Type(d, "LE_TER_COND", QStringLiteral("РКС"));
    Save(d);
  });
  Action("MI_InsStage")->trigger();
  EXPECT_EQ(proposedBegin, "01.01.2005");
  EXPECT_EQ(proposedEnd, "31.12.2005");
  ASSERT_EQ(Grid()->model()->rowCount(), 1);

  // 2. The next main period is proposed the free rest of the year.
  OnNextModal([&](QWidget* d) {
    proposedBegin = Text(d, "DE_PER_BEGIN");
    proposedEnd = Text(d, "DE_PER_END");
    Save(d);
  });
  Action("MI_InsStage")->trigger();
  EXPECT_EQ(proposedBegin, "01.07.2005");
  EXPECT_EQ(proposedEnd, "31.12.2005");
  ASSERT_EQ(Grid()->model()->rowCount(), 2);

  // 3. An additional line under the first (northern) period.
  SelectRow(0);
  OnNextModal([&](QWidget* d) {
    EXPECT_EQ(Text(d, "DE_PER_BEGIN"), "01.01.2005");
    Type(d, "LE_SPEC_COND", "27-3");
    Save(d);
  });
  Action("MI_InsPrivStg")->trigger();
  ASSERT_EQ(Grid()->model()->rowCount(), 3);
  EXPECT_EQ(db.Box().MemStage().Row(1).stageType, 1);
  EXPECT_EQ(db.Box().MemStage().Row(1).specCond, "27-3");

  // 4. The second period moved back by a day: an end before the begin is
  // refused in the window, which stays open; the overlap itself is the
  // person's save's to refuse.
  SelectRow(2);
  QString refusal;
  bool stayedOpen = false;
  OnNextModal([&](QWidget* d) {
    Type(d, "DE_PER_BEGIN", "30062005");
    Type(d, "DE_PER_END", "01012005");
    refusal = Find<QTextEdit>(d, "RE_Error")->toPlainText();
    QTest::mouseClick(Find<QPushButton>(d, "BB_Save"), Qt::LeftButton);
    stayedOpen = d->isVisible();
    Type(d, "DE_PER_END", "31122005");
    Save(d);
  });
  QTest::mouseClick(Find<QPushButton>(tab.get(), "BB2_EditStage"), Qt::LeftButton);
  EXPECT_TRUE(refusal.contains(QStringLiteral("Ошибка:  Неправильно введен период !"))) << refusal.toStdString();
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(db.Io().Texts("error").contains(StageFormRules::kSaveRefused));
  EXPECT_EQ(db.Box().MemStage().Row(2).perBegin, 20050630);

  db.Io().messages.clear();
  EXPECT_FALSE(card.Save());
  EXPECT_EQ(db.Io().Texts("error"), QStringList{TStageEditor::kOverlap});
  EXPECT_TRUE(StageStore::Load(db.Box(), person, 2005, 5).empty());

  // 5. Mended, the person is saved with both periods and the line.
  SelectRow(2);
  OnNextModal([&](QWidget* d) {
    Type(d, "DE_PER_BEGIN", "01072005");
    Save(d);
  });
  QTest::mouseClick(Find<QPushButton>(tab.get(), "BB2_EditStage"), Qt::LeftButton);
  EXPECT_TRUE(card.Save()) << card.Outcome().message.toStdString();
  const auto stored = StageStore::Load(db.Box(), person, 2005, 5);
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[2].perBegin, 20050701);

  // The totals tab shows what the core computes for the same periods.
  tab->Bind(person, 2005, 5);
  const TStageTotals t = StageStore::Totals(db.Box(), person, 2005, 5);
  EXPECT_EQ(Find<QLineEdit>(&panel, "IE8_TotalStageY")->text(), QString::number(StageCalc::Years(t.total)));
  EXPECT_EQ(Find<QLineEdit>(&panel, "IE8_TotalStageM")->text(), QString::number(StageCalc::Months(t.total)));
  EXPECT_EQ(t.total, 10000);

  if (!qEnvironmentVariableIsEmpty("KVARIS_SCREENSHOTS")) {
    const QString dir = qEnvironmentVariable("KVARIS_SCREENSHOTS");
    tab->grab().save(dir + "/stage_tab.png");
    panel.resize(900, 260);
    panel.grab().save(dir + "/stage_calc.png");
    SelectRow(0);
    OnNextModal([&](QWidget* d) {
      d->grab().save(dir + "/form_stage.png");
      QTest::mouseClick(Find<QPushButton>(d, "BB_Cancel"), Qt::LeftButton);
    });
    QTest::mouseClick(Find<QPushButton>(tab.get(), "BB2_EditStage"), Qt::LeftButton);
  }
}

TEST_F(StageTabTest, CancelKeepsThePeriodAndDeleteStrikesItOut) {
  OnNextModal([&](QWidget* d) { Save(d); });
  Action("MI_InsStage")->trigger();
  ASSERT_EQ(Grid()->model()->rowCount(), 1);
  const TStageRow before = db.Box().MemStage().Row(0);
  SelectRow(0);
  OnNextModal([&](QWidget* d) {
    Type(d, "DE_PER_END", "31032005");
    QTest::mouseClick(Find<QPushButton>(d, "BB_Cancel"), Qt::LeftButton);
  });
  QTest::mouseClick(Find<QPushButton>(tab.get(), "BB2_EditStage"), Qt::LeftButton);
  EXPECT_EQ(db.Box().MemStage().Row(0), before);

  db.Io().answers = {true};
  SelectRow(0);
  QTest::mouseClick(Find<QPushButton>(tab.get(), "BB2_DelStage"), Qt::LeftButton);
  EXPECT_TRUE(db.Box().MemStage().Row(0).deleted);
  EXPECT_TRUE(Grid()->model()->index(0, 0).data(Qt::FontRole).value<QFont>().strikeOut());
}

}  // namespace
