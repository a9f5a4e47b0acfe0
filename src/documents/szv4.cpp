#include "documents/szv4.h"

#include "codes/type_codes.h"
#include "documents/doc_values.h"
#include "documents/person_blocks.h"
#include "platform/text.h"
#include "stage/date_str.h"
#include "storage/data_box.h"

using DocValues::Trimmed;

namespace {

bool Is(const QString& name, const char* expected) {
  return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

void PutConditions(TRecord& r, int first, const TSzv4Conditions& c) {
  // СТАЖ and ЛГОТ lay the conditions out alike from SpecCond on.
  auto at = [first](int field) { return first + (field - Lgot::SpecCond); };
  r.SetStr(at(Lgot::SpecCond), c.specCond);
  r.SetStr(at(Lgot::PosCode), Text::Upper(c.posCode));
  r.SetStr(at(Lgot::StgReason), c.stgRsn);
  DocValues::PutNumber(r, at(Lgot::StgYears), c.stgInfo1);
  DocValues::PutNumber(r, at(Lgot::StgMonths), c.stgInfo2);
  r.SetStr(at(Lgot::StgDays), c.stgInfo3);
  r.SetStr(at(Lgot::WrkReason), c.wrkRsn);
  DocValues::PutNumber(r, at(Lgot::WrkMonths), c.wrkInfo1);
  DocValues::PutNumber(r, at(Lgot::WrkDays), c.wrkInfo2);
  r.SetReal(at(Lgot::WrkShare), c.wrkInfo3);
  r.SetStr(at(Lgot::TerrCond), c.terCond);
  r.SetReal(at(Lgot::TerrCoef), c.regKoef);
}

}  // namespace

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
    cached_ = Szv4::Read(Box());
    cachedFor_ = person;
    cachedRow_ = p.RecNo();
    cachedYear_ = year;
  }
  return cached_;
}

QChar TSZV4::CurrentClass() { return Person().Class(specPackForInfo3_); }

void TSZV4::RememberGroupKey() { TPFDoc::RememberGroupKey(); }

QString TSZV4::NextGroupKey() { return TPFDoc::NextGroupKey(); }

bool TSZV4::PackFull() { return TPFDoc::PackFull() || NextGroupKey() != PackGroupKey(); }

int TSZV4::GroupKeyWidth() { return Person().GroupKeyWidth(); }

QString TSZV4::GroupKey() { return Person().GroupKey(specPackForInfo3_); }

bool TSZV4::Include() { return !checkStageExist_ || !Person().periods.empty(); }

void TSZV4::ResetTypes() {
  totIns_ = totAcc_ = totAdd_ = totPrevIns_ = totPrevAcc_ = 0;
  maxCoef_ = 0;
  shortForms_ = 0;
  formFirst_ = formLast_ = -1;
  const TSzv4Person& p = Person();
  const bool shortForm = Szv4::IsShortForm(p.Class(specPackForInfo3_));
  SetKind(shortForm ? RecType::IN42 : RecType::IN41);
  const QString info = p.infoEmpty ? QString() : Codes::InfoTypeText(int(p.infoType));
  const QString key = GroupKey();
  SetGroupCodes(p.catCode, Codes::TariffText(int(p.dopCode)), info.isEmpty() ? QStringLiteral("ИСХД") : info,
                Codes::CorrTypeText(int(p.corrType)), shortForm ? key.right(3).trimmed() : QString());
}

