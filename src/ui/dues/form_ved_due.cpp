/*
 * The statement window, working over a TStatementEditor. Controls show the editor's statement, and
 * each user change goes to one of the editor's setters. The showing_ flag keeps ShowAll's own
 * writes from echoing back to the editor. The payments, beginning-debt and end-debt grids are
 * rebuilt from the editor's lists after commands, and TKvError thrown by the editor is reported
 * through Guarded instead of escaping. Execute runs the window in the statement's year and
 * restores the status text afterwards. RegisterStatementCommands ties it to the main menu and
 * forms the pack after "Далее".
 */
#include "ui/dues/form_ved_due.h"

#include <QMenu>
#include <QTableWidget>

#include "codes/clock.h"
#include "dues/money.h"
#include "platform/error.h"
#include "packs/statement_pack.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "ui/dues/form_due_edit.h"
#include "ui/main/main_form.h"
#include "ui_form_ved_due.h"

namespace {

// Grid amounts are rounded by StatementRules::Round, to roubles when the editor asks for it,
// before formatting. The total labels are formatted without this rounding.
QString MoneyShown(qint64 kopecks, bool roubles) { return Money::Text(StatementRules::Round(kopecks, roubles)); }

// The data module works in the statement's year while the window is open.
class TYearFor {
public:
  // Saves the module's current year before switching, so the destructor can restore it however
  // Execute is left.
  TYearFor(TDataBox& box, int year) : box_(box), year_(box.ReportYear()) { box.SetReportYear(year); }
  ~TYearFor() {
    // Restoring the year may throw. The destructor swallows it, because an exception escaping a
    // destructor, possibly during unwinding, would end the program.
    try {
      box_.SetReportYear(year_);
    } catch (...) {
    }
  }

private:
  TDataBox& box_;
  int year_;
};

}  // namespace

TFormVedDue::TFormVedDue(TDataBox& box, int year, const QDate& dateFill, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TFormVedDue>()), box_(box), editor_(box, year) {
  ui_->setupUi(this);
  for (QTableWidget* g : {ui_->DBG_DuePay, ui_->DBG_BegDolg, ui_->DBG_EndDolg})
    for (int c = 0; c < 4; ++c) g->setColumnWidth(c, c == 0 ? 70 : 170);
  FillCategories();

  auto* recalc = new QMenu(ui_->BB_ReCalc);
  QAction* all = recalc->addAction(QStringLiteral("по всем"));
  all->setObjectName(QStringLiteral("MI_ReCalcAll"));
  QAction* filtered = recalc->addAction(QStringLiteral("по отфильтрованным"));
  filtered->setObjectName(QStringLiteral("MI_ReCalcFiltered"));
  ui_->BB_ReCalc->setMenu(recalc);
  connect(all, &QAction::triggered, this, [this] { Recalculate(false); });
  connect(filtered, &QAction::triggered, this, [this] { Recalculate(true); });

  connect(ui_->SB_PayIns, &QPushButton::clicked, this, [this] { AddRow(TDueList::Paid); });
  connect(ui_->SB_PayEdit, &QPushButton::clicked, this, [this] { EditRow(TDueList::Paid); });
  connect(ui_->SB_PayDel, &QPushButton::clicked, this, [this] { DeleteRow(TDueList::Paid); });
  connect(ui_->SB_BegIns, &QPushButton::clicked, this, [this] { AddRow(TDueList::BegDebt); });
  connect(ui_->SB_BegEdit, &QPushButton::clicked, this, [this] { EditRow(TDueList::BegDebt); });
  connect(ui_->SB_BegDel, &QPushButton::clicked, this, [this] { DeleteRow(TDueList::BegDebt); });
  connect(ui_->DBG_DuePay, &QTableWidget::cellDoubleClicked, this, [this] { EditRow(TDueList::Paid); });
  connect(ui_->DBG_BegDolg, &QTableWidget::cellDoubleClicked, this, [this] { EditRow(TDueList::BegDebt); });
  connect(ui_->BB_Next, &QPushButton::clicked, this, &TFormVedDue::Next);
  connect(ui_->BB_Exit, &QPushButton::clicked, this, &TFormVedDue::ExitSaving);

  connect(ui_->LE_CatCode, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    if (showing_) return;
    const qint64 before = editor_.Statement().uniqNum;
    // Changing the category may switch the editor to another statement. Only then is the whole
    // window redrawn.
    Guarded([&] { editor_.SetCategory(text); });
    if (editor_.Statement().uniqNum != before) ShowAll();
  });
  connect(ui_->CB_DopCode, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (showing_) return;
    // Index 1 sets code 1; any other index, including -1, sets 0.
    editor_.SetDopCode(index == 1 ? 1 : 0);
    ShowLists();
  });
  connect(ui_->Ed_Cnt, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (!showing_) editor_.SetMenCount(t.trimmed().toInt());
  });
  connect(ui_->Ed_In4XCount, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (!showing_) editor_.SetIn4xText(t);
  });
  connect(ui_->CB_Tarif, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    if (!showing_) editor_.SetTarif(t);
  });
  connect(ui_->CB_FormType, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    if (!showing_) editor_.SetFormType(t);
  });
  connect(ui_->DE_DateFill, &QDateEdit::dateChanged, this, [this](const QDate& d) {
    if (!showing_) editor_.SetDateFill(d);
  });
  // Any change of an accrued sum recomputes the end debt at once.
  for (QLineEdit* e : {ui_->CE_InsPart, ui_->CE_AccPart, ui_->CE_AddTarif})
    connect(e, &QLineEdit::textChanged, this, [this] {
      if (!showing_) TakeAccrued();
    });

  // An error from Open is reported, and the window still shows whatever the editor holds.
  Guarded([&] { editor_.Open(dateFill); });
  ShowAll();
  ui_->DE_DateFill->setFocus();
}

