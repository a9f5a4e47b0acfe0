/*
 * Builds the sample packs the XML tests share: header, sender and pack records per kind plus a
 * list of document trees. Document fills fields by kind and varies them by seed, so the documents
 * of one pack take different branches, such as special or standard birth, a missing patronymic,
 * contract fields or the three condition variants. Periods and Conditions build the nested period
 * and line records. The parent's count fields are set to the number of children actually added.
 * Pack is the entry point, and Kinds lists the kinds the round-trip test is instantiated with.
 */
#pragma once
// Records of every kind with every field that the XML format carries filled,
// as the document kinds fill them; shared by the XML tests.
#include <QString>
#include <QTemporaryDir>
#include <vector>

#include "exchange/text/record.h"
#include "exchange/text/record_catalogue.h"

namespace XmlTest {

inline QString U(const char* s) { return QString::fromUtf8(s); }

struct TDoc {
  TRecordNode node;
};

struct TPack {
  int kind = 0;
  // The three header records start typed as ZGLV, RBTD and PACHK; kind is the document kind every
  // entry of docs is built as.
  TRecord zglv{RecType::ZGLV}, rbtd{RecType::RBTD}, pachk{RecType::PACHK};
  std::vector<TRecordNode> docs;
};





// Every part is fixed except the index and house, which follow the seed: seed 5 gives index 101005
// and house 6; UpdateText runs after all parts are set.
inline TAddressBlock RussianAddress(int seed) {
  TAddressBlock a;
  a.index = 101000 + seed;
  a.region = U("МОСКОВСКАЯ");
  a.regionType = U("ОБЛ");
  a.district = U("ХИМКИНСКИЙ");
  a.districtType = U("Р-Н");
  a.city = U("ХИМКИ");
  a.cityType = U("Г");
  a.settlement = U("СХОДНЯ");
  a.settlementType = U("МКР");
  a.street = U("ЛЕНИНА");
  a.streetType = U("УЛ");
  a.house = QString::number(seed + 1);
  a.building = QStringLiteral("2");
  a.flat = QStringLiteral("12");
  a.UpdateText();
  return a;
}

// The version comes from the caller: Pack passes 07.00, the text round trip 04.00.
inline TRecord MakeZglv(const char* version) {
  TRecord r(RecType::ZGLV);
  r.SetStr(Zglv::Version, QString::fromLatin1(version));
  r.SetStr(Zglv::ProgramName, U("KVARIS КРИВОЗЕР"));
  r.SetStr(Zglv::ProgramVersion, QStringLiteral("1.0.3"));
  return r;
}

// The full name holds quotes, an ampersand and angle brackets, which the XML writer has to escape;
// CodeIP is set only when entrepreneur is true.
inline TRecord MakeRbtd(bool entrepreneur = false) {
  TRecord r(RecType::RBTD);
  r.SetStr(Rbtd::Sender, U("РБТД"));
  r.SetStr(Rbtd::RegNum, QStringLiteral("067-001-000123"));
  r.SetStr(Rbtd::Inn, QStringLiteral("7701234567"));
  r.SetStr(Rbtd::Kpp, QStringLiteral("770101001"));
  r.SetStr(Rbtd::FullName, U("ООО \"РОМАШКА & К\" <ТЕСТ>"));
  r.SetStr(Rbtd::ShortName, U("РОМАШКА"));
  if (entrepreneur) r.SetStr(Rbtd::CodeIP, QStringLiteral("304770000123456"));
  r.SetStr(Rbtd::CodeJP, QStringLiteral("1027700123456"));
  r.SetStr(Rbtd::OrgForm, U("ООО"));
  return r;
}

// Fields common to all kinds come first; each later block sets only its own kind's fields, leaving
// them unset for the rest.
inline TRecord MakePachk(int kind) {
  TRecord r(RecType::PACHK);
  r.SetInt(Pachk::Number, 7);
  r.SetStr(Pachk::DocKindText, U("ОПИСЬ"));
  r.SetStr(Pachk::FormCode, U("ОП61"));
  r.SetDate(Pachk::Date, 20050115);
  r.SetInt(Pachk::One, 1);
  if (kind == RecType::IN41 || kind == RecType::IN42) {
    r.SetInt(Pachk::CalcYear, 2004);
    r.SetInt(Pachk::Year, 2004);
    // НР is the code WriteXml's category callback gives a full name to.
    r.SetStr(Pachk::Category, U("НР"));
    r.SetStr(Pachk::AddTariff, U("АВИА"));
    r.SetStr(Pachk::TerrCond, U("РКС"));
    r.SetStr(Pachk::InfoType, U("ИСХД"));
    r.SetStr(Pachk::CorrType, U("КОРР"));
    r.SetReal(Pachk::SumInsurance, 1500.5);
    r.SetReal(Pachk::SumFunded, 300);
    r.SetReal(Pachk::SumAddTariff, 12.34);
  }
  if (kind == RecType::IN20 || kind == RecType::IN30) {
    r.SetInt(Pachk::Quarter, 3);
    r.SetInt(Pachk::Year, 2000);
    r.SetReal(Pachk::SumEarnings, 45000.25);
    r.SetReal(Pachk::SumDisability, 1200);
  }
  // As forming writes them: the statement's category and year, and the
  // correction of the first record of work before registration.
  if (kind == RecType::VUPL) {
    r.SetInt(Pachk::CalcYear, 2004);
    r.SetStr(Pachk::Category, U("НР"));
  }
  if (kind == RecType::KONV) r.SetStr(Pachk::InfoType, U("ИСХД"));
  // DSV-3 carries year, order and register totals: two lines with 2000 per side and 4000 in all.
  if (kind == RecType::DSV3) {
    r.SetInt(Pachk::Year, 2009);
    r.SetStr(Pachk::OrderNumber, QStringLiteral("1234"));
    r.SetDate(Pachk::OrderDate, 20090310);
    r.SetDate(Pachk::OrderExecDate, 20090312);
    r.SetInt(Pachk::RegisterLines, 2);
    r.SetReal(Pachk::RegisterEmployee, 2000);
    r.SetReal(Pachk::RegisterEmployer, 2000);
    r.SetReal(Pachk::RegisterTotal, 4000);
  }
  return r;
}

namespace detail {

// Fills three consecutive fields from surname: the surname with a suffix character stepping
// through 20 code points by seed % 20, the first name, and a patronymic left empty when seed % 3
// == 2, as for seeds 2 and 5.
inline void Names(TRecord& r, int surname, int seed) {
  r.SetStr(surname, U("ИВАНОВ") + QString(QChar(0x0410 + seed % 20)));
  r.SetStr(surname + 1, U("ПЁТР"));
  r.SetStr(surname + 2, seed % 3 == 2 ? QString() : U("СЕРГЕЕВИЧ"));
}

// A standard birth date (its parts empty, as the person card and loading
// keep them beside a whole date), or a special one known in part.
inline void Birth(TRecord& r, int kindField, int dateField, int dayField, int seed) {
  // Odd seeds set the special kind with the three part fields from dayField as 0, 5 and 1970; even
  // seeds set a whole date at dateField and leave the parts unset.
  if (seed % 2) {
    r.SetStr(kindField, U("ОСОБАЯ"));
    r.SetInt(dayField, 0);
    r.SetInt(dayField + 1, 5);
    r.SetInt(dayField + 2, 1970);
  } else {
    r.SetStr(kindField, U("СТАНДАРТ"));
    r.SetDate(dateField, 19700201 + seed);
  }
}

// Five consecutive fields from kindField: the kind by seed parity, then four fixed place names.
inline void Place(TRecord& r, int kindField, int seed) {
  r.SetStr(kindField, seed % 2 ? U("ОСОБОЕ") : U("СТАНДАРТ"));
  r.SetStr(kindField + 1, U("ТВЕРЬ"));
  r.SetStr(kindField + 2, U("ЗАВОЛЖСКИЙ"));
  r.SetStr(kindField + 3, U("ТВЕРСКАЯ ОБЛ"));
  r.SetStr(kindField + 4, U("РОССИЯ"));
}

// Seven consecutive fields from kindField; only the number varies, 123456 + seed.
inline void IdDoc(TRecord& r, int kindField, int seed) {
  r.SetStr(kindField, U("ПАСПОРТ РОССИИ"));
  r.SetStr(kindField + 1, U("ПАСПОРТ РОССИИ"));
  r.SetStr(kindField + 2, QStringLiteral("28"));
  r.SetStr(kindField + 3, U("АБ"));
  r.SetStr(kindField + 4, QString::number(123456 + seed));
  r.SetDate(kindField + 5, 20010315);
  r.SetStr(kindField + 6, U("ОВД ЗАВОЛЖСКОГО Р-НА"));
}

// Eleven characters ending in seed % 10: seed 13 gives 12345678903.
inline QString InsNum(int seed) { return QStringLiteral("1234567890%1").arg(seed % 10); }

// Conditions of a work period or an additional line, by the seed: each
// seed exercises other elements.
inline void Conditions(TRecord& r, int seed, bool conversion) {
  // Indices are looked up by name on the record's own type, so one routine fills periods and lines
  // of both layouts.
  const int t = r.Type();
  auto f = [t](const char* n) { return RecordCatalogue::FieldIndex(t, n); };
  r.SetStr(f("TerrCond"), U("РКС"));
  if (conversion) r.SetReal(f("TerrCoef"), 1.5);
  r.SetStr(f("SpecCond"), U("27-1"));
  r.SetStr(f("PosCode"), U("1010100А-17541"));
  // The conversion layout names the three length fields StgInfo1 to StgInfo3 and adds TerrCoef and
  // Profession; the other uses StgYears, StgMonths and StgDays.
  const char* a = conversion ? "StgInfo1" : "StgYears";
  const char* b = conversion ? "StgInfo2" : "StgMonths";
  const char* c = conversion ? "StgInfo3" : "StgDays";
  // Variant 0 sets reason, months, days and share 0.5; variant 1 sets all three lengths without a
  // share; variant 2 puts a text value into the day field and share 0.25.
  switch (seed % 3) {
    case 0:
      r.SetStr(f("StgReason"), U("ВОДОЛАЗ"));
      r.SetInt(f(b), 12);
      r.SetStr(f(c), QStringLiteral("30"));
      r.SetStr(f("WrkReason"), U("28-ПД"));
      r.SetInt(f("WrkMonths"), 100);
      r.SetInt(f("WrkDays"), 20);
      r.SetReal(f("WrkShare"), 0.5);
      break;
    case 1:
      r.SetStr(f("StgReason"), U("СЕЗОН"));
      r.SetInt(f(a), 1);
      r.SetInt(f(b), 2);
      r.SetStr(f(c), QStringLiteral("3"));
      r.SetStr(f("WrkReason"), U("ИТС"));
      r.SetInt(f("WrkMonths"), 4);
      r.SetInt(f("WrkDays"), 5);
      break;
    default:
      r.SetStr(f(c), U("ДЛОТПУСК"));
      r.SetStr(f("WrkReason"), U("28-СМ"));
      r.SetReal(f("WrkShare"), 0.25);
      break;
  }
  if (conversion) r.SetStr(f("Profession"), U("СЛЕСАРЬ"));
}

// Takes doc by value and returns it with one child per period numbered p + 1. Conditions are
// skipped when (p + seed) % 4 == 3, and (p + seed) % 3 lines are added. Seed 1 with three periods
// gives 1, 2 and 0 lines, and no conditions on the third period.
inline TRecordNode Periods(TRecordNode doc, int periodType, int lineType, int periods, int seed, bool conversion) {
  for (int p = 0; p < periods; ++p) {
    TRecordNode pn{TRecord(periodType), {}};
    auto f = [periodType](const char* n) { return RecordCatalogue::FieldIndex(periodType, n); };
    pn.record.SetInt(f("Number"), p + 1);
    pn.record.SetDate(f("Begin"), 20040101 + p * 200);
    pn.record.SetDate(f("End"), 20040131 + p * 200);
    if ((p + seed) % 4 != 3) Conditions(pn.record, p + seed, conversion);
    const int lines = (p + seed) % 3;
    for (int l = 0; l < lines; ++l) {
      TRecord lr(lineType);
      lr.SetInt(RecordCatalogue::FieldIndex(lineType, "Number"), l + 1);
      // Lines are seeded p + l + 1, so a line's variant differs from its period's.
      Conditions(lr, p + l + 1, conversion);
      pn.children.push_back(TRecordNode{lr, {}});
    }
    // The count field equals the lines actually added, keeping parent and children consistent.
    pn.record.SetInt(f(conversion ? "PlgtCount" : "LgotCount"), lines);
    doc.children.push_back(std::move(pn));
  }
  return doc;
}

// Number is seed + 1; FillDate and InsNum are set only when the kind has them, FieldIndex giving a
// negative index for a missing name.
inline TRecordNode Document(int kind, int seed, int periods) {
  TRecord r(kind);
  auto f = [kind](const char* n) { return RecordCatalogue::FieldIndex(kind, n); };
  r.SetInt(f("Number"), seed + 1);
  if (f("FillDate") >= 0) r.SetDate(f("FillDate"), 20050115);
  if (f("InsNum") >= 0) r.SetStr(f("InsNum"), InsNum(seed));
  switch (kind) {
    case RecType::ANKT:
    case RecType::OBMN:
    case RecType::DUBL:
      Names(r, f("Surname"), seed);
      r.SetStr(f("Sex"), seed % 2 ? U("Ж") : U("М"));
      Birth(r, f("BirthKind"), f("BirthDate"), f("BirthDay"), seed);
      Place(r, f("BirthPlaceKind"), seed);
      r.SetStr(f("Citizenship"), U("РОССИЯ"));
      IdDoc(r, f("DocKind"), seed);
      r.SetAddress(f("RegAddress"), RussianAddress(seed));
      r.SetAddress(f("FactAddress"), RussianAddress(seed + 5));
      r.SetStr(f("Phone"), QStringLiteral("8-495-1234567"));
      // OBMN and DUBL also carry old names seeded seed + 1, and cancellation marks that alternate
      // with parity.
      if (kind != RecType::ANKT) {
        Names(r, f("OldSurname"), seed + 1);
        r.SetStr(f("PatronymicCancel"), seed % 2 ? U("ОТМН") : QString());
        r.SetStr(f("BirthPlaceCancel"), seed % 2 ? QString() : U("ОТМН"));
      }
      if (kind == RecType::DUBL) {
        r.SetStr(Dubl::OldSex, U("М"));
        Birth(r, Dubl::OldBirthKind, Dubl::OldBirthDate, Dubl::OldBirthDay, seed + 1);
        Place(r, Dubl::OldBirthPlaceKind, seed + 1);
        r.SetStr(Dubl::EarlierMark, seed % 2 ? U("БУДУТ") : U("ПРЕДСТАВЛ"));
      }
      return TRecordNode{r, {}};
    case RecType::IN20:
    case RecType::IN30: {
      r.SetStr(f("FormType"), U("ИСХД"));
      Names(r, f("Surname"), seed);
      r.SetInt(f("Quarter"), 3);
      r.SetInt(f("Year"), kind == RecType::IN30 ? 2001 : 2000);
      if (seed % 2 == 0) {
        r.SetStr(f("ContractNum"), QStringLiteral("15/%1").arg(seed));
        r.SetDate(f("ContractDate"), 20000301);
        r.SetStr(f("PayKind"), U("ДОГПОД"));
        r.SetStr(f("PayKindName"), U("ПОДРЯД"));
      }
      r.SetStr(f("Category"), U("НР"));
      if (kind == RecType::IN30) {
        r.SetStr(In30::AddTariff, U("АВИА"));
        r.SetReal(In30::EarningsYear, 99000.5);
        r.SetReal(In30::ContribYear, 27720);
      } else {
        r.SetReal(In20::SumEmployer, 1000.1);
        r.SetReal(In20::SumEmployee, 10.01);
      }
      r.SetStr(f("Currency"), U("РУБ"));
      r.SetReal(f("SumEarnings"), 15000.75);
      r.SetReal(f("SumDisability"), 300);
      TRecordNode doc{r, {}};
      // Months 7 to 9 get sums 5000.25, 10000.5 and 15000.75; only month 8 has a disability sum.
      for (int m = 7; m <= 9; ++m) {
        TRecord n(RecType::NCHSL);
        n.SetInt(Nchsl::Month, m);
        n.SetReal(Nchsl::Sum, 5000.25 * (m - 6));
        n.SetReal(Nchsl::SumDisability, m == 8 ? 300 : 0);
        doc.children.push_back(TRecordNode{n, {}});
      }
      doc.record.SetInt(f("NchslCount"), 3);
      doc.record.SetInt(f("StazhCount"), periods);
      return Periods(doc, RecType::STAZH, RecType::LGOT, periods, seed, false);
    }
    case RecType::IN41:
    case RecType::IN42: {
      Names(r, f("Surname"), seed);
      r.SetInt(f("Year"), 2004);
      r.SetAddress(f("Address"), RussianAddress(seed));
      r.SetReal(f("SumInsurance"), 1234.5);
      r.SetReal(f("SumFunded"), 0);
      r.SetReal(f("SumAddTariff"), 12.34);
      r.SetInt(f("DisMonths"), seed % 2);
      r.SetInt(f("DisDays"), 10);
      r.SetInt(f("LeaveMonths"), 0);
      r.SetInt(f("LeaveDays"), seed % 2 ? 0 : 3);
      // IN42 has no periods, so it returns before the period list IN41 gets.
      if (kind == RecType::IN42) {
        r.SetDate(In42::PeriodBegin, 20040101);
        r.SetDate(In42::PeriodEnd, 20041231);
        return TRecordNode{r, {}};
      }
      r.SetReal(In41::PrevInsurance, seed % 2 ? 100.5 : 0);
      r.SetReal(In41::PrevFunded, seed % 2 ? 20 : 0);
      r.SetInt(In41::StazhCount, periods);
      return Periods(TRecordNode{r, {}}, RecType::STAZH, RecType::LGOT, periods, seed, false);
    }
    case RecType::VUPL: {
      r.SetInt(Vupl::Year, 2004);
      r.SetDate(Vupl::Date, 20050110);
      r.SetInt(Vupl::PackCount, 3);
      r.SetInt(Vupl::PersonCount, 250);
      r.SetStr(Vupl::Category, U("НР"));
      r.SetStr(Vupl::AddTariff, U("АВИА"));
      r.SetStr(Vupl::TariffMark, U("М"));
      r.SetStr(Vupl::FormTypeText, U("ПОЛНАЯ"));
      r.SetReal(Vupl::AccInsurance, 100000);
      r.SetReal(Vupl::AccFunded, 20000.5);
      r.SetReal(Vupl::AccAddTariff, 0);
      TRecordNode doc{r, {}};
      // Three groups of year sums in order ZNCHL, UPLCH, ZKNC, the last without lines. Group s
      // writes its totals to the three fields from DebtStartInsurance + 3 * s and its count to
      // ZnchlCount + s. For two lines that is 100.5 + 201 = 301.5 insurance, 20 funded and 2.5
      // additional.
      const int types[3] = {RecType::ZNCHL, RecType::UPLCH, RecType::ZKNC};
      for (int s = 0; s < 3; ++s) {
        const int lines = s == 2 ? 0 : 2;
        double sum = 0;
        for (int l = 0; l < lines; ++l) {
          TRecord y(types[s]);
          y.SetInt(YearSums::Year, 2003 + l);
          y.SetReal(YearSums::Insurance, 100.5 * (l + 1));
          y.SetReal(YearSums::Funded, 10);
          y.SetReal(YearSums::AddTariff, 1.25);
          sum += 100.5 * (l + 1);
          doc.children.push_back(TRecordNode{y, {}});
        }
        doc.record.SetReal(Vupl::DebtStartInsurance + 3 * s, sum);
        doc.record.SetReal(Vupl::DebtStartInsurance + 3 * s + 1, 10.0 * lines);
        doc.record.SetReal(Vupl::DebtStartInsurance + 3 * s + 2, 1.25 * lines);
        doc.record.SetInt(Vupl::ZnchlCount + s, lines);
      }
      return doc;
    }
    case RecType::KONV: {
      r.SetStr(Konv::InfoType, seed % 2 ? U("КОРР") : U("ИСХД"));
      Names(r, Konv::Surname, seed);
      Birth(r, Konv::BirthKind, Konv::BirthDate, Konv::BirthDay, seed);
      r.SetStr(Konv::LiveCond, U("РКС"));
      r.SetReal(Konv::DistrictCoef, 1.7);
      TRecordNode doc{r, {}};
      // Two DEYAT children, each with its own conversion-layout periods seeded seed + o, so the
      // two activities differ.
      for (int o = 0; o < 2; ++o) {
        TRecord d(RecType::DEYAT);
        d.SetInt(Deyat::Number, o + 1);
        d.SetStr(Deyat::OrgName, U("ЗАВОД №%1").arg(o + 1));
        d.SetStr(Deyat::ActCode, U("РАБОТА"));
        TRecordNode dn = Periods(TRecordNode{d, {}}, RecType::PSTZH, RecType::PLGT, periods, seed + o, true);
        dn.record.SetInt(Deyat::PstzhCount, periods);
        doc.children.push_back(std::move(dn));
      }
      doc.record.SetInt(Konv::DeyatCount, 2);
      return doc;
    }
    case RecType::DSV1:
      r.SetStr(Dsv1::BodyName, U("УПФР В Г. ТВЕРИ"));
      Names(r, Dsv1::Surname, seed);
      r.SetAddress(Dsv1::Address, RussianAddress(seed));
      return TRecordNode{r, {}};
    case RecType::DSV3:
      Names(r, Dsv3::Surname, seed);
      r.SetReal(Dsv3::SumEmployee, 1000);
      r.SetReal(Dsv3::SumEmployer, 1000.01);
      return TRecordNode{r, {}};
    // Other kinds get only the common fields set above.
    default:
      return TRecordNode{r, {}};
  }
}

}  // namespace detail

// A pack of `count` documents of the kind with their nested records.
inline TPack Pack(int kind, int count, int periods = 2) {
  // Documents are seeded 0 to count - 1, so neighbouring documents take different branches;
  // periods goes to every kind that nests periods.
  TPack p;
  p.kind = kind;
  p.zglv = MakeZglv("07.00");
  p.rbtd = MakeRbtd();
  p.pachk = MakePachk(kind);
  for (int i = 0; i < count; ++i) p.docs.push_back(detail::Document(kind, i, periods));
  return p;
}

// Eleven kinds, in the order the parameterised tests run them.
inline std::vector<int> Kinds() {
  return {RecType::ANKT, RecType::OBMN, RecType::DUBL, RecType::IN20, RecType::IN30, RecType::IN41,
          RecType::IN42, RecType::VUPL, RecType::KONV, RecType::DSV1, RecType::DSV3};
}

}  // namespace XmlTest
