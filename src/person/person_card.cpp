/*
 * Keeps the card's control texts in one map keyed by upper-case control name, filled from the data
 * box's tables through the mode's bindings and written back through them. Load reads the current
 * person row and, after ScopeChildren, the first row of each bound child table, then lets each
 * part shown in the mode load itself. Insert and Edit take the card out of View. Save runs the
 * checks, the duplicate search, Plan (texts to field values) and Write (person row, the mode's
 * child row, then parts) in that order, and undoes every write through TTableWrites if one throws.
 * outcome_ holds the last refusal for callers, and Edit and Delete first check through
 * OnShownPerson that the cursor still stands on the loaded person.
 */
#include "person/person_card.h"

#include "checks/classifier_codes.h"
#include "checks/completeness.h"
#include "checks/data_box_check_data.h"
#include "codes/clock.h"
#include "codes/work_modes.h"
#include "dues/stage_store.h"
#include "person/card_due.h"
#include "person/pf_number.h"
#include "platform/text.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "storage/schema.h"

namespace Person {

namespace {

const QString kPersInfo = QStringLiteral("Dbf_PersInfo");
const QString kSaveError = QStringLiteral("Ошибка сохранения записи.\r\nИсправьте ошибки и попробуйте снова...");

// Compares a table or field name with a Latin-1 literal ignoring case, so bindings match however
// their table names are cased.
bool Is(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// A table counts as standing on a row only when it is open, has a nonzero record number and is not
// at Eof and Bof at once, which is how an empty table reads.
bool HasRow(const TDbTable& t) { return t.IsOpen() && t.RecNo() != 0 && !(t.Eof() && t.Bof()); }

// The child table a mode saves beside the person, if any.
QString ChildTable(int mode) {
  // Only ADV2, ADV3, OldInfo and SZV4 have a child table; every other mode gets an empty name,
  // which Plan and Write treat as no child row to save.
  switch (mode) {
    case Codes::kModeADV2:
      return QStringLiteral("Dbf_Change");
    case Codes::kModeADV3:
      return QStringLiteral("Dbf_Dubl");
    case Codes::kModeOldInfo:
    case Codes::kModeSZV4:
      return QStringLiteral("Dbf_PersDue");
    default:
      return {};
  }
}

}  // namespace

// The values a save will write, all built by Plan before the first write, so a conversion error
// stops the save with nothing written; child stays empty when childTable is empty.
struct TPersonCard::TPlan {
  TFieldValues person;
  TFieldValues child;
  QString childTable;
};

TPersonCard::TPersonCard(TDataBox& box) : box_(box) {
  // The default clock; tests replace today to fix the dates that Insert and Plan fill in.
  today = [] { return TClock::Today(); };
}

int TPersonCard::Mode() const { return box_.WorkMode(); }

const QList<TPersonBinding>& TPersonCard::Bindings() const { return TPersonBindings::ForMode(Mode()); }

// The name is upper-cased, so "fam" and "FAM" read the same entry; an unknown control reads an
// empty string from QMap::value.
QString TPersonCard::Value(const QString& control) const { return values_.value(control.toUpper()); }

void TPersonCard::SetValue(const QString& control, const QString& text) {
  // Only controls bound in the current mode may be set, so a mistyped name fails instead of adding
  // a stray map entry.
  if (!TPersonBindings::FindControl(Mode(), control))
    throw TKvError(QStringLiteral("Нет такого поля в режиме %1: %2").arg(Mode()).arg(control));
  QString& v = values_[control.toUpper()];
  // Setting the same text again leaves modified_ alone, so writing back unchanged texts does not
  // later prompt for a save.
  if (v != text) {
    v = text;
    modified_ = true;
  }
}

void TPersonCard::SetField(const QString& field, const QString& text) {
  // Splits at the first dot: "Dbf_PersDue.CATCODE" gives table Dbf_PersDue and name CATCODE, while
  // "FAM" gives an empty table and name FAM.
  const int dot = field.indexOf('.');
  const QString table = dot < 0 ? QString() : field.left(dot);
  const QString name = dot < 0 ? field : field.mid(dot + 1);
  // New data of an application take precedence over the person's old data
  // when only the field is named: the old data are shown, not changed.
  const TPersonBinding* b = nullptr;
  const QString child = ChildTable(Mode());
  // For a name without a table the mode's child table is tried first; if it binds no such field,
  // the lookup falls back to the table as given, empty here.
  if (table.isEmpty() && !child.isEmpty()) b = TPersonBindings::FindField(Mode(), child, name);
  if (!b) b = TPersonBindings::FindField(Mode(), table, name);
  // A field the mode does not bind throws TKvError, as SetValue does for an unknown control.
  if (!b) throw TKvError(QStringLiteral("Поле %1 не редактируется в режиме %2").arg(field).arg(Mode()));
  SetValue(b->control, text);
}

QString TPersonCard::TabOf(const QString& control) const {
  const TPersonBinding* b = TPersonBindings::FindControl(Mode(), control);
  return b ? b->tab : QString();
}

QString TPersonCard::ControlOf(const QString& table, const QString& field) const {
  const TPersonBinding* b = TPersonBindings::FindField(Mode(), table, field);
  return b ? b->control : QString();
}

QString TPersonCard::FieldText(const QString& field, const QString& table) const {
  // An empty table defaults to Dbf_PersInfo, so FieldText("FAM") always reads the person's own
  // control, never a child table's.
  const QString c = ControlOf(table.isEmpty() ? kPersInfo : table, field);
  return c.isEmpty() ? QString() : Value(c);
}

void TPersonCard::Clear() {
  values_.clear();
  // Every bound control gets an entry, so Values() lists all of them even while empty.
  for (const TPersonBinding& b : Bindings()) values_[b.control.toUpper()] = QString();
  // Lists without an empty entry start on their first one.
  for (const TPersonBinding& b : Bindings())
    if (b.kind == TBindKind::BirthType) values_[b.control.toUpper()] = QStringLiteral("СТАНДАРТ");
}

void TPersonCard::Load() {
  // Starting from Clear means controls whose tables are closed or have no row keep empty defaults
  // instead of the previous person's texts.
  Clear();
  TDbTable* pers = box_.Table(kPersInfo);
  // personKey_ becomes the UNIQNUM of the current person row, or 0 when there is none;
  // OnShownPerson and Save compare the cursor with it later.
  personKey_ = pers && HasRow(*pers) ? pers->GetInt("UNIQNUM") : 0;
  loaded_ = true;
  if (personKey_ != 0) {
    // Child tables are scoped to this person before they are read, so their first rows belong to
    // the person.
    box_.ScopeChildren();
    for (const TPersonBinding& b : Bindings()) {
      TDbTable* t = box_.Table(b.table);
      if (!t || !t->IsOpen()) continue;
      // The person table is read where its cursor stands; each child table is moved to its first
      // row, the same row Write later edits.
      if (t != pers) t->First();
      if (HasRow(*t)) values_[b.control.toUpper()] = LoadText(box_, b, *t);
    }
  }
  // Parts load after personKey_ is set, which TStagePart::Load reads to choose between loading and
  // clearing periods.
  for (TCardPart* p : parts_)
    if (p->ShownIn(Mode())) p->Load(*this);
  state_ = TRecordState::View;
  // Load fills values_ directly rather than through SetValue and then clears the flag, so a
  // freshly loaded card never counts as modified.
  modified_ = false;
}

void TPersonCard::Insert() {
  Clear();
  // This local shadows the member; this->today() calls the member function, and the local holds
  // its formatted date text.
  const QString today = DateText(this->today());
  // A default is written only where the mode binds that field; an unbound default is skipped
  // silently.
  auto set = [this](const char* table, const char* field, const QString& v) {
    const QString c = ControlOf(QString::fromLatin1(table), QString::fromLatin1(field));
    if (!c.isEmpty()) values_[c.toUpper()] = v;
  };
  // Per-mode defaults for a new record; modes not listed start with Clear's empty texts and the
  // BirthType default only.
  switch (Mode()) {
    case Codes::kModeADV1:
      set("Dbf_PersInfo", "DATEANKT", today);
      break;
    case Codes::kModeSZV4:
      set("Dbf_PersDue", "CATCODE", QStringLiteral("НР"));
      set("Dbf_PersDue", "INFOTYPE", QStringLiteral("1"));
      break;
    case Codes::kModeOldInfo:
      set("Dbf_PersDue", "CATCODE", QStringLiteral("НР"));
      set("Dbf_PersDue", "FormType", QStringLiteral("ИСХД"));
      set("Dbf_PersDue", "CurrType", QStringLiteral("РУБ"));
      set("Dbf_PersDue", "PayType", QStringLiteral("ПРОЧЕЕ"));
      break;
    case Codes::kModeDSV1:
      set("Dbf_PersInfo", "DATEDECLAP", today);
      set("Dbf_PersInfo", "DECLADDPAY", QStringLiteral("1"));
      break;
    default:
      break;
  }
  for (TCardPart* p : parts_)
    if (p->ShownIn(Mode())) p->Clear(*this);
  state_ = TRecordState::Insert;
  // Defaults set by Insert do not count as changes, so leaving an untouched new record asks
  // nothing.
  modified_ = false;
  box_.Io().Status(QStringLiteral("Добавление записи"));
}

bool TPersonCard::Modified() const {
  if (modified_) return true;
  // Parts not shown in the mode are ignored even if they report changes.
  for (const TCardPart* p : parts_)
    if (p->ShownIn(Mode()) && p->Modified()) return true;
  return false;
}

bool TPersonCard::Edit() {
  // Reset first so a refusal from an earlier call does not linger in the outcome.
  outcome_ = {};
  // Already in Edit or Insert, it returns true without reloading, so texts typed so far survive.
  if (state_ != TRecordState::View) {
    outcome_.ok = true;
    return true;
  }
  TDbTable* pers = box_.Table(kPersInfo);
  // With no current person row the result is false with an empty outcome message.
  if (!pers || !HasRow(*pers)) return false;
  if (!OnShownPerson()) return false;
  // Reloads so editing starts from what is stored now; a refusal below leaves the card in View
  // after this reload.
  Load();
  const int mode = Mode();
  // With NoEditUnLoaded set, modes ADV1 through DSV1 in numeric order are blocked whenever
  // Dbf_ExpPack is open and has visible rows.
  if (box_.Cfg().NoEditUnLoaded != 0 && mode >= Codes::kModeADV1 && mode <= Codes::kModeDSV1) {
    TDbTable* exp = box_.Table(QStringLiteral("Dbf_ExpPack"));
    if (exp && exp->IsOpen() && exp->VisibleCount() > 0) {
      outcome_.message = QStringLiteral(
          "Редактирование выгруженных данных запрещено ! \r\n\r\nДля редактирования данного документа, необходимо "
          "расформировать пачку,\r\nсодержащую данный документ.\r\nНомер пачки можно узнать на закладке "
          "\"Информация о выгрузке\"");
      box_.Io().Error(outcome_.message);
      return false;
    }
  }
  state_ = TRecordState::Edit;
  box_.Io().Status(QStringLiteral("Редактирование записи"));
  outcome_.ok = true;
  return true;
}

void TPersonCard::Undo() {
  // Load restores View and clears the modified flag, so Undo needs nothing else.
  Load();
  box_.Io().Status(QStringLiteral("Просмотр записей"));
}

namespace {

// Strips a leading "F_" so both address tabs pair up: "F_CITY" and "CITY" both give "CITY".
QString AddressPart(const QString& field) {
  return field.startsWith(QLatin1String("F_"), Qt::CaseInsensitive) ? field.mid(2).toUpper() : field.toUpper();
}

}  // namespace

void TPersonCard::CopyAddress(const QString& fromTab, const QString& toTab) {
  QMap<QString, QString> parts;  // address part -> text
  for (const TPersonBinding& b : Bindings())
    if (b.tab.compare(fromTab, Qt::CaseInsensitive) == 0) parts[AddressPart(b.saveField)] = Value(b.control);
  // Only parts present on both tabs are copied; target fields with no counterpart keep their
  // texts, and SetValue marks the card modified only on a real change.
  for (const TPersonBinding& b : Bindings())
    if (b.tab.compare(toTab, Qt::CaseInsensitive) == 0 && parts.contains(AddressPart(b.saveField)))
      SetValue(b.control, parts.value(AddressPart(b.saveField)));
}

void TPersonCard::ClearAddress(const QString& tab) {
  for (const TPersonBinding& b : Bindings())
    if (b.tab.compare(tab, Qt::CaseInsensitive) == 0) SetValue(b.control, QString());
}

bool TPersonCard::ConfirmLeave() {
  // Viewing, or editing with nothing changed: an unchanged Edit or Insert is quietly returned to
  // View by Undo.
  if (state_ == TRecordState::View || !Modified()) {
    if (state_ != TRecordState::View) Undo();
    return true;
  }
  // Yes returns Save's result, so a refused save keeps the user on the record; No discards and
  // allows leaving.
  if (box_.Io().Ask(QStringLiteral("Сохранить изменения ?"))) return Save();
  Undo();
  return true;
}

const QString TPersonCard::kNotShownPerson = QStringLiteral(
    "Текущая запись базы данных не совпадает с записью, показанной на экране.\r\n"
    "Действие отменено, данные не изменены. Выберите сотрудника в списке ещё раз.");

bool TPersonCard::OnShownPerson() {
  // A card never loaded (the command line) acts where the cursor stands.
  if (!loaded_) return true;
  TDbTable* pers = box_.Table(kPersInfo);
  // No row or a deleted row gives 0, which never matches.
  const qint64 cursor = pers && HasRow(*pers) && !pers->IsDeleted() ? pers->GetInt("UNIQNUM") : 0;
  // Both equal and nonzero are required, so a card loaded when there was no person refuses too.
  if (cursor == personKey_ && cursor != 0) return true;
  outcome_.message = kNotShownPerson;
  box_.Io().Error(outcome_.message);
  return false;
}

// Fills the whole outcome, deriving the tab from the control so the window can switch tab and
// focus, and always returns false so callers can return its result directly.
bool TPersonCard::Refuse(const QString& text, const QString& control, bool beep) {
  if (beep) box_.Io().Beep();
  outcome_.ok = false;
  outcome_.message = text;
  outcome_.focusControl = control;
  outcome_.focusTab = TabOf(control);
  box_.Io().Error(text);
  return false;
}

// ------------------------------------------------------------ validation

bool TPersonCard::ValidateBirthDates() {
  // Only ADV1, ADV2, ADV3 and SZVK check birth dates; every other mode passes.
  const int mode = Mode();
  if (mode != Codes::kModeADV1 && mode != Codes::kModeADV2 && mode != Codes::kModeADV3 && mode != Codes::kModeSZVK)
    return true;
  for (const TPersonBinding& b : Bindings()) {
    if (b.kind != TBindKind::BirthDate) continue;
    // The birth-date type bound in the same table decides; with no type control bound, the date is
    // checked as standard.
    const QString typeControl = ControlOf(b.table, QStringLiteral("TBIRTHDAY"));
    const bool standard = typeControl.isEmpty() || !Value(typeControl).trimmed().toUpper().startsWith(QStringLiteral("ОСОБ"));
    if (!standard) continue;
    const QString text = Value(b.control);
    // The new data of an application leave out what does not change.
    if (!Is(b.table, "Dbf_PersInfo") && IsEmptyDateText(text)) continue;
    // The first invalid date refuses without a beep and focuses that date's control.
    if (!ParseDateText(text).isValid()) return Refuse(QStringLiteral("Ошибка в дате"), b.control, false);
  }
  return true;
}

bool TPersonCard::Validate() {
  const int mode = Mode();
  // Checks run in a fixed order and stop at the first refusal, so outcome_ holds only that one:
  // birth dates, names, insurance number, parts, then the per-mode checks.
  if (!ValidateBirthDates()) return false;
  // Focus goes to FAM when the surname is blank, otherwise to NAME1.
  if (FieldText("FAM").trimmed().isEmpty() || FieldText("NAME1").trimmed().isEmpty())
    return Refuse(QStringLiteral("Фамилия и Имя должны быть заполнены полностью"),
                  ControlOf(kPersInfo, FieldText("FAM").trimmed().isEmpty() ? "FAM" : "NAME1"), false);
  const QString pfControl = ControlOf(kPersInfo, QStringLiteral("PFNUM"));
  // Separators are removed first: "112-233-445 95" becomes "11223344595".
  const QString pf = PfNumberDigits(Value(pfControl).trimmed());
  // The number is required in ADV2 and in modes OldInfo through DSV3 by number; elsewhere an empty
  // number passes PfNumberValid.
  const bool required = mode == Codes::kModeADV2 || (mode >= Codes::kModeOldInfo && mode <= Codes::kModeDSV3);
  if (required && pf.isEmpty())
    return Refuse(QStringLiteral("Страховой номер должен быть введен обязательно"), pfControl, false);
  // Only a number that fails its check beeps; a missing required one does not.
  if (!PfNumberValid(pf)) return Refuse(QStringLiteral("Ошибочный страховой номер"), pfControl, true);
  // Parts validate only in OldInfo, SZV4 and SZVK.
  if (mode == Codes::kModeOldInfo || mode == Codes::kModeSZV4 || mode == Codes::kModeSZVK)
    for (TCardPart* p : parts_)
      if (p->ShownIn(mode) && !p->Validate(*this, outcome_)) return false;
  if ((mode == Codes::kModeOldInfo || mode == Codes::kModeSZV4) && !ValidateCategory()) return false;
  if (mode == Codes::kModeSZV4 && !ValidateIndividual()) return false;
  if (mode == Codes::kModeDSV1 && !ValidateDeclaration()) return false;
  return true;
}

bool TPersonCard::ValidateCategory() {
  const QString control = ControlOf(QStringLiteral("Dbf_PersDue"), QStringLiteral("CATCODE"));
  // No CATCODE control bound in the mode: nothing to check.
  if (control.isEmpty()) return true;
  TClassifierCodes codes(box_);
  const QString fault = codes.CategoryFault(Value(control), box_.ReportYear());
  // An empty fault text means the code is accepted for the report year; otherwise Refuse's false
  // becomes the result through the ||.
  return fault.isEmpty() || Refuse(fault, control, true);
}

bool TPersonCard::ValidateIndividual() {
  std::optional<std::vector<TStageRow>> periods;
  for (TCardPart* p : parts_)
    if (p->ShownIn(Mode()) && (periods = p->Periods(*this))) break;
  if (!periods) {
    periods.emplace();
    // Without such a part, stored periods are loaded only when an existing person is edited; a new
    // record is checked against an empty list.
    if (personKey_ != 0 && state_ == TRecordState::Edit)
      periods = StageStore::Load(box_, personKey_, box_.ReportYear(), Mode());
  }
  PersDueRules::TDueRefusal refusal;
  if (PersDueRules::ValidateForSave(CardDue(*this), *periods, box_.Io(), &refusal)) return true;
  // A refusal on STAGE focuses the periods grid and its tab; any other field maps to its
  // Dbf_PersDue control.
  if (refusal.field == QStringLiteral("STAGE")) {
    outcome_ = {false, refusal.message, QStringLiteral("DBG_Stage"), QStringLiteral("TS_Stage")};
  } else {
    const QString control = ControlOf(QStringLiteral("Dbf_PersDue"), refusal.field);
    outcome_ = {false, refusal.message, control, TabOf(control)};
  }
  return false;
}

// The declaration's address is the address of residence (F_ fields).
bool TPersonCard::ValidateDeclaration() {
  QStringList lines;
  QString first;
  // Every problem adds a line; first keeps only the control of the earliest note, for focus.
  auto note = [&](const QString& text, const char* field) {
    lines << text;
    if (first.isEmpty()) first = ControlOf(kPersInfo, QString::fromLatin1(field));
  };
  const QString country = FieldText("F_COUNTRY").trimmed();
  int code = 0;
  if (!country.isEmpty()) {
    bool digits = false;
    // A country typed as digits is taken as the code; otherwise the data box looks the name up. An
    // empty country leaves code 0.
    code = country.toInt(&digits);
    if (!digits) code = box_.CountryCode(country);
  }
  // True only when index, region, district, city and street are all blank.
  const bool empty = [&] {
    for (const char* f : {"F_INDEX", "F_REGION", "F_DISTR", "F_CITY", "F_STREET"})
      if (!FieldText(QString::fromLatin1(f)).trimmed().isEmpty()) return false;
    return true;
  }();
  // The index is demanded when the country is empty or its code is 643.
  if (FieldText("F_INDEX").trimmed().isEmpty() && (country.isEmpty() || code == 643))
    note(QStringLiteral("Почтовый индекс должен быть заполнен."), "F_INDEX");
  if (FieldText("F_HOUSE").trimmed().isEmpty() || FieldText("F_FLAT").trimmed().isEmpty())
    note(QStringLiteral("Вероятно дом и/или квартира должны быть заполнены."), "F_HOUSE");
  if (empty) note(QStringLiteral("Адрес места жительства должен быть заполнен."), "F_INDEX");
  const QString intent = FieldText("DECLADDPAY").trimmed();
  // The intent counts as given only for "1" or "T" in any case; otherwise a two-line note is
  // added.
  if (!(intent == "1" || intent.toUpper() == "T")) {
    note(QStringLiteral("Т.к. не стоит отметка напротив \"Намерение добровольного вступления... \","), "DECLADDPAY");
    lines << QStringLiteral("то данное застрахованное лицо не попадет в пачку \"Заявления об уплате доп. взносов\".");
  }
  if (lines.isEmpty()) return true;
  // The notes are warnings: answering yes continues the save; no makes the first note the outcome
  // message.
  if (box_.Io().Ask(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\nПродолжить?"))) return true;
  outcome_ = {false, lines.first(), first, TabOf(first)};
  return false;
}

bool TPersonCard::IsDuplicate() {
  TDbTable* look = box_.Table(QStringLiteral("Dbf_LookUp"));
  // With no open lookup table nothing counts as a duplicate.
  if (!look || !look->IsOpen()) return false;
  const int mode = Mode();
  const QString pf = PfNumberDigits(FieldText("PFNUM").trimmed());
  // Searches by number always in OldInfo, SZV4, DSV1 and DSV3, and in ADV2, ADV3 and SZVK when a
  // number was typed; otherwise by name and birth date.
  const bool byNumber = mode == Codes::kModeOldInfo || mode == Codes::kModeSZV4 || mode == Codes::kModeDSV1 ||
                        mode == Codes::kModeDSV3 ||
                        ((mode == Codes::kModeADV2 || mode == Codes::kModeADV3 || mode == Codes::kModeSZVK) && !pf.isEmpty());
  // The lookup's index tag is saved and restored, so the search leaves its order as it was.
  const QString tag = look->Tag();
  bool found = false;
  if (byNumber) {
    look->SetTag(QStringLiteral("PFNum"));
    // The key is the digits padded with blanks to 11 characters, sought through the Dbf base
    // class.
    found = look->Dbf::TDbfTable::Seek(pf.leftJustified(11, ' '));
  } else {
    // Each name part is upper-cased, trimmed and padded or cut to exactly 40 characters; an
    // unparsable birthday ends the key with a blank date pattern instead.
    auto part = [this](const char* f) { return Text::Upper(FieldText(QString::fromLatin1(f)).trimmed()).leftJustified(40, ' ', true); };
    const QString birth = FieldText("BIRTHDAY").trimmed();
    const QDate d = ParseDateText(birth);
    look->SetTag(QStringLiteral("FIO"));
    found = look->Dbf::TDbfTable::Seek(part("FAM") + part("NAME1") + part("NAME2") +
                                      (d.isValid() ? DateText(d) : QStringLiteral("  .  .    ")));
  }
  look->SetTag(tag);
  return found;
}

// ------------------------------------------------------------ saving

TPersonCard::TPlan TPersonCard::Plan() {
  TPlan plan;
  plan.childTable = ChildTable(Mode());
  // One day for every fill-in date of this save. SaveValues may throw TCardError, which Save turns
  // into a refusal before any write.
  const QDate day = today();
  for (const TPersonBinding& b : Bindings()) {
    // Bindings of tables other than the person and the mode's child table contribute nothing.
    if (Is(b.table, "Dbf_PersInfo")) SaveValues(box_, b, Value(b.control), day, plan.person);
    else if (b.table.compare(plan.childTable, Qt::CaseInsensitive) == 0) SaveValues(box_, b, Value(b.control), day, plan.child);
  }
  return plan;
}

void TPersonCard::Write(const TPlan& plan, TTableWrites& writes) {
  TDbTable& pers = box_.Get(kPersInfo);
  // Insert appends a new person row and otherwise edits the current one, both through writes so
  // Rollback can undo them.
  if (state_ == TRecordState::Insert) writes.AppendAndPost(pers, plan.person);
  else writes.EditAndPost(pers, plan.person);
  // Read after posting so a new person's key is known before the child rows are scoped to it.
  personKey_ = pers.GetInt("UNIQNUM");
  box_.ScopeChildren();
  if (!plan.childTable.isEmpty()) {
    TDbTable& child = box_.Get(plan.childTable);
    child.Dbf::TDbfTable::First();
    // The first scoped child row is edited when there is one; otherwise a row is appended.
    if (HasRow(child)) writes.EditAndPost(child, plan.child);
    else writes.AppendAndPost(child, plan.child);
  }
  // Parts write last, through the same writes, so a failure in any part also undoes the person's
  // rows.
  for (TCardPart* p : parts_)
    if (p->ShownIn(Mode())) p->Write(*this, writes);
}

void TPersonCard::UpdateMark() {
  TDataBoxCheckData data(box_);
  TCompleteness completeness(data, &box_.Io());
  // A completeness error only warns; the save has already been committed.
  const TCompletenessOutcome out = completeness.UpdateCompleteness();
  if (!out.error.isEmpty())
    box_.Io().Warning(QStringLiteral("Отметка полноты данных не обновлена: ") + out.error);
}

bool TPersonCard::Save() {
  outcome_ = {};
  TUserIo& io = box_.Io();
  // Nothing to save while viewing; the result is true.
  if (state_ == TRecordState::View) return true;
  io.Status(QStringLiteral("Сохранение записи"));
  // A save that stops leaves the card editing, and the status says so.
  struct TStateText {
    const TPersonCard& card;
    TUserIo& io;
    // Runs on every return; after a successful save Load has set View, so neither branch fires and
    // the status stays on viewing.
    ~TStateText() {
      if (card.state_ == TRecordState::Insert) io.Status(QStringLiteral("Добавление записи"));
      else if (card.state_ == TRecordState::Edit) io.Status(QStringLiteral("Редактирование записи"));
    }
  } stateText{*this, io};
  TDbTable& pers = box_.Get(kPersInfo);
  // An empty list has no current row (counting the rows would walk them all).
  if (!HasRow(pers) && state_ == TRecordState::Edit) state_ = TRecordState::Insert;
  // If the cursor left the edited person or stands on a deleted row, the person is sought again by
  // UniqNum; not found refuses the save.
  if (state_ == TRecordState::Edit && (!HasRow(pers) || pers.IsDeleted() || pers.GetInt("UNIQNUM") != personKey_)) {
    const QString tag = pers.Tag();
    pers.SetTag(QStringLiteral("UniqNum"));
    const bool found = pers.Seek(QVariant(personKey_));
    pers.SetTag(tag);
    if (!found) return Refuse(QStringLiteral("В базе отсутствует исходная запись"), QString(), false);
  }
  if (!Validate()) return false;
  // The duplicate check runs only for new records, and shows the general save error after the
  // refusal.
  if (state_ == TRecordState::Insert && IsDuplicate()) {
    Refuse(QStringLiteral("Такая запись уже есть (страховой номер)"), ControlOf(kPersInfo, QStringLiteral("PFNUM")), false);
    io.Error(kSaveError);
    return false;
  }
  TPlan plan;
  try {
    plan = Plan();
  } catch (const TCardError& e) {
    return Refuse(e.Text(), e.Control(), true);
  }
  TTableWrites writes;
  writes.beforeWrite = beforeWrite;
  try {
    Write(plan, writes);
  } catch (const std::exception& e) {
    // TKvError carries its own text; any other exception uses what() decoded in the local 8-bit
    // encoding.
    const QString text = dynamic_cast<const TKvError*>(&e) ? static_cast<const TKvError&>(e).Text()
                                                           : QString::fromLocal8Bit(e.what());
    io.Beep();
    // Rollback returns the rows it could not restore, reported below.
    const QStringList left = writes.Rollback();
    // An edit puts the cursor back on the person; an insert forgets the key, since its row was
    // undone.
    if (state_ == TRecordState::Edit) {
      const QString tag = pers.Tag();
      pers.SetTag(QStringLiteral("UniqNum"));
      pers.Seek(QVariant(personKey_));
      pers.SetTag(tag);
    } else {
      personKey_ = 0;
    }
    // Child tables are rescoped to wherever the person cursor now stands.
    box_.ScopeChildren();
    outcome_ = {false, text, QString(), QString()};
    io.Error(text);
    if (!left.isEmpty())
      io.Error(QStringLiteral("Запись сохранена не полностью; не удалось вернуть прежнее состояние:\r\n") +
               left.join(QStringLiteral("\r\n")));
    return false;
  }
  // Committed only after every write succeeded; then the mark is updated and the card reloaded
  // into View.
  writes.Commit();
  UpdateMark();
  Load();
  io.Status(QStringLiteral("Просмотр записей"));
  outcome_.ok = true;
  return true;
}

bool TPersonCard::Delete() {
  outcome_ = {};
  TDbTable& pers = box_.Get(kPersInfo);
  // No current row: a warning and false, before anything is asked.
  if (!HasRow(pers)) {
    outcome_.message = QStringLiteral("Нет записей для удаления");
    box_.Io().Warning(outcome_.message);
    return false;
  }
  if (!OnShownPerson()) return false;
  if (!box_.Io().Ask(QStringLiteral("Вы действительно хотите удалить данную запись ?"))) return false;
  box_.Io().Status(QStringLiteral("Удаление записи"));
  // After the cascade, Load reads whatever row the cursor lands on, or empties the card.
  box_.DeletePersonCascade();
  Load();
  box_.Io().Status(QStringLiteral("Просмотр записей"));
  outcome_.ok = true;
  return true;
}

}  // namespace Person
