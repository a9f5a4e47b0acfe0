/*
 * Writes one document of a loaded file into the tables. Merge picks a writer by the file's kind;
 * every writer except the questionnaire one finds or adds the person by insurance number through
 * WritePerson. The full formats then also write the person-year contributions, the monthly sums
 * and the work periods with their privileged lines. Child rows are scoped by UniqLev1, keyed by
 * the parent's UNIQNUM or by person and year, and every change goes through the caller's
 * TLoadJournal. The helpers turn file values into field text: zero counts and rates stay empty,
 * sums are kept in hundredths, and an impossible date or sum throws TKvError, which stops the
 * document. Check is the read-only test run before any writing.
 */
#include "packs/pack_merge.h"

#include <QDate>

#include <cmath>

#include "codes/type_codes.h"
#include "dues/money.h"
#include "packs/load_journal.h"
#include "platform/error.h"
#include "stage/date_str.h"
#include "storage/data_box.h"
#include "storage/schema.h"

namespace {

const QString kPersInfo = QStringLiteral("Dbf_PersInfo");

// Keeps only the digits, so a formatted number such as "12-3 4" becomes "1234"; a value without
// digits becomes empty, which the writers treat as no number.
QString Digits(const QString& s) {
  QString out;
  for (QChar c : s)
    if (c.isDigit()) out += c;
  return out;
}

// A table has a current row only when its record number is non-zero and it is not past the end;
// the loops below use this as their condition.
bool AtRow(const TDbTable& t) { return t.RecNo() != 0 && !t.Eof(); }

// Switches the index only when another one is active (compared without case), limits the table to
// the key and moves to its first row.
void Scope(TDbTable& t, const QString& tag, const QVariant& key) {
  if (t.Tag().compare(tag, Qt::CaseInsensitive) != 0) t.SetTag(tag);
  t.SetScope(key);
  t.First();
}

// A date of the file as a table date; an impossible date stops the document.
QDate DateOf(qint32 packed, const char* what) {
  // An empty file date gives a null QDate, stored as an empty date; only a non-empty date that
  // does not convert throws.
  if (DateStr::IsEmptyDate(packed)) return {};
  const std::optional<QDate> d = DateStr::PackedToDate(packed);
  if (!d) throw TKvError(QStringLiteral("Неверная дата (%1): %2").arg(QLatin1String(what)).arg(packed));
  return *d;
}

void Text(TDbTable& t, const char* field, const QString& value) {
  // Each field writer skips a field the table lacks, so one writer serves tables of different
  // structure; text is trimmed before it is stored.
  if (t.HasField(field)) t.SetString(field, value.trimmed());
}
void Date(TDbTable& t, const char* field, qint32 packed) {
  if (t.HasField(field)) t.SetDate(field, DateOf(packed, field));
}
// A count or code; zero stays empty, as the tables keep it.
void Count(TDbTable& t, const char* field, qint64 value) {
  if (!t.HasField(field)) return;
  // For example, 0 months empties the field, while 3 stores "3".
  if (value == 0) t.SetEmpty(field);
  else t.SetFieldValue(field, QString::number(value));
}
// Hundredths of a value of the file. Beyond 2^53 hundredths a double no
// longer holds whole kopecks, and far beyond it the rounding wraps to a
// negative sum; such a value stops the document and says where it was.
qint64 HundredthsOf(double v, const char* field) {
  // 2^53 is the bound below which every whole number is exact in a double.
  constexpr double kLargest = 9007199254740992.0;  // 2^53
  const double h = v * 100.0;
  // NaN and infinities fail isfinite, and fabs bounds both signs.
  if (!std::isfinite(h) || std::fabs(h) >= kLargest)
    throw TKvError(QStringLiteral("Сумма вне допустимых пределов (%1): %2")
                       .arg(QLatin1String(field), QString::number(v, 'g', 20)));
  // qRound64 rounds to the nearest whole hundredth: 12.5 gives h = 1250, which is returned as it
  // is.
  return qRound64(h);
}
void Sum(TDbTable& t, const char* field, double value) {
  // Unlike Hundredths, a zero sum is stored as the money text of zero, not left empty.
  if (t.HasField(field)) t.SetFieldValue(field, Money::Text(HundredthsOf(value, field)));
}
// A rate or coefficient of two decimals; zero stays empty.
void Hundredths(TDbTable& t, const char* field, double value) {
  if (!t.HasField(field)) return;
  const qint64 h = HundredthsOf(value, field);
  if (h == 0) t.SetEmpty(field);
  else t.SetFieldValue(field, Money::Text(h));
}

void Names(TDbTable& t, const TRecord& r, int surname) {
  // The three name parts come from three consecutive fields, starting at surname.
  Text(t, "FAM", r.Str(surname));
  Text(t, "NAME1", r.Str(surname + 1));
  Text(t, "NAME2", r.Str(surname + 2));
}

// The exact birth date, or its parts when it is not exact (a special date).
void BirthDate(TDbTable& t, const TRecord& r, int dateField, int dayField) {
  // The exact date is always written, null when the file has none. The day, month and year parts
  // are written only then, so with an exact date they are emptied through Count's zero.
  const QDate exact = DateOf(r.Date(dateField), "BIRTHDAY");
  t.SetDate("BIRTHDAY", exact);
  Count(t, "DAYBIRTH", exact.isNull() ? r.Int(dayField) : 0);
  Count(t, "MONBIRTH", exact.isNull() ? r.Int(dayField + 1) : 0);
  Count(t, "YEARBIRTH", exact.isNull() ? r.Int(dayField + 2) : 0);
}

void Address(TDbTable& t, const QString& prefix, const TAddressBlock& a) {
  // Field names are built from the prefix: with "F_" the city lands in F_CITY, with an empty
  // prefix in CITY.
  auto f = [&](const char* name) { return (prefix + QLatin1String(name)).toLatin1(); };
  Count(t, f("COUNTRY").constData(), a.country);
  Count(t, f("INDEX").constData(), a.index);
  // Each pair names a field suffix and the block member stored there.
  const std::pair<const char*, const QString*> parts[] = {
      {"REGION", &a.region},     {"REGEXT", &a.regionType},   {"DISTR", &a.district}, {"DISTREXT", &a.districtType},
      {"CITY", &a.city},         {"CITYEXT", &a.cityType},    {"SETTLE", &a.settlement},
      {"SETEXT", &a.settlementType}, {"STREET", &a.street}, {"STREXT", &a.streetType}, {"HOUSE", &a.house},
      {"EXT", &a.building},      {"FLAT", &a.flat}};
  for (const auto& [name, value] : parts) Text(t, f(name).constData(), *value);
}

// The conditions of a СТАЖ or ЛГОТ record, laid out alike from SpecCond on.
void Conditions(TDbTable& t, const TRecord& r, int first) {
  // Maps a field of the ЛГОТ layout onto the record at hand by adding its distance from
  // Lgot::SpecCond to first; with first = Stazh::SpecCond the same field list reads a СТАЖ record.
  auto at = [first](int field) { return first + (field - Lgot::SpecCond); };
  Text(t, "SPEC_COND", r.Str(at(Lgot::SpecCond)));
  Text(t, "POSCODE", r.Str(at(Lgot::PosCode)));
  Text(t, "STG_RSN", r.Str(at(Lgot::StgReason)));
  Count(t, "STG_INFO1", r.Int(at(Lgot::StgYears)));
  Count(t, "STG_INFO2", r.Int(at(Lgot::StgMonths)));
  Text(t, "STG_INFO3", r.Str(at(Lgot::StgDays)));
  Text(t, "WRK_RSN", r.Str(at(Lgot::WrkReason)));
  Count(t, "WRK_INFO1", r.Int(at(Lgot::WrkMonths)));
  Count(t, "WRK_INFO2", r.Int(at(Lgot::WrkDays)));
  Hundredths(t, "WRK_INFO3", r.Real(at(Lgot::WrkShare)));
  Text(t, "TER_COND", r.Str(at(Lgot::TerrCond)));
  Hundredths(t, "REGKOEF", r.Real(at(Lgot::TerrCoef)));
}

// The same for the periods before registration (ПСТЖ and ПЛГТ).
void ConvConditions(TDbTable& t, const TRecord& r, int first) {
  // The same mapping against the ПЛГТ layout; unlike Conditions, it also writes STG_INFO0 and
  // CRAFT.
  auto at = [first](int field) { return first + (field - Plgt::SpecCond); };
  Text(t, "SPEC_COND", r.Str(at(Plgt::SpecCond)));
  Text(t, "POSCODE", r.Str(at(Plgt::PosCode)));
  Text(t, "STG_RSN", r.Str(at(Plgt::StgReason)));
  Count(t, "STG_INFO0", r.Int(at(Plgt::StgInfo0)));
  Count(t, "STG_INFO1", r.Int(at(Plgt::StgInfo1)));
  Count(t, "STG_INFO2", r.Int(at(Plgt::StgInfo2)));
  Text(t, "STG_INFO3", r.Str(at(Plgt::StgInfo3)));
  Text(t, "WRK_RSN", r.Str(at(Plgt::WrkReason)));
  Count(t, "WRK_INFO1", r.Int(at(Plgt::WrkMonths)));
  Count(t, "WRK_INFO2", r.Int(at(Plgt::WrkDays)));
  Hundredths(t, "WRK_INFO3", r.Real(at(Plgt::WrkShare)));
  Text(t, "TER_COND", r.Str(at(Plgt::TerrCond)));
  Hundredths(t, "REGKOEF", r.Real(at(Plgt::TerrCoef)));
  Text(t, "CRAFT", r.Str(at(Plgt::Profession)));
}

qint64 NewKey(TDataBox& box, int kind) {
  qint64 key = 0;
  // A key that cannot be generated, or one that is not positive, stops the document.
  if (!box.DBSet().GenerateKey(kind, key) || key <= 0) throw TKvError(QStringLiteral("Ошибка генерации уникального ключа"));
  return key;
}

QString FioOf(const TRecord& r, int surname) {
  // The name for a document that writes no person, used in its protocol line; when all three parts
  // are empty, the result is empty.
  return QStringList{r.Str(surname).trimmed(), r.Str(surname + 1).trimmed(), r.Str(surname + 2).trimmed()}
      .join(QLatin1Char(' '))
      .trimmed();
}

// Deletes the current row of t and every row below it in the child tables.
void DeleteWithLines(TDataBox& box, TDbTable& t, const char* lines, TLoadJournal& j) {
  // t must stand on the row to delete; its UNIQNUM is the UniqLev1 of its child lines.
  const qint64 key = t.GetInt("UNIQNUM");
  TDbTable& l = box.Get(QString::fromLatin1(lines));
  Scope(l, QStringLiteral("UniqLev1"), QVariant(key));
  // After each deletion the walk returns to the first line of the scope, so the loop ends once the
  // scope is empty; the parent row is deleted last.
  while (AtRow(l)) {
    j.Delete(l);
    l.First();
  }
  j.Delete(t);
}

}  // namespace

