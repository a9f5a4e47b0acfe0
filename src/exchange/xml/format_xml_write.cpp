// The elements that TFormatXML writes: the pack's and each kind's.
#include <QtMath>

#include "codes/display_forms.h"
#include "codes/type_codes.h"
#include "exchange/xml/format_xml.h"
#include "platform/text.h"
#include "stage/date_str.h"

namespace {

QString Up(const QString& s) { return Text::Upper(s.trimmed()); }
QString Long(const QString& s) { return Codes::LongCodeWord(s); }
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Codes of the long-service kinds, by the amounts they carry.
const char* const kWorkCalcCode = "ЗП80ПД, ЗП81ГД, ЗП81СМ, ХИРУРГД, ХИРУРСМ";
const char* const kWorkHours1 = "28-ПД,28-ПДРК,ЗП80ПД,ЗП80РК,";
const char* const kWorkHours2 = "САМОЛЕТ,СПЕЦАВ,ИТСИСП,ЛЕТИСП,ИНСПЕКТ,ОПЫТИСП,ИСПКЛС1,ИТСМАВ";
const char* const kWorkCalendar = "ИТС,27-15,УВД,27-14";
const char* const kWorkShare = "28-СМ,28-ГД,28-СМХР,28-ГДХР,ЗП81СМ,ЗП81ГД,ХИРУРСМ,ХИРУРГД";
const char* const kChildCodes = "ДЕТИ,ДЕКРЕТ,УВПЕРИОД,ДЛОТПУСК,ДОГОВОР";

// "Occurs within": an empty code occurs nowhere.
bool Within(const QString& code, const char* list) {
  const QString c = code.trimmed();
  return !c.isEmpty() && S(list).contains(c);
}

qint64 NumberText(const QString& s) { return s.trimmed().toLongLong(); }

}  // namespace

void TFormatXML::PutMoney(int level, QStringView prefix, QStringView path, double v) {
  // Rounded to 1/10000 first, so that 0.125 - 1e-12 is still 0.13.
  const double r = double(qRound64(v * 10000.0)) / 10000.0;
  Put(level, prefix, path, QString::number(r, 'f', 2));
}

void TFormatXML::PutNumber(int level, QStringView prefix, QStringView path, qint64 v) {
  Put(level, prefix, path, QString::number(v));
}

void TFormatXML::PutOrRemove(int level, const QString& path, const QString& text, const QString& remove) {
  if (text.trimmed().isEmpty()) xml_.RemoveElement(level, remove);
  else Put(level, path, text);
}

void TFormatXML::WriteEmployer(int level, const QString& prefix) {
  const QString p = prefix + QLatin1Char('/');
  // The fund's format requires the INN: an organisation without one still
  // writes the element (empty), and its file reads back. The KPP is left
  // out when empty: an entrepreneur has none.
  xml_.PutRequiredText(level, p, u"НалоговыйНомер/ИНН", rbtd_.Str(Rbtd::Inn).trimmed());
  Put(level, p, u"НалоговыйНомер/КПП", rbtd_.Str(Rbtd::Kpp).trimmed());
  if (!rbtd_.Str(Rbtd::CodeIP).trimmed().isEmpty()) {
    Put(level, p, u"КодЕГРИП", rbtd_.Str(Rbtd::CodeIP).trimmed());
    xml_.RemoveElement(level, p, u"КодЕГРЮЛ");
  } else {
    Put(level, p, u"КодЕГРЮЛ", rbtd_.Str(Rbtd::CodeJP).trimmed());
    xml_.RemoveElement(level, p, u"КодЕГРИП");
  }
  Put(level, p, u"Форма", rbtd_.Str(Rbtd::OrgForm).trimmed());
  Put(level, p, u"НаименованиеОрганизации", rbtd_.Str(Rbtd::FullName).trimmed());
  Put(level, p, u"НаименованиеКраткое", rbtd_.Str(Rbtd::ShortName).trimmed());
  Put(level, p, u"РегистрационныйНомер", rbtd_.Str(Rbtd::RegNum).trimmed());
}

void TFormatXML::WriteTariff(int level, const QString& code, const QString& removePrefix) {
  if (code.trimmed() == QStringLiteral("АВИА")) {
    Put(level, QStringLiteral("КодДополнительногоТарифа"), code.trimmed());
    Put(level, QStringLiteral("НазваниеДополнительногоТарифа"), QStringLiteral("ЧЛЕН ЛЭВС"));
  } else {
    xml_.RemoveElement(level, removePrefix, u"КодДополнительногоТарифа");
    xml_.RemoveElement(level, removePrefix, u"НазваниеДополнительногоТарифа");
  }
}

void TFormatXML::WriteCategory(int level, const QString& prefix, const QString& code) {
  Put(level, prefix, u"КодКатегории", code.trimmed());
  Put(level, prefix, u"НазваниеКатегории", categoryName_ ? categoryName_(code.trimmed()) : QString());
}

