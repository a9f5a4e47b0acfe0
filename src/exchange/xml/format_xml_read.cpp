// TFormatXML reading: opening a pack file, handing out its records, and
// the elements read back into them.
#include <QDate>
#include <QFile>

#include "codes/type_codes.h"
#include "exchange/text/text_cut_watch.h"
#include "exchange/xml/format_xml.h"
#include "exchange/xml/xml_kinds.h"
#include "platform/text.h"

namespace {

// Builds a QString from a UTF-8 literal, for element names spelled in the code.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }
QString Short(const QString& s) { return Codes::ShortCodeWord(s); }

// Keeps only the digits, so "123-456-789 01" becomes "12345678901".
QString DigitsOnly(const QString& s) {
  QString out;
  for (QChar c : s)
    if (c.isDigit()) out += c;
  return out;
}

// "dd.mm.yyyy" as a packed date; 0 for an empty text, -1 for a bad one.
qint32 ParseDate(const QString& text) {
  // Example: "15.04.2004" gives 20040415. "31.02.2004" passes the shape check but fails QDate's
  // check and gives -1. Blank text, after trimming, gives 0.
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
  // A missing element is noted only when required. When width is positive, the text and its path
  // go to TTextCutWatch::Part with that width before they are returned.
  bool found = false;
  QString t = xml_.GetText(level, path, &found);
  if (!found && required) NoteError(QStringLiteral("Ошибка чтения данных ") + path + QStringLiteral(" в XML документе"));
  return width > 0 ? TTextCutWatch::Part(t, width, path, false) : t;
}

qint64 TFormatXML::Number(int level, const QString& path, bool required) {
  bool ok = false;
  // Text that is not a whole number gives 0 without an error. Only a missing required element is
  // noted, by Text.
  const qint64 v = Text(level, path, 0, required).trimmed().toLongLong(&ok);
  return ok ? v : 0;
}

double TFormatXML::Money(int level, const QString& path, bool required) {
  const QString t = Text(level, path, 0, required).trimmed();
  if (t.isEmpty()) return 0;
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok) {
    NoteError(QStringLiteral("Ошибка чтения данных ") + path + QStringLiteral(" в XML документе"));
    return 0;
  }
  return v;
}

qint32 TFormatXML::Date(int level, const QString& path, bool required) {
  bool found = false;
  const qint32 v = ParseDate(xml_.GetText(level, path, &found));
  // A text of the wrong shape or date is always noted. A missing element is noted only when
  // required; in both cases 0 is stored.
  if (v < 0 || (required && !found)) {
    NoteError(QStringLiteral("Ошибка чтения даты ") + path);
    return 0;
  }
  return v;
}

void TFormatXML::Names(int level, const QString& path, TRecord& r, int surname) {
  // Both the group and its surname element must exist. Otherwise an error is noted and the three
  // name fields keep their values. The fields are surname, surname + 1 and surname + 2, in that
  // order.
  if (!xml_.Exists(level, path) || !xml_.Exists(level, path + QStringLiteral("/Фамилия"))) {
    NoteError(QStringLiteral("Ошибка чтения ") + path + QStringLiteral(" в XML документе"));
    return;
  }
  // A person without a patronymic has no "Отчество": its element was empty.
  r.SetStr(surname, Text(level, path + QStringLiteral("/Фамилия")));
  r.SetStr(surname + 1, Text(level, path + QStringLiteral("/Имя")));
  r.SetStr(surname + 2, Text(level, path + QStringLiteral("/Отчество")));
}

void TFormatXML::BirthDate(int level, const QString& path, TRecord& r, int kindField, int dateField, int day) {
  // The special form is a sibling named by appending "Особая" to the path, with no slash. For
  // example, "ДатаРождения" becomes "ДатаРожденияОсобая".
  const QString special = path + QStringLiteral("Особая");
  if (xml_.Exists(level, special)) {
    bool fd = false, fm = false, fy = false;
    const int d = xml_.GetText(level, special + QStringLiteral("/День"), &fd).trimmed().toInt();
    const int m = xml_.GetText(level, special + QStringLiteral("/Месяц"), &fm).trimmed().toInt();
    const int y = xml_.GetText(level, special + QStringLiteral("/Год"), &fy).trimmed().toInt();
    // A missing day, month or year is noted, yet all three are still stored. A part that is
    // missing gives 0.
    if (!fd || !fm || !fy) NoteError(QStringLiteral("Ошибка чтения даты рождения особой"));
    r.SetStr(kindField, QStringLiteral("ОСОБАЯ"));
    // Day, month and year go to three consecutive fields starting at day.
    r.SetInt(day, d);
    r.SetInt(day + 1, m);
    r.SetInt(day + 2, y);
    return;
  }
  bool found = false;
  const QString t = xml_.GetText(level, path, &found).trimmed();
  // With no date element and no special one, the birth fields are left untouched.
  if (!found) return;
  if (t.size() != 10) {
    NoteError(QStringLiteral("Ошибка чтения даты рождения."));
    return;
  }
  const qint32 packed = ParseDate(t);
  if (packed <= 0) {
    NoteError(QStringLiteral("Ошибка чтения даты рождения."));
    return;
  }
  // The parts of a special date stay empty, as the text format has them
  // for a whole date.
  r.SetStr(kindField, QStringLiteral("СТАНДАРТ"));
  r.SetDate(dateField, packed);
}

