/*
 * Builds and runs the main window: the person list with its own painting and Ctrl/Shift selection,
 * a table of command handlers looked up by action name, and the mode, year and organisation
 * choices. A command counts as available only while a handler is registered under its name;
 * UpdateCommands combines that with the list, selection, mode and record state through the
 * Workspace rules to enable menu items, tool buttons and keys. Every change of mode, year or
 * organisation first asks the close guard, then rebuilds the list and emits the matching signal
 * followed by PersonChanged. Rebuilds and most commands keep the user's person by taking a person
 * anchor before the work and finding its row again afterwards. Window geometry, splitter and
 * column layout are kept in QSettings between runs.
 */
#include "ui/main/main_form.h"

#include <algorithm>
#include <tuple>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>
#include <QLabel>
#include <QStyle>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QSettings>
#include <QStyledItemDelegate>

#include "platform/dbf/dbf_table.h"
#include "platform/error.h"
#include "storage/data_box.h"
#include "ui/common/help_form.h"
#include "ui/common/masked_focus.h"
#include "ui/main/person_list_model.h"
#include "ui/main/settings_form.h"
#include "ui_main_form.h"
#include "workspace/list_texts.h"
#include "workspace/person_anchor.h"
#include "workspace/person_bulk.h"
#include "workspace/work_mode_view.h"

const QString TMainForm::kCaption = QStringLiteral("Подготовка данных для системы персонифицированного учета ПФР");

namespace {

// Name of the person table; ReturnTo and EditOptions check whether it is still open to tell
// whether the database could be reopened.
const QString kPersInfo = QStringLiteral("Dbf_PersInfo");

// The list's colours: the current row on dark blue, the rows of the
// selection on navy, both in white; highlighted persons in blue, or yellow
// where the text would be white. The current row is painted whether or not
// the list has the focus: after a search or a closed window the user must
// still see which person the card shows.
class TPersonListDelegate : public QStyledItemDelegate {
public:
  // The list is the delegate's parent, so the list deletes it; view_ is read on every paint to
  // learn the current row and the selected rows.
  explicit TPersonListDelegate(QTableView* view) : QStyledItemDelegate(view), view_(view) {}
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // The view's selection mode is NoSelection, so rows are selected only by code; the selection
    // model is read directly rather than from the option's state.
    const bool selected = view_->selectionModel()->isRowSelected(index.row(), QModelIndex());
    const bool current = view_->currentIndex().isValid() && view_->currentIndex().row() == index.row();
    // The style's own selection and focus drawing is switched off, so that the colours set below
    // are the only marking of these rows.
    option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    if (selected || current) {
      option->backgroundBrush = QBrush(current ? QColor(0, 0, 192) : QColor(0, 0, 128));
      QColor text = Qt::white;
      // The flags column is left out of the yellow, so it keeps the white text on a dark row.
      if (index.data(TPersonListModel::kHighlightRole).toBool() && index.column() != TPersonListModel::kFlags)
        text = Qt::yellow;
      option->palette.setColor(QPalette::Text, text);
      option->palette.setColor(QPalette::WindowText, text);
    }
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The cell is painted first, so that the frame is drawn over its background and text.
    QStyledItemDelegate::paint(painter, option, index);
    // The current row is framed, so that it is told from the selection at a
    // glance; in yellow when it is selected itself.
    const bool current = view_->currentIndex().isValid() && view_->currentIndex().row() == index.row();
    if (current) {
      const bool selected = view_->selectionModel()->isRowSelected(index.row(), QModelIndex());
      painter->save();
      painter->setPen(QPen(selected ? QColor(Qt::yellow) : QColor(Qt::white), 1, Qt::DotLine));
      // Pulled in by one pixel at the top, right and bottom so that the dotted lines stay inside
      // the cell's own rectangle.
      const QRect r = option.rect.adjusted(0, 1, -1, -1);
      painter->drawLine(r.topLeft(), r.topRight());
      painter->drawLine(r.bottomLeft(), r.bottomRight());
      // Only the first and the last column get an upright edge, so the frame's sides close at the
      // row's ends and the row reads as one box.
      if (index.column() == 0) painter->drawLine(r.topLeft(), r.bottomLeft());
      if (index.column() == index.model()->columnCount() - 1) painter->drawLine(r.topRight(), r.bottomRight());
      painter->restore();
    }
  }

private:
  QTableView* view_;
};

// The date of the program file's last change, as shown in the window title; when the file cannot
// be found the title ends with nothing after "от".
QString ProgramDate() {
  const QFileInfo fi(QCoreApplication::applicationFilePath());
  return fi.exists() ? fi.lastModified().date().toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

}  // namespace

