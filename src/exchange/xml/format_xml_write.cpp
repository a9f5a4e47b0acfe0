// The elements that TFormatXML writes: the pack's and each kind's.
#include <QtMath>
#include <array>

#include "codes/display_forms.h"
#include "codes/type_codes.h"
#include "exchange/xml/format_xml.h"
#include "exchange/xml/xml_money.h"
#include "platform/text.h"
#include "stage/date_str.h"

namespace {

// Trims before upper-casing, so padded record text such as "  иванов " is written as "ИВАНОВ".
QString Up(const QString& s) { return Text::Upper(s.trimmed()); }
// The code lists below are UTF-8 literals and are turned into QString through this helper each
// time they are searched.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Codes of the long-service kinds, by the amounts they carry.
const char* const kWorkCalcCode = "ЗП80ПД, ЗП81ГД, ЗП81СМ, ХИРУРГД, ХИРУРСМ";
// The long-service code is checked against two hour lists, and WriteFeatures treats a match in
// either one the same way for the hours element.
const char* const kWorkHours1 = "28-ПД,28-ПДРК,ЗП80ПД,ЗП80РК,";
const char* const kWorkHours2 = "САМОЛЕТ,СПЕЦАВ,ИТСИСП,ЛЕТИСП,ИНСПЕКТ,ОПЫТИСП,ИСПКЛС1,ИТСМАВ";
const char* const kWorkCalendar = "ИТС,27-15,УВД,27-14";
const char* const kWorkShare = "28-СМ,28-ГД,28-СМХР,28-ГДХР,ЗП81СМ,ЗП81ГД,ХИРУРСМ,ХИРУРГД";
const char* const kChildCodes = "ДЕТИ,ДЕКРЕТ,УВПЕРИОД,ДЛОТПУСК,ДОГОВОР";

// "Occurs within": an empty code occurs nowhere.
bool Within(const QString& code, const char* list) {
  // The search is a plain substring search over the whole comma-separated text, not a split into
  // separate codes. A trimmed value that appears anywhere in the list matches.
  const QString c = code.trimmed();
  return !c.isEmpty() && S(list).contains(c);
}

// QString::toLongLong yields 0 for text that is not a number. A third-number field holding a word
// such as a child-care code therefore counts as zero.
qint64 NumberText(const QString& s) { return s.trimmed().toLongLong(); }

// Positions of named fields in every record type, found once: each
// document asks for the same names. `names(type)` lists them for a type.
template <size_t N>
using TFieldPositions = std::array<std::array<int, N>, RecType::Count>;

// Builds a table indexed by record type and by slot: out[t][i] is RecordCatalogue::FieldIndex of
// the i-th name that `names(t)` returns for type t. The callers keep the result in a
// function-level static, so the lookup runs only on their first call.
template <size_t N, class TNames>
TFieldPositions<N> FieldPositions(TNames names) {
  TFieldPositions<N> out{};
  for (int t = 0; t < RecType::Count; ++t) {
    const std::array<const char*, N> list = names(t);
    for (size_t i = 0; i < N; ++i) out[size_t(t)][i] = RecordCatalogue::FieldIndex(t, list[i]);
  }
  return out;
}

}  // namespace

// Money is formatted by XmlMoney::Text and written through PutDigits rather than Put.
void TFormatXML::PutMoney(int level, const TXmlPathRef& path, double v) { xml_.PutDigits(level, path, XmlMoney::Text(v)); }

// The emptiness test uses the trimmed text, but the untrimmed text is what gets written. The
// removed path can be a parent element, so an empty leaf value can drop a whole group, for example
// the territorial-conditions block of a pack.
void TFormatXML::PutOrRemove(int level, const TXmlPathRef& path, const QString& text, const TXmlPathRef& remove) {
  if (text.trimmed().isEmpty()) Remove(level, remove);
  else Put(level, path, text);
}

// Country names are cached per code on first request. Without a name callback nothing is cached,
// and the result is always an empty string.
QString TFormatXML::CountryName(int code) {
  if (!countryName_) return QString();
  const auto it = countryNames_.constFind(code);
  // The callback's result is stored even when it is empty, so the callback is never called twice
  // for the same code.
  return it != countryNames_.cend() ? *it : *countryNames_.insert(code, countryName_(code));
}

// Unlike the other two caches, this one has no callback guard: Codes::LongCodeWord is called once
// per distinct short word, and the empty word is cached like any other.
QString TFormatXML::LongWord(const QString& shortWord) {
  const auto it = longWords_.constFind(shortWord);
  return it != longWords_.cend() ? *it : *longWords_.insert(shortWord, Codes::LongCodeWord(shortWord));
}

// Same caching scheme as CountryName. The key is the code exactly as passed, so callers trim it
// first to share one entry.
QString TFormatXML::CategoryName(const QString& code) {
  if (!categoryName_) return QString();
  const auto it = categoryNames_.constFind(code);
  return it != categoryNames_.cend() ? *it : *categoryNames_.insert(code, categoryName_(code));
}

void TFormatXML::WriteEmployer(int level, TXmlLiteral p) {
  // The fund's format requires the INN: an organisation without one still
  // writes the element (empty), and its file reads back. The KPP is left
  // out when empty: an entrepreneur has none.
  xml_.PutRequiredText(level, {p, u"НалоговыйНомер/ИНН"}, rbtd_.Str(Rbtd::Inn).trimmed());
  // Put is used rather than PutRequiredText, which fits the rule above that an empty KPP is left
  // out.
  Put(level, {p, u"НалоговыйНомер/КПП"}, rbtd_.Str(Rbtd::Kpp).trimmed());
  // Exactly one of the two registration codes ends up present. A non-empty entrepreneur code wins,
  // and the organisation code element is then removed, even if CodeJP is also filled.
  if (!rbtd_.Str(Rbtd::CodeIP).trimmed().isEmpty()) {
    Put(level, {p, u"КодЕГРИП"}, rbtd_.Str(Rbtd::CodeIP).trimmed());
    Remove(level, {p, u"КодЕГРЮЛ"});
  } else {
    Put(level, {p, u"КодЕГРЮЛ"}, rbtd_.Str(Rbtd::CodeJP).trimmed());
    Remove(level, {p, u"КодЕГРИП"});
  }
  Put(level, {p, u"Форма"}, rbtd_.Str(Rbtd::OrgForm).trimmed());
  Put(level, {p, u"НаименованиеОрганизации"}, rbtd_.Str(Rbtd::FullName).trimmed());
  Put(level, {p, u"НаименованиеКраткое"}, rbtd_.Str(Rbtd::ShortName).trimmed());
  Put(level, {p, u"РегистрационныйНомер"}, rbtd_.Str(Rbtd::RegNum).trimmed());
}

