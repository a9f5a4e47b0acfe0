/*
 * Edits a postal address through one line edit per address slot, either built and laid out here or
 * taken from an existing form, and keeps the edits in step with a TAddressModel. On focus, Enter
 * or a choice, a field's text goes into the model through SetText. Refresh sends the text back,
 * rewriting each field from the model and colouring flagged fields red. The model's onChanged also
 * calls Refresh and emits Changed. Name, type and index fields get a completer whose popup is a
 * lookup grid; OfferList fills it from the model's choices as text is typed or F4 is pressed.
 */
#include "ui/person/address_editor.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include "platform/text.h"
#include "ui/common/lookup_grid.h"

using S = TAddressSlot;

namespace {

// Name stems in slot order: the edits are ED_<stem>, the popups PL_<stem>, and the arrow actions
// DA_ followed by the edit's name.
const char* const kNames[kAddressSlots] = {"Region", "RegionType", "District", "DistrictType", "City", "CityType",
                                           "Settlement", "SettlementType", "Street", "StreetType", "Index",
                                           "House", "Building", "Flat"};

// The columns of each kind of list.
QStringList Captions(TAddressSlot slot) {
  // Name lists show the name and then the abbreviation, type lists the abbreviation and then the
  // full name, and the index list the index and then the name.
  if (TAddressModel::IsName(slot)) return {QStringLiteral("Наименование"), QStringLiteral("Сокращение")};
  if (TAddressModel::IsType(slot)) return {QStringLiteral("Сокращение"), QStringLiteral("Наименование")};
  return {QStringLiteral("Индекс"), QStringLiteral("Наименование")};
}

// The row of a list: the first column goes into the field; the number of
// the offered object rides along.
QList<QStandardItem*> Row(const QString& value, const QString& second, int offered) {
  auto* first = new QStandardItem(value);
  // offered is the row's position in offered_ for name lists and -1 for type and index rows;
  // Chosen uses it to tell a classifier object from plain text.
  first->setData(offered, Qt::UserRole);
  auto* other = new QStandardItem(second);
  first->setToolTip(value + ' ' + second);
  other->setToolTip(first->toolTip());
  return {first, other};
}

}  // namespace

QString TAddressEditor::DefaultName(TAddressSlot slot) { return QStringLiteral("ED_") + QLatin1String(kNames[int(slot)]); }

TAddressEditor::TAddressEditor(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(4);
  for (int i = 0; i < kAddressSlots; ++i) {
    auto* e = new QLineEdit(this);
    e->setObjectName(DefaultName(S(i)));
    // Width(slot) caps each field's length.
    e->setMaxLength(TAddressModel::Width(S(i)));
    Attach(e, S(i));
  }
  const std::pair<const char*, S> rows[] = {{"Регион", S::Region}, {"Район", S::District}, {"Город", S::City},
                                            {"Населенный пункт", S::Settlement}, {"Улица", S::Street}};
  int row = 0;
  grid->addWidget(new QLabel(QStringLiteral("Индекс"), this), row, 0);
  // The index takes the first row. Each of the five name slots then shares a row with the type
  // slot just after it; for example, City goes in column 1 and CityType in column 2.
  grid->addWidget(edits_[int(S::Index)], row++, 1);
  for (const auto& [caption, slot] : rows) {
    grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
    grid->addWidget(edits_[int(slot)], row, 1);
    edits_[int(slot) + 1]->setMaximumWidth(90);
    grid->addWidget(edits_[int(slot) + 1], row++, 2);
  }
  auto* house = new QHBoxLayout;
  const std::pair<const char*, S> tail[] = {{"Дом", S::House}, {"Корпус", S::Building}, {"Квартира", S::Flat}};
  for (const auto& [caption, slot] : tail) {
    house->addWidget(new QLabel(QString::fromUtf8(caption), this));
    edits_[int(slot)]->setMaximumWidth(70);
    house->addWidget(edits_[int(slot)]);
  }
  house->addStretch();
  // House, building and flat share one row spanning all three columns.
  grid->addLayout(house, row, 0, 1, 3);
  grid->setColumnStretch(1, 1);
  // Any model change redraws the fields and is passed on as Changed.
  model_.onChanged = [this] {
    Refresh();
    emit Changed();
  };
}

TAddressEditor::TAddressEditor(const std::array<QLineEdit*, kAddressSlots>& edits, QWidget* parent)
    : QWidget(parent), ownTyping_(false) {
  hide();
  for (int i = 0; i < kAddressSlots; ++i) Attach(edits[i], S(i));
  model_.onChanged = [this] {
    Refresh();
    emit Changed();
  };
}

