/*
 * Builds the SZV-K for the current row of the source table. Person reads the row's employers, each
 * employer's periods and each period's privileged lines, plus the stage totals, and caches the
 * result by UNIQNUM and record number. MakeRecords turns that into the nested records, and
 * FormValue and FormRows serve the printed form from the same data. The group key is the
 * correction digit followed by a code flag. PackFull closes a pack as soon as the next person's
 * key differs from the pack's.
 */
#include "documents/szvk.h"

#include "codes/type_codes.h"
#include "documents/doc_values.h"
#include "documents/form_texts.h"
#include "documents/period_records.h"
#include "documents/person_blocks.h"
#include "dues/stage_store.h"
#include "stage/date_str.h"
#include "storage/data_box.h"

using DocValues::Trimmed;
using FormTexts::Is;

namespace {

// Only special, long-service and territorial codes count, after trimming; position code and stage
// basis do not.
bool Coded(const TStageRow& r) {
  return !r.specCond.trimmed().isEmpty() || !r.wrkRsn.trimmed().isEmpty() || !r.terCond.trimmed().isEmpty();
}

// Example: 125 is shown through FormTexts::Real as 1.25.
QString HundredthsText(int v) { return FormTexts::Real(v / 100.0); }

QString PeriodText(StageCalc::TPackedPeriod p) {
  return QStringLiteral("%1 л. %2 мес. %3 дн.").arg(StageCalc::Years(p)).arg(StageCalc::Months(p)).arg(StageCalc::Days(p));
}

// One line per total, joined as the form's multi-line boxes want them.
QString Column(const std::vector<TStageCodeTotal>& list, const std::function<QString(const TStageCodeTotal&)>& f) {
  // Multi-line boxes take one line per total, joined with "\r\n".
  QStringList lines;
  for (const TStageCodeTotal& c : list) lines << f(c);
  return lines.join(QStringLiteral("\r\n"));
}

// Puts a cursor on tag UniqLev1 restricted to a parent key.
void ScopeToParent(TDbTable& t, qint64 parent) {
  // The tag is set only when another is active, then the scope limits rows to the parent key.
  if (t.Tag().compare(QLatin1String("UniqLev1"), Qt::CaseInsensitive) != 0) t.SetTag(QStringLiteral("UniqLev1"));
  t.SetScope(QVariant(parent));
}

bool AtRow(const TDbTable& t) { return t.RecNo() != 0 && !t.Eof(); }

}  // namespace

// Stops at the first coded main row or line, in activity and period order.
bool TSzvkPerson::HasCodes() const {
  for (const TSzvkActivity& a : activities)
    for (const TSzvkPeriod& p : a.periods) {
      if (Coded(p.main)) return true;
      for (const TStageRow& l : p.lines)
        if (Coded(l)) return true;
    }
  return false;
}

TSZVK::TSZVK(TDataBox& box, bool xml) : TPFDoc(box, xml) { SetKind(RecType::KONV); }

// The cache holds only while both the key and the record number match. A table with no row uses
// key 0.
const TSzvkPerson& TSZVK::Person() {
  TDbTable& person = SourceTable();
  const qint64 key = person.RecNo() == 0 ? 0 : person.GetInt("UNIQNUM");
  if (key == cachedFor_ && person.RecNo() == cachedRow_) return cached_;
  TSzvkPerson s;
  s.corrDigit = int(person.GetInt("SZVKCTYPE"));
  TDbTable& org = Box().Get(QStringLiteral("Dbf_ConvOrg"));
  TDbTable& stg = Box().Get(QStringLiteral("Dbf_ConvStage"));
  TDbTable& priv = Box().Get(QStringLiteral("Dbf_ConvPrivStg"));
  // The activities first: moving the employer cursor moves its children.
  std::vector<qint64> orgKeys;
  // Employer keys are gathered first. The child tables are then scoped explicitly per key rather
  // than by moving this cursor.
  for (org.First(); AtRow(org); org.Next()) {
    TSzvkActivity a;
    a.organ = Trimmed(org, "ORGAN");
    a.actCode = Trimmed(org, "ACTCODE");
    s.activities.push_back(std::move(a));
    orgKeys.push_back(org.GetInt("UNIQNUM"));
  }
  // Index i pairs each key with the activity pushed in the same pass.
  for (size_t i = 0; i < orgKeys.size(); ++i) {
    ScopeToParent(stg, orgKeys[i]);
    std::vector<TSzvkPeriod>& periods = s.activities[i].periods;
    for (stg.First(); AtRow(stg); stg.Next()) periods.push_back({StageStore::ReadRow(stg), {}});
    for (TSzvkPeriod& p : periods) {
      // Each period's lines are scoped by the period's own uniqNum read into main.
      ScopeToParent(priv, p.main.uniqNum);
      for (priv.First(); AtRow(priv); priv.Next()) p.lines.push_back(StageStore::ReadRow(priv));
    }
  }
  // Back on the first employer, whose move puts the children back in step.
  org.First();
  if (AtRow(org)) stg.First();
  s.totals = StageStore::Totals(Box(), key, Box().ReportYear(), 6);
  cached_ = std::move(s);
  cachedFor_ = key;
  cachedRow_ = person.RecNo();
  return cached_;
}