void TFormatXML::WriteTariff(int level, const QString& code, TXmlLiteral removePrefix) {
  // Only the code "АВИА" writes the additional-tariff pair, and its name text is fixed. For any
  // other code, including empty, both elements are removed under `removePrefix`.
  if (code.trimmed() == QStringLiteral("АВИА")) {
    Put(level, u"КодДополнительногоТарифа", code.trimmed());
    Put(level, u"НазваниеДополнительногоТарифа", QStringLiteral("ЧЛЕН ЛЭВС"));
  } else {
    // The removals take `removePrefix`, but the writes above use bare element names.
    Remove(level, {removePrefix, u"КодДополнительногоТарифа"});
    Remove(level, {removePrefix, u"НазваниеДополнительногоТарифа"});
  }
}

void TFormatXML::WriteCategory(int level, TXmlLiteral prefix, const QString& code) {
  // The category name is looked up with the trimmed code, so " X" and "X" share one cache entry.
  Put(level, {prefix, u"КодКатегории"}, code.trimmed());
  Put(level, {prefix, u"НазваниеКатегории"}, CategoryName(code.trimmed()));
}

// Writes the pack header at level 1. The file header and the compiling employer are common to
// every kind. The rest depends on `kind_`: quarter, year and earnings totals for SZV-1/3, period,
// tariff and contribution totals for SZV-4, and payment order and register sums for DSV-3. Other
// kinds get only the common part, and the method returns true in every case.
bool TFormatXML::WritePackElements() {
  Put(1, u"ЗаголовокФайла/ПрограммаПодготовкиДанных/НазваниеПрограммы", zglv_.Str(Zglv::ProgramName).trimmed());
  Put(1, u"ЗаголовокФайла/ПрограммаПодготовкиДанных/Версия", zglv_.Str(Zglv::ProgramVersion).trimmed());
  Put(1, u"ЗаголовокФайла/ИсточникДанных", QStringLiteral("СТРАХОВАТЕЛЬ"));
  // The employer block sits under the pack compiler prefix here, while document writers place the
  // same block under their own prefixes.
  WriteEmployer(1, u"СоставительПачки/");
  PutNumber(1, u"НомерПачки/Основной", pachk_.Int(Pachk::Number));
  PutDate(1, u"ДатаСоставления", pachk_.Date(Pachk::Date));
  switch (kind_) {
    case RecType::IN20:
    case RecType::IN30:
      PutNumber(1, u"Квартал", pachk_.Int(Pachk::Quarter));
      PutNumber(1, u"Год", pachk_.Int(Pachk::Year));
      PutMoney(1, u"НачисленоВсего", pachk_.Real(Pachk::SumEarnings));
      PutMoney(1, u"НачисленоПоБольничным", pachk_.Real(Pachk::SumDisability));
      break;
    case RecType::IN41:
    case RecType::IN42: {
      // The SZV-4 branch repeats the WriteTariff logic inline under the tariff prefix, instead of
      // calling it with level 1.
      PutNumber(1, u"ПачкаСЗВ4/РасчетныйПериод", pachk_.Int(Pachk::CalcYear));
      WriteCategory(1, u"ТарифСтраховыхВзносов/", pachk_.Str(Pachk::Category));
      const QString tariff = pachk_.Str(Pachk::AddTariff).trimmed();
      if (tariff == QStringLiteral("АВИА")) {
        Put(1, u"ТарифСтраховыхВзносов/КодДополнительногоТарифа", tariff);
        Put(1, u"ТарифСтраховыхВзносов/НазваниеДополнительногоТарифа", QStringLiteral("ЧЛЕН ЛЭВС"));
      } else {
        Remove(1, u"ТарифСтраховыхВзносов/КодДополнительногоТарифа");
        Remove(1, u"ТарифСтраховыхВзносов/НазваниеДополнительногоТарифа");
      }
      // An empty basis removes the whole territorial-conditions element, not only the basis leaf.
      PutOrRemove(1, u"ПачкаСЗВ4/ТерриториальныеУсловия/ОснованиеТУ", pachk_.Str(Pachk::TerrCond).trimmed(), u"ПачкаСЗВ4/ТерриториальныеУсловия");
      // Info and correction types are stored as short words and written in their long form through
      // the LongWord cache.
      Put(1, u"ПачкаСЗВ4/ТипСведений", LongWord(pachk_.Str(Pachk::InfoType)));
      // The emptiness check applies to the long word, so an unknown short word with no long form
      // also drops the element.
      PutOrRemove(1, u"ПачкаСЗВ4/ВидКорректировки", LongWord(pachk_.Str(Pachk::CorrType)), u"ПачкаСЗВ4/ВидКорректировки");
      const double a = pachk_.Real(Pachk::SumInsurance), b = pachk_.Real(Pachk::SumFunded),
                   c = pachk_.Real(Pachk::SumAddTariff);
      // The totals group is written only when the three sums add up to more than zero. For
      // example, 0 + 0 + 0 drops the whole group, while 100.5 + 0 + 0 writes all three, zeros
      // included.
      if (a + b + c > 0) {
        PutMoney(1, u"ИтогоСуммаВзносов/Страховые", a);
        PutMoney(1, u"ИтогоСуммаВзносов/Накопительные", b);
        PutMoney(1, u"ИтогоСуммаВзносов/Дополнительные", c);
      } else {
        Remove(1, u"ИтогоСуммаВзносов");
      }
      break;
    }
    case RecType::DSV3:
      PutDate(1, u"РеестрДСВ/ПлатежноеПоручение/ДатаПоручения", pachk_.Date(Pachk::OrderDate));
      Put(1, u"РеестрДСВ/ПлатежноеПоручение/НомерПоручения", pachk_.Str(Pachk::OrderNumber).trimmed());
      PutDate(1, u"РеестрДСВ/ПлатежноеПоручение/ДатаИсполненияПоручения", pachk_.Date(Pachk::OrderExecDate));
      PutNumber(1, u"РеестрДСВ/Год", pachk_.Int(Pachk::Year));
      PutNumber(1, u"РеестрДСВ/КоличествоСтрок", pachk_.Int(Pachk::RegisterLines));
      PutMoney(1, u"РеестрДСВ/СуммаДСВРаботника", pachk_.Real(Pachk::RegisterEmployee));
      PutMoney(1, u"РеестрДСВ/СуммаДСВРаботодателя", pachk_.Real(Pachk::RegisterEmployer));
      PutMoney(1, u"РеестрДСВ/СуммаДСВОбщая", pachk_.Real(Pachk::RegisterTotal));
      break;
    default:
      break;
  }
  return true;
}

