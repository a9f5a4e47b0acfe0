/*
 * Connects the main form's person-card widgets to the core card object. It fills tab pages from
 * designer forms, binds each named control to a card value, adds code lookups, address editors,
 * stage tabs and an unload page, and maps menu commands to card actions. Values go from widgets to
 * the card through TakeValues and back through ShowValues, which raises showing_ so that change
 * handlers ignore its own updates, then emits Shown for the dependent tabs. Typing in view state
 * switches the card to Edit. Commands that leave the record call ConfirmLeave first.
 */
#include "ui/person/person_card_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QSet>
#include <QTableWidget>
#include <QGridLayout>
#include <QToolButton>

#include "person/card_parts.h"
#include "codes/type_codes.h"
#include "person/card_values.h"
#include "person/card_lookups.h"
#include "person/input_rules.h"
#include "person/unload_info.h"
#include "person/person_bindings.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "address/kladr_readers.h"
#include "ui/person/address_editor.h"
#include "ui/codes/code_lookup.h"
#include "ui/main/main_form.h"
#include "ui/stage/stage_calc_panel.h"
#include "ui/stage/stage_tab.h"
#include "person/mass_pers_data.h"
#include "ui/person/actualization_form.h"
#include "ui/mass/mass_commands.h"
#include "ui/person/mass_pers_data_form.h"
#include "ui/person/pers_hint_form.h"
#include "ui_person_add_pays_registry_page.h"
#include "ui_person_anketa_page.h"
#include "ui_person_change_new_page.h"
#include "ui_person_change_old_page.h"
#include "ui_person_decl_add_pay_page.h"
#include "ui_person_dubl_new_page.h"
#include "ui_person_dubl_old_page.h"
#include "ui_person_ind_sved_page.h"
#include "ui_person_old_ind_sved_page.h"
#include "ui_person_old_stage_page.h"
#include "ui_person_pay_tax_page.h"
#include "ui_person_vznos_page.h"
#include "ui_person_unload_page.h"

using Person::TPersonBindings;
using Person::TRecordState;

namespace {

// A page's content scrolls inside its tab, so that the main window fits a
// laptop screen whatever the length of the questionnaire.
void PutOnPage(QWidget* page, QWidget* content) {
  // A layout already set on the page is kept, and the scroll area is appended to it.
  if (!page->layout()) new QVBoxLayout(page);
  auto* area = new QScrollArea(page);
  area->setObjectName(QStringLiteral("SA_") + page->objectName());
  area->setFrameShape(QFrame::NoFrame);
  // The content follows the area's width, so scrolling appears only when the page is taller than
  // the tab.
  area->setWidgetResizable(true);
  area->setWidget(content);
  page->layout()->addWidget(area);
}

// The generated ui object is a local: its widgets are later found by objectName through the form.
// If the tab is missing, nothing is built.
template <class TUi>
void Fill(TMainForm& form, const char* tab) {
  QWidget* page = form.TabPage(QString::fromLatin1(tab));
  if (!page) return;
  auto* content = new QWidget(page);
  TUi ui;
  ui.setupUi(content);
  PutOnPage(page, content);
}

// Gives the text the card stores: a spin box at 0 reads as empty, a check box as "1" or "0", and
// other widget types as empty.
QString TextOf(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  if (auto* s = qobject_cast<QSpinBox*>(w)) return s->value() == 0 ? QString() : QString::number(s->value());
  if (auto* b = qobject_cast<QCheckBox*>(w)) return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
  return {};
}

// A combo text not yet in the list is appended and selected, so a stored value outside the list
// still shows. A check box is ticked for "1" or for "T" in either case, and non-numeric text sets
// a spin box to 0.
void SetTextOf(QWidget* w, const QString& text) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setText(text);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    int i = c->findText(text);
    if (i < 0) {
      c->addItem(text);
      i = c->count() - 1;
    }
    c->setCurrentIndex(i);
  } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
    s->setValue(text.toInt());
  } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
    b->setChecked(text == "1" || text.toUpper() == "T");
  }
}

}  // namespace

