// The elements that TFormatXML reads back into records.
#include <QDate>

#include "codes/type_codes.h"
#include "exchange/xml/format_xml.h"
#include "platform/text.h"

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }
QString Short(const QString& s) { return Codes::ShortCodeWord(s); }

QString DigitsOnly(const QString& s) {
  QString out;
  for (QChar c : s)
    if (c.isDigit()) out += c;
  return out;
}

// "dd.mm.yyyy" as a packed date; 0 for an empty text, -1 for a bad one.
qint32 ParseDate(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return 0;
  if (t.size() != 10 || t[2] != QLatin1Char('.') || t[5] != QLatin1Char('.')) return -1;
  bool okD = false, okM = false, okY = false;
  const int d = t.left(2).toInt(&okD), m = t.mid(3, 2).toInt(&okM), y = t.mid(6, 4).toInt(&okY);
  if (!okD || !okM || !okY || !QDate(y, m, d).isValid()) return -1;
  return y * 10000 + m * 100 + d;
}

}  // namespace

// --- Values --------------------------------------------------------------------

QString TFormatXML::Text(int level, const QString& path, int width, bool required) {
  bool found = false;
  QString t = xml_.GetText(level, path, &found);
  if (!found && required) NoteError(S("Ошибка чтения данных ") + path + S(" в XML документе"));
  return width > 0 ? t.left(width) : t;
}

qint64 TFormatXML::Number(int level, const QString& path, bool required) {
  bool ok = false;
  const qint64 v = Text(level, path, 0, required).trimmed().toLongLong(&ok);
  return ok ? v : 0;
}

double TFormatXML::Money(int level, const QString& path, bool required) {
  const QString t = Text(level, path, 0, required).trimmed();
  if (t.isEmpty()) return 0;
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok) {
    NoteError(S("Ошибка чтения данных ") + path + S(" в XML документе"));
    return 0;
  }
  return v;
}

qint32 TFormatXML::Date(int level, const QString& path, bool required) {
  bool found = false;
  const qint32 v = ParseDate(xml_.GetText(level, path, &found));
  if (v < 0 || (required && !found)) {
    NoteError(S("Ошибка чтения даты ") + path);
    return 0;
  }
  return v;
}

void TFormatXML::Names(int level, const QString& path, TRecord& r, int surname) {
  if (!xml_.Exists(level, path) || !xml_.Exists(level, path + S("/Фамилия"))) {
    NoteError(S("Ошибка чтения ") + path + S(" в XML документе"));
    return;
  }
  // A person without a patronymic has no "Отчество": its element was empty.
  r.SetStr(surname, Text(level, path + S("/Фамилия")));
  r.SetStr(surname + 1, Text(level, path + S("/Имя")));
  r.SetStr(surname + 2, Text(level, path + S("/Отчество")));
}

void TFormatXML::BirthDate(int level, const QString& path, TRecord& r, int kindField, int dateField, int day) {
  const QString special = path + S("Особая");
  if (xml_.Exists(level, special)) {
    bool fd = false, fm = false, fy = false;
    const int d = xml_.GetText(level, special + S("/День"), &fd).trimmed().toInt();
    const int m = xml_.GetText(level, special + S("/Месяц"), &fm).trimmed().toInt();
    const int y = xml_.GetText(level, special + S("/Год"), &fy).trimmed().toInt();
    if (!fd || !fm || !fy) NoteError(S("Ошибка чтения даты рождения особой"));
    r.SetStr(kindField, S("ОСОБАЯ"));
    r.SetInt(day, d);
    r.SetInt(day + 1, m);
    r.SetInt(day + 2, y);
    return;
  }
  bool found = false;
  const QString t = xml_.GetText(level, path, &found).trimmed();
  if (!found) return;
  if (t.size() != 10) {
    NoteError(S("Ошибка чтения даты рождения."));
    return;
  }
  const qint32 packed = ParseDate(t);
  if (packed <= 0) {
    NoteError(S("Ошибка чтения даты рождения."));
    return;
  }
  r.SetStr(kindField, S("СТАНДАРТ"));
  r.SetDate(dateField, packed);
  r.SetInt(day, packed % 100);
  r.SetInt(day + 1, packed / 100 % 100);
  r.SetInt(day + 2, packed / 10000);
}