bool TFormatXML::WriteDocumentElements() {
  // Dispatches on the current document's record type. Each writer reads `doc_.record` and its
  // child nodes. A false return marks a type that has no document writer here.
  switch (doc_.record.Type()) {
    case RecType::ANKT:
    case RecType::OBMN:
    case RecType::DUBL:
      WritePersonal();
      return true;
    case RecType::IN20:
    case RecType::IN30:
      WriteSzv13();
      return true;
    case RecType::IN41:
    case RecType::IN42:
      WriteSzv4();
      return true;
    case RecType::VUPL:
      WriteAdv11();
      return true;
    case RecType::KONV:
      WriteSzvk();
      return true;
    case RecType::DSV1:
    case RecType::DSV3:
      WriteDsv();
      return true;
    default:
      return false;  // ВПСК, СМРТ: records without a document writer
  }
}

// --- ADV-1, ADV-2, ADV-3 -------------------------------------------------------

namespace {
// Field positions of one person block: the names and birth data of the
// record, which the three kinds place differently.
struct TPersonBlock {
  // Field positions in the record, not values. birthDay is the first of three consecutive fields
  // (day, month, year), and birthSettle is the first of four (city, district, region, country).
  // The sex field is filled in but not read by the lambdas below.
  int surname, sex, birthKind, birthDate, birthDay, birthPlaceKind, birthSettle;
};
}  // namespace

// Writes the three personal-data forms from one record: ANKT for ADV-1, OBMN for ADV-2 and DUBL
// for ADV-3. The lambdas address groups of consecutive fields by their first position, so each
// record layout must keep those groups in the order the offsets assume.
void TFormatXML::WritePersonal() {
  const TRecord& r = doc_.record;
  const int t = r.Type();
  auto birth = [&](const QString& path, const TPersonBlock& b, bool dropWhenEmpty) {
    // An "ОСОБАЯ" birth kind takes day, month and year from three separate integer fields, so
    // parts that are not full dates can still be written.
    const bool special = r.Str(b.birthKind).trimmed() == QStringLiteral("ОСОБАЯ");
    const qint32 d = r.Date(b.birthDate);
    if (special) {
      // Reads the fields at birthDay, birthDay + 1 and birthDay + 2 as day, month and year.
      xml_.PutBirthDate(0, path, int(r.Int(b.birthDay)), int(r.Int(b.birthDay + 1)), int(r.Int(b.birthDay + 2)));
    } else if (!DateStr::IsEmptyDate(d)) {
      // The date is packed as yyyymmdd. For 19850317: 19850317 % 100 = 17 is the day, 19850317 /
      // 100 % 100 = 3 is the month, and 19850317 / 10000 = 1985 is the year.
      xml_.PutBirthDate(0, path, d % 100, d / 100 % 100, d / 10000);
    } else {
      // The flag is ignored: every caller, whatever it passes, gets both the plain and the
      // "Особая" birth-date elements removed when there is no date.
      Q_UNUSED(dropWhenEmpty);
      // Both forms of the element are removed, so a date that was special earlier leaves nothing
      // behind.
      Remove(0, path);
      Remove(0, path + QStringLiteral("Особая"));
    }
  };
  auto place = [&](const QString& prefix, const TPersonBlock& b) {
    // The birth place kind is stored short and expanded through LongWord before upper-casing. The
    // four place fields follow birthSettle in the order city, district, region, country.
    Put(0, prefix + QStringLiteral("ТипМестаРождения"), Up(LongWord(r.Str(b.birthPlaceKind))));
    Put(0, prefix + QStringLiteral("ГородРождения"), Up(r.Str(b.birthSettle)));
    Put(0, prefix + QStringLiteral("РайонРождения"), Up(r.Str(b.birthSettle + 1)));
    Put(0, prefix + QStringLiteral("РегионРождения"), Up(r.Str(b.birthSettle + 2)));
    Put(0, prefix + QStringLiteral("СтранаРождения"), Up(r.Str(b.birthSettle + 3)));
  };
  auto names = [&](const QString& path, int surname) {
    // Surname, first name and patronymic must be three consecutive fields starting at `surname`.
    xml_.PutName(0, path, Up(r.Str(surname)), Up(r.Str(surname + 1)), Up(r.Str(surname + 2)));
  };
  // The identity document is seven consecutive fields starting at the document kind: kind, name,
  // two series parts, number, issue date and issuer. Its elements are written at the document
  // level without a prefix in all three forms.
  auto idDoc = [&](int kindField) {
    Put(0, u"ТипУдостоверяющего", Up(r.Str(kindField)));
    Put(0, u"НаименованиеУдостоверяющего", Up(r.Str(kindField + 1)));
    Put(0, u"СерияРимскиеЦифры", Up(r.Str(kindField + 2)));
    Put(0, u"СерияРусскиеБуквы", Up(r.Str(kindField + 3)));
    Put(0, u"НомерУдостоверяющего", Up(r.Str(kindField + 4)));
    PutDate(0, u"ДатаВыдачи", r.Date(kindField + 5));
    Put(0, u"КемВыдан", Up(r.Str(kindField + 6)));
  };
  // The two cancellation flags occupy `patronymicCancel` and the field after it. Each flag is
  // written only when non-empty and removed otherwise.
  auto cancelFlags = [&](int patronymicCancel) {
    const QString flags[2] = {QStringLiteral("ИзменившиесяДанные/ПризнакОтменыОтчества"),
                              QStringLiteral("ИзменившиесяДанные/ПризнакОтменыМестаРождения")};
    for (int i = 0; i < 2; ++i) PutOrRemove(0, flags[i], Up(r.Str(patronymicCancel + i)), flags[i]);
  };
  auto address = [&](const QString& prefix, int reg, int fact) {
    // Each address gets its country name looked up from its own country code. The actual address
    // is written before the registration address.
    xml_.PutAddress(0, prefix, QStringLiteral("АдресФактический"), r.Address(fact), CountryName(r.Address(fact).country));
    xml_.PutAddress(0, prefix, QStringLiteral("АдресРегистрации"), r.Address(reg), CountryName(r.Address(reg).country));
  };

  // ADV-1 writes every element unconditionally: a new questionnaire has no earlier data to compare
  // against.
  if (t == RecType::ANKT) {
    const TPersonBlock b{Ankt::Surname, Ankt::Sex, Ankt::BirthKind, Ankt::BirthDate, Ankt::BirthDay,
                         Ankt::BirthPlaceKind, Ankt::BirthSettle};
    names(QStringLiteral("ФИО"), Ankt::Surname);
    Put(0, u"Пол", Up(r.Str(Ankt::Sex)));
    birth(QStringLiteral("ДатаРождения"), b, false);
    place(QStringLiteral("МестоРождения/"), b);
    Put(0, u"Гражданство", Up(r.Str(Ankt::Citizenship)));
    address(QString(), Ankt::RegAddress, Ankt::FactAddress);
    Put(0, u"Телефон", Up(r.Str(Ankt::Phone)));
    idDoc(Ankt::DocKind);
    PutDate(0, u"ДатаЗаполнения", r.Date(Ankt::FillDate));
    return;
  }
  // ADV-2 and ADV-3 place the changed data under this prefix.
  const QString changed = QStringLiteral("ИзменившиесяДанные/");
  if (t == RecType::OBMN) {
    const TPersonBlock b{Obmn::Surname, Obmn::Sex, Obmn::BirthKind, Obmn::BirthDate, Obmn::BirthDay,
                         Obmn::BirthPlaceKind, Obmn::BirthSettle};
    Put(0, u"СтраховойНомер", Codes::InsNumDisplay(r.Str(Obmn::InsNum)));
    // The name from the insurance certificate comes from the Old* fields. The changed name is
    // written only if at least one of its three parts is non-empty.
    names(QStringLiteral("ФИОизСтрахового"), Obmn::OldSurname);
    if (r.Str(Obmn::Surname).trimmed().isEmpty() && r.Str(Obmn::FirstName).trimmed().isEmpty() &&
        r.Str(Obmn::Patronymic).trimmed().isEmpty())
      Remove(0, changed + QStringLiteral("ФИО"));
    else
      names(changed + QStringLiteral("ФИО"), Obmn::Surname);
    PutOrRemove(0, changed + QStringLiteral("Пол"), Up(r.Str(Obmn::Sex)), changed + QStringLiteral("Пол"));
    birth(changed + QStringLiteral("ДатаРождения"), b, true);
    // The place group is dropped only when country, city, district and region are all empty. The
    // birth place kind alone does not keep it.
    if (r.Str(Obmn::BirthCountry).trimmed().isEmpty() && r.Str(Obmn::BirthSettle).trimmed().isEmpty() &&
        r.Str(Obmn::BirthDistrict).trimmed().isEmpty() && r.Str(Obmn::BirthRegion).trimmed().isEmpty())
      Remove(0, changed + QStringLiteral("МестоРождения"));
    else
      place(changed + QStringLiteral("МестоРождения/"), b);
    PutOrRemove(0, changed + QStringLiteral("Гражданство"), Up(r.Str(Obmn::Citizenship)), changed + QStringLiteral("Гражданство"));
    address(changed, Obmn::RegAddress, Obmn::FactAddress);
    PutOrRemove(0, changed + QStringLiteral("Телефон"), Up(r.Str(Obmn::Phone)), changed + QStringLiteral("Телефон"));
    cancelFlags(Obmn::PatronymicCancel);
    idDoc(Obmn::DocKind);
    PutDate(0, u"ДатаЗаполнения", r.Date(Obmn::FillDate));
    return;
  }
  // ADV-3
  const TPersonBlock old{Dubl::OldSurname, Dubl::OldSex, Dubl::OldBirthKind, Dubl::OldBirthDate, Dubl::OldBirthDay,
                         Dubl::OldBirthPlaceKind, Dubl::OldBirthSettle};
  // ADV-3 carries two full person blocks, the data from the certificate and the current data, and
  // writes both without checking for empty parts, apart from the birth-date removal inside
  // `birth`.
  const TPersonBlock cur{Dubl::Surname, Dubl::Sex, Dubl::BirthKind, Dubl::BirthDate, Dubl::BirthDay,
                         Dubl::BirthPlaceKind, Dubl::BirthSettle};
  Put(0, u"СтраховойНомер", Codes::InsNumDisplay(r.Str(Dubl::InsNum)));
  Put(0, u"ОтметкаОпредставленииСведений", LongWord(r.Str(Dubl::EarlierMark)));
  names(QStringLiteral("ФИОизСтрахового"), Dubl::OldSurname);
  Put(0, u"ПолИзСтрахового", Up(r.Str(Dubl::OldSex)));
  birth(QStringLiteral("ДатаРожденияИзСтрахового"), old, true);
  place(QStringLiteral("МестоРожденияИзСтрахового/"), old);
  names(changed + QStringLiteral("ФИО"), Dubl::Surname);
  Put(0, changed + QStringLiteral("Пол"), Up(r.Str(Dubl::Sex)));
  birth(changed + QStringLiteral("ДатаРождения"), cur, true);
  place(changed + QStringLiteral("МестоРождения/"), cur);
  Put(0, changed + QStringLiteral("Гражданство"), Up(r.Str(Dubl::Citizenship)));
  address(changed, Dubl::RegAddress, Dubl::FactAddress);
  Put(0, changed + QStringLiteral("Телефон"), Up(r.Str(Dubl::Phone)));
  cancelFlags(Dubl::PatronymicCancel);
  idDoc(Dubl::DocKind);
  PutDate(0, u"ДатаЗаполнения", r.Date(Dubl::FillDate));
}

