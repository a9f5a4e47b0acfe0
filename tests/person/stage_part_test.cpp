// The work periods inside the person's save: the overlap check by the
// setting, the periods written with the person, a failed write undone,
// and Undo discarding the working copy.
#include <gtest/gtest.h>

#include "dues/stage_editor.h"
#include "dues/stage_store.h"
#include "person/card_parts.h"
#include "person/person_card.h"
#include "support/temp_database.h"

namespace {

class StagePartTest : public ::testing::Test {
protected:
  void SetUp() override {
    db.Box().SetWorkMode(5);
    db.Box().SetReportYear(2005);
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
  }
  // Two periods that share 30 June.
  void AddOverlapping() {
    TStageEditor ed(db.Box(), db.Box().MemStage(), person, 2005, 5);
    ASSERT_TRUE(ed.BeginAddMain());
    db.Box().MemStage().PendingRow().perEnd = 20050630;
    ASSERT_TRUE(ed.PostEntry());
    ASSERT_TRUE(ed.BeginAddMain());
    db.Box().MemStage().PendingRow().perBegin = 20050630;
    ASSERT_TRUE(ed.PostEntry());
  }
  size_t Stored() { return StageStore::Load(db.Box(), person, 2005, 5).size(); }

  TTempDatabase db;
  qint64 person = 0;
  Person::TPersonCard card{db.Box()};
  std::vector<std::unique_ptr<Person::TCardPart>> parts;
};

TEST_F(StagePartTest, OverlapBySetting) {
  const struct {
    int checkCross;
    bool saved;
    const char* kind;  // of the message, "" for none
  } cases[] = {{2, false, "error"}, {1, true, "warning"}, {0, true, ""}};
  for (const auto& c : cases) {
    ASSERT_TRUE(card.Edit());
    db.Box().MemStage().Clear();
    AddOverlapping();
    db.Box().Cfg().CheckCross = c.checkCross;
    db.Io().messages.clear();
    EXPECT_EQ(card.Save(), c.saved) << c.checkCross;
    const QStringList texts = QString(c.kind).isEmpty() ? QStringList() : db.Io().Texts(c.kind);
    if (QString(c.kind).isEmpty()) {
      EXPECT_FALSE(db.Io().Texts("error").contains(TStageEditor::kOverlap));
      EXPECT_FALSE(db.Io().Texts("warning").contains(TStageEditor::kOverlap));
    } else {
      EXPECT_TRUE(texts.contains(TStageEditor::kOverlap)) << c.checkCross;
    }
    if (!c.saved) {
      EXPECT_EQ(card.Outcome().focusTab, "TS_Stage");
      EXPECT_EQ(Stored(), 0u);
    }
    if (c.saved) {
      EXPECT_EQ(Stored(), 2u) << c.checkCross;
    }
    // Clear for the next case.
    ASSERT_TRUE(card.Edit());
    TMemStage& mem = db.Box().MemStage();
    for (int i = 0; i < mem.Count(); ++i) mem.MarkDeleted(i);
    ASSERT_TRUE(card.Save()) << card.Outcome().message.toStdString() << " | " << db.Io().Texts().join(" | ").toStdString();
    EXPECT_EQ(Stored(), 0u);
  }
}

TEST_F(StagePartTest, UndoDiscardsTheWorkingCopy) {
  AddOverlapping();
  card.Undo();
  EXPECT_EQ(db.Box().MemStage().Count(), 0);
  EXPECT_EQ(Stored(), 0u);
}

TEST_F(StagePartTest, AFailedWriteLeavesNoPeriod) {
  db.Box().Cfg().CheckCross = 0;
  AddOverlapping();
  // The first period is written, the second fails: the first must go again.
  int stageWrites = 0;
  card.beforeWrite = [&stageWrites](const QString& table) {
    if (table == "Dbf_Stage" && ++stageWrites == 2) throw TKvError("disk full");
  };
  EXPECT_FALSE(card.Save());
  EXPECT_EQ(stageWrites, 2);
  card.beforeWrite = nullptr;
  EXPECT_EQ(Stored(), 0u);
  // The working copy is still there for another try.
  EXPECT_EQ(db.Box().MemStage().Count(), 2);
  EXPECT_TRUE(card.Save());
  EXPECT_EQ(Stored(), 2u);
}

}  // namespace
