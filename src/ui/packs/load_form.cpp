/*
 * Pairs a folders-only tree with a file list, each backed by its own file-system model. Moving in
 * the tree re-roots the file list. Moving in the list reads the chosen file's header through
 * TPackSource::Describe and fills the labels. file_ and info_ describe the last file shown, and
 * Load is enabled only for a recognised pack that can be loaded. Choose runs the dialog modally
 * and returns the chosen file, or an empty string.
 */
#include "ui/packs/load_form.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMimeDatabase>

#include "stage/date_str.h"
#include "ui_load_form.h"

TLoadForm::TLoadForm(const QString& startFolder, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TLoadForm>()) {
  ui_->setupUi(this);
  folders_ = new QFileSystemModel(this);
  folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  // An empty root path makes the tree start from the top level, listing the drives.
  folders_->setRootPath(QString());
  ui_->TV_Folders->setModel(folders_);
  // Only the name column is kept; the model's other columns are hidden.
  for (int c = 1; c < folders_->columnCount(); ++c) ui_->TV_Folders->hideColumn(c);
  files_ = new QFileSystemModel(this);
  files_->setFilter(QDir::Files | QDir::NoDotAndDotDot);
  ui_->LV_Files->setModel(files_);
  connect(ui_->TV_Folders->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& i) { OpenFolder(folders_->filePath(i)); });
  connect(ui_->LV_Files->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& i) { ShowInfo(files_->filePath(i)); });
  connect(ui_->LV_Files, &QListView::doubleClicked, this, [this] {
    // A double click loads only when the Load button is enabled, so an unrecognised file cannot be
    // accepted this way.
    if (ui_->BB_Load->isEnabled()) accept();
  });
  // The first file is chosen once the folder has been read.
  connect(files_, &QFileSystemModel::directoryLoaded, this, [this](const QString& path) {
    const QModelIndex root = files_->index(path);
    // Folders are read asynchronously, so the list is still empty when OpenFolder returns. The
    // first file is chosen only if the user has not already picked one.
    if (file_.isEmpty() && files_->rowCount(root) > 0) {
      files_->sort(0);
      ui_->LV_Files->setCurrentIndex(files_->index(0, 0, root));
    }
  });
  connect(ui_->BB_Load, &QPushButton::clicked, this, &QDialog::accept);
  connect(ui_->BB_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  // A start folder that is missing or is not a directory falls back to the home folder.
  const QString start = QFileInfo(startFolder).isDir() ? startFolder : QDir::homePath();
  OpenFolder(start);
  ui_->TV_Folders->setCurrentIndex(folders_->index(start));
  ui_->TV_Folders->scrollTo(folders_->index(start));
}

TLoadForm::~TLoadForm() = default;

QString TLoadForm::Choose(const QString& startFolder, QWidget* parent) {
  TLoadForm f(startFolder, parent);
  return f.exec() == QDialog::Accepted ? f.SelectedFile() : QString();
}

void TLoadForm::OpenFolder(const QString& folder) {
  file_.clear();
  ShowInfo(QString());
  // setRootPath starts reading the folder and returns its index, which becomes the list's root.
  ui_->LV_Files->setRootIndex(files_->setRootPath(folder));
}

void TLoadForm::SelectFile(const QString& path) {
  const QModelIndex i = files_->index(path);
  // A path outside the current folder still has its information shown, even though nothing in the
  // list is selected.
  if (i.isValid()) ui_->LV_Files->setCurrentIndex(i);
  ShowInfo(path);
}

void TLoadForm::ShowInfo(const QString& path) {
  file_ = path;
  info_ = path.isEmpty() ? TPackFileInfo() : TPackSource::Describe(path);
  ui_->L_FileName->setText(QFileInfo(path).fileName());
  QString type = info_.fileType;
  if (!info_.recognised && !path.isEmpty()) {
    // Any other file: the system's own name for its type.
    type = QMimeDatabase().mimeTypeForFile(path).comment();
    // Only the English word is replaced, so localised descriptions pass through unchanged.
    type.replace(QStringLiteral("file"), QStringLiteral("файл"));
  }
  ui_->L_FileType->setText(type);
  ui_->L_PackType->setText(info_.recognised ? info_.kindName : QString());
  ui_->L_Version->setText(info_.version);
  ui_->L_Program->setText(info_.program);
  ui_->L_ProgramVersion->setText(info_.programVersion);
  ui_->L_OrgName->setText(info_.orgName);
  ui_->L_RegNum->setText(info_.regNum);
  // A year of 0 leaves the period empty.
  ui_->L_Period->setText(info_.year != 0 ? QString::number(info_.year) : QString());
  ui_->L_Date->setText(info_.recognised ? DateStr::PackedToText(info_.date) : QString());
  ui_->L_Docs->setText(info_.recognised ? QString::number(info_.documents) : QString());
  // Load is disabled whenever the header is unrecognised or its kind does not load.
  ui_->BB_Load->setEnabled(info_.recognised && info_.loadable);
}
