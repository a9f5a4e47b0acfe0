/*
 * Tests TFormatXML as both the writer and the reader of pack files. Writing tests build packs with
 * Pack(). Each pack goes through BeginFile, the three header records, a PutNode tree and
 * EmitDocument per document, then FinishFile, and the test inspects the windows-1251 text left on
 * disk. Reading tests write hand-made or edited files and open them with OpenFile. They fetch the
 * header records with GetRecord, then step with NextDocument and fetch nested records, checking
 * field values and the messages gathered in LastError. Other cases cover template lookup, refusal
 * of DTDs, deep nesting and ill-formed input, and IsXmlPack recognition.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.h"
#include "support/scripted_user_io.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "exchange/xml/format_xml.h"
#include "exchange/xml/xml_kinds.h"
#include "platform/text.h"
#include "xml_test_records.h"

using namespace XmlTest;

namespace {

// Puts the tree depth-first, parent before children, each under its own record type. The writer
// needs this order: WriterProtocol shows an LGOT refused before any STAZH and a STAZH refused
// before any document.
void PutNode(TRecordWriter& w, const TRecordNode& n) {
  w.PutRecord(n.record.Type(), n.record);
  for (const auto& c : n.children) PutNode(w, c);
}

// Returns an empty string on any failure, so callers can test isEmpty or chain into ReadAnsi.
// Without a user io the writer is made quiet. The headers ZGLV, RBTD and PACHK go first, and each
// document is emitted right after its tree. An empty template folder makes BeginFile use the
// shipped template. formingYear picks the year in the file name: NameCarriesTheYearByTheRule
// expects 2005 for true and 2004 for false on the same pack.
QString Write(const TPack& p, const QString& dir, TUserIo* io = nullptr, bool formingYear = true) {
  TFormatXML w(io);
  w.SetQuiet(io == nullptr);
  w.SetOutputFolder(dir);
  w.SetYearRule(formingYear);
  if (!w.BeginFile(p.kind, QString())) return QString();
  w.PutRecord(RecType::ZGLV, p.zglv);
  w.PutRecord(RecType::RBTD, p.rbtd);
  w.PutRecord(RecType::PACHK, p.pachk);
  for (const auto& d : p.docs) {
    PutNode(w, d);
    if (!w.EmitDocument()) return QString();
  }
  return w.FinishFile() ? w.FileName() : QString();
}

// Uses EXPECT rather than ASSERT, so a failed open is recorded and an empty text comes back for
// the caller's checks to fail on.
QString ReadAnsi(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return Text::FromAnsi(f.readAll());
}

// Returns the path so the call can feed OpenFile or IsXmlPack directly. The QFile closes when it
// goes out of scope, before any reader opens the file.
QString WriteAnsi(const QString& path, const QString& text) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(Text::ToAnsi(text));
  return path;
}

// The parameter is a kind code taken from Kinds().
class FormatXmlFile : public ::testing::TestWithParam<int> {};

// What every written pack holds, kind by kind.
TEST_P(FormatXmlFile, DeclarationNoEmptyElementsCountAndNumbers) {
  QTemporaryDir dir;
  // Five documents, so the counts and numbers below have known values.
  const int n = 5;
  const QString file = Write(Pack(GetParam(), n), dir.path());
  ASSERT_FALSE(file.isEmpty());
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // The declaration must be the very first bytes of the file, compared as raw bytes.
  EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"));
  // The root element is searched in the first 100 bytes after encoding to ANSI, because the file
  // is not UTF-8.
  EXPECT_TRUE(bytes.left(100).contains(Text::ToAnsi(U("<ФайлПФР>"))));
  const QString text = Text::FromAnsi(bytes);
  // No element without content, in either spelling.
  EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("<([^>/?!]+)>\\s*</\\1>")))) << file.toStdString();
  // Forbids self-closing tags, while the declaration, comments and DTD-like markup are excluded by
  // the character class.
  EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("<[^>?!]+/>"))));
  // Checks both the document count and the tab indentation before the closing tag.
  EXPECT_TRUE(text.contains(U("<Количество>%1</Количество>\n\t\t\t\t</НаличиеДокументов>").arg(n)));
  const auto numbers = QRegularExpression(U("<НомерВпачке>(\\d+)</НомерВпачке>")).globalMatch(text);
  QStringList got;
  // Copies the match iterator so the loop can advance it.
  for (auto it = numbers; it.hasNext();) got << it.next().captured(1);
  // The inventory takes number 1 and documents follow from 2, so for n = 5 the expected list is
  // 1,2,3,4,5,6.
  QStringList want{QStringLiteral("1")};
  for (int i = 2; i <= n + 1; ++i) want << QString::number(i);
  EXPECT_EQ(got, want);
  // The file names itself inside ИмяФайла.
  EXPECT_TRUE(text.contains(U("<ИмяФайла>") + QFileInfo(file).fileName() + U("</ИмяФайла>")));
}

// Test names take "kind" plus the numeric code, since a bare number would not read as a name.
INSTANTIATE_TEST_SUITE_P(EveryKind, FormatXmlFile, ::testing::ValuesIn(Kinds()),
                         [](const auto& info) { return "kind" + std::to_string(info.param); });

TEST(FormatXmlFile, NameCarriesTheYearByTheRule) {
  QTemporaryDir dir;
  TPack p = Pack(RecType::IN41, 1);  // formed 15.01.2005, reporting year 2004
  const QString forming = Write(p, dir.path(), nullptr, true);
  EXPECT_EQ(QFileInfo(forming).fileName(), U("PFR-700-Y-2005-ORG-067-001-000123-DCK-00007-DPT-000000-DCK-00000.XML"));
  QFile::remove(forming);
  const QString reporting = Write(p, dir.path(), nullptr, false);
  EXPECT_EQ(QFileInfo(reporting).fileName(), U("PFR-700-Y-2004-ORG-067-001-000123-DCK-00007-DPT-000000-DCK-00000.XML"));
  // The static name builder gives the same name from the year, the registration number and pack
  // number 7, padded to 00007.
  EXPECT_EQ(TFormatXML::PackFileName(2004, U("067-001-000123"), 7),
            U("PFR-700-Y-2004-ORG-067-001-000123-DCK-00007-DPT-000000-DCK-00000.XML"));
}

// Values as they appear in the file.
TEST(FormatXmlFile, ValueForms) {
  QTemporaryDir dir;
  TPack p = Pack(RecType::IN41, 1, 1);
  TRecordNode& d = p.docs[0];
  // Reals are expected with two decimals: 1234.5 as 1234.50, 0 as 0.00 (zero is still written) and
  // 0.125 as 0.13.
  d.record.SetReal(In41::SumInsurance, 1234.5);
  d.record.SetReal(In41::SumFunded, 0);
  d.record.SetReal(In41::SumAddTariff, 0.125);
  p.rbtd.SetStr(Rbtd::CodeIP, QStringLiteral("304770000123456"));  // both codes: only the entrepreneur's
  p.pachk.SetStr(Pachk::AddTariff, U("ОСНВ"));                       // not АВИА: no tariff pair
  // A period with only a territorial condition, a diver's calculated stage.
  TRecord& s = d.children[0].record;
  // Replaces the first child with a fresh STAZH, so only the fields set here are written.
  s = TRecord(RecType::STAZH);
  s.SetInt(Stazh::Number, 1);
  s.SetDate(Stazh::Begin, 20040101);
  s.SetDate(Stazh::End, 20041231);
  s.SetStr(Stazh::TerrCond, U("МКС"));
  // Dropping its children leaves the period with no additional lines.
  d.children[0].children.clear();
  const QString text = ReadAnsi(Write(p, dir.path()));
  EXPECT_TRUE(text.contains(U("<Страховые>1234.50</Страховые>")));
  EXPECT_TRUE(text.contains(U("<Накопительные>0.00</Накопительные>")));
  EXPECT_TRUE(text.contains(U("<Дополнительные>0.13</Дополнительные>")));
  // The insurance number from Pack() is expected in grouped form with dashes and a space.
  EXPECT_TRUE(text.contains(U("<СтраховойНомер>123-456-789 00</СтраховойНомер>")));
  EXPECT_TRUE(text.contains(U("<КодЕГРИП>304770000123456</КодЕГРИП>")));
  EXPECT_FALSE(text.contains(U("КодЕГРЮЛ")));
  EXPECT_FALSE(text.contains(U("КодДополнительногоТарифа")));
  EXPECT_FALSE(text.contains(U("ЧЛЕН ЛЭВС")));
  // A lone territorial condition still sits inside ОсобенностиУчета within ОсновнаяСтрока.
  EXPECT_TRUE(text.contains(QRegularExpression(U("<ОсновнаяСтрока>\\s*<ОсобенностиУчета>\\s*<ТерриториальныеУсловия>\\s*"
                                                  "<ОснованиеТУ>МКС</ОснованиеТУ>\\s*</ТерриториальныеУсловия>\\s*"
                                                  "</ОсобенностиУчета>\\s*</ОсновнаяСтрока>"))));
  // Dates stored as yyyymmdd integers are written as dd.mm.yyyy: 20040101 becomes 01.01.2004.
  EXPECT_TRUE(text.contains(U("<ДатаНачалаПериода>01.01.2004</ДатаНачалаПериода>")));
}

TEST(FormatXmlFile, DiverHoursAndSpecialBirthDate) {
  QTemporaryDir dir;
  TPack p = Pack(RecType::ANKT, 2);  // document 1 has the special date 0.05.1970
  TPack s = Pack(RecType::IN41, 1, 1);
  TRecord& st = s.docs[0].children[0].record;
  st = TRecord(RecType::STAZH);
  // With this reason the months field is written as hours and the days field as minutes, which the
  // asserts at the end of this test check.
  st.SetStr(Stazh::StgReason, U("ВОДОЛАЗ"));
  st.SetInt(Stazh::StgMonths, 12);
  // The days value is set as a string here.
  st.SetStr(Stazh::StgDays, QStringLiteral("30"));
  s.docs[0].children[0].children.clear();
  const QString a = ReadAnsi(Write(p, dir.path()));
  EXPECT_TRUE(a.contains(QRegularExpression(
      U("<ДатаРожденияОсобая>\\s*<День>0</День>\\s*<Месяц>5</Месяц>\\s*<Год>1970</Год>\\s*</ДатаРожденияОсобая>"))));
  // Only document 2 writes a plain ДатаРождения.
  EXPECT_EQ(a.count(U("<ДатаРождения>")), 1);  // the other document's standard date only
  const QString b = ReadAnsi(Write(s, dir.path()));
  EXPECT_TRUE(b.contains(QRegularExpression(U("<ВыработкаВчасах>\\s*<Часы>12</Часы>\\s*<Минуты>30</Минуты>"))));
  EXPECT_FALSE(b.contains(U("ВыработкаКалендарная")));
}

TEST(FormatXmlFile, TemplateFolderOfTheSettingsComesFirst) {
  QTemporaryDir dir;
  // A template of our own whose sample document lacks "Телефон" and the
  // patronymic: the plain value is silently not written, the name fails.
  QString t = ReadAnsi(TXMLDataFromSPU::TemplatePath(RecType::ANKT, QString()));
  // Removes the empty Телефон element together with its leading whitespace.
  t.replace(QRegularExpression(U("\\s*<Телефон></Телефон>")), QString());
  WriteAnsi(QDir(dir.path()).filePath(QStringLiteral("template_ANKT.xml")), t);
  // A template_ANKT.xml in the given folder is preferred over the shipped one.
  EXPECT_EQ(TXMLDataFromSPU::TemplatePath(RecType::ANKT, dir.path()),
            QDir(dir.path()).filePath(QStringLiteral("template_ANKT.xml")));
  TFormatXML w;
  w.SetQuiet(true);
  ASSERT_TRUE(w.BeginFile(RecType::ANKT, dir.path()));
  const TPack p = Pack(RecType::ANKT, 1);
  PutNode(w, p.docs[0]);
  EXPECT_TRUE(w.EmitDocument());
  // Missing a plain value in the template leaves no error in the underlying XML object.
  EXPECT_TRUE(w.Xml().LastError().isEmpty());
  // A missing template stops the pack with the message.
  TScriptedUserIo io;
  TFormatXML none(&io);
  // The folder has no SMRT template, so BeginFile fails and the user io gets exactly one error
  // message, with no file name after the prefix.
  EXPECT_FALSE(none.BeginFile(RecType::SMRT, dir.path()));
  EXPECT_EQ(io.Texts(QStringLiteral("error")), QStringList{U("Ошибка загрузки файла шаблона для выгрузки ")});
}

// A template of the user's own nested beyond any pack file is refused
// with the template message, never walked into a crash.
TEST(FormatXmlFile, TemplateNestedTooDeepIsRefused) {
  QTemporaryDir dir;
  QString t = ReadAnsi(TXMLDataFromSPU::TemplatePath(RecType::ANKT, QString()));
  QString deep;
  // Builds 20000 nested x elements, inserted right after Телефон.
  for (int i = 0; i < 20000; ++i) deep += QStringLiteral("<x>");
  for (int i = 0; i < 20000; ++i) deep += QStringLiteral("</x>");
  t.replace(U("<Телефон></Телефон>"), U("<Телефон></Телефон>") + deep);
  WriteAnsi(QDir(dir.path()).filePath(QStringLiteral("template_ANKT.xml")), t);
  TScriptedUserIo io;
  TFormatXML w(&io);
  EXPECT_FALSE(w.BeginFile(RecType::ANKT, dir.path()));
  // The refusal names the offending template file.
  EXPECT_EQ(io.Texts(QStringLiteral("error")), QStringList{U("Ошибка загрузки файла шаблона для выгрузки template_ANKT.xml")});
  // The same writer forms from the shipped template afterwards.
  QTemporaryDir out;
  w.SetQuiet(true);
  w.SetOutputFolder(out.path());
  // A failed BeginFile does not stop the same object from starting a new file from the shipped
  // template.
  ASSERT_TRUE(w.BeginFile(RecType::ANKT, QString()));
  const TPack p = Pack(RecType::ANKT, 1);
  // Only RBTD and PACHK are put here, and FinishFile is still expected to succeed.
  w.PutRecord(RecType::RBTD, p.rbtd);
  w.PutRecord(RecType::PACHK, p.pachk);
  PutNode(w, p.docs[0]);
  EXPECT_TRUE(w.EmitDocument());
  EXPECT_TRUE(w.FinishFile()) << w.LastError().toStdString();
}

TEST(FormatXmlFile, WriterProtocol) {
  TFormatXML w;
  w.SetQuiet(true);
  ASSERT_TRUE(w.BeginFile(RecType::IN41, QString()));
  EXPECT_FALSE(w.EmitDocument());                                   // no document put
  EXPECT_FALSE(w.PutRecord(RecType::STAZH, TRecord(RecType::STAZH)));  // no document to nest in
  EXPECT_TRUE(w.PutRecord(RecType::IN41, TRecord(RecType::IN41)));
  EXPECT_FALSE(w.PutRecord(RecType::IN41, TRecord(RecType::IN41)));  // a second before emitting
  EXPECT_TRUE(w.PutRecord(RecType::TERR, TRecord(RecType::TERR)));   // accepted, not written
  EXPECT_FALSE(w.PutRecord(RecType::LGOT, TRecord(RecType::LGOT)));  // no СТАЖ yet
  EXPECT_FALSE(w.PutRecord(RecType::STAZH, TRecord(RecType::LGOT)));  // type and record disagree
  EXPECT_TRUE(w.EmitDocument());
  // Only the one emitted document is counted.
  EXPECT_EQ(w.WrittenCount(), 1);
  // Kinds without a document writer.
  TFormatXML v;
  v.SetQuiet(true);
  // ANKT packs accept an SMRT record, but EmitDocument then fails and nothing is counted.
  ASSERT_TRUE(v.BeginFile(RecType::ANKT, QString()));
  EXPECT_TRUE(v.PutRecord(RecType::SMRT, TRecord(RecType::SMRT)));
  EXPECT_FALSE(v.EmitDocument());
  EXPECT_EQ(v.WrittenCount(), 0);
}

// --- Reading hand-written files -------------------------------------------------

const char* kHandWritten = R"(<?xml version="1.0" encoding="windows-1251"?>
<ФайлПФР>
<ИмяФайла>PFR-700-Y-2004-ORG-067-001-000123-DCK-00003-DPT-000000-DCK-00000.XML</ИмяФайла>
<ЗаголовокФайла><ВерсияФормата>07.00</ВерсияФормата>
<ПрограммаПодготовкиДанных><НазваниеПрограммы>ДРУГАЯ</НазваниеПрограммы><Версия>2.1</Версия></ПрограммаПодготовкиДанных>
<ИсточникДанных>СТРАХОВАТЕЛЬ</ИсточникДанных></ЗаголовокФайла>
<ПачкаВходящихДокументов>
<ВХОДЯЩАЯ_ОПИСЬ><НомерВпачке>1</НомерВпачке><ТипДокумента>ВХОДЯЩАЯ_ОПИСЬ</ТипДокумента>
<СоставительПачки><НалоговыйНомер><ИНН>7701234567</ИНН><КПП>770101001</КПП></НалоговыйНомер>
<НаименованиеОрганизации>ЗАО &quot;ВЕКТОР&quot; &amp; &#1057;&#x42B;Н</НаименованиеОрганизации>
<РегистрационныйНомер>067-001-000123</РегистрационныйНомер></СоставительПачки>
<НомерПачки><Основной>3</Основной></НомерПачки><ДатаСоставления>20.01.2005</ДатаСоставления>
<ПачкаСЗВ4><РасчетныйПериод>2004</РасчетныйПериод>
<ТарифСтраховыхВзносов><КодКатегории>НР</КодКатегории></ТарифСтраховыхВзносов>
<ТипСведений>ИСХОДНАЯ</ТипСведений></ПачкаСЗВ4>
<СоставДокументов><Количество>1</Количество><НаличиеДокументов><ТипДокумента>ИС_СЗВ-4-1</ТипДокумента><Количество>%COUNT%</Количество></НаличиеДокументов></СоставДокументов>
</ВХОДЯЩАЯ_ОПИСЬ>
<ИС_СЗВ-4-1><НомерВпачке>2</НомерВпачке><ТипСведений>ИСХОДНАЯ</ТипСведений>
<СтраховойНомер>112-233-445 95</СтраховойНомер>
<ФИО><Фамилия>ПЕТРОВА</Фамилия><Имя>АННА</Имя></ФИО>
<АдресЗЛ><ТипАдреса>ИНОСТРАННЫЙ</ТипАдреса><Индекс>10115</Индекс><ИностранныйАдрес><КодСтраны>276</КодСтраны><НазваниеСтраны>ГЕРМАНИЯ</НазваниеСтраны><Адрес>BERLIN, UNTER DEN LINDEN 1</Адрес></ИностранныйАдрес></АдресЗЛ>
<РасчетныйПериод>2004</РасчетныйПериод><ДатаЗаполнения>%FILL%</ДатаЗаполнения>
<НачисленоВзносовОсновных><Страховые>1000.10</Страховые><Накопительные>200</Накопительные></НачисленоВзносовОсновных>
<ВсеПериодыРаботы><Количество>1</Количество>
<ПериодРаботы><НомерСтроки>1</НомерСтроки><ДатаНачалаПериода>01.02.2004</ДатаНачалаПериода><ДатаКонцаПериода>31.12.2004</ДатаКонцаПериода>
<ОсновнаяСтрока><ОсобенностиУчета><ОсобыеУсловияТруда><ОснованиеОУТ>27-2</ОснованиеОУТ></ОсобыеУсловияТруда></ОсобенностиУчета></ОсновнаяСтрока>
<ДополнительныеСтроки><Количество>1</Количество><ОсобенностиУчета><ВыслугаЛет><ОснованиеВЛ>28-ПД</ОснованиеВЛ><ВыработкаВчасах><Часы>100</Часы><Минуты>20</Минуты></ВыработкаВчасах></ВыслугаЛет></ОсобенностиУчета></ДополнительныеСтроки>
</ПериодРаботы></ВсеПериодыРаботы>
</ИС_СЗВ-4-1>
%SECOND%
</ПачкаВходящихДокументов>
</ФайлПФР>
)";

// The placeholders are %COUNT% for the inventory's document count, %FILL% for the fill date and
// %SECOND% for an optional second document, removed when empty. The file is written as hand.XML,
// with a capitalised extension.
QString HandWritten(const QString& dir, const QString& count, const QString& fill, const QString& second = QString()) {
  QString t = QString::fromUtf8(kHandWritten);
  t.replace(QStringLiteral("%COUNT%"), count).replace(QStringLiteral("%FILL%"), fill).replace(QStringLiteral("%SECOND%"), second);
  return WriteAnsi(QDir(dir).filePath(QStringLiteral("hand.XML")), t);
}

TEST(FormatXmlRead, HandWrittenFileFieldByField) {
  QTemporaryDir dir;
  const QString file = HandWritten(dir.path(), QStringLiteral("1"), QStringLiteral("20.01.2005"));
  EXPECT_TRUE(TFormatXML::IsXmlPack(file));  // ".XML" in capitals
  TFormatXML r;
  r.SetQuiet(true);
  ASSERT_TRUE(r.OpenFile(file));
  EXPECT_EQ(r.KindCode(), RecType::IN41);
  TRecord z, o, p, t;
  ASSERT_TRUE(r.GetRecord(RecType::ZGLV, z));
  EXPECT_EQ(z.Str(Zglv::Version), QStringLiteral("07.00"));
  EXPECT_EQ(z.Str(Zglv::ProgramName), U("ДРУГАЯ"));
  ASSERT_TRUE(r.GetRecord(RecType::RBTD, o));
  // Predefined entities and the decimal and hex character references in the name are decoded into
  // the letters of the expected string.
  EXPECT_EQ(o.Str(Rbtd::FullName), U("ЗАО \"ВЕКТОР\" & СЫН"));
  EXPECT_EQ(o.Str(Rbtd::Kpp), QStringLiteral("770101001"));
  ASSERT_TRUE(r.GetRecord(RecType::PACHK, p));
  EXPECT_EQ(p.Int(Pachk::Number), 3);
  EXPECT_EQ(p.Date(Pachk::Date), 20050120);
  EXPECT_EQ(p.Int(Pachk::CalcYear), 2004);
  EXPECT_EQ(p.Str(Pachk::Category), U("НР"));
  // ИСХОДНАЯ in the file is read as the short code ИСХД.
  EXPECT_EQ(p.Str(Pachk::InfoType), U("ИСХД"));
  // The TIPD record comes from СоставДокументов.
  ASSERT_TRUE(r.GetRecord(RecType::TIPD, t));
  EXPECT_EQ(t.Int(Tipd::DocCount), 1);

  // The first NextDocument moves onto the ИС_СЗВ-4-1 element.
  ASSERT_TRUE(r.NextDocument());
  TRecord d, s, l;
  ASSERT_TRUE(r.GetRecord(RecType::IN41, d));
  // The file numbers this document 2, counting the inventory, yet the record number is expected as
  // 1.
  EXPECT_EQ(d.Int(In41::Number), 1);
  // Dashes and the space are stripped from the insurance number.
  EXPECT_EQ(d.Str(In41::InsNum), QStringLiteral("11223344595"));
  EXPECT_EQ(d.Str(In41::Surname), U("ПЕТРОВА"));
  // The absent Отчество reads as an empty string and adds no message, as LastError stays empty at
  // the end.
  EXPECT_EQ(d.Str(In41::Patronymic), QString());
  EXPECT_EQ(d.Address(In41::Address).country, 276);
  EXPECT_EQ(d.Address(In41::Address).index, 10115);
  EXPECT_EQ(d.Address(In41::Address).text, QStringLiteral("BERLIN, UNTER DEN LINDEN 1"));
  // A foreign address carries a country code, index and free text but no city.
  EXPECT_TRUE(d.Address(In41::Address).city.isEmpty());
  EXPECT_DOUBLE_EQ(d.Real(In41::SumInsurance), 1000.10);
  // 200 written without decimals reads as 200.
  EXPECT_DOUBLE_EQ(d.Real(In41::SumFunded), 200);
  EXPECT_EQ(d.Date(In41::FillDate), 20050120);
  EXPECT_EQ(d.Int(In41::StazhCount), 1);
  ASSERT_TRUE(r.GetRecord(RecType::STAZH, s));
  EXPECT_EQ(s.Date(Stazh::Begin), 20040201);
  EXPECT_EQ(s.Str(Stazh::SpecCond), U("27-2"));
  // LgotCount comes from the Количество of ДополнительныеСтроки.
  EXPECT_EQ(s.Int(Stazh::LgotCount), 1);
  ASSERT_TRUE(r.GetRecord(RecType::LGOT, l));
  EXPECT_EQ(l.Int(Lgot::Number), 1);
  EXPECT_EQ(l.Str(Lgot::WrkReason), U("28-ПД"));
  // Hours and minutes read back into WrkMonths and WrkDays, mirroring the writer's mapping in
  // DiverHoursAndSpecialBirthDate.
  EXPECT_EQ(l.Int(Lgot::WrkMonths), 100);
  EXPECT_EQ(l.Int(Lgot::WrkDays), 20);
  // The only additional line has been taken, so a second LGOT fetch fails.
  EXPECT_FALSE(r.GetRecord(RecType::LGOT, l));
  EXPECT_FALSE(r.GetRecord(RecType::NCHSL, l));  // not of this kind
  EXPECT_FALSE(r.NextDocument());
  EXPECT_TRUE(r.LastError().isEmpty()) << r.LastError().toStdString();
}

// count and fill replace %COUNT% and %FILL%, and second adds a second document. error is a
// substring expected in LastError, and documents is how many times NextDocument should succeed.
struct TBrokenCase {
  const char* name;
  const char* count;
  const char* fill;
  bool second;
  const char* error;
  int documents;
};

class FormatXmlBroken : public ::testing::TestWithParam<TBrokenCase> {};

// Broken files are read to their end, with the message of what is wrong.
TEST_P(FormatXmlBroken, ReadOnWithTheMessage) {
  const TBrokenCase& c = GetParam();
  QTemporaryDir dir;
  // The second document is numbered 3, has a one-digit insurance number and no ФИО.
  const QString second = c.second ? U("<ИС_СЗВ-4-1><НомерВпачке>3</НомерВпачке><СтраховойНомер>1</СтраховойНомер></ИС_СЗВ-4-1>")
                                  : QString();
  const QString file = HandWritten(dir.path(), QString::fromUtf8(c.count), QString::fromUtf8(c.fill), second);
  TScriptedUserIo io;
  TFormatXML r(&io);
  r.SetQuiet(true);
  ASSERT_TRUE(r.OpenFile(file));
  int docs = 0;
  while (r.NextDocument()) ++docs;
  EXPECT_EQ(docs, c.documents);
  EXPECT_TRUE(r.LastError().contains(QString::fromUtf8(c.error))) << r.LastError().toStdString();
  EXPECT_TRUE(io.messages.empty());  // quiet
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatXmlBroken,
    ::testing::Values(
        TBrokenCase{"WrongCount", "3", "20.01.2005", true,
                    "     Количество документов в пачке - 3\n\r не соответствует фактическому наличию - 2", 2},
        TBrokenCase{"BadDate", "1", "31.02.2005", false, "Ошибка чтения даты ДатаЗаполнения", 1},
        TBrokenCase{"ShortDate", "1", "1.1.2005", false, "Ошибка чтения даты ДатаЗаполнения", 1},
        TBrokenCase{"MissingName", "2", "20.01.2005", true, "Ошибка чтения ФИО в XML документе", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatXmlRead, MissingRequiredPackValue) {
  QTemporaryDir dir;
  QString t = ReadAnsi(HandWritten(dir.path(), QStringLiteral("1"), QStringLiteral("20.01.2005")));
  // Removes ИНН and breaks the date separator, so two separate messages must accumulate in
  // LastError.
  t.remove(QRegularExpression(U("<ИНН>[^<]*</ИНН>")));
  t.replace(U("<ДатаСоставления>20.01.2005"), U("<ДатаСоставления>20-01-2005"));
  const QString file = WriteAnsi(QDir(dir.path()).filePath(QStringLiteral("b.xml")), t);
  TFormatXML r;
  r.SetQuiet(true);
  // OpenFile still succeeds despite both errors in the pack header.
  ASSERT_TRUE(r.OpenFile(file));
  EXPECT_TRUE(r.LastError().contains(U("Ошибка чтения данных СоставительПачки/НалоговыйНомер/ИНН в XML документе")));
  EXPECT_TRUE(r.LastError().contains(U("Ошибка чтения даты ДатаСоставления")));
  TRecord p;
  ASSERT_TRUE(r.GetRecord(RecType::PACHK, p));
  // An unreadable date reads as 0.
  EXPECT_EQ(p.Date(Pachk::Date), 0);
}

TEST(FormatXmlRead, BirthDateForms) {
  QTemporaryDir dir;
  TPack p = Pack(RecType::ANKT, 1);
  QString t = ReadAnsi(Write(p, dir.path()));
  // Replaces the writer's standard birth date with a single-digit form.
  t.replace(U("<ДатаРождения>01.02.1970</ДатаРождения>"), U("<ДатаРождения>1.5.1970</ДатаРождения>"));
  const QString file = WriteAnsi(QDir(dir.path()).filePath(QStringLiteral("b.xml")), t);
  TFormatXML r;
  r.SetQuiet(true);
  ASSERT_TRUE(r.OpenFile(file));
  ASSERT_TRUE(r.NextDocument());
  TRecord d;
  ASSERT_TRUE(r.GetRecord(RecType::ANKT, d));
  // Both the date and the birth year stay 0 when the form is wrong.
  EXPECT_EQ(d.Date(Ankt::BirthDate), 0);
  EXPECT_EQ(d.Int(Ankt::BirthYear), 0);
  EXPECT_TRUE(r.LastError().contains(U("Ошибка чтения даты рождения.")));
}

// --- Unsafe input -----------------------------------------------------------

struct TUnsafeCase {
  // bytes are the whole file content; reason is a substring expected in the single error message.
  const char* name;
  QByteArray bytes;
  const char* reason;
};

class FormatXmlUnsafe : public ::testing::TestWithParam<TUnsafeCase> {};

TEST_P(FormatXmlUnsafe, RefusedWithAClearError) {
  const TUnsafeCase& c = GetParam();
  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath(QStringLiteral("u.xml"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(c.bytes);
  f.close();
  TScriptedUserIo io;
  TFormatXML r(&io);
  // The io is given and SetQuiet is not called, so refusals reach the user as messages.
  EXPECT_FALSE(r.OpenFile(path));
  // After a refused open there is no document to step to.
  EXPECT_FALSE(r.NextDocument());
  // Exactly one error message is expected per refused file.
  ASSERT_EQ(io.Texts(QStringLiteral("error")).size(), 1);
  const QString e = io.Texts(QStringLiteral("error"))[0];
  EXPECT_TRUE(e.startsWith(U("Ошибка чтения XML файла ") + path)) << e.toStdString();
  EXPECT_TRUE(e.contains(QString::fromUtf8(c.reason))) << e.toStdString();
}

// Nests text x inside levels elements; Deep(100000) is called below for the deep-nesting case.
QByteArray Deep(int levels) {
  return "<?xml version=\"1.0\"?>" + QByteArray("<a>").repeated(levels) + "x" + QByteArray("</a>").repeated(levels);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatXmlUnsafe,
    ::testing::Values(
        TUnsafeCase{"BillionLaughs",
                    "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">"
                    "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><r>&c;</r>",
                    "DTD"},
        TUnsafeCase{"ExternalEntity",
                    "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>", "DTD"},
        TUnsafeCase{"ExternalDtd", "<?xml version=\"1.0\"?><!DOCTYPE r SYSTEM \"http://example.com/r.dtd\"><r/>", "DTD"},
        TUnsafeCase{"DeepNesting", Deep(100000), "Вложенность"},
        TUnsafeCase{"NotWellFormed", "<?xml version=\"1.0\"?><r><a></r>", "Ошибка разбора XML"},
        TUnsafeCase{"OtherEncoding", "<?xml version=\"1.0\" encoding=\"koi8-r\"?><r/>", "кодировка"},
        TUnsafeCase{"Empty", "", "пуст"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatXmlRead, PredefinedAndCharacterReferencesAreReadOthersRefused) {
  // Without a DTD only the five predefined entities and references to
  // characters XML allows are references; anything else makes the file
  // ill-formed, and it is refused rather than read as written.
  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath(QStringLiteral("e.xml"));
  const QString t = ReadAnsi(HandWritten(dir.path(), QStringLiteral("1"), QStringLiteral("20.01.2005")));
  // &#1025; and &#x401; are the same letter in decimal and hex, so the surname reads as <ЁЁ&.
  WriteAnsi(path, QString(t).replace(U("<Фамилия>ПЕТРОВА</Фамилия>"), U("<Фамилия>&lt;&#1025;&#x401;&amp;</Фамилия>")));
  TFormatXML r;
  r.SetQuiet(true);
  ASSERT_TRUE(r.OpenFile(path));
  ASSERT_TRUE(r.NextDocument());
  TRecord d;
  ASSERT_TRUE(r.GetRecord(RecType::IN41, d));
  EXPECT_EQ(d.Str(In41::Surname), U("<ЁЁ&"));
  // An undeclared entity, a NUL reference, a surrogate, an out-of-range code point and a bare
  // ampersand are each refused with one message.
  for (const char* bad : {"&lol;", "&#0;", "&#xD800;", "&#99999999;", "A & B"}) {
    WriteAnsi(path, QString(t).replace(U("<Фамилия>ПЕТРОВА</Фамилия>"), U("<Фамилия>") + U(bad) + U("</Фамилия>")));
    TScriptedUserIo io;
    TFormatXML refused(&io);
    EXPECT_FALSE(refused.OpenFile(path)) << bad;
    ASSERT_EQ(io.Texts(QStringLiteral("error")).size(), 1) << bad;
    EXPECT_TRUE(io.Texts(QStringLiteral("error"))[0].contains(U("не является правильным XML"))) << bad;
  }
}

TEST(FormatXmlRead, Recognition) {
  QTemporaryDir dir;
  const QString good = HandWritten(dir.path(), QStringLiteral("1"), QStringLiteral("20.01.2005"));
  EXPECT_TRUE(TFormatXML::IsXmlPack(good));
  // The same content under a .txt name is not recognised, so the extension is part of the check.
  const QString renamed = QDir(dir.path()).filePath(QStringLiteral("hand.txt"));
  QFile::copy(good, renamed);
  EXPECT_FALSE(TFormatXML::IsXmlPack(renamed));
  // Well-formed XML with a different root is rejected even with padding past the start.
  const QString other = WriteAnsi(QDir(dir.path()).filePath(QStringLiteral("o.xml")),
                                  QStringLiteral("<?xml version=\"1.0\"?>\n<Other>") + QString(200, QLatin1Char(' ')));
  EXPECT_FALSE(TFormatXML::IsXmlPack(other));
  // The declaration and root name are matched regardless of letter case.
  const QString lower = WriteAnsi(QDir(dir.path()).filePath(QStringLiteral("l.xml")),
                                  U("<?XML VERSION=\"1.0\"?><файлпфр></файлпфр>"));
  EXPECT_TRUE(TFormatXML::IsXmlPack(lower));
  QString error;
  // A missing file returns false and fills the optional error text.
  EXPECT_FALSE(TFormatXML::IsXmlPack(QDir(dir.path()).filePath(QStringLiteral("none.xml")), &error));
  EXPECT_TRUE(error.startsWith(U("Ошибка чтения файла "))) << error.toStdString();
}

}  // namespace