TMainForm::TMainForm(TDataBox& box, TUserIo& io, QWidget* parent)
    : QMainWindow(parent), box_(box), io_(io), ui_(std::make_unique<Ui::TMainForm>()) {
  ui_->setupUi(this);
  setWindowTitle(kCaption + QStringLiteral(" v. ") + box_.Cfg().ProgramVersion + QStringLiteral(" от ") +
                 ProgramDate());

  // The model is a child of the window and goes with it; everything below that reads model_ needs
  // it created here first.
  model_ = new TPersonListModel(box_, this);
  // A late year's "НД" is asked of the rules over the data module's current
  // person: never in the middle of a long run or of an edit.
  model_->List().mayMove = [this] { return busy_ == 0 && recordState_ == 0; };
  QTableView* list = ui_->DBG_FIO;
  list->setModel(model_);
  list->setItemDelegate(new TPersonListDelegate(list));
  // The selection is made only by Ctrl and Shift (see eventFilter): a
  // plain click or arrow key moves the current row and selects nothing.
  list->setSelectionMode(QAbstractItemView::NoSelection);
  // Mouse presses land on the viewport rather than on the table itself, so the viewport gets its
  // own filter for ListMouse.
  list->viewport()->installEventFilter(this);
  new TMaskedFocus(this);
  // Row height follows the list's font plus 6 pixels, so larger fonts do not clip the names.
  list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
  list->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // Each column is as wide as the wider of its caption and a typical value,
  // so that no caption is clipped whatever the font.
  const auto fit = [list, this](int column, const QString& sample) {
    const QString caption = model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    const int caption_w = list->horizontalHeader()->fontMetrics().horizontalAdvance(caption);
    const int value_w = list->fontMetrics().horizontalAdvance(sample);
    // Width is the wider of the caption and the sample plus three average characters of room:
    // caption 120 px, sample 180 px and an average character of 7 px give 201 px.
    list->setColumnWidth(column, std::max(caption_w, value_w) + 3 * list->fontMetrics().averageCharWidth());
  };
  fit(TPersonListModel::kFio, QStringLiteral("КОНСТАНТИНОПОЛЬСКИЙ А.А."));
  fit(TPersonListModel::kFlags, QStringLiteral("НД ВД"));
  fit(TPersonListModel::kPfNum, QStringLiteral("000-000-000 00"));
  fit(TPersonListModel::kClockNum, QStringLiteral("000000"));
  // Tool-bar pictures from the desktop's icon theme, the style's own where
  // the theme has none.
  const QList<std::tuple<const char*, const char*, QStyle::StandardPixmap>> icons = {
      {"TB_CLOrganiz", "x-office-address-book", QStyle::SP_DirHomeIcon},
      {"TB_Packs", "package-x-generic", QStyle::SP_DriveFDIcon},
      {"SB_Post", "document-save", QStyle::SP_DialogSaveButton},
      {"SB_Undo", "edit-undo", QStyle::SP_DialogCancelButton},
      {"SB_Print", "document-print-preview", QStyle::SP_FileDialogContentsView}};
  // An action missing from the form is skipped; the theme icon is used when the theme has one, the
  // style's standard picture otherwise.
  for (const auto& [action, theme, fallback] : icons)
    if (QAction* a = findChild<QAction*>(QString::fromLatin1(action)))
      a->setIcon(QIcon::fromTheme(QString::fromLatin1(theme), style()->standardIcon(fallback)));
  // Key presses go to the table widget itself, so it is filtered as well as its viewport: ListKey
  // and the start of the quick search both come from here.
  list->installEventFilter(this);
  ui_->ED_QuickSearch->installEventFilter(this);
  ui_->SP_Main->setStretchFactor(0, 2);
  ui_->SP_Main->setStretchFactor(1, 3);
  // Starting sizes for a first run; RestoreWindowState at the end of the constructor replaces them
  // with the saved splitter state when there is one.
  ui_->SP_Main->setSizes({420, 640});

  ui_->CB_WorkMode->addItems(Workspace::ModeComboTexts());

  // `activated` fires only on the user's choice, not on setCurrentIndex, so the code that resets
  // these combos does not call back into the handlers.
  connect(ui_->CB_WorkMode, &QComboBox::activated, this,
          [this](int pos) { SwitchMode(Workspace::ModeAtComboPos(pos)); });
  connect(ui_->CB_Year, &QComboBox::activated, this,
          [this](int i) { ChooseYear(ui_->CB_Year->itemData(i).toInt()); });
  connect(ui_->LE_OrganizName, &QComboBox::activated, this, &TMainForm::OnOrganisationChosen);
  connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this, list](const QModelIndex&, const QModelIndex&) {
            // The delegate frames the current row itself, so the viewport is repainted whole to
            // drop the old frame and draw the new one.
            list->viewport()->update();
            SyncCurrentPerson();
          });
  connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    UpdateCount();
    UpdateCommands();
  });
  connect(ui_->ED_QuickSearch, &QLineEdit::textEdited, this, &TMainForm::OnQuickSearch);
  connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& p) {
    UpdateCommands();
    // Commands are updated first, so the pop-up shows enabled states for this moment; the menu is
    // found by the name BuildCommands gives it.
    findChild<QMenu*>(QStringLiteral("PM_DBG_FIO"))->popup(list->viewport()->mapToGlobal(p));
  });

  BuildStatusBar();
  BuildCommands();
  RestoreWindowState();
}

