/*
 * Builds the ADV-11 statement: one ВУПЛ record from the current OrgDue row, and for each of three
 * groups (starting debt, payments, ending debt) one line per year from the OrgUnDue rows of that
 * DUETYPE. The printed form's group totals and data sets read the same group rows through
 * GroupRows, so the form and the record sum alike. Every money value passes through Rounded, which
 * follows round11_. Totals are summed in kopecks first and rounded once.
 */
#include "documents/adv11.h"

#include "codes/clock.h"
#include "codes/display_forms.h"
#include "documents/doc_values.h"
#include "documents/form_texts.h"
#include "dues/money.h"
#include "dues/statement.h"
#include "storage/data_box.h"

using FormTexts::Is;

namespace {

qint64 Sum(const Dbf::TDbfTable& t, const char* field) { return Money::ParseOr0(t.GetString(field)); }

// Ties a DUETYPE of OrgUnDue to its line record type, the form's data-set name and the first of
// three consecutive ВУПЛ total fields. MakeDocument writes them as totalField, +1 and +2.
struct TGroup {
  const char* dueType;
  int recType;
  const char* dataSet;
  int totalField;  // insurance part of the group's totals in ВУПЛ
};

// MakeDocument pairs this order with countFields by index, so ЗНЧЛ, УПЛЧ, ЗКНЦ must stay in step
// with ZnchlCount, UplchCount, ZkncCount.
const TGroup kGroups[] = {
    {"ЗНЧЛ", RecType::ZNCHL, "DebtStart", Vupl::DebtStartInsurance},
    {"УПЛЧ", RecType::UPLCH, "Payments", Vupl::PaidInsurance},
    {"ЗКНЦ", RecType::ZKNC, "DebtEnd", Vupl::DebtEndInsurance},
};

}  // namespace

// The rounding flag starts from the settings, replacing the member's default. The source becomes
// DBF_OrgDue only when the box has that table.
TADV11::TADV11(TDataBox& box, bool xml) : TPFDoc(box, xml) {
  SetKind(RecType::VUPL);
  ChangeOptions([](TDocOptions& o) {
    o.sortOrder = kSortNone;
    o.listPosition = kListNone;
  });
  round11_ = box.Cfg().RoundADV11Sums;
  if (TDbTable* due = box.Table(QStringLiteral("DBF_OrgDue"))) SetSourceTable(due);
}

QDate TADV11::StatementDate() {
  // A date set from the statement window wins. Otherwise the row's DATEFILL is used, or an invalid
  // date when the source stands before its first row or at its end.
  if (statementDate_.isValid()) return statementDate_;
  TDbTable& t = SourceTable();
  return t.RecNo() != 0 && !t.Eof() ? t.GetDate("DATEFILL") : QDate();
}

qint64 TADV11::Rounded(qint64 kopecks) const { return StatementRules::Round(kopecks, round11_); }

QString TADV11::MoneyValue(qint64 kopecks) const { return DocValues::MoneyText(Rounded(kopecks)); }

// The money rows of the current statement of one kind, in table order. The
// data module shows only the rows of the statement OrgDue.dbf stands on and
// of the reporting year.
std::vector<TADV11::TGroupRow> TADV11::GroupRows(const QString& dueType) {
  // Scopes OrgUnDue through the UniqLev1 tag to the statement's UNIQNUM and keeps rows whose
  // DUETYPE, trimmed and upper-cased, equals dueType. Callers pass the upper-case codes of
  // kGroups, so a lower-case argument would match nothing.
  std::vector<TGroupRow> rows;
  TDbTable& u = Box().Get(QStringLiteral("Dbf_OrgUnDue"));
  TDbTable& src = SourceTable();
  // Without a statement row the list is empty and OrgUnDue's scope is not touched.
  if (src.RecNo() == 0 || src.Eof()) return rows;
  u.SetTag(QStringLiteral("UniqLev1"));
  u.SetScope(QVariant(src.GetInt("UNIQNUM")));
  for (u.First(); u.RecNo() != 0 && !u.Eof(); u.Next()) {
    if (u.GetString("DUETYPE").trimmed().toUpper() != dueType) continue;
    rows.push_back({int(u.GetInt("YEAR")), Sum(u, "INSPART"), Sum(u, "ACCPART"), Sum(u, "ADDTARIF")});
  }
  // The scope is cleared so other readers of Dbf_OrgUnDue see the whole table again. The UniqLev1
  // tag stays set.
  u.ClearScope();
  return rows;
}