void TFormatXML::Address(int level, const QString& path, TAddressBlock& a) {
  // The block is cleared first, so a missing address element leaves an empty address.
  a.Clear();
  const pugi::xml_node e = xml_.Node(level, path);
  if (!e) return;
  a.index = xml_.TextBelow(e, QStringLiteral("Индекс")).trimmed().toInt();
  a.country = xml_.TextBelow(e, QStringLiteral("ИностранныйАдрес/КодСтраны")).trimmed().toInt();
  // A non-zero country code marks a foreign address, and the Russian parts are not read.
  if (a.country != 0) {
    a.text = TTextCutWatch::Part(xml_.TextBelow(e, QStringLiteral("ИностранныйАдрес/Адрес")), TAddressBlock::kTextWidth,
                                 u"ИностранныйАдрес/Адрес", false);
    // Written by us the text is the address composed of its parts, as the
    // text format carries it: the parts come back the same way. A free
    // text of another program stays text.
    TAddressBlock parts;
    // The split parts replace the text only if they agree with the element's country, and with its
    // index when the index is non-zero. Otherwise the text is kept as read.
    if (parts.Split(a.text) && parts.country == a.country && (a.index == 0 || parts.index == a.index)) a = parts;
    return;
  }
  // The child is looked up by the bytes of its name from Text::ToAnsi, the same conversion
  // IsXmlPack uses for the root's name.
  const pugi::xml_node ru = e.child(Text::ToAnsi(QStringLiteral("РоссийскийАдрес")).constData());
  if (!ru) {
    a.UpdateText();
    return;
  }
  // XmlKinds::AddressParts gives, for each part, its element name and where its name and
  // abbreviation are stored. Each is read from below the Russian address element.
  for (const auto& part : XmlKinds::AddressParts(a)) {
    const QString name = S(part.element) + QStringLiteral("/ГеографическоеНазвание");
    const QString type = S(part.element) + QStringLiteral("/Сокращение");
    *part.name = TTextCutWatch::Part(xml_.TextBelow(ru, name), TAddressBlock::kNameWidth, name);
    *part.type = TTextCutWatch::Part(xml_.TextBelow(ru, type), TAddressBlock::kTypeWidth, type);
  }
  a.house = TTextCutWatch::Part(xml_.TextBelow(ru, QStringLiteral("Дом/Номер")), TAddressBlock::kHouseWidth, u"Дом/Номер");
  a.building = TTextCutWatch::Part(xml_.TextBelow(ru, QStringLiteral("Корпус/Номер")), TAddressBlock::kBuildingWidth,
                                   u"Корпус/Номер");
  a.flat = TTextCutWatch::Part(xml_.TextBelow(ru, QStringLiteral("Квартира/Номер")), TAddressBlock::kFlatWidth,
                               u"Квартира/Номер");
  // The text the text format would carry: the parts composed.
  a.UpdateText();
}

// --- Pack ----------------------------------------------------------------------