bool TFormatXML::WritePackElements() {
  Put(1, QStringLiteral("ЗаголовокФайла/ПрограммаПодготовкиДанных/НазваниеПрограммы"), zglv_.Str(Zglv::ProgramName).trimmed());
  Put(1, QStringLiteral("ЗаголовокФайла/ПрограммаПодготовкиДанных/Версия"), zglv_.Str(Zglv::ProgramVersion).trimmed());
  Put(1, QStringLiteral("ЗаголовокФайла/ИсточникДанных"), QStringLiteral("СТРАХОВАТЕЛЬ"));
  WriteEmployer(1, QStringLiteral("СоставительПачки"));
  PutNumber(1, QStringLiteral("НомерПачки/Основной"), pachk_.Int(Pachk::Number));
  xml_.PutDate(1, QStringLiteral("ДатаСоставления"), pachk_.Date(Pachk::Date));
  switch (kind_) {
    case RecType::IN20:
    case RecType::IN30:
      PutNumber(1, QStringLiteral("Квартал"), pachk_.Int(Pachk::Quarter));
      PutNumber(1, QStringLiteral("Год"), pachk_.Int(Pachk::Year));
      PutMoney(1, QStringLiteral("НачисленоВсего"), pachk_.Real(Pachk::SumEarnings));
      PutMoney(1, QStringLiteral("НачисленоПоБольничным"), pachk_.Real(Pachk::SumDisability));
      break;
    case RecType::IN41:
    case RecType::IN42: {
      PutNumber(1, QStringLiteral("ПачкаСЗВ4/РасчетныйПериод"), pachk_.Int(Pachk::CalcYear));
      WriteCategory(1, QStringLiteral("ТарифСтраховыхВзносов/"), pachk_.Str(Pachk::Category));
      const QString tariff = pachk_.Str(Pachk::AddTariff).trimmed();
      if (tariff == QStringLiteral("АВИА")) {
        Put(1, QStringLiteral("ТарифСтраховыхВзносов/КодДополнительногоТарифа"), tariff);
        Put(1, QStringLiteral("ТарифСтраховыхВзносов/НазваниеДополнительногоТарифа"), QStringLiteral("ЧЛЕН ЛЭВС"));
      } else {
        xml_.RemoveElement(1, QStringLiteral("ТарифСтраховыхВзносов/КодДополнительногоТарифа"));
        xml_.RemoveElement(1, QStringLiteral("ТарифСтраховыхВзносов/НазваниеДополнительногоТарифа"));
      }
      PutOrRemove(1, QStringLiteral("ПачкаСЗВ4/ТерриториальныеУсловия/ОснованиеТУ"), pachk_.Str(Pachk::TerrCond).trimmed(),
                  QStringLiteral("ПачкаСЗВ4/ТерриториальныеУсловия"));
      Put(1, QStringLiteral("ПачкаСЗВ4/ТипСведений"), Long(pachk_.Str(Pachk::InfoType)));
      PutOrRemove(1, QStringLiteral("ПачкаСЗВ4/ВидКорректировки"), Long(pachk_.Str(Pachk::CorrType)),
                  QStringLiteral("ПачкаСЗВ4/ВидКорректировки"));
      const double a = pachk_.Real(Pachk::SumInsurance), b = pachk_.Real(Pachk::SumFunded),
                   c = pachk_.Real(Pachk::SumAddTariff);
      if (a + b + c > 0) {
        PutMoney(1, QStringLiteral("ИтогоСуммаВзносов/Страховые"), a);
        PutMoney(1, QStringLiteral("ИтогоСуммаВзносов/Накопительные"), b);
        PutMoney(1, QStringLiteral("ИтогоСуммаВзносов/Дополнительные"), c);
      } else {
        xml_.RemoveElement(1, QStringLiteral("ИтогоСуммаВзносов"));
      }
      break;
    }
    case RecType::DSV3:
      xml_.PutDate(1, QStringLiteral("РеестрДСВ/ПлатежноеПоручение/ДатаПоручения"), pachk_.Date(Pachk::OrderDate));
      Put(1, QStringLiteral("РеестрДСВ/ПлатежноеПоручение/НомерПоручения"), pachk_.Str(Pachk::OrderNumber).trimmed());
      xml_.PutDate(1, QStringLiteral("РеестрДСВ/ПлатежноеПоручение/ДатаИсполненияПоручения"), pachk_.Date(Pachk::OrderExecDate));
      PutNumber(1, QStringLiteral("РеестрДСВ/Год"), pachk_.Int(Pachk::Year));
      PutNumber(1, QStringLiteral("РеестрДСВ/КоличествоСтрок"), pachk_.Int(Pachk::RegisterLines));
      PutMoney(1, QStringLiteral("РеестрДСВ/СуммаДСВРаботника"), pachk_.Real(Pachk::RegisterEmployee));
      PutMoney(1, QStringLiteral("РеестрДСВ/СуммаДСВРаботодателя"), pachk_.Real(Pachk::RegisterEmployer));
      PutMoney(1, QStringLiteral("РеестрДСВ/СуммаДСВОбщая"), pachk_.Real(Pachk::RegisterTotal));
      break;
    default:
      break;
  }
  return true;
}

bool TFormatXML::WriteDocumentElements() {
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
  int surname, sex, birthKind, birthDate, birthDay, birthPlaceKind, birthSettle;
};
}  // namespace

