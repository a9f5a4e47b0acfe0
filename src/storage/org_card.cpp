/*
 * Holds the organisation card's table of 14 fields, which gives each field its control, caption,
 * column, width, input rule and command-line option. The per-character and whole-value checks, the
 * reading and writing of a Dbf_Organiz row, and the add, edit, find and switch operations are
 * built on that table. An accepted card passes through Check, then Complete, then Write. Check
 * validates the card and brings the registration number to 12 digits, Complete derives VIEWNAME
 * and WDIR, and Write copies everything into the row. Add and EditRow run Check before touching
 * the row and cancel the row when a later step throws.
 */
#include "storage/org_card.h"

#include "codes/display_forms.h"
#include "platform/dbf/dbf_table.h"
#include "platform/error.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "storage/db_table.h"

namespace {

using F = TOrgField;
using I = TOrgInput;

// The entry order is the order in which Check's first loop checks the fields and Read and Write
// visit the columns. The width of REGNUM is the bare 12 digits; the masked form is judged by
// RegNumDigits instead.
const std::array<TOrgFieldInfo, 14> kFields = {{
    {F::RegNum, "ED_RegNum", "Рег. номер в ПФР", "REGNUM", 12, I::RegNumMask, "--regnum"},
    {F::FullName, "ED_FullName", "Наименование предприятия", "FULLNAME", 100, I::Any, "--full-name"},
    {F::ShortName, "ED_ShortName", "Краткое наименование предприятия", "SHORTNAME", 50, I::Any, "--short-name"},
    {F::INN, "ED_INN", "ИНН", "INN", 12, I::DigitsOnly, "--inn"},
    {F::KPP, "ED_KPP", "КПП", "KPP", 9, I::Any, "--kpp"},
    {F::PostHead, "ED_PostHead", "Должность руководителя", "POSTHEAD", 30, I::NoLatin, "--post-head"},
    {F::NameHead, "ED_NameHead", "Фамилия, инициалы руководителя", "NAMEHEAD", 30, I::NoLatin, "--name-head"},
    {F::PostOper, "ED_PostOper", "Должность исполнителя", "POSTOPER", 30, I::NoLatin, "--post-oper"},
    {F::NameOper, "ED_NameOper", "Фамилия, инициалы исполнителя", "NAMEOPER", 30, I::NoLatin, "--name-oper"},
    {F::BuhName, "ED_BuhName", "Фамилия, инициалы главного бухгалтера", "BUHNAME", 30, I::NoLatin, "--buh-name"},
    {F::OrgForm, "LE_OrgForm", "Организационно-правовая форма предприятия", "ORGFORM", 40, I::Choice, "--org-form"},
    {F::CodeIP, "ED_CODEIP", "Код по ЕГРИП", "CODEIP", 15, I::DigitsOnly, "--code-ip"},
    {F::CodeJP, "ED_CODEJP", "Код по ЕГРЮЛ", "CODEJP", 13, I::DigitsOnly, "--code-jp"},
    {F::OPFRName, "ED_OPFRName", "Наименование территориального органа ПФР", "OPFRName", 100, I::NoLatin,
     "--opfr-name"},
}};

// Codes 65 to 122 run from 'A' to 'z', which also takes in the six ASCII signs that lie between
// 'Z' and 'a'.
bool IsLatin(QChar c) { return c.unicode() >= 65 && c.unicode() <= 122; }

QString Q(const char* s) { return QString::fromUtf8(s); }

}  // namespace

QString& TOrgData::operator[](TOrgField f) {
  switch (f) {
    case F::RegNum: return regNum;
    case F::FullName: return fullName;
    case F::ShortName: return shortName;
    case F::INN: return inn;
    case F::KPP: return kpp;
    case F::PostHead: return postHead;
    case F::NameHead: return nameHead;
    case F::PostOper: return postOper;
    case F::NameOper: return nameOper;
    case F::BuhName: return buhName;
    case F::OrgForm: return orgForm;
    case F::CodeIP: return codeIP;
    case F::CodeJP: return codeJP;
    case F::OPFRName: return opfrName;
  }
  // Reached only for a value outside the enumeration; falling back to regNum means a reference is
  // still returned.
  return regNum;
}

// Reuses the non-const switch; nothing is written through the reference it returns.
const QString& TOrgData::operator[](TOrgField f) const { return const_cast<TOrgData&>(*this)[f]; }

const std::array<TOrgFieldInfo, 14>& TOrgCard::Fields() { return kFields; }