TMainForm::~TMainForm() = default;

// ------------------------------------------------------------ frame

QWidget* TMainForm::TabPage(const QString& name) const {
  // A direct child of the tab widget is preferred; otherwise any descendant with that name is
  // returned, or null when there is none.
  return ui_->PC_PFRData->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly)
             ? ui_->PC_PFRData->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly)
             : ui_->PC_PFRData->findChild<QWidget*>(name);
}

// Sub-menus are handled as commands too: their menu action stands for them, so they can be enabled
// and checked like plain items.
QAction* TMainForm::Command(const QString& name) const {
  if (auto* a = findChild<QAction*>(name)) return a;
  if (auto* m = findChild<QMenu*>(name)) return m->menuAction();
  return nullptr;
}

void TMainForm::BuildStatusBar() {
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("SP_Status"));
  // The status text, the filter panel and the progress bar are set up here and only changed
  // afterwards through ShowStatus, UpdateCommands and ShowProgress.
  status_->setStyleSheet(QStringLiteral("QLabel { color: #0000c0; font-weight: bold; padding: 0 6px; }"));
  status_->setMinimumWidth(220);
  filter_ = new QLabel(this);
  filter_->setObjectName(QStringLiteral("SP_Filter"));
  filter_->setAlignment(Qt::AlignCenter);
  filter_->setMinimumWidth(80);
  filter_->setStyleSheet(QStringLiteral("QLabel { color: #c00000; font-weight: bold; }"));
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("SP_Progress"));
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  progress_->setMaximumWidth(260);
  progress_->setMaximumHeight(14);
  // The status text takes the spare width (stretch 1); the progress bar is a permanent widget, so
  // it stays at the right end.
  ui_->SB_Status->addWidget(status_, 1);
  ui_->SB_Status->addWidget(filter_);
  ui_->SB_Status->addPermanentWidget(progress_);
  // The text of record state 0, which is the state the window starts in.
  ShowStatus(QStringLiteral("Просмотр записей"));
}