void TFormatXML::WritePersonal() {
  const TRecord& r = doc_.record;
  const int t = r.Type();
  auto birth = [&](const QString& path, const TPersonBlock& b, bool dropWhenEmpty) {
    const bool special = r.Str(b.birthKind).trimmed() == QStringLiteral("ОСОБАЯ");
    const qint32 d = r.Date(b.birthDate);
    if (special) {
      xml_.PutBirthDate(0, path, int(r.Int(b.birthDay)), int(r.Int(b.birthDay + 1)), int(r.Int(b.birthDay + 2)));
    } else if (!DateStr::IsEmptyDate(d)) {
      xml_.PutBirthDate(0, path, d % 100, d / 100 % 100, d / 10000);
    } else {
      Q_UNUSED(dropWhenEmpty);
      xml_.RemoveElement(0, path);
      xml_.RemoveElement(0, path + QStringLiteral("Особая"));
    }
  };
  auto place = [&](const QString& prefix, const TPersonBlock& b) {
    Put(0, prefix + QStringLiteral("ТипМестаРождения"), Up(Long(r.Str(b.birthPlaceKind))));
    Put(0, prefix + QStringLiteral("ГородРождения"), Up(r.Str(b.birthSettle)));
    Put(0, prefix + QStringLiteral("РайонРождения"), Up(r.Str(b.birthSettle + 1)));
    Put(0, prefix + QStringLiteral("РегионРождения"), Up(r.Str(b.birthSettle + 2)));
    Put(0, prefix + QStringLiteral("СтранаРождения"), Up(r.Str(b.birthSettle + 3)));
  };
  auto names = [&](const QString& path, int surname) {
    xml_.PutName(0, path, Up(r.Str(surname)), Up(r.Str(surname + 1)), Up(r.Str(surname + 2)));
  };
  auto idDoc = [&](int kindField) {
    Put(0, QStringLiteral("ТипУдостоверяющего"), Up(r.Str(kindField)));
    Put(0, QStringLiteral("НаименованиеУдостоверяющего"), Up(r.Str(kindField + 1)));
    Put(0, QStringLiteral("СерияРимскиеЦифры"), Up(r.Str(kindField + 2)));
    Put(0, QStringLiteral("СерияРусскиеБуквы"), Up(r.Str(kindField + 3)));
    Put(0, QStringLiteral("НомерУдостоверяющего"), Up(r.Str(kindField + 4)));
    xml_.PutDate(0, QStringLiteral("ДатаВыдачи"), r.Date(kindField + 5));
    Put(0, QStringLiteral("КемВыдан"), Up(r.Str(kindField + 6)));
  };
  auto cancelFlags = [&](int patronymicCancel) {
    const QString flags[2] = {QStringLiteral("ИзменившиесяДанные/ПризнакОтменыОтчества"),
                              QStringLiteral("ИзменившиесяДанные/ПризнакОтменыМестаРождения")};
    for (int i = 0; i < 2; ++i) PutOrRemove(0, flags[i], Up(r.Str(patronymicCancel + i)), flags[i]);
  };
  auto address = [&](const QString& prefix, int reg, int fact) {
    xml_.PutAddress(0, prefix, QStringLiteral("АдресФактический"), r.Address(fact), CountryName(r.Address(fact).country));
    xml_.PutAddress(0, prefix, QStringLiteral("АдресРегистрации"), r.Address(reg), CountryName(r.Address(reg).country));
  };

  if (t == RecType::ANKT) {
    const TPersonBlock b{Ankt::Surname, Ankt::Sex, Ankt::BirthKind, Ankt::BirthDate, Ankt::BirthDay,
                         Ankt::BirthPlaceKind, Ankt::BirthSettle};
    names(QStringLiteral("ФИО"), Ankt::Surname);
    Put(0, QStringLiteral("Пол"), Up(r.Str(Ankt::Sex)));
    birth(QStringLiteral("ДатаРождения"), b, false);
    place(QStringLiteral("МестоРождения/"), b);
    Put(0, QStringLiteral("Гражданство"), Up(r.Str(Ankt::Citizenship)));
    address(QString(), Ankt::RegAddress, Ankt::FactAddress);
    Put(0, QStringLiteral("Телефон"), Up(r.Str(Ankt::Phone)));
    idDoc(Ankt::DocKind);
    xml_.PutDate(0, QStringLiteral("ДатаЗаполнения"), r.Date(Ankt::FillDate));
    return;
  }
  const QString changed = QStringLiteral("ИзменившиесяДанные/");
  if (t == RecType::OBMN) {
    const TPersonBlock b{Obmn::Surname, Obmn::Sex, Obmn::BirthKind, Obmn::BirthDate, Obmn::BirthDay,
                         Obmn::BirthPlaceKind, Obmn::BirthSettle};
    Put(0, QStringLiteral("СтраховойНомер"), Codes::InsNumDisplay(r.Str(Obmn::InsNum)));
    names(QStringLiteral("ФИОизСтрахового"), Obmn::OldSurname);
    if (r.Str(Obmn::Surname).trimmed().isEmpty() && r.Str(Obmn::FirstName).trimmed().isEmpty() &&
        r.Str(Obmn::Patronymic).trimmed().isEmpty())
      xml_.RemoveElement(0, changed + QStringLiteral("ФИО"));
    else
      names(changed + QStringLiteral("ФИО"), Obmn::Surname);
    PutOrRemove(0, changed + QStringLiteral("Пол"), Up(r.Str(Obmn::Sex)), changed + QStringLiteral("Пол"));
    birth(changed + QStringLiteral("ДатаРождения"), b, true);
    if (r.Str(Obmn::BirthCountry).trimmed().isEmpty() && r.Str(Obmn::BirthSettle).trimmed().isEmpty() &&
        r.Str(Obmn::BirthDistrict).trimmed().isEmpty() && r.Str(Obmn::BirthRegion).trimmed().isEmpty())
      xml_.RemoveElement(0, changed + QStringLiteral("МестоРождения"));
    else
      place(changed + QStringLiteral("МестоРождения/"), b);
    PutOrRemove(0, changed + QStringLiteral("Гражданство"), Up(r.Str(Obmn::Citizenship)), changed + QStringLiteral("Гражданство"));
    address(changed, Obmn::RegAddress, Obmn::FactAddress);
    PutOrRemove(0, changed + QStringLiteral("Телефон"), Up(r.Str(Obmn::Phone)), changed + QStringLiteral("Телефон"));
    cancelFlags(Obmn::PatronymicCancel);
    idDoc(Obmn::DocKind);
    xml_.PutDate(0, QStringLiteral("ДатаЗаполнения"), r.Date(Obmn::FillDate));
    return;
  }
  // ADV-3
  const TPersonBlock old{Dubl::OldSurname, Dubl::OldSex, Dubl::OldBirthKind, Dubl::OldBirthDate, Dubl::OldBirthDay,
                         Dubl::OldBirthPlaceKind, Dubl::OldBirthSettle};
  const TPersonBlock cur{Dubl::Surname, Dubl::Sex, Dubl::BirthKind, Dubl::BirthDate, Dubl::BirthDay,
                         Dubl::BirthPlaceKind, Dubl::BirthSettle};
  Put(0, QStringLiteral("СтраховойНомер"), Codes::InsNumDisplay(r.Str(Dubl::InsNum)));
  Put(0, QStringLiteral("ОтметкаОпредставленииСведений"), Long(r.Str(Dubl::EarlierMark)));
  names(QStringLiteral("ФИОизСтрахового"), Dubl::OldSurname);
  Put(0, QStringLiteral("ПолИзСтрахового"), Up(r.Str(Dubl::OldSex)));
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
  xml_.PutDate(0, QStringLiteral("ДатаЗаполнения"), r.Date(Dubl::FillDate));
}