// The statement row's category goes into the group codes and ПАЧК. The additional tariff and
// territorial conditions are blank in every pack, and text packs also blank the information type
// and zero the year.
void TADV11::BeginPackRecords() {
  TPFDoc::BeginPackRecords();
  TDbTable& src = SourceTable();
  const QString category = src.RecNo() != 0 && !src.Eof() ? DocValues::Trimmed(src, "CATCODE") : QString();
  SetGroupCodes(category, QString(), InfoType(), CorrType(), QString());
  TRecord& p = PachkBuffer();
  p.SetStr(Pachk::Category, category);
  p.SetStr(Pachk::AddTariff, QString());
  p.SetStr(Pachk::TerrCond, QString());
  if (!IsXml()) {
    p.SetStr(Pachk::InfoType, QString());
    p.SetInt(Pachk::Year, 0);
  }
  Put(RecType::PACHK, p);
}

TRecordNode TADV11::MakeDocument() {
  TDbTable& src = SourceTable();
  TRecordNode doc;
  TRecord& r = doc.record;
  r = TRecord(RecType::VUPL);
  // The number is fixed at 1, since the pack holds this one document.
  r.SetInt(Vupl::Number, 1);
  DocValues::PutNumber(r, Vupl::Year, Options().year);
  r.SetDate(Vupl::Date, DocValues::PackedDate(StatementDate()));
  DocValues::PutNumber(r, Vupl::PackCount, src.GetInt("IN4XCOUNT"));
  DocValues::PutNumber(r, Vupl::PersonCount, src.GetInt("MENCOUNT"));
  r.SetStr(Vupl::Category, DocValues::Trimmed(src, "CATCODE"));
  // DOPCODE 1 gives the code АВИА; any other value leaves the field blank.
  r.SetStr(Vupl::AddTariff, src.GetInt("DOPCODE") == 1 ? QStringLiteral("АВИА") : QString());
  // Only the first character of TARIF is kept.
  r.SetStr(Vupl::TariffMark, DocValues::Trimmed(src, "TARIF").left(1));
  r.SetDate(Vupl::FillDate, DocValues::PackedDate(TClock::Today()));
  r.SetStr(Vupl::FormTypeText, DocValues::Trimmed(src, "FORMTYPE"));

  // Accrued: every row the statement table shows (the caller restricts it
  // to the statement being formed).
  qint64 accIns = 0, accAcc = 0, accAdd = 0;
  {
    // The walk leaves the source at its end, where GroupRows would find no row and no UNIQNUM.
    // Restoring the position is what lets the group lines below be read.
    const Dbf::TPosition pos = src.SavePosition();
    for (src.First(); src.RecNo() != 0 && !src.Eof(); src.Next()) {
      accIns += Sum(src, "INSPART");
      accAcc += Sum(src, "ACCPART");
      accAdd += Sum(src, "ADDPART");
    }
    src.RestorePosition(pos);
  }
  // Sums stay in kopecks until here. Each total is rounded once and then divided by 100 to give
  // roubles, e.g. 123456 → 1234.56.
  r.SetReal(Vupl::AccInsurance, double(Rounded(accIns)) / 100.0);
  r.SetReal(Vupl::AccFunded, double(Rounded(accAcc)) / 100.0);
  r.SetReal(Vupl::AccAddTariff, double(Rounded(accAdd)) / 100.0);

  // Indexed by g in kGroups order.
  const int countFields[] = {Vupl::ZnchlCount, Vupl::UplchCount, Vupl::ZkncCount};
  int g = 0;
  for (const TGroup& group : kGroups) {
    const std::vector<TGroupRow> rows = GroupRows(QString::fromUtf8(group.dueType));
    qint64 ins = 0, acc = 0, add = 0;
    int written = 0;
    // Totals add the unrounded row sums, while each line carries its own rounded sums. With
    // rounding on, the lines need not add up to the total.
    for (const TGroupRow& row : rows) {
      ins += row.ins;
      acc += row.acc;
      add += row.add;
      const qint64 a = Rounded(row.ins), b = Rounded(row.acc), c = Rounded(row.add);
      if (a == 0 && b == 0 && c == 0) continue;  // counted in the totals, but no line
      TRecordNode line;
      line.record = TRecord(group.recType);
      DocValues::PutNumber(line.record, YearSums::Year, row.year);
      line.record.SetReal(YearSums::Insurance, double(a) / 100.0);
      line.record.SetReal(YearSums::Funded, double(b) / 100.0);
      line.record.SetReal(YearSums::AddTariff, double(c) / 100.0);
      doc.children.push_back(std::move(line));
      ++written;
    }
    // Relies on the funded and additional-tariff totals following the insurance total in ВУПЛ.
    r.SetReal(group.totalField, double(Rounded(ins)) / 100.0);
    r.SetReal(group.totalField + 1, double(Rounded(acc)) / 100.0);
    r.SetReal(group.totalField + 2, double(Rounded(add)) / 100.0);
    // Counts only the lines written, not the rows read: a row rounding to zero in all three sums
    // adds to the totals but not to this count.
    DocValues::PutNumber(r, countFields[g++], written);
  }
  return doc;
}

