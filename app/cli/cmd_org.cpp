// kvaris-cli org list.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/cmd_db_box.h"
#include "platform/dbf/dbf_table.h"
#include "storage/folder_rules.h"

namespace {

int OrgList(TCliContext& ctx) {
  ctx.Positionals(0, 0);
  // Listing reads the list of organisations only: it changes nothing, not
  // even the settings file.
  const TCfgRec cfg = TDataBox::ReadSettings(CliDataBoxOptions(ctx));
  const QString path = TFolderRules::FindFile(cfg.BasePath, "Organiz.dbf");
  if (path.isEmpty())
    throw TKvError(QStringLiteral("Нет списка организаций ") + TFolderRules::ToStored(cfg.BasePath) + "Organiz.dbf");
  Dbf::TDbfTable t;
  t.Open(path, Dbf::TOpenMode::Shared, true);
  if (t.HasTag("ViewName")) t.SetTag("ViewName");
  QJsonArray rows;
  for (t.First(); !t.Eof(); t.Next()) {
    const QString wdir = t.GetString("WDIR");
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
  if (ctx.json) {
    ctx.out() << QJsonDocument(rows).toJson(QJsonDocument::Indented);
    return 0;
  }
  auto& out = ctx.out();
  for (const auto& v : rows) {
    const QJsonObject o = v.toObject();
    out << (o["current"].toBool() ? "* " : "  ") << o["wdir"].toString().leftJustified(9) << ' '
        << o["regNum"].toString().leftJustified(12) << ' ' << o["viewName"].toString() << '\n';
  }
  out << "Организаций: " << rows.size() << '\n';
  return 0;
}

}  // namespace

KV_CLI_COMMAND("org list", "[--json]", "Список организаций", "Текущая организация отмечена звездочкой.", OrgList);
