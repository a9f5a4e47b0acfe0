/*
 * Builds the pre-2002 documents (an ИН20 or ИН30 record followed by НЧСЛ, СТАЖ and ЛГОТ records),
 * together with the values their printed forms and inventory ask for. Person() reads the current
 * person's work periods, first contribution row and monthly pays. It caches them by person, row,
 * year and quarter, and GroupKey, MakeRecords, PutDocument, FormValue and FormRows all read that
 * cache. ResetTypes clears the pack totals and picks the record kind when a pack starts.
 * PutDocument adds each person's period sums to those totals, and EndPackRecords writes them into
 * the pack's ПАЧК record.
 */
#include "documents/szv3.h"

#include "codes/quarters.h"
#include "codes/type_codes.h"
#include "documents/doc_values.h"
#include "documents/form_texts.h"
#include "documents/period_records.h"
#include "documents/person_blocks.h"
#include "dues/money.h"
#include "platform/text.h"
#include "stage/date_str.h"
#include "storage/data_box.h"

using DocValues::Trimmed;
using FormTexts::Is;

namespace {


// The contract's date and payment kind count only with a contract number.
bool HasContract(const TPersDue& d) { return !d.contrNo.trimmed().isEmpty(); }

// An empty currency type falls back to РУБ.
QString Currency(const TPersDue& d) {
  const QString c = d.currType.trimmed();
  return c.isEmpty() ? QStringLiteral("РУБ") : c;
}

}  // namespace

// The document starts as ИН20; ResetTypes switches it to ИН30 when the year is 2001. Sum rounding
// follows the RoundADV61Sums setting.
TSZV3::TSZV3(TDataBox& box, bool xml) : TPFDoc(box, xml) {
  SetKind(RecType::IN20);
  ChangeOptions([&box](TDocOptions& o) { o.roundSums = box.Cfg().RoundADV61Sums; });
}

int TSZV3::Year() const {
  // A year option of 0 means no year is set, and the data module's report year is used instead.
  // Box() is reached through a const_cast from this const method.
  return Options().year != 0 ? Options().year : const_cast<TSZV3*>(this)->Box().ReportYear();
}

TSzv3Period TSZV3::PeriodOf(int year, int quarter) {
  TSzv3Period p;
  const std::optional<Codes::TQuarterRow> row = Codes::FindQuarter(year, quarter);
  // The fallback row of the later years has no day of a year before 2002.
  if (row && row->dBegin.year() == year) {
    // The row's bounds are used only when its first day lies in the requested year. Otherwise the
    // period is the whole year, so FirstMonth is 1 and LastMonth is 12.
    p.begin = DateStr::DateToPacked(row->dBegin);
    p.end = DateStr::DateToPacked(row->dEnd);
  } else {
    p.begin = DateStr::Pack(year, 1, 1);
    p.end = DateStr::Pack(year, 12, 31);
  }
  return p;
}

const TSzv3Person& TSZV3::Person() {
  TDbTable& p = SourceTable();
  // RecNo 0 means there is no current row, and the person key becomes 0.
  const qint64 person = p.RecNo() == 0 ? 0 : p.GetInt("UNIQNUM");
  // The cache is reused only when all four of person, row, year and quarter match, so changing the
  // quarter option forces a fresh read.
  if (person == cachedFor_ && p.RecNo() == cachedRow_ && Year() == cachedYear_ && Options().quarter == cachedQuarter_)
    return cached_;
  TSzv3Person s;
  // The work periods and the category width come from the SZV-4 reader.
  const TSzv4Person stages = Szv4::Read(Box());
  s.periods = stages.periods;
  s.catWidth = stages.catWidth;
  TDbTable& due = Box().Get(QStringLiteral("Dbf_PersDue"));
  // Only the first row of Dbf_PersDue is read. When the table is empty, hasDue stays false and due
  // keeps its defaults.
  due.First();
  if (due.RecNo() != 0 && !due.Eof()) {
    s.due = PersDueRules::Read(due);
    s.hasDue = true;
  }
  const TSzv3Period period = Period();
  TDbTable& pays = Box().Get(QStringLiteral("Dbf_Pays"));
  // The Pays position is saved and restored so that this walk leaves the table where other readers
  // had it.
  const Dbf::TPosition at = pays.SavePosition();
  for (pays.First(); pays.RecNo() != 0 && !pays.Eof(); pays.Next()) {
    TSzv3Month m;
    m.month = int(pays.GetInt("MonthNo"));
    m.sum = Money::ParseOr0(pays.GetString("Sum"));
    m.sumDis = Money::ParseOr0(pays.GetString("SumDis"));
    // Every month is kept in months, but only the period's months add to the period sums. For a
    // period of months 4 to 6, a month 5 sum of 10000 adds 10000 to periodSum, while month 7 is
    // kept and not summed.
    if (period.HasMonth(m.month)) {
      s.periodSum += m.sum;
      s.periodSumDis += m.sumDis;
    }
    s.months.push_back(m);
  }
  pays.RestorePosition(at);
  cached_ = std::move(s);
  cachedFor_ = person;
  cachedRow_ = p.RecNo();
  cachedYear_ = Year();
  cachedQuarter_ = Options().quarter;
  return cached_;
}