// Checks a document and all its children recursively, without writing, and returns the first
// problem as text, or an empty string when there is none. A problem is a non-empty date that does
// not convert, or a period whose begin is after its end.
QString TPackMerge::Check(const TRecordNode& doc) {
  const TRecord& r = doc.record;
  for (int f = 0; f < r.FieldCount(); ++f) {
    if (r.Kind(f) != TFieldKind::Date) continue;
    const qint32 v = r.Date(f);
    if (!DateStr::IsEmptyDate(v) && !DateStr::PackedToDate(v))
      return QStringLiteral("неверная дата %1 в записи %2").arg(DateStr::PackedToText(v), RecordCatalogue::Tag(r.Type()));
  }
  // A period that ends before it begins would be stored as it is.
  int begin = -1, end = -1;
  switch (r.Type()) {
    case RecType::STAZH: begin = Stazh::Begin, end = Stazh::End; break;
    case RecType::PSTZH: begin = Pstzh::Begin, end = Pstzh::End; break;
    case RecType::IN42: begin = In42::PeriodBegin, end = In42::PeriodEnd; break;
    default: break;
  }
  if (begin >= 0) {
    const qint32 b = r.Date(begin), e = r.Date(end);
    // The packed values are compared directly; a period with one end empty passes.
    if (!DateStr::IsEmptyDate(b) && !DateStr::IsEmptyDate(e) && b > e)
      return QStringLiteral("начало периода %1 позже его конца %2 в записи %3")
          .arg(DateStr::PackedToText(b), DateStr::PackedToText(e), RecordCatalogue::Tag(r.Type()));
  }
  for (const TRecordNode& c : doc.children) {
    const QString bad = Check(c);
    if (!bad.isEmpty()) return bad;
  }
  return {};
}