// --- Work periods --------------------------------------------------------------

// Steps 2 to 6 of a period or an additional line at `prefix` of `level`.
void TFormatXML::WriteFeatures(int level, const QString& prefix, const TRecord& r, bool conversion) {
  // Field positions shared by СТАЖ, ЛГОТ, ПСТЖ and ПЛГТ: by name.
  const int t = r.Type();
  auto f = [t](const char* name) { return RecordCatalogue::FieldIndex(t, name); };
  const QString p = prefix;
  // Territorial conditions.
  const QString terr = r.Str(f("TerrCond")).trimmed();
  if (terr.isEmpty()) {
    xml_.RemoveElement(level, p, u"ТерриториальныеУсловия");
  } else {
    Put(level, p, u"ТерриториальныеУсловия/ОснованиеТУ", terr);
    if (conversion && r.Real(f("TerrCoef")) != 0)
      PutMoney(level, p, u"ТерриториальныеУсловия/Коэффициент", r.Real(f("TerrCoef")));
  }
  // Special conditions.
  const QString spec = r.Str(f("SpecCond")).trimmed();
  if (spec.isEmpty()) {
    xml_.RemoveElement(level, p, u"ОсобыеУсловияТруда");
  } else {
    Put(level, p, u"ОсобыеУсловияТруда/ОснованиеОУТ", spec);
    const QString position = Up(r.Str(f("PosCode")));
    if (position.trimmed().isEmpty()) xml_.RemoveElement(level, p, u"ОсобыеУсловияТруда/ПозицияСписка");
    else Put(level, p, u"ОсобыеУсловияТруда/ПозицияСписка", position);
  }
  // Calculated service: three numbers.
  const bool konv = t == RecType::PSTZH || t == RecType::PLGT;
  const qint64 n1 = r.Int(f(konv ? "StgInfo1" : "StgYears"));
  const qint64 n2 = r.Int(f(konv ? "StgInfo2" : "StgMonths"));
  const qint64 n3 = NumberText(r.Str(f(konv ? "StgInfo3" : "StgDays")));
  const QString stg = r.Str(f("StgReason")).trimmed();
  const QString is = p + QStringLiteral("ИсчисляемыйСтаж/");
  if (n1 == 0 && n2 == 0 && n3 == 0) {
    xml_.RemoveElement(level, p, u"ИсчисляемыйСтаж");
  } else {
    Put(level, is, u"ОснованиеИС", stg);
    if (stg == QStringLiteral("ВОДОЛАЗ")) {
      if (n2 + n3 != 0) {
        PutNumber(level, is, u"ВыработкаВчасах/Часы", n2);
        PutNumber(level, is, u"ВыработкаВчасах/Минуты", n3);
      }
      xml_.RemoveElement(level, is, u"ВыработкаКалендарная");
    } else {
      xml_.RemoveElement(level, is, u"ВыработкаВчасах");
      const std::pair<qint64, const char16_t*> parts[] = {{n1, u"ВыработкаКалендарная/ВсеГоды"},
                                                          {n2, u"ВыработкаКалендарная/ВсеМесяцы"},
                                                          {n3, u"ВыработкаКалендарная/ВсеДни"}};
      for (const auto& [v, path] : parts) {
        if (v) PutNumber(level, is, path, v);
        else xml_.RemoveElement(level, is, path);
      }
    }
  }
  // Child care, leave and the like share the text of the third number.
  const QString child = r.Str(f(konv ? "StgInfo3" : "StgDays")).trimmed();
  if (Within(child, kChildCodes)) Put(level, p, u"ДекретДети", child);
  else xml_.RemoveElement(level, p, u"ДекретДети");
  // Long service.
  const QString wrk = r.Str(f("WrkReason")).trimmed();
  const QString vl = p + QStringLiteral("ВыслугаЛет/");
  if (wrk.isEmpty()) {
    xml_.RemoveElement(level, p, u"ВыслугаЛет");
  } else {
    Put(level, vl, u"ОснованиеВЛ", wrk);
    const qint64 m = r.Int(f("WrkMonths")), d = r.Int(f("WrkDays"));
    const double share = r.Real(f("WrkShare"));
    if (Within(wrk, kWorkCalcCode) && m != 0) PutNumber(level, vl, u"КодИсчисления", m);
    else xml_.RemoveElement(level, vl, u"КодИсчисления");
    if ((Within(wrk, kWorkHours1) || Within(wrk, kWorkHours2)) && m + d != 0) {
      PutNumber(level, vl, u"ВыработкаВчасах/Часы", m);
      PutNumber(level, vl, u"ВыработкаВчасах/Минуты", d);
    } else {
      xml_.RemoveElement(level, vl, u"ВыработкаВчасах");
    }
    if (Within(wrk, kWorkCalendar) && m + d != 0) {
      PutNumber(level, vl, u"ВыработкаКалендарная/ВсеМесяцы", m);
      PutNumber(level, vl, u"ВыработкаКалендарная/ВсеДни", d);
    } else {
      xml_.RemoveElement(level, vl, u"ВыработкаКалендарная");
    }
    if ((Within(wrk, kWorkShare) || Within(wrk, kWorkHours1)) && share > 0) PutMoney(level, vl, u"ДоляСтавки", share);
    else xml_.RemoveElement(level, vl, u"ДоляСтавки");
  }
}