std::vector<TRecord> TSZV4::MakeRecords() {
  const TDbTable& row = SourceTable();
  const TSzv4Person& p = Person();
  std::vector<TRecord> out;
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
  r.SetReal(In41::SumInsurance, double(p.insurPart) / 100.0);
  r.SetReal(In41::SumFunded, double(p.accumPart) / 100.0);
  r.SetReal(In41::SumAddTariff, double(p.addTarif) / 100.0);
  DocValues::PutNumber(r, In41::DisMonths, p.mWorkDis);
  DocValues::PutNumber(r, In41::DisDays, p.dWorkDis);
  DocValues::PutNumber(r, In41::LeaveMonths, p.mSalLes);
  DocValues::PutNumber(r, In41::LeaveDays, p.dSalLes);
  r.SetDate(In41::FillDate, DateMadePacked());
  r.SetReal(In41::PrevInsurance, double(p.prevIns) / 100.0);
  r.SetReal(In41::PrevFunded, double(p.prevAcc) / 100.0);
  out.push_back(std::move(r));
  int number = 0;
  for (const TSzv4Period& period : p.periods) {
    TRecord s(RecType::STAZH);
    DocValues::PutNumber(s, Stazh::Number, ++number);
    s.SetDate(Stazh::Begin, period.begin);
    s.SetDate(Stazh::End, period.end);
    PutConditions(s, Stazh::SpecCond, period.cond);
    out.push_back(std::move(s));
    for (const TSzv4Conditions& c : period.privileged) {
      TRecord l(RecType::LGOT);
      PutConditions(l, Lgot::SpecCond, c);
      out.push_back(std::move(l));
    }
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
    if (r.Type() == RecType::STAZH) maxCoef_ = qMax(maxCoef_, r.Real(Stazh::TerrCoef));
  }
}

void TSZV4::EndPackRecords() {
  TRecord& pachk = PachkBuffer();
  pachk.SetReal(Pachk::SumInsurance, DocValues::SumValue(totIns_, RoundSums()));
  pachk.SetReal(Pachk::SumFunded, DocValues::SumValue(totAcc_, RoundSums()));
  pachk.SetReal(Pachk::SumAddTariff, DocValues::SumValue(totAdd_, RoundSums()));
  pachk.SetReal(Pachk::MaxTerrCoef, maxCoef_);
  if (!IsXml()) pachk.SetInt(Pachk::Year, 0);
  Put(RecType::PACHK, pachk);
}

