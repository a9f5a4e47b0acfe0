/*
 * Builds SZV-4 documents: either a full ИН41 record followed by its СТАЖ and ЛГОТ records, or a
 * one-record short ИН42 form. It also supplies printed-form values, sheet rows and inventory
 * values. Person() caches the person's data per person, row and report year. While the export
 * order is built it reads that data in walk mode; afterwards it reads the packed copy that
 * KeepPerson stored in kept_, and when no copy is usable it does a full read. ResetTypes picks the
 * kind and group codes from the pack's first person, and PutDocument collects the totals and the
 * largest territorial coefficient that EndPackRecords writes to ПАЧК. A short-form sheet prints
 * several persons: BeforeForm chooses them, ShortFormRows reads them and restores the position,
 * and DropForm takes back the sheet count.
 */
#include "documents/szv4.h"

#include "codes/type_codes.h"
#include "documents/doc_values.h"
#include "documents/form_texts.h"
#include "documents/period_records.h"
#include "documents/person_blocks.h"
#include "platform/text.h"
#include "stage/date_str.h"
#include "storage/data_box.h"

using DocValues::Trimmed;
using FormTexts::Is;

// These settings are read from the configuration once, at construction.
TSZV4::TSZV4(TDataBox& box, bool xml) : TPFDoc(box, xml) {
  SetKind(RecType::IN41);
  checkStageExist_ = box.Cfg().CheckStageExist;
  specPackForInfo3_ = box.Cfg().SpecPackForSTG_INFO3;
  SetRoundSums(box.Cfg().RoundADV61Sums);
}

const TSzv4Person& TSZV4::Person() {
  // The data change only between runs; one read per person and year serves
  // the export order, the pack test and the records.
  TDbTable& p = SourceTable();
  const qint64 person = p.RecNo() == 0 ? 0 : p.GetInt("UNIQNUM");
  const int year = Box().ReportYear();
  if (person != cachedFor_ || p.RecNo() != cachedRow_ || year != cachedYear_) {
    // walking_ is true only inside BuildExportOrder; outside it, a kept copy is tried before the
    // full read.
    if (walking_) cached_ = Szv4::ReadInWalk(Box());
    else if (!ReadKept(cached_)) cached_ = Szv4::Read(Box());
    cachedFor_ = person;
    cachedRow_ = p.RecNo();
    cachedYear_ = year;
  }
  return cached_;
}

bool TSZV4::ReadKept(TSzv4Person& out) {
  const TExportOrder::TEntry& e = Order().Current();
  // A kept copy is used only when the order's current entry has one and points at the current
  // source row. Otherwise the function returns false without rescoping the child tables.
  if (e.kept < 0 || e.recNo == 0 || e.recNo != SourceTable().RecNo()) return false;
  QByteArray bytes;
  // When the copy cannot be fetched or unpacked, the child tables are rescoped before the caller
  // does a full read.
  if (kept_.Get(e.kept, bytes) && Szv4::Unpack(bytes, out)) return true;
  // The order's move left the child tables where they were: they are put
  // on the person before it is read the long way.
  Box().ScopeChildren();
  return false;
}

void TSZV4::BuildExportOrder(const std::function<bool()>& leaveOut) {
  // Copies from an earlier order are dropped. TWalkEnd clears walking_ both on return and when the
  // base throws, so later Person() calls leave walk mode.
  kept_.Clear();
  walking_ = true;
  struct TWalkEnd {
    bool& on;
    ~TWalkEnd() { on = false; }
  } end{walking_};
  TPFDoc::BuildExportOrder(leaveOut);
}

// Packs the current person's data into kept_ and returns the value that Put gives back.
qint64 TSZV4::KeepPerson() { return kept_.Put(Szv4::Pack(Person())); }

QChar TSZV4::CurrentClass() { return Person().Class(specPackForInfo3_); }

void TSZV4::RememberGroupKey() { TPFDoc::RememberGroupKey(); }

QString TSZV4::NextGroupKey() { return TPFDoc::NextGroupKey(); }

bool TSZV4::PackFull() { return TPFDoc::PackFull() || NextGroupKey() != PackGroupKey(); }