TFormVedDue::~TFormVedDue() = default;

template <typename F>
void TFormVedDue::Guarded(F&& f) {
  try {
    f();
  } catch (const TKvError& e) {
    box_.Io().Error(e.Text());
  }
}

bool TFormVedDue::Execute(TDataBox& box, int year, const QDate& dateFill, QWidget* parent, qint64* statement) {
  // Declared first so it is destroyed last, after the window and the status restore.
  TYearFor guard(box, year);
  // The window's own status texts ("Редактирование ведомости") end with it.
  TMainForm* main = nullptr;
  for (QWidget* w = parent; w && !main; w = w->parentWidget()) main = qobject_cast<TMainForm*>(w);
  // The status is read before the window sets its own. Outside the main window a fixed text is
  // restored instead.
  const QString status = main ? main->StatusText() : QStringLiteral("Просмотр записей");
  struct TStatusBack {
    TUserIo& io;
    QString text;
    ~TStatusBack() { io.Status(text); }
  } back{box.Io(), status};
  TFormVedDue w(box, year, dateFill, parent);
  const bool ok = w.exec() == QDialog::Accepted;
  // The statement key is returned even when the window closed without "Далее".
  if (statement) *statement = w.editor_.Statement().uniqNum;
  return ok;
}

// The categories valid in the working year (the data module's filter of
// the classifier).
void TFormVedDue::FillCategories() {
  TDbTable* t = box_.Table(QStringLiteral("Dbf_CLCateg"));
  if (!t || !t->IsOpen()) return;
  QStringList codes;
  for (t->First(); t->RecNo() != 0 && !t->Eof(); t->Next()) {
    const QString code = t->GetString("ST_CODE").trimmed();
    // Each code is listed once even when several classifier rows carry it. The first such row's
    // name becomes the item's tooltip.
    if (!code.isEmpty() && !codes.contains(code)) {
      codes << code;
      ui_->LE_CatCode->addItem(code);
      ui_->LE_CatCode->setItemData(ui_->LE_CatCode->count() - 1, t->GetString("Name").trimmed(), Qt::ToolTipRole);
    }
  }
}