TPersonCardView::TPersonCardView(TMainForm& form) : QObject(&form), form_(form), card_(form.Box()) {
  // Comes first because the controls looked up below exist only once the designer pages are in
  // their tabs.
  BuildPages();
  for (const QString& name : TPersonBindings::AllControls()) {
    QWidget* w = form_.findChild<QWidget*>(name);
    if (!w) continue;
    // Upper-case keys make Control lookups case-insensitive; names with no widget on the form are
    // skipped.
    controls_[name.toUpper()] = w;
    ConnectControl(w);
  }
  Person::AddCardParts(card_, parts_);
  BuildStagePages();
  BuildLookups();
  BuildAddressEditors();

  form_.SetCommand(QStringLiteral("MM_Insert"), [this] { Insert(); });
  form_.SetCommand(QStringLiteral("MM_Edit"), [this] { Edit(); });
  form_.SetCommand(QStringLiteral("MM_Delete"), [this] { Delete(); });
  form_.SetCommand(QStringLiteral("MM_Post"), [this] { Post(); });
  form_.SetCommand(QStringLiteral("MM_Undo"), [this] { Undo(); });
  form_.SetCommand(QStringLiteral("MM_PersonData"), [this] { MassCorrection(); });
  form_.SetCommand(QStringLiteral("N4"), [this] { MassRun(&MassCommands::Periods); });
  form_.SetCommand(QStringLiteral("MM_ApplyForSelected"), [this] { MassRun(&MassCommands::Contributions); });
  form_.SetCommand(QStringLiteral("MM_UpdateFromADV23"), [this] { Actualization(); });
  // The main window closes only when ConfirmLeave passes.
  form_.SetCloseGuard([this] { return ConfirmLeave(); });
  connect(&form_, &TMainForm::PersonChanged, this, [this] {
    // Set while this view moves the list itself, so those PersonChanged signals do not reload the
    // card.
    if (returning_) return;
    if (card_.State() != TRecordState::View) {
      // ConfirmLeave takes the typed texts first: a new person's typing or
      // a changed period counts even before the card has seen it.
      const bool adding = card_.State() == TRecordState::Insert;
      // Taken before ConfirmLeave, which may change the card's state and key.
      const qint64 edited = card_.PersonKey();
      if (!ConfirmLeave()) {
        // The record stays on the card: the list goes back to it.
        returning_ = true;
        // A record being inserted has nothing to return to, so the list stays where the user moved
        // it.
        if (!adding) form_.ShowPerson(edited);
        returning_ = false;
        return;
      }
      // A save moved the cursor to the record saved and may have changed
      // its row: the list is rebuilt on the row the user went to.
      returning_ = true;
      form_.RebuildList();
      returning_ = false;
    }
    // Also runs in view state: the card loads the person the list now points at.
    Reload();
  });
  connect(&form_, &TMainForm::ModeChanged, this, [this](int) { Reload(); });
  auto* hint = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Space), &form_);
  // ShowFor returns nullptr while a hint is already open, so repeated presses do not stack
  // windows.
  connect(hint, &QShortcut::activated, this, [this] { TPersHintForm::ShowFor(form_.Box(), &form_); });
  Reload();
}

TPersonCardView::~TPersonCardView() = default;

