/*
 * Provides two entry dialogs in which the user picks a data kind and a file name. TImportForm
 * offers DBF, text or packs, and TExportForm offers DBF or text. Run strips the name of
 * surrounding quotes and opens the DBF window or the template editor in the matching direction;
 * import can instead call loadPacks. A TKvError from any of these is shown, and the dialog then
 * closes with accept in every case. TImportMemory keeps the last template name of each direction
 * so the next editor opens it again. RegisterImportCommands attaches both dialogs to main-window
 * commands.
 */
#include "ui/import/import_forms.h"

#include <QApplication>
#include <QDir>

#include "packs/pack_load.h"
#include "platform/error.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "ui/import/dbf_import_form.h"
#include "ui/import/pat_edit_form.h"
#include "ui/main/main_form.h"
#include "ui_export_form.h"
#include "ui_import_form.h"

// A function-local static gives one string per direction. It is empty at first and lives for the
// rest of the program.
QString& TImportMemory::ImportTemplate() {
  static QString s;
  return s;
}

QString& TImportMemory::ExportTemplate() {
  static QString s;
  return s;
}

std::pair<QString, QString> SplitFileName(const QString& path) {
  // The later of the last backslash and the last slash is the cut. For "C:\Data/list.txt" the cut
  // is the '/' at index 7, giving ("C:\Data/", "list.txt"). With no separator the folder is empty.
  const int cut = int(std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/'))));
  if (cut < 0) return {QString(), path};
  return {path.left(cut + 1), path.mid(cut + 1)};
}

namespace {
QString Unquoted(QString s) {
  s = s.trimmed();
  // Only one pair of quotes around the whole trimmed text is removed, so "\"a b\"" becomes "a b".
  // A lone '"' is kept as it is.
  if (s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"'))) s = s.mid(1, s.size() - 2);
  return s;
}

// Runs the text side: the template editor in the direction asked.
void RunTemplateEditor(TDataBox& box, const QString& path, bool import, QWidget* parent) {
  const auto [folder, name] = SplitFileName(path);
  // The editor starts with the remembered template. Whatever template it ends with is stored back,
  // so the next run in this direction reopens it.
  QString& last = import ? TImportMemory::ImportTemplate() : TImportMemory::ExportTemplate();
  TPatEditForm editor(box, folder, name, last, import, parent);
  editor.exec();
  last = editor.TemplateName();
}

void RunDbf(TDataBox& box, const QString& path, bool import, QWidget* parent) {
  const auto [folder, name] = SplitFileName(path);
  // The constructor throws TKvError when the foreign table cannot be opened; Run catches it.
  TDbfImportForm form(box, folder, name, import, parent);
  if (import) form.ShowImport();
  else form.ShowExport();
}
}  // namespace

TImportForm::TImportForm(TDataBox& box, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TImportForm>()), box_(box) {
  ui_->setupUi(this);
  // The default pack loading starts the file dialog in the configured load folder. A cancelled
  // dialog loads nothing.
  loadPacks = [this] {
    const QString path = box_.Io().ChooseOpenFile(QStringLiteral("Загрузка пачки"), box_.Cfg().LoadPath,
                                                  QStringLiteral("Все файлы|*.*"));
    if (path.isEmpty()) return;
    TPackLoad(box_).Load(path);
  };
  for (QRadioButton* r : {ui_->RB_Dbf, ui_->RB_Text, ui_->RB_Packs}) connect(r, &QRadioButton::toggled, this, &TImportForm::Update);
  connect(ui_->ED_FileName, &QLineEdit::textChanged, this, &TImportForm::Update);
  connect(ui_->BB_Browse, &QToolButton::clicked, this, [this] {
    const QString filter = ui_->RB_Dbf->isChecked() ? QStringLiteral("Файлы данных формата DBF|*.dbf")
                                                     : QStringLiteral("Текстовые файлы с фиксированным форматом|*.*");
    const QString p = box_.Io().ChooseOpenFile(windowTitle(), QString(), filter);
    if (!p.isEmpty()) ui_->ED_FileName->setText(QDir::toNativeSeparators(p));
  });
  connect(ui_->BB_Run, &QPushButton::clicked, this, &TImportForm::Run);
  connect(ui_->BB_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  Update();
}

TImportForm::~TImportForm() = default;

void TImportForm::Update() {
  const bool packs = ui_->RB_Packs->isChecked();
  ui_->ED_FileName->setEnabled(!packs);
  ui_->BB_Browse->setEnabled(!packs);
  // Packs need no file name, so Run is enabled for them at once; the other kinds need a non-blank
  // name.
  ui_->BB_Run->setEnabled(packs || !ui_->ED_FileName->text().trimmed().isEmpty());
}

void TImportForm::Run() {
  const QString path = Unquoted(ui_->ED_FileName->text());
  // Each branch drops the wait cursor before its own windows appear and sets it again afterwards.
  // This keeps the set and restore calls paired for the single restore after the try.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    if (ui_->RB_Packs->isChecked()) {
      QApplication::restoreOverrideCursor();
      if (loadPacks) loadPacks();
      QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (ui_->RB_Dbf->isChecked()) {
      QApplication::restoreOverrideCursor();
      RunDbf(box_, path, true, this);
      QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      QApplication::restoreOverrideCursor();
      RunTemplateEditor(box_, path, true, this);
      QApplication::setOverrideCursor(Qt::WaitCursor);
    }
  } catch (const TKvError& e) {
    box_.Io().Error(e.Text());
  }
  QApplication::restoreOverrideCursor();
  // The dialog closes in every case: success, cancel, or a shown error.
  accept();
}

TExportForm::TExportForm(TDataBox& box, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TExportForm>()), box_(box) {
  ui_->setupUi(this);
  connect(ui_->ED_FileName, &QLineEdit::textChanged, this, &TExportForm::Update);
  connect(ui_->BB_Browse, &QToolButton::clicked, this, [this] {
    const QString filter = ui_->RB_Dbf->isChecked() ? QStringLiteral("Файлы данных формата DBF|*.dbf")
                                                     : QStringLiteral("Все файлы|*.*");
    // A DBF export picks an existing table to write into, so it uses an open dialog. A text export
    // names a new file, so it uses a save dialog.
    const QString p = ui_->RB_Dbf->isChecked() ? box_.Io().ChooseOpenFile(windowTitle(), QString(), filter)
                                                : box_.Io().ChooseSaveFile(windowTitle(), QString(), filter);
    if (!p.isEmpty()) ui_->ED_FileName->setText(QDir::toNativeSeparators(p));
  });
  connect(ui_->BB_Run, &QPushButton::clicked, this, &TExportForm::Run);
  connect(ui_->BB_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  Update();
}

TExportForm::~TExportForm() = default;

void TExportForm::Update() { ui_->BB_Run->setEnabled(!ui_->ED_FileName->text().trimmed().isEmpty()); }

void TExportForm::Run() {
  const QString path = Unquoted(ui_->ED_FileName->text());
  try {
    if (ui_->RB_Dbf->isChecked()) RunDbf(box_, path, false, this);
    else RunTemplateEditor(box_, path, false, this);
  } catch (const TKvError& e) {
    box_.Io().Error(e.Text());
  }
  accept();
}

void RegisterImportCommands(TMainForm& main, TDataBox& box) {
  // After an import the main window's list is rebuilt to show the loaded data; an export changes
  // nothing there.
  main.SetCommand(QStringLiteral("MM_Import"), [&main, &box] {
    TImportForm form(box, &main);
    form.exec();
    main.RebuildList();
  });
  main.SetCommand(QStringLiteral("MM_Export"), [&main, &box] {
    TExportForm form(box, &main);
    form.exec();
  });
}