// --- Work periods --------------------------------------------------------------

// Steps 2 to 6 of a period or an additional line at `prefix` of `level`.
void TFormatXML::WriteFeatures(int level, TXmlLiteral p, const TRecord& r, bool conversion) {
  // Field positions shared by СТАЖ, ЛГОТ, ПСТЖ and ПЛГТ: by name.
  const int t = r.Type();
  // Slot names for the feature fields. Stg1 to Stg3 map to different field names for conversion
  // records (PSTZH, PLGT) than for the other types.
  enum { TerrCond, TerrCoef, SpecCond, PosCode, Stg1, Stg2, Stg3, StgReason, WrkReason, WrkMonths, WrkDays, WrkShare, Count };
  // The table is computed once for all record types. A type without one of these names gets
  // whatever FieldIndex returns for a missing name.
  static const auto positions = FieldPositions<Count>([](int type) {
    const bool konv = type == RecType::PSTZH || type == RecType::PLGT;
    return std::array<const char*, Count>{"TerrCond",  "TerrCoef",  "SpecCond", "PosCode",
                                          konv ? "StgInfo1" : "StgYears", konv ? "StgInfo2" : "StgMonths",
                                          konv ? "StgInfo3" : "StgDays",  "StgReason", "WrkReason",
                                          "WrkMonths", "WrkDays",   "WrkShare"};
  });
  const auto& f = positions[size_t(t)];
  // Territorial conditions.
  const QString terr = r.Str(f[TerrCond]).trimmed();
  if (terr.isEmpty()) {
    Remove(level, {p, u"ТерриториальныеУсловия"});
  } else {
    Put(level, {p, u"ТерриториальныеУсловия/ОснованиеТУ"}, terr);
    // The territorial coefficient is written only for conversion periods, and only when it is
    // non-zero.
    if (conversion && r.Real(f[TerrCoef]) != 0)
      PutMoney(level, {p, u"ТерриториальныеУсловия/Коэффициент"}, r.Real(f[TerrCoef]));
  }
  // Special conditions.
  const QString spec = r.Str(f[SpecCond]).trimmed();
  if (spec.isEmpty()) {
    Remove(level, {p, u"ОсобыеУсловияТруда"});
  } else {
    Put(level, {p, u"ОсобыеУсловияТруда/ОснованиеОУТ"}, spec);
    const QString position = Up(r.Str(f[PosCode]));
    // Position is upper-cased before the check, so a blank position removes just that leaf and
    // keeps the special-conditions basis.
    if (position.trimmed().isEmpty()) Remove(level, {p, u"ОсобыеУсловияТруда/ПозицияСписка"});
    else Put(level, {p, u"ОсобыеУсловияТруда/ПозицияСписка"}, position);
  }
  // Calculated service: three numbers.
  const qint64 n1 = r.Int(f[Stg1]);
  const qint64 n2 = r.Int(f[Stg2]);
  // Only the third number is parsed from text. The same field can hold a child-care code, which
  // parses to 0 here and is handled separately below.
  const qint64 n3 = NumberText(r.Str(f[Stg3]));
  const QString stg = r.Str(f[StgReason]).trimmed();
  // The whole calculated-service group is dropped when all three numbers are zero, even if a
  // reason is filled in.
  if (n1 == 0 && n2 == 0 && n3 == 0) {
    Remove(level, {p, u"ИсчисляемыйСтаж"});
  } else {
    Put(level, {p, u"ИсчисляемыйСтаж/ОснованиеИС"}, stg);
    // For this reason the second and third numbers are hours and minutes, and the first is not
    // written. For example, 0, 5, 30 gives Часы 5 and Минуты 30. The calendar form is always
    // removed in this case.
    if (stg == QStringLiteral("ВОДОЛАЗ")) {
      if (n2 + n3 != 0) {
        PutNumber(level, {p, u"ИсчисляемыйСтаж/ВыработкаВчасах/Часы"}, n2);
        PutNumber(level, {p, u"ИсчисляемыйСтаж/ВыработкаВчасах/Минуты"}, n3);
      }
      Remove(level, {p, u"ИсчисляемыйСтаж/ВыработкаКалендарная"});
    } else {
      Remove(level, {p, u"ИсчисляемыйСтаж/ВыработкаВчасах"});
      static constexpr TXmlLiteral paths[] = {u"ИсчисляемыйСтаж/ВыработкаКалендарная/ВсеГоды",
                                              u"ИсчисляемыйСтаж/ВыработкаКалендарная/ВсеМесяцы",
                                              u"ИсчисляемыйСтаж/ВыработкаКалендарная/ВсеДни"};
      const qint64 values[] = {n1, n2, n3};
      // Each calendar part is written or removed on its own. For example, 1, 0, 15 writes ВсеГоды
      // 1 and ВсеДни 15 and removes ВсеМесяцы.
      for (int i = 0; i < 3; ++i) {
        if (values[i]) PutNumber(level, {p, paths[i]}, values[i]);
        else Remove(level, {p, paths[i]});
      }
    }
  }
  // Child care, leave and the like share the text of the third number.
  const QString child = r.Str(f[Stg3]).trimmed();
  // This uses the same field as the third number, as text. "ДЕТИ" in that field writes ДекретДети
  // and contributes 0 to the calculated service above.
  if (Within(child, kChildCodes)) Put(level, {p, u"ДекретДети"}, child);
  else Remove(level, {p, u"ДекретДети"});
  // Long service.
  const QString wrk = r.Str(f[WrkReason]).trimmed();
  if (wrk.isEmpty()) {
    Remove(level, {p, u"ВыслугаЛет"});
  } else {
    Put(level, {p, u"ВыслугаЛет/ОснованиеВЛ"}, wrk);
    // The months field is reused by code: it holds the calculation code for some reasons and hours
    // for others, and the days field holds minutes in the hours form.
    const qint64 m = r.Int(f[WrkMonths]), d = r.Int(f[WrkDays]);
    const double share = r.Real(f[WrkShare]);
    // A reason can match several lists at once. "ЗП80ПД" is in the calc-code list, in the first
    // hours list and, through the share condition, in the share group, so with non-zero values it
    // writes КодИсчисления, hours and ДоляСтавки together.
    if (Within(wrk, kWorkCalcCode) && m != 0) PutNumber(level, {p, u"ВыслугаЛет/КодИсчисления"}, m);
    else Remove(level, {p, u"ВыслугаЛет/КодИсчисления"});
    if ((Within(wrk, kWorkHours1) || Within(wrk, kWorkHours2)) && m + d != 0) {
      PutNumber(level, {p, u"ВыслугаЛет/ВыработкаВчасах/Часы"}, m);
      PutNumber(level, {p, u"ВыслугаЛет/ВыработкаВчасах/Минуты"}, d);
    } else {
      Remove(level, {p, u"ВыслугаЛет/ВыработкаВчасах"});
    }
    if (Within(wrk, kWorkCalendar) && m + d != 0) {
      PutNumber(level, {p, u"ВыслугаЛет/ВыработкаКалендарная/ВсеМесяцы"}, m);
      PutNumber(level, {p, u"ВыслугаЛет/ВыработкаКалендарная/ВсеДни"}, d);
    } else {
      Remove(level, {p, u"ВыслугаЛет/ВыработкаКалендарная"});
    }
    // The share is written for share-list reasons and also for reasons in the first hours list,
    // but only when it is above zero.
    if ((Within(wrk, kWorkShare) || Within(wrk, kWorkHours1)) && share > 0) PutMoney(level, {p, u"ВыслугаЛет/ДоляСтавки"}, share);
    else Remove(level, {p, u"ВыслугаЛет/ДоляСтавки"});
  }
}