TPackMerge::TPackMerge(TDataBox& box, int kind, int year, bool full, const TRecord& pachk)
    : box_(box), kind_(kind), year_(year), full_(full), pachk_(pachk) {}

TMergedDocument TPackMerge::Merge(const TRecordNode& doc, TLoadJournal& j) {
  // IN20 and IN30 share one writer, as do IN41 and IN42; any other kind returns an empty result
  // whose person is 0.
  switch (kind_) {
    case RecType::ANKT: return MergeAdv1(doc, j);
    case RecType::IN20:
    case RecType::IN30: return MergeSzv13(doc, j);
    case RecType::IN41:
    case RecType::IN42: return MergeSzv4(doc, j);
    case RecType::INDS: return MergeInds(doc, j);
    case RecType::KONV: return MergeSzvk(doc, j);
    case RecType::DSV1: return MergeDsv1(doc, j);
    case RecType::DSV3: return MergeDsv3(doc, j);
    default: return {};
  }
}

// ------------------------------------------------------------ persons

bool TPackMerge::FindByPfNum(const QString& pfNum) {
  TDbTable& p = box_.Get(kPersInfo);
  if (p.Tag().compare(QLatin1String("PFNum"), Qt::CaseInsensitive) != 0) p.SetTag(QStringLiteral("PFNum"));
  // An empty number is never sought and gives false. The exact comparison of the trimmed PFNUM
  // rejects a seek that stopped at a near row. On true the table stands on the found person, which
  // WritePerson relies on to edit that row.
  return !pfNum.isEmpty() && p.Seek(pfNum) && AtRow(p) && p.GetString("PFNUM").trimmed() == pfNum;
}

