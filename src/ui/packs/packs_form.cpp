/*
 * Runs the packs dialog. It gathers the kind, year, quarter, starting number, date and payment
 * order from its controls, hands them to the forming engine or the statement pack, and reloads the
 * pack list from the registry after each action. The kind, year and quarter boxes cascade: a kind
 * change refills the years, and a year change refills the quarters and the proposed number;
 * filling_ mutes these handlers while the boxes are rebuilt. running_ blocks the forming actions
 * and the window's closing while a run is on. changed_ records any formed, re-formed or disbanded
 * pack, so done() has the main window rebuild its person list.
 */
#include "ui/packs/packs_form.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QPrinter>
#include <QSpinBox>

#include "codes/clock.h"
#include "codes/work_modes.h"
#include "dues/pay_charge.h"
#include "packs/pack_forming.h"
#include "packs/pack_registry.h"
#include "packs/packs_view.h"
#include "packs/statement_pack.h"
#include "platform/error.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report_painter.h"
#include "storage/data_box.h"
#include "ui/packs/pack_exchange_commands.h"
#include "ui/dues/form_ved_due.h"
#include "ui/main/main_form.h"
#include "ui/packs/pack_list_model.h"
#include "ui/packs/packs_opt_form.h"
#include "ui/packs/protocol_form.h"
#include "ui/common/qt_user_io.h"
#include "ui/common/report_preview.h"
#include "ui_packs_form.h"

namespace {
// The warning ChosenPack gives when there is no current row.
const QString kNoPacks = QStringLiteral("Нет выгруженных пачек.");
}

TPacksForm::TPacksForm(TDataBox& box, TUserIo& io, TMainForm* main, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TPacksForm>()), box_(box), io_(io), main_(main) {
  ui_->setupUi(this);
  model_ = new TPackListModel(this);
  ui_->DBG_Packs->setModel(model_);
  ui_->DBG_Packs->verticalHeader()->hide();
  ui_->DBG_Packs->setWordWrap(false);
  ui_->DBG_Packs->horizontalHeader()->setSectionsClickable(true);
  ui_->DBG_Packs->horizontalHeader()->setStretchLastSection(true);

  filling_ = true;
  for (const PacksView::TKindItem& k : PacksView::KindItems()) ui_->CB_WorkMode->addItem(k.text, k.mode);
  // ItemOfMode maps the data box's working mode to the index of its kind item.
  ui_->CB_WorkMode->setCurrentIndex(PacksView::ItemOfMode(box_.WorkMode()));
  ui_->DE_MakeDate->setDate(TClock::Today());
  filling_ = false;
  // The payment orders are filled before FillYears, which then enables or disables LE_PayCharge
  // for the chosen kind.
  FillPayOrders();
  FillYears();
  ShowFormat();

  connect(ui_->CB_WorkMode, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) FillYears();
  });
  connect(ui_->CB_Year, &QComboBox::currentIndexChanged, this, [this] {
    if (filling_) return;
    FillQuarters();
    ProposeNumber();
  });
  connect(ui_->LE_Quart, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) ProposeNumber();
  });
  connect(ui_->SB_MakePack, &QPushButton::clicked, this, &TPacksForm::MakePacks);
  connect(ui_->SB_ReMakePack, &QPushButton::clicked, this, &TPacksForm::ReformPack);
  connect(ui_->SB_DeletePack, &QPushButton::clicked, this, &TPacksForm::DisbandPack);
  connect(ui_->SB_PackSave, &QPushButton::clicked, this, &TPacksForm::SavePack);
  connect(ui_->SB_LoadPack, &QPushButton::clicked, this, &TPacksForm::LoadPack);
  connect(ui_->SB_CheckPSN, &QPushButton::clicked, this, &TPacksForm::CheckPack);
  connect(ui_->SB_AddOpt, &QPushButton::clicked, this, &TPacksForm::EditOptions);
  connect(ui_->BB_Close, &QPushButton::clicked, this, &QDialog::accept);
  // Title clicks only sort; the model ignores a column that SortRows does not take.
  connect(ui_->DBG_Packs->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { model_->SortByColumn(column); });

  // The list opens sorted by number, on its last row.
  model_->SortByColumn(PacksView::kColNumber);
  // RefreshList keeps the sort set just above, because SetRows applies sortColumn_ again.
  RefreshList();
  if (model_->rowCount() > 0) ui_->DBG_Packs->selectRow(model_->rowCount() - 1);
  ui_->DBG_Packs->resizeColumnsToContents();
}

