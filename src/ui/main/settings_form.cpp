/*
 * Edits a copy of the settings record in a four-page dialog. Tables of member pointers tie check
 * boxes, folder edits and font controls to TCfgRec fields, so Load and Take walk the same tables
 * in opposite directions. The constructor wires the buttons before calling Load. accept() runs
 * Take and then the record's checks against the record as it was at construction. EditSettings
 * stores the result in the data box and reopens the database when the record asks for it.
 */
#include "ui/main/settings_form.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QToolButton>

#include "platform/error.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "storage/folder_rules.h"
#include "ui_settings_form.h"

namespace {

// 0 is unchecked, 2 is partial and any other value checked. Going back, checked gives 1, so a
// stored 5 shows as checked and is saved as 1.
Qt::CheckState Tri(int v) { return v == 0 ? Qt::Unchecked : v == 2 ? Qt::PartiallyChecked : Qt::Checked; }
int Tri(Qt::CheckState s) { return s == Qt::Unchecked ? 0 : s == Qt::PartiallyChecked ? 2 : 1; }

// The boolean settings and their check boxes.
struct TBoolSetting {
  const char* box;
  bool TCfgRec::*field;
};
// Each name has to match a check box in the form, because Load and Take use the findChild result
// directly.
const TBoolSetting kBools[] = {
    {"CB_EnterAsTab", &TCfgRec::EnterAsTab},
    {"CB_CreateTypedFolders", &TCfgRec::CreateTypedFolders},
    {"CB_CheckBeforePrint", &TCfgRec::CheckBeforePrint},
    {"CB_UseCheckPSN", &TCfgRec::UseCheckPSN},
    {"CB_CheckHighlight", &TCfgRec::CheckHighlight},
    {"CB_UseCheckXML", &TCfgRec::UseCheckXML},
    {"CB_ToUseKladr", &TCfgRec::ToUseKladr},
    {"CB_SubstByIndex", &TCfgRec::SubstByIndex},
    {"CB_AutoSubstIndex", &TCfgRec::AutoSubstIndex},
    {"CB_DiffHighlight", &TCfgRec::DiffHighlight},
    {"CB_SubstIfEmpty", &TCfgRec::SubstIfEmpty},
    {"CB_NoScopes", &TCfgRec::NoScopes},
    {"CB_MinSubst", &TCfgRec::MinSubst},
    {"CB_DisplayNamesInIndexSubst", &TCfgRec::DisplayNamesInIndexSubst},
};

// Folder settings and their edits.
struct TFolderSetting {
  const char* edit;
  QString TCfgRec::*field;
};
// The browse buttons reuse these suffixes: BB_BasePath fills ED_BasePath, and so on.
const TFolderSetting kFolderEdits[] = {
    {"ED_BasePath", &TCfgRec::BasePath},     {"ED_TemplatePath", &TCfgRec::TemplatePath},
    {"ED_CodesPath", &TCfgRec::CodesPath},   {"ED_TempPath", &TCfgRec::TempPath},
    {"ED_BackupPath", &TCfgRec::BackupPath}, {"ED_UnLoadPath", &TCfgRec::UnLoadPath},
    {"ED_KladrPath", &TCfgRec::KladrPath},
};

struct TFontSetting {
  const char* key;
  QString TCfgRec::*name;
  int TCfgRec::*delta;
};
// Each key names three widgets: CB_<key>Name, SE_<key>DeltaSize and BB_Test<key>.
const TFontSetting kFonts[] = {
    {"PrintFont", &TCfgRec::PrintFontName, &TCfgRec::PrintFontDeltaSize},
    {"MainFont", &TCfgRec::MainFontName, &TCfgRec::MainFontDeltaSize},
    {"EditFont", &TCfgRec::EditFontName, &TCfgRec::EditFontDeltaSize},
};

}  // namespace

TSettingsForm::TSettingsForm(const TCfgRec& cfg, TUserIo& io, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TSettingsForm>()), before_(cfg), cfg_(cfg), io_(io) {
  ui_->setupUi(this);
  const QList<QToolButton*> pages = {ui_->SB_General, ui_->SB_Folders, ui_->SB_Checkers, ui_->SB_Kladr};
  // A button's place in the list is its page number, matching TPage.
  for (int i = 0; i < pages.size(); ++i) connect(pages[i], &QToolButton::clicked, this, [this, i] { ShowPage(i); });
  for (const char* key : {"BasePath", "TemplatePath", "CodesPath", "TempPath", "BackupPath", "UnLoadPath", "KladrPath"})
    connect(findChild<QToolButton*>(QStringLiteral("BB_") + key), &QToolButton::clicked, this,
            [this, key] { Browse(QStringLiteral("ED_") + key, false); });
  connect(ui_->BB_CheckPSNFile, &QToolButton::clicked, this, [this] { Browse("ED_CheckPSNFile", true); });
  connect(ui_->BB_CheckXMLFile, &QToolButton::clicked, this, [this] { Browse("ED_CheckXMLFile", true); });
  for (const TFontSetting& f : kFonts) {
    const QString key = QString::fromLatin1(f.key);
    connect(findChild<QPushButton*>("BB_Test" + key), &QPushButton::clicked, this, [this, key] { TestFont(key); });
  }
  connect(ui_->BB_Ok, &QPushButton::clicked, this, &TSettingsForm::accept);
  connect(ui_->BB_Cancel, &QPushButton::clicked, this, &TSettingsForm::reject);
  Load();
  ShowPage(kGeneral);
}

TSettingsForm::~TSettingsForm() = default;

void TSettingsForm::ShowPage(int page) {
  ui_->PC_Pages->setCurrentIndex(page);
  const QList<QToolButton*> pages = {ui_->SB_General, ui_->SB_Folders, ui_->SB_Checkers, ui_->SB_Kladr};
  // A page number outside the four buttons changes only the shown page.
  if (page >= 0 && page < pages.size()) pages[page]->setChecked(true);
}