// Work periods at `blockLevel` (2 for SZV-1/3/4-1, 3 for SZV-K) with their
// additional lines one level deeper.
void TFormatXML::WritePeriods(int level, const std::vector<const TRecordNode*>& periods, bool conversion) {
  // Conversion periods nest their dates under the main-line prefix. Other periods write the dates
  // without a prefix, although WriteFeatures below always receives the main-line prefix.
  const TXmlLiteral main = conversion ? TXmlLiteral(u"ОсновнаяСтрока/") : TXmlLiteral();
  enum { Number, Begin, End, Count };
  static const auto positions =
      FieldPositions<Count>([](int) { return std::array<const char*, Count>{"Number", "Begin", "End"}; });
  // A running counter used when a period has no stored number.
  int number = 0;
  for (const TRecordNode* pn : periods) {
    const TRecord& p = pn->record;
    const auto& f = positions[size_t(p.Type())];
    ++number;
    // A stored line number wins. For example, the third period with Number 0 is written as 3,
    // while one with Number 7 stays 7 whatever its position.
    PutNumber(level, u"НомерСтроки", p.Int(f[Number]) ? p.Int(f[Number]) : number);
    PutDate(level, {main, u"ДатаНачалаПериода"}, p.Date(f[Begin]));
    PutDate(level, {main, u"ДатаКонцаПериода"}, p.Date(f[End]));
    WriteFeatures(level, u"ОсновнаяСтрока/ОсобенностиУчета/", p, conversion);
    if (conversion)
      PutOrRemove(level, u"ОсновнаяСтрока/ПрофессияДолжность", p.Str(Pstzh::Profession).trimmed(), u"ОсновнаяСтрока/ПрофессияДолжность");
    // Additional lines are children of the period node: PLGT under conversion periods and LGOT
    // otherwise.
    const int lineType = conversion ? RecType::PLGT : RecType::LGOT;
    const auto lines = pn->Children(lineType);
    if (lines.empty()) {
      Remove(level, u"ДополнительныеСтроки");
    } else {
      // The count is written before the block of lines is opened. Each line is written through
      // WriteFeatures without a prefix at `level + 1` and then closed.
      PutNumber(level, u"ДополнительныеСтроки/Количество", qint64(lines.size()));
      xml_.OpenBlock(level + 1, u"ДополнительныеСтроки", u"ОсобенностиУчета");
      for (const TRecordNode* ln : lines) {
        WriteFeatures(level + 1, {}, ln->record, conversion);
        if (conversion)
          PutOrRemove(level + 1, u"ПрофессияДолжность", ln->record.Str(Plgt::Profession).trimmed(), u"ПрофессияДолжность");
        xml_.CloseBlock(level + 1);
      }
    }
    // Each period is closed at `level` after its lines, so every period in the list becomes its
    // own block.
    xml_.CloseBlock(level);
  }
}