// The key and its width come from the person's data, shaped by the SpecPackForSTG_INFO3 setting.
int TSZV4::GroupKeyWidth() { return Person().GroupKeyWidth(); }

QString TSZV4::GroupKey() { return Person().GroupKey(specPackForInfo3_); }

// With CheckStageExist set, persons without work periods are left out; otherwise every person is
// included.
bool TSZV4::Include() { return !checkStageExist_ || !Person().periods.empty(); }

void TSZV4::ResetTypes() {
  // The pack totals and the sheet state are reset at each pack start.
  totIns_ = totAcc_ = totAdd_ = totPrevIns_ = totPrevAcc_ = 0;
  maxCoef_ = 0;
  shortForms_ = 0;
  formFirst_ = formLast_ = -1;
  const TSzv4Person& p = Person();
  const bool shortForm = Szv4::IsShortForm(p.Class(specPackForInfo3_));
  // A person whose class is a short form makes the pack ИН42.
  SetKind(shortForm ? RecType::IN42 : RecType::IN41);
  const QString info = p.infoEmpty ? QString() : Codes::InfoTypeText(int(p.infoType));
  const QString key = GroupKey();
  // An empty information type is written as ИСХД. For a short form, the last three characters of
  // the group key, trimmed, go as the last group code.
  SetGroupCodes(p.catCode, Codes::TariffText(int(p.dopCode)), info.isEmpty() ? QStringLiteral("ИСХД") : info,
                Codes::CorrTypeText(int(p.corrType)), shortForm ? key.right(3).trimmed() : QString());
}

std::vector<TRecord> TSZV4::MakeRecords() {
  const TDbTable& row = SourceTable();
  const TSzv4Person& p = Person();
  std::vector<TRecord> out;
  // A short-form pack writes one ИН42 record per person. It carries only the first work period's
  // bounds, no СТАЖ or ЛГОТ records and no previous sums.
  if (ShortFormPack()) {
    TRecord r(RecType::IN42);
    r.SetStr(In42::InsNum, Trimmed(row, "PFNUM"));
    PersonBlocks::PutNames(r, In42::Surname, row);
    DocValues::PutNumber(r, In42::Year, InfoYear());
    r.SetAddress(In42::Address, PersonBlocks::Address(row, QStringLiteral("F_")));
    r.SetReal(In42::SumInsurance, double(p.insurPart) / 100.0);
    r.SetReal(In42::SumFunded, double(p.accumPart) / 100.0);
    r.SetReal(In42::SumAddTariff, double(p.addTarif) / 100.0);
    if (!p.periods.empty()) {
      r.SetDate(In42::PeriodBegin, p.periods.front().begin);
      r.SetDate(In42::PeriodEnd, p.periods.front().end);
    }
    DocValues::PutNumber(r, In42::DisMonths, p.mWorkDis);
    DocValues::PutNumber(r, In42::DisDays, p.dWorkDis);
    DocValues::PutNumber(r, In42::LeaveMonths, p.mSalLes);
    DocValues::PutNumber(r, In42::LeaveDays, p.dSalLes);
    r.SetDate(In42::FillDate, DateMadePacked());
    out.push_back(std::move(r));
    return out;
  }
  TRecord r(RecType::IN41);
  r.SetStr(In41::InsNum, Trimmed(row, "PFNUM"));
  PersonBlocks::PutNames(r, In41::Surname, row);
  DocValues::PutNumber(r, In41::Year, InfoYear());
  r.SetAddress(In41::Address, PersonBlocks::Address(row, QStringLiteral("F_")));
  // The sums are kept in kopecks and written in rubles, so 123456 becomes 1234.56.
  r.SetReal(In41::SumInsurance, double(p.insurPart) / 100.0);
  r.SetReal(In41::SumFunded, double(p.accumPart) / 100.0);
  r.SetReal(In41::SumAddTariff, double(p.addTarif) / 100.0);
  DocValues::PutNumber(r, In41::DisMonths, p.mWorkDis);
  DocValues::PutNumber(r, In41::DisDays, p.dWorkDis);
  DocValues::PutNumber(r, In41::LeaveMonths, p.mSalLes);
  DocValues::PutNumber(r, In41::LeaveDays, p.dSalLes);
  r.SetDate(In41::FillDate, DateMadePacked());
  // The previous-period sums appear only in the full ИН41 record.
  r.SetReal(In41::PrevInsurance, double(p.prevIns) / 100.0);
  r.SetReal(In41::PrevFunded, double(p.prevAcc) / 100.0);
  out.push_back(std::move(r));
  int number = 0;
  for (const TSzv4Period& period : p.periods) {
    // Periods are numbered from 1 in the person's order, and each is followed by its ЛГОТ records.
    out.push_back(PeriodRecords::Stazh(++number, period.begin, period.end, period.cond));
    for (const TSzv4Conditions& c : period.privileged) out.push_back(PeriodRecords::Lgot(c));
  }
  return out;
}