TPacksForm::~TPacksForm() = default;

int TPacksForm::Mode() const { return ui_->CB_WorkMode->currentData().toInt(); }
int TPacksForm::Year() const { return ui_->CB_Year->currentData().toInt(); }
// A disabled quarter box counts as quarter 0, whatever it shows.
int TPacksForm::Quarter() const { return ui_->LE_Quart->isEnabled() ? ui_->LE_Quart->currentData().toInt() : 0; }
qint64 TPacksForm::PayOrder() const {
  // With no current item (index -1) the result is 0, the key for no payment order.
  return ui_->LE_PayCharge->currentIndex() >= 0 ? ui_->LE_PayCharge->currentData().toLongLong() : 0;
}

void TPacksForm::FillPayOrders() {
  QComboBox* box = ui_->LE_PayCharge;
  // The chosen order is kept across the refill by its key. When that key is gone or nothing was
  // chosen, the last order is taken; with an empty list, count() - 1 makes the index -1.
  const QVariant keep = box->currentIndex() >= 0 ? box->currentData() : QVariant();
  box->clear();
  for (const TPayCharge& o : PayChargeStore::List(box_)) box->addItem(PayChargeRules::ViewText(o), QVariant(o.uniqNum));
  const int kept = keep.isValid() ? box->findData(keep) : -1;
  box->setCurrentIndex(kept >= 0 ? kept : box->count() - 1);
}

template <typename F>
void TPacksForm::Guarded(F&& f) {
  // Errors end the action with their message, never the window.
  try {
    f();
  } catch (const TKvError& e) {
    // Only TKvError is caught here; other exception types pass on to the caller.
    io_.Error(e.Text());
  }
}

void TPacksForm::FillYears() {
  const int mode = Mode();
  // The year shown before the refill is kept when there was one; an empty box gives Year() 0, and
  // then the data box's report year is wanted.
  const int wanted = Year() > 0 ? Year() : box_.ReportYear();
  // filling_ mutes the year box's handler while clear() and addItem move its index, so quarters
  // and the number are filled only once, below.
  filling_ = true;
  ui_->CB_Year->clear();
  for (int y : PacksView::YearList(mode)) ui_->CB_Year->addItem(QString::number(y), y);
  const int year = PacksView::ChooseYear(mode, wanted);
  // If the chosen year is not in the list, findData gives -1 and qMax takes the first year.
  ui_->CB_Year->setCurrentIndex(qMax(0, ui_->CB_Year->findData(year)));
  ui_->LE_PayCharge->setEnabled(PacksView::PayOrderEnabled(mode));
  filling_ = false;
  FillQuarters();
  ProposeNumber();
}

void TPacksForm::FillQuarters() {
  const int year = Year();
  filling_ = true;
  ui_->LE_Quart->clear();
  // Quarter 0 always heads the list and is selected after every refill, whatever the year.
  ui_->LE_Quart->addItem(QStringLiteral("0"), 0);
  for (const Codes::TQuarterRow& q : PacksView::QuarterChoices(year))
    ui_->LE_Quart->addItem(QStringLiteral("%1  %2 - %3  (%4)")
                               .arg(q.quart)
                               .arg(q.dBegin.toString(QStringLiteral("dd.MM.yyyy")),
                                    q.dEnd.toString(QStringLiteral("dd.MM.yyyy")), q.qList),
                           q.quart);
  ui_->LE_Quart->setCurrentIndex(0);
  ui_->LE_Quart->setEnabled(PacksView::QuarterEnabled(year));
  filling_ = false;
}

