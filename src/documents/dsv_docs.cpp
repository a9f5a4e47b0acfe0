/*
 * Forms the two additional-contribution documents. TDSV1 writes one application record for each
 * person whose DECLADDPAY flag is set, and answers the printed form's value names from that
 * person's row or from the body name. TDSV3 builds the register of one payment order.
 * RememberGroupKey filters AddPays.dbf to the order. BeginPackRecords lifts the pack limits, sums
 * every person of the run through ComputeTotals and writes the pack record with the order and its
 * totals. PutDocument then writes one line per person and counts what it wrote, so FormsDiverge
 * can compare those counts with the totals, and the destructor takes the filter off again.
 */
#include "documents/dsv_docs.h"

#include <limits>

#include "codes/doc_kinds.h"
#include "documents/doc_values.h"
#include "documents/form_texts.h"
#include "documents/person_blocks.h"
#include "dues/money.h"
#include "dues/pay_charge.h"
#include "platform/text.h"
#include "storage/data_box.h"

using DocValues::Trimmed;
using FormTexts::Is;

namespace {

// A row counts only while the table stands on one. Record number 0 or end of file ends every walk
// below.
bool AtRow(const TDbTable& t) { return t.RecNo() != 0 && !t.Eof(); }

}  // namespace

// ------------------------------------------------------------ DSV-1

TDSV1::TDSV1(TDataBox& box, bool xml) : TPFDoc(box, xml) {
  SetKind(RecType::DSV1);
  // The body name starts as the organisation's OPFRName when that row exists. SetBodyName may
  // replace it before forming.
  if (TDbTable* org = OrganisationRow()) bodyName_ = Trimmed(*org, "OPFRName");
}

bool TDSV1::Include() { return SourceTable().GetBool("DECLADDPAY"); }

void TDSV1::BeginPackRecords() {
  TPFDoc::BeginPackRecords();
  // In the text layout a pack record is written with calculation year, year and category cleared.
  // The XML layout stops after the base's work.
  if (IsXml()) return;
  TRecord& p = PachkBuffer();
  p.SetInt(Pachk::CalcYear, 0);
  p.SetInt(Pachk::Year, 0);
  p.SetStr(Pachk::Category, QString());
  Put(RecType::PACHK, p);
}

TRecord TDSV1::MakeRecord() {
  const TDbTable& p = SourceTable();
  TRecord r(RecType::DSV1);
  // The application's own date, not the day the pack is formed.
  r.SetDate(Dsv1::FillDate, DocValues::PackedDate(p, "DATEDECLAP"));
  r.SetStr(Dsv1::BodyName, Text::Upper(bodyName_.trimmed()));
  r.SetStr(Dsv1::InsNum, Trimmed(p, "PFNUM"));
  PersonBlocks::PutNames(r, Dsv1::Surname, p);
  r.SetAddress(Dsv1::Address, PersonBlocks::Address(p, QStringLiteral("F_")));
  return r;
}

void TDSV1::PutDocument() { Put(RecType::DSV1, MakeRecord()); }

bool TDSV1::FormValue(const QString& name, QVariant& value) {
  if (TPFDoc::FormValue(name, value)) return true;
  if (Is(name, "OPFRName")) {
    value = bodyName_.trimmed();
    return true;
  }
  const TDbTable& p = SourceTable();
  const QString field = name.toUpper();
  if (p.FieldIndex(field) < 0) return false;
  // Postal index fields are numbers, so an index of 0 prints as a blank rather than "0".
  if (Is(name, "F_INDEX") || Is(name, "INDEX")) value = p.GetInt(field) == 0 ? QString() : QString::number(p.GetInt(field));
  else value = DocValues::FormText(p, field);
  return true;
}

bool TDSV1::InventoryValue(const QString& name, QVariant& value) {
  // The base's answer is kept: the two names handled here override it, and any other name returns
  // whether the base knew it.
  const bool known = TPFDoc::InventoryValue(name, value);
  if (Is(name, "Other_DocAmount")) value = DocsInPack();
  else if (Is(name, "OtherDocName")) value = Codes::KindName(RecType::DSV1, false);
  else return known;
  return true;
}

// ------------------------------------------------------------ DSV-3

TDSV3::TDSV3(TDataBox& box) : TPFDoc(box, true) { SetKind(RecType::DSV3); }