void TSZV4::PutDocument() {
  const TSzv4Person& p = Person();
  totIns_ += p.insurPart;
  totAcc_ += p.accumPart;
  totAdd_ += p.addTarif;
  totPrevIns_ += p.prevIns;
  totPrevAcc_ += p.prevAcc;
  for (const TRecord& r : MakeRecords()) {
    Put(r.Type(), r);
    // The largest territorial coefficient over every СТАЖ in the pack. It starts at 0, so a pack
    // without СТАЖ records writes 0.
    if (r.Type() == RecType::STAZH) maxCoef_ = qMax(maxCoef_, r.Real(Stazh::TerrCoef));
  }
}

void TSZV4::EndPackRecords() {
  TRecord& pachk = PachkBuffer();
  pachk.SetReal(Pachk::SumInsurance, DocValues::SumValue(totIns_, RoundSums()));
  pachk.SetReal(Pachk::SumFunded, DocValues::SumValue(totAcc_, RoundSums()));
  pachk.SetReal(Pachk::SumAddTariff, DocValues::SumValue(totAdd_, RoundSums()));
  pachk.SetReal(Pachk::MaxTerrCoef, maxCoef_);
  // The text format zeroes the pack's year; XML keeps the value the buffer already holds.
  if (!IsXml()) pachk.SetInt(Pachk::Year, 0);
  Put(RecType::PACHK, pachk);
}

namespace {

// The actual address in one line, for reading on paper.
QString AddressLine(const TAddressBlock& a) {
  QStringList parts;
  // Example: index 123456, city Москва with type г, street Ленина with type ул, house 5, building
  // 0 and flat 7 give "123456, Москва г, Ленина ул, д. 5, кв. 7". An index of 0 or less and a
  // building of 0 are left out.
  if (a.index > 0) parts << QString::number(a.index);
  auto named = [&parts](const QString& name, const QString& type) {
    if (!name.isEmpty()) parts << (type.isEmpty() ? name : name + QLatin1Char(' ') + type);
  };
  named(a.region, a.regionType);
  named(a.district, a.districtType);
  named(a.city, a.cityType);
  named(a.settlement, a.settlementType);
  named(a.street, a.streetType);
  if (!a.house.isEmpty()) parts << QStringLiteral("д. ") + a.house;
  if (!a.building.isEmpty() && a.building != QLatin1String("0")) parts << QStringLiteral("корп. ") + a.building;
  if (!a.flat.isEmpty()) parts << QStringLiteral("кв. ") + a.flat;
  return parts.join(QStringLiteral(", "));
}

}  // namespace

