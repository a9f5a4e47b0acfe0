/*
 * Describes the editable reference tables and edits the records of one of them. ClassifierTables,
 * ClassifierCaption and ClassifierFields give the list, captions and labelled fields that a window
 * shows; a field with no label in Labels is left out. TClassifierEditor works on one table of the
 * data box in a state of viewing, adding or editing. For the organisation and payment-order
 * tables, Add and Edit settle the change at once through the dialog hook; for other tables the
 * change stays open until Save, CancelChange or Close. Delete asks first and also removes a
 * payment order's rows or an organisation's folder.
 */
#include "workspace/classifier_editor.h"

#include <QDir>
#include <QHash>

#include "platform/error.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "storage/db_set.h"
#include "storage/folder_rules.h"
#include "storage/schema.h"

namespace Workspace {

namespace {

const QString kOrganiz = QStringLiteral("Dbf_Organiz");
const QString kPayCharges = QStringLiteral("Dbf_PayCharges");

using TLabels = QList<std::pair<const char*, const char*>>;

// The labels of the fields; a field without one is not offered.
const QHash<QString, TLabels>& Labels() {
  // The shared label list of the code tables; Dbf_CLTerr and Dbf_CLCalcWrk each append one field
  // to it.
  static const TLabels code = {{"ST_CODE", "Код"},
                               {"D_BEGIN", "Срок действия с"},
                               {"D_END", "Срок действия по"},
                               {"NAME", "Наименование"},
                               {"DESCRIPT", "Описание"},
                               {"OLD_CODE", "Код до 31.12.2001"}};
  static const QHash<QString, TLabels> labels = {
      {"Dbf_CLCntr", {{"CODE", "Код страны"}, {"COUNTRY", "Наименование страны"}}},
      {"Dbf_CLReg", {{"REGION", "Код региона"}, {"NAIM_REG", "Наименование региона"}}},
      {"Dbf_CLDocum", {{"NUM", "Номер документа"}, {"ST_CODE", "Символьный код"}, {"NAME", "Наименование"}}},
      {"Dbf_CLCateg", code},
      {"Dbf_CLSpecW", code},
      {"Dbf_CLAdvnc", code},
      {"Dbf_CLBasis", code},
      {"Dbf_CLAddIn", {{"ST_CODE", "Код"},
                       {"D_BEGIN", "Срок дейсвия с"},
                       {"D_END", "Срок дейсвия по"},
                       {"NAME", "Наименование"},
                       {"DESCRIPT", "Описание"}}},
      {"Dbf_CLTerr", code + TLabels{{"NORTKOEF", "Северный коэффициент"}}},
      {"Dbf_CLActCode", {{"ST_CODE", "Код"},
                         {"D_BEGIN", "Срок дейсвия с"},
                         {"D_END", "Срок дейсвия по"},
                         {"NAME", "Наименование"},
                         {"DESCRIPT", "Описание"}}},
      {"Dbf_CLCalcWrk", code + TLabels{{"BASIS", "Для оснований"}}},
      {"Dbf_CLOrgForm", {{"CODE", "Код"},
                         {"NAMES", "Наименование"},
                         {"NAMEP", "Полное наименование"},
                         {"TERM", "Признак выбора"},
                         {"PARENT", "Принадлежность"},
                         {"OLDCODES", "Старые коды"}}},
      {"Dbf_CLSocr", {{"SCNAME", "Сокращение"}, {"SOCRNAME", "Наименование"}, {"LEVEL", "Уровень"}, {"KOD_T_ST", "Код"}}},
      {"Dbf_Organiz", {{"REGNUM", "Рег. номер в ПФР"},
                       {"INN", "ИНН"},
                       {"KPP", "КПП"},
                       {"SHORTNAME", "Краткое наименование предприятия"},
                       {"FULLNAME", "Наименование предприятия"},
                       {"POSTHEAD", "Должность руководителя"},
                       {"NAMEHEAD", "Фамилия, инициалы руководителя"},
                       {"POSTOPER", "Должность исполнителя"},
                       {"NAMEOPER", "Фамилия, инициалы исполнителя"},
                       {"BUHNAME", "Фамилия, инициалы главного бухгалтера"},
                       {"ORGFORM", "Организационно-правовая форма предприятия"},
                       {"CODEIP", "Код по ЕГРИП"},
                       {"CODEJP", "Код по ЕГРЮЛ"},
                       {"OPFRName", "Наименование территориального органа ПФР"}}},
      {"Dbf_PayCharges", {{"PayNum", "Номер платежного поручения"},
                          {"PayDate", "Дата платежного поручения"},
                          {"MakeDate", "Дата исполнения поручения"},
                          {"TotalSum", "Сумма платежного поручения"}}},
  };
  return labels;
}

}  // namespace

const QList<TClassifierTable>& ClassifierTables() {
  static const QList<TClassifierTable> tables = {
      {"Dbf_CLCntr", "Страны", 0},
      {"Dbf_CLReg", "Регионы", 0},
      {"Dbf_CLDocum", "Документы, удостоверяющие личность", 0},
      {"Dbf_CLOrgForm", "Организационно-правовые формы", 0},
      {"Dbf_CLCateg", "Категории застрахованных лиц", 1},
      {"Dbf_CLSpecW", "Особые условия труда", 1},
      {"Dbf_CLAdvnc", "Выслуга лет", 1},
      {"Dbf_CLBasis", "Исчисление стажа", 1},
      {"Dbf_CLAddIn", "Дополнительные сведения о стаже", 1},
      {"Dbf_CLTerr", "Территориальные условия", 1},
      {"Dbf_CLCalcWrk", "Исчисление выслуги лет", 1},
      {"Dbf_CLActCode", "Виды деятельности", 1},
      {"Dbf_CLSocr", "Сокращения адресных объектов", 2},
  };
  return tables;
}

QString ClassifierCaption(const QString& objectName) {
  // The two special tables are not in ClassifierTables but still get captions; an unknown name
  // gets the general caption.
  if (objectName.compare(kOrganiz, Qt::CaseInsensitive) == 0) return QStringLiteral("Предприятия");
  if (objectName.compare(kPayCharges, Qt::CaseInsensitive) == 0) return QStringLiteral("Платежные поручения");
  for (const TClassifierTable& t : ClassifierTables())
    if (t.objectName.compare(objectName, Qt::CaseInsensitive) == 0) return t.caption;
  return QStringLiteral("Справочники");
}

QList<TClassifierField> ClassifierFields(const QString& objectName) {
  QList<TClassifierField> out;
  const TTableDef* def = TSchema::FindByObject(objectName);
  if (!def) return out;
  // Looked up under the schema's own object name; a table missing from Labels gets an empty list
  // and therefore no fields.
  const TLabels labels = Labels().value(def->objectName);
  for (const Dbf::TFieldDef& f : def->fields) {
    const char* label = nullptr;
    for (const auto& [name, text] : labels)
      if (f.name.compare(QString::fromLatin1(name), Qt::CaseInsensitive) == 0) label = text;
    if (!label) continue;
    TClassifierField c;
    c.name = f.name;
    c.label = QString::fromUtf8(label);
    c.width = f.width;
    if (f.type == Dbf::TFieldType::Date) c.kind = TClassifierField::kDate;
    // Memo fields are shown but cannot be edited.
    if (f.type == Dbf::TFieldType::Memo) {
      c.kind = TClassifierField::kMemo;
      c.editable = false;
    }
    // The organisation's ORGFORM field becomes a look-up into Dbf_CLOrgForm, matching on NAMES and
    // returning NAMES.
    if (def->objectName == kOrganiz && f.name == "ORGFORM") {
      c.kind = TClassifierField::kLookup;
      c.lookupTable = QStringLiteral("Dbf_CLOrgForm");
      c.lookupKey = c.lookupResult = QStringLiteral("NAMES");
    }
    out << c;
  }
  return out;
}

// ------------------------------------------------------------ editor

TClassifierEditor::TClassifierEditor(TDataBox& box, const QString& objectName)
    : box_(box), table_(box.Get(objectName)) {
  // The table's filter is switched off so every record can be edited; the destructor switches it
  // back on.
  filtered_ = table_.Filtered();
  if (filtered_) table_.SetFiltered(false);
  // For these two tables a change is finished in the dialog rather than in the grid.
  special_ = table_.ObjectName().compare(kOrganiz, Qt::CaseInsensitive) == 0 ||
             table_.ObjectName().compare(kPayCharges, Qt::CaseInsensitive) == 0;
  table_.First();
}

TClassifierEditor::~TClassifierEditor() {
  try {
    // A change still open is cancelled, and any exception is caught so the destructor never
    // throws.
    if (table_.IsOpen() && table_.State() != Dbf::TEditState::Browse) table_.Cancel();
    if (filtered_ && table_.IsOpen()) table_.SetFiltered(true);
  } catch (const std::exception&) {
  }
}

QString TClassifierEditor::ModeText() const {
  if (state_ == kEditing) return QStringLiteral("Редактирование");
  if (state_ == kAdding) return QStringLiteral("Добавление записи");
  return {};
}

bool TClassifierEditor::RunDialog() {
  // For ordinary tables the change stays open for editing in place, and true is returned.
  if (!special_) return true;
  // A missing dialog hook counts as a refusal, so the change is cancelled.
  const bool ok = dialog && dialog(table_);
  if (ok) return Save();
  CancelChange();
  return false;
}

bool TClassifierEditor::Add() {
  if (state_ != kViewing) return false;
  table_.Append();
  if (table_.ObjectName().compare(kPayCharges, Qt::CaseInsensitive) == 0) {
    qint64 key = 0;
    // A payment order gets its unique key before the dialog opens. If no key can be had, the
    // appended record is cancelled and the state stays viewing.
    if (!box_.DBSet().GenerateKey(TDBSet::kPayChg, key)) {
      box_.Io().Error(QStringLiteral("Не удалось получить уникальный ключ."));
      table_.Cancel();
      return false;
    }
    table_.SetNumber(QStringLiteral("UniqNum"), double(key));
  }
  state_ = kAdding;
  return RunDialog();
}

bool TClassifierEditor::Edit() {
  if (state_ != kViewing) return false;
  // A record number of 0, or a table both at Eof and at Bof, means there is no current record.
  if (table_.RecNo() == 0 || (table_.Eof() && table_.Bof())) return false;
  table_.Edit();
  state_ = kEditing;
  return RunDialog();
}

bool TClassifierEditor::Save() {
  if (state_ == kViewing) return true;
  try {
    // On a TKvError the table stays in its edit state and state_ is unchanged, so the change can
    // be corrected and saved again. The error text goes to errorHandler when one is set.
    table_.Post();
  } catch (const TKvError& e) {
    if (errorHandler) errorHandler(e.Text());
    else box_.Io().Error(e.Text());
    return false;
  }
  table_.Refresh();
  state_ = kViewing;
  return true;
}

void TClassifierEditor::CancelChange() {
  // Cancel is called only when the table is actually editing or inserting.
  if (table_.State() != Dbf::TEditState::Browse) table_.Cancel();
  state_ = kViewing;
}

bool TClassifierEditor::Delete() {
  if (state_ != kViewing || table_.RecNo() == 0 || (table_.Eof() && table_.Bof())) return false;
  TUserIo& io = box_.Io();
  // The status shows deleting while the question is open and returns to viewing after any answer.
  io.Beep();
  io.Status(QStringLiteral("Удаление записи"));
  const bool yes = io.Ask(QStringLiteral("Вы действительно хотите удалить данную запись ?"));
  bool deleted = false;
  if (yes) {
    if (table_.ObjectName().compare(kOrganiz, Qt::CaseInsensitive) == 0) {
      deleted = DeleteOrganisation();
    } else {
      // The order's rows in Dbf_AddPays are removed before the order itself.
      if (table_.ObjectName().compare(kPayCharges, Qt::CaseInsensitive) == 0) DeletePaymentOrder();
      table_.Delete();
      deleted = true;
    }
  }
  io.Status(QStringLiteral("Просмотр записей"));
  return deleted;
}

void TClassifierEditor::DeletePaymentOrder() {
  // Every person's and every year's rows of the order go first.
  const qint64 key = table_.GetInt(QStringLiteral("UniqNum"));
  TDbTable& pays = box_.Get(QStringLiteral("Dbf_AddPays"));
  const QString tag = pays.Tag();
  const bool scoped = pays.HasScope();
  const QVariant top = pays.ScopeTop(), bottom = pays.ScopeBottom();
  const bool filtered = pays.Filtered();
  // Bulk mode is on, and the filter and index tag are off, so the scan sees every row; each
  // setting is restored afterwards.
  const bool bulk = box_.Bulk();
  box_.SetBulk(true);
  pays.SetFiltered(false);
  pays.SetTag(QString());
  // Record numbers are collected first and deleted in a second pass, so deleting does not disturb
  // the scan.
  QList<quint32> rows;
  const int field = pays.FieldIndex(QStringLiteral("PayChargID"));
  for (pays.First(); !pays.Eof(); pays.Next())
    if (pays.GetInt(field) == key) rows << pays.RecNo();
  for (quint32 rec : rows)
    if (pays.GoTo(rec)) pays.Delete();
  pays.SetTag(tag);
  if (scoped) pays.SetScope(top, bottom);
  pays.SetFiltered(filtered);
  pays.First();
  box_.SetBulk(bulk);
}

bool TClassifierEditor::DeleteOrganisation() {
  TUserIo& io = box_.Io();
  // Declining keeps the record, and false is returned.
  if (!io.Ask(QStringLiteral("ВНИМАНИЕ !!!. Будет удалена база данных по ") +
              table_.GetString(QStringLiteral("SHORTNAME")).trimmed() + QStringLiteral(". Продолжить?")))
    return false;
  // A folder value that leads out of the base folder is never deleted.
  const std::optional<QString> folder = TFolderRules::ResolveWDir(box_.BaseFolder(), table_.GetString(QStringLiteral("WDIR")));
  // Marks whether the organisation being deleted is the one whose folder is open now.
  const bool current = folder && TFolderRules::SameFolder(*folder, box_.OrgFolder());
  table_.Delete();
  auto removeFolder = [&] {
    // Only a folder inside the base folder is touched: its files are removed, then the folder
    // itself, and rmdir leaves it in place if anything is still inside.
    if (!folder || !TFolderRules::Inside(box_.BaseFolder(), *folder)) return;
    QDir dir(*folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) dir.remove(name);
    QDir().rmdir(*folder);
  };
  // Any other organisation's folder is removed at once.
  if (!current) {
    removeFolder();
    return true;
  }
  table_.First();
  // With no organisation left, the database is closed, the folder removed, restarted_ set and the
  // box restarted.
  if (table_.Eof()) {
    // No organisation left: the database starts anew and asks for one.
    box_.CloseDatabase(true);
    removeFolder();
    restarted_ = true;
    box_.Restart();
    return true;
  }
  // Another organisation is selected first, so the deleted one's folder is no longer open when it
  // is removed.
  box_.SelectOrganisation();
  removeFolder();
  return true;
}

// Nothing is pending while viewing. Otherwise the ask hook gives yes, no or cancel, and without a
// hook the box asks a yes or no question. Cancel keeps the change open and returns false; yes
// returns the result of Save; no cancels the change.
bool TClassifierEditor::Close(const std::function<TAnswer(const QString&)>& ask) {
  if (state_ == kViewing) return true;
  box_.Io().Beep();
  const QString question = QStringLiteral("Сохранить изменения ?");
  const TAnswer answer = ask ? ask(question) : (box_.Io().Ask(question) ? kYes : kNo);
  if (answer == kCancel) return false;
  if (answer == kYes) return Save();
  CancelChange();
  return true;
}

}  // namespace Workspace