// A pack also ends when the next person's group key differs from the pack's key.
bool TSZV3::PackFull() { return TPFDoc::PackFull() || NextGroupKey() != PackGroupKey(); }

// The extra 5 characters are 2 for the tariff, 1 for the form class and 2 for the form number.
int TSZV3::GroupKeyWidth() { return Person().catWidth + 5; }

QString TSZV3::GroupKey() {
  const TSzv3Person& p = Person();
  const QString cat = p.due.catCode.trimmed();
  // Example: catWidth 4, category НР, dopCode 0, year 2000 and form number 0 give "НР  " + "0 " +
  // "1" + "1 ", which is 9 characters. An empty category is written as 0, and a form number of 0
  // becomes 1.
  QString key = (cat.isEmpty() ? QStringLiteral("0") : cat).leftJustified(p.catWidth, QLatin1Char(' '));
  key += QString::number(p.due.dopCode).leftJustified(2, QLatin1Char(' '));
  key += ClassOfYear(Year());
  const int form = Codes::FormTypeNumber(p.due.formType);
  key += QString::number(form == 0 ? 1 : form).leftJustified(2, QLatin1Char(' '));
  return key.leftJustified(GroupKeyWidth(), QLatin1Char(' '));
}

void TSZV3::ResetTypes() {
  TPFDoc::ResetTypes();
  totSum_ = totSumDis_ = 0;
  // Every person of a run has the run's year, so the first one decides.
  SetKind(ClassOfYear(Year()) == QLatin1Char('2') ? RecType::IN30 : RecType::IN20);
}