void TFormatXML::Address(int level, const QString& path, TAddressBlock& a) {
  a.Clear();
  if (!xml_.Exists(level, path)) return;
  const QString p = path + QLatin1Char('/');
  a.index = int(Number(level, p + S("Индекс")));
  a.country = int(Number(level, p + S("ИностранныйАдрес/КодСтраны")));
  if (a.country != 0) {
    a.text = Text(level, p + S("ИностранныйАдрес/Адрес"), TAddressBlock::kTextWidth);
    return;
  }
  const QString r = p + S("РоссийскийАдрес/");
  const std::pair<const char*, std::pair<QString*, QString*>> named[] = {
      {"Регион", {&a.region, &a.regionType}},
      {"Район", {&a.district, &a.districtType}},
      {"Город", {&a.city, &a.cityType}},
      {"НаселенныйПункт", {&a.settlement, &a.settlementType}},
      {"Улица", {&a.street, &a.streetType}},
  };
  for (const auto& n : named) {
    *n.second.first = Text(level, r + S(n.first) + S("/ГеографическоеНазвание"), TAddressBlock::kNameWidth);
    *n.second.second = Text(level, r + S(n.first) + S("/Сокращение"), TAddressBlock::kTypeWidth);
  }
  a.house = Text(level, r + S("Дом/Номер"), TAddressBlock::kHouseWidth);
  a.building = Text(level, r + S("Корпус/Номер"), TAddressBlock::kBuildingWidth);
  a.flat = Text(level, r + S("Квартира/Номер"), TAddressBlock::kFlatWidth);
  // The text the text format would carry: the parts composed.
  a.UpdateText();
}

// --- Pack ----------------------------------------------------------------------