void TPersonCardView::BuildPages() {
  Fill<Ui::TPersonAnketaPage>(form_, "TS_Anketa");
  Fill<Ui::TPersonChangeOldPage>(form_, "TS_Change_Old");
  Fill<Ui::TPersonChangeNewPage>(form_, "TS_Change_New");
  Fill<Ui::TPersonDublOldPage>(form_, "TS_Dubl_Old");
  Fill<Ui::TPersonDublNewPage>(form_, "TS_Dubl_New");
  Fill<Ui::TPersonIndSvedPage>(form_, "TS_IndSved");
  Fill<Ui::TPersonVznosPage>(form_, "TS_Vznos");
  Fill<Ui::TPersonOldIndSvedPage>(form_, "TS_OldIndSved");
  Fill<Ui::TPersonPayTaxPage>(form_, "TS_PayTax");
  Fill<Ui::TPersonOldStagePage>(form_, "TS_OldStage");
  Fill<Ui::TPersonDeclAddPayPage>(form_, "TS_DeclAddPay");
  Fill<Ui::TPersonAddPaysRegistryPage>(form_, "TS_AddPaysRegistry");
  // Runs after the Fill calls so that the named address pages can be found.
  BuildAddressButtons();
  BuildUnloadPage();
}

void TPersonCardView::BuildLookups() {
  for (const auto& [name, w] : controls_) {
    auto* edit = qobject_cast<QLineEdit*>(w.data());
    // Only line edits whose bound field has card choices get a lookup.
    if (!edit || !Person::HasCardChoices(TPersonBindings::FieldOfControl(edit->objectName()))) continue;
    (new TCodeLookup(edit))->onChosen = [this, edit] {
      OnChanged();
      ApplyFieldRules(edit);
    };
  }
  FillLookups();
  // Categories are those valid in the reporting year.
  connect(&form_, &TMainForm::YearChanged, this, &TPersonCardView::FillLookups);
  connect(&form_, &TMainForm::ModeChanged, this, &TPersonCardView::FillLookups);
  connect(&form_, &TMainForm::ClassifiersChanged, this, &TPersonCardView::FillLookups);
}

void TPersonCardView::BuildAddressEditors() {
  // The address blocks: group character of the tab and "F_" for residence.
  const char* const blocks[] = {"1_", "1_F_", "0_", "0_F_", "5_", "5_F_", "2_F_", "7_F_"};
  const std::pair<const char*, const char*> parts[kAddressSlots] = {
      {"LE", "Region"}, {"LE", "RegExt"}, {"LE", "Distr"},  {"LE", "DistrExt"}, {"LE", "City"},
      {"LE", "CityExt"}, {"LE", "Settle"}, {"LE", "SetExt"}, {"LE", "Street"},   {"LE", "StrExt"},
      {"ME", "Index"},  {"ED", "House"},  {"ED", "Ext"},    {"ED", "Flat"}};
  for (const char* block : blocks) {
    std::array<QLineEdit*, kAddressSlots> edits{};
    bool all = true;
    for (int i = 0; i < kAddressSlots && all; ++i) {
      // The name is the kind prefix, then the block, then the part, e.g. "LE" + "1_F_" + "Region"
      // gives "LE1_F_Region"; Control matches it in any case.
      edits[size_t(i)] = qobject_cast<QLineEdit*>(
          Control(QString::fromLatin1(parts[i].first) + QString::fromLatin1(block) + QString::fromLatin1(parts[i].second)));
      all = edits[size_t(i)] != nullptr;
    }
    if (!all) continue;
    // Parented to the first edit's parent; this constructor adds no widgets.
    auto* editor = new TAddressEditor(edits, edits[0]->parentWidget());
    // A text the classifier filled in is the user's change.
    connect(editor, &TAddressEditor::Changed, this, [this] { OnChanged(); });
    addresses_.push_back({QString::fromLatin1(block), editor});
  }
  // After each ShowValues, the editors take the texts just put into their edits.
  connect(this, &TPersonCardView::Shown, this, &TPersonCardView::TakeAddresses);
}

void TPersonCardView::TakeAddresses() {
  // Raised so that any Changed the editors emit while taking is not counted as the user's edit;
  // the previous value is restored rather than cleared.
  const bool was = showing_;
  showing_ = true;
  for (auto& [block, editor] : addresses_) {
    editor->TakeControls();
    editor->Activate();
  }
  showing_ = was;
}