TMergedDocument TPackMerge::WritePerson(const QString& pfNum, TLoadJournal& j,
                                        const std::function<void(TDbTable&, bool)>& fill) {
  TDbTable& p = box_.Get(kPersInfo);
  TMergedDocument m;
  // appended is decided before writing and passed to fill, so a writer can tell a new person from
  // a known one.
  m.appended = !FindByPfNum(pfNum);
  auto write = [&](TDbTable& t) {
    Text(t, "PFNUM", pfNum);
    fill(t, m.appended);
  };
  // After either call the table stands on the person's row, so the key and name are read back from
  // it.
  if (m.appended) j.Append(p, write);
  else j.Edit(p, write);
  m.person = p.GetInt("UNIQNUM");
  m.fio = TDataBox::FioText(p);
  m.pfNum = pfNum;
  return m;
}

TMergedDocument TPackMerge::MergeAdv1(const TRecordNode& doc, TLoadJournal& j) {
  const TRecord& r = doc.record;
  // The birth date: the exact one, or the one its parts make.
  QDate birth = DateOf(r.Date(Ankt::BirthDate), "BIRTHDAY");
  // The birth date to compare with is the exact one, or else one built from the year, month and
  // day fields when a year is given. A combination that is no real date becomes null, like a
  // missing date.
  if (birth.isNull() && r.Int(Ankt::BirthYear) > 0)
    birth = QDate(int(r.Int(Ankt::BirthYear)), int(r.Int(Ankt::BirthMonth)), int(r.Int(Ankt::BirthDay)));
  if (!birth.isValid()) birth = QDate();
  TDbTable& p = box_.Get(kPersInfo);
  // Each name part is padded or cut to FAM's width and the three are joined as the FIO scope key;
  // for a width of 40, the key is 120 characters long.
  const int famWidth = p.Field(p.FieldIndex("FAM")).width;
  const QString names = r.Str(Ankt::Surname).trimmed().leftJustified(famWidth, ' ', true) +
                        r.Str(Ankt::FirstName).trimmed().leftJustified(famWidth, ' ', true) +
                        r.Str(Ankt::Patronymic).trimmed().leftJustified(famWidth, ' ', true);
  Scope(p, QStringLiteral("FIO"), names);
  // Among persons with the same name, one with an equal birth date counts as the same person; the
  // scope is cleared on both ways out.
  for (; AtRow(p); p.Next())
    if (p.GetDate("BIRTHDAY") == birth) {
      // Known already: the questionnaire changes nothing.
      TMergedDocument m{p.GetInt("UNIQNUM"), false, TDataBox::FioText(p), p.GetString("PFNUM").trimmed()};
      p.ClearScope();
      return m;
    }
  p.ClearScope();
  // A new person gets the full questionnaire, with the registration address in the plain fields
  // and the actual address in the F_ fields.
  j.Append(p, [&](TDbTable& t) {
    Names(t, r, Ankt::Surname);
    Text(t, "SEX", r.Str(Ankt::Sex));
    Count(t, "TBIRTHDAY", Codes::ConditionCode(r.Str(Ankt::BirthKind)));
    BirthDate(t, r, Ankt::BirthDate, Ankt::BirthDay);
    Count(t, "TBIRTHPL", Codes::ConditionCode(r.Str(Ankt::BirthPlaceKind)));
    Text(t, "BSETTLE", r.Str(Ankt::BirthSettle));
    Text(t, "BDISTR", r.Str(Ankt::BirthDistrict));
    Text(t, "BREGION", r.Str(Ankt::BirthRegion));
    // A country or document code the lookups do not know comes back negative; it is stored as
    // zero, which leaves the field empty.
    Count(t, "BCOUNTRY", std::max(0, box_.CountryCode(r.Str(Ankt::BirthCountry))));
    Text(t, "NATIONAL", r.Str(Ankt::Citizenship));
    const QString docCode = r.Str(Ankt::DocKind).trimmed();
    Count(t, "TDOC", std::max(0, box_.DocumentNumber(docCode)));
    // The document's name repeats its code unless the kind is "other".
    const QString docName = r.Str(Ankt::DocName).trimmed();
    Text(t, "NDOC", docName == docCode ? QString() : docName);
    Text(t, "DOCSERROM", r.Str(Ankt::DocSerRom));
    Text(t, "DOCSERRUS", r.Str(Ankt::DocSerRus));
    Text(t, "DOCNUM", r.Str(Ankt::DocNumber));
    Date(t, "DATEGIVE", r.Date(Ankt::DocDate));
    Text(t, "WHOGIVE", r.Str(Ankt::DocIssuer));
    Address(t, QString(), r.Address(Ankt::RegAddress));
    Address(t, QStringLiteral("F_"), r.Address(Ankt::FactAddress));
    Text(t, "PHONE", r.Str(Ankt::Phone));
    Date(t, "DATEANKT", r.Date(Ankt::FillDate));
  });
  // The new person was given no insurance number here, so the result carries an empty one.
  return {p.GetInt("UNIQNUM"), true, TDataBox::FioText(p), QString()};
}

