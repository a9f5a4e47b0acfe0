// kvaris-cli org list, add, show, edit, select.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>
#include <optional>

#include "cli/cmd_db_box.h"
#include "platform/dbf/dbf_table.h"
#include "storage/folder_rules.h"
#include "storage/org_card.h"

namespace {

int OrgList(TCliContext& ctx) {
  ctx.Positionals(0, 0);
  // Listing reads the list of organisations only: it changes nothing, not
  // even the settings file.
  const TCfgRec cfg = TDataBox::ReadSettings(CliDataBoxOptions(ctx));
  // The list lives in Organiz.dbf under the base path. Without it there is nothing to list, and
  // the error names the path where it was expected.
  const QString path = TFolderRules::FindFile(cfg.BasePath, "Organiz.dbf");
  if (path.isEmpty())
    throw TKvError(QStringLiteral("Нет списка организаций ") + TFolderRules::ToStored(cfg.BasePath) + "Organiz.dbf");
  Dbf::TDbfTable t;
  t.Open(path, Dbf::TOpenMode::Shared, true);
  // With the ViewName tag the rows come in its order; otherwise they come in the order First and
  // Next walk the table.
  if (t.HasTag("ViewName")) t.SetTag("ViewName");
  QJsonArray rows;
  for (t.First(); !t.Eof(); t.Next()) {
    const QString wdir = t.GetString("WDIR");
    // When WDIR does not resolve to a folder, "folder" is empty and "current" is false.
    const auto folder = TFolderRules::ResolveWDir(cfg.BasePath, wdir);
    rows.append(QJsonObject{{"viewName", t.GetString("VIEWNAME")},
                            {"regNum", t.GetString("REGNUM")},
                            {"inn", t.GetString("INN")},
                            {"kpp", t.GetString("KPP")},
                            {"shortName", t.GetString("SHORTNAME")},
                            {"wdir", wdir},
                            {"folder", folder ? *folder : QString()},
                            {"current", folder && TFolderRules::SameFolder(*folder, cfg.OrgFolder)}});
  }
  // The rows are built once as JSON and reused for the plain-text layout.
  if (ctx.json) {
    ctx.out() << QJsonDocument(rows).toJson(QJsonDocument::Indented);
    return 0;
  }
  auto& out = ctx.out();
  for (const auto& v : rows) {
    const QJsonObject o = v.toObject();
    // A leading '*' marks the current organisation. The working folder is padded to 9 characters
    // and the registration number to 12.
    out << (o["current"].toBool() ? "* " : "  ") << o["wdir"].toString().leftJustified(9) << ' '
        << o["regNum"].toString().leftJustified(12) << ' ' << o["viewName"].toString() << '\n';
  }
  out << "Организаций: " << rows.size() << '\n';
  return 0;
}


// Every card field goes in under its column name, trimmed, then the masked registration number,
// the view name and the folder.
QJsonObject OrgJson(const TOrgData& d) {
  QJsonObject o;
  for (const auto& i : TOrgCard::Fields()) o[QString::fromUtf8(i.column)] = d[i.field].trimmed();
  o["REGNUM_MASKED"] = TOrgCard::RegNumMasked(d.regNum.trimmed());
  o["VIEWNAME"] = d.viewName.trimmed();
  o["WDIR"] = d.wdir.trimmed();
  return o;
}

void PrintOrg(TCliContext& ctx, TDataBox& box, const TOrgData& d) {
  bool found = false;
  // found tells whether RegionText recognised the region. JSON gives an empty region when it did
  // not, while plain text prints whatever text came back.
  const QString region = TOrgCard::RegionText(box, d.regNum.trimmed(), &found);
  if (ctx.json) {
    QJsonObject o = OrgJson(d);
    o["region"] = found ? region : QString();
    // The organisation counts as current when its view name equals the settings' OrgName.
    o["current"] = d.viewName.trimmed() == box.Cfg().OrgName;
    ctx.out() << QJsonDocument(o).toJson(QJsonDocument::Indented);
    return;
  }
  auto& out = ctx.out();
  for (const auto& i : TOrgCard::Fields()) {
    // The registration number is printed masked, and the region line follows right after it.
    const QString value = i.field == TOrgField::RegNum ? TOrgCard::RegNumMasked(d.regNum.trimmed()) : d[i.field].trimmed();
    out << QString::fromUtf8(i.caption) << ": " << value << '\n';
    if (i.field == TOrgField::RegNum) out << "Регион: " << region << '\n';
  }
  out << "Отображаемое имя: " << d.viewName.trimmed() << '\n' << "Папка: " << d.wdir.trimmed() << '\n';
}

// Field options of the card: the values given on the command line.
std::map<TOrgField, QString> TakeFieldOptions(TCliContext& ctx) {
  std::map<TOrgField, QString> given;
  for (const auto& i : TOrgCard::Fields()) {
    // A one-character sentinel tells an absent option from one given as empty text. So an option
    // given with empty text is still put into the map and can clear its field.
    const QString none = QStringLiteral("\x01");
    const QString v = ctx.TakeOption(QString::fromUtf8(i.option), none);
    if (v != none) given[i.field] = v;
  }
  return given;
}

// The database as the program opens it. A database without organisations
// gets its first one only from `org add`, through the card's checks.
struct TOpenedBox {
  std::unique_ptr<TDataBox> box;
  bool addedFirst = false;
};

// Create calls firstOrganisation. When first is null the callback offers nothing. When the card
// check fails, refused keeps its message, or "Отменено" when the message is empty. If Create then
// throws TDataBoxCancelled, that text is what the user sees; without it, the user is told to add
// an organisation with org add.
TOpenedBox OpenBox(TCliContext& ctx, const TOrgData* first) {
  TOpenedBox r;
  r.box = std::make_unique<TDataBox>(ctx.io);
  TDataBoxOptions options = CliDataBoxOptions(ctx);
  std::optional<QString> refused;
  options.firstOrganisation = [&](TDataBox& box, TDbTable& org) {
    if (!first) return false;
    TOrgData d = *first;
    if (auto p = TOrgCard::Check(d, box.Io())) {
      refused = p->message.isEmpty() ? QStringLiteral("Отменено") : p->message;
      return false;
    }
    // The card's checked and completed data is written to the table Create supplies. addedFirst
    // keeps OrgAdd from adding the same organisation a second time.
    TOrgCard::Complete(d, box);
    TOrgCard::Write(d, org);
    r.addedFirst = true;
    return true;
  };
  try {
    r.box->Create(options);
  } catch (const TDataBoxCancelled& e) {
    if (refused) throw TKvError(*refused);
    throw TKvError(e.Text() + QStringLiteral(". Добавьте её: kvaris-cli org add ..."));
  }
  return r;
}

// With no key, the current organisation is found by view name. With a key, TOrgCard::Find
// positions the row. Either way the returned table sits on the found row, which TOrgCard::Read
// then reads.
TDbTable& FindOrg(TDataBox& box, const QString& key) {
  TDbTable& org = box.Get("Dbf_Organiz");
  if (key.isEmpty()) {
    if (org.Locate("VIEWNAME", box.Cfg().OrgName)) return org;
    throw TKvError(QStringLiteral("Нет текущей организации"));
  }
  if (!TOrgCard::Find(box, key)) throw TKvError(QStringLiteral("Организация не найдена: ") + key);
  return org;
}

int OrgAdd(TCliContext& ctx) {
  TOrgData d;
  // The field options are taken before the database opens, so the same data can serve as the first
  // organisation inside OpenBox.
  for (const auto& [field, value] : TakeFieldOptions(ctx)) d[field] = value;
  const bool select = ctx.TakeFlag("--select");
  ctx.Positionals(0, 0);
  TOpenedBox opened = OpenBox(ctx, &d);
  TDataBox& box = *opened.box;
  TDbTable& org = box.Get("Dbf_Organiz");
  // An organisation added as the database's first is not added again, and --select has no step of
  // its own then. The table is positioned on the current organisation for printing.
  if (!opened.addedFirst) {
    TOrgCard::Add(box, d);
    if (select && !box.SelectOrganisation()) throw TKvError(QStringLiteral("Недопустимая рабочая папка организации"));
  } else {
    org.Locate("VIEWNAME", box.Cfg().OrgName);
  }
  PrintOrg(ctx, box, TOrgCard::Read(org));
  // Finish runs only when everything before it completed without an exception.
  box.Finish();
  return 0;
}

int OrgShow(TCliContext& ctx) {
  const QStringList pos = ctx.Positionals(0, 1);
  TOpenedBox opened = OpenBox(ctx, nullptr);
  TDataBox& box = *opened.box;
  PrintOrg(ctx, box, TOrgCard::Read(FindOrg(box, pos.value(0))));
  box.Finish();
  return 0;
}

int OrgEdit(TCliContext& ctx) {
  const std::map<TOrgField, QString> given = TakeFieldOptions(ctx);
  const QStringList pos = ctx.Positionals(0, 1);
  TOpenedBox opened = OpenBox(ctx, nullptr);
  TDataBox& box = *opened.box;
  TDbTable& org = FindOrg(box, pos.value(0));
  TOrgData d = TOrgCard::Read(org);
  // The stored registration number is masked before merging. An unchanged number then reaches
  // EditRow in the same masked form as one given with --regnum.
  d.regNum = TOrgCard::RegNumMasked(d.regNum.trimmed());
  for (const auto& [field, value] : given) d[field] = value;
  // EditRow applies the card's checks. The row is read again so the printout shows what was
  // stored.
  TOrgCard::EditRow(box, d);
  PrintOrg(ctx, box, TOrgCard::Read(org));
  box.Finish();
  return 0;
}

int OrgSelect(TCliContext& ctx) {
  const QStringList pos = ctx.Positionals(1, 1);
  TOpenedBox opened = OpenBox(ctx, nullptr);
  TDataBox& box = *opened.box;
  // Switch makes the organisation current. The organisation table is then read at its current row
  // for printing.
  TOrgCard::Switch(box, pos[0]);
  PrintOrg(ctx, box, TOrgCard::Read(box.Get("Dbf_Organiz")));
  box.Finish();
  return 0;
}

}  // namespace

