/*
 * Builds the person data for the completeness tests: for each document kind, a person whose data
 * pass the rules, plus a table of named edits that make that person complete or incomplete. A test
 * takes CompletePerson(kind), applies a TKindCase's edit, stores the result for the year
 * CaseYear(kind) and compares the rules' answer with the case's complete flag. Child rows marked
 * with kOther are placed where the rules may not see them, so an edit can move a row to another
 * year or person without deleting it. Clear, Merge, Named and Actual3 keep the edits short.
 */
#pragma once
// One person's data per document kind, and the ways of being incomplete
// that the rules catch. The same cases run over in-memory tables and over
// a real temporary database.
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <vector>

using TRow = QMap<QString, QString>;

// Row marks that place a child row outside what the rules may see:
// "@other" = "year" (previous reporting year) or "person" (another person).
inline const QString kOther = QStringLiteral("@other");

// Keys are case-sensitive QMap keys, so edits must spell fields exactly as CompletePerson does,
// for example "FormType" and "Sum".
struct TPersonData {
  TRow person;                        // PersInf.dbf fields, values as typed
  QMap<QString, QList<TRow>> children;  // object name -> rows of the person
};

// complete is the expected answer for kind after the edit; kinds 0, 9 and 12 have no rules and
// expect true even with an empty person.
struct TKindCase {
  const char* name;
  int kind;
  bool complete;
  std::function<void(TPersonData&)> edit;  // applied to the kind's complete person
};