TMergedDocument TPackMerge::MergeInds(const TRecordNode& doc, TLoadJournal& j) {
  const TRecord& r = doc.record;
  const QString pf = Digits(r.Str(In42::InsNum));
  if (pf.isEmpty()) throw TKvError(QStringLiteral("В документе нет страхового номера"));
  // A known person is returned untouched, not even renamed; only a new person is added, with names
  // alone.
  if (FindByPfNum(pf)) {
    TDbTable& p = box_.Get(kPersInfo);
    return {p.GetInt("UNIQNUM"), false, TDataBox::FioText(p), pf};
  }
  return WritePerson(pf, j, [&](TDbTable& t, bool) { Names(t, r, In42::Surname); });
}

// ------------------------------------------------------------ contributions

void TPackMerge::WriteDue(qint64 person, TLoadJournal& j, const std::function<void(TDbTable&)>& fill) {
  TDbTable& due = box_.Get(QStringLiteral("Dbf_PersDue"));
  Scope(due, QStringLiteral("UniqLev1"), TSchema::PersonYearKey(person, year_));
  auto write = [&](TDbTable& t) {
    t.SetFieldValue("UNIQLEV1", QString::number(person));
    t.SetFieldValue("InfoYear", QString::number(year_));
    fill(t);
  };
  // Contributions are one row per person and year: that row is edited when present and added
  // otherwise.
  if (AtRow(due)) j.Edit(due, write);
  else j.Append(due, write);
}

void TPackMerge::ReplacePeriod(qint64 person, const TRecordNode* stazh, qint32 begin, qint32 end,
                               const QString& terCond, TLoadJournal& j) {
  // Both dates are converted first, so an impossible date throws before any row is touched.
  const QDate b = DateOf(begin, "PER_BEGIN"), e = DateOf(end, "PER_END");
  TDbTable& stage = box_.Get(QStringLiteral("Dbf_Stage"));
  Scope(stage, QStringLiteral("UniqLev1"), TSchema::PersonYearKey(person, year_));
  // Record numbers of rows with exactly this period are gathered first and deleted afterwards, so
  // the deletions do not disturb the walk through the scope.
  QList<quint32> same;
  for (; AtRow(stage); stage.Next())
    if (stage.GetDate("PER_BEGIN") == b && stage.GetDate("PER_END") == e) same << stage.RecNo();
  for (quint32 rec : same) {
    // The scope is set again before each jump, since deleting a row and its lines moves the table.
    Scope(stage, QStringLiteral("UniqLev1"), TSchema::PersonYearKey(person, year_));
    if (stage.GoTo(rec)) DeleteWithLines(box_, stage, "Dbf_PrivStg", j);
  }
  // The new period's key becomes the UniqLev1 of its privileged lines below.
  const qint64 key = NewKey(box_, TDBSet::kStage);
  j.Append(stage, [&](TDbTable& t) {
    t.SetFieldValue("UNIQNUM", QString::number(key));
    t.SetFieldValue("UNIQLEV1", QString::number(person));
    t.SetFieldValue("InfoYear", QString::number(year_));
    t.SetDate("PER_BEGIN", b);
    t.SetDate("PER_END", e);
    // A СТАЖ record brings all its conditions; a short-form period brings only the territorial
    // condition taken from the pack header.
    if (stazh) Conditions(t, stazh->record, Stazh::SpecCond);
    else Text(t, "TER_COND", terCond);
  });
  // Without a СТАЖ record there are no ЛГОТ lines to add.
  if (!stazh) return;
  TDbTable& priv = box_.Get(QStringLiteral("Dbf_PrivStg"));
  for (const TRecordNode* l : stazh->Children(RecType::LGOT))
    j.Append(priv, [&](TDbTable& t) {
      t.SetFieldValue("UNIQLEV1", QString::number(key));
      Conditions(t, l->record, Lgot::SpecCond);
    });
}