void TMainForm::BuildCommands() {
  // The list's pop-up menu.
  auto* popup = new QMenu(this);
  popup->setObjectName(QStringLiteral("PM_DBG_FIO"));
  // The pop-up reuses the existing actions by name, so its items share their enabled state,
  // shortcuts and handlers with the main menu; "-" places a separator.
  for (const char* n : {"PM_Insert", "PM_EditMain", "PM_Delete", "-", "PM_Print", "-", "PM_SelectOne", "PM_SelectAll",
                        "PM_UnSelectAll", "-", "MI_MarkOne", "MI_UnMarkAll", "-"}) {
    if (QString::fromLatin1(n) == "-") popup->addSeparator();
    else popup->addAction(Command(QString::fromLatin1(n)));
  }
  auto* sort = popup->addMenu(QStringLiteral("Сортировка списка"));
  sort->setObjectName(QStringLiteral("MI_ViewSortOrder"));
  // The sort items share one group, which is exclusive by default, so only one order is checked at
  // a time; each item passes its own index to SetSortOrder.
  auto* sortGroup = new QActionGroup(this);
  for (int i = 0; i < Workspace::kSortOrders; ++i) {
    QAction* a = Command(QStringLiteral("MI_Sort%1").arg(i));
    sortGroup->addAction(a);
    sort->addAction(a);
    connect(a, &QAction::triggered, this, [this, i] { SetSortOrder(i); });
  }

  // Ins, Enter and Del belong to the list.
  for (const char* n : {"MM_Insert", "MM_Edit", "MM_Delete"}) {
    QAction* a = Command(QString::fromLatin1(n));
    // Shortcuts with this context fire only while the list or one of its children has the focus,
    // and only for actions added to it; keys typed in the card's fields do not reach these
    // commands.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    ui_->DBG_FIO->addAction(a);
  }
  for (const char* n : {"MI_MarkOne", "PM_SelectOne", "PM_SelectAll"}) {
    QAction* a = Command(QString::fromLatin1(n));
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    ui_->DBG_FIO->addAction(a);
  }
  // Pop-up twins and tool buttons run the command of their menu item.
  for (const QString& name : Workspace::CommandNames()) {
    QAction* a = Command(name);
    if (!a) continue;
    const QString target = Workspace::CommandTarget(name);
    // The action runs the handler of its target name, so a pop-up twin or tool button and its menu
    // item run the same code through RunCommand and its checks.
    connect(a, &QAction::triggered, this, [this, target] { RunCommand(target); });
  }
  const QList<std::pair<QString, int>> modes = {{"MM_Anketa", 1},     {"MM_Obmen", 2},      {"MM_Duble", 3},
                                                {"MM_OldIndSved", 4}, {"MM_Individual", 5}, {"MM_OldStage", 6},
                                                {"MM_DeclAddPay", 7}, {"MM_AddPaysRegistry", 8}};
  for (const auto& [name, mode] : modes) {
    const int m = mode;
    // The mode is copied into m so that each lambda holds its own number.
    handlers_[name] = [this, m] { SwitchMode(m); };
  }
  handlers_["MM_Exit"] = [this] { close(); };
  handlers_["MM_Printer"] = [this] {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Настройка принтера"));
    dialog.exec();
  };
  handlers_["MM_About"] = [this] {
    QMessageBox::about(this, QStringLiteral("О программе"),
                       QStringLiteral("<b>Кварис</b><br>Подготовка данных для системы персонифицированного учета "
                                      "ПФР<br><br>Версия ") +
                           box_.Cfg().ProgramVersion);
  };
  // The guide and the filling rules open beside the work, not over it.
  const auto openHelp = [this](const QString& document) {
    auto* help = new THelpForm(box_.Cfg().ProgramFolder, document, this);
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->show();
  };
  handlers_["MM_Contents"] = [openHelp] { openHelp(QStringLiteral("guide.md")); };
  handlers_["MM_Rule"] = [openHelp] { openHelp(QStringLiteral("rules.md")); };
  handlers_["PM_SelectOne"] = [this] { SelectOne(); };
  handlers_["PM_SelectAll"] = [this] { SelectAll(); };
  handlers_["PM_UnSelectAll"] = [this] { UnselectAll(); };
  handlers_["MI_MarkOne"] = [this] { ToggleHighlight(); };
  handlers_["MI_UnMarkAll"] = [this] { ClearHighlights(); };
  // An empty handler makes the sort sub-menu count as available, so the rules can enable it; its
  // items do the work.
  handlers_["MI_ViewSortOrder"] = [] {};
  handlers_["MM_DeleteAll"] = [this] { DeleteSelected(); };
  handlers_["MM_Options"] = [this] { EditOptions(); };
  handlers_["MM_ClearBoundleInfo"] = [this] { ClearUnloadInfo(); };
  // Run once here so that the commands first get enabled states that reflect the handlers just
  // registered.
  UpdateCommands();
}

void TMainForm::RunCommand(const QString& name) {
  const auto h = handlers_.value(name);
  // No handler or a disabled command does nothing, the same as a greyed menu item.
  if (!h || !Workspace::CommandEnabled(name, CommandState())) return;
  if (!Workspace::CommandKeepsPerson(name)) {
    h();
    return;
  }
  // Whatever the command moves, deletes or rebuilds, the list, the data
  // module's cursor and the card end on the person the user had.
  const Workspace::TPersonAnchor anchor(model_->List(), CurrentRow());
  // The destructor runs ReturnTo on every way out of RunCommand, including an exception from the
  // handler that is caught further up, so the list is never left pointing elsewhere.
  struct TBack {
    TMainForm* form;
    const Workspace::TPersonAnchor& anchor;
    ~TBack() { form->ReturnTo(anchor); }
  } back{this, anchor};
  h();
}

void TMainForm::ReturnTo(const Workspace::TPersonAnchor& anchor) {
  // The database could not be opened again: nothing may read it.
  if (!box_.Get(kPersInfo).IsOpen()) return;
  model_->Rebuild();
  // The person last announced is forgotten, so the card can be told about the person again after a
  // command that may have changed that person's data.
  announced_ = 0;
  SetCurrentRow(anchor.RowIn(box_, model_->List()));
  UpdateCount();
  UpdateCommands();
}