void TAddressEditor::Attach(QLineEdit* e, TAddressSlot slot) {
  const int i = int(slot);
  // The filter sees the focus and key events of every field, including edits that belong to
  // another form.
  e->installEventFilter(this);
  edits_[i] = e;
  // House, building and flat get no list, no completer and no arrow.
  if (TAddressModel::IsName(slot) || TAddressModel::IsType(slot) || slot == S::Index) {
    lists_[i] = new QStandardItemModel(0, 2, this);
    lists_[i]->setHorizontalHeaderLabels(Captions(slot));
    auto* grid = new TLookupGrid(QStringLiteral("PL_") + QLatin1String(kNames[i]), 12);
    completers_[i] = new QCompleter(lists_[i], this);
    completers_[i]->setPopup(grid);  // owned by the completer from here
    completers_[i]->setCompletionColumn(0);
    completers_[i]->setCaseSensitivity(Qt::CaseInsensitive);
    // The lists are narrowed here, as the text is typed.
    completers_[i]->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completers_[i]->setMaxVisibleItems(12);
    e->setCompleter(completers_[i]);
    connect(completers_[i], qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this, slot](const QModelIndex& row) { Chosen(slot, row); });
    // textEdited, unlike textChanged, is not emitted by Refresh's setText, so rewrites do not
    // refill the list.
    connect(e, &QLineEdit::textEdited, this, [this, slot](const QString& text) { OfferList(slot, text); });
    QAction* drop = e->addAction(e->style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("DA_") + e->objectName());
    drop->setToolTip(QStringLiteral("Выбрать из классификатора адресов (F4)"));
    connect(drop, &QAction::triggered, this, [this, slot] { OpenList(slot); });
    // The arrow is visible only while the model uses the classifier; SetReader updates it later.
    drop->setVisible(model_.UsesClassifier());
  }
}

QTreeView* TAddressEditor::Popup(TAddressSlot slot) const {
  const QCompleter* c = completers_[int(slot)];
  return c ? qobject_cast<QTreeView*>(c->popup()) : nullptr;
}

void TAddressEditor::OpenList(TAddressSlot slot) {
  QCompleter* c = completers_[int(slot)];
  QLineEdit* e = edits_[int(slot)];
  // Fields without a list, and disabled fields, ignore F4 and the arrow.
  if (!c || !e->isEnabled()) return;
  if (!e->hasFocus()) e->setFocus();
  // An empty prefix offers the whole list rather than matches of the typed text; name lists still
  // keep the cap of 50.
  OfferList(slot, QString());
  // An empty list opens no popup.
  if (lists_[int(slot)]->rowCount() == 0) return;
  QTreeView* grid = Popup(slot);
  grid->resizeColumnToContents(0);
  QRect r = e->rect();
  // The popup is at least 420 pixels wide, and wider if the field is.
  r.setWidth(std::max(r.width(), 420));
  c->complete(r);
  // The field's own entry stays selected when the list has it.
  const QModelIndexList hit = lists_[int(slot)]->match(lists_[int(slot)]->index(0, 0), Qt::DisplayRole,
                                                       e->text().trimmed(), 1, Qt::MatchFixedString);
  // The source model's row is used as the same row of the completion model, which relies on
  // unfiltered completion keeping the rows in order.
  if (!hit.isEmpty()) grid->setCurrentIndex(c->completionModel()->index(hit.first().row(), 0));
}

void TAddressEditor::TakeControls() {
  for (int i = 0; i < kAddressSlots; ++i) model_.SetText(S(i), edits_[i]->text());
}

// onChanged is cleared first, so a model change during destruction no longer calls Refresh on the
// editor.
TAddressEditor::~TAddressEditor() { model_.onChanged = nullptr; }

void TAddressEditor::SetControlNames(const std::array<QString, kAddressSlots>& names) {
  for (int i = 0; i < kAddressSlots; ++i) {
    if (names[i].isEmpty()) continue;
    // The arrow action is renamed along with its field, so DA_ plus the edit name still matches;
    // an empty name leaves its slot as it was.
    for (QAction* a : edits_[i]->actions())
      if (a->objectName() == QStringLiteral("DA_") + edits_[i]->objectName()) a->setObjectName(QStringLiteral("DA_") + names[i]);
    edits_[i]->setObjectName(names[i]);
  }
}

void TAddressEditor::SetReader(const TKLADR* reader) {
  model_.SetReader(reader);
  // Without the classifier there is no list to open: no arrow either.
  for (QLineEdit* e : edits_)
    for (QAction* a : e->actions())
      if (a->objectName().startsWith(QStringLiteral("DA_"))) a->setVisible(model_.UsesClassifier());
  Refresh();
}

void TAddressEditor::SetSwitches(const TKladrSwitches& switches) {
  model_.SetSwitches(switches);
  Refresh();
}

void TAddressEditor::Load(const TAddressBlock& block) {
  model_.Load(block);
  Refresh();
}

TAddressBlock TAddressEditor::Block() {
  // Every field's text is taken first, so typing that no focus change has passed on yet is
  // included.
  for (int i = 0; i < kAddressSlots; ++i) model_.SetText(S(i), edits_[i]->text());
  return model_.Block();
}