TDSV3::~TDSV3() {
  // Only a document that switched the filter on in RememberGroupKey switches it off. Exceptions
  // are swallowed because a destructor must not throw.
  if (!filterSet_) return;
  try {
    if (TDbTable* t = Box().Table(QStringLiteral("Dbf_AddPays"))) t->SetFiltered(false);
    Box().SetPayChargeKey(QString());
  } catch (...) {
  }
}

TDsv3Line TDSV3::Line() {
  const TDbTable& p = SourceTable();
  TDsv3Line line{Trimmed(p, "PFNUM"), Trimmed(p, "FAM"), Trimmed(p, "NAME1"), Trimmed(p, "NAME2"), 0, 0};
  TDbTable& pays = Box().Get(QStringLiteral("Dbf_AddPays"));
  for (pays.First(); AtRow(pays); pays.Next())
    if (pays.GetInt("PayChargID") == Options().payChargId) {
      line.sum = Money::ParseOr0(pays.GetString("Sum"));
      line.sumOrg = Money::ParseOr0(pays.GetString("SumOrg"));
      break;
    }
  return line;
}

bool TDSV3::Include() {
  // A missing order (0 or negative) includes nobody. Otherwise a person is included only when a
  // row of that order exists.
  if (Options().payChargId <= 0) return false;
  TDbTable& pays = Box().Get(QStringLiteral("Dbf_AddPays"));
  for (pays.First(); AtRow(pays); pays.Next())
    if (pays.GetInt("PayChargID") == Options().payChargId) return true;
  return false;
}

void TDSV3::RememberGroupKey() {
  if (TDbTable* t = Box().Table(QStringLiteral("Dbf_AddPays"))) {
    // The box gets the order's number before filtering is switched on.
    Box().SetPayChargeKey(QString::number(Options().payChargId));
    t->SetFiltered(true);
    filterSet_ = true;
    t->First();
  }
  TPFDoc::RememberGroupKey();
}

void TDSV3::ComputeTotals() {
  // Every person of the run, the current one put back afterwards.
  TDbTable& p = SourceTable();
  // Walking the order moves the person table, so its position is saved here and restored at the
  // end.
  const Dbf::TPosition at = p.SavePosition();
  totWrk_ = totOrg_ = 0;
  formRows_.clear();
  TExportOrder& order = Order();
  for (int i = 0; i < order.Count(); ++i) {
    if (!p.GoTo(order.At(i).recNo)) continue;
    // The children are scoped to each person the walk reaches before Line reads that person's
    // sums.
    Box().ScopeChildren();
    const TDsv3Line l = Line();
    totWrk_ += l.sum;
    totOrg_ += l.sumOrg;
    // Example: sum 12345 and sumOrg 5000 print as "123.45" and "50.00", with a rowtotal of
    // "173.45".
    formRows_.push_back({{"pfnum", l.pfNum},
                         {"fam", l.fam},
                         {"name1", l.name1},
                         {"name2", l.name2},
                         {"sum", DocValues::MoneyText(l.sum)},
                         {"sumorg", DocValues::MoneyText(l.sumOrg)},
                         {"rowtotal", DocValues::MoneyText(l.sum + l.sumOrg)}});
  }
  // The line count is the number of entries in the order, whether or not each row could be
  // reached.
  lines_ = order.Count();
  // The written-line counters restart here, so PutDocument counts only this pack against the
  // totals just made.
  putWrk_ = putOrg_ = 0;
  putLines_ = 0;
  p.RestorePosition(at);
  // After the restore, the children are scoped again to the person the run stood on.
  Box().ScopeChildren();
  totalsDone_ = true;
}

void TDSV3::BeginPackRecords() {
  TPFDoc::BeginPackRecords();
  // The whole register is one pack.
  ChangeOptions([](TDocOptions& o) { o.docLimit = o.sheetLimit = std::numeric_limits<int>::max(); });
  // The totals must come first, because the pack record written below carries them.
  ComputeTotals();
  TRecord& pachk = PachkBuffer();
  if (const std::optional<TPayCharge> o = PayChargeStore::Find(Box(), Options().payChargId)) {
    pachk.SetStr(Pachk::OrderNumber, o->payNum.trimmed());
    pachk.SetDate(Pachk::OrderDate, DocValues::PackedDate(o->payDate));
    pachk.SetDate(Pachk::OrderExecDate, DocValues::PackedDate(o->makeDate));
  }
  // PutNumber holds the year inside the range of the field's kind.
  DocValues::PutNumber(pachk, Pachk::Year, Options().year);
  pachk.SetInt(Pachk::RegisterLines, lines_);
  // Kopecks become roubles with their fraction, not rounded: 12345 becomes 123.45.
  pachk.SetReal(Pachk::RegisterEmployee, double(totWrk_) / 100.0);
  pachk.SetReal(Pachk::RegisterEmployer, double(totOrg_) / 100.0);
  pachk.SetReal(Pachk::RegisterTotal, double(totWrk_ + totOrg_) / 100.0);
  Put(RecType::PACHK, pachk);
}