const TOrgFieldInfo& TOrgCard::Info(TOrgField f) {
  for (const auto& i : kFields)
    if (i.field == f) return i;
  // A field missing from the table falls back to the first entry, RegNum.
  return kFields[0];
}

const TOrgFieldInfo* TOrgCard::InfoByControl(const QString& objectName) {
  for (const auto& i : kFields)
    if (objectName.compare(Q(i.control), Qt::CaseInsensitive) == 0) return &i;
  return nullptr;
}

// ------------------------------------------------------------ typing

bool TOrgCard::AcceptsChar(TOrgField f, QChar c, bool* beep) {
  // beep is set only when the NoLatin rule refuses a Latin letter; a refused non-digit is silent.
  if (beep) *beep = false;
  switch (Info(f).input) {
    case I::DigitsOnly:
    // The check below 128 keeps only ASCII digits, because isDigit also accepts digits of other
    // scripts.
    case I::RegNumMask: return c.isDigit() && c.unicode() < 128;
    case I::NoLatin:
      if (IsLatin(c)) {
        if (beep) *beep = true;
        return false;
      }
      return true;
    case I::Any:
    case I::Choice: return true;
  }
  return true;
}

std::optional<QString> TOrgCard::InputProblem(TOrgField f, const QString& value) {
  const TOrgFieldInfo& info = Info(f);
  const QString caption = Q(info.caption);
  // The registration number may be entered masked or as bare digits, so it is judged by
  // RegNumDigits rather than by width and character rules.
  if (f == F::RegNum) {
    if (!RegNumDigits(value))
      return QStringLiteral("Поле \"%1\" заполняется по маске 999-999-999999").arg(caption);
    return std::nullopt;
  }
  // The raw length is compared, so surrounding blanks count toward the width.
  if (value.size() > info.width)
    return QStringLiteral("Поле \"%1\" длиннее %2 знаков").arg(caption).arg(info.width);
  for (const QChar c : value) {
    bool beep = false;
    if (AcceptsChar(f, c, &beep)) continue;
    return beep ? QStringLiteral("Поле \"%1\" не может содержать латинские буквы").arg(caption)
                : QStringLiteral("Поле \"%1\" может содержать только цифры").arg(caption);
  }
  return std::nullopt;
}

std::optional<QString> TOrgCard::RegNumDigits(const QString& text) {
  const QString t = text.trimmed();
  // A blank number gives an empty string, which counts as well formed. nullopt is kept for
  // malformed text, and Check reports an empty number separately.
  if (t.isEmpty()) return QString();
  auto digits = [](const QString& s) {
    for (const QChar c : s)
      if (!c.isDigit() || c.unicode() >= 128) return false;
    return true;
  };
  const QStringList groups = t.split('-');
  if (groups.size() == 1) {
    // The bare form must be exactly 12 ASCII digits.
    if (!digits(t) || t.size() != 12) return std::nullopt;
    return t;
  }
  if (groups.size() != 3) return std::nullopt;
  const int widths[3] = {3, 3, 6};
  QString out;
  for (int i = 0; i < 3; ++i) {
    const QString g = groups[i].trimmed();
    if (g.isEmpty() || g.size() > widths[i] || !digits(g)) return std::nullopt;
    // Worked example: "87-5-12345" splits into "87", "5" and "12345", which are padded to "087",
    // "005" and "012345", giving "087005012345". A group longer than its width, such as "1234",
    // refuses the whole value.
    out += g.rightJustified(widths[i], '0');
  }
  return out;
}

QString TOrgCard::RegNumMasked(const QString& digits) {
  const QString d = digits.trimmed();
  if (d.isEmpty()) return QString();
  // Worked example: "087005012345" becomes "087-005-012345". A shorter string gets only as many
  // groups as it has digits.
  QString r = d.left(3);
  if (d.size() > 3) r += '-' + d.mid(3, 3);
  if (d.size() > 6) r += '-' + d.mid(6);
  return r;
}

QString TOrgCard::RegionOf(TDataBox& box, const QString& regDigits) {
  bool ok = false;
  // The region is the number in the first three digits; text that does not parse gives an empty
  // name.
  const int region = regDigits.left(3).trimmed().toInt(&ok);
  return ok ? box.RegionName(region) : QString();
}

QString TOrgCard::RegionText(TDataBox& box, const QString& regDigits, bool* found) {
  const QString name = RegionOf(box, regDigits);
  if (found) *found = !name.isEmpty();
  return name.isEmpty() ? QStringLiteral("НЕ ОПРЕДЕЛЕНО ") : name;
}