void TPersonCardView::SetKladr(TKladrReaders* readers) {
  for (auto& [block, editor] : addresses_) {
    // With no open readers, an editor falls back to plain fields.
    if (!readers || !readers->IsOpen()) {
      editor->SetReader(nullptr);
      continue;
    }
    editor->SetSwitches(TKladrReaders::SwitchesOf(form_.Box().Cfg()));
    // The residence block "1_F_" reads from the second reader, and every other block from the
    // first.
    editor->SetReader(block == QLatin1String("1_F_") ? &readers->Second() : &readers->First());
  }
  // The editors take their texts again under the new reader.
  TakeAddresses();
}

void TPersonCardView::FillLookups() {
  // Choices are fetched once per field and shared by every control bound to it, so two edits on
  // one field cost one CardChoices call.
  std::map<QString, std::vector<TCodeChoice>> byField;
  for (const auto& [name, w] : controls_) {
    TCodeLookup* look = TCodeLookup::Of(qobject_cast<QLineEdit*>(w.data()));
    // Controls with no lookup attached are skipped.
    if (!look) continue;
    const QString field = TPersonBindings::FieldOfControl(name).toUpper();
    if (!byField.count(field)) byField[field] = Person::CardChoices(form_.Box(), field);
    look->SetChoices(byField[field]);
  }
}

void TPersonCardView::BuildUnloadPage() {
  Fill<Ui::TPersonUnloadPage>(form_, "TS_UnLoad");
  auto* grid = form_.findChild<QTableWidget*>(QStringLiteral("DBG_UnLoad"));
  if (!grid) return;
  // Seven columns, in the order of the cells ShowUnloadRows writes.
  grid->setColumnCount(7);
  grid->setHorizontalHeaderLabels({QStringLiteral("Пачка"), QStringLiteral("Дата"), QStringLiteral("Документ"),
                                   QStringLiteral("№ в пачке"), QStringLiteral("Тип сведений"),
                                   QStringLiteral("Корректировка"), QStringLiteral("Загружена")});
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // The check lists show which types the person's documents went out with.
  const std::pair<const char*, const std::vector<Codes::TCodeItem>*> lists[] = {
      {"LB0_InfoType", &Codes::InfoTypeList()}, {"LB0_CorrType", &Codes::CorrTypeList()}};
  for (const auto& [name, items] : lists) {
    auto* list = form_.findChild<QListWidget*>(QString::fromLatin1(name));
    if (!list) continue;
    for (const Codes::TCodeItem& item : *items) {
      // Code 0 is listed as "(нет)". Items are enabled but not user-checkable, so their check
      // state only mirrors the rows shown.
      auto* it = new QListWidgetItem(item.code == 0 ? QStringLiteral("(нет)") : item.name.trimmed(), list);
      // ShowUnloadRows matches rows against this code.
      it->setData(Qt::UserRole, item.code);
      it->setFlags(Qt::ItemIsEnabled);
      it->setCheckState(Qt::Unchecked);
    }
  }
  connect(this, &TPersonCardView::Shown, this, &TPersonCardView::ShowUnloadRows);
}