// --- SZV-1, SZV-3 --------------------------------------------------------------

void TFormatXML::WriteSzv13() {
  const TRecord& r = doc_.record;
  // IN20 and IN30 share positions for their leading fields, which are read through In20 constants.
  // Later fields are looked up by name for the actual type on every call.
  const bool three = r.Type() == RecType::IN30;
  // The two records share their first fields; the rest by name.
  auto f = [&](const char* name) { return RecordCatalogue::FieldIndex(r.Type(), name); };
  PutOrRemove(0, u"ТипСведений", LongWord(r.Str(In20::FormType)), u"ТипСведений");
  Put(0, u"СтраховойНомер", Codes::InsNumDisplay(r.Str(In20::InsNum)));
  xml_.PutName(0, QStringLiteral("ФИО"), Up(r.Str(In20::Surname)), Up(r.Str(In20::FirstName)), Up(r.Str(In20::Patronymic)));
  WriteEmployer(0, u"Работодатель/");
  PutDate(0, u"ДатаЗаполнения", r.Date(f("FillDate")));
  const QString category = r.Str(f("Category")).trimmed();
  // An empty category on the record falls back to the pack's category.
  WriteCategory(0, {}, category.isEmpty() ? pachk_.Str(Pachk::Category) : category);
  // SZV-3 has its own additional tariff; SZV-1 uses the pack's.
  WriteTariff(0, three ? r.Str(In30::AddTariff) : pachk_.Str(Pachk::AddTariff), {});
  PutNumber(0, u"Квартал", r.Int(In20::Quarter));
  PutNumber(0, u"Год", r.Int(In20::Year));
  // The contract group is written only when the contract number is non-empty, and then all four of
  // its elements are written.
  if (r.Str(f("ContractNum")).trimmed().isEmpty()) {
    Remove(0, u"СведенияОдоговоре");
  } else {
    Put(0, u"СведенияОдоговоре/Номер", r.Str(f("ContractNum")).trimmed());
    PutDate(0, u"СведенияОдоговоре/ДатаЗаключения", r.Date(f("ContractDate")));
    Put(0, u"СведенияОдоговоре/КодВидаВыплаты", r.Str(f("PayKind")).trimmed());
    Put(0, u"СведенияОдоговоре/НазваниеВидаВыплаты", r.Str(f("PayKindName")).trimmed());
  }
  Put(0, u"Валюта", r.Str(f("Currency")).trimmed());
  if (three) {
    PutMoney(0, u"СуммаЗаработкаСначалаГода", r.Real(In30::EarningsYear));
    PutMoney(0, u"СуммаВзносовСначалаГода", r.Real(In30::ContribYear));
  } else {
    PutMoney(0, u"ВзносыРаботодателя", r.Real(In20::SumEmployer));
    PutMoney(0, u"ВзносыРаботника", r.Real(In20::SumEmployee));
  }
  const auto months = doc_.Children(RecType::NCHSL);
  const auto periods = doc_.Children(RecType::STAZH);
  // Both counts are written before their blocks are opened.
  PutNumber(0, u"Заработок/Количество", qint64(months.size()));
  PutNumber(0, u"ВсеПериодыРаботы/Количество", qint64(periods.size()));
  // Monthly earnings lines come from the NCHSL children, one block each. The earnings block always
  // ends with an extra total line.
  xml_.OpenBlock(2, u"Заработок", u"СтрокаЗаработка");
  for (const TRecordNode* m : months) {
    Put(2, u"ТипСтроки", QStringLiteral("МЕСЯЦ"));
    PutNumber(2, u"Месяц", m->record.Int(Nchsl::Month));
    PutMoney(2, u"НачисленоВсего", m->record.Real(Nchsl::Sum));
    PutMoney(2, u"НачисленоПоБольничным", m->record.Real(Nchsl::SumDisability));
    xml_.CloseBlock(2);
  }
  // The total line removes the month element and takes its sums from the document record rather
  // than adding up the month lines.
  Put(2, u"ТипСтроки", QStringLiteral("ИТОГО"));
  Remove(2, u"Месяц");
  PutMoney(2, u"НачисленоВсего", r.Real(f("SumEarnings")));
  PutMoney(2, u"НачисленоПоБольничным", r.Real(f("SumDisability")));
  xml_.CloseBlock(2);
  // The periods block is opened in both branches, and WritePeriods runs only when there are
  // periods.
  if (periods.empty()) {
    xml_.OpenBlock(2, u"ВсеПериодыРаботы", u"ПериодРаботы");
  } else {
    xml_.OpenBlock(2, u"ВсеПериодыРаботы", u"ПериодРаботы");
    WritePeriods(2, periods, false);
  }
}

// --- SZV-4-1, SZV-4-2 ----------------------------------------------------------