void TFormatXML::ReadPackElements() {
  // Pack values sit at level 1, while document values sit at level 0 and below. Required elements
  // that are missing are noted; the others give empty text.
  zglv_.SetStr(Zglv::Version, Text(1, QStringLiteral("ЗаголовокФайла/ВерсияФормата"), 5, true));
  zglv_.SetStr(Zglv::ProgramName, Text(1, QStringLiteral("ЗаголовокФайла/ПрограммаПодготовкиДанных/НазваниеПрограммы"), 15, true));
  zglv_.SetStr(Zglv::ProgramVersion, Text(1, QStringLiteral("ЗаголовокФайла/ПрограммаПодготовкиДанных/Версия"), 6, true));

  // The sender is the RБТД record's own catalogue tag, not a value from the file.
  rbtd_.SetStr(Rbtd::Sender, RecordCatalogue::Tag(RecType::RBTD));
  rbtd_.SetStr(Rbtd::RegNum, Text(1, QStringLiteral("СоставительПачки/РегистрационныйНомер"), 0, true));
  rbtd_.SetStr(Rbtd::Inn, Text(1, QStringLiteral("СоставительПачки/НалоговыйНомер/ИНН"), 0, true));
  // An entrepreneur has no KPP: the element may be absent.
  rbtd_.SetStr(Rbtd::Kpp, Text(1, QStringLiteral("СоставительПачки/НалоговыйНомер/КПП")));
  rbtd_.SetStr(Rbtd::FullName, Text(1, QStringLiteral("СоставительПачки/НаименованиеОрганизации"), 0, true));
  rbtd_.SetStr(Rbtd::ShortName, Text(1, QStringLiteral("СоставительПачки/НаименованиеКраткое")));
  rbtd_.SetStr(Rbtd::CodeIP, Text(1, QStringLiteral("СоставительПачки/КодЕГРИП")));
  rbtd_.SetStr(Rbtd::CodeJP, Text(1, QStringLiteral("СоставительПачки/КодЕГРЮЛ")));
  rbtd_.SetStr(Rbtd::OrgForm, Text(1, QStringLiteral("СоставительПачки/Форма")));

  pachk_.SetDate(Pachk::Date, Date(1, QStringLiteral("ДатаСоставления"), true));
  // The number's whole text, whatever parts it is written in.
  bool found = false;
  // The number comes from GetWholeText, not GetText. A missing element is noted by hand, and text
  // that is not a number gives 0.
  pachk_.SetInt(Pachk::Number, xml_.GetWholeText(1, QStringLiteral("НомерПачки"), &found).trimmed().toLongLong());
  if (!found) NoteError(QStringLiteral("Ошибка чтения данных ") + QStringLiteral("НомерПачки") + QStringLiteral(" в XML документе"));
  pachk_.SetStr(Pachk::DocKindText, Text(1, QStringLiteral("ТипДокумента")));
  // The pack record stands for the inventory, whose form and mark are fixed.
  pachk_.SetStr(Pachk::FormCode, QStringLiteral("ОП61"));
  pachk_.SetInt(Pachk::One, 1);
  // The remaining pack values depend on the kind that ReadOpened found from the document type
  // element. Any other kind has none.
  switch (kind_) {
    case RecType::IN20:
    case RecType::IN30:
      pachk_.SetInt(Pachk::Quarter, Number(1, QStringLiteral("Квартал")));
      pachk_.SetInt(Pachk::Year, Number(1, QStringLiteral("Год")));
      pachk_.SetReal(Pachk::SumEarnings, Money(1, QStringLiteral("НачисленоВсего")));
      pachk_.SetReal(Pachk::SumDisability, Money(1, QStringLiteral("НачисленоПоБольничным")));
      break;
    case RecType::IN41:
    case RecType::IN42:
      pachk_.SetInt(Pachk::CalcYear, Number(1, QStringLiteral("ПачкаСЗВ4/РасчетныйПериод")));
      // The pack's year is its reporting year, as forming sets both.
      pachk_.SetInt(Pachk::Year, pachk_.Int(Pachk::CalcYear));
      pachk_.SetStr(Pachk::Category, Text(1, QStringLiteral("ТарифСтраховыхВзносов/КодКатегории")));
      pachk_.SetStr(Pachk::AddTariff, Text(1, QStringLiteral("ТарифСтраховыхВзносов/КодДополнительногоТарифа")));
      // Under the pack's own element: the documents' periods have the same path.
      pachk_.SetStr(Pachk::TerrCond, Text(1, QStringLiteral("ПачкаСЗВ4/ТерриториальныеУсловия/ОснованиеТУ")));
      pachk_.SetStr(Pachk::InfoType, Short(Text(1, QStringLiteral("ПачкаСЗВ4/ТипСведений"))));
      pachk_.SetStr(Pachk::CorrType, Short(Text(1, QStringLiteral("ПачкаСЗВ4/ВидКорректировки"))));
      pachk_.SetReal(Pachk::SumInsurance, Money(1, QStringLiteral("ИтогоСуммаВзносов/Страховые")));
      pachk_.SetReal(Pachk::SumFunded, Money(1, QStringLiteral("ИтогоСуммаВзносов/Накопительные")));
      pachk_.SetReal(Pachk::SumAddTariff, Money(1, QStringLiteral("ИтогоСуммаВзносов/Дополнительные")));
      break;
    case RecType::VUPL:
    case RecType::KONV: {
      // Values of the pack record that this format keeps in the documents:
      // the statement's category and year; the correction type of work
      // before registration, one per pack (an original pack "ИСХД", a
      // correcting or cancelling one its type alone). The first document's.
      if (documents_.empty()) break;
      // These values come from the first document only. A pack with no documents leaves them
      // unset.
      auto first = [&](const char* element) { return xml_.TextBelow(documents_.front(), S(element)).trimmed(); };
      if (kind_ == RecType::VUPL) {
        // Only the first four characters of the category code are kept.
        pachk_.SetStr(Pachk::Category, first("КодКатегории").left(4));
        pachk_.SetInt(Pachk::CalcYear, first("РасчетныйПериод").toInt());
      } else {
        const QString corr = Short(first("ВидКорректировки"));
        pachk_.SetStr(Pachk::CorrType, corr);
        // A correction type wins: the information type is left empty when there is one. Otherwise
        // the information type is used, shortened by Codes::ShortCodeWord.
        pachk_.SetStr(Pachk::InfoType, corr.isEmpty() ? Short(first("ТипСведений")) : QString());
      }
      break;
    }
    case RecType::DSV3:
      pachk_.SetDate(Pachk::OrderDate, Date(1, QStringLiteral("РеестрДСВ/ПлатежноеПоручение/ДатаПоручения")));
      pachk_.SetStr(Pachk::OrderNumber, Text(1, QStringLiteral("РеестрДСВ/ПлатежноеПоручение/НомерПоручения")));
      pachk_.SetDate(Pachk::OrderExecDate, Date(1, QStringLiteral("РеестрДСВ/ПлатежноеПоручение/ДатаИсполненияПоручения")));
      pachk_.SetInt(Pachk::Year, Number(1, QStringLiteral("РеестрДСВ/Год")));
      pachk_.SetInt(Pachk::RegisterLines, Number(1, QStringLiteral("РеестрДСВ/КоличествоСтрок")));
      pachk_.SetReal(Pachk::RegisterEmployee, Money(1, QStringLiteral("РеестрДСВ/СуммаДСВРаботника")));
      pachk_.SetReal(Pachk::RegisterEmployer, Money(1, QStringLiteral("РеестрДСВ/СуммаДСВРаботодателя")));
      pachk_.SetReal(Pachk::RegisterTotal, Money(1, QStringLiteral("РеестрДСВ/СуммаДСВОбщая")));
      break;
    default:
      break;
  }
}

// --- Documents -----------------------------------------------------------------