// Example: correction digit 1 and a coded period give "11", matching GroupKeyWidth 2.
QString TSZVK::GroupKey() {
  const TSzvkPerson& p = Person();
  return QString::number(p.corrDigit) + (p.HasCodes() ? QLatin1Char('1') : QLatin1Char('0'));
}

// A pack also ends when the next person's group differs from the pack's.
bool TSZVK::PackFull() { return TPFDoc::PackFull() || NextGroupKey() != PackGroupKey(); }

void TSZVK::ResetTypes() {
  TPFDoc::ResetTypes();
  // Takes the pack's key, or the current person's when the pack has none yet; only its first
  // character is used. A digit of 0 marks the pack "ИСХД".
  const QString key = PackGroupKey().isEmpty() ? GroupKey() : PackGroupKey();
  const int digit = key.isEmpty() ? 0 : key.at(0).digitValue();
  SetGroupCodes({}, {}, digit == 0 ? QStringLiteral("ИСХД") : QString(), Codes::CorrTypeText(digit), {});
}

// Record order: КОНВ first, then each ДЕЯТ followed by its ПСТЖ, each ПСТЖ by its ПЛГТ, then the
// ТЕРР, ОСОБ and ВЫСЛ totals. Activities are numbered across the person, periods within an
// activity, and lines within a period.
std::vector<TRecord> TSZVK::MakeRecords() {
  const TDbTable& row = SourceTable();
  const TSzvkPerson& p = Person();
  std::vector<TRecord> out;
  TRecord k(RecType::KONV);
  const QString corr = Codes::CorrTypeText(p.corrDigit);
  // An empty correction text means the original information, "ИСХД".
  k.SetStr(Konv::InfoType, corr.isEmpty() ? QStringLiteral("ИСХД") : corr);
  k.SetStr(Konv::InsNum, Trimmed(row, "PFNUM"));
  PersonBlocks::PutNames(k, Konv::Surname, row);
  k.SetStr(Konv::BirthKind, Codes::ConditionText(int(row.GetInt("TBIRTHDAY"))));
  k.SetDate(Konv::BirthDate, DocValues::PackedDate(row, "BIRTHDAY"));
  DocValues::PutNumber(k, Konv::BirthDay, row.GetInt("DAYBIRTH"));
  DocValues::PutNumber(k, Konv::BirthMonth, row.GetInt("MONBIRTH"));
  DocValues::PutNumber(k, Konv::BirthYear, row.GetInt("YEARBIRTH"));
  k.SetStr(Konv::LiveCond, Trimmed(row, "LIVECOND"));
  k.SetReal(Konv::DistrictCoef, row.GetNumber("DISTRKOEF"));
  DocValues::PutNumber(k, Konv::TotalYears, StageCalc::Years(p.totals.total));
  DocValues::PutNumber(k, Konv::TotalMonths, StageCalc::Months(p.totals.total));
  DocValues::PutNumber(k, Konv::TotalDays, StageCalc::Days(p.totals.total));
  k.SetDate(Konv::FillDate, DateMadePacked());
  out.push_back(std::move(k));

  int activity = 0;
  for (const TSzvkActivity& a : p.activities) {
    TRecord d(RecType::DEYAT);
    DocValues::PutNumber(d, Deyat::Number, ++activity);
    d.SetStr(Deyat::OrgName, a.organ);
    d.SetStr(Deyat::ActCode, a.actCode);
    out.push_back(std::move(d));
    int period = 0;
    for (const TSzvkPeriod& s : a.periods) {
      out.push_back(PeriodRecords::Pstzh(++period, s.main));
      int line = 0;
      for (const TStageRow& l : s.lines) out.push_back(PeriodRecords::Plgt(++line, l));
    }
  }
  // Each total list is numbered from 1 on its own.
  auto totals = [&out](int type, const std::vector<TStageCodeTotal>& list) {
    int number = 0;
    for (const TStageCodeTotal& c : list) {
      TRecord t(type);
      DocValues::PutNumber(t, CondTotal::Number, ++number);
      t.SetStr(CondTotal::Code, c.code.trimmed());
      DocValues::PutNumber(t, CondTotal::Years, StageCalc::Years(c.total));
      DocValues::PutNumber(t, CondTotal::Months, StageCalc::Months(c.total));
      DocValues::PutNumber(t, CondTotal::Days, StageCalc::Days(c.total));
      out.push_back(std::move(t));
    }
  };
  totals(RecType::TERR, p.totals.ter);
  totals(RecType::OSOB, p.totals.spec);
  totals(RecType::VYSL, p.totals.wrk);
  return out;
}

void TSZVK::PutDocument() {
  for (const TRecord& r : MakeRecords()) Put(r.Type(), r);
}