bool TSZV4::FormValue(const QString& name, QVariant& value) {
  // A short form's document is its sheet: the sheets are numbered in the
  // pack as the inventory counts them, however often the template asks.
  // Its rows number the persons as the pack file numbers their records.
  if (Is(name, "F_DOCNO") && ShortFormPack()) {
    value = shortForms_;
    return true;
  }
  if (TPFDoc::FormValue(name, value)) return true;
  const TSzv4Person& p = Person();
  const QString corr = CorrType().trimmed();
  const QString mark = QStringLiteral("X");
  // Exactly one of ISXD, KORR and OTMN is marked X when the correction type is empty, КОРР or
  // ОТМН; any other type marks none.
  if (Is(name, "ISXD")) value = corr.isEmpty() ? mark : QString();
  else if (Is(name, "KORR")) value = corr == QStringLiteral("КОРР") ? mark : QString();
  else if (Is(name, "OTMN")) value = corr == QStringLiteral("ОТМН") ? mark : QString();
  else if (Is(name, "CATCODE")) value = Category();
  else if (Is(name, "DOPCODE")) value = AddTariff();
  else if (Is(name, "TERRCOND")) value = TerrCond();
  else if (Is(name, "PFNUM") || Is(name, "FAM") || Is(name, "NAME1") || Is(name, "NAME2"))
    value = Trimmed(SourceTable(), name.toUpper());
  else if (Is(name, "ADDRESS")) value = AddressLine(PersonBlocks::Address(SourceTable(), QStringLiteral("F_")));
  else if (Is(name, "INSURPART")) value = DocValues::MoneyText(p.insurPart);
  else if (Is(name, "ACCUMPART")) value = DocValues::MoneyText(p.accumPart);
  else if (Is(name, "ADDTARIF")) value = DocValues::MoneyText(p.addTarif);
  else if (Is(name, "PREVINS")) value = DocValues::MoneyText(p.prevIns);
  else if (Is(name, "PREVACC")) value = DocValues::MoneyText(p.prevAcc);
  else if (Is(name, "M_WORKDIS")) value = FormTexts::Number(p.mWorkDis);
  else if (Is(name, "D_WORKDIS")) value = FormTexts::Number(p.dWorkDis);
  else if (Is(name, "M_SAL_LES")) value = FormTexts::Number(p.mSalLes);
  else if (Is(name, "D_SAL_LES")) value = FormTexts::Number(p.dSalLes);
  else return false;
  return true;
}

std::vector<TFormRow> TSZV4::FormRows(const QString& dataSet) {
  // Persons asks for the short-form sheet's rows and Stage for the period rows; any other data set
  // goes to the base class.
  if (Is(dataSet, "Persons")) return ShortFormRows();
  if (!Is(dataSet, "Stage")) return TPFDoc::FormRows(dataSet);
  // Each period, then its privileged lines as rows of their own.
  std::vector<TFormRow> rows;
  int number = 0;
  for (const TSzv4Period& period : Person().periods)
    FormTexts::AddPeriodRows(rows, ++number, period, period.begin, period.end);
  return rows;
}

QString TSZV4::FormFileName(int index) const {
  if (index == 1) return QStringLiteral("SZV41.frf");
  if (index == 2) return QStringLiteral("SZV42.frf");
  return {};
}

bool TSZV4::InventoryValue(const QString& name, QVariant& value) {
  const bool known = TPFDoc::InventoryValue(name, value);
  auto sum = [this](qint64 kopecks) { return DocValues::SumValue(kopecks, RoundSums()); };
  // In a short-form pack the document amount counts sheets; the people amount always counts
  // documents.
  if (Is(name, "SZV4_DocAmount")) value = ShortFormPack() ? shortForms_ : DocsInPack();
  else if (Is(name, "SZV4_PeopleAmount")) value = DocsInPack();
  else if (Is(name, "CalcYear")) value = CalcYear();
  else if (Is(name, "InsurePartSum")) value = sum(totIns_);
  else if (Is(name, "AccumPartSum")) value = sum(totAcc_);
  else if (Is(name, "AddTarifSum")) value = sum(totAdd_);
  else if (Is(name, "DopCode")) value = AddTariff();
  else if (Is(name, "CatCode")) value = Category();
  else if (Is(name, "TerrCond")) value = TerrCond();
  else return known;
  return true;
}

bool TSZV4::FormContinues() const {
  const int pos = const_cast<TSZV4*>(this)->Order().Position();
  // True only for order positions after the sheet's first person, up to its last. With formFirst_
  // 10 and formLast_ 13, positions 11 to 13 give true, while 10 and 14 give false.
  return ShortFormPack() && formFirst_ >= 0 && pos > formFirst_ && pos <= formLast_;
}