void TFormatXML::ReadPackElements() {
  zglv_.SetStr(Zglv::Version, Text(1, S("ЗаголовокФайла/ВерсияФормата"), 5, true));
  zglv_.SetStr(Zglv::ProgramName, Text(1, S("ЗаголовокФайла/ПрограммаПодготовкиДанных/НазваниеПрограммы"), 15, true));
  zglv_.SetStr(Zglv::ProgramVersion, Text(1, S("ЗаголовокФайла/ПрограммаПодготовкиДанных/Версия"), 6, true));

  rbtd_.SetStr(Rbtd::Sender, RecordCatalogue::Tag(RecType::RBTD));
  rbtd_.SetStr(Rbtd::RegNum, Text(1, S("СоставительПачки/РегистрационныйНомер"), 0, true));
  rbtd_.SetStr(Rbtd::Inn, Text(1, S("СоставительПачки/НалоговыйНомер/ИНН"), 0, true));
  rbtd_.SetStr(Rbtd::Kpp, Text(1, S("СоставительПачки/НалоговыйНомер/КПП"), 0, true));
  rbtd_.SetStr(Rbtd::FullName, Text(1, S("СоставительПачки/НаименованиеОрганизации"), 0, true));
  rbtd_.SetStr(Rbtd::ShortName, Text(1, S("СоставительПачки/НаименованиеКраткое")));
  rbtd_.SetStr(Rbtd::CodeIP, Text(1, S("СоставительПачки/КодЕГРИП")));
  rbtd_.SetStr(Rbtd::CodeJP, Text(1, S("СоставительПачки/КодЕГРЮЛ")));
  rbtd_.SetStr(Rbtd::OrgForm, Text(1, S("СоставительПачки/Форма")));

  pachk_.SetDate(Pachk::Date, Date(1, S("ДатаСоставления"), true));
  // The number's whole text, whatever parts it is written in.
  bool found = false;
  pachk_.SetInt(Pachk::Number, xml_.GetWholeText(1, S("НомерПачки"), &found).trimmed().toLongLong());
  if (!found) NoteError(S("Ошибка чтения данных ") + S("НомерПачки") + S(" в XML документе"));
  pachk_.SetStr(Pachk::DocKindText, Text(1, S("ТипДокумента")));
  // The pack record stands for the inventory, whose form and mark are fixed.
  pachk_.SetStr(Pachk::FormCode, S("ОП61"));
  pachk_.SetInt(Pachk::One, 1);
  switch (kind_) {
    case RecType::IN20:
    case RecType::IN30:
      pachk_.SetInt(Pachk::Quarter, Number(1, S("Квартал")));
      pachk_.SetInt(Pachk::Year, Number(1, S("Год")));
      pachk_.SetReal(Pachk::SumEarnings, Money(1, S("НачисленоВсего")));
      pachk_.SetReal(Pachk::SumDisability, Money(1, S("НачисленоПоБольничным")));
      break;
    case RecType::IN41:
    case RecType::IN42:
      pachk_.SetInt(Pachk::CalcYear, Number(1, S("ПачкаСЗВ4/РасчетныйПериод")));
      // The pack's year is its reporting year, as forming sets both.
      pachk_.SetInt(Pachk::Year, pachk_.Int(Pachk::CalcYear));
      pachk_.SetStr(Pachk::Category, Text(1, S("ТарифСтраховыхВзносов/КодКатегории")));
      pachk_.SetStr(Pachk::AddTariff, Text(1, S("ТарифСтраховыхВзносов/КодДополнительногоТарифа")));
      // Under the pack's own element: the documents' periods have the same path.
      pachk_.SetStr(Pachk::TerrCond, Text(1, S("ПачкаСЗВ4/ТерриториальныеУсловия/ОснованиеТУ")));
      pachk_.SetStr(Pachk::InfoType, Short(Text(1, S("ПачкаСЗВ4/ТипСведений"))));
      pachk_.SetStr(Pachk::CorrType, Short(Text(1, S("ПачкаСЗВ4/ВидКорректировки"))));
      pachk_.SetReal(Pachk::SumInsurance, Money(1, S("ИтогоСуммаВзносов/Страховые")));
      pachk_.SetReal(Pachk::SumFunded, Money(1, S("ИтогоСуммаВзносов/Накопительные")));
      pachk_.SetReal(Pachk::SumAddTariff, Money(1, S("ИтогоСуммаВзносов/Дополнительные")));
      break;
    case RecType::DSV3:
      pachk_.SetDate(Pachk::OrderDate, Date(1, S("РеестрДСВ/ПлатежноеПоручение/ДатаПоручения")));
      pachk_.SetStr(Pachk::OrderNumber, Text(1, S("РеестрДСВ/ПлатежноеПоручение/НомерПоручения")));
      pachk_.SetDate(Pachk::OrderExecDate, Date(1, S("РеестрДСВ/ПлатежноеПоручение/ДатаИсполненияПоручения")));
      pachk_.SetInt(Pachk::Year, Number(1, S("РеестрДСВ/Год")));
      pachk_.SetInt(Pachk::RegisterLines, Number(1, S("РеестрДСВ/КоличествоСтрок")));
      pachk_.SetReal(Pachk::RegisterEmployee, Money(1, S("РеестрДСВ/СуммаДСВРаботника")));
      pachk_.SetReal(Pachk::RegisterEmployer, Money(1, S("РеестрДСВ/СуммаДСВРаботодателя")));
      pachk_.SetReal(Pachk::RegisterTotal, Money(1, S("РеестрДСВ/СуммаДСВОбщая")));
      break;
    default:
      break;
  }
}

// --- Documents -----------------------------------------------------------------

void TFormatXML::ReadDocumentElements(pugi::xml_node element) {
  xml_.Enter(0, element);
  const int type = kind_;
  TRecord r(type);
  ++read_[type];
  r.SetInt(RecordCatalogue::FieldIndex(type, "Number"), read_[type]);
  doc_ = TRecordNode{r, {}};
  hasDoc_ = true;
  switch (type) {
    case RecType::ANKT: case RecType::OBMN: case RecType::DUBL: ReadPersonal(doc_.record); break;
    case RecType::IN20: case RecType::IN30: ReadSzv13(doc_.record); break;
    case RecType::IN41: case RecType::IN42: ReadSzv4(doc_.record); break;
    case RecType::VUPL: ReadAdv11(doc_.record); break;
    case RecType::KONV: ReadSzvk(doc_.record); break;
    case RecType::DSV1: case RecType::DSV3: ReadDsv(doc_.record); break;
    default: break;
  }
}