void TFormVedDue::ShowAll() {
  showing_ = true;
  const TStatement& s = editor_.Statement();
  // While showing_ is true, the setters below do not reach the editor.
  ui_->LE_CatCode->setCurrentText(s.catCode);
  ui_->CB_DopCode->setCurrentIndex(s.dopCode == 1 ? 1 : 0);
  ui_->Ed_Cnt->setText(QString::number(s.menCount));
  ui_->Ed_In4XCount->setText(editor_.In4xText());
  ui_->CB_Tarif->setCurrentText(s.tarif);
  ui_->CB_FormType->setCurrentText(s.formType);
  if (s.dateFill.isValid()) ui_->DE_DateFill->setDate(s.dateFill);
  ui_->CE_InsPart->setText(Money::Text(s.insPart));
  ui_->CE_AccPart->setText(Money::Text(s.accPart));
  ui_->CE_AddTarif->setText(Money::Text(s.addPart));
  showing_ = false;
  ShowLists();
}

QTableWidget* TFormVedDue::Grid(TDueList l) const {
  switch (l) {
    case TDueList::Paid: return ui_->DBG_DuePay;
    case TDueList::BegDebt: return ui_->DBG_BegDolg;
    default: return ui_->DBG_EndDolg;
  }
}

QString TFormVedDue::Caption(TDueList l) const {
  return l == TDueList::Paid ? ui_->GB_Pay->title() : ui_->GB_Beg->title();
}

void TFormVedDue::ShowList(TDueList l) {
  QTableWidget* g = Grid(l);
  const int current = g->currentRow();
  const auto& rows = editor_.Statement().List(l);
  const bool roubles = editor_.Roubles();
  g->setRowCount(int(rows.size()));
  for (int i = 0; i < int(rows.size()); ++i) {
    const TDueRow& r = rows[size_t(i)];
    const QString texts[4] = {QString::number(r.year), MoneyShown(r.ins, roubles), MoneyShown(r.acc, roubles),
                              MoneyShown(r.add, roubles)};
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem(texts[c]);
      item->setTextAlignment(c == 0 ? Qt::AlignCenter : (Qt::AlignRight | Qt::AlignVCenter));
      // A deleted row stays until the save, struck out.
      QFont f = item->font();
      f.setStrikeOut(r.deleted);
      item->setFont(f);
      g->setItem(i, c, item);
    }
  }
  // Keeps the cursor in place where possible. For example, row 5 in a list now 3 rows long becomes
  // row 2, and an empty list sets no current cell.
  if (!rows.empty()) g->setCurrentCell(qBound(0, current, int(rows.size()) - 1), 0);
  const TDueTotals t = editor_.Totals(l);
  // Any list other than Paid and BegDebt shows its total in the end-debt label.
  QLabel* total = l == TDueList::Paid ? ui_->LB_PayTotal : l == TDueList::BegDebt ? ui_->LB_BegTotal : ui_->LB_EndTotal;
  total->setText(Money::Text(t.ins) + QStringLiteral("    ") + Money::Text(t.acc) + QStringLiteral("    ") +
                 Money::Text(t.add));
}

void TFormVedDue::ShowLists() {
  for (TDueList l : {TDueList::Paid, TDueList::BegDebt, TDueList::EndDebt}) ShowList(l);
  SetButtons();
}