// XML packs are left alone. In other packs a filled correction type clears the information type,
// and the year is zeroed while the calculation year comes from the options.
void TSZVK::EndPackRecords() {
  if (IsXml()) return;
  TRecord& pachk = PachkBuffer();
  if (!pachk.Str(Pachk::CorrType).trimmed().isEmpty()) pachk.SetStr(Pachk::InfoType, QString());
  pachk.SetInt(Pachk::Year, 0);
  DocValues::PutNumber(pachk, Pachk::CalcYear, Options().year);
  Put(RecType::PACHK, pachk);
}

// Inherited names win. Then names made of a prefix plus one letter are served. Example: "TUStageY"
// gives the territorial totals' years, one per line.
bool TSZVK::FormValue(const QString& name, QVariant& value) {
  if (TPFDoc::FormValue(name, value)) return true;
  const TSzvkPerson& p = Person();
  const TStageTotals& t = p.totals;
  const QString corr = Codes::CorrTypeText(p.corrDigit);
  const QString mark = QStringLiteral("X");
  using F = std::function<QString(const TStageCodeTotal&)>;
  const F code = [](const TStageCodeTotal& c) { return c.code.trimmed(); };
  const F years = [](const TStageCodeTotal& c) { return QString::number(StageCalc::Years(c.total)); };
  const F months = [](const TStageCodeTotal& c) { return QString::number(StageCalc::Months(c.total)); };
  const F days = [](const TStageCodeTotal& c) { return QString::number(StageCalc::Days(c.total)); };
  struct {
    const char* prefix;
    const std::vector<TStageCodeTotal>* list;
  } const lists[] = {{"TUStage", &t.ter}, {"OUStage", &t.spec}, {"VLStage", &t.wrk}};
  for (const auto& l : lists) {
    const QString pre = QLatin1String(l.prefix);
    // The size check keeps the bare prefix and longer names from matching.
    if (!name.startsWith(pre, Qt::CaseInsensitive) || name.size() != pre.size() + 1) continue;
    switch (name.back().toUpper().unicode()) {
      case 'N': value = Column(*l.list, code); return true;
      case 'Y': value = Column(*l.list, years); return true;
      case 'M': value = Column(*l.list, months); return true;
      case 'D': value = Column(*l.list, days); return true;
      // An unknown letter after a known prefix returns false without trying the other names.
      default: return false;
    }
  }
  const TDbTable& row = SourceTable();
  if (Is(name, "TotalStage")) value = PeriodText(t.total);
  else if (Is(name, "ISXD")) value = corr.isEmpty() ? mark : QString();
  else if (Is(name, "KORR")) value = p.corrDigit == 1 ? mark : QString();
  else if (Is(name, "OTMN")) value = p.corrDigit == 2 ? mark : QString();
  else if (Is(name, "PFNUM") || Is(name, "FAM") || Is(name, "NAME1") || Is(name, "NAME2") || Is(name, "LIVECOND"))
    value = Trimmed(row, name.toUpper());
  else if (Is(name, "BIRTHDAY")) value = DocValues::FormText(row, QStringLiteral("BIRTHDAY"));
  else if (Is(name, "DISTRKOEF")) {
    value = FormTexts::Real(row.GetNumber("DISTRKOEF"));
  } else return false;
  return true;
}

// Each period row is followed by its line rows. Only period rows carry the number, employer and
// dates, and the number runs across all activities, unlike in MakeRecords.
std::vector<TFormRow> TSZVK::FormRows(const QString& dataSet) {
  if (!Is(dataSet, "Periods")) return TPFDoc::FormRows(dataSet);
  std::vector<TFormRow> rows;
  int number = 0;  // the periods are numbered, their further lines are not
  auto add = [&rows, &number](const TSzvkActivity& a, const TStageRow& r, bool main) {
    TFormRow f{{"spec_cond", r.specCond.trimmed()}, {"poscode", r.posCode.trimmed()},
               {"stg_rsn", r.stgRsn.trimmed()},     {"wrk_rsn", r.wrkRsn.trimmed()},
               {"ter_cond", r.terCond.trimmed()},   {"regkoef", HundredthsText(r.regKoef)},
               {"craft", r.craft.trimmed()}};
    if (main) {
      f.insert("per_no", QString::number(++number));
      f.insert("organ", a.organ);
      f.insert("actcode", a.actCode);
      f.insert("per_begin", FormTexts::Date(r.perBegin));
      f.insert("per_end", FormTexts::Date(r.perEnd));
    }
    rows.push_back(std::move(f));
  };
  for (const TSzvkActivity& a : Person().activities)
    for (const TSzvkPeriod& p : a.periods) {
      add(a, p.main, true);
      for (const TStageRow& l : p.lines) add(a, l, false);
    }
  return rows;
}

bool TSZVK::InventoryValue(const QString& name, QVariant& value) {
  // The inherited lookup always runs first; SZVK_DocAmount then overrides its result with the
  // pack's document count.
  const bool known = TPFDoc::InventoryValue(name, value);
  if (Is(name, "SZVK_DocAmount")) {
    value = DocsInPack();
    return true;
  }
  return known;
}