void TPersonCardView::ShowUnloadRows() {
  auto* grid = form_.findChild<QTableWidget*>(QStringLiteral("DBG_UnLoad"));
  if (!grid) return;
  // Rows are read anew on each Shown, for the person just displayed.
  const std::vector<Person::TUnloadRow> rows = Person::UnloadRows(form_.Box());
  grid->setRowCount(int(rows.size()));
  QSet<int> infoTypes, corrTypes;
  for (int i = 0; i < int(rows.size()); ++i) {
    const Person::TUnloadRow& r = rows[size_t(i)];
    const QStringList cells = {QString::number(r.packNum), Person::DateText(r.date), r.docType,
                               QString::number(r.numInPack), Codes::InfoTypeText(r.infoType),
                               Codes::CorrTypeText(r.corrType), r.loaded ? QStringLiteral("Да") : QString()};
    for (int c = 0; c < cells.size(); ++c) grid->setItem(i, c, new QTableWidgetItem(cells[c]));
    infoTypes.insert(r.infoType);
    corrTypes.insert(r.corrType);
  }
  // An item is checked exactly when some row carries its code, e.g. rows with info types 1 and 3
  // check those two items and uncheck the rest.
  for (const auto& [name, types] : {std::pair{"LB0_InfoType", &infoTypes}, std::pair{"LB0_CorrType", &corrTypes}})
    if (auto* list = form_.findChild<QListWidget*>(QString::fromLatin1(name)))
      for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(types->contains(list->item(i)->data(Qt::UserRole).toInt()) ? Qt::Checked
                                                                                                   : Qt::Unchecked);
}
void TPersonCardView::BuildAddressButtons() {
  QStringList done;
  // Modes 1 to 8 are scanned, and each registration tab is handled once because pairs can repeat
  // across modes.
  for (int mode = 1; mode <= 8; ++mode) {
    for (const auto& [registration, residence] : TPersonBindings::AddressTabPairs(mode)) {
      if (done.contains(registration)) continue;
      done << registration;
      // Both tabs of a pair get buttons: ">>" on the registration tab copies it to residence, and
      // "<<" on the residence tab copies back.
      const struct {
        QString tab, other, copyText, copyHint;
      } sides[] = {{registration, residence, QStringLiteral(">>"),
                    QStringLiteral("Копировать адрес регистрации в адрес проживания")},
                   {residence, registration, QStringLiteral("<<"),
                    QStringLiteral("Копировать адрес проживания в адрес регистрации")}};
      for (const auto& side : sides) {
        QWidget* page = form_.findChild<QWidget*>(side.tab);
        auto* grid = page ? qobject_cast<QGridLayout*>(page->layout()) : nullptr;
        // A tab whose layout is not a grid gets no buttons.
        if (!grid) continue;
        auto* row = new QHBoxLayout;
        auto* copy = new QToolButton(page);
        copy->setObjectName(QStringLiteral("SB_Copy_") + side.tab);
        copy->setText(side.copyText);
        copy->setToolTip(side.copyHint);
        auto* clear = new QToolButton(page);
        clear->setObjectName(QStringLiteral("SB_Clear_") + side.tab);
        clear->setText(QStringLiteral("C"));
        clear->setToolTip(QStringLiteral("Очистить адрес"));
        row->addStretch();
        row->addWidget(copy);
        row->addWidget(clear);
        // The row goes below the grid's last row and spans all its columns.
        grid->addLayout(row, grid->rowCount(), 0, 1, grid->columnCount());
        const QString from = side.tab, to = side.other;
        // Tab names are captured by value because the lambdas outlive this loop.
        connect(copy, &QToolButton::clicked, this, [this, from, to] { ChangeTexts([this, from, to] { card_.CopyAddress(from, to); }); });
        connect(clear, &QToolButton::clicked, this, [this, from] { ChangeTexts([this, from] { card_.ClearAddress(from); }); });
      }
    }
  }
}

void TPersonCardView::ChangeTexts(const std::function<void()>& change) {
  // If the card refuses to edit, nothing changes. Otherwise TakeValues runs before change, so the
  // card holds what the widgets show, and ShowValues then puts the result back.
  if (card_.State() == TRecordState::View && !BeginEdit()) return;
  TakeValues();
  change();
  ShowValues();
  form_.SetModified(true);
}