namespace {

// The actual address in one line, for reading on paper.
QString AddressLine(const TAddressBlock& a) {
  QStringList parts;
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

QString DateText(qint32 packed) {
  const QDate d = DateStr::PackedToDate(packed).value_or(QDate());
  return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

QString NumberText(qint64 v) { return v == 0 ? QString() : QString::number(v); }
QString RealText(double v) { return v == 0 ? QString() : QString::number(v, 'f', 2); }

TFormRow ConditionRow(const TSzv4Conditions& c) {
  return {{"ter_cond", c.terCond},
          {"regkoef", RealText(c.regKoef)},
          {"spec_cond", c.specCond},
          {"poscode", Text::Upper(c.posCode)},
          {"stg_rsn", c.stgRsn},
          {"stg_info1", NumberText(c.stgInfo1)},
          {"stg_info2", NumberText(c.stgInfo2)},
          {"stg_info3", c.stgInfo3},
          {"wrk_rsn", c.wrkRsn},
          {"wrk_info1", NumberText(c.wrkInfo1)},
          {"wrk_info2", NumberText(c.wrkInfo2)},
          {"wrk_info3", RealText(c.wrkInfo3)}};
}

}  // namespace

bool TSZV4::FormValue(const QString& name, QVariant& value) {
  // A short form numbers its sheets, not its persons, however often the
  // template asks.
  if (Is(name, "F_DOCNO") && ShortFormPack()) {
    value = shortForms_;
    return true;
  }
  if (TPFDoc::FormValue(name, value)) return true;
  const TSzv4Person& p = Person();
  const QString corr = CorrType();
  const QString mark = QStringLiteral("X");
  if (Is(name, "ISXD")) value = corr.isEmpty() ? mark : QString();
  else if (Is(name, "KORR")) value = corr == QLatin1String("КОРР") ? mark : QString();
  else if (Is(name, "OTMN")) value = corr == QLatin1String("ОТМН") ? mark : QString();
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
  else if (Is(name, "M_WORKDIS")) value = NumberText(p.mWorkDis);
  else if (Is(name, "D_WORKDIS")) value = NumberText(p.dWorkDis);
  else if (Is(name, "M_SAL_LES")) value = NumberText(p.mSalLes);
  else if (Is(name, "D_SAL_LES")) value = NumberText(p.dSalLes);
  else return false;
  return true;
}

std::vector<TFormRow> TSZV4::FormRows(const QString& dataSet) {
  if (Is(dataSet, "Persons")) return formRows_;
  if (!Is(dataSet, "Stage")) return TPFDoc::FormRows(dataSet);
  // Each period, then its privileged lines as rows of their own.
  std::vector<TFormRow> rows;
  for (const TSzv4Period& period : Person().periods) {
    TFormRow r = ConditionRow(period.cond);
    r.insert("per_begin", DateText(period.begin));
    r.insert("per_end", DateText(period.end));
    rows.push_back(std::move(r));
    for (const TSzv4Conditions& c : period.privileged) rows.push_back(ConditionRow(c));
  }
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
  return ShortFormPack() && formFirst_ >= 0 && pos > formFirst_ && pos <= formLast_;
}

void TSZV4::DropForm() {
  if (FormIndex() != 2 || formFirst_ < 0) return;
  --shortForms_;
  formFirst_ = formLast_ = -1;
}

void TSZV4::BeforeForm() {
  formPersons_.clear();
  TExportOrder& order = Order();
  const int pos = order.Position();
  formRows_.clear();
  if (!Szv4::IsShortForm(CurrentClass())) {
    SetFormIndex(1);
    formFirst_ = formLast_ = -1;
    formPersons_.push_back(SourceTable().RecNo());
    return;
  }
  SetFormIndex(2);
  // The sheet takes the following persons of the same group while they
  // still fit into the pack.
  const int room = qMin(kShortFormPersons, DocLimit() - PersonPosition());
  const QByteArray group = order.Current().key.left(order.Current().key.size() - SortKeyWidth());
  int last = pos;
  formPersons_.push_back(order.Current().recNo ? order.Current().recNo : SourceTable().RecNo());
  while (last + 1 < order.Count() && last + 1 - pos < room) {
    const TExportOrder::TEntry& next = order.At(last + 1);
    if (next.key.left(next.key.size() - SortKeyWidth()) != group) break;
    ++last;
    formPersons_.push_back(next.recNo);
  }
  formFirst_ = pos;
  formLast_ = last;
  ++shortForms_;
  printPos_ = SourceTable().SavePosition();
  // The sheet's rows, read person by person; the current person is put back.
  formRows_.clear();
  int number = DocsInPack() + 1;
  for (quint32 recNo : formPersons_) {
    if (!SourceTable().GoTo(recNo)) continue;
    Box().ScopeChildren();
    const TSzv4Person& p = Person();
    TFormRow r{{"pfnum", Trimmed(SourceTable(), "PFNUM")},
               {"fam", Trimmed(SourceTable(), "FAM")},
               {"name1", Trimmed(SourceTable(), "NAME1")},
               {"name2", Trimmed(SourceTable(), "NAME2")},
               {"insurpart", DocValues::MoneyText(p.insurPart)},
               {"accumpart", DocValues::MoneyText(p.accumPart)},
               {"addtarif", DocValues::MoneyText(p.addTarif)},
               {"f_docno", QString::number(number++)}};
    if (!p.periods.empty()) {
      r.insert("per_begin", DateText(p.periods.front().begin));
      r.insert("per_end", DateText(p.periods.front().end));
    }
    formRows_.push_back(std::move(r));
  }
  SourceTable().RestorePosition(printPos_);
  Box().ScopeChildren();
}

void TSZV4::AfterForm() {
  if (FormIndex() == 2 && printPos_.recNo != 0) SourceTable().RestorePosition(printPos_);
}