// ------------------------------------------------------------ the row

TOrgData TOrgCard::Read(const Dbf::TDbfTable& row) {
  TOrgData d;
  // VIEWNAME and WDIR are not in the field table, so they are read separately.
  for (const auto& i : kFields) d[i.field] = row.GetString(Q(i.column));
  d.viewName = row.GetString("VIEWNAME");
  d.wdir = row.GetString("WDIR");
  return d;
}

void TOrgCard::Write(const TOrgData& d, Dbf::TDbfTable& row) {
  // The card fields are stored trimmed, while VIEWNAME and WDIR are stored exactly as Complete
  // built them.
  for (const auto& i : kFields) row.SetString(Q(i.column), d[i.field].trimmed());
  row.SetString("VIEWNAME", d.viewName);
  row.SetString("WDIR", d.wdir);
}

// ------------------------------------------------------------ "Продолжить"

std::optional<TOrgProblem> TOrgCard::Check(TOrgData& d, TUserIo& io) {
  // Values the controls could not have held are refused first: the card
  // never gets them, the command line might.
  for (const auto& i : kFields)
    if (auto p = InputProblem(i.field, d[i.field])) return TOrgProblem{i.field, *p};
  // The loop above has already returned for any number that RegNumDigits refuses, so the optional
  // holds a value here.
  d.regNum = *RegNumDigits(d.regNum);

  if (d.regNum.isEmpty()) return TOrgProblem{F::RegNum, QStringLiteral("Не заполнен регистрационный номер!")};
  // A zero first or middle group passes only when the user confirms. Declining returns a problem
  // with an empty message, so Accept shows no error.
  if ((d.regNum.left(3) == "000" || d.regNum.mid(3, 3) == "000") &&
      !io.Ask(QStringLiteral("Некорректный регистрационный номер !\r\nПродолжить ?")))
    return TOrgProblem{F::RegNum, QString()};

  const QString inn = d.inn.trimmed();
  if (inn.isEmpty()) return TOrgProblem{F::INN, QStringLiteral("Не заполнен ИНН !")};
  if (inn.size() != 10 && inn.size() != 12)
    return TOrgProblem{F::INN, QStringLiteral("Поле ИНН должно быть длиной 10 или 12 знаков!")};
  // A 12-digit INN must have an empty KPP. Confirming the question clears KPP in d; declining
  // points the card at KPP with no message.
  if (inn.size() == 12 && !d.kpp.trimmed().isEmpty()) {
    if (!io.Ask(QStringLiteral("Для ИНН длиной 12 знаков поле КПП должно быть пусто!\rОчистить поле КПП?")))
      return TOrgProblem{F::KPP, QString()};
    d.kpp.clear();
  }
  // A 10-digit INN needs a KPP of exactly 9 characters after trimming.
  if (inn.size() == 10 && d.kpp.trimmed().size() != 9)
    return TOrgProblem{F::KPP, QStringLiteral("Поле КПП должно быть длиной 9 знаков!")};

  if (d.fullName.trimmed().isEmpty())
    return TOrgProblem{F::FullName, QStringLiteral("Не заполнено наименование предприятия !")};
  if (d.shortName.trimmed().isEmpty())
    return TOrgProblem{F::ShortName, QStringLiteral("Не заполнено краткое наименование предприятия !")};
  if (d.postHead.trimmed().isEmpty())
    return TOrgProblem{F::PostHead, QStringLiteral("Не заполнена должность руководителя !")};
  if (d.nameHead.trimmed().isEmpty())
    return TOrgProblem{F::NameHead, QStringLiteral("Не заполнено Ф.И.О. руководителя !")};
  if (d.opfrName.trimmed().isEmpty())
    return TOrgProblem{F::OPFRName, QStringLiteral("Не заполнено наименование территориального органа ПФР!")};
  // At most one of the two registry codes may be filled in.
  if (!d.codeIP.trimmed().isEmpty() && !d.codeJP.trimmed().isEmpty())
    return TOrgProblem{F::CodeIP, QStringLiteral("Только одно поле должно быть заполнено: \"код по ЕГРИП\" "
                                                 "или \"код по ЕГРЮЛ\"")};
  return std::nullopt;
}

QString TOrgCard::ViewName(const TOrgData& d) {
  // Worked example: short name "Ромашка" with number "087005012345" gives "Ромашка
  // (087-005-012345)".
  return d.shortName.trimmed() + " (" + RegNumMasked(d.regNum) + ")";
}