void TPersonCardView::BuildStagePages() {
  // The parts themselves (loading, the overlap check, writing) are the
  // core card's; these tabs show the working copy and edit it.
  auto* stage = new TStageTab(form_.Box());
  auto* calc = new TStageCalcPanel;
  stage->SetCalcPanel(calc);
  // No card part is passed here, so these tabs are only placed on their pages.
  AddPart(QStringLiteral("TS_Stage"), stage, nullptr);
  AddPart(QStringLiteral("TS_StageCalc"), calc, nullptr);
  // The stage tab asks to enter edit state before a change; a false result refuses the change.
  stage->beforeChange = [this] { return BeginEdit(); };
  connect(stage, &TStageTab::Changed, this, &TPersonCardView::PartChanged);
  // Rebinding on each Shown keeps the tab on the displayed person, year and work mode.
  connect(this, &TPersonCardView::Shown, stage, [this, stage] {
    stage->Bind(card_.PersonKey(), form_.Box().ReportYear(), form_.Box().WorkMode());
  });
}

bool TPersonCardView::BeginEdit() {
  if (card_.State() != TRecordState::View) return true;
  // On refusal the card's values are shown back over the widgets.
  if (!card_.Edit()) {
    ShowValues();
    return false;
  }
  form_.SetRecordState(int(TRecordState::Edit));
  return true;
}

void TPersonCardView::PartChanged() {
  // Part changes in view state do not mark the form modified.
  if (card_.State() == TRecordState::View) return;
  form_.SetModified(true);
}

void TPersonCardView::AddPart(const QString& tabName, QWidget* content, Person::TCardPart* part) {
  // A missing page or content places nothing, but the part is still added.
  if (QWidget* page = form_.TabPage(tabName); page && content) PutOnPage(page, content);
  if (part) card_.AddPart(part);
}

QWidget* TPersonCardView::Control(const QString& name) const {
  const auto it = controls_.find(name.toUpper());
  return it == controls_.end() ? nullptr : it->second.data();
}

void TPersonCardView::ConnectControl(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    // textEdited fires on user typing and not on setText, so only the user's changes start
    // editing.
    connect(e, &QLineEdit::textEdited, this, [this, w] {
      OnChanged();
      ApplyFieldRules(w);
    });
    // The filter checks each keystroke against the field's input rules.
    e->installEventFilter(this);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    // This also fires when SetTextOf sets the index; OnChanged ignores that while showing_ is set,
    // but the field rules still run.
    connect(c, &QComboBox::currentIndexChanged, this, [this, w] {
      OnChanged();
      ApplyFieldRules(w);
    });
  } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
    // Spin boxes and check boxes have no field rules.
    connect(s, &QSpinBox::valueChanged, this, [this] { OnChanged(); });
  } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
    connect(b, &QCheckBox::toggled, this, [this] { OnChanged(); });
  }
}

bool TPersonCardView::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (!edit) return QObject::eventFilter(watched, event);
  const QString field = TPersonBindings::FieldOfControl(edit->objectName());
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Only a single printable character without Ctrl is checked; editing keys and shortcuts pass
    // through.
    if (text.size() != 1 || !text[0].isPrint() || key->modifiers().testFlag(Qt::ControlModifier))
      return QObject::eventFilter(watched, event);
    const Person::TInputKind kind = Person::InputKindOf(field);
    // A refused character beeps and is swallowed.
    if (!Person::Accepts(kind, text[0], edit->text())) {
      form_.Box().Io().Beep();
      return true;
    }
    // A key that DecimalKey maps to '.' is inserted as '.' in place of itself. OnChanged is called
    // here because the key event is swallowed.
    if (kind == Person::TInputKind::Decimal && text[0] != '.' && Person::DecimalKey(text[0]) == '.') {
      edit->insert(QStringLiteral("."));
      OnChanged();
      return true;
    }
  } else if (event->type() == QEvent::FocusOut && field.compare(QLatin1String("Name2"), Qt::CaseInsensitive) == 0 &&
             card_.State() != TRecordState::View) {
    // A patronymic ending in "А" is a woman's.
    const QString sexName = QStringLiteral("CB") + edit->objectName().mid(2, 2) + QStringLiteral("Sex");
    if (QWidget* sex = Control(sexName); sex && TextOf(sex).isEmpty()) {
      const QString n = edit->text().trimmed().toUpper();
      SetTextOf(sex, n.endsWith(QStringLiteral("А")) ? QStringLiteral("ЖЕНСКИЙ") : QStringLiteral("МУЖСКОЙ"));
    }
  }
  return QObject::eventFilter(watched, event);
}