void TFormatXML::ReadDocumentElements(pugi::xml_node element) {
  // Level 0 now points at this document's element, and every level-0 path below is read from it.
  xml_.Enter(0, element);
  // The record's type is the pack's kind, not the element's name. Its number is the running count
  // of documents of that type read since the file was opened, so the first one is 1.
  const int type = kind_;
  TRecord r(type);
  ++read_[type];
  r.SetInt(RecordCatalogue::FieldIndex(type, "Number"), read_[type]);
  doc_ = TRecordNode{r, {}};
  hasDoc_ = true;
  // The readers fill doc_.record and append nested records straight to doc_.children, in the order
  // the elements appear.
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
  // Field indices are looked up by name in the catalogue for the record's type, so ANKT, OBMN and
  // DUBL share this code.
  auto f = [t](const char* name) { return RecordCatalogue::FieldIndex(t, name); };
  // The birth place fills five consecutive fields starting at the field the kind name gives: type,
  // town, district, region, country.
  auto place = [&](const QString& prefix, const char* kindName) {
    const int k = f(kindName);
    r.SetStr(k, Short(Text(0, prefix + QStringLiteral("ТипМестаРождения"))));
    r.SetStr(k + 1, Text(0, prefix + QStringLiteral("ГородРождения")));
    r.SetStr(k + 2, Text(0, prefix + QStringLiteral("РайонРождения")));
    r.SetStr(k + 3, Text(0, prefix + QStringLiteral("РегионРождения")));
    r.SetStr(k + 4, Text(0, prefix + QStringLiteral("СтранаРождения")));
  };
  // The identity document fills seven consecutive fields starting at DocKind, with the issue date
  // at k + 5.
  auto idDoc = [&]() {
    const int k = f("DocKind");
    r.SetStr(k, Text(0, QStringLiteral("ТипУдостоверяющего")));
    r.SetStr(k + 1, Text(0, QStringLiteral("НаименованиеУдостоверяющего")));
    r.SetStr(k + 2, Text(0, QStringLiteral("СерияРимскиеЦифры")));
    r.SetStr(k + 3, Text(0, QStringLiteral("СерияРусскиеБуквы")));
    r.SetStr(k + 4, Text(0, QStringLiteral("НомерУдостоверяющего")));
    r.SetDate(k + 5, Date(0, QStringLiteral("ДатаВыдачи")));
    r.SetStr(k + 6, Text(0, QStringLiteral("КемВыдан")));
  };
  // For OBMN and DUBL, the current values sit under "ИзменившиесяДанные/". The insurance number,
  // the names from the insurance certificate and the fill date stay at the document's top level.
  const QString pre = t == RecType::ANKT ? QString() : QStringLiteral("ИзменившиесяДанные/");
  if (t != RecType::ANKT) r.SetStr(f("InsNum"), DigitsOnly(Text(0, QStringLiteral("СтраховойНомер"))));
  if (t == RecType::OBMN) {
    Names(0, QStringLiteral("ФИОизСтрахового"), r, Obmn::OldSurname);
    // The current names are read only if their element exists. Without it, the current name fields
    // stay empty instead of noting an error from Names.
    if (xml_.Exists(0, pre + QStringLiteral("ФИО"))) Names(0, pre + QStringLiteral("ФИО"), r, Obmn::Surname);
  } else if (t == RecType::DUBL) {
    r.SetStr(Dubl::EarlierMark, Short(Text(0, QStringLiteral("ОтметкаОпредставленииСведений"))));
    Names(0, QStringLiteral("ФИОизСтрахового"), r, Dubl::OldSurname);
    r.SetStr(Dubl::OldSex, Text(0, QStringLiteral("ПолИзСтрахового")));
    BirthDate(0, QStringLiteral("ДатаРожденияИзСтрахового"), r, Dubl::OldBirthKind, Dubl::OldBirthDate, Dubl::OldBirthDay);
    place(QStringLiteral("МестоРожденияИзСтрахового/"), "OldBirthPlaceKind");
    // Current names that are all empty leave no "ФИО" behind, as for ADV-2.
    if (xml_.Exists(0, pre + QStringLiteral("ФИО"))) Names(0, pre + QStringLiteral("ФИО"), r, Dubl::Surname);
  } else {
    Names(0, QStringLiteral("ФИО"), r, Ankt::Surname);
  }
  r.SetStr(f("Sex"), Text(0, pre + QStringLiteral("Пол")));
  BirthDate(0, pre + QStringLiteral("ДатаРождения"), r, f("BirthKind"), f("BirthDate"), f("BirthDay"));
  // Without a birth place element, the five birth place fields stay empty.
  if (xml_.Exists(0, pre + QStringLiteral("МестоРождения"))) place(pre + QStringLiteral("МестоРождения/"), "BirthPlaceKind");
  r.SetStr(f("Citizenship"), Text(0, pre + QStringLiteral("Гражданство")));
  Address(0, pre + QStringLiteral("АдресФактический"), r.Address(f("FactAddress")));
  Address(0, pre + QStringLiteral("АдресРегистрации"), r.Address(f("RegAddress")));
  r.SetStr(f("Phone"), Text(0, pre + QStringLiteral("Телефон")));
  // The cancel marks exist only in the change and duplicate forms.
  if (t != RecType::ANKT) {
    r.SetStr(f("PatronymicCancel"), Text(0, pre + QStringLiteral("ПризнакОтменыОтчества")));
    r.SetStr(f("BirthPlaceCancel"), Text(0, pre + QStringLiteral("ПризнакОтменыМестаРождения")));
  }
  idDoc();
  // The fill date is read at the top level, never under the changed-data prefix.
  r.SetDate(f("FillDate"), Date(0, QStringLiteral("ДатаЗаполнения")));
}

void TFormatXML::ReadFeatures(int level, const QString& p, TRecord& r, bool conversion) {
  const int t = r.Type();
  auto f = [t](const char* name) { return RecordCatalogue::FieldIndex(t, name); };
  // Periods of work before registration (PSTZH, PLGT) store their length in fields named
  // differently from STAZH and LGOT. The choice depends on the record's type, not on conversion.
  const bool konv = t == RecType::PSTZH || t == RecType::PLGT;
  // Each group is found once; its values are read below it.
  auto group = [&](const char* name) { return xml_.Node(level, p + S(name)); };
  auto text = [&](pugi::xml_node g, const char* rel) {
    return g ? xml_.TextBelow(g, S(rel)).trimmed() : QString();
  };
  // Empty text gives 0 silently. Text that is not a number is noted with the group and element in
  // the message, and gives 0.
  auto money = [&](pugi::xml_node g, const char* group, const char* rel) -> double {
    const QString v = text(g, rel);
    if (v.isEmpty()) return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) NoteError(QStringLiteral("Ошибка чтения данных ") + p + S(group) + QLatin1Char('/') + S(rel) + QStringLiteral(" в XML документе"));
    return ok ? d : 0;
  };
  const pugi::xml_node terr = group("ТерриториальныеУсловия");
  r.SetStr(f("TerrCond"), text(terr, "ОснованиеТУ"));
  // The territorial coefficient is always set for conversion. Elsewhere it is set only when the
  // element has text, so an absent coefficient leaves the field as it was.
  if (conversion || !text(terr, "Коэффициент").isEmpty())
    r.SetReal(f("TerrCoef"), money(terr, "ТерриториальныеУсловия", "Коэффициент"));
  const pugi::xml_node spec = group("ОсобыеУсловияТруда");
  r.SetStr(f("SpecCond"), text(spec, "ОснованиеОУТ"));
  r.SetStr(f("PosCode"), text(spec, "ПозицияСписка"));
  const int n1 = f(konv ? "StgInfo1" : "StgYears"), n2 = f(konv ? "StgInfo2" : "StgMonths"),
            n3 = f(konv ? "StgInfo3" : "StgDays");
  // A number when the element has text; the third is kept as text.
  auto number = [&](pugi::xml_node g, const char* rel, int field, bool asText) {
    const QString v = text(g, rel);
    if (v.isEmpty()) return;
    const qint64 n = v.toLongLong();
    if (asText) r.SetStr(field, QString::number(n));
    else r.SetInt(field, n);
  };
  if (const pugi::xml_node is = group("ИсчисляемыйСтаж")) {
    r.SetStr(f("StgReason"), text(is, "ОснованиеИС"));
    number(is, "ВыработкаВчасах/Часы", n2, false);
    number(is, "ВыработкаВчасах/Минуты", n3, true);
    number(is, "ВыработкаКалендарная/ВсеГоды", n1, false);
    number(is, "ВыработкаКалендарная/ВсеМесяцы", n2, false);
    number(is, "ВыработкаКалендарная/ВсеДни", n3, true);
  }
  // The whole text below the group's element, trimmed, replaces the third field when it is not
  // empty.
  if (const pugi::xml_node child = group("ДекретДети")) {
    const QString v = xml_.TextBelow(child, QString()).trimmed();
    if (!v.isEmpty()) r.SetStr(n3, v);
  }
  if (const pugi::xml_node vl = group("ВыслугаЛет")) {
    r.SetStr(f("WrkReason"), text(vl, "ОснованиеВЛ"));
    // The calculation code, hours and calendar months all go to WrkMonths, and minutes and
    // calendar days to WrkDays. Each present element overwrites the field in the order read.
    number(vl, "КодИсчисления", f("WrkMonths"), false);
    number(vl, "ВыработкаВчасах/Часы", f("WrkMonths"), false);
    number(vl, "ВыработкаВчасах/Минуты", f("WrkDays"), false);
    number(vl, "ВыработкаКалендарная/ВсеМесяцы", f("WrkMonths"), false);
    number(vl, "ВыработкаКалендарная/ВсеДни", f("WrkDays"), false);
    r.SetReal(f("WrkShare"), money(vl, "ВыслугаЛет", "ДоляСтавки"));
  }
}

