/*
 * TCodesForm shows one classifier table in a grid, with one editor widget per field beside it, and
 * leaves all data work to a TClassifierEditor standing on the table's current row. Choosing a grid
 * row moves the table to that record and fills the widgets (ShowRow). Each command calls the
 * editor, then SelectRecNo rebuilds the grid and reselects the row, and UpdateState enables the
 * widgets and actions by the editor's state. WriteRow copies the widgets back into the row before
 * a save, and reject lets the editor decide whether the dialog may close.
 */
#include "ui/codes/codes_form.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>

#include "platform/dbf/dbf_table.h"
#include "platform/error.h"
#include "platform/text.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "ui/common/table_rows_model.h"
#include "ui/common/whole_text_tip.h"
#include "ui_codes_form.h"

using Workspace::TClassifierEditor;
using Workspace::TClassifierField;

namespace {

// An empty date ("Срок действия с/по" not set) shows blank at the editor's
// minimum date. Typing a digit into it starts a date of the reporting
// year at its day, and the calendar opens on that year, not on the
// minimum.
class TEmptyDateHelper : public QObject {
public:
  // Parented to the edit, the helper lives as long as the edit does; it also watches the calendar
  // so it can catch the calendar being shown.
  TEmptyDateHelper(QDateEdit* edit, int year)
      : QObject(edit), edit_(edit), calendar_(edit->calendarWidget()), year_(year) {
    edit->installEventFilter(this);
    calendar_->installEventFilter(this);
  }

protected:
  // Only key presses and the calendar's showing are looked at: other
  // events also come while the editor is being destroyed.
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Say the reporting year is 2024 and the date is empty. Typing "5" first sets 01.01.2024 and
    // selects the day section, and since the filter returns false the key then still reaches the
    // edit.
    if (watched == edit_ && event->type() == QEvent::KeyPress && Empty()) {
      const QString text = static_cast<QKeyEvent*>(event)->text();
      if (text.size() == 1 && text[0].isDigit()) {
        edit_->setDate(QDate(year_, 1, 1));
        edit_->setSelectedSection(QDateTimeEdit::DaySection);
      }
    } else if (watched == calendar_ && event->type() == QEvent::Show && Empty()) {
      calendar_->setCurrentPage(year_, 1);
    }
    return QObject::eventFilter(watched, event);
  }

private:
  // A date counts as empty when it is the minimum date, which the special value text shows as
  // blank.
  bool Empty() const { return edit_->date() == edit_->minimumDate(); }

  QDateEdit* edit_;
  QPointer<QCalendarWidget> calendar_;
  int year_;
};

}  // namespace

