/*
 * Edits a text import/export template held in TTemplateEditor and runs it through TTextTransfer.
 * The template holds rows of name, field number, position, length and type, plus separators and a
 * code page. The left grid lists the available source fields: choosing one fills the name and
 * type, while choosing a template row fills every box. The filling_ flag marks changes made by
 * code so the change handlers do not feed them back. editor_.changed tracks unsaved edits, and
 * ConfirmUnsaved guards open, run and cancel. Run copies the template into the transfer's file
 * description and then loads from, or unloads to, folder_ + fileName_.
 */
#include "ui/import/pat_edit_form.h"

#include <QFileInfo>

#include "import/text_transfer.h"
#include "platform/error.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "ui_pat_edit_form.h"

namespace {
const QString kCaption = QStringLiteral("Редактор шаблона импорта/экспорта");
const QString kFilter = QStringLiteral("Шаблоны (*.tpl *.txt)|*.tpl;*.txt|Все файлы|*.*");

// setItem takes ownership of the returned item, so no caller deletes it.
QTableWidgetItem* Cell(const QString& text) { return new QTableWidgetItem(text); }
}  // namespace

TPatEditForm::TPatEditForm(TDataBox& box, const QString& folder, const QString& fileName, const QString& templateName,
                           bool import, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TPatEditForm>()),
      box_(box),
      editor_(box.Io()),
      transfer_(std::make_unique<TTextTransfer>(box)),
      folder_(folder),
      fileName_(fileName),
      import_(import) {
  ui_->setupUi(this);
  ui_->BB_Run->setText(import ? QStringLiteral("Загрузить") : QStringLiteral("Выгрузить"));
  sources_ = TTemplateEditor::Sources();
  ui_->DBG_Fields->setRowCount(int(sources_.size()));
  for (int i = 0; i < sources_.size(); ++i) ui_->DBG_Fields->setItem(i, 0, Cell(sources_[i].caption));
  // Names come from the list of fields while it has any.
  ui_->ED_FieldName->setReadOnly(!sources_.isEmpty());

  connect(ui_->DBG_Fields, &QTableWidget::itemSelectionChanged, this, &TPatEditForm::OnSourceChosen);
  connect(ui_->DBG_Template, &QTableWidget::itemSelectionChanged, this, &TPatEditForm::OnRowChosen);
  // Add and Change use type_, which was set by the last chosen source field or template row. On
  // success the row found by that name is selected again.
  connect(ui_->BB_Add, &QPushButton::clicked, this, [this] {
    if (editor_.Add(ui_->ED_FieldName->text(), type_, ui_->SE_FieldNo->text(), ui_->SE_FieldPos->text(),
                    ui_->SE_FieldLen->text()))
      ShowRows(editor_.Find(ui_->ED_FieldName->text()));
  });
  connect(ui_->BB_Change, &QPushButton::clicked, this, [this] {
    if (editor_.Change(ui_->DBG_Template->currentRow(), ui_->ED_FieldName->text(), type_, ui_->SE_FieldNo->text(),
                       ui_->SE_FieldPos->text(), ui_->SE_FieldLen->text()))
      ShowRows(editor_.Find(ui_->ED_FieldName->text()));
  });
  // After a removal the grid is redrawn with no row selected.
  connect(ui_->BB_Delete, &QPushButton::clicked, this, [this] {
    editor_.Remove(ui_->DBG_Template->currentRow());
    ShowRows();
  });
  // setChecked in SetMode and ShowBoxes emits toggled; filling_ stops that from calling SetMode
  // again.
  connect(ui_->CB_Delimited, &QCheckBox::toggled, this, [this](bool on) {
    if (!filling_) SetMode(on);
  });
  // textEdited fires only on user edits, not on setText, so these need no filling_ check.
  // currentIndexChanged also fires on setCurrentIndex, so the code-page box does need it.
  for (QLineEdit* e : {ui_->ED_FldSep, ui_->ED_StrSep, ui_->ED_DateSep})
    connect(e, &QLineEdit::textEdited, this, [this] { TakeBoxes(); });
  connect(ui_->CB_CodePage, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) TakeBoxes();
  });
  connect(ui_->BB_Open, &QPushButton::clicked, this, [this] {
    if (!ConfirmUnsaved()) return;
    const QString path = box_.Io().ChooseOpenFile(QStringLiteral("Открыть шаблон"), folder_, kFilter);
    if (!path.isEmpty()) OpenTemplate(path);
  });
  connect(ui_->BB_Save, &QPushButton::clicked, this, [this] {
    const QString path = box_.Io().ChooseSaveFile(QStringLiteral("Сохранить шаблон"), folder_, kFilter);
    if (!path.isEmpty()) SaveTemplate(path);
  });
  connect(ui_->BB_Clear, &QPushButton::clicked, this, [this] {
    if (!box_.Io().Ask(QStringLiteral("Вы действительно хотите очистить шаблон ?"))) return;
    editor_.Clear();
    ShowRows();
  });
  connect(ui_->BB_Run, &QPushButton::clicked, this, &TPatEditForm::Run);
  connect(ui_->BB_Cancel, &QPushButton::clicked, this, &TPatEditForm::reject);

  // The window starts in fixed-width mode, and that start is not counted as an edit. A remembered
  // template is opened next; if it fails to open, the empty template stays.
  SetMode(false);
  editor_.changed = false;
  if (!templateName.isEmpty()) OpenTemplate(templateName);
  ShowCaption();
}

