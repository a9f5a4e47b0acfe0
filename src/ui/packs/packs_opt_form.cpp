/*
 * Edits a copy of the settings record in the forming options dialog. Load writes its fields into
 * the controls, and Take reads them back only when OK runs accept. The tables kBools and kChoices
 * drive the check boxes and radio groups: each pairs a control's object name with a member pointer
 * of TCfgRec, and findChild looks the control up by that name. Every name listed has to exist in
 * the form, or the lookup gives null.
 */
#include "ui/packs/packs_opt_form.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include "platform/user_io.h"
#include "storage/folder_rules.h"
#include "ui_packs_opt_form.h"

namespace {

// The check boxes and their settings.
struct TBoolOption {
  const char* box;
  // A pointer to a bool member, read and written as cfg_.*field.
  bool TCfgRec::*field;
};
const TBoolOption kBools[] = {
    {"PrintForm", &TCfgRec::MakePrintForms},
    {"PreviewCheckBox", &TCfgRec::PreviewForms},
    {"TestPrintCheckBox", &TCfgRec::TestMode},
    {"CB_RoundADV61Sums", &TCfgRec::RoundADV61Sums},
    {"CB_RoundADV11Sums", &TCfgRec::RoundADV11Sums},
    {"CB_CheckADV1OnPFNum", &TCfgRec::CheckADV1OnPFNum},
    {"CB_CheckStageExist", &TCfgRec::CheckStageExist},
    {"CB_SpecPackForSTG_INFO3", &TCfgRec::SpecPackForSTG_INFO3},
    {"CB_SoftReUnLoad", &TCfgRec::SoftReUnLoad},
    {"CB_NonFull", &TCfgRec::IncludeNonFull},
    {"CB_Unloaded", &TCfgRec::IncludeUnLoaded},
    {"CB_CreateTypedFolders", &TCfgRec::CreateTypedFolders},
    {"CB_VerifyPacks", &TCfgRec::VerifyPacks},
};

// The radio groups: buttons prefix + value.
struct TChoiceOption {
  // Button names are the prefix followed by 0 to count - 1, and button v stands for value v; for
  // example, RB_Sort0 to RB_Sort2.
  const char* prefix;
  int count;
  int TCfgRec::*field;
};
const TChoiceOption kChoices[] = {
    {"RB_Sort", 3, &TCfgRec::SortOrder},
    {"RB_ListPos", 3, &TCfgRec::ListPos},
    {"RB_OutPutFormat", 2, &TCfgRec::OutPutFormat},
    {"RB_YearInFileName", 2, &TCfgRec::YearInFileNameMethod},
};

// Zero or negative limits read as 200; for example, 0 becomes 200 and 150 stays 150.
int Limit(int v) { return v <= 0 ? 200 : v; }

}  // namespace

TPacksOptForm::TPacksOptForm(const TCfgRec& cfg, TUserIo& io, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TPacksOptForm>()), cfg_(cfg), io_(io) {
  ui_->setupUi(this);
  connect(ui_->BB_Ok, &QPushButton::clicked, this, &TPacksOptForm::accept);
  connect(ui_->BB_Cancel, &QPushButton::clicked, this, &TPacksOptForm::reject);
  // Without printed forms there is nothing to preview.
  connect(ui_->PrintForm, &QCheckBox::toggled, this, [this](bool on) {
    if (!on) ui_->PreviewCheckBox->setChecked(false);
    ui_->PreviewCheckBox->setEnabled(on);
  });
  connect(ui_->BB_ExportPath, &QToolButton::clicked, this, [this] {
    const QString dir = io_.ChooseFolder(QStringLiteral("Путь для сохранения файлов с пачками"), ui_->ED_ExportPath->text());
    // A cancelled folder chooser returns an empty string and leaves the path unchanged.
    if (!dir.isEmpty()) ui_->ED_ExportPath->setText(dir);
  });
  Load();
}

TPacksOptForm::~TPacksOptForm() = default;

void TPacksOptForm::Load() {
  // DocLimit is also bounded to 1..200, so 500 shows 200; ListLimit only gets the default for
  // non-positive values.
  ui_->DocLimit->setValue(qBound(1, Limit(cfg_.DocLimit), 200));
  ui_->ListLimit->setValue(Limit(cfg_.ListLimit));
  for (const TBoolOption& b : kBools) findChild<QCheckBox*>(QString::fromLatin1(b.box))->setChecked(cfg_.*b.field);
  ui_->PreviewCheckBox->setEnabled(cfg_.MakePrintForms);
  // Setting PrintForm above fires toggled only when its state changes, so the preview box is set
  // here explicitly.
  if (!cfg_.MakePrintForms) ui_->PreviewCheckBox->setChecked(false);
  for (const TChoiceOption& c : kChoices)
    for (int v = 0; v < c.count; ++v)
      findChild<QRadioButton*>(QString::fromLatin1(c.prefix) + QString::number(v))->setChecked(cfg_.*c.field == v);
  ui_->ED_ExportPath->setText(cfg_.UnLoadPath);
}

void TPacksOptForm::Take() {
  cfg_.DocLimit = ui_->DocLimit->value();
  cfg_.ListLimit = ui_->ListLimit->value();
  for (const TBoolOption& b : kBools) cfg_.*b.field = findChild<QCheckBox*>(QString::fromLatin1(b.box))->isChecked();
  // A value no button shows (sort order 3 from the settings file) stays.
  for (const TChoiceOption& c : kChoices)
    for (int v = 0; v < c.count; ++v)
      if (findChild<QRadioButton*>(QString::fromLatin1(c.prefix) + QString::number(v))->isChecked()) cfg_.*c.field = v;
  const QString path = ui_->ED_ExportPath->text().trimmed();
  // A non-empty path gets its ending slash from WithSlash; a path of blanks only becomes empty.
  cfg_.UnLoadPath = path.isEmpty() ? QString() : TFolderRules::WithSlash(path);
}

void TPacksOptForm::accept() {
  // Take runs before QDialog::accept, so Result() holds the edits once exec returns Accepted.
  Take();
  QDialog::accept();
}