TCodesForm::TCodesForm(TDataBox& box, const QString& objectName, const QString& caption,
                       std::function<bool(TDbTable&)> dialog, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TCodesForm>()), box_(box) {
  ui_->setupUi(this);
  setWindowTitle(caption);
  editor_ = std::make_unique<TClassifierEditor>(box, objectName);
  editor_->dialog = std::move(dialog);
  fields_ = Workspace::ClassifierFields(objectName);

  QStringList names, captions;
  for (const TClassifierField& f : fields_) {
    names << f.name;
    captions << f.label;
  }
  // The grid shows the classifier's fields in their order, with their labels as headers.
  model_ = new TTableRowsModel(box, objectName, names, captions, this);
  ui_->DBG_Codes->setModel(model_);
  ui_->DBG_Codes->verticalHeader()->setDefaultSectionSize(ui_->DBG_Codes->fontMetrics().height() + 6);
  // Every move of the grid's current row goes to RowChosen, which ignores it while a row is being
  // changed.
  connect(ui_->DBG_Codes->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { RowChosen(); });
  ui_->SP_Codes->setStretchFactor(0, 3);
  ui_->SP_Codes->setStretchFactor(1, 2);
  ui_->SP_Codes->setSizes({480, 400});
  ui_->DBG_Codes->horizontalHeader()->setStretchLastSection(true);
  ui_->DBG_Codes->resizeColumnsToContents();

  // The commands: menu M_Codes, buttons and keys.
  auto* bar = new QMenuBar(this);
  bar->setObjectName(QStringLiteral("MB_Codes"));
  ui_->VL_Main->setMenuBar(bar);
  QMenu* menu = bar->addMenu(QStringLiteral("Справочник"));
  menu->setObjectName(QStringLiteral("M_Codes"));
  struct TCommand {
    const char* name;
    const char* text;
    QKeySequence key;
    QToolButton* button;
    void (TCodesForm::*run)();
  };
  // One table of commands. Each entry becomes a menu action with its shortcut and is also the
  // default action of its tool button, so the button, the key and the menu item run the same
  // method and are enabled together.
  const TCommand commands[] = {
      {"MI_Edit", "Редактировать", QKeySequence(Qt::Key_Return), ui_->SB_Edit, &TCodesForm::EditRow},
      {"MI_Insert", "Добавить", QKeySequence(Qt::Key_Insert), ui_->SB_Insert, &TCodesForm::Insert},
      {"MI_Delete", "Удалить", QKeySequence(Qt::Key_Delete), ui_->SB_Delete, &TCodesForm::DeleteRow},
      {"MI_Post", "Сохранить", QKeySequence(Qt::CTRL | Qt::Key_Return), ui_->SB_Post, &TCodesForm::Post},
      {"MI_Cancel", "Отменить изменения", QKeySequence(Qt::ALT | Qt::Key_Backspace), ui_->SB_Cancel,
       &TCodesForm::CancelChange},
  };
  for (const TCommand& c : commands) {
    auto* a = new QAction(QString::fromUtf8(c.text), this);
    a->setObjectName(QString::fromLatin1(c.name));
    a->setShortcut(c.key);
    a->setShortcutContext(Qt::WindowShortcut);
    const auto run = c.run;
    // run is copied out of the local array, which ends with the constructor, and the lambda
    // captures that copy by value.
    connect(a, &QAction::triggered, this, [this, run] { (this->*run)(); });
    menu->addAction(a);
    c.button->setDefaultAction(a);
  }
  connect(ui_->BB_Exit, &QPushButton::clicked, this, &TCodesForm::reject);

  BuildEditors();
  // The first row becomes current when there is one; otherwise ShowRow blanks every widget.
  if (model_->rowCount() > 0) ui_->DBG_Codes->setCurrentIndex(model_->index(0, 0));
  ShowRow();
  UpdateState();
  ui_->DBG_Codes->setFocus();
}

TCodesForm::~TCodesForm() = default;

void TCodesForm::BuildEditors() {
  QVBoxLayout* layout = ui_->VL_Editors;
  QFont labelFont = font();
  labelFont.setPointSize(10);
  for (const TClassifierField& f : fields_) {
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(f.label, ui_->P_Editors);
    label->setObjectName(QStringLiteral("L_") + f.name.toUpper());
    label->setFont(labelFont);
    label->setMinimumWidth(150);
    label->setWordWrap(true);
    row->addWidget(label, 0, Qt::AlignTop);
    QWidget* w = nullptr;
    switch (f.kind) {
      case TClassifierField::kLookup: {
        auto* cb = new QComboBox(ui_->P_Editors);
        cb->setObjectName(QStringLiteral("LE_") + f.name.toUpper());
        // Item 0 is an empty choice, so a row without a value can be shown and saved.
        cb->addItem(QString());
        // Each look-up row with a non-empty key adds its result text, with the key as the item
        // data; WriteRow saves the data, not the text.
        if (auto t = box_.OpenSecondView(f.lookupTable))
          for (t->First(); !t->Eof(); t->Next()) {
            const QString key = t->GetString(f.lookupKey).trimmed();
            if (!key.isEmpty()) cb->addItem(t->GetString(f.lookupResult).trimmed(), key);
          }
        w = cb;
        break;
      }
      case TClassifierField::kDate: {
        auto* de = new QDateEdit(ui_->P_Editors);
        de->setObjectName(QStringLiteral("DE_") + f.name.toUpper());
        de->setCalendarPopup(true);
        de->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // Together with the special value text, the minimum date 01.01.1800 shows as a blank, and
        // that is how an empty date is shown.
        de->setSpecialValueText(QStringLiteral(" "));
        de->setMinimumDate(QDate(1800, 1, 1));
        new TEmptyDateHelper(de, box_.ReportYear());
        w = de;
        break;
      }
      case TClassifierField::kMemo: {
        auto* me = new QPlainTextEdit(ui_->P_Editors);
        me->setObjectName(QStringLiteral("ME_") + f.name.toUpper());
        me->setFixedHeight(100);
        me->setReadOnly(!f.editable);
        w = me;
        break;
      }
      case TClassifierField::kEdit: {
        auto* ed = new QLineEdit(ui_->P_Editors);
        ed->setObjectName(QStringLiteral("ED_") + f.name.toUpper());
        ed->setMaxLength(f.width);
        ShowWholeTextAsTip(ed);
        // Codes and names are kept in upper case.
        connect(ed, &QLineEdit::textEdited, ed, [ed](const QString& t) {
          // The cursor is put back where it was, because setText moves it to the end.
          const int pos = ed->cursorPosition();
          ed->setText(Text::Upper(t));
          ed->setCursorPosition(pos);
        });
        w = ed;
        break;
      }
    }
    row->addWidget(w, 1);
    layout->addLayout(row);
    auto* line = new QFrame(ui_->P_Editors);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    // Editors are keyed by upper-cased field name, which is how ShowRow, WriteRow and UpdateState
    // look them up.
    editors_.insert(f.name.toUpper(), w);
  }
  layout->addStretch(1);
}

