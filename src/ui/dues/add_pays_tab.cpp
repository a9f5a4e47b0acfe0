/*
 * Shows a person's additional contributions from the card part's working copy (TMemAddPays) in a
 * grid and runs the add, edit and delete commands on it. Each command first records the current
 * row, then calls beforeChange, which may put the card into editing and reload the rows. It then
 * refreshes, restores that row in the copy, and changes the copy through the dialog or Delete.
 * AfterCommand refreshes, takes the focus back and emits Changed. AttachAddPaysTab turns Changed
 * into marking the card and the main window modified. The model caches order texts per row, so it
 * must be reset whenever the copy's rows change.
 */
#include "ui/dues/add_pays_tab.h"

#include <QAbstractTableModel>
#include <QHeaderView>

#include "dues/add_pays.h"
#include "person/add_pays_part.h"
#include "dues/money.h"
#include "storage/data_box.h"
#include "ui/dues/form_add_pays_edit.h"
#include "ui/main/main_form.h"
#include "ui/person/person_card_view.h"
#include "ui_add_pays_tab.h"

// The working copy as the grid shows it, with the order's display texts.
class TAddPaysModel : public QAbstractTableModel {
public:
  TAddPaysModel(TDataBox& box, TMemAddPays& mem, QObject* parent) : QAbstractTableModel(parent), box_(box), mem_(mem) {}

  // Each row's payment order is looked up once per reset. Column 0 gets the order's short number
  // text, empty when PayChargeStore::Find finds none. Column 3 gets "ВД" when
  // PayChargeStore::Unloaded holds for the order.
  void Reset() {
    beginResetModel();
    views_.clear();
    exps_.clear();
    for (const TAddPay& r : mem_.Rows()) {
      const std::optional<TPayCharge> o = PayChargeStore::Find(box_, r.payChargId);
      views_ << (o ? PayChargeRules::ShortViewText(o->payNum) : QString());
      exps_ << (PayChargeStore::Unloaded(box_, r.payChargId) ? QStringLiteral("ВД") : QString());
    }
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(mem_.Rows().size()); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
    static const char16_t* const kCaptions[] = {u"Платежное поручение", u"Сумма ДСВ застрахованного лица",
                                                u"Сумма ДСВ страхователя", u"Выгружено"};
    return section >= 0 && section < 4 ? QString::fromUtf16(kCaptions[section]) : QVariant();
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // An index past the copy's current rows gives nothing. Columns 0 and 3 use QStringList::value,
    // which returns an empty text past the cached lists.
    if (!index.isValid() || index.row() >= int(mem_.Rows().size())) return {};
    const TAddPay& r = mem_.Rows()[size_t(index.row())];
    if (role == Qt::TextAlignmentRole && (index.column() == 1 || index.column() == 2))
      return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
      case 0: return views_.value(index.row());
      case 1: return Money::Text(r.sum, QLatin1Char(','));
      case 2: return Money::Text(r.sumOrg, QLatin1Char(','));
      case 3: return exps_.value(index.row());
      default: return {};
    }
  }

private:
  TDataBox& box_;
  TMemAddPays& mem_;
  QStringList views_, exps_;
};

TAddPaysTab::TAddPaysTab(TDataBox& box, TMemAddPays& mem, QWidget* parent)
    : QWidget(parent), box_(box), mem_(mem), ui_(std::make_unique<Ui::TAddPaysTab>()) {
  ui_->setupUi(this);
  model_ = new TAddPaysModel(box_, mem_, this);
  ui_->DBG_AddPays->setModel(model_);
  ui_->DBG_AddPays->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  ui_->DBG_AddPays->horizontalHeader()->setStretchLastSection(true);
  ui_->DBG_AddPays->addActions({ui_->PM_AddPayAdd, ui_->PM_AddPayEdit, ui_->PM_AddPayDel});
  connect(ui_->BBa_Add, &QPushButton::clicked, this, &TAddPaysTab::Add);
  connect(ui_->BBa_Edit, &QPushButton::clicked, this, &TAddPaysTab::Edit);
  connect(ui_->BBa_Del, &QPushButton::clicked, this, &TAddPaysTab::Delete);
  connect(ui_->PM_AddPayAdd, &QAction::triggered, this, &TAddPaysTab::Add);
  connect(ui_->PM_AddPayEdit, &QAction::triggered, this, &TAddPaysTab::Edit);
  connect(ui_->PM_AddPayDel, &QAction::triggered, this, &TAddPaysTab::Delete);
  connect(ui_->DBG_AddPays, &QTableView::doubleClicked, this, &TAddPaysTab::Edit);
  Refresh();
}

