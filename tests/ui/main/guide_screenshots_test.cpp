// The pictures of the user guide, made from the real windows over a
// generated organisation at a fixed size, so that the guide shows what the
// program shows. Run with KVARIS_GUIDE_IMAGES=<folder> (scripts/guide_images.sh)
// to refresh docs/images; without it the pictures go to a temporary folder
// and the run still proves every window of the guide opens and paints.
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "codes/clock.h"
#include "packs/pack_forming.h"
#include "storage/data_box.h"
#include "support/temp_database.h"
#include "ui/codes/predpr_form.h"
#include "ui/main/main_form.h"
#include "ui/main/main_window_parts.h"
#include "ui/main/settings_form.h"
#include "ui/ui_test_support.h"

namespace {

// Main-window pictures are made at this fixed size so they come out the same on each run.
const QSize kWindowSize(1180, 720);

// An insurance number with its check digits.
QString InsuranceNumber(int n) {
  // Nine digits grow by 7919 per person and are zero-padded; right(9) keeps the last nine.
  const QString digits = QStringLiteral("%1").arg(112233000 + n * 7919, 9, 10, QChar('0')).right(9);
  int sum = 0;
  // Weights run from 9 down to 1.
  for (int i = 0; i < 9; ++i) sum += digits[i].digitValue() * (9 - i);
  // A sum under 100 is the check itself; otherwise sum % 101, with 100 giving 0. For n = 1,
  // 112240919 sums to 101, so the check is 00 and the number is 11224091900.
  int check = sum < 100 ? sum : (sum % 101 == 100 ? 0 : sum % 101);
  return digits + QStringLiteral("%1").arg(check, 2, 10, QChar('0'));
}

// A small organisation with names an accountant would recognise.
void FillPersons(TDataBox& box) {
  static const char* const kMen[][3] = {{"ИВАНОВ", "ИВАН", "ИВАНОВИЧ"},      {"ПЕТРОВ", "СЕРГЕЙ", "НИКОЛАЕВИЧ"},
                                        {"СИДОРОВ", "АЛЕКСЕЙ", "ПЕТРОВИЧ"},   {"КУЗНЕЦОВ", "ДМИТРИЙ", "ОЛЕГОВИЧ"},
                                        {"СМИРНОВ", "АНДРЕЙ", "ВИКТОРОВИЧ"}, {"ВАСИЛЬЕВ", "МИХАИЛ", "ЮРЬЕВИЧ"}};
  static const char* const kWomen[][3] = {{"ПОПОВА", "ЕЛЕНА", "СЕРГЕЕВНА"},   {"СОКОЛОВА", "ОЛЬГА", "ИВАНОВНА"},
                                          {"МОРОЗОВА", "ТАТЬЯНА", "ПАВЛОВНА"}, {"НОВИКОВА", "НАТАЛЬЯ", "АНДРЕЕВНА"},
                                          {"ФЕДОРОВА", "ИРИНА", "ВЛАДИМИРОВНА"}, {"ВОЛКОВА", "МАРИНА", "АЛЕКСАНДРОВНА"}};
  TDbTable& p = box.Get("Dbf_PersInfo");
  for (int i = 0; i < 12; ++i) {
    // Even i takes a man and odd i a woman, each list read at i / 2, so the 12 persons use all six
    // names of both lists.
    const bool man = i % 2 == 0;
    const char* const* name = man ? kMen[i / 2] : kWomen[i / 2];
    p.Append();
    p.SetString("FAM", QString::fromUtf8(name[0]));
    p.SetString("NAME1", QString::fromUtf8(name[1]));
    p.SetString("NAME2", QString::fromUtf8(name[2]));
    p.SetString("PFNUM", InsuranceNumber(i + 1));
    p.SetString("SEX", man ? "М" : "Ж");
    // i runs 0 to 11, so the dates go from 3 January 1958 to 25 December 1991, all valid.
    p.SetDate("BIRTHDAY", QDate(1958 + i * 3, 1 + i % 12, 3 + i * 2));
    p.SetString("CLOCKNUM", QString::number(101 + i));
    // The first five persons (i 0 to 4) are in БУХГАЛТЕРИЯ, the other seven in ЦЕХ N 1.
    p.SetString("OFFICE", i < 5 ? "БУХГАЛТЕРИЯ" : "ЦЕХ N 1");
    p.Post();
  }
}

class GuideScreenshots : public ::testing::Test {
protected:
  // pin_ is declared first and so is built before db_; the persons are filled in the body, after
  // every member exists.
  GuideScreenshots() : pin_(QDate(2010, 6, 15)) {
    const QString wanted = qEnvironmentVariable("KVARIS_GUIDE_IMAGES");
    // Without KVARIS_GUIDE_IMAGES the pictures go to scratch_, removed with the test.
    folder_ = wanted.isEmpty() ? scratch_.path() : wanted;
    QDir().mkpath(folder_);
    FillPersons(db_.Box());
    // Report templates are taken from the source tree's resources/reports folder.
    db_.Box().Cfg().TemplatePath = QStringLiteral(KVARIS_SOURCE_DIR "/resources/reports/");
  }