void TMainForm::SetCommand(const QString& name, std::function<void()> handler) {
  // An empty handler removes the name, so the command becomes unavailable and its items are
  // disabled by the update that follows.
  if (handler) handlers_[name] = std::move(handler);
  else handlers_.remove(name);
  UpdateCommands();
}

Workspace::TCommandState TMainForm::CommandState() const {
  Workspace::TCommandState s;
  s.mode = mode_;
  s.recordState = recordState_;
  s.listEmpty = model_->rowCount() == 0;
  s.selected = int(ui_->DBG_FIO->selectionModel()->selectedRows().size());
  s.highlighted = int(box_.Marks().Items().size());
  s.filterOn = box_.FilterOn();
  s.busy = busy_ != 0;
  // Availability is the set of names with a handler; CommandEnabled combines it with the other
  // fields.
  for (auto it = handlers_.cbegin(); it != handlers_.cend(); ++it) s.available.insert(it.key());
  // The twins are usable when their menu item is.
  for (const auto& [twin, item] : Workspace::CommandTwins())
    if (s.available.contains(item)) s.available.insert(twin);
  // Twins are added only after every handler name is in the set, so a twin depends on its item's
  // handler and not on the order of the map.
  return s;
}

namespace {

// The menu shows the first key: "Enter" as the keyboard names it, with the
// main Return key working as well.
QList<QKeySequence> ShownShortcuts(const QString& keys) {
  // Examples: "" gives no keys, "Del" gives just Del, and "Ctrl+Return" gives Ctrl+Enter first for
  // the menu and then Ctrl+Return.
  if (keys.isEmpty()) return {};
  if (!keys.endsWith(QStringLiteral("Return"))) return {QKeySequence(keys)};
  QString enter = keys;
  enter.replace(QStringLiteral("Return"), QStringLiteral("Enter"));
  return {QKeySequence(enter), QKeySequence(keys)};
}

}  // namespace

void TMainForm::UpdateCommands() {
  const Workspace::TCommandState s = CommandState();
  for (const QString& name : Workspace::CommandNames())
    if (QAction* a = Command(name)) a->setEnabled(Workspace::CommandEnabled(name, s));
  for (int i = 0; i < Workspace::kSortOrders; ++i)
    Command(QStringLiteral("MI_Sort%1").arg(i))->setEnabled(Workspace::CommandEnabled("MI_ViewSortOrder", s));
  // The empty-form items follow their sub-menu.
  if (auto* blank = findChild<QMenu*>(QStringLiteral("MM_Blank")))
    for (QAction* a : blank->actions()) a->setEnabled(blank->menuAction()->isEnabled());
  if (auto* group = findChild<QMenu*>(QStringLiteral("MM_Group")))
    group->menuAction()->setEnabled(Command("MM_PersonData")->isEnabled() || Command("N4")->isEnabled() ||
                                    Command("MM_ApplyForSelected")->isEnabled());
  for (const QString& name : {QStringLiteral("MM_Insert"), QStringLiteral("MM_Edit"), QStringLiteral("MM_Delete"),
                              QStringLiteral("MM_Post")})
    Command(name)->setShortcuts(ShownShortcuts(Workspace::CommandShortcut(name, recordState_)));
  filter_->setText(box_.FilterOn() ? QStringLiteral("ФИЛЬТР") : QString());
}

// Out-of-range values are clamped: 150 shows as 100, -5 as 0.
void TMainForm::ShowProgress(int percent) { progress_->setValue(std::clamp(percent, 0, 100)); }
void TMainForm::ShowStatus(const QString& text) { status_->setText(text); }
QString TMainForm::StatusText() const { return status_->text(); }

// ------------------------------------------------------------ start-up

void TMainForm::FirstRun() {
  busy_ = 0;
  recordState_ = 0;
  modified_ = false;
  // With mode_ at 0 the SwitchMode call below neither returns early as "the same mode" nor asks
  // the close guard.
  mode_ = 0;
  // Filled before the mode switch, which rebuilds the list and emits ModeChanged and
  // PersonChanged.
  RefreshOrganisations();
  SwitchMode(Workspace::ValidMode(box_.WorkMode()));
  // Row 0 when the list has persons, -1 (no current row) when it is empty.
  SetCurrentRow(model_->rowCount() > 0 ? 0 : -1);
  ui_->DBG_FIO->setFocus();
}

// ------------------------------------------------------------ mode and year