KV_CLI_COMMAND("org list", "[--json]", "Список организаций", "Текущая организация отмечена звездочкой.", OrgList);

// Shared by org add and org edit. Both take the same field options.
static const QString kOrgFieldsHelp = QStringLiteral(
    "Поля карточки: --regnum 999-999-999999 --inn ИНН --kpp КПП --full-name ИМЯ --short-name ИМЯ\n"
    "  --post-head ДОЛЖНОСТЬ --name-head ФИО --post-oper ДОЛЖНОСТЬ --name-oper ФИО --buh-name ФИО\n"
    "  --org-form ФОРМА --code-ip КОД --code-jp КОД --opfr-name ИМЯ\n"
    "Проверки те же, что в карточке \"Данные о предприятии\"; при ошибке ничего не записывается.\n"
    "Вопросы карточки отвечаются --yes или --no.");

KV_CLI_COMMAND("org add", "FIELDS [--select] [--json]", "Добавить организацию через проверки карточки",
               kOrgFieldsHelp + "\n--select делает новую организацию текущей.", OrgAdd);
KV_CLI_COMMAND("org show", "[ORG] [--json]", "Данные организации (по умолчанию текущей)",
               "ORG: папка (Org2), регистрационный номер или отображаемое имя.", OrgShow);
KV_CLI_COMMAND("org edit", "[ORG] FIELDS [--json]", "Изменить данные организации через проверки карточки",
               kOrgFieldsHelp, OrgEdit);
KV_CLI_COMMAND("org select", "ORG [--json]", "Сделать организацию текущей",
               "ORG: папка (Org2), регистрационный номер или отображаемое имя.", OrgSelect);
