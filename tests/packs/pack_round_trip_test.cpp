// Every kind in both formats, formed from a small database that holds the
// awkward values (a foreign address, no patronymic, a special birth date,
// an empty document number, an address too long for the text format,
// quotes in names, several payment orders): the pack loads into a fresh
// database with every field it carries; converted to the other format it
// keeps what that format can hold and names the rest; converted back it
// is what it was but for the values named.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include "codes/work_modes.h"
#include "documents/doc_fixture.h"
#include "dues/money.h"
#include "exchange/text/pack_file.h"
#include "exchange/xml/format_xml.h"
#include "exchange/xml/pack_convert.h"
#include "exchange/xml/record_diff.h"
#include "packs/pack_forming.h"
#include "packs/pack_load.h"
#include "packs/statement_pack.h"
#include "packs/verify/box_verify_lookups.h"
#include "packs/verify/pack_verify.h"

namespace {

using TRow = QMap<QString, QString>;

// ---------------------------------------------------------------- the data

const QString kLong = QString(U("Д")).repeated(36);

// The persons every kind is formed for. ЗАГРАНИЧНЫЙ lives abroad and has
// no patronymic; ОСОБЫЙ knows only the month and year of his birth;
// ДЛИННЫЙ has an address longer than the text format's field.
void AddPersons(TDocFixture& f) {
  // Country code 840 is registered with its name so that the foreign person's country resolves;
  // the target database in LoadAndCompare registers the same row before loading.
  f.Add("Dbf_CLCntr", {{"CODE", 840}, {"COUNTRY", U("США")}});
  // The organisation row is edited in place, not added. Its names get double quotes to test how
  // quotes are handled. ShortName, CodeJP and OrgForm are the three РБТД fields that every XML
  // case expects to lose in the text format.
  TDbTable& org = f.db.T("Dbf_Organiz");
  org.First();
  org.Edit();
  org.SetString("FULLNAME", U("ООО \"РОМАШКА\""));
  org.SetString("SHORTNAME", U("\"РОМАШКА\""));
  org.SetString("INN", "7701234567");
  org.SetString("KPP", "770101001");
  org.SetString("CODEJP", "1027700000001");
  org.SetString("ORGFORM", U("ООО"));
  org.SetString("OPFRName", U("УПФР В ЦАО"));
  org.Post();
  // One foreign address is used for both the registration and the actual address of the first
  // person.
  const TFields foreign = {{"COUNTRY", 840}, {"INDEX", 10001}, {"CITY", U("НЬЮ-ЙОРК")}, {"CITYEXT", U("Г")},
                           {"STREET", U("БРОДВЕЙ")}, {"STREXT", U("УЛ")}, {"HOUSE", "10"}, {"FLAT", "5"}};
  TFields a = {{"FAM", U("ЗАГРАНИЧНЫЙ")}, {"NAME1", U("ДЖОН")}, {"PFNUM", "11223344595"}, {"SEX", U("М")},
               {"TBIRTHDAY", 1}, {"BIRTHDAY", QDate(1970, 3, 15)}, {"TBIRTHPL", 1}, {"BSETTLE", U("НЬЮ-ЙОРК")},
               {"BCOUNTRY", 840}, {"NATIONAL", U("США")}, {"TDOC", 9}, {"NDOC", U("ПАСПОРТ \"США\"")},
               {"DOCNUM", ""}, {"DATEGIVE", QDate(2000, 1, 2)}, {"WHOGIVE", U("ГОСДЕП")}, {"PHONE", "1-212-555"},
               {"DECLADDPAY", true}, {"DATEDECLAP", QDate(2009, 3, 10)}, {"LIVECOND", U("РКС")},
               {"DISTRKOEF", 1.5}};
  // Each address field is written twice, once bare and once with the F_ prefix, so both address
  // sets of ЗАГРАНИЧНЫЙ hold the same foreign address.
  for (auto it = foreign.begin(); it != foreign.end(); ++it) {
    a[it.key()] = it.value();
    a["F_" + it.key()] = it.value();
  }
  f.AddPerson(a);
  // TBIRTHDAY 2 comes with DAYBIRTH 0 and only a month and year. This is the special birth date
  // that the SZVK and ADV1 checks compare field by field.
  f.AddPerson({{"FAM", U("ОСОБЫЙ")}, {"NAME1", U("ИВАН")}, {"NAME2", U("ИВАНОВИЧ")}, {"PFNUM", "22233344416"},
               {"SEX", U("М")}, {"TBIRTHDAY", 2}, {"DAYBIRTH", 0}, {"MONBIRTH", 5}, {"YEARBIRTH", 1970},
               {"TBIRTHPL", 1}, {"BSETTLE", U("ТУЛА")}, {"BREGION", U("ТУЛЬСКАЯ ОБЛ")}, {"BCOUNTRY", 643},
               {"NATIONAL", U("РОССИЯ")}, {"TDOC", 1}, {"DOCSERROM", "IV"}, {"DOCSERRUS", U("АБ")},
               {"DOCNUM", "123456"}, {"DATEGIVE", QDate(1990, 6, 1)}, {"WHOGIVE", U("ОВД \"ЦЕНТР\"")},
               {"INDEX", 300000}, {"REGION", U("ТУЛЬСКАЯ")}, {"REGEXT", U("ОБЛ")}, {"CITY", U("ТУЛА")},
               {"CITYEXT", U("Г")}, {"STREET", U("ЛЕНИНА")}, {"STREXT", U("ПР-КТ")}, {"HOUSE", "1"}, {"EXT", "2"},
               {"FLAT", "3"}, {"F_INDEX", 300001}, {"F_CITY", U("ТУЛА")}, {"F_CITYEXT", U("Г")},
               {"F_STREET", U("МИРА")}, {"F_STREXT", U("УЛ")}, {"F_HOUSE", "7"}, {"DECLADDPAY", true},
               {"DATEDECLAP", QDate(2009, 4, 1)}});
  // Both address sets of ДЛИННЫЙ are filled below. kLong (36 copies of one letter) goes into the
  // region, district, city, settlement and street.
  TFields l = {{"FAM", U("ДЛИННЫЙ")}, {"NAME1", U("ПЕТР")}, {"NAME2", U("ПЕТРОВИЧ")}, {"PFNUM", "33344455561"},
               {"SEX", U("М")}, {"TBIRTHDAY", 1}, {"BIRTHDAY", QDate(1980, 1, 1)}, {"TBIRTHPL", 1}, {"TDOC", 1},
               {"DOCNUM", "654321"},
               {"DECLADDPAY", true}, {"DATEDECLAP", QDate(2009, 5, 1)}};
  // The empty prefix fills the registration address and "F_" fills the actual address, from the
  // same loop body.
  for (const char* p : {"", "F_"}) {
    const QString pre = QString::fromLatin1(p);
    l[pre + "REGION"] = kLong;
    l[pre + "REGEXT"] = U("ОБЛ");
    l[pre + "DISTR"] = kLong;
    l[pre + "DISTREXT"] = U("Р-Н");
    l[pre + "CITY"] = kLong;
    l[pre + "CITYEXT"] = U("Г");
    l[pre + "SETTLE"] = kLong;
    l[pre + "SETEXT"] = U("П");
    l[pre + "STREET"] = kLong;
    l[pre + "STREXT"] = U("УЛ");
    l[pre + "HOUSE"] = "12";
    l[pre + "FLAT"] = "34";
  }
  f.AddPerson(l);
}

// What each kind reads besides the person.
void AddKindData(TDocFixture& f, int mode) {
  // Every per-person loop below uses 1, 2 and 3 as the keys of the three persons added by
  // AddPersons, in that order.
  const QList<qint64> persons = {1, 2, 3};
  switch (mode) {
    case Codes::kModeADV2:
    case Codes::kModeADV3: {
      // ADV2 and ADV3 differ only in the table written: Dbf_Change or Dbf_Dubl.
      const QString table = mode == Codes::kModeADV2 ? "Dbf_Change" : "Dbf_Dubl";
      // The row for person 1 carries a foreign country and a new name. The row for person 2
      // carries a special birth date and an actual address only.
      f.AddYearRow(table, 1, {{"FAM", U("ЗАГРАНИЧНАЯ")}, {"NAME1", U("ДЖЕЙН")}, {"SEX", U("Ж")}, {"COUNTRY", 840},
                              {"CITY", U("БОСТОН")}, {"CITYEXT", U("Г")}, {"HOUSE", "1"}, {"CANCNAME", 1},
                              {"DATAMARK", 1}});
      f.AddYearRow(table, 2, {{"FAM", U("ОСОБЫЙ")}, {"NAME1", U("ИВАН")}, {"NAME2", U("ПЕТРОВИЧ")},
                              {"TBIRTHDAY", 2}, {"MONBIRTH", 6}, {"YEARBIRTH", 1971}, {"F_CITY", U("ТУЛА")},
                              {"F_CITYEXT", U("Г")}, {"DATAMARK", 2}});
      break;
    }
    case Codes::kModeOldInfo:
      for (qint64 p : persons) {
        // The first person has no contract: no date or kind of payment either.
        // The additional tariff is a field of SZV-3 (2001) alone.
        TFields due = {{"CATCODE", U("НР")}, {"DOPCODE", f.Year() == 2001 ? 1 : 0}, {"FormType", U("ИСХД")},
                       {"SumPayOrg", 100.5}, {"SumTaxPers", 20.25}, {"CurrType", U("РУБ")}};
        // Only persons 2 and 3 get contract fields. Person 1's due row therefore lacks ContrNo,
        // ContrDate, PayType and PayName.
        if (p != 1) {
          due["ContrNo"] = "17";
          due["ContrDate"] = QDate(f.Year(), 1, 10);
          due["PayType"] = U("ДОГ");
          due["PayName"] = U("ПОДРЯД");
        }
        f.AddYearRow("Dbf_PersDue", p, due);
        // Month 3 has Sum 0 but SumDis 7.5. With skipZero only Sum and SumDis are checked, so this
        // row is still compared and is not taken for an empty month.
        f.AddYearRow("Dbf_Pays", p, {{"MonthNo", 1}, {"Sum", 1000.10}, {"SumDis", 5.0}});
        f.AddYearRow("Dbf_Pays", p, {{"MonthNo", 3}, {"Sum", 0.0}, {"SumDis", 7.5}});
        // Each person gets one stage. The privilege row attached to it through the returned key s
        // carries other territorial conditions.
        const qint64 s = f.AddStage(p, {{"PER_BEGIN", QDate(f.Year(), 1, 1)}, {"PER_END", QDate(f.Year(), 3, 31)},
                                        {"TER_COND", U("РКС")}, {"REGKOEF", 1.4}, {"SPEC_COND", U("27-1")},
                                        {"POSCODE", U("1010100А")}});
        f.AddPriv(s, {{"TER_COND", U("МКС")}, {"REGKOEF", 1.2}});
      }
      break;
    case Codes::kModeSZV4:
      for (qint64 p : persons) {
        f.AddYearRow("Dbf_PersDue", p, {{"CATCODE", U("НР")}, {"INSURPART", 1234.56}, {"ACCUMPART", 78.9},
                                        {"PrevIns", 10.0}, {"M_WORKDIS", 1}, {"D_WORKDIS", 2}, {"INFOTYPE", 1}});
        const qint64 s = f.AddStage(p, {{"PER_BEGIN", QDate(f.Year(), 1, 1)}, {"PER_END", QDate(f.Year(), 6, 30)},
                                        {"TER_COND", U("РКС")}, {"REGKOEF", 1.4}, {"SPEC_COND", U("27-1")},
                                        {"POSCODE", U("1010100А")}});
        f.AddPriv(s, {{"WRK_RSN", U("ИТС")}, {"WRK_INFO1", 5}, {"WRK_INFO2", 3}});
      }
      break;
    case Codes::kModeSZVK:
      for (qint64 p : persons) {
        // Each person gets its own converted organisation, stage and privilege row, all keyed by
        // the person's number.
        f.Add("Dbf_ConvOrg", {{"UNIQNUM", p}, {"UNIQLEV1", p}, {"ORGAN", U("ЗАВОД \"ИСКРА\"")}, {"ACTCODE", U("РАБОТА")}});
        f.Add("Dbf_ConvStage", {{"UNIQNUM", p}, {"UNIQLEV1", p}, {"PER_BEGIN", QDate(1980, 1, 1)},
                                {"PER_END", QDate(1990, 12, 31)}, {"TER_COND", U("РКС")}, {"REGKOEF", 1.5},
                                {"SPEC_COND", U("27-1")}, {"CRAFT", U("ТОКАРЬ")}});
        f.Add("Dbf_ConvPrivStg", {{"UNIQLEV1", p}, {"WRK_RSN", U("ИТС")}, {"WRK_INFO1", 4}, {"CRAFT", U("МАСТЕР")}});
      }
      break;
    case Codes::kModeDSV3:
      // There are two payment orders, UniqNum 7 (PayNum 123) and UniqNum 9 (PayNum 124). The DSV3
      // case forms the register for order 7, so the rows of order 9 must not come through.
      f.Add("Dbf_PayCharges", {{"UniqNum", 7}, {"PayNum", "123"}, {"PayDate", QDate(2009, 4, 1)},
                               {"MakeDate", QDate(2009, 4, 3)}, {"TotalSum", 150.30}});
      f.Add("Dbf_PayCharges", {{"UniqNum", 9}, {"PayNum", "124"}, {"PayDate", QDate(2009, 5, 1)},
                               {"MakeDate", QDate(2009, 5, 2)}, {"TotalSum", 999.0}});
      // Person 1 pays only under order 7. Person 2 has one row under order 7 and one under order
      // 9, which tests that a register takes only its own order's rows.
      f.AddYearRow("Dbf_AddPays", 1, {{"PayChargID", 7}, {"Sum", 100.0}, {"SumOrg", 50.0}});
      f.AddYearRow("Dbf_AddPays", 2, {{"PayChargID", 7}, {"Sum", 0.10}, {"SumOrg", 0.20}});
      f.AddYearRow("Dbf_AddPays", 2, {{"PayChargID", 9}, {"Sum", 999.0}, {"SumOrg", 0.0}});
      break;
    case StatementPack::kKind: {
      // The statement kind reads one organisation due row and three DUETYPE rows for the same
      // organisation and year.
      f.Add("DBF_OrgDue", {{"UNIQNUM", 1}, {"INFOYEAR", f.Year()}, {"CATCODE", U("НР")}, {"TARIF", U("Р")},
                           {"INSPART", 3001.05}, {"ACCPART", 400.55}, {"MENCOUNT", 3}, {"IN4XCOUNT", 2},
                           {"DATEFILL", QDate(f.Year(), 12, 31)}, {"FORMTYPE", U("ПОЛНАЯ")}});
      f.Add("Dbf_OrgUnDue", {{"UNIQLEV1", 1}, {"INFOYEAR", f.Year()}, {"DUETYPE", U("ЗНЧЛ")}, {"YEAR", f.Year() - 1},
                             {"INSPART", 50.0}, {"ACCPART", 5.0}});
      f.Add("Dbf_OrgUnDue", {{"UNIQLEV1", 1}, {"INFOYEAR", f.Year()}, {"DUETYPE", U("УПЛЧ")}, {"YEAR", f.Year()},
                             {"INSPART", 3000.0}, {"ACCPART", 400.0}});
      f.Add("Dbf_OrgUnDue", {{"UNIQLEV1", 1}, {"INFOYEAR", f.Year()}, {"DUETYPE", U("ЗКНЦ")}, {"YEAR", f.Year()},
                             {"INSPART", 51.05}, {"ACCPART", 5.55}});
      break;
    }
    default:
      break;
  }
}

// ---------------------------------------------------------------- reading back

struct TRead {
  // The array is indexed directly by record type, from RBTD to PACHK, hence its size of PACHK + 1.
  TRecord header[RecType::PACHK + 1];
  std::vector<TRecordNode> docs;
  QString error;
};

// The format is chosen by TFormatXML::IsXmlPack. Both branches fill the same header slots and
// document list, and an empty error means the whole pack was read.
TRead ReadPack(const QString& path) {
  TRead r;
  if (TFormatXML::IsXmlPack(path)) {
    TFormatXML x;
    x.SetQuiet(true);
    if (!x.OpenFile(path)) {
      r.error = x.LastError();
      return r;
    }
    // Every header record type in the range is requested, whether or not the pack holds it.
    for (int t = RecType::RBTD; t <= RecType::PACHK; ++t) x.GetRecord(t, r.header[t]);
    while (x.NextDocument()) r.docs.push_back(x.Document());
    // LastError is taken after the document loop, so a failure partway through the documents still
    // shows even when some were read.
    r.error = x.LastError();
    return r;
  }
  TPackFile p;
  // Text packs are read with OEM conversion turned on.
  p.SetOemConversion(true);
  if (!p.OpenRead(path)) {
    r.error = QStringLiteral("error %1").arg(p.ErrorCode());
    return r;
  }
  for (int t = RecType::RBTD; t <= RecType::PACHK; ++t) p.GetRecord(t, r.header[t]);
  while (p.ReadDocument()) r.docs.push_back(p.Document());
  if (p.Error()) r.error = QStringLiteral("error %1").arg(p.ErrorCode());
  return r;
}

// Names are gathered from every header record and then from the documents paired by index. A count
// mismatch fails without stopping the test, and only the common prefix of documents is compared.
QStringList Lost(const TRead& from, const TRead& to) {
  QStringList lost;
  for (int t = RecType::RBTD; t <= RecType::PACHK; ++t) RecordDiff::Lost(from.header[t], to.header[t], lost);
  EXPECT_EQ(from.docs.size(), to.docs.size());
  for (size_t i = 0; i < from.docs.size() && i < to.docs.size(); ++i) RecordDiff::Lost(from.docs[i], to.docs[i], lost);
  return lost;
}

// ---------------------------------------------------------------- the database side

// A table's rows as field texts, without keys; a person's key is replaced
// by the person's insurance number (or surname).
QList<TRow> Rows(TDocFixture& f, const QString& table, const QStringList& fields, const QString& personKey,
                 bool skipZero = false) {
  // The UniqNum→PayNum map lets a PayChargID be compared by order number rather than by a key that
  // each database assigns itself.
  QMap<qint64, QString> orders;
  TDbTable& pc = f.db.T("Dbf_PayCharges");
  for (pc.First(); !pc.Eof() && pc.RecNo() != 0; pc.Next()) orders[pc.GetInt("UniqNum")] = pc.GetString("PayNum").trimmed();
  QMap<qint64, QString> persons;
  TDbTable& pers = f.db.T("Dbf_PersInfo");
  // Filter, scope and (for the compared table) index tag are reset, so each walk sees every row of
  // the table in physical order.
  pers.SetFiltered(false);
  pers.ClearScope();
  for (pers.First(); !pers.Eof() && pers.RecNo() != 0; pers.Next())
    persons[pers.GetInt("UNIQNUM")] = pers.GetString("FAM").trimmed();
  TDbTable& t = f.db.T(table);
  t.SetFiltered(false);
  t.SetTag(QString());
  t.ClearScope();
  QList<TRow> rows;
  for (t.First(); !t.Eof() && t.RecNo() != 0; t.Next()) {
    TRow r;
    for (const QString& field : fields) {
      const QString text = t.GetString(field).trimmed();
      // Numeric fields go through Money::ParseOr0 and QString::number, so "1000.10" and "1000.1"
      // both become "1000.1". Text fields are compared trimmed.
      r[field] = t.Field(t.FieldIndex(field)).type == Dbf::TFieldType::Num ? QString::number(Money::ParseOr0(text))
                                                                            : text;
    }
    // The key is replaced by the surname from the person map, so rows match across the source and
    // target databases whatever keys each assigned.
    if (!personKey.isEmpty()) r[personKey] = persons.value(t.GetInt(personKey));
    if (fields.contains("PayChargID")) r["PayChargID"] = orders.value(t.GetInt("PayChargID"));
    // All fields except the last are tested. For Dbf_Pays (Sum, SumDis, MonthNo) a row with Sum 0
    // and SumDis 0 is skipped whatever its month.
    if (skipZero && std::all_of(fields.begin(), fields.end() - 1, [&](const QString& k) { return r[k] == "0"; }))
      continue;
    rows << r;
  }
  // Rows are sorted by their values in field-name order, so the order in which rows were stored or
  // loaded does not affect the comparison.
  std::sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) { return a.values() < b.values(); });
  return rows;
}