TRecord TDSV3::MakeRecord() {
  const TDsv3Line l = Line();
  TRecord r(RecType::DSV3);
  r.SetStr(Dsv3::InsNum, l.pfNum);
  r.SetStr(Dsv3::Surname, l.fam);
  r.SetStr(Dsv3::FirstName, l.name1);
  r.SetStr(Dsv3::Patronymic, l.name2);
  r.SetReal(Dsv3::SumEmployee, double(l.sum) / 100.0);
  r.SetReal(Dsv3::SumEmployer, double(l.sumOrg) / 100.0);
  return r;
}

void TDSV3::PutDocument() {
  const TDsv3Line l = Line();
  // These running sums of what was written are what FormsDiverge checks against ComputeTotals.
  putWrk_ += l.sum;
  putOrg_ += l.sumOrg;
  ++putLines_;
  Put(RecType::DSV3, MakeRecord());
}

bool TDSV3::FormsDiverge() const {
  // Always false before the totals exist. Example: three lines totalled but only two put makes it
  // true.
  return totalsDone_ && (putLines_ != lines_ || putWrk_ != totWrk_ || putOrg_ != totOrg_);
}

QString TDSV3::EndPackWarning() const {
  const std::optional<TPayCharge> o = PayChargeStore::Find(const_cast<TDSV3*>(this)->Box(), Options().payChargId);
  // A missing order counts as a sum of 0, so any non-zero register then warns.
  const qint64 orderSum = o ? o->totalSum : 0;
  const qint64 registerSum = totWrk_ + totOrg_;
  if (orderSum == registerSum) return {};
  return QStringLiteral("ВНИМАНИЕ! Не соответствует сумма платежного поручения (") + DocValues::MoneyText(orderSum) +
         QStringLiteral(" р.) и сумма по реестру ДСВ (") + DocValues::MoneyText(registerSum) + QStringLiteral(" р.)!");
}

void TDSV3::AddProtocolLines(QStringList& lines) {
  TPFDoc::AddProtocolLines(lines);
  const QString warning = EndPackWarning();
  // The warning goes in just before the protocol's last line.
  if (!warning.isEmpty()) lines.insert(lines.size() - 1, warning);
}

bool TDSV3::FormValue(const QString& name, QVariant& value) {
  if (TPFDoc::FormValue(name, value)) return true;
  // The totals are computed on demand when a form asks before the pack has begun.
  if (!totalsDone_) ComputeTotals();
  if (Is(name, "TOTALSUMWRK")) value = DocValues::MoneyText(totWrk_);
  else if (Is(name, "TOTALSUMORG")) value = DocValues::MoneyText(totOrg_);
  else if (Is(name, "TOTALSUM")) value = DocValues::MoneyText(totWrk_ + totOrg_);
  else if (Is(name, "REPYEAR")) value = Options().year != 0 ? Options().year : Box().ReportYear();
  else if (Is(name, "PAYNUM") || Is(name, "PAYDATE") || Is(name, "MAKEDATE")) {
    const std::optional<TPayCharge> o = PayChargeStore::Find(Box(), Options().payChargId);
    // Without the order, all three names print blank.
    if (!o) value = QString();
    else if (Is(name, "PAYNUM")) value = o->payNum;
    else value = FormTexts::Date(Is(name, "PAYDATE") ? o->payDate : o->makeDate);
  } else return false;
  return true;
}

void TDSV3::BeforeForm() {
  if (!totalsDone_) ComputeTotals();
}

void TDSV3::AfterForm() {}

// True once the walk of the run's order has left its first entry.
bool TDSV3::FormContinues() const { return const_cast<TDSV3*>(this)->Order().Position() > 0; }

std::vector<TFormRow> TDSV3::FormRows(const QString& dataSet) {
  if (!Is(dataSet, "Persons")) return TPFDoc::FormRows(dataSet);
  if (!totalsDone_) ComputeTotals();
  // Returns the rows cached by ComputeTotals, with money already formatted as text.
  return formRows_;
}