TAddPaysTab::~TAddPaysTab() = default;

void TAddPaysTab::Refresh() {
  model_->Reset();
  // Reselects the copy's current row in the grid. A negative value means no current row and
  // selects nothing.
  if (mem_.Current() >= 0) ui_->DBG_AddPays->selectRow(mem_.Current());
  SetButtons();
}

int TAddPaysTab::CurrentRow() const {
  const QModelIndex i = ui_->DBG_AddPays->currentIndex();
  // With no grid selection, the copy's own current row is used instead.
  return i.isValid() ? i.row() : mem_.Current();
}

void TAddPaysTab::SetButtons() {
  ui_->BBa_Edit->setEnabled(mem_.CanEdit());
  ui_->BBa_Del->setEnabled(mem_.CanEdit());
  ui_->PM_AddPayEdit->setEnabled(mem_.CanEdit());
  ui_->PM_AddPayDel->setEnabled(mem_.CanEdit());
}

void TAddPaysTab::Add() { RunDialog(true); }

// Edit opens the dialog in add mode whenever the copy's EditMeansAdd is true.
void TAddPaysTab::Edit() { RunDialog(mem_.EditMeansAdd()); }

void TAddPaysTab::Delete() {
  if (!mem_.CanEdit()) return;
  const int row = CurrentRow();
  // The row is read before beforeChange because putting the card into editing reloads the rows.
  // SetCurrent after Refresh puts the copy back on that position before deleting.
  if (beforeChange && !beforeChange()) return;
  Refresh();
  mem_.SetCurrent(row);
  mem_.Delete(box_.Io());
  AfterCommand();
}

void TAddPaysTab::RunDialog(bool adding) {
  const int row = CurrentRow();
  if (beforeChange && !beforeChange()) return;
  // Putting the card into editing reads the rows again.
  Refresh();
  mem_.SetCurrent(row);
  // -1 tells the dialog a new row is being entered. Otherwise it receives the copy's current row
  // index, which its ConfirmSave check uses.
  TFormAddPaysEdit dialog(box_, mem_, adding ? -1 : mem_.Current(), this);
  if (!adding && mem_.CurrentRow()) dialog.SetRow(*mem_.CurrentRow());
  // A cancelled dialog leaves the copy unchanged, but AfterCommand still runs and emits Changed.
  if (dialog.exec() == QDialog::Accepted) mem_.Apply(adding, dialog.Row());
  AfterCommand();
}

// Whatever the command came to, the card counts as edited, so that it
// can be saved.
void TAddPaysTab::AfterCommand() {
  Refresh();
  ui_->DBG_AddPays->setFocus();
  emit Changed();
}

TAddPaysTab* AttachAddPaysTab(TMainForm& main, TPersonCardView& view) {
  Person::TAddPaysPart* part = view.Card().FindPart<Person::TAddPaysPart>();
  if (!part) return nullptr;
  auto* tab = new TAddPaysTab(main.Box(), part->Mem());
  tab->setObjectName(QStringLiteral("AddPaysTab"));
  view.AddPart(QStringLiteral("TS_AddPaysRegistry"), tab, nullptr);
  // Captures the view by reference, so the view must outlive the tab. Returns false, refusing the
  // command, when the card stays in View state after Edit.
  tab->beforeChange = [&view] {
    if (view.Card().State() == Person::TRecordState::View) view.Edit();
    return view.Card().State() != Person::TRecordState::View;
  };
  // Captures main and view by reference, so both must outlive the tab's connection.
  QObject::connect(tab, &TAddPaysTab::Changed, &main, [&main, &view] {
    view.Card().MarkModified();
    main.SetModified(true);
  });
  // The card reloads the rows with the person, the mode and the year.
  QObject::connect(&main, &TMainForm::PersonChanged, tab, &TAddPaysTab::Refresh, Qt::QueuedConnection);
  QObject::connect(&main, &TMainForm::ModeChanged, tab, [tab](int) { tab->Refresh(); }, Qt::QueuedConnection);
  QObject::connect(&main, &TMainForm::YearChanged, tab, [tab](int) { tab->Refresh(); }, Qt::QueuedConnection);
  return tab;
}