// Rows are turned into key=value lists, one row per line, only for the failure message.
QString Show(const QList<TRow>& rows) {
  QStringList s;
  for (const TRow& r : rows) {
    QStringList f;
    for (auto it = r.begin(); it != r.end(); ++it) f << it.key() + "=" + it.value();
    s << f.join(',');
  }
  return s.join("\n");
}

// These are the registration address fields; Fact() gives the same names with the F_ prefix for
// the actual address.
const QStringList kReg = {"COUNTRY", "INDEX", "REGION", "REGEXT", "DISTR", "DISTREXT", "CITY", "CITYEXT",
                          "SETTLE", "SETEXT", "STREET", "STREXT", "HOUSE", "EXT", "FLAT"};
QStringList Fact() {
  QStringList f;
  for (const QString& x : kReg) f << "F_" + x;
  return f;
}
const QStringList kNames = {"PFNUM", "FAM", "NAME1", "NAME2"};
const QStringList kConditions = {"SPEC_COND", "POSCODE", "STG_RSN", "STG_INFO1", "STG_INFO2", "STG_INFO3",
                                 "WRK_RSN", "WRK_INFO1", "WRK_INFO2", "WRK_INFO3", "TER_COND", "REGKOEF"};

// A single table check drives both reading the source and reading the loaded database, with the
// format exclusions applied to its field list first.
struct TTableCheck {
  QString table;
  QStringList fields;
  QString personKey;  // the field holding the person's key, "" for none
  // Rows whose numbers are all 0 are no data (a loaded person gets all
  // twelve months).
  bool skipZero = false;
  // Fields one format has no place for.
  QStringList notInText = {}, notInXml = {};
};