std::vector<TRecord> TSZV3::MakeRecords() {
  const TDbTable& row = SourceTable();
  const TSzv3Person& p = Person();
  const TPersDue& d = p.due;
  // Kind was set by ResetTypes from the first person of the pack.
  const bool three = Kind() == RecType::IN30;
  std::vector<TRecord> out;
  // ИН20 and ИН30 share their fields up to the category; the rest by name.
  TRecord r(three ? RecType::IN30 : RecType::IN20);
  // f looks up fields by name in this record type's catalogue, for fields whose index differs
  // between ИН20 and ИН30.
  auto f = [&r](const char* name) { return RecordCatalogue::FieldIndex(r.Type(), name); };
  r.SetStr(In20::FormType, d.formType.trimmed());
  r.SetStr(In20::InsNum, Trimmed(row, "PFNUM"));
  PersonBlocks::PutNames(r, In20::Surname, row);
  // The quarter and year are taken from the options as set, not through the report-year fallback
  // of Year().
  DocValues::PutNumber(r, In20::Quarter, Options().quarter);
  DocValues::PutNumber(r, In20::Year, Options().year);
  r.SetStr(In20::ContractNum, d.contrNo.trimmed());
  if (HasContract(d)) {
    r.SetDate(In20::ContractDate, DocValues::PackedDate(d.contrDate));
    r.SetStr(In20::PayKind, d.payType.trimmed());
    r.SetStr(f("PayKindName"), d.payName.trimmed());
  }
  r.SetStr(In20::Category, d.catCode.trimmed());
  if (three) {
    r.SetStr(In30::AddTariff, Codes::TariffText(d.dopCode));
    r.SetStr(In30::Currency, Currency(d));
    // The amounts are kept in kopecks and written in rubles, so 123456 becomes 1234.56.
    r.SetReal(In30::EarningsYear, double(d.sumPayOrg) / 100.0);
    r.SetReal(In30::ContribYear, double(d.sumTaxPers) / 100.0);
  } else {
    r.SetStr(In20::Currency, Currency(d));
    r.SetReal(In20::SumEmployer, double(d.sumPayOrg) / 100.0);
    r.SetReal(In20::SumEmployee, double(d.sumTaxPers) / 100.0);
  }
  r.SetReal(f("SumEarnings"), double(p.periodSum) / 100.0);
  r.SetReal(f("SumDisability"), double(p.periodSumDis) / 100.0);
  r.SetDate(f("FillDate"), DateMadePacked());
  out.push_back(std::move(r));

  const TSzv3Period period = Period();
  for (const TSzv3Month& m : p.months) {
    // A month outside the period, or with both sums zero, produces no НЧСЛ record.
    if (!period.HasMonth(m.month) || (m.sum == 0 && m.sumDis == 0)) continue;
    TRecord n(RecType::NCHSL);
    DocValues::PutNumber(n, Nchsl::Month, m.month);
    n.SetReal(Nchsl::Sum, double(m.sum) / 100.0);
    n.SetReal(Nchsl::SumDisability, double(m.sumDis) / 100.0);
    out.push_back(std::move(n));
  }
  int number = 0;
  for (const TSzv4Period& s : p.periods) {
    // Work periods that share a day with the reporting period become СТАЖ records, numbered from 1
    // and cut to its bounds. A stage from March 1 to May 15 against a period of April 1 to June 30
    // is written as April 1 to May 15. Each СТАЖ is followed by its ЛГОТ records.
    if (!period.Meets(s.begin, s.end)) continue;
    out.push_back(PeriodRecords::Stazh(++number, qMax(s.begin, period.begin), qMin(s.end, period.end), s.cond));
    for (const TSzv4Conditions& c : s.privileged) out.push_back(PeriodRecords::Lgot(c));
  }
  return out;
}

void TSZV3::PutDocument() {
  const TSzv3Person& p = Person();
  // The totals grow with each document put into the pack and are written by EndPackRecords.
  totSum_ += p.periodSum;
  totSumDis_ += p.periodSumDis;
  for (const TRecord& r : MakeRecords()) Put(r.Type(), r);
}

void TSZV3::EndPackRecords() {
  TRecord& pachk = PachkBuffer();
  // The kopeck totals are converted by SumValue, rounded when the roundSums option is set.
  pachk.SetReal(Pachk::SumEarnings, DocValues::SumValue(totSum_, Options().roundSums));
  pachk.SetReal(Pachk::SumDisability, DocValues::SumValue(totSumDis_, Options().roundSums));
  // The calculation year is zeroed and the category, tariff, territorial condition, information
  // type and correction type fields are blanked in this document's ПАЧК.
  pachk.SetInt(Pachk::CalcYear, 0);
  for (int field : {int(Pachk::Category), int(Pachk::AddTariff), int(Pachk::TerrCond), int(Pachk::InfoType),
                    int(Pachk::CorrType)})
    pachk.SetStr(field, QString());
  DocValues::PutNumber(pachk, Pachk::Year, Options().year);
  Put(RecType::PACHK, pachk);
}

QString TSZV3::FormFileName(int index) const {
  // Index 1 is the SZV-1 template and index 2 the SZV-3 template; any other index gives an empty
  // name.
  if (index == 1) return QStringLiteral("SZV1.frf");
  if (index == 2) return QStringLiteral("SZV3.frf");
  return {};
}

// Year 2001 selects template 2; every other year selects template 1.
void TSZV3::BeforeForm() { SetFormIndex(ClassOfYear(Year()) == QLatin1Char('2') ? 2 : 1); }

void TSZV3::AfterForm() {}

