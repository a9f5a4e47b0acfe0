#pragma once
// How a subcommand that opens the database gets its data module: the
// program folder is the folder of kvaris-cli, and the global --ini and
// --base options say where the settings and the database are.
#include <QCoreApplication>

#include "cli/cli.h"
#include "storage/data_box.h"

inline TDataBoxOptions CliDataBoxOptions(const TCliContext& ctx) {
  TDataBoxOptions o;
  o.programFolder = QCoreApplication::applicationDirPath();
  o.programVersion = QStringLiteral(KVARIS_VERSION);
  o.iniPath = ctx.iniFile;
  o.baseFolder = ctx.baseDir;
  return o;
}

inline QString CliNormalisedWDir(QString s) {
  s = s.trimmed();
  while (s.endsWith('\\') || s.endsWith('/')) s.chop(1);
  return s.toUpper();
}

// Makes the organisation named by its folder (WDIR) or registration
// number the current one.
inline void ChooseOrganisation(TDataBox& box, const QString& id) {
  TDbTable& org = box.Get(QStringLiteral("Dbf_Organiz"));
  QString digits = id.trimmed();
  digits.remove('-');
  QList<quint32> found;
  for (org.First(); !org.Eof(); org.Next()) {
    QString reg = org.GetString("REGNUM").trimmed();
    reg.remove('-');
    if (CliNormalisedWDir(org.GetString("WDIR")) == CliNormalisedWDir(id) || (!digits.isEmpty() && reg == digits))
      found << org.RecNo();
  }
  if (found.isEmpty()) throw TKvError(QStringLiteral("Организация не найдена: ") + id);
  if (found.size() > 1) throw TKvError(QStringLiteral("Организацию ") + id + QStringLiteral(" не определить однозначно"));
  org.GoTo(found.front());
  if (!box.SelectOrganisation()) throw TKvError(QStringLiteral("Не удалось открыть организацию ") + id);
}

// Opens the data module as the program does and, when an organisation is
// named (by its folder or registration number), makes it the current one.
inline void OpenCliDataBox(TDataBox& box, const TCliContext& ctx, const QString& org) {
  try {
    box.Create(CliDataBoxOptions(ctx));
  } catch (const TDataBoxCancelled& e) {
    throw TKvError(e.Text());
  }
  if (!org.isEmpty()) ChooseOrganisation(box, org);
}

// The data module of a subcommand that takes --org with its other options
// and opens the database once they are all read and checked. Unlike
// TCliSession it writes the settings only when the command calls Finish.
class TCliDatabase {
public:
  explicit TCliDatabase(TCliContext& ctx) : box(ctx.io), org_(ctx.TakeOption("--org")) {}
  void Open(const TCliContext& ctx) { OpenCliDataBox(box, ctx, org_); }
  TDataBox box;

private:
  QString org_;
};