void TMainForm::SwitchMode(int mode) {
  mode = Workspace::ValidMode(mode);
  // ValidMode settles the number first, so a value it maps to the current mode also returns here.
  if (mode == mode_) return;
  // A modified record is saved or dropped in its own mode first.
  if (mode_ != 0 && closeGuard_ && !closeGuard_()) {
    // The guard refused: the combo goes back to the mode that stays.
    ui_->CB_WorkMode->setCurrentIndex(Workspace::ModeView(mode_).comboPos);
    return;
  }
  // The tab widget stays hidden while its pages are replaced and the list is rebuilt, and is shown
  // again only after both are done.
  ui_->PC_PFRData->setVisible(false);
  mode_ = mode;
  box_.SetWorkMode(mode);
  const Workspace::TModeView& view = Workspace::ModeView(mode);
  filling_ = true;
  ui_->CB_WorkMode->setCurrentIndex(view.comboPos);
  filling_ = false;
  // Modes are numbered 1 to 8; exactly one mode menu item ends up checked.
  for (int m = 1; m <= 8; ++m) Command(Workspace::ModeView(m).menuItem)->setChecked(m == mode);
  Command("SB_Print")->setToolTip(view.previewHint);
  ShowModeTabs();
  FillYears();
  RebuildList();
  ui_->PC_PFRData->setVisible(true);
  // ModeChanged comes before PersonChanged, so listeners have the new mode when they load the
  // person.
  emit ModeChanged(mode);
  emit PersonChanged();
  ui_->DBG_FIO->setFocus();
}

void TMainForm::ShowModeTabs() {
  const Workspace::TModeView& view = Workspace::ModeView(mode_);
  QTabWidget* pc = ui_->PC_PFRData;
  // The tab widget holds exactly the mode's tabs, in its order. Hiding and
  // moving tabs instead left a tab made visible again with no room in the
  // bar after some sequences of switches.
  if (tabTitles_.isEmpty())
    for (int i = 0; i < pc->count(); ++i) tabTitles_[pc->widget(i)->objectName()] = pc->tabText(i);
  // Remembered so that the same page can stay open if the new mode shows it too.
  const QString current = pc->currentWidget() ? pc->currentWidget()->objectName() : QString();
  const QStringList shown = Workspace::TabsOf(mode_);
  QList<QWidget*> pages;
  for (const QString& tab : shown)
    if (QWidget* page = TabPage(tab)) pages << page;
  while (pc->count() > 0) {
    QWidget* page = pc->widget(0);
    pc->removeTab(0);
    // Removing a tab does not delete its page; the page is hidden so it is not shown outside the
    // tab bar, and it is reused on later switches.
    page->hide();
  }
  for (QWidget* page : pages) pc->addTab(page, tabTitles_.value(page->objectName()));
  // The mode's first tab opens when the mode asks for it or when the page that was open is not
  // among the new tabs; otherwise that page stays open.
  if (QWidget* first = TabPage(view.tabs.first()); first && (view.firstTabActive || !shown.contains(current)))
    pc->setCurrentWidget(first);
  else if (QWidget* page = TabPage(current))
    pc->setCurrentWidget(page);
  if (auto* w = findChild<QWidget*>(QStringLiteral("LB0_InfoType"))) w->setEnabled(view.infoTypesEnabled);
  if (auto* w = findChild<QWidget*>(QStringLiteral("LB0_CorrType"))) w->setEnabled(view.corrTypesEnabled);
}

int TMainForm::ReportYear() const { return box_.ReportYear(); }

void TMainForm::FillYears() {
  filling_ = true;
  QComboBox* cb = ui_->CB_Year;
  cb->clear();
  // Each item stores its year as data, so findData locates it by the year alone.
  for (int y : Workspace::YearList(mode_)) cb->addItem(QString::number(y), y);
  const int year = Workspace::ChooseYear(mode_, box_.ReportYear());
  // The chosen year is written back, so the data module holds a year that the combo offers.
  box_.SetReportYear(year);
  cb->setCurrentIndex(cb->findData(year));
  cb->setVisible(true);
  filling_ = false;
}

void TMainForm::ChooseYear(int year) {
  if (year == box_.ReportYear()) return;
  // Unsaved changes come first: when the guard refuses, the combo is set back to the year still in
  // use.
  if (closeGuard_ && !closeGuard_()) {
    ui_->CB_Year->setCurrentIndex(ui_->CB_Year->findData(box_.ReportYear()));
    return;
  }
  const QString warning = Workspace::YearChangeWarning(mode_);
  // The warning informs but does not ask; the year changes whatever the user does with it.
  if (!warning.isEmpty()) io_.Warning(warning);
  box_.SetReportYear(year);
  ui_->CB_Year->setCurrentIndex(ui_->CB_Year->findData(year));
  RebuildList();
  emit YearChanged(year);
  emit PersonChanged();
}