namespace PersonCases {
inline QString U(const char* s) { return QString::fromUtf8(s); }

// Fields that are absent are ignored, so clearing a field that was never set leaves the row as it
// was.
inline void Clear(TRow& row, std::initializer_list<const char*> fields) {
  for (const char* f : fields) row.remove(QString::fromLatin1(f));
}

// A surname, a first name and an insurance number; six of the eight sample kinds start from this.
inline TRow Named() { return {{"FAM", U("ИВАНОВА")}, {"NAME1", U("МАРИЯ")}, {"PFNUM", "11223344595"}}; }

// Three parts of the actual address; the cases treat three parts as enough and two as too few.
inline TRow Actual3() { return {{"F_INDEX", "101000"}, {"F_REGION", U("МОСКВА")}, {"F_STREET", U("ТВЕРСКАЯ")}}; }

// Later values win: keys of b overwrite those of a, and a is returned so that calls can be nested.
inline TRow& Merge(TRow& a, const TRow& b) {
  for (auto it = b.begin(); it != b.end(); ++it) a[it.key()] = it.value();
  return a;
}

// The reporting year the cases of a kind are evaluated for.
inline int CaseYear(int kind) {
  // Each kind is checked in a year its sample dates fall in: kind 4 uses 2000, where its work
  // period starts on 01.01.2000. Kinds 7 and 8 use 2010, the year of the declaration dated
  // 01.02.2010, and all other kinds use 2005.
  if (kind == 4) return 2000;
  if (kind == 7 || kind == 8) return 2010;
  return 2005;
}

// A person whose data of the kind are complete.
inline TPersonData CompletePerson(int kind) {
  // p aliases d.person, so assigning or merging into p fills the returned person.
  TPersonData d;
  TRow& p = d.person;
  switch (kind) {
    case 1:
      // Registration address only, birth region only: the bracket groups
      // pass through their second rule.
      p = {{"FAM", U("ПЕТРОВ")}, {"NAME1", U("ИВАН")},    {"SEX", U("М")},
           {"TDOC", "14"},       {"DOCSERROM", "45"},      {"DOCSERRUS", "01"},
           {"DOCNUM", "123456"}, {"DATEGIVE", "01.02.2003"}, {"BIRTHDAY", "05.06.1970"},
           {"BREGION", U("ТВЕРСКАЯ")}, {"DATEANKT", "10.01.2005"},
           {"INDEX", "170000"},  {"REGION", U("ТВЕРСКАЯ")}, {"CITY", U("ТВЕРЬ")}};
      break;
    case 2:
      p = Named();
      // The change row's FAM is its one changed field; the cases swap it for CANCNAME, BIRTHDAY or
      // address parts.
      d.children["Dbf_Change"] = {{{"FILLDATE", "01.03.2005"}, {"FAM", U("СИДОРОВА")}}};
      break;
    case 3:
      p = Named();
      Merge(p, {{"SEX", U("Ж")}, {"TDOC", "14"}, {"DOCSERROM", "45"}, {"DOCSERRUS", "01"}, {"DOCNUM", "654321"},
                {"DATEGIVE", "02.02.2002"}, {"DAYBIRTH", "0"}, {"MONBIRTH", "0"}, {"YEARBIRTH", "1965"},
                {"BSETTLE", U("ТОРЖОК")}});
      // DATAMARK 1 alone satisfies the duplicate application; with DATAMARK 0 the cases need a
      // cancelled settlement or address parts instead.
      d.children["Dbf_Dubl"] = {{{"FILLDATE", "01.04.2005"}, {"DATAMARK", "1"}}};
      break;
    case 4:
      p = Named();
      d.children["Dbf_PersDue"] = {{{"CATCODE", U("НР")}, {"FormType", U("ИСХД")}, {"SumPayOrg", "1200.50"},
                                    {"CurrType", U("РУБ")}, {"PayType", "1"}}};
      // Two earnings rows, the first one zero: the "earnings all zero" case only has to zero row
      // 1, and "disability pay only" adds SumDis to row 0.
      d.children["Dbf_Pays"] = {{{"MonthNo", "1"}, {"Sum", "0"}}, {{"MonthNo", "2"}, {"Sum", "5000"}}};
      break;
    case 5:
      p = Named();
      Merge(p, Actual3());
      d.children["Dbf_PersDue"] = {{{"CATCODE", U("НР")}, {"INFOTYPE", "1"}, {"INSURPART", "1500.25"}}};
      // The work period covers 2005, the CaseYear of kind 5.
      d.children["Dbf_Stage"] = {{{"UNIQNUM", "1"}, {"PER_BEGIN", "01.01.2005"}, {"PER_END", "31.12.2005"}}};
      break;
    case 6:
      p = Named();
      // The employer row below is already marked as another year, yet the person counts as
      // complete; the "employer of another person" case overwrites that mark with "person".
      Merge(p, {{"DATEREG", "01.01.2004"}, {"BIRTHDAY", "01.01.1950"}});
      // Employers before 2002 are not bound to a reporting year.
      d.children["Dbf_ConvOrg"] = {{{"UNIQNUM", "1"}, {"ORGAN", U("ЗАВОД")}, {kOther, "year"}}};
      break;
    case 7:
      // Kind 7 does not start from Named(), so it has no PFNUM, and none of the kind 7 cases touch
      // it.
      p = {{"FAM", U("ИВАНОВА")}, {"NAME1", U("МАРИЯ")}, {"DATEDECLAP", "01.02.2010"}, {"DECLADDPAY", "T"}};
      Merge(p, Actual3());
      break;
    case 8:
      p = Named();
      d.children["Dbf_AddPays"] = {{{"Sum", "1000"}, {"SumOrg", "1000"}}};
      break;
    // Kinds with no sample, such as 0, 9 and 12, get an empty person.
    default:
      break;
  }
  return d;
}

// Built once on the first call and returned by reference. An edit that indexes a child row with
// [0] or [1] relies on CompletePerson of the same kind creating that row, so the two must change
// together.
inline const std::vector<TKindCase>& KindCases() {
  using D = TPersonData;
  static const std::vector<TKindCase> cases = {
      // Questionnaire.
      {"complete", 1, true, [](D&) {}},
      {"no questionnaire date", 1, false, [](D& d) { Clear(d.person, {"DATEANKT"}); }},
      {"no surname", 1, false, [](D& d) { Clear(d.person, {"FAM"}); }},
      {"document type 0", 1, false, [](D& d) { d.person["TDOC"] = "0"; }},
      {"no issue date", 1, false, [](D& d) { Clear(d.person, {"DATEGIVE"}); }},
      {"no Russian series", 1, false, [](D& d) { Clear(d.person, {"DOCSERRUS"}); }},
      {"no birth date", 1, false, [](D& d) { Clear(d.person, {"BIRTHDAY"}); }},
      {"birth year only", 1, true, [](D& d) { Clear(d.person, {"BIRTHDAY"}); d.person["YEARBIRTH"] = "1970"; }},
      {"no birth place", 1, false, [](D& d) { Clear(d.person, {"BREGION"}); }},
      {"birth country only", 1, false, [](D& d) { Clear(d.person, {"BREGION"}); d.person["BCOUNTRY"] = "643"; }},
      {"birth country and district", 1, true,
       [](D& d) { Clear(d.person, {"BREGION"}); Merge(d.person, {{"BCOUNTRY", "643"}, {"BDISTR", U("Р-Н")}}); }},
      {"two address parts", 1, false, [](D& d) { Clear(d.person, {"CITY"}); }},
      {"index 0 is not a part", 1, false, [](D& d) { d.person["INDEX"] = "0"; }},
      {"blank parts are not parts", 1, false, [](D& d) { d.person["CITY"] = "   "; }},
      {"actual address only", 1, true,
       [](D& d) { Clear(d.person, {"INDEX", "REGION", "CITY"}); Merge(d.person, Actual3()); }},
      // Exchange application.
      {"complete", 2, true, [](D&) {}},
      {"no insurance number", 2, false, [](D& d) { Clear(d.person, {"PFNUM"}); }},
      {"no application", 2, false, [](D& d) { d.children.remove("Dbf_Change"); }},
      {"application of another year", 2, false, [](D& d) { d.children["Dbf_Change"][0][kOther] = "year"; }},
      {"application of another person", 2, false, [](D& d) { d.children["Dbf_Change"][0][kOther] = "person"; }},
      {"no fill-in date", 2, false, [](D& d) { Clear(d.children["Dbf_Change"][0], {"FILLDATE"}); }},
      {"nothing changed", 2, false, [](D& d) { Clear(d.children["Dbf_Change"][0], {"FAM"}); }},
      {"name cancelled", 2, true,
       [](D& d) { Clear(d.children["Dbf_Change"][0], {"FAM"}); d.children["Dbf_Change"][0]["CANCNAME"] = "1"; }},
      {"birth date changed", 2, true,
       [](D& d) { Clear(d.children["Dbf_Change"][0], {"FAM"}); d.children["Dbf_Change"][0]["BIRTHDAY"] = "01.01.1960"; }},
      {"two actual-address parts", 2, false,
       [](D& d) {
         // Removing FAM leaves the change row with no changed field, so only the address parts
         // decide the result.
         Clear(d.children["Dbf_Change"][0], {"FAM"});
         Merge(d.children["Dbf_Change"][0], {{"F_REGION", "A"}, {"F_CITY", "B"}});
       }},
      {"three actual-address parts", 2, true,
       [](D& d) {
         // A third part, the house, makes the address change enough.
         Clear(d.children["Dbf_Change"][0], {"FAM"});
         Merge(d.children["Dbf_Change"][0], {{"F_REGION", "A"}, {"F_CITY", "B"}, {"F_HOUSE", "1"}});
       }},
      // Duplicate application.
      {"complete", 3, true, [](D&) {}},
      {"no document number", 3, false, [](D& d) { Clear(d.person, {"DOCNUM"}); }},
      {"no birth place", 3, false, [](D& d) { Clear(d.person, {"BSETTLE"}); }},
      {"birth country only", 3, true, [](D& d) { Clear(d.person, {"BSETTLE"}); d.person["BCOUNTRY"] = "643"; }},
      {"no application", 3, false, [](D& d) { d.children.remove("Dbf_Dubl"); }},
      {"no fill-in date", 3, false, [](D& d) { Clear(d.children["Dbf_Dubl"][0], {"FILLDATE"}); }},
      {"no data mark, nothing changed", 3, false, [](D& d) { d.children["Dbf_Dubl"][0]["DATAMARK"] = "0"; }},
      {"no data mark, settlement cancelled", 3, true,
       [](D& d) { Merge(d.children["Dbf_Dubl"][0], {{"DATAMARK", "0"}, {"CANCSETL", "1"}}); }},
      {"no data mark, registration address", 3, true,
       [](D& d) {
         // Three registration address parts stand in for the missing data mark.
         Merge(d.children["Dbf_Dubl"][0], {{"DATAMARK", "0"}, {"INDEX", "1"}, {"CITY", "C"}, {"HOUSE", "2"}});
       }},
      // Individual information before 2002.
      {"complete", 4, true, [](D&) {}},
      {"no form type", 4, false, [](D& d) { Clear(d.children["Dbf_PersDue"][0], {"FormType"}); }},
      {"no contributions row", 4, false, [](D& d) { d.children.remove("Dbf_PersDue"); }},
      {"no earnings", 4, false, [](D& d) { d.children.remove("Dbf_Pays"); }},
      {"earnings all zero", 4, false, [](D& d) { d.children["Dbf_Pays"][1]["Sum"] = "0"; }},
      {"disability pay only", 4, true,
       [](D& d) { d.children["Dbf_Pays"][1]["Sum"] = "0"; d.children["Dbf_Pays"][0]["SumDis"] = "300"; }},
      {"earnings of another year", 4, false, [](D& d) { d.children["Dbf_Pays"][1][kOther] = "year"; }},
      {"no payment sums", 4, false, [](D& d) { Clear(d.children["Dbf_PersDue"][0], {"SumPayOrg"}); }},
      {"person's payment sum instead", 4, true,
       [](D& d) { Clear(d.children["Dbf_PersDue"][0], {"SumPayOrg"}); d.children["Dbf_PersDue"][0]["SumTaxPers"] = "7"; }},
      {"no currency", 4, false, [](D& d) { Clear(d.children["Dbf_PersDue"][0], {"CurrType"}); }},
      {"no earnings, a work period", 4, true,
       [](D& d) {
         // Without earnings, a work period in CaseYear(4), which is 2000, is enough.
         d.children.remove("Dbf_Pays");
         d.children["Dbf_Stage"] = {{{"UNIQNUM", "1"}, {"PER_BEGIN", "01.01.2000"}}};
       }},
      {"no currency, a work period", 4, true,
       [](D& d) {
         // A work period in the year also makes up for the missing currency.
         Clear(d.children["Dbf_PersDue"][0], {"CurrType"});
         d.children["Dbf_Stage"] = {{{"UNIQNUM", "1"}, {"PER_BEGIN", "01.01.2000"}}};
       }},
      {"no earnings, a work period of another year", 4, false,
       [](D& d) {
         // The period starts in 1999 and is marked as another year, so it does not count.
         d.children.remove("Dbf_Pays");
         d.children["Dbf_Stage"] = {{{"UNIQNUM", "1"}, {"PER_BEGIN", "01.01.1999"}, {kOther, "year"}}};
       }},
      // Individual information from 2002.
      {"complete", 5, true, [](D&) {}},
      {"no insurance number", 5, false, [](D& d) { Clear(d.person, {"PFNUM"}); }},
      {"two actual-address parts", 5, false, [](D& d) { Clear(d.person, {"F_STREET"}); }},
      {"no contributions row", 5, false, [](D& d) { d.children.remove("Dbf_PersDue"); }},
      {"no category", 5, false, [](D& d) { Clear(d.children["Dbf_PersDue"][0], {"CATCODE"}); }},
      {"information type 0", 5, false, [](D& d) { d.children["Dbf_PersDue"][0]["INFOTYPE"] = "0"; }},
      {"no insurance part", 5, false, [](D& d) { d.children["Dbf_PersDue"][0]["INSURPART"] = "0"; }},
      {"disability days instead", 5, true,
       [](D& d) { Merge(d.children["Dbf_PersDue"][0], {{"INSURPART", "0"}, {"D_WORKDIS", "12"}}); }},
      {"maternity period instead", 5, true,
       [](D& d) {
         // The insurance part is zeroed and a stage row with the lowercase text "декрет" is
         // appended; the value test matches text in any case, so the row still counts.
         d.children["Dbf_PersDue"][0]["INSURPART"] = "0";
         d.children["Dbf_Stage"] << TRow{{"UNIQNUM", "2"}, {"STG_INFO3", U("декрет")}};
       }},
      {"child-care period of another person", 5, false,
       [](D& d) {
         // The same with the child-care text, but the row belongs to another person, so nothing
         // stands in for the zero insurance part.
         d.children["Dbf_PersDue"][0]["INSURPART"] = "0";
         d.children["Dbf_Stage"] << TRow{{"UNIQNUM", "2"}, {"STG_INFO3", U("ДЕТИ")}, {kOther, "person"}};
       }},
      {"no work period", 5, false, [](D& d) { d.children.remove("Dbf_Stage"); }},
      {"no work period, earlier accrual", 5, true,
       [](D& d) { d.children.remove("Dbf_Stage"); d.children["Dbf_PersDue"][0]["PrevAcc"] = "10"; }},
      {"work period of another year", 5, false, [](D& d) { d.children["Dbf_Stage"][0][kOther] = "year"; }},
      // A correction overrides every other rule.
      {"correction overrides", 5, true,
       [](D& d) {
         // The person fields and the stages are gone and the contributions row holds only
         // CORRTYPE, yet the case expects complete.
         d.person.clear();
         d.children.remove("Dbf_Stage");
         d.children["Dbf_PersDue"] = {{{"CORRTYPE", "1"}}};
       }},
      {"nothing at all", 5, false, [](D& d) { d.person.clear(); d.children.clear(); }},
      // Pre-registration service record.
      {"complete", 6, true, [](D&) {}},
      {"no registration date", 6, false, [](D& d) { Clear(d.person, {"DATEREG"}); }},
      {"no birth date", 6, false, [](D& d) { Clear(d.person, {"BIRTHDAY"}); }},
      {"no employer", 6, false, [](D& d) { d.children.remove("Dbf_ConvOrg"); }},
      {"employer of another person", 6, false, [](D& d) { d.children["Dbf_ConvOrg"][0][kOther] = "person"; }},
      // Additional contributions.
      {"complete", 7, true, [](D&) {}},
      {"declaration not made", 7, false, [](D& d) { d.person["DECLADDPAY"] = "F"; }},
      {"no declaration date", 7, false, [](D& d) { Clear(d.person, {"DATEDECLAP"}); }},
      {"two actual-address parts", 7, false, [](D& d) { Clear(d.person, {"F_INDEX"}); }},
      {"complete", 8, true, [](D&) {}},
      {"no insurance number", 8, false, [](D& d) { Clear(d.person, {"PFNUM"}); }},
      {"no contributions", 8, false, [](D& d) { d.children.remove("Dbf_AddPays"); }},
      {"contributions of another year", 8, false, [](D& d) { d.children["Dbf_AddPays"][0][kOther] = "year"; }},
      // Kinds without rules.
      {"no rules", 0, true, [](D& d) { d.person.clear(); }},
      {"no rules", 9, true, [](D& d) { d.person.clear(); }},
      {"no rules", 12, true, [](D& d) { d.person.clear(); }},
  };
  return cases;
}

}  // namespace PersonCases