void TFormVedDue::SetButtons() {
  ui_->SB_PayEdit->setEnabled(editor_.CanEditOrDelete(TDueList::Paid));
  ui_->SB_PayDel->setEnabled(editor_.CanEditOrDelete(TDueList::Paid));
  ui_->SB_PayIns->setEnabled(editor_.CanAdd(TDueList::Paid));
  ui_->SB_BegEdit->setEnabled(editor_.CanEditOrDelete(TDueList::BegDebt));
  ui_->SB_BegDel->setEnabled(editor_.CanEditOrDelete(TDueList::BegDebt));
  ui_->SB_BegIns->setEnabled(editor_.CanAdd(TDueList::BegDebt));
  ui_->CE_AddTarif->setEnabled(editor_.AddTariffInUse());
}

void TFormVedDue::TakeAccrued() {
  editor_.SetAccrued(Money::ParseOr0(ui_->CE_InsPart->text()), Money::ParseOr0(ui_->CE_AccPart->text()),
                     Money::ParseOr0(ui_->CE_AddTarif->text()));
  // Only the end-debt grid is redrawn here, on every keystroke in an accrued sum.
  ShowList(TDueList::EndDebt);
}

void TFormVedDue::AddRow(TDueList l) {
  if (!editor_.CanAdd(l)) return;
  TFormDueEdit dialog(editor_, l, -1, Caption(l), this);
  // The lists are redrawn however the dialog ended, since CommitRow may have kept, changed or
  // dropped a row before it closed.
  dialog.exec();
  ShowLists();
}

void TFormVedDue::EditRow(TDueList l) {
  if (!editor_.CanEditOrDelete(l)) return;
  const int row = Grid(l)->currentRow();
  // A row struck out as deleted is not opened again.
  if (row < 0 || editor_.Statement().List(l)[size_t(row)].deleted) return;
  TFormDueEdit dialog(editor_, l, row, Caption(l), this);
  dialog.exec();
  ShowLists();
}

void TFormVedDue::DeleteRow(TDueList l) {
  const int row = Grid(l)->currentRow();
  if (row < 0) return;
  // The lists are redrawn only when the editor actually carried out the deletion.
  if (editor_.DeleteRow(l, row)) ShowLists();
}

void TFormVedDue::Recalculate(bool filtered) {
  bool done = false;
  Guarded([&] { done = editor_.Recalculate(filtered); });
  // Recalculation can change any field, so everything is redrawn, but only when the editor reports
  // it was done.
  if (done) ShowAll();
}

void TFormVedDue::Next() {
  bool ok = false;
  Guarded([&] { ok = editor_.Finish(); });
  // The lists are redrawn whether Finish succeeded or not. Only success accepts the window and
  // makes Execute return true.
  ShowLists();
  if (ok) accept();
}

void TFormVedDue::ExitSaving() {
  // An error from Exit is reported and the window closes anyway. A rejected window means no pack
  // is formed.
  Guarded([&] { editor_.Exit(); });
  reject();
}

void RegisterStatementCommands(TMainForm& main, TDataBox& box) {
  main.SetCommand(QStringLiteral("MM_VedDue"), [&main, &box] {
    try {
      const int year = box.ReportYear();
      if (year < StatementRules::kFirstYear) {
        box.Io().Warning(QStringLiteral("Формирование ведомости уплаты для отчетного периода\r\nдо 2002 года (старые "
                                        "индивидуальные сведения)\r\nбудет доступно только в следующих версиях "
                                        "программы."));
        return;
      }
      qint64 statement = 0;
      // A window closed without "Далее" ends the command here, with no pack formed.
      if (!TFormVedDue::Execute(box, year, TClock::Today(), &main, &statement)) return;
      // "Далее": the statement's pack is formed as the packs window forms it.
      const TFormingResult r = StatementPack::Form(box, statement, StatementPack::DefaultOptions(box, year));
      // The protocol's lines are shown as one message, only when there are any.
      if (!r.protocol.isEmpty()) box.Io().Info(r.protocol.join(QStringLiteral("\n")).trimmed());
    } catch (const TKvError& e) {
      // Errors from opening the window or forming the pack appear as an error box instead of
      // leaving the command handler.
      box.Io().Error(e.Text());
    }
  });
}