// ------------------------------------------------------------ organisation

void TMainForm::RefreshOrganisations() {
  filling_ = true;
  QComboBox* cb = ui_->LE_OrganizName;
  cb->clear();
  // Items are read in ViewName order; each item keeps the organisation's record number, which
  // OnOrganisationChosen later goes to.
  if (auto org = box_.OpenSecondView(QStringLiteral("Dbf_Organiz"))) {
    org->SetTag(QStringLiteral("ViewName"));
    for (org->First(); !org->Eof(); org->Next()) cb->addItem(org->GetString("VIEWNAME").trimmed(), org->RecNo());
  }
  // findText gives -1 when the stored name is not in the list, which leaves the combo with no
  // current item.
  cb->setCurrentIndex(cb->findText(box_.OrgName()));
  filling_ = false;
}

bool TMainForm::ChooseOrganisation(const QString& viewName) {
  const int i = ui_->LE_OrganizName->findText(viewName);
  if (i < 0) return false;
  ui_->LE_OrganizName->setCurrentIndex(i);
  // setCurrentIndex does not emit `activated`, so the handler is called directly.
  OnOrganisationChosen(i);
  return true;
}

void TMainForm::OnOrganisationChosen(int index) {
  // Ignores signals raised while RefreshOrganisations is filling the combo, and "no item".
  if (filling_ || index < 0) return;
  if (closeGuard_ && !closeGuard_()) {
    ui_->LE_OrganizName->setCurrentIndex(ui_->LE_OrganizName->findText(box_.OrgName()));
    return;
  }
  TDbTable& org = box_.Get(QStringLiteral("Dbf_Organiz"));
  // A record number that can no longer be reached leaves everything as it is.
  if (!org.GoTo(ui_->LE_OrganizName->itemData(index).toUInt())) return;
  const QString before = box_.OrgFolder();
  // Busy is raised for the switch and dropped only after the list is rebuilt, so the person count
  // is refreshed once, at the end.
  SetBusy(1);
  try {
    if (!box_.SelectOrganisation()) {
      SetBusy(0);
      // The switch did not happen: the combo goes back to the organisation still open.
      ui_->LE_OrganizName->setCurrentIndex(ui_->LE_OrganizName->findText(box_.OrgName()));
      return;
    }
  } catch (const TKvError& e) {
    // The database cannot be reopened: the program ends.
    SetBusy(0);
    io_.Error(e.Text());
    // Asks the event loop to end with code 1; this function still returns normally afterwards.
    QCoreApplication::exit(1);
    return;
  }
  Q_UNUSED(before);
  RebuildList();
  SetBusy(0);
  emit OrganisationChanged();
  emit PersonChanged();
}

// ------------------------------------------------------------ state

void TMainForm::SetRecordState(int state) {
  recordState_ = state;
  static const QStringList texts = {QStringLiteral("Просмотр записей"), QStringLiteral("Редактирование записи"),
                                    QStringLiteral("Добавление записи")};
  // Texts for 0 viewing, 1 editing and 2 adding; any other value leaves the status text as it is
  // but still updates the commands.
  if (state >= 0 && state < texts.size()) ShowStatus(texts[state]);
  UpdateCommands();
}

void TMainForm::SetBusy(int busy) {
  busy_ = busy;
  // Only the return to 0 refreshes the count, so nested work does not update it part way through.
  if (busy_ == 0) UpdateCount();
  UpdateCommands();
}

// ------------------------------------------------------------ list

void TMainForm::RebuildList() {
  // The person of the list's current row, not wherever a run left the
  // data module's cursor.
  const Workspace::TPersonAnchor anchor(model_->List(), CurrentRow());
  model_->Rebuild();
  SetCurrentRow(anchor.RowIn(box_, model_->List()));
  UpdateCount();
  UpdateCommands();
}

void TMainForm::ShowPerson(qint64 uniqNum) {
  model_->Rebuild();
  // Looked up by the person's key; when the person is not in the list the first row becomes
  // current, or none when the list is empty.
  const int row = Workspace::RowOfPerson(box_, model_->List(), uniqNum);
  SetCurrentRow(row >= 0 ? row : (model_->rowCount() > 0 ? 0 : -1));
  UpdateCount();
  UpdateCommands();
}