void TFormatXML::ReadPersonal(TRecord& r) {
  const int t = r.Type();
  auto f = [t](const char* name) { return RecordCatalogue::FieldIndex(t, name); };
  auto place = [&](const QString& prefix, const char* kindName) {
    const int k = f(kindName);
    r.SetStr(k, Short(Text(0, prefix + S("ТипМестаРождения"))));
    r.SetStr(k + 1, Text(0, prefix + S("ГородРождения")));
    r.SetStr(k + 2, Text(0, prefix + S("РайонРождения")));
    r.SetStr(k + 3, Text(0, prefix + S("РегионРождения")));
    r.SetStr(k + 4, Text(0, prefix + S("СтранаРождения")));
  };
  auto idDoc = [&]() {
    const int k = f("DocKind");
    r.SetStr(k, Text(0, S("ТипУдостоверяющего")));
    r.SetStr(k + 1, Text(0, S("НаименованиеУдостоверяющего")));
    r.SetStr(k + 2, Text(0, S("СерияРимскиеЦифры")));
    r.SetStr(k + 3, Text(0, S("СерияРусскиеБуквы")));
    r.SetStr(k + 4, Text(0, S("НомерУдостоверяющего")));
    r.SetDate(k + 5, Date(0, S("ДатаВыдачи")));
    r.SetStr(k + 6, Text(0, S("КемВыдан")));
  };
  const QString pre = t == RecType::ANKT ? QString() : S("ИзменившиесяДанные/");
  if (t != RecType::ANKT) r.SetStr(f("InsNum"), DigitsOnly(Text(0, S("СтраховойНомер"))));
  if (t == RecType::OBMN) {
    Names(0, S("ФИОизСтрахового"), r, Obmn::OldSurname);
    if (xml_.Exists(0, pre + S("ФИО"))) Names(0, pre + S("ФИО"), r, Obmn::Surname);
  } else if (t == RecType::DUBL) {
    r.SetStr(Dubl::EarlierMark, Short(Text(0, S("ОтметкаОпредставленииСведений"))));
    Names(0, S("ФИОизСтрахового"), r, Dubl::OldSurname);
    r.SetStr(Dubl::OldSex, Text(0, S("ПолИзСтрахового")));
    BirthDate(0, S("ДатаРожденияИзСтрахового"), r, Dubl::OldBirthKind, Dubl::OldBirthDate, Dubl::OldBirthDay);
    place(S("МестоРожденияИзСтрахового/"), "OldBirthPlaceKind");
    Names(0, pre + S("ФИО"), r, Dubl::Surname);
  } else {
    Names(0, S("ФИО"), r, Ankt::Surname);
  }
  r.SetStr(f("Sex"), Text(0, pre + S("Пол")));
  BirthDate(0, pre + S("ДатаРождения"), r, f("BirthKind"), f("BirthDate"), f("BirthDay"));
  if (xml_.Exists(0, pre + S("МестоРождения"))) place(pre + S("МестоРождения/"), "BirthPlaceKind");
  r.SetStr(f("Citizenship"), Text(0, pre + S("Гражданство")));
  Address(0, pre + S("АдресФактический"), r.Address(f("FactAddress")));
  Address(0, pre + S("АдресРегистрации"), r.Address(f("RegAddress")));
  r.SetStr(f("Phone"), Text(0, pre + S("Телефон")));
  if (t != RecType::ANKT) {
    r.SetStr(f("PatronymicCancel"), Text(0, pre + S("ПризнакОтменыОтчества")));
    r.SetStr(f("BirthPlaceCancel"), Text(0, pre + S("ПризнакОтменыМестаРождения")));
  }
  idDoc();
  r.SetDate(f("FillDate"), Date(0, S("ДатаЗаполнения")));
}