// Work periods at `blockLevel` (2 for SZV-1/3/4-1, 3 for SZV-K) with their
// additional lines one level deeper.
void TFormatXML::WritePeriods(int level, const std::vector<const TRecordNode*>& periods, bool conversion) {
  const QString main = conversion ? QStringLiteral("ОсновнаяСтрока/") : QString();
  const QString features = QStringLiteral("ОсновнаяСтрока/ОсобенностиУчета/");
  int number = 0;
  for (const TRecordNode* pn : periods) {
    const TRecord& p = pn->record;
    const int t = p.Type();
    ++number;
    const int numberField = RecordCatalogue::FieldIndex(t, "Number");
    PutNumber(level, QStringLiteral("НомерСтроки"), p.Int(numberField) ? p.Int(numberField) : number);
    xml_.PutDate(level, main, u"ДатаНачалаПериода", p.Date(RecordCatalogue::FieldIndex(t, "Begin")));
    xml_.PutDate(level, main, u"ДатаКонцаПериода", p.Date(RecordCatalogue::FieldIndex(t, "End")));
    WriteFeatures(level, features, p, conversion);
    if (conversion)
      PutOrRemove(level, QStringLiteral("ОсновнаяСтрока/ПрофессияДолжность"), p.Str(Pstzh::Profession).trimmed(),
                  QStringLiteral("ОсновнаяСтрока/ПрофессияДолжность"));
    const int lineType = conversion ? RecType::PLGT : RecType::LGOT;
    const auto lines = pn->Children(lineType);
    if (lines.empty()) {
      xml_.RemoveElement(level, QStringLiteral("ДополнительныеСтроки"));
    } else {
      PutNumber(level, QStringLiteral("ДополнительныеСтроки/Количество"), qint64(lines.size()));
      xml_.OpenBlock(level + 1, QStringLiteral("ДополнительныеСтроки"), QStringLiteral("ОсобенностиУчета"));
      for (const TRecordNode* ln : lines) {
        WriteFeatures(level + 1, QString(), ln->record, conversion);
        if (conversion)
          PutOrRemove(level + 1, QStringLiteral("ПрофессияДолжность"), ln->record.Str(Plgt::Profession).trimmed(),
                      QStringLiteral("ПрофессияДолжность"));
        xml_.CloseBlock(level + 1);
      }
    }
    xml_.CloseBlock(level);
  }
}

// --- SZV-1, SZV-3 --------------------------------------------------------------