void TCodesForm::RowChosen() {
  if (editor_->State() != TClassifierEditor::kViewing) return;
  // Grid rows map to record numbers. A record number of 0 leaves the table where it is, and the
  // widgets then show that row.
  const quint32 rec = model_->RecNo(ui_->DBG_Codes->currentIndex().row());
  if (rec != 0) editor_->Table().GoTo(rec);
  ShowRow();
}

void TCodesForm::ShowRow() {
  const TDbTable& t = editor_->Table();
  // There is no row when the record number is 0, or when the table is at its start and its end at
  // once; every widget is blanked then.
  const bool none = t.RecNo() == 0 || (t.Eof() && t.Bof());
  for (const TClassifierField& f : fields_) {
    QWidget* w = editors_.value(f.name.toUpper());
    const QString text = none ? QString() : t.GetString(f.name);
    if (auto* ed = qobject_cast<QLineEdit*>(w)) ed->setText(text.trimmed());
    else if (auto* de = qobject_cast<QDateEdit*>(w)) {
      const QDate d = none ? QDate() : t.GetDate(f.name);
      de->setDate(d.isValid() ? d : de->minimumDate());
    } else if (auto* me = qobject_cast<QPlainTextEdit*>(w)) me->setPlainText(text);
    else if (auto* cb = qobject_cast<QComboBox*>(w)) cb->setCurrentIndex(qMax(0, cb->findData(text.trimmed())));
  }
}

void TCodesForm::WriteRow() {
  TDbTable& t = editor_->Table();
  for (const TClassifierField& f : fields_) {
    // Memo editors have no branch below, so a memo's text in the row is left as it is.
    if (!f.editable) continue;
    QWidget* w = editors_.value(f.name.toUpper());
    if (auto* ed = qobject_cast<QLineEdit*>(w)) t.SetString(f.name, ed->text());
    else if (auto* de = qobject_cast<QDateEdit*>(w))
      t.SetDate(f.name, de->date() == de->minimumDate() ? QDate() : de->date());
    else if (auto* cb = qobject_cast<QComboBox*>(w)) t.SetString(f.name, cb->currentData().toString());
  }
}