void TFormatXML::WriteSzv4() {
  const TRecord& r = doc_.record;
  // IN41 carries earlier contributions and a list of STAZH periods. IN42 has a single period
  // stored in the record itself.
  const bool full = r.Type() == RecType::IN41;
  enum { InsNum, Surname, FirstName, Patronymic, Address, Year, FillDate, SumInsurance, SumFunded, SumAddTariff,
         DisMonths, DisDays, LeaveMonths, LeaveDays, Count };
  // Positions are looked up by name for every type, so IN41 and IN42 can place these fields
  // differently.
  static const auto positions = FieldPositions<Count>([](int) {
    return std::array<const char*, Count>{"InsNum",       "Surname",   "FirstName",    "Patronymic", "Address",
                                          "Year",         "FillDate",  "SumInsurance", "SumFunded",  "SumAddTariff",
                                          "DisMonths",    "DisDays",   "LeaveMonths",  "LeaveDays"};
  });
  const auto& f = positions[size_t(r.Type())];
  // Info type, correction type, category and tariff come from the pack, not from the document
  // record.
  Put(0, u"ТипСведений", LongWord(pachk_.Str(Pachk::InfoType)));
  PutOrRemove(0, u"ВидКорректировки", LongWord(pachk_.Str(Pachk::CorrType)), u"ВидКорректировки");
  Put(0, u"СтраховойНомер", Codes::InsNumDisplay(r.Str(f[InsNum])));
  xml_.PutName(0, QStringLiteral("ФИО"), Up(r.Str(f[Surname])), Up(r.Str(f[FirstName])), Up(r.Str(f[Patronymic])));
  const TAddressBlock& a = r.Address(f[Address]);
  xml_.PutAddress(0, QString(), QStringLiteral("АдресЗЛ"), a, CountryName(a.country));
  WriteEmployer(0, u"Страхователь/");
  PutNumber(0, u"РасчетныйПериод", r.Int(f[Year]));
  PutDate(0, u"ДатаЗаполнения", r.Date(f[FillDate]));
  WriteCategory(0, {}, pachk_.Str(Pachk::Category));
  WriteTariff(0, pachk_.Str(Pachk::AddTariff), {});
  PutMoney(0, u"НачисленоВзносовОсновных/Страховые", r.Real(f[SumInsurance]));
  PutMoney(0, u"НачисленоВзносовОсновных/Накопительные", r.Real(f[SumFunded]));
  PutMoney(0, u"НачисленоВзносовОсновных/Дополнительные", r.Real(f[SumAddTariff]));
  // Earlier contributions exist only in IN41. For IN42 both are 0, which removes the element.
  const double prevIns = full ? r.Real(In41::PrevInsurance) : 0, prevFun = full ? r.Real(In41::PrevFunded) : 0;
  if (prevIns + prevFun > 0) {
    PutMoney(0, u"НачисленоВзносовРанее/Страховые", prevIns);
    PutMoney(0, u"НачисленоВзносовРанее/Накопительные", prevFun);
  } else {
    Remove(0, u"НачисленоВзносовРанее");
  }
  // Describes one time group: element paths plus the slots of its months and days fields.
  struct TTime {
    TXmlLiteral element, years, months, days;
    int monthsField, daysField;
  };
  static constexpr TTime times[] = {
      {u"БольничныеЛисты", u"БольничныеЛисты/ВсеГоды", u"БольничныеЛисты/ВсеМесяцы", u"БольничныеЛисты/ВсеДни",
       DisMonths, DisDays},
      {u"АдминистративныйОтпуск", u"АдминистративныйОтпуск/ВсеГоды", u"АдминистративныйОтпуск/ВсеМесяцы",
       u"АдминистративныйОтпуск/ВсеДни", LeaveMonths, LeaveDays}};
  for (const TTime& time : times) {
    const qint64 m = r.Int(f[size_t(time.monthsField)]), d = r.Int(f[size_t(time.daysField)]);
    // A group is written only when months plus days is non-zero. Years are always written as "0",
    // since the record stores only months and days.
    if (m + d != 0) {
      Put(0, time.years, QStringLiteral("0"));
      PutNumber(0, time.months, m);
      PutNumber(0, time.days, d);
    } else {
      Remove(0, time.element);
    }
  }
  if (full) {
    const auto periods = doc_.Children(RecType::STAZH);
    PutNumber(0, u"ВсеПериодыРаботы/Количество", qint64(periods.size()));
    xml_.OpenBlock(2, u"ВсеПериодыРаботы", u"ПериодРаботы");
    WritePeriods(2, periods, false);
    return;
  }
  const qint32 begin = r.Date(In42::PeriodBegin);
  // Packed dates are compared as integers: an empty begin, or one below 19800102 such as 19791231,
  // removes the periods element entirely.
  if (DateStr::IsEmptyDate(begin) || begin < 19800102) {
    Remove(0, u"ВсеПериодыРаботы");
    return;
  }
  // The single IN42 period is written flat under the periods element, with count and line number
  // fixed at 1 and no block.
  Put(0, u"ВсеПериодыРаботы/Количество", QStringLiteral("1"));
  Put(0, u"ВсеПериодыРаботы/НомерСтроки", QStringLiteral("1"));
  PutDate(0, u"ВсеПериодыРаботы/ДатаНачалаПериода", begin);
  PutDate(0, u"ВсеПериодыРаботы/ДатаКонцаПериода", r.Date(In42::PeriodEnd));
}

// --- ADV-11 --------------------------------------------------------------------

void TFormatXML::WriteAdv11() {
  const TRecord& r = doc_.record;
  WriteEmployer(0, u"Страхователь/");
  PutNumber(0, u"РасчетныйПериод", r.Int(Vupl::Year));
  PutDate(0, u"ДатаВедомости", r.Date(Vupl::Date));
  Put(0, u"ТипАДВ-11", r.Str(Vupl::FormTypeText).trimmed());
  PutNumber(0, u"ЧислоПачек", r.Int(Vupl::PackCount));
  PutNumber(0, u"ЧислоЗастрахованныхЛиц", r.Int(Vupl::PersonCount));
  WriteCategory(0, {}, r.Str(Vupl::Category));
  WriteTariff(0, r.Str(Vupl::AddTariff), {});
  PutMoney(0, u"НачисленияЗаПериод/Страховые", r.Real(Vupl::AccInsurance));
  PutMoney(0, u"НачисленияЗаПериод/Накопительные", r.Real(Vupl::AccFunded));
  PutMoney(0, u"НачисленияЗаПериод/Дополнительные", r.Real(Vupl::AccAddTariff));
  // Each section pairs an element name with the child record type of its detail lines and the
  // record field of its insurance total. The funded and additional totals are the next two fields.
  const std::tuple<const char*, int, int> sections[] = {
      {"ЗадолженностьНаНачало", RecType::ZNCHL, Vupl::DebtStartInsurance},
      {"УплатаЗаПериод", RecType::UPLCH, Vupl::PaidInsurance},
      {"ЗадолженностьНаКонец", RecType::ZKNC, Vupl::DebtEndInsurance},
  };
  // The first pass writes only the counts, one more than the child lines because of the total
  // line. Two detail lines give Количество 3.
  for (const auto& [name, type, total] : sections) {
    const auto lines = doc_.Children(type);
    PutNumber(0, S(name) + QStringLiteral("/Количество"), qint64(lines.size()) + 1);
  }
  Put(0, u"ПризнакТарифа", r.Str(Vupl::TariffMark).trimmed());
  PutDate(0, u"ДатаЗаполнения", r.Date(Vupl::FillDate));
  // The second pass writes the section blocks after the tariff mark and fill date. A section
  // without detail lines is removed whole, including the count written above.
  for (const auto& [name, type, total] : sections) {
    const auto lines = doc_.Children(type);
    if (lines.empty()) {
      Remove(0, S(name));
      continue;
    }
    xml_.OpenBlock(2, S(name), QStringLiteral("СуммаЗаПериод"));
    for (const TRecordNode* l : lines) {
      Put(2, u"ТипСтроки", QStringLiteral("ДЕТАЛЬНАЯ"));
      PutNumber(2, u"РасчетныйПериод", l->record.Int(YearSums::Year));
      PutMoney(2, u"Страховые", l->record.Real(YearSums::Insurance));
      PutMoney(2, u"Накопительные", l->record.Real(YearSums::Funded));
      PutMoney(2, u"Дополнительные", l->record.Real(YearSums::AddTariff));
      xml_.CloseBlock(2);
    }
    // The total line of each section takes its sums from the three consecutive total fields of the
    // document record, not from the detail lines.
    Put(2, u"ТипСтроки", QStringLiteral("ИТОГО"));
    Remove(2, u"РасчетныйПериод");
    PutMoney(2, u"Страховые", r.Real(total));
    PutMoney(2, u"Накопительные", r.Real(total + 1));
    PutMoney(2, u"Дополнительные", r.Real(total + 2));
    xml_.CloseBlock(2);
  }
}