// The registry proposes the next number for the year shown; an empty year box passes 0.
void TPacksForm::ProposeNumber() { ui_->SE_PackNum->setValue(TPackRegistry(box_).NextPackNumber(Year())); }

void TPacksForm::ShowFormat() { ui_->JL_OutPutFormat->setText(PacksView::OutputFormatText(box_.Cfg().OutPutFormat)); }

void TPacksForm::SavePack() {
  Guarded([&] {
    const qint64 key = CurrentRowKey();
    // With no current row the key is 0 and Unload gets no pack. After a written file the list is
    // reloaded and the same pack is selected again by its key.
    if (PackExchangeUi::Unload(this, box_, key ? TPackRegistry(box_).Row(key) : std::nullopt)) RefreshList(key);
  });
}

void TPacksForm::LoadPack() {
  Guarded([&] {
    // A cancelled chooser leaves changed_ and the list as they were.
    if (!PackExchangeUi::Load(this, box_)) return;
    changed_ = true;
    RefreshList();
  });
}

void TPacksForm::CheckPack() {
  Guarded([&] {
    // The runner is made on the first check, with the window as its QObject parent, and reused by
    // later checks.
    if (!checker_) checker_ = new TPackCheckRunner(box_, this);
    const qint64 key = CurrentRowKey();
    checker_->Check(key ? TPackRegistry(box_).Row(key) : std::nullopt);
  });
}

std::optional<TPackRow> TPacksForm::ChosenPack() {
  const TPackRow* row = model_->Row(ui_->DBG_Packs->currentIndex().row());
  // An empty list or a missing current row both give the kNoPacks warning.
  if (model_->rowCount() == 0 || !row) {
    io_.Warning(kNoPacks);
    return std::nullopt;
  }
  return *row;
}

qint64 TPacksForm::CurrentRowKey() const {
  const TPackRow* r = model_->Row(ui_->DBG_Packs->currentIndex().row());
  // 0 when no row is current; the callers read 0 as no pack.
  return r ? r->uniqNum : 0;
}

void TPacksForm::RefreshList(qint64 keepRow) {
  QHash<qint64, QString> payNums;
  for (const TPayCharge& o : PayChargeStore::List(box_)) payNums.insert(o.uniqNum, o.payNum);
  // payNums maps each payment order's key to its number for the list's texts, read fresh on every
  // refresh.
  model_->SetRows(TPackRegistry(box_).Rows(), std::move(payNums));
  ui_->DBG_Packs->resizeColumnsToContents();
  // With keepRow 0 no row is selected here; callers that want the last row select it themselves.
  for (int i = 0; i < model_->rowCount(); ++i)
    if (keepRow != 0 && model_->Row(i)->uniqNum == keepRow) ui_->DBG_Packs->selectRow(i);
}