void TPersonCardView::ApplyFieldRules(QWidget* changed) {
  // A null control gives an empty name and field, so no rule applies.
  const QString name = changed ? changed->objectName() : QString();
  // The group is the third character of the name; dependent controls are looked up in the same
  // group.
  const QString group = name.mid(2, 1);
  const QString field = TPersonBindings::FieldOfControl(name).toUpper();
  auto control = [this](const QString& prefix, const QString& g, const char* f) {
    return Control(prefix + g + '_' + QString::fromLatin1(f));
  };
  if (field == "TDOC") {
    // The document's name is typed only for the type "ПРОЧЕЕ".
    if (QWidget* ndoc = control("ED", group, "NDoc")) {
      const bool other = TextOf(changed).trimmed().toUpper() == QStringLiteral("ПРОЧЕЕ");
      // While values are being shown, a stored document name is kept; only the user's switch away
      // from "ПРОЧЕЕ" clears it.
      if (!other && !showing_) SetTextOf(ndoc, QString());
      ndoc->setEnabled(other);
    }
  } else if (field == "CANCNAME" || field == "CANCSETL") {
    // The cancel value "ОТМЕНА" disables the listed fields and clears those that are line edits,
    // so a combo is only disabled; any other value enables them again.
    const bool cancel = TextOf(changed).trimmed().toUpper() == QStringLiteral("ОТМЕНА");
    const QStringList fields = field == "CANCNAME" ? QStringList{"LE%1_Name2"}
                                                   : QStringList{"CB%1_TBirthPl", "LE%1_BCountry", "LE%1_BRegion",
                                                                 "LE%1_BDistr", "LE%1_BSettle"};
    for (const QString& f : fields)
      if (QWidget* w = Control(f.arg(group))) {
        if (cancel && qobject_cast<QLineEdit*>(w)) SetTextOf(w, QString());
        w->setEnabled(!cancel);
      }
  }
}

void TPersonCardView::OnChanged() {
  // Changes made while values are shown are not the user's.
  if (showing_) return;
  if (card_.State() == TRecordState::View) {
    // The widgets' texts are saved before Edit so that they can be written back after it.
    TakeValues();
    const QMap<QString, QString> typed = card_.Values();
    // If the card refuses, ShowValues puts its values back over the typing.
    if (!card_.Edit()) {
      ShowValues();
      return;
    }
    // Edit reloads the person; the user's typing stays.
    for (auto it = typed.begin(); it != typed.end(); ++it) card_.SetValue(it.key(), it.value());
    form_.SetRecordState(int(TRecordState::Edit));
  }
  form_.SetModified(true);
}

void TPersonCardView::ShowValues() {
  showing_ = true;
  // Every value is set before any rule runs, so a rule that reads or clears another control sees
  // that control's loaded value and not the previous person's.
  for (const Person::TPersonBinding& b : card_.Bindings())
    if (QWidget* w = Control(b.control)) SetTextOf(w, card_.Value(b.control));
  for (const Person::TPersonBinding& b : card_.Bindings())
    if (QWidget* w = Control(b.control)) ApplyFieldRules(w);
  showing_ = false;
  // Dependent tabs refresh on Shown, once all texts are in place.
  emit Shown();
}

void TPersonCardView::TakeValues() {
  for (const Person::TPersonBinding& b : card_.Bindings())
    if (QWidget* w = Control(b.control)) card_.SetValue(b.control, TextOf(w));
}

void TPersonCardView::Reload() {
  // Drops any unsaved typing: the card reloads and the form returns to view, unmodified.
  card_.Load();
  ShowValues();
  form_.SetRecordState(int(TRecordState::View));
  form_.SetModified(false);
}