int TSettingsForm::Page() const { return ui_->PC_Pages->currentIndex(); }

void TSettingsForm::Load() {
  ui_->CB_CheckCross->setCheckState(Tri(cfg_.CheckCross));
  ui_->CB_NoEditUnLoaded->setCheckState(Tri(cfg_.NoEditUnLoaded));
  for (const TBoolSetting& b : kBools) findChild<QCheckBox*>(b.box)->setChecked(cfg_.*b.field);
  for (const TFolderSetting& f : kFolderEdits)
    findChild<QLineEdit*>(f.edit)->setText(QDir::toNativeSeparators(cfg_.*f.field));
  ui_->ED_CheckPSNFile->setText(cfg_.CheckPSNFile);
  ui_->ED_CheckXMLFile->setText(cfg_.CheckXMLFile);
  ui_->ED_CheckPSNOpt->setText(cfg_.CheckPSNOpt);
  for (const TFontSetting& f : kFonts) {
    const QString key = QString::fromLatin1(f.key);
    findChild<QFontComboBox*>("CB_" + key + "Name")->setCurrentFont(QFont(cfg_.*f.name));
    // setEditText writes the stored name into the box as is, after setCurrentFont has chosen the
    // matching font.
    findChild<QFontComboBox*>("CB_" + key + "Name")->setEditText(cfg_.*f.name);
    findChild<QSpinBox*>("SE_" + key + "DeltaSize")->setValue(cfg_.*f.delta);
  }
}

void TSettingsForm::Take() {
  cfg_.CheckCross = Tri(ui_->CB_CheckCross->checkState());
  cfg_.NoEditUnLoaded = Tri(ui_->CB_NoEditUnLoaded->checkState());
  for (const TBoolSetting& b : kBools) cfg_.*b.field = findChild<QCheckBox*>(b.box)->isChecked();
  for (const TFolderSetting& f : kFolderEdits)
    cfg_.*f.field = TFolderRules::WithSlash(findChild<QLineEdit*>(f.edit)->text());
  // Program paths and options are trimmed before they are stored.
  cfg_.CheckPSNFile = ui_->ED_CheckPSNFile->text().trimmed();
  cfg_.CheckXMLFile = ui_->ED_CheckXMLFile->text().trimmed();
  cfg_.CheckPSNOpt = ui_->ED_CheckPSNOpt->text().trimmed();
  for (const TFontSetting& f : kFonts) {
    const QString key = QString::fromLatin1(f.key);
    cfg_.*f.name = findChild<QFontComboBox*>("CB_" + key + "Name")->currentText().trimmed();
    cfg_.*f.delta = findChild<QSpinBox*>("SE_" + key + "DeltaSize")->value();
  }
}

void TSettingsForm::accept() {
  Take();
  // Both checks compare the edited copy with before_ and return warning text. An empty text means
  // there is nothing to say, and neither check keeps the dialog open.
  const QString kladr = cfg_.CheckKladrFiles(before_);
  if (!kladr.isEmpty()) {
    io_.Warning(kladr);
    ui_->CB_ToUseKladr->setChecked(false);
  }
  const QString fonts = cfg_.FontChangeWarning(before_);
  if (!fonts.isEmpty()) io_.Warning(fonts);
  QDialog::accept();
}

void TSettingsForm::Browse(const QString& edit, bool program) {
  auto* e = findChild<QLineEdit*>(edit);
  const QString chosen =
      program ? io_.ChooseOpenFile(QStringLiteral("Выбор программы"), e->text(),
                                   QStringLiteral("Программы (*.exe)|*.exe|Все файлы (*.*)|*.*"))
              : io_.ChooseFolder(QStringLiteral("Выбор каталога"), e->text());
  // An empty choice, such as a cancelled dialog, leaves the edit unchanged.
  if (!chosen.isEmpty()) e->setText(QDir::toNativeSeparators(chosen));
}

void TSettingsForm::TestFont(const QString& key) {
  QFont font(findChild<QFontComboBox*>("CB_" + key + "Name")->currentText());
  // Size is the default point size plus the delta, but at least 4: a default of 9 with a delta of
  // -7 gives 4.
  font.setPointSize(std::max(4, QFont().pointSize() + findChild<QSpinBox*>("SE_" + key + "DeltaSize")->value()));
  QDialog sample(this);
  sample.setObjectName(QStringLiteral("TFontSample"));
  sample.setWindowTitle(QStringLiteral("Образец шрифта"));
  auto* layout = new QVBoxLayout(&sample);
  auto* text = new QLabel(QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ\nабвгдеёжзийклмнопрстуфхцчшщъыьэюя\n"
                                         "0123456789 ИВАНОВ ИВАН ИВАНОВИЧ"),
                          &sample);
  text->setFont(font);
  layout->addWidget(text);
  sample.exec();
}

bool EditSettings(TDataBox& box, TUserIo& io, QWidget* parent) {
  TSettingsForm form(box.Cfg(), io, parent);
  // A cancelled dialog leaves the data box's settings untouched.
  if (form.exec() != QDialog::Accepted) return false;
  const TCfgRec before = box.Cfg();
  box.Cfg() = form.Result();
  // The new record is already in the box when the reopen runs. The status text and progress
  // bracket it.
  if (box.Cfg().NeedsReopen(before)) {
    io.Status(QStringLiteral("Открытие БД ..."));
    io.Progress(50);
    box.ReopenDatabase();  // throws when the database cannot be opened again
    io.Progress(0);
    io.Status(QStringLiteral("Просмотр записей"));
  }
  return true;
}