  void Save(QWidget* w, const QString& name) {
    const QImage image = w->grab().toImage();
    // A null image means nothing was grabbed; the ASSERT returns from Save before an empty picture
    // is written.
    ASSERT_FALSE(image.isNull()) << name.toStdString();
    EXPECT_TRUE(image.save(folder_ + "/" + name + ".png")) << name.toStdString();
  }

  // Each picture starts from the same state: window parts attached, the list built, row 2 current,
  // fixed size, shown.
  std::unique_ptr<TMainForm> MainWindow() {
    auto form = std::make_unique<TMainForm>(db_.Box(), db_.Io());
    AttachWindowParts(*form, db_.Box());
    form->FirstRun();
    form->SetCurrentRow(2);
    form->resize(kWindowSize);
    form->show();
    (void)QTest::qWaitForWindowExposed(form.get());
    return form;
  }

  TClockPin pin_;
  TTempDatabase db_;
  QTemporaryDir scratch_;
  QString folder_;
};

TEST_F(GuideScreenshots, MainWindowAndPrintPreview) {
  auto form = MainWindow();
  Save(form.get(), "main_window");

  bool previewed = false;
  OnNextModal([&](QWidget* d) {
    d->resize(1000, 720);
    // The short wait lets the preview paint before it is grabbed.
    QTest::qWait(50);
    Save(d, "print_preview");
    previewed = true;
    // Rejecting the preview lets trigger() return.
    qobject_cast<QDialog*>(d)->reject();
  });
  form->findChild<QAction*>("MM_PrintIndSv")->trigger();
  EXPECT_TRUE(previewed);
  // Any error raised while previewing is listed if the check fails.
  EXPECT_TRUE(db_.Io().Texts("error").isEmpty()) << db_.Io().Texts("error").join(" | ").toStdString();
}

TEST_F(GuideScreenshots, OrganisationCardAndSettings) {
  TDbTable& org = db_.Box().Get("Dbf_Organiz");
  org.First();
  // The first organisation record is edited and posted, so the card opens on filled fields.
  org.Edit();
  org.SetString("FULLNAME", "ОБЩЕСТВО С ОГРАНИЧЕННОЙ ОТВЕТСТВЕННОСТЬЮ \"РОМАШКА\"");
  org.SetString("SHORTNAME", "ООО \"РОМАШКА\"");
  org.SetString("KPP", "770101001");
  org.SetString("POSTHEAD", "ДИРЕКТОР");
  org.SetString("NAMEHEAD", "ПЕТРОВ П.П.");
  org.SetString("POSTOPER", "БУХГАЛТЕР");
  org.SetString("NAMEOPER", "СИДОРОВА А.А.");
  org.SetString("BUHNAME", "СИДОРОВА А.А.");
  org.SetString("OPFRNAME", "УПФР В Г. МОСКВЕ");
  org.Post();
  TPredprForm card(db_.Box(), org);
  card.show();
  (void)QTest::qWaitForWindowExposed(&card);
  Save(&card, "organisation_card");

  TSettingsForm settings(db_.Box().Cfg(), db_.Io());
  settings.show();
  (void)QTest::qWaitForWindowExposed(&settings);
  Save(&settings, "settings");
}

TEST_F(GuideScreenshots, WorkPeriodTabAndEntry) {
  auto form = MainWindow();
  auto* tabs = Find<QTabWidget>(form.get(), "PC_PFRData");
  tabs->setCurrentWidget(Find<QWidget>(form.get(), "TS_Stage"));
  QAction* add = Find<QAction>(form.get(), "MI_InsStage");
  ASSERT_NE(add, nullptr);
  bool shown = false;
  OnNextModal([&](QWidget* d) {
    QTest::qWait(50);
    Save(d, "stage_entry");
    shown = true;
    // The proposed whole year is a valid period.
    QTest::mouseClick(Find<QPushButton>(d, "BB_Save"), Qt::LeftButton);
    if (d->isVisible()) QTest::mouseClick(Find<QPushButton>(d, "BB_Cancel"), Qt::LeftButton);
  });
  add->trigger();
  EXPECT_TRUE(shown);
  // Message boxes raised by posting are answered, and their texts shown if the check fails.
  TMessageBoxAnswerer answers;
  Find<QAction>(form.get(), "MM_Post")->trigger();
  // RecordState 0 after posting means the record left edit state.
  EXPECT_EQ(form->RecordState(), 0) << answers.texts.join(" | ").toStdString();
  Save(form.get(), "stage_tab");
}

TEST_F(GuideScreenshots, PacksWindow) {
  // The list shows packs as an accountant has them after a few runs: the
  // individual information of 2010 in packs of five.
  TDbTable& pers = db_.Box().Get("Dbf_PersInfo");
  TDbTable& due = db_.Box().Get("Dbf_PersDue");
  // Each of the 12 persons gets one 2010 record.
  for (pers.First(); !pers.Eof(); pers.Next()) {
    due.Append();
    due.SetNumber("UNIQLEV1", double(pers.GetInt("UNIQNUM")));
    due.SetNumber("InfoYear", 2010);
    due.SetString("CATCODE", QStringLiteral("НР"));
    due.SetNumber("INFOTYPE", 1);
    due.SetNumber("INSURPART", 12000.5);
    due.SetNumber("ACCUMPART", 3600.15);
    due.Post();
  }
  TFormingOptions o;
  o.mode = 5;
  o.year = 2010;
  o.date = QDate(2010, 6, 15);
  // With 12 documents in packs of at most five, the run gives 5 + 5 + 2, three packs.
  o.docLimit = 5;
  o.countForms = false;
  const TFormingResult r = TPackForming(db_.Box()).Run(o);
  // On failure the run's flags, protocol and the recorded errors and questions are printed.
  ASSERT_EQ(r.packs.size(), 3) << r.nothingToDo << r.declined << r.protocol.join('\n').toStdString()
                               << db_.Io().Texts("error").join('\n').toStdString()
                               << db_.Io().Texts("ask").join('\n').toStdString();
  auto form = MainWindow();
  bool shown = false;
  // The packs window is resized, left to paint, grabbed and rejected so the trigger returns.
  OnNextModal([&](QWidget* d) {
    d->resize(1000, 640);
    QTest::qWait(50);
    Save(d, "packs_window");
    shown = true;
    qobject_cast<QDialog*>(d)->reject();
  });
  Find<QAction>(form.get(), "MM_Packs")->trigger();
  EXPECT_TRUE(shown);
}

}  // namespace