// --- SZV-K ---------------------------------------------------------------------

void TFormatXML::WriteSzvk() {
  const TRecord& r = doc_.record;
  // One info code drives two elements: ИСХД and ПЕНС set the info type, and КОРР and ОТМН set the
  // correction type. The element that does not match is written with an empty string; it is not
  // removed.
  const QString info = r.Str(Konv::InfoType).trimmed().toUpper();
  Put(0, u"ТипСведений", info == QStringLiteral("ИСХД") ? QStringLiteral("ИСХОДНАЯ") : info == QStringLiteral("ПЕНС") ? QStringLiteral("ПЕНСИОННАЯ") : QString());
  Put(0, u"ВидКорректировки",
      info == QStringLiteral("КОРР") ? QStringLiteral("КОРРЕКТИРУЮЩАЯ") : info == QStringLiteral("ОТМН") ? QStringLiteral("ОТМЕНЯЮЩАЯ") : QString());
  Put(0, u"СтраховойНомер", Codes::InsNumDisplay(r.Str(Konv::InsNum)));
  xml_.PutName(0, QStringLiteral("ФИО"), Up(r.Str(Konv::Surname)), Up(r.Str(Konv::FirstName)), Up(r.Str(Konv::Patronymic)));
  const qint32 bd = r.Date(Konv::BirthDate);
  // Same birth-date rules as the personal forms, but with separate day, month and year fields.
  // When the date is neither special nor present, nothing is written or removed.
  if (r.Str(Konv::BirthKind).trimmed() == QStringLiteral("ОСОБАЯ"))
    xml_.PutBirthDate(0, QStringLiteral("ДатаРождения"), int(r.Int(Konv::BirthDay)), int(r.Int(Konv::BirthMonth)),
                      int(r.Int(Konv::BirthYear)));
  else if (!DateStr::IsEmptyDate(bd))
    xml_.PutBirthDate(0, QStringLiteral("ДатаРождения"), bd % 100, bd / 100 % 100, bd / 10000);
  const QString live = r.Str(Konv::LiveCond).trimmed();
  if (live.isEmpty()) {
    Remove(0, u"ТерриториальныеУсловияНа31.12.2001");
  } else {
    Put(0, u"ТерриториальныеУсловияНа31.12.2001/ОснованиеТУ", live);
    // The coefficient is written whenever the condition is filled in, even when it is zero.
    PutMoney(0, u"ТерриториальныеУсловияНа31.12.2001/Коэффициент", r.Real(Konv::DistrictCoef));
  }
  PutDate(0, u"ДатаЗаполнения", r.Date(Konv::FillDate));
  // Each DEYAT child is an activity with its organisation name and its own PSTZH conversion
  // periods. WritePeriods writes those at level 3 and their additional lines at level 4.
  const auto orgs = doc_.Children(RecType::DEYAT);
  PutNumber(0, u"СтажДоРегистрации/Количество", qint64(orgs.size()));
  xml_.OpenBlock(2, u"СтажДоРегистрации", u"ПериодДеятельности");
  for (const TRecordNode* o : orgs) {
    Put(2, u"ВидДеятельности", o->record.Str(Deyat::ActCode).trimmed());
    Put(2, u"НаименованиеОрганизации", o->record.Str(Deyat::OrgName).trimmed());
    const auto periods = o->Children(RecType::PSTZH);
    PutNumber(2, u"ВсеПериодыРаботы/Количество", qint64(periods.size()));
    xml_.OpenBlock(3, u"ВсеПериодыРаботы", u"ПериодРаботы");
    WritePeriods(3, periods, true);
    xml_.CloseBlock(2);
  }
}

// --- DSV-1, DSV-3 --------------------------------------------------------------

void TFormatXML::WriteDsv() {
  const TRecord& r = doc_.record;
  // DSV-1 is an application with the territorial body name and a residence address. DSV-3 carries
  // the employer and the two contribution sums.
  if (r.Type() == RecType::DSV1) {
    Put(0, u"НаименованиеТерриториальногоОрганаПФР", Up(r.Str(Dsv1::BodyName)));
    xml_.PutName(0, QStringLiteral("ФИО"), Up(r.Str(Dsv1::Surname)), Up(r.Str(Dsv1::FirstName)), Up(r.Str(Dsv1::Patronymic)));
    Put(0, u"СтраховойНомер", Codes::InsNumDisplay(r.Str(Dsv1::InsNum)));
    const TAddressBlock& a = r.Address(Dsv1::Address);
    // The country name comes from the address's own country code through the cached lookup.
    xml_.PutAddress(0, QString(), QStringLiteral("АдресМестаЖительства"), a, CountryName(a.country));
    PutDate(0, u"ДатаЗаполнения", r.Date(Dsv1::FillDate));
    return;
  }
  Put(0, u"СтраховойНомер", Codes::InsNumDisplay(r.Str(Dsv3::InsNum)));
  xml_.PutName(0, QStringLiteral("ФИО"), Up(r.Str(Dsv3::Surname)), Up(r.Str(Dsv3::FirstName)), Up(r.Str(Dsv3::Patronymic)));
  WriteEmployer(0, u"Работодатель/");
  PutMoney(0, u"СуммаДСВРаботника", r.Real(Dsv3::SumEmployee));
  PutMoney(0, u"СуммаДСВРаботодателя", r.Real(Dsv3::SumEmployer));
}