TPatEditForm::~TPatEditForm() = default;

void TPatEditForm::ShowCaption() {
  setWindowTitle(templateName_.isEmpty() ? kCaption : kCaption + QStringLiteral(" - ") + templateName_);
}

// Fixed-width rows use position and length (columns 2 and 3). Delimited rows use the field number
// (column 1) and the field and string separators. The date separator stays editable in both modes.
void TPatEditForm::SetMode(bool delimited) {
  editor_.SetDelimited(delimited);
  filling_ = true;
  ui_->CB_Delimited->setChecked(delimited);
  filling_ = false;
  ui_->SE_FieldNo->setReadOnly(!delimited);
  ui_->SE_FieldPos->setReadOnly(delimited);
  ui_->SE_FieldLen->setReadOnly(delimited);
  for (QLineEdit* e : {ui_->ED_FldSep, ui_->ED_StrSep}) e->setReadOnly(!delimited);
  ui_->DBG_Template->setColumnHidden(1, !delimited);
  ui_->DBG_Template->setColumnHidden(2, delimited);
  ui_->DBG_Template->setColumnHidden(3, delimited);
  ShowRows();
}

// Signals are blocked so that selectRow does not reach OnRowChosen and overwrite the boxes. A
// select outside the rows, such as a name Find did not locate, leaves nothing selected.
void TPatEditForm::ShowRows(int select) {
  const auto& rows = editor_.Rows();
  ui_->DBG_Template->blockSignals(true);
  ui_->DBG_Template->setRowCount(int(rows.size()));
  for (int i = 0; i < rows.size(); ++i) {
    const TTemplateRow& r = rows[i];
    ui_->DBG_Template->setItem(i, 0, Cell(r.name));
    ui_->DBG_Template->setItem(i, 1, Cell(QString::number(r.no)));
    ui_->DBG_Template->setItem(i, 2, Cell(QString::number(r.pos)));
    ui_->DBG_Template->setItem(i, 3, Cell(QString::number(r.len)));
    ui_->DBG_Template->setItem(i, 4, Cell(TTemplateEditor::TypeCaption(r.type)));
  }
  if (select >= 0 && select < rows.size()) ui_->DBG_Template->selectRow(select);
  ui_->DBG_Template->blockSignals(false);
}

void TPatEditForm::ShowBoxes() {
  filling_ = true;
  ui_->CB_Delimited->setChecked(editor_.Delimited());
  ui_->ED_FldSep->setText(editor_.fieldSep);
  ui_->ED_StrSep->setText(editor_.strSep);
  ui_->ED_DateSep->setText(editor_.dateSep);
  // Index 1 of the code-page box stands for the DOS flag in the template.
  ui_->CB_CodePage->setCurrentIndex(editor_.dos ? 1 : 0);
  filling_ = false;
}

void TPatEditForm::TakeBoxes() {
  // An empty field separator becomes "," and an empty date separator "/", while the string
  // separator may stay empty. Every call marks the template changed, even when the values are the
  // same.
  editor_.fieldSep = ui_->ED_FldSep->text().isEmpty() ? QStringLiteral(",") : ui_->ED_FldSep->text();
  editor_.strSep = ui_->ED_StrSep->text();
  editor_.dateSep = ui_->ED_DateSep->text().isEmpty() ? QStringLiteral("/") : ui_->ED_DateSep->text();
  editor_.dos = ui_->CB_CodePage->currentIndex() == 1;
  editor_.changed = true;
}

