/*
 * Lists the persons whose application data differ from their current data, for a chosen kind and
 * year, and lets the user tick whom to update. The kind is ADV-2 for CB_DocKind's first item and
 * ADV-3 otherwise; Person::TActualization gathers the rows. rows_ holds the gathered rows with
 * their ticks. Show rebuilds the table from rows_, one table row per changed field, and the item
 * change handler writes each tick back into rows_. Accept passes rows_ to the same TActualization,
 * and the dialog closes only when that returns true.
 */
#include "ui/person/actualization_form.h"

#include <QHeaderView>
#include <QTableWidget>

#include "codes/work_modes.h"
#include "storage/data_box.h"
#include "ui_actualization_form.h"

TActualizationForm::TActualizationForm(TDataBox& box, QWidget* parent)
    : QDialog(parent), box_(box), act_(box), ui_(std::make_unique<Ui::TActualizationForm>()) {
  ui_->setupUi(this);
  const int last = Codes::LastYear(Codes::kModeADV2);
  // The years run from 2002 to the last ADV-2 year.
  for (int y = 2002; y <= last; ++y) ui_->CB_Year->addItem(QString::number(y));
  // The report year is clamped into that range; for example, 2000 shows 2002.
  ui_->CB_Year->setCurrentText(QString::number(std::clamp(box_.ReportYear(), 2002, last)));
  ui_->DBG_Actual->horizontalHeader()->setStretchLastSection(true);
  connect(ui_->BB_Gather, &QPushButton::clicked, this, &TActualizationForm::Gather);
  connect(ui_->BB_Accept, &QPushButton::clicked, this, [this] {
    if (Accept()) accept();
  });
  connect(ui_->BB_Close, &QPushButton::clicked, this, &QDialog::reject);
  auto tickAll = [this](bool on) {
    for (auto& r : rows_) r.selected = on;
    // Show is needed because the table's ticks are drawn from rows_.
    Show();
  };
  connect(ui_->BB_SelectAll, &QPushButton::clicked, this, [tickAll] { tickAll(true); });
  connect(ui_->BB_UnselectAll, &QPushButton::clicked, this, [tickAll] { tickAll(false); });
  connect(ui_->DBG_Actual, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // UserRole holds the index into rows_, or -1 on a person's later lines, so only each person's
    // first line can update a tick.
    const int row = item->data(Qt::UserRole).toInt();
    if (item->column() == 0 && row >= 0 && row < rows_.size()) rows_[row].selected = item->checkState() == Qt::Checked;
  });
}

TActualizationForm::~TActualizationForm() = default;

void TActualizationForm::Gather() {
  const int mode = ui_->CB_DocKind->currentIndex() == 0 ? Codes::kModeADV2 : Codes::kModeADV3;
  rows_ = act_.Gather(mode, ui_->CB_Year->currentText().toInt());
  Show();
}

bool TActualizationForm::Accept() { return act_.Accept(rows_); }

void TActualizationForm::Show() {
  QTableWidget* t = ui_->DBG_Actual;
  // The blocker keeps itemChanged quiet while items are created, so building the table writes
  // nothing back into rows_.
  const QSignalBlocker block(t);
  t->setRowCount(0);
  for (int i = 0; i < rows_.size(); ++i) {
    const Person::TActualRow& r = rows_[i];
    for (const QString& f : r.changed) {
      const int at = t->rowCount();
      t->insertRow(at);
      auto* tick = new QTableWidgetItem;
      // The first changed field of a person carries the check box and the name. For example,
      // changes in FAM and NAME1 give two table rows, the second with no tick and a blank name.
      tick->setData(Qt::UserRole, f == r.changed.first() ? i : -1);
      if (f == r.changed.first()) {
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        tick->setCheckState(r.selected ? Qt::Checked : Qt::Unchecked);
      } else {
        tick->setFlags(Qt::ItemIsEnabled);
      }
      t->setItem(at, 0, tick);
      t->setItem(at, 1, new QTableWidgetItem(f == r.changed.first()
                                                 ? (r.current.value("O_FAM") + ' ' + r.current.value("O_NAME1") +
                                                    ' ' + r.current.value("O_NAME2")).simplified()
                                                 : QString()));
      t->setItem(at, 2, new QTableWidgetItem(f));
      // A cancellation shows what it cancels.
      const bool cancel = f.startsWith(QLatin1String("CANC"));
      // For a cancellation, the old value shown is O_NAME2 for CANCNAME and O_BREGION for any
      // other CANC field; other fields show O_<field> against C_<field>.
      const QString was = cancel ? r.current.value(f == "CANCNAME" ? "O_NAME2" : "O_BREGION") : r.current.value("O_" + f);
      const QString now = cancel ? QStringLiteral("ОТМЕНА") : r.application.value("C_" + f);
      t->setItem(at, 3, new QTableWidgetItem(was + QStringLiteral(" → ") + now));
    }
  }
}