void TFormatXML::ReadFeatures(int level, const QString& p, TRecord& r, bool conversion) {
  const int t = r.Type();
  auto f = [t](const char* name) { return RecordCatalogue::FieldIndex(t, name); };
  const bool konv = t == RecType::PSTZH || t == RecType::PLGT;
  r.SetStr(f("TerrCond"), Text(level, p + S("ТерриториальныеУсловия/ОснованиеТУ")));
  if (conversion || xml_.Exists(level, p + S("ТерриториальныеУсловия/Коэффициент")))
    r.SetReal(f("TerrCoef"), Money(level, p + S("ТерриториальныеУсловия/Коэффициент")));
  r.SetStr(f("SpecCond"), Text(level, p + S("ОсобыеУсловияТруда/ОснованиеОУТ")));
  r.SetStr(f("PosCode"), Text(level, p + S("ОсобыеУсловияТруда/ПозицияСписка")));
  const QString is = p + S("ИсчисляемыйСтаж/");
  r.SetStr(f("StgReason"), Text(level, is + S("ОснованиеИС")));
  const int n1 = f(konv ? "StgInfo1" : "StgYears"), n2 = f(konv ? "StgInfo2" : "StgMonths"),
            n3 = f(konv ? "StgInfo3" : "StgDays");
  auto has = [&](const QString& path) { return !Text(level, path).trimmed().isEmpty(); };
  if (has(is + S("ВыработкаВчасах/Часы"))) r.SetInt(n2, Number(level, is + S("ВыработкаВчасах/Часы")));
  if (has(is + S("ВыработкаВчасах/Минуты")))
    r.SetStr(n3, QString::number(Number(level, is + S("ВыработкаВчасах/Минуты"))));
  if (has(is + S("ВыработкаКалендарная/ВсеГоды"))) r.SetInt(n1, Number(level, is + S("ВыработкаКалендарная/ВсеГоды")));
  if (has(is + S("ВыработкаКалендарная/ВсеМесяцы")))
    r.SetInt(n2, Number(level, is + S("ВыработкаКалендарная/ВсеМесяцы")));
  if (has(is + S("ВыработкаКалендарная/ВсеДни")))
    r.SetStr(n3, QString::number(Number(level, is + S("ВыработкаКалендарная/ВсеДни"))));
  if (has(p + S("ДекретДети"))) r.SetStr(n3, Text(level, p + S("ДекретДети")));
  const QString vl = p + S("ВыслугаЛет/");
  r.SetStr(f("WrkReason"), Text(level, vl + S("ОснованиеВЛ")));
  if (has(vl + S("КодИсчисления"))) r.SetInt(f("WrkMonths"), Number(level, vl + S("КодИсчисления")));
  if (has(vl + S("ВыработкаВчасах/Часы"))) r.SetInt(f("WrkMonths"), Number(level, vl + S("ВыработкаВчасах/Часы")));
  if (has(vl + S("ВыработкаВчасах/Минуты"))) r.SetInt(f("WrkDays"), Number(level, vl + S("ВыработкаВчасах/Минуты")));
  if (has(vl + S("ВыработкаКалендарная/ВсеМесяцы")))
    r.SetInt(f("WrkMonths"), Number(level, vl + S("ВыработкаКалендарная/ВсеМесяцы")));
  if (has(vl + S("ВыработкаКалендарная/ВсеДни")))
    r.SetInt(f("WrkDays"), Number(level, vl + S("ВыработкаКалендарная/ВсеДни")));
  r.SetReal(f("WrkShare"), Money(level, vl + S("ДоляСтавки")));
}

namespace {
// The periods of a container with their lines, as records.
}  // namespace