void TPackMerge::WriteMonthlySums(qint64 person, const TRecordNode& doc, TLoadJournal& j) {
  TDbTable& pays = box_.Get(QStringLiteral("Dbf_Pays"));
  const QString key = TSchema::PersonYearKey(person, year_);
  Scope(pays, QStringLiteral("UniqLev1"), key);
  // The first sums of a person-year create all twelve month rows at once, each empty until a НЧСЛ
  // fills it.
  if (!AtRow(pays))
    for (int month = 1; month <= 12; ++month)
      j.Append(pays, [&](TDbTable& t) {
        t.SetFieldValue("UNIQLEV1", QString::number(person));
        t.SetFieldValue("InfoYear", QString::number(year_));
        t.SetFieldValue("MonthNo", QString::number(month));
      });
  for (const TRecordNode* n : doc.Children(RecType::NCHSL)) {
    const qint64 month = n->record.Int(Nchsl::Month);
    // A month outside 1..12 stops the document, so no row beyond the twelve is written.
    if (month < 1 || month > 12) throw TKvError(QStringLiteral("Неверный номер месяца: %1").arg(month));
    // The scope is set again for each month, because the previous search left the table further
    // down.
    Scope(pays, QStringLiteral("UniqLev1"), key);
    bool found = false;
    for (; AtRow(pays); pays.Next())
      if (pays.GetInt("MonthNo") == month) {
        found = true;
        break;
      }
    auto write = [&](TDbTable& t) {
      t.SetFieldValue("UNIQLEV1", QString::number(person));
      t.SetFieldValue("InfoYear", QString::number(year_));
      t.SetFieldValue("MonthNo", QString::number(month));
      Sum(t, "Sum", n->record.Real(Nchsl::Sum));
      Sum(t, "SumDis", n->record.Real(Nchsl::SumDisability));
    };
    // Usually the month row exists by now and is edited; a row is appended only when it is missing
    // from month rows written earlier.
    if (found) j.Edit(pays, write);
    else j.Append(pays, write);
  }
}

TMergedDocument TPackMerge::MergeSzv13(const TRecordNode& doc, TLoadJournal& j) {
  const TRecord& r = doc.record;
  // IN30 places some fields differently, so three picks the right index for those; the rest are
  // shared with IN20.
  const bool three = r.Type() == RecType::IN30;
  const QString pf = Digits(r.Str(In20::InsNum));
  if (pf.isEmpty()) throw TKvError(QStringLiteral("В документе нет страхового номера"));
  const int fill = three ? int(In30::FillDate) : int(In20::FillDate);
  TMergedDocument m = WritePerson(pf, j, [&](TDbTable& t, bool) {
    Names(t, r, In20::Surname);
    // The filling date becomes DATEANKT only when the person has none yet, so a known person's
    // date stays.
    if (t.IsEmpty("DATEANKT")) Date(t, "DATEANKT", r.Date(fill));
  });
  // A file not in full format updates only the person.
  if (!full_) return m;
  WriteDue(m.person, j, [&](TDbTable& t) {
    Text(t, "FormType", r.Str(In20::FormType));
    Text(t, "ContrNo", r.Str(In20::ContractNum));
    Date(t, "ContrDate", r.Date(In20::ContractDate));
    Text(t, "PayType", r.Str(In20::PayKind));
    Text(t, "PayName", r.Str(three ? int(In30::PayKindName) : int(In20::PayKindName)));
    Text(t, "CATCODE", r.Str(In20::Category));
    Text(t, "CurrType", r.Str(three ? int(In30::Currency) : int(In20::Currency)));
    Sum(t, "SumPayOrg", three ? r.Real(In30::EarningsYear) : r.Real(In20::SumEmployer));
    Sum(t, "SumTaxPers", three ? r.Real(In30::ContribYear) : r.Real(In20::SumEmployee));
    if (three) Count(t, "DOPCODE", Codes::TariffCode(r.Str(In30::AddTariff)));
  });
  WriteMonthlySums(m.person, doc, j);
  // Each СТАЖ replaces any stored period of this year with the same begin and end.
  for (const TRecordNode* s : doc.Children(RecType::STAZH))
    ReplacePeriod(m.person, s, s->record.Date(Stazh::Begin), s->record.Date(Stazh::End), QString(), j);
  return m;
}

TMergedDocument TPackMerge::MergeSzv4(const TRecordNode& doc, TLoadJournal& j) {
  const TRecord& r = doc.record;
  const bool shortForm = r.Type() == RecType::IN42;
  const QString pf = Digits(r.Str(In41::InsNum));
  if (pf.isEmpty()) throw TKvError(QStringLiteral("В документе нет страхового номера"));
  TMergedDocument m = WritePerson(pf, j, [&](TDbTable& t, bool) {
    Names(t, r, In41::Surname);
    Address(t, QStringLiteral("F_"), r.Address(In41::Address));
  });
  if (!full_) return m;
  // Both forms lay out the sums alike; the counts follow the period in the short one.
  const int dis = shortForm ? int(In42::DisMonths) : int(In41::DisMonths);
  WriteDue(m.person, j, [&](TDbTable& t) {
    Sum(t, "INSURPART", r.Real(In41::SumInsurance));
    Sum(t, "ACCUMPART", r.Real(In41::SumFunded));
    Sum(t, "ADDTARIF", r.Real(In41::SumAddTariff));
    // The short form carries no previous sums, so they are written as zero.
    Sum(t, "PrevIns", shortForm ? 0.0 : r.Real(In41::PrevInsurance));
    Sum(t, "PrevAcc", shortForm ? 0.0 : r.Real(In41::PrevFunded));
    Count(t, "M_WORKDIS", r.Int(dis));
    Count(t, "D_WORKDIS", r.Int(dis + 1));
    Count(t, "M_SAL_LES", r.Int(dis + 2));
    Count(t, "D_SAL_LES", r.Int(dis + 3));
    // Category, extra tariff, information kind and correction kind come from the pack header, so
    // every document of the file gets the same values.
    Text(t, "CATCODE", pachk_.Str(Pachk::Category));
    Count(t, "DOPCODE", Codes::TariffCode(pachk_.Str(Pachk::AddTariff)));
    Count(t, "INFOTYPE", Codes::InfoTypeCode(pachk_.Str(Pachk::InfoType)));
    Count(t, "CORRTYPE", Codes::CorrTypeCode(pachk_.Str(Pachk::CorrType)));
  });
  if (shortForm) {
    // The short form has at most one period, stored only when either of its dates is given.
    if (!DateStr::IsEmptyDate(r.Date(In42::PeriodBegin)) || !DateStr::IsEmptyDate(r.Date(In42::PeriodEnd)))
      ReplacePeriod(m.person, nullptr, r.Date(In42::PeriodBegin), r.Date(In42::PeriodEnd),
                    pachk_.Str(Pachk::TerrCond), j);
    return m;
  }
  for (const TRecordNode* s : doc.Children(RecType::STAZH))
    ReplacePeriod(m.person, s, s->record.Date(Stazh::Begin), s->record.Date(Stazh::End), QString(), j);
  return m;
}