// Stops at the first Put that fails, so nothing after a failed ВУПЛ or a failed line is put.
void TADV11::PutDocument() {
  const TRecordNode doc = MakeDocument();
  if (!Put(RecType::VUPL, doc.record)) return;
  for (const TRecordNode& line : doc.children)
    if (!Put(line.record.Type(), line.record)) return;
}

// Only form index 1 has a template; any other index gives an empty name.
QString TADV11::FormFileName(int index) const { return index == 1 ? QStringLiteral("ADV_11.frf") : QString(); }

// Base values come first. Then come the statement row's fields, which read as empty text or 0 when
// the source stands off a row.
bool TADV11::FormValue(const QString& name, QVariant& value) {
  if (TPFDoc::FormValue(name, value)) return true;
  TDbTable& src = SourceTable();
  const bool row = src.RecNo() != 0 && !src.Eof();
  auto text = [&](const char* field) { return row ? DocValues::Trimmed(src, QString::fromLatin1(field)) : QString(); };
  auto money = [&](const char* field) {
    const qint64 v = row ? Rounded(Sum(src, field)) : 0;
    // A sum that rounds to zero prints blank.
    return v == 0 ? QString() : DocValues::MoneyText(v);
  };
  if (Is(name, "OnDate")) value = Codes::DateInWords(StatementDate());
  else if (Is(name, "CurrDate")) value = Codes::DateInWords(TClock::Today());
  else if (Is(name, "BoundleAmount")) value = row ? src.GetInt("IN4XCOUNT") : 0;
  else if (Is(name, "PeopleAmount")) value = row ? src.GetInt("MENCOUNT") : 0;
  else if (Is(name, "MainTarifCode")) value = text("CATCODE");
  else if (Is(name, "AddTarifCode")) value = row && src.GetInt("DOPCODE") == 1 ? QStringLiteral("АВИА") : QString();
  else if (Is(name, "CalcTarifKind")) value = text("TARIF");
  else if (Is(name, "CalcInsurePart")) value = money("INSPART");
  else if (Is(name, "CalcAccumPart")) value = money("ACCPART");
  else if (Is(name, "CalcAddTarif")) value = money("ADDPART");
  else if (GroupTotal(name, value)) return true;
  else if (Is(name, "BUHNAME")) {
    TDbTable* org = OrganisationRow();
    // Blank when there is no organisation row.
    value = org ? DocValues::Trimmed(*org, QStringLiteral("BUHNAME")) : QString();
  } else {
    return false;
  }
  return true;
}

// A section's total, "DebtStart_INSPART" and the like: the rows summed and
// then rounded, as the statement record carries the group's totals.
bool TADV11::GroupTotal(const QString& name, QVariant& value) {
  // Splits at the first underscore: "DebtStart_INSPART" gives set "DebtStart" and part "INSPART",
  // which selects ins. The group's rows are summed in kopecks, then rounded once by MoneyValue.
  const qsizetype bar = name.indexOf(QLatin1Char('_'));
  if (bar < 0) return false;
  const QString set = name.left(bar), part = name.mid(bar + 1);
  for (const TGroup& group : kGroups) {
    if (!Is(set, group.dataSet)) continue;
    qint64 TGroupRow::*field = Is(part, "INSPART")    ? &TGroupRow::ins
                               : Is(part, "ACCPART")  ? &TGroupRow::acc
                               : Is(part, "ADDTARIF") ? &TGroupRow::add
                                                      : nullptr;
    // A known set with an unknown part ends the search, since no other group has the same set
    // name.
    if (!field) return false;
    qint64 total = 0;
    for (const TGroupRow& r : GroupRows(QString::fromUtf8(group.dueType))) total += r.*field;
    value = MoneyValue(total);
    return true;
  }
  return false;
}

// Each form row rounds its own sums, as the ВУПЛ lines do. Unlike the record, rows that round to
// zero are still listed here.
std::vector<TFormRow> TADV11::FormRows(const QString& dataSet) {
  for (const TGroup& group : kGroups) {
    if (!Is(dataSet, group.dataSet)) continue;
    std::vector<TFormRow> rows;
    for (const TGroupRow& r : GroupRows(QString::fromUtf8(group.dueType)))
      rows.push_back({{"year", QString::number(r.year)},
                      {"inspart", MoneyValue(r.ins)},
                      {"accpart", MoneyValue(r.acc)},
                      {"addtarif", MoneyValue(r.add)}});
    return rows;
  }
  // Data sets outside the three groups are answered by the base.
  return TPFDoc::FormRows(dataSet);
}