void TFormatXML::ReadSzv13(TRecord& r) {
  const int t = r.Type();
  auto f = [t](const char* name) { return RecordCatalogue::FieldIndex(t, name); };
  r.SetStr(f("FormType"), Short(Text(0, S("ТипСведений"))));
  r.SetStr(f("InsNum"), DigitsOnly(Text(0, S("СтраховойНомер"))));
  Names(0, S("ФИО"), r, f("Surname"));
  r.SetDate(f("FillDate"), Date(0, S("ДатаЗаполнения")));
  r.SetStr(f("Category"), Text(0, S("КодКатегории")));
  if (t == RecType::IN30) r.SetStr(In30::AddTariff, Text(0, S("КодДополнительногоТарифа")));
  r.SetInt(f("Quarter"), Number(0, S("Квартал")));
  r.SetInt(f("Year"), Number(0, S("Год")));
  r.SetStr(f("ContractNum"), Text(0, S("СведенияОдоговоре/Номер")));
  r.SetDate(f("ContractDate"), Date(0, S("СведенияОдоговоре/ДатаЗаключения")));
  r.SetStr(f("PayKind"), Text(0, S("СведенияОдоговоре/КодВидаВыплаты")));
  r.SetStr(f("PayKindName"), Text(0, S("СведенияОдоговоре/НазваниеВидаВыплаты")));
  r.SetStr(f("Currency"), Text(0, S("Валюта")));
  if (t == RecType::IN30) {
    r.SetReal(In30::EarningsYear, Money(0, S("СуммаЗаработкаСначалаГода")));
    r.SetReal(In30::ContribYear, Money(0, S("СуммаВзносовСначалаГода")));
  } else {
    r.SetReal(In20::SumEmployer, Money(0, S("ВзносыРаботодателя")));
    r.SetReal(In20::SumEmployee, Money(0, S("ВзносыРаботника")));
  }
  int months = 0;
  for (pugi::xml_node line : xml_.Blocks(0, S("Заработок"))) {
    xml_.Enter(2, line);
    // The total line carries the document's own sums, not a month.
    if (Text(2, S("ТипСтроки")).trimmed() == S("ИТОГО")) {
      r.SetReal(f("SumEarnings"), Money(2, S("НачисленоВсего")));
      r.SetReal(f("SumDisability"), Money(2, S("НачисленоПоБольничным")));
      continue;
    }
    TRecord m(RecType::NCHSL);
    m.SetInt(Nchsl::Month, Number(2, S("Месяц")));
    m.SetReal(Nchsl::Sum, Money(2, S("НачисленоВсего")));
    m.SetReal(Nchsl::SumDisability, Money(2, S("НачисленоПоБольничным")));
    doc_.children.push_back(TRecordNode{m, {}});
    ++months;
  }
  r.SetInt(f("NchslCount"), months);
  int periods = 0;
  for (pugi::xml_node period : xml_.Blocks(0, S("ВсеПериодыРаботы"))) {
    xml_.Enter(2, period);
    TRecordNode p{TRecord(RecType::STAZH), {}};
    p.record.SetInt(Stazh::Number, Number(2, S("НомерСтроки")));
    p.record.SetDate(Stazh::Begin, Date(2, S("ДатаНачалаПериода")));
    p.record.SetDate(Stazh::End, Date(2, S("ДатаКонцаПериода")));
    ReadFeatures(2, S("ОсновнаяСтрока/ОсобенностиУчета/"), p.record, false);
    int n = 0;
    for (pugi::xml_node line : xml_.Blocks(2, S("ДополнительныеСтроки"))) {
      xml_.Enter(3, line);
      TRecord l(RecType::LGOT);
      l.SetInt(Lgot::Number, ++n);
      ReadFeatures(3, QString(), l, false);
      p.children.push_back(TRecordNode{l, {}});
    }
    p.record.SetInt(Stazh::LgotCount, n);
    doc_.children.push_back(std::move(p));
    ++periods;
  }
  r.SetInt(f("StazhCount"), periods);
}

void TFormatXML::ReadSzv4(TRecord& r) {
  const int t = r.Type();
  auto f = [t](const char* name) { return RecordCatalogue::FieldIndex(t, name); };
  r.SetStr(f("InsNum"), DigitsOnly(Text(0, S("СтраховойНомер"))));
  Names(0, S("ФИО"), r, f("Surname"));
  r.SetInt(f("Year"), Number(0, S("РасчетныйПериод")));
  Address(0, S("АдресЗЛ"), r.Address(f("Address")));
  r.SetReal(f("SumInsurance"), Money(0, S("НачисленоВзносовОсновных/Страховые")));
  r.SetReal(f("SumFunded"), Money(0, S("НачисленоВзносовОсновных/Накопительные")));
  r.SetReal(f("SumAddTariff"), Money(0, S("НачисленоВзносовОсновных/Дополнительные")));
  r.SetInt(f("DisMonths"), Number(0, S("БольничныеЛисты/ВсеМесяцы")));
  r.SetInt(f("DisDays"), Number(0, S("БольничныеЛисты/ВсеДни")));
  r.SetInt(f("LeaveMonths"), Number(0, S("АдминистративныйОтпуск/ВсеМесяцы")));
  r.SetInt(f("LeaveDays"), Number(0, S("АдминистративныйОтпуск/ВсеДни")));
  r.SetDate(f("FillDate"), Date(0, S("ДатаЗаполнения")));
  if (t == RecType::IN42) {
    r.SetDate(In42::PeriodBegin, Date(0, S("ВсеПериодыРаботы/ДатаНачалаПериода")));
    r.SetDate(In42::PeriodEnd, Date(0, S("ВсеПериодыРаботы/ДатаКонцаПериода")));
    return;
  }
  r.SetReal(In41::PrevInsurance, Money(0, S("НачисленоВзносовРанее/Страховые")));
  r.SetReal(In41::PrevFunded, Money(0, S("НачисленоВзносовРанее/Накопительные")));
  int periods = 0;
  for (pugi::xml_node period : xml_.Blocks(0, S("ВсеПериодыРаботы"))) {
    xml_.Enter(2, period);
    TRecordNode p{TRecord(RecType::STAZH), {}};
    p.record.SetInt(Stazh::Number, Number(2, S("НомерСтроки")));
    p.record.SetDate(Stazh::Begin, Date(2, S("ДатаНачалаПериода")));
    p.record.SetDate(Stazh::End, Date(2, S("ДатаКонцаПериода")));
    ReadFeatures(2, S("ОсновнаяСтрока/ОсобенностиУчета/"), p.record, false);
    int n = 0;
    for (pugi::xml_node line : xml_.Blocks(2, S("ДополнительныеСтроки"))) {
      xml_.Enter(3, line);
      TRecord l(RecType::LGOT);
      l.SetInt(Lgot::Number, ++n);
      ReadFeatures(3, QString(), l, false);
      p.children.push_back(TRecordNode{l, {}});
    }
    p.record.SetInt(Stazh::LgotCount, n);
    doc_.children.push_back(std::move(p));
    ++periods;
  }
  r.SetInt(In41::StazhCount, periods);
}