void TMainForm::EditOptions() {
  // Kept so that a change of the organisations' folder can be told after the settings window has
  // closed.
  const QString folder = box_.OrgFolder();
  try {
    // A cancelled settings window changes nothing and emits nothing.
    if (!EditSettings(box_, io_, this)) return;
  } catch (const TKvError& e) {
    // The database cannot be opened again: the program ends.
    io_.Error(e.Text());
    QCoreApplication::exit(1);
    return;
  }
  emit SettingsChanged();
  // A new folder or a person table that did not reopen means the organisation choice has to be
  // read again.
  if (folder != box_.OrgFolder() || !box_.Get(kPersInfo).IsOpen()) RefreshOrganisations();
  RebuildList();
  emit PersonChanged();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  QLineEdit* search = ui_->ED_QuickSearch;
  // Presses and double clicks that ListMouse takes are swallowed; the rest reach the view as
  // usual.
  if (watched == ui_->DBG_FIO->viewport() &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
      ListMouse(static_cast<QMouseEvent*>(event)))
    return true;
  if (watched == ui_->DBG_FIO && event->type() == QEvent::KeyPress && ListKey(static_cast<QKeyEvent*>(event)))
    return true;
  if (watched == ui_->DBG_FIO && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // A single digit, Latin letter or Cyrillic letter typed without Ctrl or Alt starts the quick
    // search with that character in upper case.
    if (plain && text.size() == 1) {
      const QChar c = text[0];
      if (c.isDigit() || (c.isLetter() && (c.unicode() < 128 || c.script() == QChar::Script_Cyrillic))) {
        search->setText(c.toUpper());
        search->setVisible(true);
        search->setFocus();
        OnQuickSearch(search->text());
        return true;
      }
    }
  }
  if (watched == search) {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Esc, Return and Enter all end the search the same way: the focus goes back to the list and
      // the field is hidden.
      if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        ui_->DBG_FIO->setFocus();
        search->setVisible(false);
        return true;
      }
      if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
        // The arrows move the list's current row while the text stays in the field; a step past
        // the first or the last row does nothing.
        const int row = CurrentRow() + (key->key() == Qt::Key_Up ? -1 : 1);
        if (row >= 0 && row < model_->rowCount()) SetCurrentRow(row);
        return true;
      }
      // Names are Cyrillic: a digit or Latin letter here is refused.
      const QString text = key->text();
      if (text.size() == 1 && (text[0].isDigit() || (text[0].unicode() < 128 && text[0].isLetter()))) {
        io_.Beep();
        return true;
      }
      // Lower-case letters go in as capitals and the search runs on the new text; other keys fall
      // through to the field's own handling.
      if (text.size() == 1 && text[0].isLower()) {
        search->insert(text.toUpper());
        OnQuickSearch(search->text());
        return true;
      }
    } else if (event->type() == QEvent::FocusOut) {
      // The search field is shown only while it has the focus.
      search->setVisible(false);
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// ------------------------------------------------------------ window state

void TMainForm::RestoreWindowState() {
  QSettings s(QStringLiteral("Kvaris"), QStringLiteral("kvaris"));
  s.beginGroup(QStringLiteral("TMainForm"));
  // Each part is restored only when saved, so a first run keeps the sizes and widths set in the
  // constructor.
  if (s.contains("geometry")) restoreGeometry(s.value("geometry").toByteArray());
  if (s.contains("state")) restoreState(s.value("state").toByteArray());
  if (s.contains("splitter")) ui_->SP_Main->restoreState(s.value("splitter").toByteArray());
  // Called at the end of the constructor, after the columns were fitted, so saved widths replace
  // the fitted ones.
  if (s.contains("columns")) ui_->DBG_FIO->horizontalHeader()->restoreState(s.value("columns").toByteArray());
  s.endGroup();
}

void TMainForm::SaveWindowState() {
  QSettings s(QStringLiteral("Kvaris"), QStringLiteral("kvaris"));
  s.beginGroup(QStringLiteral("TMainForm"));
  s.setValue("geometry", saveGeometry());
  s.setValue("state", saveState());
  s.setValue("splitter", ui_->SP_Main->saveState());
  // The same keys RestoreWindowState reads back on the next start.
  s.setValue("columns", ui_->DBG_FIO->horizontalHeader()->saveState());
  s.endGroup();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (closeGuard_ && !closeGuard_()) {
    // The guard refused: the window stays open and its layout is not saved.
    event->ignore();
    return;
  }
  SaveWindowState();
  QMainWindow::closeEvent(event);
}