void TFormatXML::WriteSzv13() {
  const TRecord& r = doc_.record;
  const bool three = r.Type() == RecType::IN30;
  // The two records share their first fields; the rest by name.
  auto f = [&](const char* name) { return RecordCatalogue::FieldIndex(r.Type(), name); };
  PutOrRemove(0, QStringLiteral("ТипСведений"), Long(r.Str(In20::FormType)), QStringLiteral("ТипСведений"));
  Put(0, QStringLiteral("СтраховойНомер"), Codes::InsNumDisplay(r.Str(In20::InsNum)));
  xml_.PutName(0, QStringLiteral("ФИО"), Up(r.Str(In20::Surname)), Up(r.Str(In20::FirstName)), Up(r.Str(In20::Patronymic)));
  WriteEmployer(0, QStringLiteral("Работодатель"));
  xml_.PutDate(0, QStringLiteral("ДатаЗаполнения"), r.Date(f("FillDate")));
  const QString category = r.Str(f("Category")).trimmed();
  WriteCategory(0, QString(), category.isEmpty() ? pachk_.Str(Pachk::Category) : category);
  WriteTariff(0, three ? r.Str(In30::AddTariff) : pachk_.Str(Pachk::AddTariff), QString());
  PutNumber(0, QStringLiteral("Квартал"), r.Int(In20::Quarter));
  PutNumber(0, QStringLiteral("Год"), r.Int(In20::Year));
  if (r.Str(f("ContractNum")).trimmed().isEmpty()) {
    xml_.RemoveElement(0, QStringLiteral("СведенияОдоговоре"));
  } else {
    Put(0, QStringLiteral("СведенияОдоговоре/Номер"), r.Str(f("ContractNum")).trimmed());
    xml_.PutDate(0, QStringLiteral("СведенияОдоговоре/ДатаЗаключения"), r.Date(f("ContractDate")));
    Put(0, QStringLiteral("СведенияОдоговоре/КодВидаВыплаты"), r.Str(f("PayKind")).trimmed());
    Put(0, QStringLiteral("СведенияОдоговоре/НазваниеВидаВыплаты"), r.Str(f("PayKindName")).trimmed());
  }
  Put(0, QStringLiteral("Валюта"), r.Str(f("Currency")).trimmed());
  if (three) {
    PutMoney(0, QStringLiteral("СуммаЗаработкаСначалаГода"), r.Real(In30::EarningsYear));
    PutMoney(0, QStringLiteral("СуммаВзносовСначалаГода"), r.Real(In30::ContribYear));
  } else {
    PutMoney(0, QStringLiteral("ВзносыРаботодателя"), r.Real(In20::SumEmployer));
    PutMoney(0, QStringLiteral("ВзносыРаботника"), r.Real(In20::SumEmployee));
  }
  const auto months = doc_.Children(RecType::NCHSL);
  const auto periods = doc_.Children(RecType::STAZH);
  PutNumber(0, QStringLiteral("Заработок/Количество"), qint64(months.size()));
  PutNumber(0, QStringLiteral("ВсеПериодыРаботы/Количество"), qint64(periods.size()));
  xml_.OpenBlock(2, QStringLiteral("Заработок"), QStringLiteral("СтрокаЗаработка"));
  for (const TRecordNode* m : months) {
    Put(2, QStringLiteral("ТипСтроки"), QStringLiteral("МЕСЯЦ"));
    PutNumber(2, QStringLiteral("Месяц"), m->record.Int(Nchsl::Month));
    PutMoney(2, QStringLiteral("НачисленоВсего"), m->record.Real(Nchsl::Sum));
    PutMoney(2, QStringLiteral("НачисленоПоБольничным"), m->record.Real(Nchsl::SumDisability));
    xml_.CloseBlock(2);
  }
  Put(2, QStringLiteral("ТипСтроки"), QStringLiteral("ИТОГО"));
  xml_.RemoveElement(2, QStringLiteral("Месяц"));
  PutMoney(2, QStringLiteral("НачисленоВсего"), r.Real(f("SumEarnings")));
  PutMoney(2, QStringLiteral("НачисленоПоБольничным"), r.Real(f("SumDisability")));
  xml_.CloseBlock(2);
  if (periods.empty()) {
    xml_.OpenBlock(2, QStringLiteral("ВсеПериодыРаботы"), QStringLiteral("ПериодРаботы"));
  } else {
    xml_.OpenBlock(2, QStringLiteral("ВсеПериодыРаботы"), QStringLiteral("ПериодРаботы"));
    WritePeriods(2, periods, false);
  }
}

// --- SZV-4-1, SZV-4-2 ----------------------------------------------------------