void TFormatXML::ReadAdv11(TRecord& r) {
  r.SetInt(Vupl::Year, Number(0, S("РасчетныйПериод")));
  r.SetDate(Vupl::Date, Date(0, S("ДатаВедомости")));
  r.SetStr(Vupl::FormTypeText, Text(0, S("ТипАДВ-11")));
  r.SetInt(Vupl::PackCount, Number(0, S("ЧислоПачек")));
  r.SetInt(Vupl::PersonCount, Number(0, S("ЧислоЗастрахованныхЛиц")));
  r.SetStr(Vupl::Category, Text(0, S("КодКатегории")));
  r.SetStr(Vupl::AddTariff, Text(0, S("КодДополнительногоТарифа")));
  r.SetStr(Vupl::TariffMark, Text(0, S("ПризнакТарифа")));
  r.SetReal(Vupl::AccInsurance, Money(0, S("НачисленияЗаПериод/Страховые")));
  r.SetReal(Vupl::AccFunded, Money(0, S("НачисленияЗаПериод/Накопительные")));
  r.SetReal(Vupl::AccAddTariff, Money(0, S("НачисленияЗаПериод/Дополнительные")));
  r.SetDate(Vupl::FillDate, Date(0, S("ДатаЗаполнения")));
  const std::tuple<const char*, int, int, int> sections[] = {
      {"ЗадолженностьНаНачало", RecType::ZNCHL, Vupl::DebtStartInsurance, Vupl::ZnchlCount},
      {"УплатаЗаПериод", RecType::UPLCH, Vupl::PaidInsurance, Vupl::UplchCount},
      {"ЗадолженностьНаКонец", RecType::ZKNC, Vupl::DebtEndInsurance, Vupl::ZkncCount},
  };
  for (const auto& [name, type, total, count] : sections) {
    int n = 0;
    for (pugi::xml_node line : xml_.Blocks(0, S(name))) {
      xml_.Enter(2, line);
      if (Text(2, S("ТипСтроки")).trimmed() == S("ИТОГО")) {
        r.SetReal(total, Money(2, S("Страховые")));
        r.SetReal(total + 1, Money(2, S("Накопительные")));
        r.SetReal(total + 2, Money(2, S("Дополнительные")));
        continue;
      }
      TRecord l(type);
      l.SetInt(YearSums::Year, Number(2, S("РасчетныйПериод")));
      l.SetReal(YearSums::Insurance, Money(2, S("Страховые")));
      l.SetReal(YearSums::Funded, Money(2, S("Накопительные")));
      l.SetReal(YearSums::AddTariff, Money(2, S("Дополнительные")));
      doc_.children.push_back(TRecordNode{l, {}});
      ++n;
    }
    r.SetInt(count, n);
  }
}