bool TSZV3::FormValue(const QString& name, QVariant& value) {
  // Names the base class knows are answered there first; a name matched neither there nor here
  // returns false.
  if (TPFDoc::FormValue(name, value)) return true;
  const TSzv3Person& p = Person();
  const TPersDue& d = p.due;
  if (Is(name, "TOTALSUM")) value = DocValues::MoneyText(p.periodSum);
  else if (Is(name, "TOTALSUMDIS")) value = DocValues::MoneyText(p.periodSumDis);
  else if (Is(name, "QUARTLIST")) {
    // The quarter list comes from the period table's row; it is empty when the year and quarter
    // have no row.
    const auto row = Codes::FindQuarter(Year(), Options().quarter);
    value = row ? row->qList : QString();
  } else if (Is(name, "PFNUM") || Is(name, "FAM") || Is(name, "NAME1") || Is(name, "NAME2"))
    value = Trimmed(SourceTable(), name.toUpper());
  else if (Is(name, "CATCODE")) value = d.catCode.trimmed();
  else if (Is(name, "DOPCODE")) value = Codes::TariffText(d.dopCode);
  else if (Is(name, "FORMTYPE")) value = d.formType.trimmed();
  else if (Is(name, "CONTRNO")) value = d.contrNo.trimmed();
  else if (Is(name, "CONTRDATE")) value = HasContract(d) ? FormTexts::Date(d.contrDate) : QString();
  else if (Is(name, "PAYTYPE")) value = HasContract(d) ? d.payType.trimmed() : QString();
  else if (Is(name, "CURRTYPE")) value = Currency(d);
  else if (Is(name, "SUMPAYORG")) value = DocValues::MoneyText(d.sumPayOrg);
  else if (Is(name, "SUMTAXPERS")) value = DocValues::MoneyText(d.sumTaxPers);
  else return false;
  return true;
}

std::vector<TFormRow> TSZV3::FormRows(const QString& dataSet) {
  std::vector<TFormRow> rows;
  const TSzv3Person& p = Person();
  const TSzv3Period period = Period();
  if (Is(dataSet, "Pays")) {
    // Pays rows mirror the НЧСЛ records: only the period's months that have a nonzero sum.
    for (const TSzv3Month& m : p.months)
      if (period.HasMonth(m.month) && (m.sum != 0 || m.sumDis != 0))
        rows.push_back({{"monthno", QString::number(m.month)},
                        {"sum", DocValues::MoneyText(m.sum)},
                        {"sumdis", DocValues::MoneyText(m.sumDis)}});
  } else if (Is(dataSet, "Stage")) {
    int number = 0;
    // Stage rows are numbered and cut to the period exactly as the СТАЖ records are.
    for (const TSzv4Period& s : p.periods)
      if (period.Meets(s.begin, s.end))
        FormTexts::AddPeriodRows(rows, ++number, s, qMax(s.begin, period.begin), qMin(s.end, period.end));
  } else {
    return TPFDoc::FormRows(dataSet);
  }
  // An empty table still prints one empty row.
  if (rows.empty()) rows.push_back({});
  return rows;
}

bool TSZV3::InventoryValue(const QString& name, QVariant& value) {
  // The base value is overwritten for the names handled here; for any other name, the base class's
  // answer is returned.
  const bool known = TPFDoc::InventoryValue(name, value);
  // InfoType, CorrType and CalcYear are 0 for this document, and OldCalcYear is the options' year.
  if (Is(name, "InfoType") || Is(name, "CorrType") || Is(name, "CalcYear")) value = 0;
  else if (Is(name, "OldCalcYear")) value = Options().year;
  else if (Is(name, "QUARTLIST")) {
    const auto row = Codes::FindQuarter(Options().year, Options().quarter);
    value = row ? row->qList : QString();
  } else if (Is(name, "SZV3_DocAmount")) value = DocsInPack();
  else if (Is(name, "TotalSal")) value = DocValues::SumValue(totSum_, Options().roundSums);
  else if (Is(name, "TotalIncap")) value = DocValues::SumValue(totSumDis_, Options().roundSums);
  else return known;
  return true;
}