// The tables and fields a kind's pack brings into a database.
QList<TTableCheck> Loaded(int mode, bool xml) {
  // ADV2, ADV3, the statement kind and any other mode return an empty list. LoadAndCompare then
  // returns before loading anything.
  switch (mode) {
    case Codes::kModeADV1:
      return {{"Dbf_PersInfo",
               QStringList{"FAM", "NAME1", "NAME2", "SEX", "NATIONAL", "TBIRTHDAY", "BIRTHDAY", "DAYBIRTH", "MONBIRTH",
                           "YEARBIRTH", "TBIRTHPL", "BSETTLE", "BDISTR", "BREGION", "TDOC", "NDOC", "DOCSERROM",
                           "DOCSERRUS", "DOCNUM", "DATEGIVE", "WHOGIVE", "PHONE"} +
                   kReg + Fact(),
               ""}};
    case Codes::kModeOldInfo:
      // PayName is not compared after the text format, and REGKOEF of stages and privileges is not
      // compared after XML.
      return {{"Dbf_PersInfo", kNames, ""},
              {"Dbf_PersDue",
               {"FormType", "ContrNo", "ContrDate", "PayType", "PayName", "CATCODE", "CurrType", "SumPayOrg",
                "SumTaxPers", "DOPCODE"},
               "UNIQLEV1", false, {"PayName"}},
              {"Dbf_Pays", {"Sum", "SumDis", "MonthNo"}, "UNIQLEV1", true},
              {"Dbf_Stage", QStringList{"PER_BEGIN", "PER_END"} + kConditions, "UNIQLEV1", false, {}, {"REGKOEF"}},
              {"Dbf_PrivStg", kConditions, "", false, {}, {"REGKOEF"}}};
    case Codes::kModeSZV4:
      return {{"Dbf_PersInfo", kNames + Fact(), ""},
              {"Dbf_PersDue",
               {"INSURPART", "ACCUMPART", "ADDTARIF", "PrevIns", "PrevAcc", "M_WORKDIS", "D_WORKDIS", "M_SAL_LES",
                "D_SAL_LES", "CATCODE", "DOPCODE", "INFOTYPE", "CORRTYPE"},
               "UNIQLEV1", false, {"PrevIns", "PrevAcc"}},
              {"Dbf_Stage", QStringList{"PER_BEGIN", "PER_END"} + kConditions, "UNIQLEV1", false, {}, {"REGKOEF"}},
              {"Dbf_PrivStg", kConditions, "", false, {}, {"REGKOEF"}}};
    case Codes::kModeSZVK:
      return {{"Dbf_PersInfo",
               kNames + QStringList{"TBIRTHDAY", "BIRTHDAY", "DAYBIRTH", "MONBIRTH", "YEARBIRTH", "LIVECOND", "DISTRKOEF",
                                    "SZVKCTYPE"},
               ""},
              {"Dbf_ConvOrg", {"ORGAN", "ACTCODE"}, "UNIQLEV1"},
              {"Dbf_ConvStage", QStringList{"PER_BEGIN", "PER_END", "STG_INFO0", "CRAFT"} + kConditions, ""},
              {"Dbf_ConvPrivStg", QStringList{"STG_INFO0", "CRAFT"} + kConditions, ""}};
    case Codes::kModeDSV1:
      // Loaded receives the format of the pack file, not of the case. A DSV1 pack in text form is
      // therefore never loaded or compared, whether formed or converted.
      if (!xml) return {};
      return {{"Dbf_PersInfo", kNames + Fact() + QStringList{"DECLADDPAY", "DATEDECLAP"}, ""}};
    case Codes::kModeDSV3:
      return {{"Dbf_PersInfo", kNames, ""},
              {"Dbf_PayCharges", {"PayNum", "PayDate", "MakeDate"}, ""},
              {"Dbf_AddPays", {"Sum", "SumOrg", "PayChargID"}, "UNIQLEV1"}};
    default:
      return {};
  }
}