void TFormatXML::ReadSzvk(TRecord& r) {
  const QString corr = Short(Text(0, S("ВидКорректировки")));
  const QString info = Text(0, S("ТипСведений")).trimmed();
  r.SetStr(Konv::InfoType, !corr.isEmpty()            ? corr
                           : info == S("ИСХОДНАЯ")    ? S("ИСХД")
                           : info == S("ПЕНСИОННАЯ") ? S("ПЕНС")
                                                      : QString());
  r.SetStr(Konv::InsNum, DigitsOnly(Text(0, S("СтраховойНомер"))));
  Names(0, S("ФИО"), r, Konv::Surname);
  BirthDate(0, S("ДатаРождения"), r, Konv::BirthKind, Konv::BirthDate, Konv::BirthDay);
  r.SetStr(Konv::LiveCond, Text(0, S("ТерриториальныеУсловияНа31.12.2001/ОснованиеТУ")));
  r.SetReal(Konv::DistrictCoef, Money(0, S("ТерриториальныеУсловияНа31.12.2001/Коэффициент")));
  r.SetDate(Konv::FillDate, Date(0, S("ДатаЗаполнения")));
  int orgs = 0;
  for (pugi::xml_node org : xml_.Blocks(0, S("СтажДоРегистрации"))) {
    xml_.Enter(2, org);
    TRecordNode o{TRecord(RecType::DEYAT), {}};
    o.record.SetInt(Deyat::Number, ++orgs);
    o.record.SetStr(Deyat::ActCode, Text(2, S("ВидДеятельности")));
    o.record.SetStr(Deyat::OrgName, Text(2, S("НаименованиеОрганизации")));
    int periods = 0;
    for (pugi::xml_node period : xml_.Blocks(2, S("ВсеПериодыРаботы"))) {
      xml_.Enter(3, period);
      TRecordNode p{TRecord(RecType::PSTZH), {}};
      ++periods;
      p.record.SetInt(Pstzh::Number, Number(3, S("НомерСтроки")));
      p.record.SetDate(Pstzh::Begin, Date(3, S("ОсновнаяСтрока/ДатаНачалаПериода")));
      p.record.SetDate(Pstzh::End, Date(3, S("ОсновнаяСтрока/ДатаКонцаПериода")));
      ReadFeatures(3, S("ОсновнаяСтрока/ОсобенностиУчета/"), p.record, true);
      p.record.SetStr(Pstzh::Profession, Text(3, S("ОсновнаяСтрока/ПрофессияДолжность")));
      int n = 0;
      for (pugi::xml_node line : xml_.Blocks(3, S("ДополнительныеСтроки"))) {
        xml_.Enter(4, line);
        TRecord l(RecType::PLGT);
        l.SetInt(Plgt::Number, ++n);
        ReadFeatures(4, QString(), l, true);
        l.SetStr(Plgt::Profession, Text(4, S("ПрофессияДолжность")));
        p.children.push_back(TRecordNode{l, {}});
      }
      p.record.SetInt(Pstzh::PlgtCount, n);
      o.children.push_back(std::move(p));
    }
    o.record.SetInt(Deyat::PstzhCount, periods);
    doc_.children.push_back(std::move(o));
  }
  r.SetInt(Konv::DeyatCount, orgs);
}

void TFormatXML::ReadDsv(TRecord& r) {
  if (r.Type() == RecType::DSV1) {
    r.SetStr(Dsv1::BodyName, Text(0, S("НаименованиеТерриториальногоОрганаПФР")));
    Names(0, S("ФИО"), r, Dsv1::Surname);
    r.SetStr(Dsv1::InsNum, DigitsOnly(Text(0, S("СтраховойНомер"))));
    Address(0, S("АдресМестаЖительства"), r.Address(Dsv1::Address));
    r.SetDate(Dsv1::FillDate, Date(0, S("ДатаЗаполнения")));
    return;
  }
  r.SetStr(Dsv3::InsNum, DigitsOnly(Text(0, S("СтраховойНомер"))));
  Names(0, S("ФИО"), r, Dsv3::Surname);
  r.SetReal(Dsv3::SumEmployee, Money(0, S("СуммаДСВРаботника")));
  r.SetReal(Dsv3::SumEmployer, Money(0, S("СуммаДСВРаботодателя")));
}