void TFormatXML::ReadSzv13(TRecord& r) {
  const int t = r.Type();
  auto f = [t](const char* name) { return RecordCatalogue::FieldIndex(t, name); };
  // The information type is shortened by Codes::ShortCodeWord before it is stored. Insurance
  // numbers keep their digits only.
  r.SetStr(f("FormType"), Short(Text(0, QStringLiteral("ТипСведений"))));
  r.SetStr(f("InsNum"), DigitsOnly(Text(0, QStringLiteral("СтраховойНомер"))));
  Names(0, QStringLiteral("ФИО"), r, f("Surname"));
  r.SetDate(f("FillDate"), Date(0, QStringLiteral("ДатаЗаполнения")));
  r.SetStr(f("Category"), Text(0, QStringLiteral("КодКатегории")));
  // Only ИН-30 has an additional tariff. It also stores sums since the start of the year, where
  // ИН-20 stores the employer's and the employee's contributions.
  if (t == RecType::IN30) r.SetStr(In30::AddTariff, Text(0, QStringLiteral("КодДополнительногоТарифа")));
  r.SetInt(f("Quarter"), Number(0, QStringLiteral("Квартал")));
  r.SetInt(f("Year"), Number(0, QStringLiteral("Год")));
  r.SetStr(f("ContractNum"), Text(0, QStringLiteral("СведенияОдоговоре/Номер")));
  r.SetDate(f("ContractDate"), Date(0, QStringLiteral("СведенияОдоговоре/ДатаЗаключения")));
  r.SetStr(f("PayKind"), Text(0, QStringLiteral("СведенияОдоговоре/КодВидаВыплаты")));
  r.SetStr(f("PayKindName"), Text(0, QStringLiteral("СведенияОдоговоре/НазваниеВидаВыплаты")));
  r.SetStr(f("Currency"), Text(0, QStringLiteral("Валюта")));
  if (t == RecType::IN30) {
    r.SetReal(In30::EarningsYear, Money(0, QStringLiteral("СуммаЗаработкаСначалаГода")));
    r.SetReal(In30::ContribYear, Money(0, QStringLiteral("СуммаВзносовСначалаГода")));
  } else {
    r.SetReal(In20::SumEmployer, Money(0, QStringLiteral("ВзносыРаботодателя")));
    r.SetReal(In20::SumEmployee, Money(0, QStringLiteral("ВзносыРаботника")));
  }
  int months = 0;
  // Each earnings line is entered at level 2, and its paths are read from there.
  for (pugi::xml_node line : xml_.Blocks(0, QStringLiteral("Заработок"))) {
    xml_.Enter(2, line);
    // The total line carries the document's own sums, not a month.
    if (Text(2, QStringLiteral("ТипСтроки")).trimmed() == QStringLiteral("ИТОГО")) {
      r.SetReal(f("SumEarnings"), Money(2, QStringLiteral("НачисленоВсего")));
      r.SetReal(f("SumDisability"), Money(2, QStringLiteral("НачисленоПоБольничным")));
      continue;
    }
    TRecord m(RecType::NCHSL);
    m.SetInt(Nchsl::Month, Number(2, QStringLiteral("Месяц")));
    m.SetReal(Nchsl::Sum, Money(2, QStringLiteral("НачисленоВсего")));
    m.SetReal(Nchsl::SumDisability, Money(2, QStringLiteral("НачисленоПоБольничным")));
    doc_.children.push_back(TRecordNode{m, {}});
    ++months;
  }
  // Only month lines are counted; the total line adds no record. Two months and a total line give
  // NchslCount 2.
  r.SetInt(f("NchslCount"), months);
  int periods = 0;
  // Each period becomes a STAZH with its extra lines as LGOT children. The LGOT lines are numbered
  // 1, 2, … in order, while the period's number comes from its element.
  for (pugi::xml_node period : xml_.Blocks(0, QStringLiteral("ВсеПериодыРаботы"))) {
    xml_.Enter(2, period);
    TRecordNode p{TRecord(RecType::STAZH), {}};
    p.record.SetInt(Stazh::Number, Number(2, QStringLiteral("НомерСтроки")));
    p.record.SetDate(Stazh::Begin, Date(2, QStringLiteral("ДатаНачалаПериода")));
    p.record.SetDate(Stazh::End, Date(2, QStringLiteral("ДатаКонцаПериода")));
    ReadFeatures(2, QStringLiteral("ОсновнаяСтрока/ОсобенностиУчета/"), p.record, false);
    int n = 0;
    // Extra lines are entered at level 3, below the period at level 2, so their features are read
    // with an empty prefix.
    for (pugi::xml_node line : xml_.Blocks(2, QStringLiteral("ДополнительныеСтроки"))) {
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
  r.SetStr(f("InsNum"), DigitsOnly(Text(0, QStringLiteral("СтраховойНомер"))));
  Names(0, QStringLiteral("ФИО"), r, f("Surname"));
  r.SetInt(f("Year"), Number(0, QStringLiteral("РасчетныйПериод")));
  Address(0, QStringLiteral("АдресЗЛ"), r.Address(f("Address")));
  r.SetReal(f("SumInsurance"), Money(0, QStringLiteral("НачисленоВзносовОсновных/Страховые")));
  r.SetReal(f("SumFunded"), Money(0, QStringLiteral("НачисленоВзносовОсновных/Накопительные")));
  r.SetReal(f("SumAddTariff"), Money(0, QStringLiteral("НачисленоВзносовОсновных/Дополнительные")));
  r.SetInt(f("DisMonths"), Number(0, QStringLiteral("БольничныеЛисты/ВсеМесяцы")));
  r.SetInt(f("DisDays"), Number(0, QStringLiteral("БольничныеЛисты/ВсеДни")));
  r.SetInt(f("LeaveMonths"), Number(0, QStringLiteral("АдминистративныйОтпуск/ВсеМесяцы")));
  r.SetInt(f("LeaveDays"), Number(0, QStringLiteral("АдминистративныйОтпуск/ВсеДни")));
  r.SetDate(f("FillDate"), Date(0, QStringLiteral("ДатаЗаполнения")));
  // ИН-42 keeps only the start and end dates of the period element and gets no STAZH children.
  if (t == RecType::IN42) {
    r.SetDate(In42::PeriodBegin, Date(0, QStringLiteral("ВсеПериодыРаботы/ДатаНачалаПериода")));
    r.SetDate(In42::PeriodEnd, Date(0, QStringLiteral("ВсеПериодыРаботы/ДатаКонцаПериода")));
    return;
  }
  r.SetReal(In41::PrevInsurance, Money(0, QStringLiteral("НачисленоВзносовРанее/Страховые")));
  r.SetReal(In41::PrevFunded, Money(0, QStringLiteral("НачисленоВзносовРанее/Накопительные")));
  // ИН-41 builds STAZH and LGOT records the same way as ReadSzv13 does.
  int periods = 0;
  for (pugi::xml_node period : xml_.Blocks(0, QStringLiteral("ВсеПериодыРаботы"))) {
    xml_.Enter(2, period);
    TRecordNode p{TRecord(RecType::STAZH), {}};
    p.record.SetInt(Stazh::Number, Number(2, QStringLiteral("НомерСтроки")));
    p.record.SetDate(Stazh::Begin, Date(2, QStringLiteral("ДатаНачалаПериода")));
    p.record.SetDate(Stazh::End, Date(2, QStringLiteral("ДатаКонцаПериода")));
    ReadFeatures(2, QStringLiteral("ОсновнаяСтрока/ОсобенностиУчета/"), p.record, false);
    int n = 0;
    for (pugi::xml_node line : xml_.Blocks(2, QStringLiteral("ДополнительныеСтроки"))) {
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
  r.SetInt(Vupl::Year, Number(0, QStringLiteral("РасчетныйПериод")));
  r.SetDate(Vupl::Date, Date(0, QStringLiteral("ДатаВедомости")));
  r.SetStr(Vupl::FormTypeText, Text(0, QStringLiteral("ТипАДВ-11")));
  r.SetInt(Vupl::PackCount, Number(0, QStringLiteral("ЧислоПачек")));
  r.SetInt(Vupl::PersonCount, Number(0, QStringLiteral("ЧислоЗастрахованныхЛиц")));
  r.SetStr(Vupl::Category, Text(0, QStringLiteral("КодКатегории")));
  r.SetStr(Vupl::AddTariff, Text(0, QStringLiteral("КодДополнительногоТарифа")));
  r.SetStr(Vupl::TariffMark, Text(0, QStringLiteral("ПризнакТарифа")));
  r.SetReal(Vupl::AccInsurance, Money(0, QStringLiteral("НачисленияЗаПериод/Страховые")));
  r.SetReal(Vupl::AccFunded, Money(0, QStringLiteral("НачисленияЗаПериод/Накопительные")));
  r.SetReal(Vupl::AccAddTariff, Money(0, QStringLiteral("НачисленияЗаПериод/Дополнительные")));
  r.SetDate(Vupl::FillDate, Date(0, QStringLiteral("ДатаЗаполнения")));
  // Each section gives its element name, the type of its line records, the first of three
  // consecutive total fields (insurance, funded, additional tariff) and its count field.
  const std::tuple<const char*, int, int, int> sections[] = {
      {"ЗадолженностьНаНачало", RecType::ZNCHL, Vupl::DebtStartInsurance, Vupl::ZnchlCount},
      {"УплатаЗаПериод", RecType::UPLCH, Vupl::PaidInsurance, Vupl::UplchCount},
      {"ЗадолженностьНаКонец", RecType::ZKNC, Vupl::DebtEndInsurance, Vupl::ZkncCount},
  };
  for (const auto& [name, type, total, count] : sections) {
    int n = 0;
    for (pugi::xml_node line : xml_.Blocks(0, S(name))) {
      xml_.Enter(2, line);
      // A total line fills the section's three totals on the document instead of making a line
      // record.
      if (Text(2, QStringLiteral("ТипСтроки")).trimmed() == QStringLiteral("ИТОГО")) {
        r.SetReal(total, Money(2, QStringLiteral("Страховые")));
        r.SetReal(total + 1, Money(2, QStringLiteral("Накопительные")));
        r.SetReal(total + 2, Money(2, QStringLiteral("Дополнительные")));
        continue;
      }
      TRecord l(type);
      l.SetInt(YearSums::Year, Number(2, QStringLiteral("РасчетныйПериод")));
      l.SetReal(YearSums::Insurance, Money(2, QStringLiteral("Страховые")));
      l.SetReal(YearSums::Funded, Money(2, QStringLiteral("Накопительные")));
      l.SetReal(YearSums::AddTariff, Money(2, QStringLiteral("Дополнительные")));
      // Line records of all three sections go to the same child list, in section order: debt at
      // start, paid, debt at end.
      doc_.children.push_back(TRecordNode{l, {}});
      ++n;
    }
    // Each count covers only its own section's lines, without the total.
    r.SetInt(count, n);
  }
}

void TFormatXML::ReadSzvk(TRecord& r) {
  const QString corr = Short(Text(0, QStringLiteral("ВидКорректировки")));
  const QString info = Text(0, QStringLiteral("ТипСведений")).trimmed();
  // The information type is the correction type if there is one. Otherwise "ИСХОДНАЯ" gives
  // "ИСХД", "ПЕНСИОННАЯ" gives "ПЕНС", and anything else leaves it empty.
  r.SetStr(Konv::InfoType, !corr.isEmpty()            ? corr
                           : info == QStringLiteral("ИСХОДНАЯ")    ? QStringLiteral("ИСХД")
                           : info == QStringLiteral("ПЕНСИОННАЯ") ? QStringLiteral("ПЕНС")
                                                      : QString());
  r.SetStr(Konv::InsNum, DigitsOnly(Text(0, QStringLiteral("СтраховойНомер"))));
  Names(0, QStringLiteral("ФИО"), r, Konv::Surname);
  BirthDate(0, QStringLiteral("ДатаРождения"), r, Konv::BirthKind, Konv::BirthDate, Konv::BirthDay);
  r.SetStr(Konv::LiveCond, Text(0, QStringLiteral("ТерриториальныеУсловияНа31.12.2001/ОснованиеТУ")));
  r.SetReal(Konv::DistrictCoef, Money(0, QStringLiteral("ТерриториальныеУсловияНа31.12.2001/Коэффициент")));
  r.SetDate(Konv::FillDate, Date(0, QStringLiteral("ДатаЗаполнения")));
  int orgs = 0;
  // The nesting is three deep: DEYAT per organisation, PSTZH per period under it at level 3, and
  // PLGT per extra line at level 4.
  for (pugi::xml_node org : xml_.Blocks(0, QStringLiteral("СтажДоРегистрации"))) {
    xml_.Enter(2, org);
    TRecordNode o{TRecord(RecType::DEYAT), {}};
    // Organisations and extra lines are numbered by their order from 1, while a period takes its
    // number from its element.
    o.record.SetInt(Deyat::Number, ++orgs);
    o.record.SetStr(Deyat::ActCode, Text(2, QStringLiteral("ВидДеятельности")));
    o.record.SetStr(Deyat::OrgName, Text(2, QStringLiteral("НаименованиеОрганизации")));
    int periods = 0;
    for (pugi::xml_node period : xml_.Blocks(2, QStringLiteral("ВсеПериодыРаботы"))) {
      xml_.Enter(3, period);
      TRecordNode p{TRecord(RecType::PSTZH), {}};
      ++periods;
      p.record.SetInt(Pstzh::Number, Number(3, QStringLiteral("НомерСтроки")));
      p.record.SetDate(Pstzh::Begin, Date(3, QStringLiteral("ОсновнаяСтрока/ДатаНачалаПериода")));
      p.record.SetDate(Pstzh::End, Date(3, QStringLiteral("ОсновнаяСтрока/ДатаКонцаПериода")));
      // Conversion is passed as true, so the territorial coefficient is set even when its element
      // is empty.
      ReadFeatures(3, QStringLiteral("ОсновнаяСтрока/ОсобенностиУчета/"), p.record, true);
      p.record.SetStr(Pstzh::Profession, Text(3, QStringLiteral("ОсновнаяСтрока/ПрофессияДолжность")));
      int n = 0;
      for (pugi::xml_node line : xml_.Blocks(3, QStringLiteral("ДополнительныеСтроки"))) {
        xml_.Enter(4, line);
        TRecord l(RecType::PLGT);
        l.SetInt(Plgt::Number, ++n);
        ReadFeatures(4, QString(), l, true);
        l.SetStr(Plgt::Profession, Text(4, QStringLiteral("ПрофессияДолжность")));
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
  // DSV1 reads the application's body, person and address. DSV3 reads one register line, with the
  // person and two sums.
  if (r.Type() == RecType::DSV1) {
    r.SetStr(Dsv1::BodyName, Text(0, QStringLiteral("НаименованиеТерриториальногоОрганаПФР")));
    Names(0, QStringLiteral("ФИО"), r, Dsv1::Surname);
    r.SetStr(Dsv1::InsNum, DigitsOnly(Text(0, QStringLiteral("СтраховойНомер"))));
    Address(0, QStringLiteral("АдресМестаЖительства"), r.Address(Dsv1::Address));
    r.SetDate(Dsv1::FillDate, Date(0, QStringLiteral("ДатаЗаполнения")));
    return;
  }
  r.SetStr(Dsv3::InsNum, DigitsOnly(Text(0, QStringLiteral("СтраховойНомер"))));
  Names(0, QStringLiteral("ФИО"), r, Dsv3::Surname);
  r.SetReal(Dsv3::SumEmployee, Money(0, QStringLiteral("СуммаДСВРаботника")));
  r.SetReal(Dsv3::SumEmployer, Money(0, QStringLiteral("СуммаДСВРаботодателя")));
}

// --- Opening and handing out --------------------------------------------------

bool TFormatXML::IsXmlPack(const QString& path, QString* error) {
  // A name without the ".xml" ending is rejected before any opening, and no error is set.
  if (!path.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)) return false;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error)
      *error = QStringLiteral("Ошибка чтения файла ") + path + QStringLiteral("  (") + QString::number(int(f.error())) +
               QLatin1Char(')');
    return false;
  }
  // Only the first 100 bytes are checked. A declaration or root that starts later is not found.
  const QByteArray head = f.read(100);
  // Lower-cased in windows-1251, as the file is written.
  const QByteArray lower = Text::LowerBytes(head, Text::TCodePage::Cp1251);
  // The root's name is turned into windows-1251 bytes, so it compares with the lowered head byte
  // for byte.
  return lower.contains("<?xml version=\"1.0\"") && lower.contains(Text::ToAnsi(QStringLiteral("<файлпфр>")));
}

void TFormatXML::ResetReading() {
  // Every reading value is reset before a file is opened, so a failed open leaves no documents,
  // kind 0 and only the open error.
  xml_.SetDocumentElement(QString());
  documents_.clear();
  next_ = 0;
  announced_ = 0;
  kind_ = 0;
  read_ = {};
  ClearRecords();
}

bool TFormatXML::OpenFile(const QString& path) {
  ResetReading();
  if (!xml_.OpenFile(path)) {
    // The open error is set directly; ClearRecords has just emptied the noted errors.
    error_ = xml_.LastError();
    return false;
  }
  return ReadOpened();
}

bool TFormatXML::OpenBytes(const QByteArray& bytes, const QString& name) {
  ResetReading();
  if (!xml_.OpenBytes(bytes, name)) {
    error_ = xml_.LastError();
    return false;
  }
  return ReadOpened();
}

bool TFormatXML::ReadOpened() {
  // The document type element names the element each document is written in. All elements of that
  // name become the documents, and the name also gives the kind.
  const QString docElement =
      xml_.GetText(1, QStringLiteral("СоставДокументов/НаличиеДокументов/ТипДокумента")).trimmed();
  if (!docElement.isEmpty()) documents_ = xml_.ElementsNamed(docElement);
  xml_.SetDocumentElement(docElement);
  kind_ = XmlKinds::KindOfElement(docElement);
  announced_ = int(Number(1, QStringLiteral("СоставДокументов/НаличиеДокументов/Количество")));
  // A difference between the announced and found counts is noted, but reading goes on with the
  // documents found.
  if (announced_ != int(documents_.size()))
    NoteError(QStringLiteral("     Количество документов в пачке - ") + QString::number(announced_) +
              QStringLiteral("\n\r") + QStringLiteral(" не соответствует фактическому наличию - ") +
              QString::number(documents_.size()));
  ReadPackElements();
  // The header records are marked present even if some of their elements were missing. Such gaps
  // show only in LastError, since this always returns true.
  haveZglv_ = haveRbtd_ = havePachk_ = true;
  return true;
}

bool TFormatXML::NextDocument() {
  // The previous document is cleared first, along with its cursors and pointers. After the last
  // document, HasDocument is false.
  ClearDocument();
  if (next_ >= documents_.size()) return false;
  ReadDocumentElements(documents_[next_++]);
  return true;
}

bool TFormatXML::GetRecord(int type, TRecord& record) {
  switch (type) {
    case RecType::ZGLV: if (!haveZglv_) return false; record = zglv_; return true;
    case RecType::RBTD: if (!haveRbtd_) return false; record = rbtd_; return true;
    case RecType::PACHK: if (!havePachk_) return false; record = pachk_; return true;
    // ТИПД is built from the pack each time it is asked for, with the kind, the announced count
    // and the pack's information type.
    case RecType::TIPD:
      // What the text format's ТИПД line says: the kind, the announced
      // count and the information type.
      if (!havePachk_) return false;
      record = TRecord(RecType::TIPD);
      record.SetInt(Tipd::DocType, kind_);
      record.SetInt(Tipd::DocCount, announced_);
      record.SetStr(Tipd::InfoType, pachk_.Str(Pachk::InfoType));
      return true;
    default: break;
  }
  // Nested types need an open document. Asking for the document's own type returns its record
  // every time, without moving a cursor.
  if (!hasDoc_ || type <= 0 || type >= RecType::Count) return false;
  if (type == doc_.record.Type()) {
    record = doc_.record;
    return true;
  }
  // STAZH, DEYAT and the month and year-sum lines are taken from the document. LGOT is taken from
  // the STAZH handed out last, PSTZH from the last DEYAT, and PLGT from the last PSTZH.
  const TRecordNode* parent = &doc_;
  const TRecordNode** last = nullptr;
  switch (type) {
    case RecType::STAZH: last = &lastStazh_; break;
    case RecType::DEYAT: last = &lastDeyat_; break;
    case RecType::LGOT: parent = lastStazh_; break;
    case RecType::PSTZH: parent = lastDeyat_; last = &lastPstzh_; break;
    case RecType::PLGT: parent = lastPstzh_; break;
    default: break;
  }
  // A child asked for before any parent was handed out finds no parent and returns false.
  if (!parent) return false;
  // The cursor counts only children of the asked type, so 0 gives the first of them. For a
  // document with STAZH, NCHSL, STAZH, asking for STAZH twice gives the first and then the second.
  int& cur = cursor_[type];
  int seen = 0;
  for (const TRecordNode& c : parent->children) {
    if (c.record.Type() != type) continue;
    if (seen++ == cur) {
      ++cur;
      record = c.record;
      if (last) {
        *last = &c;
        // A new parent: its children are handed out from the first.
        if (type == RecType::STAZH) cursor_[RecType::LGOT] = 0;
        // A new DEYAT also forgets the last PSTZH, so a PLGT cannot come from a period of the
        // previous organisation.
        if (type == RecType::DEYAT) cursor_[RecType::PSTZH] = 0, lastPstzh_ = nullptr;
        if (type == RecType::PSTZH) cursor_[RecType::PLGT] = 0;
      }
      return true;
    }
  }
  return false;
}