void TCodesForm::UpdateState() {
  const bool changing = editor_->State() != TClassifierEditor::kViewing;
  ui_->L_Mode->setText(editor_->ModeText());
  // Widgets take typing only while a row is changed here and not through a dialog. Memo widgets
  // are always enabled, and the read-only flag set in BuildEditors decides whether they can be
  // edited.
  const bool editable = changing && !editor_->ThroughDialog();
  for (const TClassifierField& f : fields_)
    if (QWidget* w = editors_.value(f.name.toUpper())) w->setEnabled(f.kind == TClassifierField::kMemo || editable);
  ui_->DBG_Codes->setEnabled(!changing);
  const bool rows = model_->rowCount() > 0;
  findChild<QAction*>(QStringLiteral("MI_Edit"))->setEnabled(!changing && rows);
  findChild<QAction*>(QStringLiteral("MI_Insert"))->setEnabled(!changing);
  findChild<QAction*>(QStringLiteral("MI_Delete"))->setEnabled(!changing && rows);
  findChild<QAction*>(QStringLiteral("MI_Post"))->setEnabled(changing);
  findChild<QAction*>(QStringLiteral("MI_Cancel"))->setEnabled(changing);
}

void TCodesForm::SelectRecNo(quint32 recNo) {
  // The grid is rebuilt first, since rows may have been added or removed. A record no longer in
  // the grid falls back to the first row, and RowChosen then moves the table and the widgets
  // there.
  model_->Rebuild();
  const int row = model_->RowOfRecNo(recNo);
  if (row >= 0) ui_->DBG_Codes->setCurrentIndex(model_->index(row, 0));
  else if (model_->rowCount() > 0) ui_->DBG_Codes->setCurrentIndex(model_->index(0, 0));
  RowChosen();
}

void TCodesForm::Insert() {
  try {
    const bool done = editor_->Add();
    if (editor_->ThroughDialog()) {
      // Through a dialog, the grid is rebuilt and goes to the added record; with 0 (nothing added)
      // it goes to the first row.
      SelectRecNo(done ? editor_->Table().RecNo() : 0);
    } else if (done) {
      // Without a dialog, the new row is shown and focus goes to the first field's editor for
      // typing.
      ShowRow();
      if (!fields_.isEmpty()) editors_.value(fields_.first().name.toUpper())->setFocus();
    }
  } catch (const TKvError& e) {
    box_.Io().Error(e.Text());
    // A failed add is cancelled in the editor before the state is shown again.
    editor_->CancelChange();
  }
  UpdateState();
}

void TCodesForm::EditRow() {
  try {
    const bool done = editor_->Edit();
    if (editor_->ThroughDialog()) SelectRecNo(editor_->Table().RecNo());
    else if (done && !fields_.isEmpty()) editors_.value(fields_.first().name.toUpper())->setFocus();
    Q_UNUSED(done);
  } catch (const TKvError& e) {
    box_.Io().Error(e.Text());
    editor_->CancelChange();
  }
  UpdateState();
}

void TCodesForm::Post() {
  if (editor_->State() == TClassifierEditor::kViewing) return;
  try {
    // The widgets are written into the row before Save. When that write throws, the method returns
    // without updating the state, so the row stays in change and the user can correct it.
    WriteRow();
  } catch (const TKvError& e) {
    box_.Io().Error(e.Text());
    return;
  }
  // The grid is rebuilt and the saved record reselected only when Save reports success.
  if (editor_->Save()) SelectRecNo(editor_->Table().RecNo());
  UpdateState();
}

void TCodesForm::CancelChange() {
  editor_->CancelChange();
  // After cancelling, the grid goes back to the table's current record, or to its first row if
  // that record is not listed.
  SelectRecNo(editor_->Table().RecNo());
  UpdateState();
}

void TCodesForm::DeleteRow() {
  try {
    editor_->Delete();
  } catch (const TKvError& e) {
    box_.Io().Error(e.Text());
  }
  if (editor_->Restarted()) {
    // The database started again: nothing of the old rows is left to show.
    QDialog::accept();
    return;
  }
  SelectRecNo(editor_->Table().RecNo());
  UpdateState();
}

void TCodesForm::reject() {
  // Close asks its question through this callback. On Yes the widgets are written into the row
  // before the answer is returned.
  const bool close = editor_->Close([this](const QString& question) {
    const auto answer = QMessageBox::question(this, windowTitle(), question,
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) WriteRow();
    return answer == QMessageBox::Yes  ? TClassifierEditor::kYes
           : answer == QMessageBox::No ? TClassifierEditor::kNo
                                       : TClassifierEditor::kCancel;
  });
  if (close) QDialog::reject();
}
