// The classifier editor's rules over a small database: the fields it
// offers, adding and editing, and deleting rows other rows refer to.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "codes/clock.h"
#include "storage/data_box.h"
#include "support/qt_printers.h"
#include "support/temp_database.h"
#include "workspace/classifier_editor.h"

namespace {

using namespace Workspace;

// Fixture over a temporary database made with 3 persons (a later test counts three Dbf_PersInfo
// rows). Members initialise in declaration order, so the clock is pinned to 15.06.2010 before the
// database is built.
class ClassifierEditorTest : public ::testing::Test {
protected:
  ClassifierEditorTest() : pin_(QDate(2010, 6, 15)), db_(3) {}
  TDataBox& box() { return db_.Box(); }
  // Counts rows by walking a separate second view of the object from First to Eof. An empty object
  // gives 0.
  int Count(const QString& object) {
    auto v = box().OpenSecondView(object);
    int n = 0;
    for (v->First(); !v->Eof(); v->Next()) ++n;
    return n;
  }
  TClockPin pin_;
  TTempDatabase db_;
};

// Each case lists one table's fields in the order ClassifierFields offers them, with their kinds.
// The loop also requires every field to carry a non-empty label.
TEST_F(ClassifierEditorTest, FieldsOfferedWithTheirLabelsAndKinds) {
  struct TCase {
    const char* table;
    QStringList names;
    QList<int> kinds;
  };
  const std::vector<TCase> cases = {
      {"Dbf_CLCateg", {"D_BEGIN", "D_END", "ST_CODE", "Name", "DESCRIPT"},
       {TClassifierField::kDate, TClassifierField::kDate, TClassifierField::kEdit, TClassifierField::kEdit,
        TClassifierField::kMemo}},
      {"Dbf_CLCntr", {"CODE", "COUNTRY"}, {TClassifierField::kEdit, TClassifierField::kEdit}},
      {"Dbf_PayCharges", {"PayNum", "PayDate", "MakeDate", "TotalSum"},
       {TClassifierField::kEdit, TClassifierField::kDate, TClassifierField::kDate, TClassifierField::kEdit}},
  };
  for (const TCase& c : cases) {
    QStringList names;
    QList<int> kinds;
    for (const TClassifierField& f : ClassifierFields(c.table)) {
      names << f.name;
      kinds << f.kind;
      EXPECT_FALSE(f.label.isEmpty()) << c.table;
    }
    EXPECT_EQ(names, c.names) << c.table;
    EXPECT_EQ(kinds, c.kinds) << c.table;
  }
  // Spot checks on the categories table: the label of D_BEGIN, DESCRIPT (index 4) offered but not
  // editable, and ST_CODE (index 2) four characters wide.
  const QList<TClassifierField> categ = ClassifierFields("Dbf_CLCateg");
  EXPECT_EQ(categ[0].label, "Срок действия с");
  EXPECT_FALSE(categ[4].editable);  // descriptions are shown, not edited
  EXPECT_EQ(categ[2].width, 4);
  // The organisation's own folder is never offered; the legal form is a look-up.
  const QList<TClassifierField> org = ClassifierFields("Dbf_Organiz");
  // WDIR must not appear anywhere in the organisation's fields. Index 10 is ORGFORM, a look-up
  // into Dbf_CLOrgForm.
  for (const TClassifierField& f : org) EXPECT_NE(f.name, "WDIR");
  EXPECT_EQ(org[10].name, "ORGFORM");
  EXPECT_EQ(org[10].kind, TClassifierField::kLookup);
  EXPECT_EQ(org[10].lookupTable, "Dbf_CLOrgForm");
  // Every table of the menu exists and has fields to offer.
  for (const TClassifierTable& t : ClassifierTables()) EXPECT_FALSE(ClassifierFields(t.objectName).isEmpty()) << t.caption.toStdString();
  // The caption comes from the same table list as the menu.
  EXPECT_EQ(ClassifierCaption("Dbf_Organiz"), "Предприятия");
}

// Countries are edited in place (ThroughDialog is false), so Add only changes the state and the
// test fills the row through Table().
TEST_F(ClassifierEditorTest, AddEditSaveAndCancelChangeTheState) {
  TClassifierEditor ed(box(), "Dbf_CLCntr");
  EXPECT_FALSE(ed.ThroughDialog());
  ASSERT_TRUE(ed.Add());
  EXPECT_EQ(ed.State(), TClassifierEditor::kAdding);
  EXPECT_EQ(ed.ModeText(), "Добавление записи");
  // A second Add while the state is kAdding returns false and changes nothing.
  EXPECT_FALSE(ed.Add());  // ignored while a row is being changed
  ed.Table().SetNumber("CODE", 643);
  ed.Table().SetString("COUNTRY", "РОССИЯ");
  // Save posts the row and returns the editor to kViewing. CountryName(643) reading it back shows
  // that the row reached the data box.
  ASSERT_TRUE(ed.Save());
  EXPECT_EQ(ed.State(), TClassifierEditor::kViewing);
  EXPECT_EQ(box().CountryName(643), "РОССИЯ");

  ASSERT_TRUE(ed.Table().Locate("CODE", 643));
  // Edit works on the row Locate moved to. CancelChange drops ДРУГАЯ, so the stored name stays
  // РОССИЯ.
  ASSERT_TRUE(ed.Edit());
  EXPECT_EQ(ed.ModeText(), "Редактирование");
  ed.Table().SetString("COUNTRY", "ДРУГАЯ");
  ed.CancelChange();
  EXPECT_EQ(box().CountryName(643), "РОССИЯ");

  // Closing with a change asks; Cancel keeps the window, No drops the change.
  ASSERT_TRUE(ed.Edit());
  ed.Table().SetString("COUNTRY", "ДРУГАЯ");
  // Close passes its question to the callback and acts on the answer. kCancel makes Close return
  // false and leaves the editor in kEditing.
  EXPECT_FALSE(ed.Close([](const QString&) { return TClassifierEditor::kCancel; }));
  EXPECT_EQ(ed.State(), TClassifierEditor::kEditing);
  QString asked;
  // kNo makes Close return true without writing the change. The callback captures the question so
  // its text can be checked.
  EXPECT_TRUE(ed.Close([&](const QString& q) {
    asked = q;
    return TClassifierEditor::kNo;
  }));
  EXPECT_EQ(asked, "Сохранить изменения ?");
  EXPECT_EQ(box().CountryName(643), "РОССИЯ");
}

TEST_F(ClassifierEditorTest, DeletingAsksAndTheFilterComesBackAfterwards) {
  // The categories table starts out filtered. Two rows are appended with only ST_CODE set, so they
  // have no validity dates.
  TDbTable& cat = db_.T("Dbf_CLCateg");
  ASSERT_TRUE(cat.Filtered());
  for (const char* code : {"НР", "ВЖНР"}) {
    cat.Append();
    cat.SetString("ST_CODE", code);
    cat.Post();
  }
  {
    // While the editor exists the filter is lifted, so the undated rows can be located.
    TClassifierEditor ed(box(), "Dbf_CLCateg");
    EXPECT_FALSE(cat.Filtered());  // rows without a validity period are shown too
    ASSERT_TRUE(ed.Table().Locate("ST_CODE", "НР"));
    // Io().answers supplies the yes/no replies in order. The first No makes Delete return false
    // and keeps the row; the later Yes deletes it. Both attempts ask the same question.
    db_.Io().answers = {false};
    EXPECT_FALSE(ed.Delete());
    db_.Io().answers = {true};
    EXPECT_TRUE(ed.Delete());
    EXPECT_EQ(db_.Io().Texts("ask"), (QStringList{"Вы действительно хотите удалить данную запись ?",
                                                  "Вы действительно хотите удалить данную запись ?"}));
    EXPECT_TRUE(db_.Io().Texts("status").contains("Удаление записи"));
  }
  // Once the editor's scope ends, the filter is back and the second view counts one row.
  EXPECT_TRUE(cat.Filtered());
  EXPECT_EQ(Count("Dbf_CLCateg"), 1);
}

TEST_F(ClassifierEditorTest, PaymentOrderGoesWithTheRowsThatReferToIt) {
  TDbTable& orders = db_.T("Dbf_PayCharges");
  TDbTable& pays = db_.T("Dbf_AddPays");
  // The orders and their referring rows are inserted in bulk mode, then ScopeChildren is called.
  // The pays tag is taken afterwards so it can be compared once the editor has deleted.
  box().SetBulk(true);
  for (qint64 order : {7, 8}) {
    orders.Append();
    orders.SetNumber("UniqNum", order);
    orders.SetString("PayNum", QString::number(order));
    orders.Post();
  }
  // Three persons' rows of order 7 in two years, one row of order 8.
  const std::vector<std::tuple<qint64, int, qint64>> rows = {{1, 2009, 7}, {2, 2009, 7}, {3, 2010, 7}, {1, 2009, 8}};
  for (const auto& [person, year, order] : rows) {
    pays.Append();
    pays.SetNumber("UNIQLEV1", person);
    pays.SetNumber("InfoYear", year);
    pays.SetNumber("PayChargID", order);
    pays.Post();
  }
  box().SetBulk(false);
  box().ScopeChildren();
  const QString payTag = pays.Tag();

  TClassifierEditor ed(box(), "Dbf_PayCharges");
  // Payment orders are edited through a dialog rather than in the grid.
  EXPECT_TRUE(ed.ThroughDialog());
  ASSERT_TRUE(ed.Table().Locate("UniqNum", 7));
  // One Yes answer is enough for a payment order.
  db_.Io().answers = {true};
  ASSERT_TRUE(ed.Delete());
  // Order 7 is gone and so are all three Dbf_AddPays rows with PayChargID 7. Only order 8's row
  // remains.
  EXPECT_EQ(Count("Dbf_PayCharges"), 1);
  auto view = box().OpenSecondView("Dbf_AddPays");
  QList<qint64> left;
  for (view->First(); !view->Eof(); view->Next()) left << view->GetInt("PayChargID");
  EXPECT_EQ(left, QList<qint64>{8});
  // The tag of the pays table equals the one taken before the editor was made.
  EXPECT_EQ(pays.Tag(), payTag);  // the data module's view of the table is back
}

TEST_F(ClassifierEditorTest, NewPaymentOrderTakesItsKeyAndGoesThroughTheDialog) {
  // When a dialog is used, Add fills UniqNum before calling ed.dialog and keeps the row only when
  // the dialog returns true.
  TClassifierEditor ed(box(), "Dbf_PayCharges");
  qint64 seen = 0;
  ed.dialog = [&](TDbTable& t) {
    seen = t.GetInt("UniqNum");
    t.SetString("PayNum", "15");
    return true;
  };
  ASSERT_TRUE(ed.Add());
  // A positive key seen inside the dialog shows that the key was assigned before the dialog ran.
  EXPECT_GT(seen, 0);
  EXPECT_EQ(ed.State(), TClassifierEditor::kViewing);
  // A dialog returning false makes Add fail, and no row is kept: the count stays 1.
  ed.dialog = [](TDbTable&) { return false; };
  EXPECT_FALSE(ed.Add());
  EXPECT_EQ(Count("Dbf_PayCharges"), 1);
  qint64 next = 0;
  // Worked example: if seen is 5, the cancelled row took 6, so the next generated key is at least
  // 7.
  ASSERT_TRUE(box().DBSet().GenerateKey(TDBSet::kPayChg, next));
  EXPECT_GT(next, seen + 1);  // the cancelled row used a key as well
}

TEST_F(ClassifierEditorTest, DeletingAnotherOrganisationRemovesItsFolder) {
  TClassifierEditor ed(box(), "Dbf_Organiz");
  // The dialog supplies the second organisation's names and its folder "Org2\\". The folder is
  // then made on disk with one file in it.
  ed.dialog = [](TDbTable& t) {
    t.SetString("SHORTNAME", "ВТОРАЯ");
    t.SetString("VIEWNAME", "ВТОРАЯ (087-001-000002)");
    t.SetString("WDIR", "Org2\\");
    return true;
  };
  ASSERT_TRUE(ed.Add());
  // WDIR is stored with a backslash while the disk path uses a slash: "Org2\\" is BaseFolder() +
  // "Org2/".
  const QString folder = db_.BaseFolder() + "Org2/";
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile(folder + "PersInf.dbf").open(QIODevice::WriteOnly);
  ASSERT_TRUE(ed.Table().Locate("WDIR", "Org2\\"));
  // Deleting an organisation asks two questions. Answers {true, false} refuse at the second one,
  // so the row and the folder stay.
  db_.Io().answers = {true, false};
  EXPECT_FALSE(ed.Delete());  // the second question answered No
  EXPECT_TRUE(QDir(folder).exists());
  // With both answers Yes, the folder is removed. The last question names the SHORTNAME. The
  // current organisation's folder is untouched and there is no restart.
  db_.Io().answers = {true, true};
  ASSERT_TRUE(ed.Delete());
  EXPECT_EQ(db_.Io().Texts("ask").last(), "ВНИМАНИЕ !!!. Будет удалена база данных по ВТОРАЯ. Продолжить?");
  EXPECT_FALSE(QDir(folder).exists());
  EXPECT_TRUE(QDir(db_.OrgFolder()).exists());
  EXPECT_FALSE(ed.Restarted());
}

TEST_F(ClassifierEditorTest, DeletingTheOnlyOrganisationStartsAnEmptyDatabase) {
  // The temporary database starts with three persons in its only organisation.
  ASSERT_EQ(Count("Dbf_PersInfo"), 3);
  {
    TClassifierEditor ed(box(), "Dbf_Organiz");
    ed.Table().First();
    db_.Io().answers = {true, true};
    // Deleting the sole organisation makes the editor report Restarted.
    ASSERT_TRUE(ed.Delete());
    EXPECT_TRUE(ed.Restarted());
  }
  // The first organisation was asked for again, over an empty folder.
  EXPECT_TRUE(box().IsCreated());
  // After the editor is gone, the box has been created again: one organisation and no persons.
  EXPECT_EQ(Count("Dbf_Organiz"), 1);
  EXPECT_EQ(Count("Dbf_PersInfo"), 0);
}

TEST_F(ClassifierEditorTest, DeletingTheCurrentOrganisationMovesToTheNextOne) {
  // A second organisation is appended directly. OrgFolder() is taken while Org1 is still the
  // current one.
  TDbTable& org = db_.T("Dbf_Organiz");
  org.Append();
  org.SetString("SHORTNAME", "ВТОРАЯ");
  org.SetString("VIEWNAME", "ВТОРАЯ (087-001-000002)");
  org.SetString("WDIR", "Org2\\");
  org.Post();
  const QString first = box().OrgFolder();
  {
    TClassifierEditor ed(box(), "Dbf_Organiz");
    // Org1 is the current organisation, so deleting it moves the box to another one.
    ASSERT_TRUE(ed.Table().Locate("WDIR", "Org1\\"));
    db_.Io().answers = {true, true};
    ASSERT_TRUE(ed.Delete());
    EXPECT_FALSE(ed.Restarted());
  }
  // The box now works in Org2 and Org1's folder is gone. The person count reads Org2's data, which
  // has no persons.
  EXPECT_TRUE(box().OrgFolder().endsWith("Org2/")) << box().OrgFolder().toStdString();
  EXPECT_FALSE(QDir(first).exists());
  EXPECT_EQ(Count("Dbf_PersInfo"), 0);
}

}  // namespace