// ---------------------------------------------------------------- the table

// The person whose address the text format cuts.
const QStringList kCut = {U("ДЛИННЫЙ")};

struct TRoundTrip {
  // The name also becomes the test's name suffix in the instantiation.
  const char* name;
  int mode;
  int year;
  bool xml;
  qint64 order;  // payment order of a register
  // What the other format cannot hold, as pack convert names it.
  QStringList toOther;
  // And back again.
  QStringList back;
};

class PackRoundTrip : public ::testing::TestWithParam<TRoundTrip> {
protected:
  // The options are built from the case: quarter 1 for years before 2002 (the 2000 and 2001 cases)
  // and 0 otherwise, a fixed date, the output folder and the case's payment order. The statement
  // kind is formed through StatementPack::Form; every other kind goes through TPackForming.
  TFormingResult Form(TDocFixture& f, const TRoundTrip& c, const QString& folder) {
    TFormingOptions o;
    o.mode = c.mode;
    o.year = c.year;
    o.xml = c.xml;
    o.quarter = c.year < 2002 ? 1 : 0;
    o.date = QDate(2009, 6, 15);
    o.countForms = false;
    o.keepFolder = folder;
    o.payChargId = c.order;
    if (c.mode == StatementPack::kKind) return StatementPack::Form(f.Box(), 1, o);
    return TPackForming(f.Box()).Run(o);
  }
  // The pack loaded into a fresh database, compared table by table: the
  // persons the pack holds, with every field it carries.
  void LoadAndCompare(TDocFixture& source, const TRoundTrip& c, const QString& path, int documents,
                      const QString& what) {
    // The checks depend on the format of the file being loaded. The text and xml flags below also
    // account for the format the case was formed in.
    const QList<TTableCheck> checks = Loaded(c.mode, TFormatXML::IsXmlPack(path));
    // What passed through the text format on its way here: formed as text,
    // or loaded from text.
    const bool text = !TFormatXML::IsXmlPack(path) || !c.xml;
    // A formed XML pack gives text false and xml true. An XML case converted to text gives both
    // flags true, so the exclusions of both formats apply.
    const bool xml = TFormatXML::IsXmlPack(path) || c.xml;
    if (checks.isEmpty()) return;
    // Each load goes into a new empty database for the case's year, holding only the country row.
    TDocFixture target;
    target.SetYear(c.year);
    target.Add("Dbf_CLCntr", {{"CODE", 840}, {"COUNTRY", U("США")}});
    const TLoadResult r = TPackLoad(target.Box()).Load(path);
    ASSERT_TRUE(r.ok) << what.toStdString() << ": " << r.error.toStdString() << " "
                      << r.protocol.join('|').toStdString();
    EXPECT_EQ(r.documents, documents) << what.toStdString();
    // The surnames of loaded persons decide which source rows belong to persons the pack actually
    // holds.
    QStringList inPack;
    for (const TRow& p : Rows(target, "Dbf_PersInfo", {"FAM"}, QString())) inPack << p["FAM"];
    EXPECT_EQ(inPack.size(), documents) << what.toStdString();
    // The text format cuts a long address (the protocol names the person):
    // that address is left out of the comparison; and it holds no double
    // quote, an apostrophe stands for it.
    auto mask = [&](QList<TRow>& rows) {
      for (TRow& row : rows) {
        if (!text) continue;
        // For ДЛИННЫЙ, every registration and actual address field is removed from the row on both
        // sides.
        if (kCut.contains(row.value("FAM")))
          for (const QString& k : kReg + Fact()) row.remove(k);
        // Every double quote becomes an apostrophe, on both sides, because the text format holds
        // none.
        for (QString& v : row) v.replace(QLatin1Char('"'), QLatin1Char('\''));
      }
    };
    for (const TTableCheck& t : checks) {
      QStringList fields = t.fields;
      if (text)
        for (const QString& n : t.notInText) fields.removeAll(n);
      if (xml)
        for (const QString& n : t.notInXml) fields.removeAll(n);
      // Source and target are read with the same reduced field list and person key, so the two
      // lists differ only in content.
      QList<TRow> a = Rows(source, t.table, fields, t.personKey, t.skipZero),
                  b = Rows(target, t.table, fields, t.personKey, t.skipZero);
      // Rows of persons, or of an order, that are not in the pack.
      a.erase(std::remove_if(a.begin(), a.end(),
                             [&](const TRow& row) {
                               // A row with no person key yields an empty name and is kept, unless
                               // it belongs to a payment order other than the one numbered 123.
                               const QString who = t.table == "Dbf_PersInfo" ? row.value("FAM") : row.value(t.personKey);
                               // In the DSV3 case, person 2's Dbf_AddPays row under order 9 maps
                               // to PayChargID "124" and is dropped, as is the Dbf_PayCharges row
                               // with PayNum 124.
                               return (!who.isEmpty() && !inPack.contains(who)) ||
                                      (row.contains("PayChargID") && row["PayChargID"] != "123") ||
                                      (row.contains("PayNum") && row["PayNum"] != "123");
                             }),
              a.end());
      // The same masking is applied to both lists so that removed fields and replaced quotes
      // cannot cause a mismatch by themselves.
      mask(a);
      mask(b);
      EXPECT_TRUE(a == b) << what.toStdString() << " " << t.table.toStdString() << "\nsource:\n"
                      << Show(a).toStdString() << "\nloaded:\n"
                      << Show(b).toStdString();
    }
  }
};