void TAddressEditor::Activate() {
  for (int i = 0; i < kAddressSlots; ++i) model_.SetText(S(i), edits_[i]->text());
  model_.Activate();
  Refresh();
}

void TAddressEditor::Deactivate() {
  model_.Deactivate();
  Refresh();
}

TAddressSlot TAddressEditor::SlotOf(QObject* o) const {
  for (int i = 0; i < kAddressSlots; ++i)
    if (edits_[i] == o) return S(i);
  // An object that is not a field maps to Flat; eventFilter calls this only for line edits.
  return S::Flat;
}

void TAddressEditor::Refresh() {
  // refreshing_ makes eventFilter ignore the events the rewrites cause, so Refresh does not call
  // back into the model.
  refreshing_ = true;
  for (int i = 0; i < kAddressSlots; ++i) {
    QLineEdit* e = edits_[i];
    // Only differing texts are set, so unchanged fields keep their cursor position.
    if (e->text() != model_.Text(S(i))) e->setText(model_.Text(S(i)));
    e->setStyleSheet(model_.Red(S(i)) ? QStringLiteral("color: red;") : QString());
  }
  refreshing_ = false;
}

void TAddressEditor::Take(TAddressSlot slot) { model_.SetText(slot, edits_[int(slot)]->text()); }

void TAddressEditor::OfferList(TAddressSlot slot, const QString& prefix) {
  QStandardItemModel* list = lists_[int(slot)];
  // Slots without a list (house, building, flat) do nothing.
  if (!list) return;
  list->removeRows(0, list->rowCount());
  const QString start = prefix.trimmed();
  if (TAddressModel::IsName(slot)) {
    // For names, the model filters by prefix with a cap of 50, and row n of the list holds
    // offered_[n]. Types and indexes are filtered here by the trimmed prefix: types ignore case,
    // and indexes must start with the exact text.
    offered_[int(slot)] = model_.Choices(slot, prefix, 50);
    int n = 0;
    for (const auto& o : offered_[int(slot)]) list->appendRow(Row(o.name, o.socr, n++));
  } else if (TAddressModel::IsType(slot)) {
    for (const auto& [abbr, full] : model_.TypeChoices(slot))
      if (abbr.startsWith(start, Qt::CaseInsensitive)) list->appendRow(Row(abbr, full, -1));
  } else {
    for (const auto& e : model_.IndexChoices())
      if (e.index.startsWith(start)) list->appendRow(Row(e.index, e.name, -1));
  }
}

void TAddressEditor::Chosen(TAddressSlot slot, const QModelIndex& row) {
  const QString text = row.siblingAtColumn(0).data().toString();
  const int offered = row.siblingAtColumn(0).data(Qt::UserRole).toInt();
  if (TAddressModel::IsName(slot) && offered >= 0 && offered < int(offered_[int(slot)].size())) {
    model_.Choose(offered_[int(slot)][size_t(offered)]);
    // The completer puts its own text into the field after this; the
    // model's texts go back in once it has.
    QTimer::singleShot(0, this, &TAddressEditor::Refresh);
    return;
  }
  // From an index row, only the first six characters of its first column are taken.
  model_.SetText(slot, slot == S::Index ? text.left(6) : text);
  QTimer::singleShot(0, this, &TAddressEditor::Refresh);
}

bool TAddressEditor::eventFilter(QObject* watched, QEvent* event) {
  const auto* edit = qobject_cast<QLineEdit*>(watched);
  // Events of objects that are not line edits, and events during Refresh, pass straight on.
  if (!edit || refreshing_) return QWidget::eventFilter(watched, event);
  const S slot = SlotOf(watched);
  switch (event->type()) {
    case QEvent::FocusIn:
      Take(slot);
      model_.Enter(slot);
      Refresh();
      // Entering a name field offers its whole list; type and index fields are offered what starts
      // with their text.
      OfferList(slot, TAddressModel::IsName(slot) ? QString() : edit->text());
      break;
    case QEvent::FocusOut:
      Take(slot);
      model_.Exit(slot);
      Refresh();
      break;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (completers_[int(slot)] &&
          (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier))) {
        OpenList(slot);
        return true;
      }
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Enter while the popup is visible is left to the completer, which uses it to choose.
        if (edit->completer() && edit->completer()->popup()->isVisible()) break;
        Take(slot);
        // The Shift and Alt states go to EnterKey as flags; the key is consumed, so it never
        // reaches the field.
        model_.EnterKey(slot, key->modifiers() & Qt::ShiftModifier, key->modifiers() & Qt::AltModifier);
        Refresh();
        return true;
      }
      // Address names are Cyrillic: a Latin letter is refused with a beep.
      const QString t = key->text();
      if (ownTyping_ && (TAddressModel::IsName(slot) || TAddressModel::IsType(slot)) && t.size() == 1 && t[0].unicode() >= 'A' && t[0].unicode() <= 'z' && t[0].isLetter()) {
        QApplication::beep();
        return true;
      }
      break;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}