// ------------------------------------------------------------ SZV-K

TMergedDocument TPackMerge::MergeSzvk(const TRecordNode& doc, TLoadJournal& j) {
  const TRecord& r = doc.record;
  const QString pf = Digits(r.Str(Konv::InsNum));
  // Without an insurance number the document names nobody to write to.
  if (pf.isEmpty()) return {0, false, FioOf(r, Konv::Surname), QString()};
  TMergedDocument m;
  try {
    m = WritePerson(pf, j, [&](TDbTable& t, bool) {
      Names(t, r, Konv::Surname);
      Count(t, "TBIRTHDAY", Codes::ConditionCode(r.Str(Konv::BirthKind)));
      BirthDate(t, r, Konv::BirthDate, Konv::BirthDay);
      Text(t, "LIVECOND", r.Str(Konv::LiveCond));
      Hundredths(t, "DISTRKOEF", r.Real(Konv::DistrictCoef));
      // The record's date of filling is the person's date of registration.
      Date(t, "DATEREG", r.Date(Konv::FillDate));
      Count(t, "SZVKCTYPE", Codes::CorrTypeCode(r.Str(Konv::InfoType)));
    });
  } catch (const TKvError& e) {
    // The failure is raised again with a heading chosen by whether the number is found now; the
    // original text follows on a new line.
    throw TKvError((FindByPfNum(pf) ? QStringLiteral("Ошибка изменения записи !") : QStringLiteral("Ошибка добавления записи !")) +
                   QStringLiteral("\r\n") + e.Text());
  }
  const auto orgs = doc.Children(RecType::DEYAT);
  bool periods = false;
  // The stored work before registration is kept unless at least one organisation of the document
  // has a ПСТЖ period.
  for (const TRecordNode* o : orgs) periods = periods || o->CountOf(RecType::PSTZH) > 0;
  if (orgs.empty() || !periods) return m;
  // The work before registration is replaced as a whole.
  TDbTable& org = box_.Get(QStringLiteral("Dbf_ConvOrg"));
  TDbTable& stage = box_.Get(QStringLiteral("Dbf_ConvStage"));
  TDbTable& priv = box_.Get(QStringLiteral("Dbf_ConvPrivStg"));
  Scope(org, QStringLiteral("UniqLev1"), QVariant(m.person));
  // Deletion runs from the bottom up: each organisation's periods with their privileged lines,
  // then the organisation itself. Each loop returns to the first row of its scope until the scope
  // is empty.
  while (AtRow(org)) {
    Scope(stage, QStringLiteral("UniqLev1"), QVariant(org.GetInt("UNIQNUM")));
    while (AtRow(stage)) {
      DeleteWithLines(box_, stage, "Dbf_ConvPrivStg", j);
      stage.First();
    }
    j.Delete(org);
    org.First();
  }
  // Fresh keys link the levels: each organisation's key is its periods' UniqLev1, and each
  // period's key is its ПЛГТ lines' UniqLev1.
  for (const TRecordNode* o : orgs) {
    const qint64 orgKey = NewKey(box_, TDBSet::kConvOrg);
    j.Append(org, [&](TDbTable& t) {
      t.SetFieldValue("UNIQNUM", QString::number(orgKey));
      t.SetFieldValue("UNIQLEV1", QString::number(m.person));
      Text(t, "ORGAN", o->record.Str(Deyat::OrgName));
      Text(t, "ACTCODE", o->record.Str(Deyat::ActCode));
    });
    for (const TRecordNode* p : o->Children(RecType::PSTZH)) {
      const qint64 stageKey = NewKey(box_, TDBSet::kConvStage);
      j.Append(stage, [&](TDbTable& t) {
        t.SetFieldValue("UNIQNUM", QString::number(stageKey));
        t.SetFieldValue("UNIQLEV1", QString::number(orgKey));
        Date(t, "PER_BEGIN", p->record.Date(Pstzh::Begin));
        Date(t, "PER_END", p->record.Date(Pstzh::End));
        ConvConditions(t, p->record, Pstzh::SpecCond);
      });
      for (const TRecordNode* l : p->Children(RecType::PLGT))
        j.Append(priv, [&](TDbTable& t) {
          t.SetFieldValue("UNIQLEV1", QString::number(stageKey));
          ConvConditions(t, l->record, Plgt::SpecCond);
        });
    }
  }
  return m;
}