TEST_P(PackRoundTrip, FormLoadConvertAndBack) {
  const TRoundTrip c = GetParam();
  TDocFixture source;
  source.SetYear(c.year);
  source.Box().Cfg().CheckADV1OnPFNum = false;
  AddPersons(source);
  AddKindData(source, c.mode);
  QTemporaryDir out;
  const TFormingResult formed = Form(source, c, out.path());
  // Exactly one pack must be formed. On failure the fixture's recorded I/O texts are printed.
  ASSERT_EQ(formed.packs.size(), 1) << source.db.Io().Texts().join('|').toStdString();
  const QString file = QDir(out.path()).filePath(formed.packs[0].fileName);
  const TRead read = ReadPack(file);
  ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
  // What forming writes passes the built-in check.
  TBoxVerifyLookups lookups(source.Box());
  // Verification uses lookups built over the source database; the converted packs are later
  // checked with the same lookups.
  const TVerifyReport verified = PackVerify::File(file, &lookups);
  EXPECT_FALSE(verified.HasErrors()) << verified.ReportLines().join('\n').toStdString();

  // 1. Into a fresh database.
  LoadAndCompare(source, c, file, formed.packs[0].documents, QStringLiteral("formed"));

  // 2. Into the other format, which names what it cannot hold.
  if (c.mode == Codes::kModeDSV3) return;  // the register exists in XML only
  QTemporaryDir other;
  PackConvert::TOptions o;
  // Country code 840 maps to США and any other code to an empty name.
  o.countryName = [](int code) { return code == 840 ? U("США") : QString(); };
  const PackConvert::TResult there = PackConvert::Convert(file, other.path(), o);
  ASSERT_TRUE(there.ok) << there.error.toStdString();
  const TRead converted = ReadPack(there.output);
  ASSERT_TRUE(converted.error.isEmpty()) << converted.error.toStdString();
  const TVerifyReport convertedVerified = PackVerify::File(there.output, &lookups);
  EXPECT_FALSE(convertedVerified.HasErrors()) << convertedVerified.ReportLines().join('\n').toStdString();
  // The joined lists are compared as strings, so the names must match in content and also in
  // order.
  EXPECT_EQ(Lost(read, converted).join(", ").toStdString(), there.dropped.join(", ").toStdString())
      << "the report names exactly what is missing";
  // The names the conversion reported must also equal the case's toOther list, in the same order.
  EXPECT_EQ(there.dropped.join(", ").toStdString(), c.toOther.join(", ").toStdString());
  // The converted pack goes into yet another fresh database and must hold the same persons and
  // document count as the formed pack.
  LoadAndCompare(source, c, there.output, formed.packs[0].documents, QStringLiteral("converted"));

  // 3. And back: what it was, but for what the other format could not hold.
  QTemporaryDir again;
  // The same options convert the pack back, which yields a file in the case's original format.
  const PackConvert::TResult back = PackConvert::Convert(there.output, again.path(), o);
  ASSERT_TRUE(back.ok) << back.error.toStdString();
  const TRead returned = ReadPack(back.output);
  EXPECT_EQ(Lost(converted, returned).join(", ").toStdString(), back.dropped.join(", ").toStdString());
  EXPECT_EQ(back.dropped.join(", ").toStdString(), c.back.join(", ").toStdString());
  // Every name that either direction was allowed to drop is removed. Whatever is left was lost
  // between the formed pack and the returned one.
  QStringList lostInAll = Lost(read, returned);
  for (const QString& l : c.toOther + c.back) lostInAll.removeAll(l);
  EXPECT_TRUE(lostInAll.isEmpty()) << lostInAll.join(", ").toStdString();
}

