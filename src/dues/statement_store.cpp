/*
 * Reads and writes one year's payment statements and their money rows through the data module's
 * tables, and rebuilds a year's statements from the persons' contribution rows. Every read or
 * write of the statement table runs under two guards. TYearGuard switches the module to the
 * statement's year. TYearRows narrows the statement table to that year by the InfoYear order. Both
 * put the former state back in their destructors and swallow any error there. Money rows are tied
 * to their statement by its UNIQNUM, and saving or recalculating deletes a statement's money rows
 * with DeleteRows before writing new ones.
 */
#include "dues/statement_store.h"

#include <cmath>
#include <set>

#include "checks/classifier_codes.h"
#include "codes/clock.h"
#include "dues/money.h"
#include "dues/pers_due.h"
#include "platform/error.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "storage/folder_rules.h"
#include "storage/run_lock.h"
#include "storage/schema.h"

namespace StatementStore {
namespace {

// Names under which the data module holds the statement table and the money-row table;
// TOnlyStatement spells the first one out again.
const QString kOrgDue = QStringLiteral("DBF_OrgDue");
const QString kOrgUnDue = QStringLiteral("Dbf_OrgUnDue");

// The data module works in the statement's year while its tables are
// read or written: the money rows follow the reporting year.
class TYearGuard {
public:
  // Keeps the year it found and switches only when it differs, so a guard for the current year
  // changes nothing and nested guards each restore their own starting year.
  TYearGuard(TDataBox& box, int year) : box_(box), year_(box.ReportYear()) {
    if (year != year_) box.SetReportYear(year);
  }
  // Restores only if the year still differs; the catch keeps a failing restore from leaving a
  // destructor, which may run while a TKvError is unwinding.
  ~TYearGuard() {
    try {
      if (box_.ReportYear() != year_) box_.SetReportYear(year_);
    } catch (...) {
    }
  }

private:
  TDataBox& box_;
  int year_;
};

// The statement table in the year's rows; its own order and scope are put
// back afterwards, the cursor staying on the row it was left on.
class TYearRows {
public:
  // Tag and scope are saved before they are narrowed, so the destructor can put them back; the
  // cursor starts on the year's first row.
  TYearRows(TDataBox& box, int year)
      : t(box.Get(kOrgDue)), tag_(t.Tag()), scoped_(t.HasScope()), top_(t.ScopeTop()), bottom_(t.ScopeBottom()) {
    t.SetTag(QStringLiteral("InfoYear"));
    t.SetScope(QVariant(year));
    t.First();
  }
  // An Edit or Append left open by a throw before Post is cancelled; the current row's key is kept
  // across the change of order and scope and located again, and key 0 (no current row) leaves the
  // cursor on the first row.
  ~TYearRows() {
    try {
      if (t.State() != Dbf::TEditState::Browse) t.Cancel();
      const qint64 key = t.RecNo() != 0 && !t.Eof() ? t.GetInt("UNIQNUM") : 0;
      t.SetTag(tag_);
      if (scoped_) t.SetScope(top_, bottom_);
      else t.ClearScope();
      t.First();
      if (key != 0) t.Locate(QStringLiteral("UNIQNUM"), QVariant(key));
    } catch (...) {
    }
  }
  bool AtRow() const { return t.RecNo() != 0 && !t.Eof(); }