void TPatEditForm::OnSourceChosen() {
  const int row = ui_->DBG_Fields->currentRow();
  if (row < 0 || row >= sources_.size()) return;
  ui_->ED_FieldName->setText(sources_[row].name);
  ui_->ED_FieldType->setText(sources_[row].typeCaption);
  type_ = sources_[row].type;
}

void TPatEditForm::OnRowChosen() {
  const int row = ui_->DBG_Template->currentRow();
  if (row < 0 || row >= editor_.Rows().size()) return;
  const TTemplateRow& r = editor_.Rows()[row];
  ui_->ED_FieldName->setText(r.name);
  ui_->ED_FieldType->setText(TTemplateEditor::TypeCaption(r.type));
  ui_->SE_FieldNo->setText(QString::number(r.no));
  ui_->SE_FieldPos->setText(QString::number(r.pos));
  ui_->SE_FieldLen->setText(QString::number(r.len));
  type_ = r.type;
  // The source field matching the row name, ignoring case, is selected with signals blocked, so
  // its name and type do not replace the row's own values.
  for (int i = 0; i < sources_.size(); ++i)
    if (sources_[i].name.compare(r.name, Qt::CaseInsensitive) == 0) {
      ui_->DBG_Fields->blockSignals(true);
      ui_->DBG_Fields->selectRow(i);
      ui_->DBG_Fields->blockSignals(false);
    }
}

bool TPatEditForm::ConfirmUnsaved() {
  // Answering yes asks for a path. Cancelling that path dialog or a failed save returns false,
  // which aborts the caller's step. Answering no returns true and drops the edits.
  if (!editor_.changed) return true;
  if (box_.Io().Ask(QStringLiteral("Внимание! Изменения в шаблоне не сохранены ! Сохранить ?"))) {
    const QString path = box_.Io().ChooseSaveFile(QStringLiteral("Сохранить шаблон"), folder_, kFilter);
    if (path.isEmpty()) return false;
    return SaveTemplate(path);
  }
  return true;
}

bool TPatEditForm::OpenTemplate(const QString& path) {
  // A template that fails to open leaves the current one as it was. On success the boxes and mode
  // are redrawn first and changed is cleared last, so the loading itself does not count as an
  // edit.
  if (!editor_.Open(path, transfer_->File())) return false;
  templateName_ = path;
  ShowBoxes();
  SetMode(editor_.Delimited());
  editor_.changed = false;
  ShowCaption();
  return true;
}

bool TPatEditForm::SaveTemplate(const QString& path) {
  // The separator and code-page boxes are read into the template first, so the file holds what is
  // on screen.
  TakeBoxes();
  if (!editor_.Save(path, transfer_->File())) {
    box_.Io().Error(QStringLiteral("Ошибка создания файла: ") + path);
    return false;
  }
  templateName_ = path;
  ShowCaption();
  box_.Io().Info(QStringLiteral("Файл ") + QFileInfo(path).fileName() + QStringLiteral(" успешно сохранен"));
  return true;
}

bool TPatEditForm::Load(bool stages, bool dues) { return transfer_->Load(folder_ + fileName_, stages, dues); }

bool TPatEditForm::UnLoad() { return transfer_->UnLoad(folder_ + fileName_); }

// An empty template is refused before anything else. The boxes are then read and changed cleared,
// because the run uses exactly this state. The file description is filled from the template, and
// the data module is busy and its controls disabled only for the run. A TKvError is shown and
// counts as a failure, and the dialog ends Accepted only when Load or UnLoad returns true.
void TPatEditForm::Run() {
  if (editor_.Rows().isEmpty()) {
    box_.Io().Error(QStringLiteral("Шаблон должен быть заполнен!"));
    return;
  }
  if (!ConfirmUnsaved()) return;
  TakeBoxes();
  editor_.changed = false;
  editor_.Fill(transfer_->File());
  box_.SetBusy(true);
  box_.DisableControls();
  bool ok = false;
  try {
    ok = import_ ? Load(editor_.WantsStages(), editor_.WantsDues()) : UnLoad();
  } catch (const TKvError& e) {
    box_.Io().Error(e.Text());
  }
  box_.EnableControls();
  box_.SetBusy(false);
  done(ok ? QDialog::Accepted : QDialog::Rejected);
}

// Cancel and the dialog's own reject paths both come here. If the user wants to save but cancels
// or fails the save, the window stays open.
void TPatEditForm::reject() {
  if (!ConfirmUnsaved()) return;
  QDialog::reject();
}