// Each XML case except DSV3 expects the three РБТД organisation fields to be dropped on the way to
// text. Text cases list what XML cannot hold, and no case expects anything dropped on the way
// back.
INSTANTIATE_TEST_SUITE_P(
    KindsAndFormats, PackRoundTrip,
    ::testing::Values(
        TRoundTrip{"ADV1_text", Codes::kModeADV1, 2004, false, 0, {}, {}},
        TRoundTrip{"ADV1_xml", Codes::kModeADV1, 2004, true, 0, {U("РБТД.ShortName"), U("РБТД.CodeJP"), U("РБТД.OrgForm")}, {}},
        TRoundTrip{"ADV2_text", Codes::kModeADV2, 2004, false, 0, {}, {}},
        TRoundTrip{"ADV2_xml", Codes::kModeADV2, 2004, true, 0, {U("РБТД.ShortName"), U("РБТД.CodeJP"), U("РБТД.OrgForm")}, {}},
        TRoundTrip{"ADV3_text", Codes::kModeADV3, 2004, false, 0, {}, {}},
        TRoundTrip{"ADV3_xml", Codes::kModeADV3, 2004, true, 0, {U("РБТД.ShortName"), U("РБТД.CodeJP"), U("РБТД.OrgForm")}, {}},
        TRoundTrip{"SZV1_text", Codes::kModeOldInfo, 2000, false, 0, {U("СТАЖ.TerrCoef"), U("ЛГОТ.TerrCoef")}, {}},
        TRoundTrip{"SZV1_xml", Codes::kModeOldInfo, 2000, true, 0, {U("РБТД.ShortName"), U("РБТД.CodeJP"), U("РБТД.OrgForm"), U("ИН20.PayKindName")}, {}},
        TRoundTrip{"SZV3_text", Codes::kModeOldInfo, 2001, false, 0, {U("СТАЖ.TerrCoef"), U("ЛГОТ.TerrCoef")}, {}},
        TRoundTrip{"SZV3_xml", Codes::kModeOldInfo, 2001, true, 0, {U("РБТД.ShortName"), U("РБТД.CodeJP"), U("РБТД.OrgForm"), U("ИН30.PayKindName")}, {}},
        TRoundTrip{"SZV4_text", Codes::kModeSZV4, 2004, false, 0, {U("ПАЧК.Year"), U("СТАЖ.TerrCoef")}, {}},
        TRoundTrip{"SZV4_xml", Codes::kModeSZV4, 2004, true, 0, {U("РБТД.ShortName"), U("РБТД.CodeJP"), U("РБТД.OrgForm"), U("ИН41.PrevInsurance")}, {}},
        TRoundTrip{"SZVK_text", Codes::kModeSZVK, 2004, false, 0, {U("ПАЧК.CalcYear"), U("КОНВ.TotalYears"), U("КОНВ.TerrCount"), U("КОНВ.OsobCount"), U("КОНВ.VyslCount"), U("ТЕРР"), U("ОСОБ"), U("ВЫСЛ")}, {}},
        TRoundTrip{"SZVK_xml", Codes::kModeSZVK, 2004, true, 0, {U("РБТД.ShortName"), U("РБТД.CodeJP"), U("РБТД.OrgForm")}, {}},
        TRoundTrip{"DSV1_text", Codes::kModeDSV1, 2009, false, 0, {}, {}},
        TRoundTrip{"DSV1_xml", Codes::kModeDSV1, 2009, true, 0, {U("РБТД.ShortName"), U("РБТД.CodeJP"), U("РБТД.OrgForm")}, {}},
        TRoundTrip{"DSV3_xml_order7", Codes::kModeDSV3, 2009, true, 7, {}, {}},
        TRoundTrip{"ADV11_text", StatementPack::kKind, 2005, false, 0, {}, {}},
        TRoundTrip{"ADV11_xml", StatementPack::kKind, 2005, true, 0, {U("РБТД.ShortName"), U("РБТД.CodeJP"), U("РБТД.OrgForm"), U("ВУПЛ.FormTypeText")}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