  TDbTable& t;

private:
  QString tag_;
  bool scoped_;
  QVariant top_, bottom_;
};

// A sum field whose text does not parse reads as 0 instead of failing.
qint64 Sum(const Dbf::TDbfTable& t, const char* field) { return Money::ParseOr0(t.GetString(field)); }

// Sums go in as their text so that no kopeck passes through a double.
void SetSum(Dbf::TDbfTable& t, const char* field, qint64 v) {
  // A table without the field is passed over silently.
  const int i = t.FieldIndex(field);
  if (i < 0) return;
  const QByteArray text = Money::Text(v).toLatin1();
  // A text wider than the field is refused, not cut, since a cut amount would store another
  // number; a shorter one is padded with leading blanks, e.g. a 5-character text in an 8-wide
  // field gets 3 blanks.
  if (text.size() > t.Field(i).width)
    throw TKvError(QStringLiteral("Сумма %1 не помещается в поле %2")
                       .arg(QString::fromLatin1(text), QString::fromLatin1(field)));
  t.SetRaw(i, text.rightJustified(t.Field(i).width, ' '));
}

// Reads only the head; the three lists stay empty until ReadRows fills them. Text fields are
// trimmed of the table's padding.
TStatement ReadHead(const Dbf::TDbfTable& t) {
  TStatement s;
  s.uniqNum = t.GetInt("UNIQNUM");
  s.year = int(t.GetInt("INFOYEAR"));
  s.catCode = t.GetString("CATCODE").trimmed();
  s.dopCode = int(t.GetInt("DOPCODE"));
  s.tarif = t.GetString("TARIF").trimmed();
  s.insPart = Sum(t, "INSPART");
  s.accPart = Sum(t, "ACCPART");
  s.addPart = Sum(t, "ADDPART");
  s.dateFill = t.GetDate("DATEFILL");
  s.menCount = int(t.GetInt("MENCOUNT"));
  s.in4xCount = int(t.GetInt("IN4XCOUNT"));
  s.formType = t.GetString("FORMTYPE").trimmed();
  return s;
}

// The money rows of the statement the statement table stands on.
void ReadRows(TDataBox& box, TStatement& s) {
  // Leaves the money table in UniqLev1 order with its scope cleared; a row whose DUETYPE maps to
  // none of the three lists is skipped.
  TDbTable& u = box.Get(kOrgUnDue);
  u.SetTag(QStringLiteral("UniqLev1"));
  u.SetScope(QVariant(s.uniqNum));
  for (u.First(); u.RecNo() != 0 && !u.Eof(); u.Next()) {
    TDueList l;
    if (!StatementRules::ListOfDueType(u.GetString("DUETYPE"), l)) continue;
    TDueRow r;
    r.year = int(u.GetInt("YEAR"));
    r.ins = Sum(u, "INSPART");
    r.acc = Sum(u, "ACCPART");
    r.add = Sum(u, "ADDTARIF");
    s.List(l).push_back(r);
  }
  u.ClearScope();
}

// Always deletes the first row in scope and starts over rather than stepping with Next, since a
// deletion moves the cursor; it stops when the scope is empty.
void DeleteRows(TDataBox& box, qint64 statement) {
  TDbTable& u = box.Get(kOrgUnDue);
  u.SetTag(QStringLiteral("UniqLev1"));
  u.SetScope(QVariant(statement));
  for (;;) {
    u.First();
    if (u.RecNo() == 0 || u.Eof()) break;
    u.Delete();
  }
  u.ClearScope();
}

// The guards die in reverse order: the statement table's order and scope come back while the
// module is still in the year, then the year is restored. ReadRows moves only the money table, so
// Next continues from the statement just read.
template <typename Pred>
std::vector<TStatement> Collect(TDataBox& box, int year, Pred pred, bool firstOnly) {
  TYearGuard guard(box, year);
  TYearRows rows(box, year);
  std::vector<TStatement> out;
  for (; rows.AtRow(); rows.t.Next()) {
    TStatement s = ReadHead(rows.t);
    if (!pred(s)) continue;
    ReadRows(box, s);
    out.push_back(std::move(s));
    if (firstOnly) break;
  }
  return out;
}

// No match gives nullopt; otherwise only the first statement is kept.
std::optional<TStatement> One(std::vector<TStatement> v) {
  if (v.empty()) return std::nullopt;
  return std::move(v.front());
}

// Categories compare trimmed and in upper case, so " ab" matches "AB".
QString Key(const QString& cat) { return cat.trimmed().toUpper(); }

}  // namespace

std::vector<TStatement> List(TDataBox& box, int year) {
  return Collect(box, year, [](const TStatement&) { return true; }, false);
}

std::optional<TStatement> First(TDataBox& box, int year) {
  return One(Collect(box, year, [](const TStatement&) { return true; }, true));
}

std::optional<TStatement> ByCategory(TDataBox& box, int year, const QString& catCode) {
  const QString want = Key(catCode);
  return One(Collect(box, year, [&](const TStatement& s) { return Key(s.catCode) == want; }, true));
}

std::optional<TStatement> ByKey(TDataBox& box, int year, qint64 uniqNum) {
  return One(Collect(box, year, [&](const TStatement& s) { return s.uniqNum == uniqNum; }, true));
}

// Searches the table in whatever order and scope it has now, with no year switch; key 0 is never
// looked for.
bool Position(TDataBox& box, qint64 uniqNum) {
  TDbTable& t = box.Get(kOrgDue);
  return uniqNum != 0 && t.Locate(QStringLiteral("UNIQNUM"), QVariant(uniqNum));
}

// Under the guards Locate searches only the statement's year, so a key found only in another year
// counts as gone and a new row is appended.
void Save(TDataBox& box, TStatement& s) {
  TYearGuard guard(box, s.year);
  TYearRows rows(box, s.year);
  TDbTable& t = rows.t;
  if (s.uniqNum != 0 && t.Locate(QStringLiteral("UNIQNUM"), QVariant(s.uniqNum))) {
    t.Edit();
  } else {
    t.Append();  // the key comes from the key counter
    s.uniqNum = t.GetInt("UNIQNUM");
  }
  t.SetNumber("INFOYEAR", s.year);
  // The default form type and tariff are written back into s as well, so the caller's statement
  // matches the stored row.
  if (!StatementRules::IsFormType(s.formType)) s.formType = StatementRules::DefaultFormType(TClock::Today());
  t.SetString("FORMTYPE", s.formType);
  t.SetString("CATCODE", s.catCode);
  t.SetString("DOPCODE", QString::number(s.dopCode));
  t.SetString("MENCOUNT", QString::number(s.menCount));
  t.SetString("IN4XCOUNT", QString::number(s.in4xCount));
  if (s.tarif.trimmed().isEmpty()) s.tarif = StatementRules::DefaultTariff(s.year);
  t.SetString("TARIF", s.tarif);
  SetSum(t, "INSPART", s.insPart);
  SetSum(t, "ACCPART", s.accPart);
  SetSum(t, "ADDPART", s.addPart);
  t.SetDate("DATEFILL", s.dateFill);
  // Finding the row again after Post means the TYearRows destructor brings the cursor back to this
  // statement, which is where the header says Save leaves it.
  t.Post();
  if (!t.Locate(QStringLiteral("UNIQNUM"), QVariant(s.uniqNum)))
    throw TKvError(QStringLiteral("Ведомость не найдена после записи"));

  // The old money rows are all deleted and the kept ones written again in the order Paid, BegDebt,
  // EndDebt; a row marked deleted is simply not written.
  DeleteRows(box, s.uniqNum);
  TDbTable& u = box.Get(kOrgUnDue);
  for (TDueList l : {TDueList::Paid, TDueList::BegDebt, TDueList::EndDebt}) {
    for (const TDueRow& r : s.List(l)) {
      if (r.deleted) continue;
      u.Append();
      u.SetString("UNIQLEV1", QString::number(s.uniqNum));
      u.SetString("INFOYEAR", QString::number(s.year));
      u.SetString("DUETYPE", StatementRules::DueType(l));
      u.SetString("YEAR", QString::number(r.year));
      SetSum(u, "INSPART", r.ins);
      SetSum(u, "ACCPART", r.acc);
      SetSum(u, "ADDTARIF", r.add);
      u.Post();
    }
  }
}

TRecalcResult Recalculate(TDataBox& box, int year, bool filtered) {
  // Refused (the message thrown) while another copy writes to the organisation.
  const TRunLock lock(box.OrgFolder());
  TUserIo& io = box.Io();
  TRecalcResult result;
  io.Status(QStringLiteral("Расчет ведомости"));
  // The guard is made after the lock, so the year is restored before the lock goes.
  TYearGuard guard(box, year);

  // The second views are owned here and released on every return or throw, leaving the module's
  // own cursors on those tables untouched.
  std::unique_ptr<Dbf::TDbfTable> pers = box.OpenSecondView(QStringLiteral("Dbf_PersInfo"));
  if (!pers) throw TKvError(QStringLiteral("Не открыта таблица застрахованных лиц"));
  // Needs both the module's filter switched on and a Filter.nsx in the organisation folder; an
  // index that fails to open counts as no filter, and the result returns with done false.
  if (filtered) {
    const QString nsx = TFolderRules::FindFile(box.OrgFolder(), QStringLiteral("Filter.nsx"));
    bool ok = box.FilterOn() && !nsx.isEmpty();
    if (ok) {
      try {
        pers->OpenIndex(nsx);
        pers->SetTag(QStringLiteral("Filter"));
      } catch (const TKvError&) {
        ok = false;
      }
    }
    if (!ok) {
      io.Warning(QStringLiteral("Фильтр не установлен или недоступен.\rУстановите фильтр, затем попробуйте снова."));
      io.Status(QStringLiteral("Редактирование ведомости"));
      return result;
    }
  } else {
    pers->SetTag(QStringLiteral("PFNUM"));
  }
  std::unique_ptr<Dbf::TDbfTable> dues = box.OpenSecondView(QStringLiteral("Dbf_PersDue"));
  if (!dues) throw TKvError(QStringLiteral("Не открыта таблица страховых взносов"));
  dues->SetTag(QStringLiteral("UniqLev1"));

  std::vector<TRecalcGroup>& groups = result.groups;
  TClassifierCodes codes(box);
  QStringList refused;
  // qMax keeps the divisor at least 1 for an empty view; with 4 persons the progress goes 25, 50,
  // 75, 100.
  const quint32 count = qMax<quint32>(1, pers->VisibleCount());
  quint32 pos = 0;
  io.Progress(0);
  for (pers->First(); pers->RecNo() != 0 && !pers->Eof(); pers->Next()) {
    io.Progress(int(++pos * 100 / count));
    // A person with no contribution row for the year, or one with an empty category, is passed
    // over without counting as skipped.
    if (!dues->Seek(TSchema::PersonYearKey(pers->GetInt("UNIQNUM"), year))) continue;
    const TPersDue d = PersDueRules::Read(*dues);
    if (d.catCode.isEmpty()) continue;
    // A category the classifier no longer holds (or not in force in the
    // year) is no row of the statement; the person is named by check.
    if (const QString fault = codes.CategoryFault(d.catCode, year); !fault.isEmpty()) {
      // Each distinct fault text is listed once, however many persons share it, while every such
      // person counts as skipped.
      if (!refused.contains(fault)) refused << fault;
      ++result.skipped;
      continue;
    }
    auto it = std::find_if(groups.begin(), groups.end(), [&](const TRecalcGroup& g) {
      return g.catCode == d.catCode && g.dopCode == d.dopCode;
    });
    // Groups match on the exact category text and tariff code; a fifth distinct pair is refused
    // with a message and the person counted as skipped.
    if (it == groups.end()) {
      if (int(groups.size()) >= kMaxGroups) {
        io.Error(QStringLiteral("Ошибочный код дополнительного тарифа"));
        ++result.skipped;
        continue;
      }
      groups.push_back({d.catCode, d.dopCode});
      it = groups.end() - 1;
    }
    ++it->persons;
    it->ins += d.insurPart;
    it->acc += d.accumPart;
    it->add += d.addTarif;
  }
  io.Progress(0);
  if (!refused.isEmpty())
    io.Warning(QStringLiteral("Не учтены в ведомости лица с ошибочной категорией:\r") + refused.join(QStringLiteral("\r")));
  // With no groups nothing is written, so the year's statements stay as they were.
  if (groups.empty()) {
    io.Beep();
    io.Warning(QStringLiteral("Не найдено записей с индивидуальными сведениями за указанный период"));
    io.Status(QStringLiteral("Редактирование ведомости"));
    return result;
  }

  {
    // The scope limits matching, reuse and deletion to the year's statements; the block ends it
    // before done is set.
    TYearRows rows(box, year);
    TDbTable& t = rows.t;
    std::set<qint64> written;
    for (TRecalcGroup& g : groups) {
      // A row of the category and tariff not yet taken by another group:
      // two groups of one category never write over each other.
      bool found = false;
      for (t.First(); t.RecNo() != 0 && !t.Eof(); t.Next()) {
        if (written.count(t.GetInt("UNIQNUM"))) continue;
        if (Key(t.GetString("CATCODE")) == Key(g.catCode) && int(t.GetInt("DOPCODE")) == g.dopCode) {
          found = true;
          break;
        }
      }
      // When found, the loop stopped on the matching row, so Edit works on it.
      if (found) t.Edit();
      else t.Append();  // the key comes from the key counter, never from a count of rows
      g.uniqNum = t.GetInt("UNIQNUM");
      t.SetString("CATCODE", g.catCode);
      t.SetString("DOPCODE", QString::number(g.dopCode));
      SetSum(t, "INSPART", g.ins);
      SetSum(t, "ACCPART", g.acc);
      SetSum(t, "ADDPART", g.add);
      t.SetString("MENCOUNT", QString::number(g.persons));
      // Only these fields are set, so a reused row keeps its own form type, tariff sign and packs
      // count.
      t.SetDate("DATEFILL", QDate(year, 12, 31));
      t.Post();
      written.insert(g.uniqNum);
    }
    // Keys are gathered first and deleted afterwards, since deleting while stepping would skip
    // rows.
    std::vector<qint64> stale;
    for (t.First(); t.RecNo() != 0 && !t.Eof(); t.Next())
      if (!written.count(t.GetInt("UNIQNUM"))) stale.push_back(t.GetInt("UNIQNUM"));
    for (qint64 key : stale) {
      if (!t.Locate(QStringLiteral("UNIQNUM"), QVariant(key))) continue;
      // Its money rows go with it: nothing else could ever reach them.
      DeleteRows(box, key);
      t.Delete();
    }
    // Leaves the cursor on the first group's statement, which the TYearRows destructor finds again
    // after restoring the table.
    t.Locate(QStringLiteral("UNIQNUM"), QVariant(groups.front().uniqNum));
  }
  result.done = true;
  io.Status(QStringLiteral("Редактирование ведомости"));
  return result;
}



// A scope of one key in UniqNum order; ok_ also needs a non-zero key, so key 0 never counts as
// found.
TOnlyStatement::TOnlyStatement(TDataBox& box, qint64 uniqNum) : box_(box) {
  TDbTable& t = box.Get(QStringLiteral("DBF_OrgDue"));
  tag_ = t.Tag();
  scoped_ = t.HasScope();
  top_ = t.ScopeTop();
  bottom_ = t.ScopeBottom();
  t.SetTag(QStringLiteral("UniqNum"));
  t.SetScope(QVariant(uniqNum));
  t.First();
  ok_ = uniqNum != 0 && t.RecNo() != 0 && !t.Eof();
}

// When ok_ the cursor returns to the statement after the order and scope come back, else to the
// first row; errors are swallowed as in TYearRows.
TOnlyStatement::~TOnlyStatement() {
  try {
    TDbTable& t = box_.Get(QStringLiteral("DBF_OrgDue"));
    const qint64 key = ok_ ? t.GetInt("UNIQNUM") : 0;
    t.SetTag(tag_);
    if (scoped_) t.SetScope(top_, bottom_);
    else t.ClearScope();
    t.First();
    if (key != 0) t.Locate(QStringLiteral("UNIQNUM"), QVariant(key));
  } catch (...) {
  }
}

}  // namespace StatementStore