void TFormatXML::WriteSzv4() {
  const TRecord& r = doc_.record;
  const bool full = r.Type() == RecType::IN41;
  auto f = [&](const char* name) { return RecordCatalogue::FieldIndex(r.Type(), name); };
  Put(0, QStringLiteral("ТипСведений"), Long(pachk_.Str(Pachk::InfoType)));
  PutOrRemove(0, QStringLiteral("ВидКорректировки"), Long(pachk_.Str(Pachk::CorrType)), QStringLiteral("ВидКорректировки"));
  Put(0, QStringLiteral("СтраховойНомер"), Codes::InsNumDisplay(r.Str(f("InsNum"))));
  xml_.PutName(0, QStringLiteral("ФИО"), Up(r.Str(f("Surname"))), Up(r.Str(f("FirstName"))), Up(r.Str(f("Patronymic"))));
  const TAddressBlock& a = r.Address(f("Address"));
  xml_.PutAddress(0, QString(), QStringLiteral("АдресЗЛ"), a, CountryName(a.country));
  WriteEmployer(0, QStringLiteral("Страхователь"));
  PutNumber(0, QStringLiteral("РасчетныйПериод"), r.Int(f("Year")));
  xml_.PutDate(0, QStringLiteral("ДатаЗаполнения"), r.Date(f("FillDate")));
  WriteCategory(0, QString(), pachk_.Str(Pachk::Category));
  WriteTariff(0, pachk_.Str(Pachk::AddTariff), QString());
  PutMoney(0, QStringLiteral("НачисленоВзносовОсновных/Страховые"), r.Real(f("SumInsurance")));
  PutMoney(0, QStringLiteral("НачисленоВзносовОсновных/Накопительные"), r.Real(f("SumFunded")));
  PutMoney(0, QStringLiteral("НачисленоВзносовОсновных/Дополнительные"), r.Real(f("SumAddTariff")));
  const double prevIns = full ? r.Real(In41::PrevInsurance) : 0, prevFun = full ? r.Real(In41::PrevFunded) : 0;
  if (prevIns + prevFun > 0) {
    PutMoney(0, QStringLiteral("НачисленоВзносовРанее/Страховые"), prevIns);
    PutMoney(0, QStringLiteral("НачисленоВзносовРанее/Накопительные"), prevFun);
  } else {
    xml_.RemoveElement(0, QStringLiteral("НачисленоВзносовРанее"));
  }
  const std::pair<const char*, std::pair<const char*, const char*>> times[] = {
      {"БольничныеЛисты", {"DisMonths", "DisDays"}}, {"АдминистративныйОтпуск", {"LeaveMonths", "LeaveDays"}}};
  for (const auto& [element, fields] : times) {
    const qint64 m = r.Int(f(fields.first)), d = r.Int(f(fields.second));
    if (m + d != 0) {
      Put(0, S(element) + QStringLiteral("/ВсеГоды"), QStringLiteral("0"));
      PutNumber(0, S(element) + QStringLiteral("/ВсеМесяцы"), m);
      PutNumber(0, S(element) + QStringLiteral("/ВсеДни"), d);
    } else {
      xml_.RemoveElement(0, S(element));
    }
  }
  if (full) {
    const auto periods = doc_.Children(RecType::STAZH);
    PutNumber(0, QStringLiteral("ВсеПериодыРаботы/Количество"), qint64(periods.size()));
    xml_.OpenBlock(2, QStringLiteral("ВсеПериодыРаботы"), QStringLiteral("ПериодРаботы"));
    WritePeriods(2, periods, false);
    return;
  }
  const qint32 begin = r.Date(In42::PeriodBegin);
  if (DateStr::IsEmptyDate(begin) || begin < 19800102) {
    xml_.RemoveElement(0, QStringLiteral("ВсеПериодыРаботы"));
    return;
  }
  Put(0, QStringLiteral("ВсеПериодыРаботы/Количество"), QStringLiteral("1"));
  Put(0, QStringLiteral("ВсеПериодыРаботы/НомерСтроки"), QStringLiteral("1"));
  xml_.PutDate(0, QStringLiteral("ВсеПериодыРаботы/ДатаНачалаПериода"), begin);
  xml_.PutDate(0, QStringLiteral("ВсеПериодыРаботы/ДатаКонцаПериода"), r.Date(In42::PeriodEnd));
}

// --- ADV-11 --------------------------------------------------------------------

void TFormatXML::WriteAdv11() {
  const TRecord& r = doc_.record;
  WriteEmployer(0, QStringLiteral("Страхователь"));
  PutNumber(0, QStringLiteral("РасчетныйПериод"), r.Int(Vupl::Year));
  xml_.PutDate(0, QStringLiteral("ДатаВедомости"), r.Date(Vupl::Date));
  Put(0, QStringLiteral("ТипАДВ-11"), r.Str(Vupl::FormTypeText).trimmed());
  PutNumber(0, QStringLiteral("ЧислоПачек"), r.Int(Vupl::PackCount));
  PutNumber(0, QStringLiteral("ЧислоЗастрахованныхЛиц"), r.Int(Vupl::PersonCount));
  WriteCategory(0, QString(), r.Str(Vupl::Category));
  WriteTariff(0, r.Str(Vupl::AddTariff), QString());
  PutMoney(0, QStringLiteral("НачисленияЗаПериод/Страховые"), r.Real(Vupl::AccInsurance));
  PutMoney(0, QStringLiteral("НачисленияЗаПериод/Накопительные"), r.Real(Vupl::AccFunded));
  PutMoney(0, QStringLiteral("НачисленияЗаПериод/Дополнительные"), r.Real(Vupl::AccAddTariff));
  const std::tuple<const char*, int, int> sections[] = {
      {"ЗадолженностьНаНачало", RecType::ZNCHL, Vupl::DebtStartInsurance},
      {"УплатаЗаПериод", RecType::UPLCH, Vupl::PaidInsurance},
      {"ЗадолженностьНаКонец", RecType::ZKNC, Vupl::DebtEndInsurance},
  };
  for (const auto& [name, type, total] : sections) {
    const auto lines = doc_.Children(type);
    PutNumber(0, S(name) + QStringLiteral("/Количество"), qint64(lines.size()) + 1);
  }
  Put(0, QStringLiteral("ПризнакТарифа"), r.Str(Vupl::TariffMark).trimmed());
  xml_.PutDate(0, QStringLiteral("ДатаЗаполнения"), r.Date(Vupl::FillDate));
  for (const auto& [name, type, total] : sections) {
    const auto lines = doc_.Children(type);
    if (lines.empty()) {
      xml_.RemoveElement(0, S(name));
      continue;
    }
    xml_.OpenBlock(2, S(name), QStringLiteral("СуммаЗаПериод"));
    for (const TRecordNode* l : lines) {
      Put(2, QStringLiteral("ТипСтроки"), QStringLiteral("ДЕТАЛЬНАЯ"));
      PutNumber(2, QStringLiteral("РасчетныйПериод"), l->record.Int(YearSums::Year));
      PutMoney(2, QStringLiteral("Страховые"), l->record.Real(YearSums::Insurance));
      PutMoney(2, QStringLiteral("Накопительные"), l->record.Real(YearSums::Funded));
      PutMoney(2, QStringLiteral("Дополнительные"), l->record.Real(YearSums::AddTariff));
      xml_.CloseBlock(2);
    }
    Put(2, QStringLiteral("ТипСтроки"), QStringLiteral("ИТОГО"));
    xml_.RemoveElement(2, QStringLiteral("РасчетныйПериод"));
    PutMoney(2, QStringLiteral("Страховые"), r.Real(total));
    PutMoney(2, QStringLiteral("Накопительные"), r.Real(total + 1));
    PutMoney(2, QStringLiteral("Дополнительные"), r.Real(total + 2));
    xml_.CloseBlock(2);
  }
}