void TSZV4::DropForm() {
  // Only a prepared short-form sheet is taken back. The count drops by one and the range is
  // cleared, so FormContinues then returns false.
  if (FormIndex() != 2 || formFirst_ < 0) return;
  --shortForms_;
  formFirst_ = formLast_ = -1;
}

void TSZV4::BeforeForm() {
  // The previous sheet's persons and rows are cleared; ShortFormRows reads the rows again only
  // when they are asked for.
  formPersons_.clear();
  formRows_.clear();
  formRowsReady_ = false;
  TExportOrder& order = Order();
  const int pos = order.Position();
  if (!Szv4::IsShortForm(CurrentClass())) {
    // A full form holds one person per sheet and keeps no range.
    SetFormIndex(1);
    formFirst_ = formLast_ = -1;
    formPersons_.push_back(SourceTable().RecNo());
    return;
  }
  SetFormIndex(2);
  // The sheet takes the following persons of the same group while they
  // still fit into the pack.
  const int room = qMin(kShortFormPersons, DocLimit() - PersonPosition());
  // The group is the order key without its trailing sort part, so persons are matched by group key
  // alone.
  const QByteArray group = order.Current().key.left(order.Current().key.size() - SortKeyWidth());
  int last = pos;
  // An entry with recNo 0 falls back to the current source row.
  formPersons_.push_back(order.Current().recNo ? order.Current().recNo : SourceTable().RecNo());
  while (last + 1 < order.Count() && last + 1 - pos < room) {
    const TExportOrder::TEntry& next = order.At(last + 1);
    if (next.key.left(next.key.size() - SortKeyWidth()) != group) break;
    ++last;
    formPersons_.push_back(next.recNo);
  }
  formFirst_ = pos;
  formLast_ = last;
  // The sheet numbers its persons on from the documents already in the pack, plus one.
  formNumber_ = DocsInPack() + 1;
  ++shortForms_;
}

// The sheet's rows, read person by person when the form asks for them
// (never when no form is prepared); the current person is put back.
const std::vector<TFormRow>& TSZV4::ShortFormRows() {
  // The rows are built once per sheet; BeforeForm clears the flag.
  if (formRowsReady_) return formRows_;
  formRowsReady_ = true;
  formRows_.clear();
  TDbTable& src = SourceTable();
  TExportOrder& order = Order();
  const int pos = order.Position();
  const Dbf::TPosition at = src.SavePosition();
  int number = formNumber_;
  for (size_t i = 0; i < formPersons_.size(); ++i) {
    const int orderPos = formFirst_ + int(i);
    // When the order entry at the expected position still holds the person, moving the order lets
    // the kept copy be read. Otherwise the table jumps straight to the row and the child tables
    // are rescoped. A person who cannot be reached is skipped and takes no number.
    if (formFirst_ >= 0 && order.At(orderPos).recNo == formPersons_[i]) {
      order.SetPosition(orderPos);
      if (!GoToCurrent()) continue;
    } else {
      if (!src.GoTo(formPersons_[i])) continue;
      Box().ScopeChildren();
    }
    const TSzv4Person& p = Person();
    TFormRow r{{"pfnum", Trimmed(src, "PFNUM")},
               {"fam", Trimmed(src, "FAM")},
               {"name1", Trimmed(src, "NAME1")},
               {"name2", Trimmed(src, "NAME2")},
               {"insurpart", DocValues::MoneyText(p.insurPart)},
               {"accumpart", DocValues::MoneyText(p.accumPart)},
               {"addtarif", DocValues::MoneyText(p.addTarif)},
               {"f_manno", QString::number(number++)}};
    if (!p.periods.empty()) {
      r.insert("per_begin", FormTexts::Date(p.periods.front().begin));
      r.insert("per_end", FormTexts::Date(p.periods.front().end));
    }
    formRows_.push_back(std::move(r));
  }
  // Puts back the order and the table, then rescopes the child tables unless the current entry
  // matches the row and has a kept copy, which ReadKept would use instead of the children.
  order.SetPosition(pos);
  src.RestorePosition(at);
  if (order.Current().recNo != src.RecNo() || order.Current().kept < 0) Box().ScopeChildren();
  return formRows_;
}