void TPersonCardView::Insert() {
  if (!ConfirmLeave()) return;
  card_.Insert();
  ShowValues();
  form_.SetRecordState(int(TRecordState::Insert));
  form_.SetModified(false);
  const auto& b = card_.Bindings();
  // Focus goes to the first bound control.
  if (!b.isEmpty()) Focus(b.first().control, b.first().tab);
}

void TPersonCardView::Edit() {
  // Already editing: the typed texts stay as they are.
  if (card_.State() != TRecordState::View) return;
  // Even on refusal, ShowValues shows the card's values again.
  if (card_.Edit()) form_.SetRecordState(int(TRecordState::Edit));
  ShowValues();
}

bool TPersonCardView::Post() {
  if (card_.State() == TRecordState::View) return true;
  TakeValues();
  // On failure, the control and tab the outcome names get the focus and the caller sees false.
  if (!card_.Save()) {
    const Person::TCardOutcome& o = card_.Outcome();
    Focus(o.focusControl, o.focusTab);
    return false;
  }
  // The saved person is the current one, in the list as in the tables.
  form_.ShowPerson(card_.PersonKey());
  Reload();
  return true;
}

void TPersonCardView::Undo() {
  card_.Undo();
  ShowValues();
  form_.SetRecordState(int(TRecordState::View));
  form_.SetModified(false);
}

void TPersonCardView::Delete() {
  if (card_.State() != TRecordState::View) return;
  // The list is rebuilt only when the delete succeeded; the card reloads either way.
  if (card_.Delete()) form_.RebuildList();
  Reload();
}

bool TPersonCardView::ConfirmLeave() {
  if (card_.State() == TRecordState::View) return true;
  // The card decides on the widgets' current texts. On refusal, the control it names gets the
  // focus.
  TakeValues();
  const bool ok = card_.ConfirmLeave();
  if (!ok) {
    Focus(card_.Outcome().focusControl, card_.Outcome().focusTab);
    return false;
  }
  ShowValues();
  // The form takes whatever state the card is now in and is marked unmodified.
  form_.SetRecordState(int(card_.State()));
  form_.SetModified(false);
  return true;
}

void TPersonCardView::Focus(const QString& control, const QString& tab) {
  QWidget* w = Control(control);
  // Lookup order: the bound control, then a widget named as the tab, then any widget with the
  // control's name.
  if (!w && !tab.isEmpty()) w = form_.findChild<QWidget*>(tab);
  if (!w) w = form_.findChild<QWidget*>(control);
  if (!w) return;
  // Every tab on the way to the control becomes the current one.
  for (QWidget* p = w; p; p = p->parentWidget()) {
    auto* stack = qobject_cast<QStackedWidget*>(p->parentWidget());
    if (!stack) continue;
    if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) tabs->setCurrentWidget(p);
  }
  w->setFocus();
}

void TPersonCardView::MassCorrection() {
  if (!ConfirmLeave()) return;
  Person::TMassPersData mass(form_.Box());
  // Outside individual information the core refuses with its message.
  if (form_.Box().WorkMode() != 5) {
    mass.Run({});
    return;
  }
  TMassPersDataForm dialog(&form_);
  if (dialog.exec() != QDialog::Accepted) return;
  if (mass.Run(dialog.Values())) form_.RebuildList();
  Reload();
}

// run is one of the MassCommands functions. The list is rebuilt when it reports success, and the
// card is reloaded in any case.
void TPersonCardView::MassRun(bool (*run)(TMainForm&)) {
  if (!ConfirmLeave()) return;
  if (run(form_)) form_.RebuildList();
  Reload();
}

void TPersonCardView::Actualization() {
  if (!ConfirmLeave()) return;
  TActualizationForm dialog(form_.Box(), &form_);
  dialog.exec();
  // The list is rebuilt whatever the dialog's result.
  form_.RebuildList();
  Reload();
}
