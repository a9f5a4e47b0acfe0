// The import and export windows driven offscreen by control name.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/text.h"
#include "storage/data_box.h"
#include "storage/db_table.h"
#include "support/temp_database.h"
#include "ui/import/dbf_import_form.h"
#include "ui/import/import_forms.h"
#include "ui/import/pat_edit_form.h"
#include "ui/main/main_form.h"
#include "ui/ui_test_support.h"

namespace {

// Saves a picture of the widget only when KVARIS_SHOTS names a folder; with the variable unset or
// empty it does nothing, so runs without it leave no files.
void Shot(QWidget* w, const QString& name) {
  const QString dir = qEnvironmentVariable("KVARIS_SHOTS");
  if (!dir.isEmpty()) w->grab().save(dir + "/" + name + ".png");
}

// Looks only at column 0 and skips rows with no item there; returns the first row whose text
// matches exactly, or -1 when none does.
int RowOf(QTableWidget* t, const QString& text) {
  for (int i = 0; i < t->rowCount(); ++i)
    if (t->item(i, 0) && t->item(i, 0)->text() == text) return i;
  return -1;
}

// Returns the first item whose text matches exactly, or -1; callers that index with the result
// without checking rely on the caption being present.
int RowOf(QListWidget* l, const QString& text) {
  for (int i = 0; i < l->count(); ++i)
    if (l->item(i)->text() == text) return i;
  return -1;
}

class ImportForms : public ::testing::Test {
protected:
  TTempDatabase db{2};
  // Output, template and foreign table files all go here and are removed with the fixture.
  QTemporaryDir dir;
};

TEST_F(ImportForms, TheTemplateEditorComposesSavesAndExports) {
  // The folder is passed with a trailing slash, and the output name is given apart from it; the
  // form writes out.txt into that folder when run.
  TPatEditForm form(db.Box(), dir.path() + "/", "out.txt", QString(), false);
  form.show();
  // In this mode the run button carries the export caption.
  EXPECT_EQ(Find<QPushButton>(&form, "BB_Run")->text(), QStringLiteral("Выгрузить"));
  auto* fields = Find<QTableWidget>(&form, "DBG_Fields");
  auto* rows = Find<QTableWidget>(&form, "DBG_Template");
  // Delimited: the field number counts.
  QTest::mouseClick(Find<QCheckBox>(&form, "CB_Delimited"), Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(Find<QCheckBox>(&form, "CB_Delimited")->isChecked());
  // An ASSERT inside the lambda returns only from the lambda, so a missing caption fails the test
  // but the following steps still run.
  auto add = [&](const QString& caption, const QString& no) {
    const int r = RowOf(fields, caption);
    ASSERT_GE(r, 0) << caption.toStdString();
    fields->selectRow(r);
    auto* ed = Find<QLineEdit>(&form, "SE_FieldNo");
    ed->setText(no);
    QTest::mouseClick(Find<QPushButton>(&form, "BB_Add"), Qt::LeftButton);
  };
  // Surname is given field number 1 and the insurance number 0; the template then lists the
  // insurance number first, so rows follow the field number rather than the order of adding.
  add(QStringLiteral("Персон.данные:Фамилия"), "1");
  add(QStringLiteral("Персон.данные:Страховой номер"), "0");
  // The type box shows the type of the field just added.
  EXPECT_EQ(Find<QLineEdit>(&form, "ED_FieldType")->text(), QStringLiteral("Строка"));
  ASSERT_EQ(rows->rowCount(), 2);
  EXPECT_EQ(rows->item(0, 0)->text(), QStringLiteral("PersInfo.PFNUM"));
  // The same field twice is refused.
  add(QStringLiteral("Персон.данные:Фамилия"), "5");
  // The refusal is reported through the database's user-io, whose recorded error texts the test
  // reads.
  EXPECT_EQ(db.Io().Texts("error").last(), QStringLiteral("Поле с таким именем уже есть в списке"));
  // setText does not emit textEdited, so the signal is sent by hand to make the form react as it
  // would to typing.
  Find<QLineEdit>(&form, "ED_FldSep")->setText(";");
  emit Find<QLineEdit>(&form, "ED_FldSep")->textEdited(";");
  Shot(&form, "pat_edit_form");

  // SaveTemplate reports success; the window title then carries the template's path.
  ASSERT_TRUE(form.SaveTemplate(dir.filePath("t.tpl")));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Редактор шаблона импорта/экспорта - ") + dir.filePath("t.tpl"));
  // Run writes out.txt in the chosen folder and accepts the dialog.
  QTest::mouseClick(Find<QPushButton>(&form, "BB_Run"), Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  QFile out(dir.filePath("out.txt"));
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  // The export is written in code page 1251, so it is decoded the same way before checking.
  const QString text = Text::Decode(out.readAll(), Text::TCodePage::Cp1251);
  // Field 0 (insurance number) then field 1 (surname), each quoted, joined by the ";" set above,
  // with CRLF line ends.
  EXPECT_TRUE(text.contains(QStringLiteral("\"000-000-000 01\";\"ФАМИЛИЯ1\"\r\n"))) << text.toStdString();
}

TEST_F(ImportForms, TheImportDialogAsksForAFileExceptForPacks) {
  TImportForm form(db.Box());
  form.show();
  auto* run = Find<QPushButton>(&form, "BB_Run");
  // With no file name the run button stays off.
  EXPECT_FALSE(run->isEnabled());
  // The name may come quoted; any non-empty text enables the button.
  Find<QLineEdit>(&form, "ED_FileName")->setText("\"C:\\Data\\list.dbf\"");
  EXPECT_TRUE(run->isEnabled());
  Find<QLineEdit>(&form, "ED_FileName")->clear();
  // Choosing packs enables run even with an empty name and disables the file field.
  Find<QRadioButton>(&form, "RB_Packs")->setChecked(true);
  EXPECT_TRUE(run->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>(&form, "ED_FileName")->isEnabled());
  Shot(&form, "import_form");
  bool loaded = false;
  // Replacing loadPacks lets the test see that run goes to pack loading instead of doing it.
  form.loadPacks = [&] { loaded = true; };
  QTest::mouseClick(run, Qt::LeftButton);
  EXPECT_TRUE(loaded);

  TExportForm exp(db.Box());
  EXPECT_TRUE(Find<QRadioButton>(&exp, "RB_Text")->isChecked());
  Shot(&exp, "export_form");
  // The split is at the last backslash, which stays with the folder: "C:\Data\list.txt" gives
  // "C:\Data\" and "list.txt".
  EXPECT_EQ(SplitFileName("C:\\Data\\list.txt"), std::make_pair(QString("C:\\Data\\"), QString("list.txt")));
}

TEST_F(ImportForms, TheBindingsWindowDrawsBindingsAndImports) {
  // A foreign table of two fields: an insurance number and a full name.
  Dbf::TDbfTable::Create(dir.filePath("Spisok1.dbf"),
                         {Dbf::TFieldDef::C("SNILS", 14), Dbf::TFieldDef::C("FIO", 60)});
  {
    // The inner block closes the table before the form opens the same file.
    Dbf::TDbfTable t;
    t.Open(dir.filePath("Spisok1.dbf"));
    t.Append();
    t.SetString("SNILS", "123-456-789 64");
    t.SetString("FIO", QStringLiteral("СИДОРОВ СИДОР СИДОРОВИЧ"));
    t.Post();
  }
  // The folder again ends with a slash and the table is named apart from it.
  TDbfImportForm form(db.Box(), dir.path() + "/", "Spisok1.dbf", true);
  form.show();
  auto* src = Find<QListWidget>(&form, "LB_Source");
  auto* dst = Find<QListWidget>(&form, "LB_Dest");
  // Source items read "table::field"; destination items carry the captions shown, asterisks
  // included.
  src->setCurrentRow(RowOf(src, "Spisok1::SNILS"));
  dst->setCurrentRow(RowOf(dst, QStringLiteral("Персональные данные::Страховой номер*")));
  QTest::mouseClick(Find<QPushButton>(&form, "BB_Add"), Qt::LeftButton);
  auto* bindings = Find<QListWidget>(&form, "LB_Bindings");
  ASSERT_EQ(bindings->count(), 1);
  // A one-to-one binding reads "source ====> destination".
  EXPECT_EQ(bindings->item(0)->text(), QStringLiteral("Spisok1::SNILS ====> Персональные данные::Страховой номер*"));
  // One to many: surname, name, patronymic from the full name.
  Find<QTabWidget>(&form, "PC_Kind")->setCurrentIndex(1);
  // Each ticked field adds one entry to LB_Order, so three ticks give three entries.
  auto* split = Find<QListWidget>(&form, "LB_Split");
  for (const char* f : {"Персональные данные::Фамилия**", "Персональные данные::Имя**", "Персональные данные::Отчество**"})
    split->item(RowOf(split, QString::fromUtf8(f)))->setCheckState(Qt::Checked);
  EXPECT_EQ(Find<QListWidget>(&form, "LB_Order")->count(), 3);
  // A space separates the parts of the full name when it is split.
  Find<QLineEdit>(&form, "ED_SplitSep")->setText(" ");
  src->setCurrentRow(RowOf(src, "Spisok1::FIO"));
  QTest::mouseClick(Find<QPushButton>(&form, "BB_Add"), Qt::LeftButton);
  ASSERT_EQ(bindings->count(), 2);
  // A split binding lists the destination fields by short name, comma-joined, in LB_Order's order.
  EXPECT_EQ(bindings->item(1)->text(), QStringLiteral("Spisok1::FIO ====> Фамилия,Имя,Отчество"));
  Shot(&form, "dbf_import_form");
  // Nothing chosen on either side.
  QTest::mouseClick(Find<QPushButton>(&form, "BB_Add"), Qt::LeftButton);
  // The error text is read back from the user-io's recorded errors.
  EXPECT_EQ(db.Io().Texts("error").last(), QStringLiteral("Поля из обоих списков должны быть выбраны!"));

  form.SaveBindings(dir.filePath("b.txt"));
  EXPECT_EQ(db.Io().Texts("info").last(), QStringLiteral("Сохранено."));
  // The queued answer is used by the next question the run asks.
  db.Io().answers.push_back(false);
  QTest::mouseClick(Find<QPushButton>(&form, "BB_Run"), Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(db.Io().Texts("info").last(), QStringLiteral("Операция завершена"));
  // A second view is opened so the check does not move the form's own cursor.
  auto pers = db.Box().OpenSecondView("Dbf_PersInfo");
  pers->SetTag("PFNum");
  // "123-456-789 64" is found as "12345678964": the import stores the number without dashes and
  // spaces.
  ASSERT_TRUE(pers->Seek(QStringLiteral("12345678964")));
  // Splitting "СИДОРОВ СИДОР СИДОРОВИЧ" by spaces puts the third word into NAME2.
  EXPECT_EQ(pers->GetString("NAME2"), QStringLiteral("СИДОРОВИЧ"));
}

TEST_F(ImportForms, TheMainWindowOffersImportAndExport) {
  TMainForm main(db.Box(), db.Io());
  main.FirstRun();
  // The commands are added after FirstRun; both menu items must then exist and be enabled.
  RegisterImportCommands(main, db.Box());
  for (const char* name : {"MM_Import", "MM_Export"}) {
    QAction* item = Find<QAction>(&main, name);
    ASSERT_NE(item, nullptr) << name;
    EXPECT_TRUE(item->isEnabled()) << name;
  }
  // Cancelling the window lets trigger() return once the object name shows the import form opened.
  OnNextModal([](QWidget* w) {
    EXPECT_EQ(w->objectName(), QStringLiteral("TImportForm"));
    QTest::mouseClick(Find<QPushButton>(w, "BB_Cancel"), Qt::LeftButton);
  });
  Find<QAction>(&main, "MM_Import")->trigger();
}

}  // namespace
