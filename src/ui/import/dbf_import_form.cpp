/*
 * Builds the DBF transfer window around a TBindingSet. The constructor opens the foreign table and
 * sets up the set in the chosen direction with that table's base name and fields. It then fills
 * the year list and draws the lists from the set. Adding, deleting and loading bindings each
 * change the set first and then redraw every list through ShowLists, so the lists are always a
 * view of the set. RunTransfer passes the set's bindings, the year and the code-page choice to
 * TDbfTransfer. It shows that run's report and closes the dialog only on success.
 */
#include "ui/import/dbf_import_form.h"

#include <QApplication>
#include <QDate>
#include <QFileInfo>

#include "import/dbf_transfer.h"
#include "platform/dbf/dbf_table.h"
#include "platform/error.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "ui/import/imp_result_form.h"
#include "ui_dbf_import_form.h"

namespace {
const QString kFilter = QStringLiteral("Файлы соответствий (*.txt)|*.txt|Все файлы|*.*");

// Each item shows the field caption and carries "table.name" under Qt::UserRole as its id. Later
// steps match items by this id, not by their text. Checkable lists start with every box unchecked.
void Fill(QListWidget* w, const QList<TBindField>& fields, bool checkable = false) {
  w->clear();
  for (const TBindField& f : fields) {
    auto* item = new QListWidgetItem(f.caption, w);
    item->setData(Qt::UserRole, f.table + QLatin1Char('.') + f.name);
    if (checkable) {
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
  }
}
}  // namespace

TDbfImportForm::TDbfImportForm(TDataBox& box, const QString& folder, const QString& fileName, bool import,
                               QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TDbfImportForm>()), box_(box), path_(folder + fileName),
      import_(import) {
  ui_->setupUi(this);
  foreign_ = std::make_unique<Dbf::TDbfTable>();
  // An import only reads the foreign table.
  foreign_->Open(path_, Dbf::TOpenMode::Shared, import);
  set_.Setup(import ? TBindingSet::TDirection::Import : TBindingSet::TDirection::Export,
             QFileInfo(foreign_->TableName()).completeBaseName(), foreign_->Fields());
  // The year list runs from 2002 up to the current year, and the data module's report year is
  // chosen in it.
  for (int y = 2002; y <= QDate::currentDate().year(); ++y) ui_->CB_Year->addItem(QString::number(y));
  ui_->CB_Year->setCurrentText(QString::number(box.ReportYear()));
  // An export keeps only the first page and hides the year, because RunExport takes no year.
  if (!import) {
    ui_->CB_CodePage->setText(QStringLiteral("Выходные данные должны быть в Windows кодировке"));
    ui_->PC_Kind->removeTab(1);
    ui_->L_Year->hide();
    ui_->CB_Year->hide();
  }
  // Keeps LB_Order in step with the checks in LB_Split. Checking a field appends it to LB_Order
  // unless an item with the same id is already there. Unchecking removes every LB_Order item with
  // that id. LB_Order therefore lists the checked fields in the order they were checked, until the
  // arrows reorder them.
  connect(ui_->LB_Split, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    const QString id = item->data(Qt::UserRole).toString();
    QList<QListWidgetItem*> in;
    for (int i = 0; i < ui_->LB_Order->count(); ++i)
      if (ui_->LB_Order->item(i)->data(Qt::UserRole).toString() == id) in << ui_->LB_Order->item(i);
    if (item->checkState() == Qt::Checked && in.isEmpty()) {
      auto* o = new QListWidgetItem(item->text(), ui_->LB_Order);
      o->setData(Qt::UserRole, id);
    } else if (item->checkState() != Qt::Checked) {
      qDeleteAll(in);
    }
  });
  // Moves the current LB_Order item up or down by one. It does nothing when no row is current or
  // when the move would leave the list; for example, row 0 moved by -1 stays put.
  auto move = [this](int by) {
    const int r = ui_->LB_Order->currentRow();
    if (r < 0 || r + by < 0 || r + by >= ui_->LB_Order->count()) return;
    ui_->LB_Order->insertItem(r + by, ui_->LB_Order->takeItem(r));
    ui_->LB_Order->setCurrentRow(r + by);
  };
  connect(ui_->BB_Up, &QPushButton::clicked, this, [move] { move(-1); });
  connect(ui_->BB_Down, &QPushButton::clicked, this, [move] { move(1); });
  // An emptied separator box falls back to ",", the same default AddBinding uses.
  connect(ui_->ED_SplitSep, &QLineEdit::editingFinished, this, [this] {
    if (ui_->ED_SplitSep->text().isEmpty()) ui_->ED_SplitSep->setText(QStringLiteral(","));
  });
  connect(ui_->BB_Add, &QPushButton::clicked, this, &TDbfImportForm::AddBinding);
  connect(ui_->BB_Del, &QPushButton::clicked, this, &TDbfImportForm::DeleteBinding);
  connect(ui_->BB_Save, &QPushButton::clicked, this, [this] {
    const QString p = box_.Io().ChooseSaveFile(QStringLiteral("Сохранить соответствия"), QString(), kFilter);
    if (!p.isEmpty()) SaveBindings(p);
  });
  connect(ui_->BB_Load, &QPushButton::clicked, this, [this] {
    const QString p = box_.Io().ChooseOpenFile(QStringLiteral("Загрузить соответствия"), QString(), kFilter);
    if (!p.isEmpty()) LoadBindings(p);
  });
  // The dialog closes only when RunTransfer reports success; otherwise it stays open to adjust the
  // bindings.
  connect(ui_->BB_Run, &QPushButton::clicked, this, [this] {
    if (RunTransfer()) accept();
  });
  connect(ui_->BB_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  ShowLists();
}

TDbfImportForm::~TDbfImportForm() = default;

// An import always opens on the first page.
int TDbfImportForm::ShowImport() {
  ui_->PC_Kind->setCurrentIndex(0);
  return exec();
}

int TDbfImportForm::ShowExport() { return exec(); }

void TDbfImportForm::ShowLists() {
  Fill(ui_->LB_Source, set_.Sources());
  Fill(ui_->LB_Dest, set_.Destinations());
  // Setting each new item's check state would emit itemChanged and reach the LB_Order handler, so
  // signals are blocked while LB_Split is refilled. LB_Order is then cleared, because every split
  // check has just been reset.
  ui_->LB_Split->blockSignals(true);
  Fill(ui_->LB_Split, set_.SplitFields(), true);
  ui_->LB_Split->blockSignals(false);
  ui_->LB_Order->clear();
  ui_->LB_Bindings->clear();
  for (const TFieldsPaar& b : set_.Bindings()) ui_->LB_Bindings->addItem(set_.Caption(b));
}

void TDbfImportForm::AddBinding() {
  const int source = ui_->LB_Source->currentRow();
  QString message;
  bool ok = false;
  // For one-to-many, each LB_Order id is cut after its first dot and turned into a split index, in
  // the list's current order; for example, "T.FIO" gives SplitIndex("FIO"). Only the first
  // character of the separator box is used, and "," is used when the box is empty.
  if (ui_->PC_Kind->currentWidget() == ui_->TS_OneToMany) {
    QList<int> order;
    for (int i = 0; i < ui_->LB_Order->count(); ++i) {
      const QString id = ui_->LB_Order->item(i)->data(Qt::UserRole).toString();
      order << set_.SplitIndex(id.mid(id.indexOf(QLatin1Char('.')) + 1));
    }
    const QString sep = ui_->ED_SplitSep->text();
    ok = set_.AddOneToMany(source, order, sep.isEmpty() ? QLatin1Char(',') : sep[0], message);
  } else {
    ok = set_.AddOneToOne(source, ui_->LB_Dest->currentRow(), message);
  }
  // On refusal the set's message is shown and the lists are not redrawn, so the user's selections
  // remain.
  if (!ok) {
    box_.Io().Error(message);
    return;
  }
  ShowLists();
}

void TDbfImportForm::DeleteBinding() {
  set_.Remove(ui_->LB_Bindings->currentRow());
  ShowLists();
}

void TDbfImportForm::SaveBindings(const QString& path) {
  QString message;
  // Both outcomes show the set's message, as information on success and as an error on failure.
  if (set_.Save(path, message)) box_.Io().Info(message);
  else box_.Io().Error(message);
}

void TDbfImportForm::LoadBindings(const QString& path) {
  int misses = 0;
  QString message;
  // A failed load shows an error. A load that succeeds but leaves some bindings unmatched (misses
  // > 0) shows a warning. A clean load stays silent. The lists are redrawn in every case.
  if (!set_.Load(path, misses, message)) box_.Io().Error(message);
  else if (misses > 0) box_.Io().Warning(message);
  ShowLists();
}

bool TDbfImportForm::RunTransfer() {
  // With no bindings nothing runs and false keeps the dialog open.
  if (set_.Bindings().isEmpty()) return false;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The wait cursor and the disabled controls cover only the run. A TKvError is caught and shown,
  // so both are restored afterwards and ok stays false.
  box_.DisableControls();
  TDbfTransfer t(box_, *foreign_, path_);
  bool ok = false;
  try {
    ok = import_ ? t.RunImport(set_.Bindings(), ui_->CB_Year->currentText().toInt(), ui_->CB_CodePage->isChecked())
                 : t.RunExport(set_.Bindings(), ui_->CB_CodePage->isChecked());
  } catch (const TKvError& e) {
    box_.Io().Error(e.Text());
  }
  box_.EnableControls();
  QApplication::restoreOverrideCursor();
  // The report is shown whenever it has lines, whether the run succeeded or not, and it gets an
  // export title when exporting.
  if (!t.Report().lines.isEmpty()) {
    TFm_ImpResult result(t.Report().lines, box_.Io(), this);
    result.setObjectName(QStringLiteral("TFm_ImpResult"));
    if (!import_) result.setWindowTitle(QStringLiteral("Отчет ошибок экспорта"));
    result.exec();
  }
  return ok;
}