void TOrgCard::Complete(TOrgData& d, TDataBox& box) {
  // Double quotes become single quotes before the view name is built, so VIEWNAME carries the
  // replaced short name.
  d.shortName.replace('"', '\'');
  d.fullName.replace('"', '\'');
  d.viewName = ViewName(d);
  // A blank WDIR gets a new folder name from the data box, and WDIR always ends with "\".
  if (d.wdir.trimmed().isEmpty()) d.wdir = box.NewOrgFolderName();
  if (!d.wdir.endsWith('\\')) d.wdir += '\\';
}

// ------------------------------------------------------------ the list

std::optional<TOrgProblem> TOrgCard::Accept(TOrgData& d, TDataBox& box, TDbTable& org) {
  // Works on a copy, so the caller's data changes only after the checks have passed and the row
  // has been written. An empty message means the user declined a question, and nothing further is
  // shown.
  TOrgData work = d;
  if (auto p = Check(work, box.Io())) {
    if (!p->message.isEmpty()) box.Io().Error(p->message);
    return p;
  }
  Complete(work, box);
  Write(work, org);
  d = work;
  return std::nullopt;
}

namespace {
// The command line has no card to stay open: a failed check ends the
// operation with the card's message (already shown by Accept).
[[noreturn]] void Refuse(const TOrgProblem& p) {
  throw TKvError(p.message.isEmpty() ? QStringLiteral("Отменено") : p.message);
}
}  // namespace

void TOrgCard::Add(TDataBox& box, TOrgData d) {
  TDbTable& org = box.Get("Dbf_Organiz");
  // Clearing WDIR makes Complete always draw a new folder name, whatever the caller passed in.
  d.wdir.clear();
  // The checks come before the row, so a refusal leaves no trace.
  TOrgData work = d;
  if (auto p = Check(work, box.Io())) Refuse(*p);
  // Append lets the owner fill keys and links into the new row, and throws when no key can be had.
  org.Append();
  try {
    Complete(work, box);
    Write(work, org);
    org.Post();
  } catch (...) {
    org.Cancel();
    throw;
  }
}

void TOrgCard::EditRow(TDataBox& box, TOrgData d) {
  TDbTable& org = box.Get("Dbf_Organiz");
  if (org.RecNo() == 0) throw TKvError(QStringLiteral("Нет текущей организации"));
  const TOrgData was = Read(org);
  // Whether this row is the current organisation is judged by the old VIEWNAME before the edit can
  // change it. The stored name is updated afterwards only in that case.
  const bool current = org.GetString("VIEWNAME").trimmed() == box.Cfg().OrgName;
  d.wdir = was.wdir;  // the folder of an organisation never moves
  if (auto p = Check(d, box.Io())) Refuse(*p);
  Complete(d, box);
  org.Edit();
  try {
    Write(d, org);
    org.Post();
  } catch (...) {
    org.Cancel();
    throw;
  }
  if (current) box.Cfg().OrgName = d.viewName.trimmed();
}

bool TOrgCard::Find(TDataBox& box, const QString& key) {
  TDbTable& org = box.Get("Dbf_Organiz");
  const QString k = key.trimmed();
  if (k.isEmpty()) return false;
  // The key is tried as a WDIR folder, as a registration number and as a view name against every
  // row. The first row matching any of the three wins and stays current.
  QString folder = k;
  folder.replace('/', '\\');
  if (!folder.endsWith('\\')) folder += '\\';
  const std::optional<QString> digits = RegNumDigits(k);
  const Dbf::TPosition pos = org.SavePosition();
  for (org.First(); !org.Eof(); org.Next()) {
    if (org.GetString("WDIR").trimmed().compare(folder, Qt::CaseInsensitive) == 0) return true;
    if (digits && !digits->isEmpty() && org.GetString("REGNUM").trimmed() == *digits) return true;
    if (org.GetString("VIEWNAME").trimmed().compare(k, Qt::CaseInsensitive) == 0) return true;
  }
  // The old position is restored only when nothing matched. After a match the cursor stays on the
  // found row, and Switch calls SelectOrganisation at once.
  org.RestorePosition(pos);
  return false;
}

void TOrgCard::Switch(TDataBox& box, const QString& key) {
  if (!Find(box, key)) throw TKvError(QStringLiteral("Организация не найдена: ") + key);
  if (!box.SelectOrganisation()) throw TKvError(QStringLiteral("Недопустимая рабочая папка организации"));
}