// ------------------------------------------------------------ DSV-1 and DSV-3

TMergedDocument TPackMerge::MergeDsv1(const TRecordNode& doc, TLoadJournal& j) {
  const TRecord& r = doc.record;
  const QString pf = Digits(r.Str(Dsv1::InsNum));
  if (pf.isEmpty()) throw TKvError(QStringLiteral("В документе нет страхового номера"));
  return WritePerson(pf, j, [&](TDbTable& t, bool) {
    Names(t, r, Dsv1::Surname);
    Address(t, QStringLiteral("F_"), r.Address(Dsv1::Address));
    // A DSV-1 marks the person as having declared additional contributions, dated by the record's
    // filling date.
    t.SetBool("DECLADDPAY", true);
    Date(t, "DATEDECLAP", r.Date(Dsv1::FillDate));
  });
}

qint64 TPackMerge::EnsurePayOrder(TLoadJournal& j) {
  // The order is worked out once per TPackMerge, that is once per file, and reused by every DSV-3
  // document.
  if (payOrder_ != 0) return payOrder_;
  const QString number = pachk_.Str(Pachk::OrderNumber).trimmed();
  const QDate date = DateOf(pachk_.Date(Pachk::OrderDate), "PayDate");
  TDbTable& t = box_.Get(QStringLiteral("Dbf_PayCharges"));
  // The tag is cleared so the walk covers every row; an existing order with the same trimmed
  // number and the same date is reused.
  t.SetTag(QString());
  for (t.First(); AtRow(t); t.Next())
    if (t.GetString("PayNum").trimmed() == number && t.GetDate("PayDate") == date) return payOrder_ = t.GetInt("UniqNum");
  qint64 key = 0;
  // A new order row is added only when none matches; a failure to add it is reworded and stops the
  // document.
  if (!box_.DBSet().GenerateKey(TDBSet::kPayChg, key) || key <= 0)
    throw TKvError(QStringLiteral("Неудалось получить уникальный ключ для платежного поручения "));
  try {
    j.Append(t, [&](TDbTable& row) {
      row.SetFieldValue("UniqNum", QString::number(key));
      Text(row, "PayNum", number);
      row.SetDate("PayDate", date);
      Date(row, "MakeDate", pachk_.Date(Pachk::OrderExecDate));
    });
  } catch (const TKvError& e) {
    throw TKvError(QStringLiteral("Ошибка добавления записи.\r\n") + e.Text());
  }
  return payOrder_ = key;
}

TMergedDocument TPackMerge::MergeDsv3(const TRecordNode& doc, TLoadJournal& j) {
  const TRecord& r = doc.record;
  // The order is settled before the person, so a file whose header order cannot be written stops
  // at its first document.
  const qint64 order = EnsurePayOrder(j);
  const QString pf = Digits(r.Str(Dsv3::InsNum));
  if (pf.isEmpty()) throw TKvError(QStringLiteral("В документе нет страхового номера"));
  TMergedDocument m = WritePerson(pf, j, [&](TDbTable& t, bool) { Names(t, r, Dsv3::Surname); });
  TDbTable& add = box_.Get(QStringLiteral("Dbf_AddPays"));
  Scope(add, QStringLiteral("UniqLev1"), TSchema::PersonYearKey(m.person, year_));
  // Rows of this person and year already tied to this order are removed one by one, each search
  // restarting from the first row; loading the same file twice therefore leaves a single row.
  while (true) {
    bool found = false;
    for (; AtRow(add); add.Next())
      if (add.GetInt("PayChargID") == order) {
        found = true;
        break;
      }
    if (!found) break;
    j.Delete(add);
    add.First();
  }
  // One row per person, year and order holds the employee's and the employer's sums.
  j.Append(add, [&](TDbTable& t) {
    t.SetFieldValue("UNIQLEV1", QString::number(m.person));
    t.SetFieldValue("InfoYear", QString::number(year_));
    t.SetFieldValue("PayChargID", QString::number(order));
    Sum(t, "Sum", r.Real(Dsv3::SumEmployee));
    Sum(t, "SumOrg", r.Real(Dsv3::SumEmployer));
  });
  return m;
}