// --- SZV-K ---------------------------------------------------------------------

void TFormatXML::WriteSzvk() {
  const TRecord& r = doc_.record;
  const QString info = r.Str(Konv::InfoType).trimmed().toUpper();
  Put(0, QStringLiteral("ТипСведений"), info == QStringLiteral("ИСХД") ? QStringLiteral("ИСХОДНАЯ") : info == QStringLiteral("ПЕНС") ? QStringLiteral("ПЕНСИОННАЯ") : QString());
  Put(0, QStringLiteral("ВидКорректировки"),
      info == QStringLiteral("КОРР") ? QStringLiteral("КОРРЕКТИРУЮЩАЯ") : info == QStringLiteral("ОТМН") ? QStringLiteral("ОТМЕНЯЮЩАЯ") : QString());
  Put(0, QStringLiteral("СтраховойНомер"), Codes::InsNumDisplay(r.Str(Konv::InsNum)));
  xml_.PutName(0, QStringLiteral("ФИО"), Up(r.Str(Konv::Surname)), Up(r.Str(Konv::FirstName)), Up(r.Str(Konv::Patronymic)));
  const qint32 bd = r.Date(Konv::BirthDate);
  if (r.Str(Konv::BirthKind).trimmed() == QStringLiteral("ОСОБАЯ"))
    xml_.PutBirthDate(0, QStringLiteral("ДатаРождения"), int(r.Int(Konv::BirthDay)), int(r.Int(Konv::BirthMonth)),
                      int(r.Int(Konv::BirthYear)));
  else if (!DateStr::IsEmptyDate(bd))
    xml_.PutBirthDate(0, QStringLiteral("ДатаРождения"), bd % 100, bd / 100 % 100, bd / 10000);
  const QString live = r.Str(Konv::LiveCond).trimmed();
  if (live.isEmpty()) {
    xml_.RemoveElement(0, QStringLiteral("ТерриториальныеУсловияНа31.12.2001"));
  } else {
    Put(0, QStringLiteral("ТерриториальныеУсловияНа31.12.2001/ОснованиеТУ"), live);
    PutMoney(0, QStringLiteral("ТерриториальныеУсловияНа31.12.2001/Коэффициент"), r.Real(Konv::DistrictCoef));
  }
  xml_.PutDate(0, QStringLiteral("ДатаЗаполнения"), r.Date(Konv::FillDate));
  const auto orgs = doc_.Children(RecType::DEYAT);
  PutNumber(0, QStringLiteral("СтажДоРегистрации/Количество"), qint64(orgs.size()));
  xml_.OpenBlock(2, QStringLiteral("СтажДоРегистрации"), QStringLiteral("ПериодДеятельности"));
  for (const TRecordNode* o : orgs) {
    Put(2, QStringLiteral("ВидДеятельности"), o->record.Str(Deyat::ActCode).trimmed());
    Put(2, QStringLiteral("НаименованиеОрганизации"), o->record.Str(Deyat::OrgName).trimmed());
    const auto periods = o->Children(RecType::PSTZH);
    PutNumber(2, QStringLiteral("ВсеПериодыРаботы/Количество"), qint64(periods.size()));
    xml_.OpenBlock(3, QStringLiteral("ВсеПериодыРаботы"), QStringLiteral("ПериодРаботы"));
    WritePeriods(3, periods, true);
    xml_.CloseBlock(2);
  }
}

// --- DSV-1, DSV-3 --------------------------------------------------------------

void TFormatXML::WriteDsv() {
  const TRecord& r = doc_.record;
  if (r.Type() == RecType::DSV1) {
    Put(0, QStringLiteral("НаименованиеТерриториальногоОрганаПФР"), Up(r.Str(Dsv1::BodyName)));
    xml_.PutName(0, QStringLiteral("ФИО"), Up(r.Str(Dsv1::Surname)), Up(r.Str(Dsv1::FirstName)), Up(r.Str(Dsv1::Patronymic)));
    Put(0, QStringLiteral("СтраховойНомер"), Codes::InsNumDisplay(r.Str(Dsv1::InsNum)));
    const TAddressBlock& a = r.Address(Dsv1::Address);
    xml_.PutAddress(0, QString(), QStringLiteral("АдресМестаЖительства"), a, CountryName(a.country));
    xml_.PutDate(0, QStringLiteral("ДатаЗаполнения"), r.Date(Dsv1::FillDate));
    return;
  }
  Put(0, QStringLiteral("СтраховойНомер"), Codes::InsNumDisplay(r.Str(Dsv3::InsNum)));
  xml_.PutName(0, QStringLiteral("ФИО"), Up(r.Str(Dsv3::Surname)), Up(r.Str(Dsv3::FirstName)), Up(r.Str(Dsv3::Patronymic)));
  WriteEmployer(0, QStringLiteral("Работодатель"));
  PutMoney(0, QStringLiteral("СуммаДСВРаботника"), r.Real(Dsv3::SumEmployee));
  PutMoney(0, QStringLiteral("СуммаДСВРаботодателя"), r.Real(Dsv3::SumEmployer));
}