void TPacksForm::ShowForms(const TPreparedReport& pages, const TFormedPack& pack) {
  const TReportPaintOptions paint{box_.Cfg().PrintFontName, box_.Cfg().PrintFontDeltaSize};
  const QString title = QStringLiteral("Пачка №%1").arg(pack.number);
  // With PreviewForms off, the pages go straight to a high-resolution QPrinter with the pack
  // number as the document name.
  if (box_.Cfg().PreviewForms) {
    PreviewReport(pages, paint, title, this);
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(title);
  ReportPainter::Paint(pages, printer, paint);
}

void TPacksForm::ShowProtocol() {
  // An empty protocol opens no window.
  if (protocol_.isEmpty()) return;
  TProtocolForm protocol(protocol_, this);
  protocol.exec();
}

void TPacksForm::MakePacks() {
  if (running_) return;  // a click during a run does nothing
  const int mode = Mode();
  // The statement-of-payments kind takes its own path, with its own window and forming.
  if (mode == StatementPack::kKind) {
    MakeStatementPack();
    return;
  }
  // Kinds outside FormedModes get the info message, and no run starts.
  if (!TPackForming::FormedModes().contains(mode)) {
    io_.Info(QStringLiteral("Пачки этого вида документов пока не формируются."));
    return;
  }
  running_ = true;
  TFormingOptions o = TPackForming::FromSettings(box_.Cfg());
  o.mode = mode;
  o.year = Year();
  o.quarter = Quarter();
  o.startNumber = ui_->SE_PackNum->value();
  o.date = ui_->DE_MakeDate->date();
  // Only kinds whose payment order box is enabled pass a payment order; the others keep what
  // FromSettings gave.
  if (PacksView::PayOrderEnabled(mode)) o.payChargId = PayOrder();
  // During the run, each formed pack's pages go to ShowForms through this callback.
  o.printout = [this](const TPreparedReport& pages, const TFormedPack& pack) { ShowForms(pages, pack); };
  // Only a Qt user io has a cancel flag to clear; other TUserIo kinds skip this step.
  if (auto* qt = dynamic_cast<TQtUserIo*>(&io_)) qt->ClearCancel();
  if (main_) main_->SetBusy(1);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The protocol is cleared before the run, so a run that throws leaves it empty and ShowProtocol
  // opens nothing.
  protocol_.clear();
  Guarded([&] {
    const TFormingResult r = TPackForming(box_).Run(o);
    protocol_ = r.protocol;
    // A cancelled run counts as a change even when it formed no packs.
    if (!r.packs.isEmpty() || r.cancelled) changed_ = true;
  });
  // Guarded catches TKvError, so the cursor, the busy state and running_ are restored even after
  // an error.
  QApplication::restoreOverrideCursor();
  if (main_) main_->SetBusy(0);
  running_ = false;
  ProposeNumber();
  RefreshList();
  if (model_->rowCount() > 0) ui_->DBG_Packs->selectRow(model_->rowCount() - 1);
  ShowProtocol();
}

void TPacksForm::MakeStatementPack() {
  const int year = Year();
  // Years up to 2001 are refused before running_ is set.
  if (year <= 2001) {
    io_.Warning(QStringLiteral("Формирование ведомости уплаты для отчетного периода\r\nдо 2002 года (старые "
                               "индивидуальные сведения)\r\nбудет доступно только в следующих версиях программы."));
    return;
  }
  running_ = true;
  protocol_.clear();
  Guarded([&] {
    qint64 statement = 0;
    // When the statement window returns false, nothing is formed; on success it fills statement
    // with the statement's key.
    if (!TFormVedDue::Execute(box_, year, ui_->DE_MakeDate->date(), this, &statement)) return;
    // The options start from StatementPack's defaults for the year, not from FromSettings. The
    // number, date, print forms and printout are then set from the window.
    TFormingOptions o = StatementPack::DefaultOptions(box_, year);
    o.startNumber = ui_->SE_PackNum->value();
    o.date = ui_->DE_MakeDate->date();
    o.printForms = box_.Cfg().MakePrintForms;
    o.printout = [this](const TPreparedReport& pages, const TFormedPack& pack) { ShowForms(pages, pack); };
    const TFormingResult r = StatementPack::Form(box_, statement, o);
    protocol_ = r.protocol;
    if (!r.packs.isEmpty()) changed_ = true;
  });
  // Unlike MakePacks, this path sets no wait cursor and no busy state.
  running_ = false;
  ProposeNumber();
  RefreshList();
  if (model_->rowCount() > 0) ui_->DBG_Packs->selectRow(model_->rowCount() - 1);
  ShowProtocol();
}

void TPacksForm::ReformPack() {
  if (running_) return;
  const std::optional<TPackRow> chosen = ChosenPack();
  if (!chosen) return;
  // A copy of the row, because RefreshList later replaces the model's rows.
  const TPackRow pack = *chosen;
  // Packs of docType "ВУПЛ" are refused with the message, before any question is asked.
  if (pack.docType == QStringLiteral("ВУПЛ")) {
    io_.Info(QStringLiteral("Пачка с ведомостью уплаты (АДВ-11) не может быть переформирована.\r\n"
                            "Удалите пачку, а затем сформируйте ее заново."));
    return;
  }
  if (!io_.Ask(QStringLiteral("Переформировать пачку №%1 за %2 год ?").arg(pack.number).arg(pack.year))) return;
  running_ = true;
  TFormingOptions o = TPackForming::FromSettings(box_.Cfg());
  o.softReform = box_.Cfg().SoftReUnLoad;
  o.date = ui_->DE_MakeDate->date();
  o.printout = [this](const TPreparedReport& pages, const TFormedPack& formed) { ShowForms(pages, formed); };
  if (auto* qt = dynamic_cast<TQtUserIo*>(&io_)) qt->ClearCancel();
  if (main_) main_->SetBusy(1);
  protocol_.clear();
  // Errors are caught here directly, so a second message about re-forming follows the error's own
  // text.
  try {
    const TFormingResult r = TPackForming(box_).Reform(pack.uniqNum, o);
    protocol_ = r.protocol;
    // changed_ is set only on success; a thrown error skips it.
    changed_ = true;
  } catch (const TKvError& e) {
    io_.Error(e.Text());
    io_.Error(QStringLiteral("Ошибка при переформировании пачки."));
  }
  if (main_) main_->SetBusy(0);
  running_ = false;
  ProposeNumber();
  // After re-forming, the same pack is selected again by its key.
  RefreshList(pack.uniqNum);
  ShowProtocol();
}

void TPacksForm::DisbandPack() {
  if (running_) return;
  const std::optional<TPackRow> chosen = ChosenPack();
  if (!chosen) return;
  const TPackRow pack = *chosen;
  if (!io_.Ask(QStringLiteral("Расформировать пачку №%1 за %2 год ?").arg(pack.number).arg(pack.year))) return;
  Guarded([&] {
    TPackRegistry reg(box_);
    // When Disband returns false, changed_ and the number stay as they were.
    if (!reg.Disband(pack)) return;
    changed_ = true;
    // Only when the disbanded pack's year is the year shown: if the last remaining number plus one
    // is below the spin box value, that number is remembered. For example, last 7 with 9 shown
    // remembers 8, and ProposeNumber then shows the registry's next number.
    if (pack.year == Year()) {
      const int last = reg.LastPackNumber(pack.year);
      if (last + 1 < ui_->SE_PackNum->value()) reg.RememberPackNumber(pack.year, last + 1);
      ProposeNumber();
    }
  });
  RefreshList();
}

void TPacksForm::EditOptions() {
  TPacksOptForm form(box_.Cfg(), io_, this);
  if (form.exec() != QDialog::Accepted) return;
  // Only an accepted options window replaces the settings record; the format label is then
  // redrawn.
  box_.Cfg() = form.Result();
  ShowFormat();
}

void TPacksForm::reject() {
  if (!running_) QDialog::reject();
}

void TPacksForm::done(int result) {
  // During a run, done() refuses to close whatever the result, as reject() does for Escape.
  if (running_) return;
  // The person list shows the new ВД marks once the window closes.
  if (changed_ && main_) main_->RebuildList();
  QDialog::done(result);
}

void RegisterPackCommands(TMainForm& main, TDataBox& box) {
  main.SetCommand(QStringLiteral("MM_Packs"), [&main, &box] {
    try {
      // The window gets the data box's own io, and the main window serves as both main and parent;
      // exec blocks until the window closes.
      TPacksForm form(box, box.Io(), &main, &main);
      form.exec();
    } catch (const TKvError& e) {
      box.Io().Error(e.Text());
    }
  });
}
