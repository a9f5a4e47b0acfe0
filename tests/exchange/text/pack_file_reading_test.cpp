// Reading hand-written pack files: the older formats, header errors and the
// structure of documents as the loader finds it.
#include "exchange/text/pack_file_fixture.h"

using namespace PackFileFixture;

// Each case writes a pack in an older format, opens it with the loader's settings and checks
// FormatVersion, where "02.50" gives 250 and "2.0" gives 200. The check lambda then reads the
// documents, and the loop afterwards demands that nothing is left and no error is set.
TEST(PackFile, ReadsOlderFormats) {
  QTemporaryDir dir;
  struct {
    const char* what;
    QStringList lines;
    int version;
    std::function<void(TPackFile&)> check;
  } cases[] = {
      {"2.50 questionnaire",
       {U("\"ЗГЛВ\",\"02.50\",\"ПРОГРАММА\",\"1.0\""),
        U("\"РБТД\",\"РБТД\",\"076-012-000123\",\"ООО РОМАШКА\""),
        U("\"ПАЧК\",5,\"15/01/2002\",1"),
        U("\"ТИПД\",\"АНКТ\",1"),
        U("\"АНКТ\",1,\"10/01/2002\",\"ИВАНОВ\",\"ИВАН\",\"ИВАНОВИЧ\",\"М\",\"СТАНДАРТ\",\"01/02/1970\",0,0,0,"
          "\"СТАНДАРТ\",\"МОСКВА\",\"\",\"\",\"РОССИЯ\",\"ПАСПОРТ\",\"ПАСПОРТ ГРАЖДАНИНА\",\"IV\",\"АБ\",123456,"
          "\"05/06/1990\",\"ОВД\",101000,\"МОСКВА, УЛ. ЛЕНИНА, 1\",101001,\"МОСКВА, УЛ. МИРА, 2\",\"123-45-67\"")},
       250,
       [](TPackFile& p) {
         // The header records can be fetched straight after OpenRead; 2.50 РБТД has no INN
         // position, so Inn reads empty.
         TRecord r;
         ASSERT_TRUE(p.GetRecord(RecType::RBTD, r));
         EXPECT_EQ(r.Str(Rbtd::FullName), U("ООО РОМАШКА"));
         EXPECT_EQ(r.Str(Rbtd::Inn), QString());
         ASSERT_TRUE(p.GetRecord(RecType::PACHK, r));
         EXPECT_EQ(r.Int(Pachk::Number), 5);
         EXPECT_EQ(r.Date(Pachk::Date), 20020115);
         EXPECT_EQ(r.Int(Pachk::One), 1);
         EXPECT_EQ(p.DocumentCount(), 1);
         // Document records become available through GetRecord only after ReadDocument.
         ASSERT_TRUE(p.ReadDocument()) << p.ErrorCode();
         ASSERT_TRUE(p.GetRecord(RecType::ANKT, r));
         EXPECT_EQ(r.Str(Ankt::Surname), U("ИВАНОВ"));
         EXPECT_EQ(r.Date(Ankt::BirthDate), 19700201);
         EXPECT_EQ(r.Str(Ankt::BirthCountry), U("РОССИЯ"));
         EXPECT_EQ(r.Str(Ankt::Citizenship), QString());
         EXPECT_EQ(r.Str(Ankt::DocKind), U("ПАСПОРТ"));
         EXPECT_EQ(r.Str(Ankt::DocSerRom), QStringLiteral("IV"));
         EXPECT_EQ(r.Str(Ankt::DocNumber), QStringLiteral("123456"));
         EXPECT_EQ(r.Date(Ankt::DocDate), 19900605);
         EXPECT_EQ(r.Str(Ankt::DocIssuer), U("ОВД"));
         // Addresses in this layout are an index plus free text. The text is kept as one string,
         // so the structured parts stay empty.
         EXPECT_EQ(r.Address(Ankt::RegAddress).index, 101000);
         EXPECT_EQ(r.Address(Ankt::RegAddress).text, U("МОСКВА, УЛ. ЛЕНИНА, 1"));
         EXPECT_EQ(r.Address(Ankt::RegAddress).city, QString());  // not split
         EXPECT_EQ(r.Address(Ankt::FactAddress).index, 101001);
         EXPECT_EQ(r.Address(Ankt::FactAddress).text, U("МОСКВА, УЛ. МИРА, 2"));
         EXPECT_EQ(r.Str(Ankt::Phone), QStringLiteral("123-45-67"));
       }},
      {"3.00 individual information",
       {U("\"ЗГЛВ\",\"03.00\",\"П\",\"1\""),
        U("\"РБТД\",\"РБТД\",\"076-012-000123\",7701234567,770101001,\"ОРГ\""),
        U("\"ПАЧК\",12,\"ИНДИВИДУАЛЬНЫЕ СВЕДЕНИЯ\",\"20/04/2003\",1,0,0"),
        U("\"ТИПД\",\"ИН42\",\"\",2"),
        U("\"ИН42\",\"ИСХД\",1,\"Х\",\"123-456-789 01\",\"ПЕТРОВ\",\"ПЕТР\",\"ПЕТРОВИЧ\",2002,\"АДРЕС\""),
        U("\"ИН42\",\"ИСХД\",2,\"Х\",\"987-654-321 09\",\"СИДОРОВ\",\"СИДОР\",\"\"")},
       300,
       [](TPackFile& p) {
         // In 3.00, РБТД carries the KPP in its fifth position.
         TRecord r;
         ASSERT_TRUE(p.GetRecord(RecType::RBTD, r));
         EXPECT_EQ(r.Str(Rbtd::Kpp), QStringLiteral("770101001"));
         EXPECT_EQ(r.Str(Rbtd::FullName), U("ОРГ"));
         ASSERT_TRUE(p.GetRecord(RecType::PACHK, r));
         EXPECT_EQ(r.Str(Pachk::DocKindText), U("ИНДИВИДУАЛЬНЫЕ СВЕДЕНИЯ"));
         EXPECT_EQ(r.Date(Pachk::Date), 20030420);
         // The 3.00 ТИПД line has an extra empty field before the count of 2.
         EXPECT_EQ(p.DocumentType(), int(RecType::IN42));
         EXPECT_EQ(p.DocumentCount(), 2);
         ASSERT_TRUE(p.ReadDocument()) << p.ErrorCode();
         ASSERT_TRUE(p.GetRecord(RecType::IN42, r));
         EXPECT_EQ(r.Int(In42::Number), 1);
         // The insurance number "123-456-789 01" comes back as digits only.
         EXPECT_EQ(r.Str(In42::InsNum), QStringLiteral("12345678901"));
         EXPECT_EQ(r.Str(In42::Surname), U("ПЕТРОВ"));
         EXPECT_EQ(r.Str(In42::Patronymic), U("ПЕТРОВИЧ"));
         EXPECT_EQ(r.Int(In42::Year), 0);  // not in the older layout
         ASSERT_TRUE(p.ReadDocument()) << p.ErrorCode();
         ASSERT_TRUE(p.GetRecord(RecType::IN42, r));
         EXPECT_EQ(r.Int(In42::Number), 2);
         EXPECT_EQ(r.Str(In42::InsNum), QStringLiteral("98765432109"));
       }},
      {"2.00 ИНДС, following lines skipped",
       {U("\"ЗГЛВ\",\"2.0\",\"П\",\"1\""),
        U("\"ТИПД\",\"ИНДС\",2"),
        U("\"ПАЧК\",1,\"01/01/1999\",1"),
        U("\"РБТД\",\"РБТД\",\"001-002-000003\",\"ОРГ\""),
        U("\"ИНДС\",1,\"Х\",\"12345678901\",\"СИДОРОВ\",\"СИДОР\",\"СИДОРОВИЧ\""),
        U("\"СТАЖ\",1,\"01/01/1998\""),
        U("\"ЧТОТО\",\"НЕПОНЯТНОЕ\""),
        U(""),
        U("\"ИНДС\",2,\"Х\",\"98765432109\",\"КУЗНЕЦОВ\",\"К\",\"К\"")},
       200,
       [](TPackFile& p) {
         // In 2.00 the header lines come in a different order. The СТАЖ line, the unknown tag and
         // the blank line after a document are skipped.
         TRecord r;
         ASSERT_TRUE(p.ReadDocument()) << p.ErrorCode();
         EXPECT_EQ(p.CurrentDocumentType(), int(RecType::INDS));
         // The first ИНДС record is fetched as IN42 and the second as INDS, and In42 field indices
         // work for both.
         ASSERT_TRUE(p.GetRecord(RecType::IN42, r));
         EXPECT_EQ(r.Str(In42::Surname), U("СИДОРОВ"));
         EXPECT_EQ(p.RecordCount(RecType::STAZH), 0);
         ASSERT_TRUE(p.ReadDocument()) << p.ErrorCode();
         ASSERT_TRUE(p.GetRecord(RecType::INDS, r));
         EXPECT_EQ(r.Str(In42::InsNum), QStringLiteral("98765432109"));
         // DocumentLine gives the line on which the current document starts, here the ninth line
         // of the file.
         EXPECT_EQ(p.DocumentLine(), 9);
       }},
      {"2.10 statement request with address",
       {U("\"ЗГЛВ\",\"02.10\",\"П\",\"1\""),
        U("\"РБТД\",\"РБТД\",\"001-002-000003\",\"ОРГ\""),
        U("\"ПАЧК\",1,\"01/01/2001\",1"),
        U("\"ТИПД\",\"ВПСК\",1"),
        U("\"ВПСК\",1,\"КОД\",\"123-456-789 01\",\"А\",\"Б\",\"В\",101000,\"МОСКВА, 1\",\"ТЕКСТ\",\"01/02/2001\"")},
       210,
       [](TPackFile& p) {
         TRecord r;
         ASSERT_TRUE(p.ReadDocument()) << p.ErrorCode();
         ASSERT_TRUE(p.GetRecord(RecType::VPSK, r));
         EXPECT_EQ(r.Address(Vpsk::Address).index, 101000);
         EXPECT_EQ(r.Address(Vpsk::Address).text, U("МОСКВА, 1"));
         EXPECT_EQ(r.Str(Vpsk::Text1), U("ТЕКСТ"));
         EXPECT_EQ(r.Date(Vpsk::FillDate), 20010201);
         // Date1 has no position in the 2.10 layout, so it reads as 0.
         EXPECT_EQ(r.Date(Vpsk::Date1), 0);
       }},
      {"3.00 statement request, SZV-4-1 address kept whole, ADV-11 left empty",
       {U("\"ЗГЛВ\",\"03.00\",\"П\",\"1\""),
        U("\"РБТД\",\"РБТД\",\"001-002-000003\",0,0,\"ОРГ\""),
        U("\"ПАЧК\",1,\"\",\"01/01/2003\",1,0,0"),
        U("\"ТИПД\",\"ИН41\",\"\",3"),
        U("\"ВПСК\",1,\"КОД\",\"123-456-789 01\",\"А\",\"Б\",\"В\",\"ТЕКСТ\",\"01/02/2003\""),
        U("\"ИН41\",1,\"12345678901\",\"А\",\"Б\",\"В\",2002,\",101000,МОСКОВСКАЯ ОБЛ,,,,,,,\",1.00,2.00,0.00,0,"
          "0,0,0,\"01/02/2003\",1"),
        U("\"СТАЖ\",1,\"01/01/2002\",\"31/12/2002\""),
        U("\"ВУПЛ\",1,2002,\"01/02/2003\""),
        U("\"ЗНЧЛ\",2002,1.00,2.00,3.00")},
       300,
       [](TPackFile& p) {
         // The 3.00 ВПСК layout has no address, so the text and the fill date come right after the
         // names.
         TRecord r;
         ASSERT_TRUE(p.ReadDocument()) << p.ErrorCode();
         ASSERT_TRUE(p.GetRecord(RecType::VPSK, r));
         EXPECT_EQ(r.Str(Vpsk::Text1), U("ТЕКСТ"));
         EXPECT_EQ(r.Date(Vpsk::FillDate), 20030201);
         ASSERT_TRUE(p.ReadDocument()) << p.ErrorCode();
         ASSERT_TRUE(p.GetRecord(RecType::IN41, r));
         // The address text looks like a composed block but is kept whole: region stays empty and
         // index stays 0.
         EXPECT_EQ(r.Address(In41::Address).text, U(",101000,МОСКОВСКАЯ ОБЛ,,,,,,,"));
         EXPECT_EQ(r.Address(In41::Address).region, QString());
         EXPECT_EQ(r.Address(In41::Address).index, 0);
         EXPECT_DOUBLE_EQ(r.Real(In41::SumFunded), 2.0);
         ASSERT_EQ(p.RecordCount(RecType::STAZH), 1);
         ASSERT_TRUE(p.ReadDocument()) << p.ErrorCode();
         ASSERT_TRUE(p.GetRecord(RecType::VUPL, r));
         // The ВУПЛ values are left empty, so the record equals an empty VUPL record.
         EXPECT_EQ(r, TRecord(RecType::VUPL));
         ASSERT_TRUE(p.GetRecord(RecType::ZNCHL, r));
         // ЗНЧЛ is read with the YearSums layout: year, then three sums, the third being
         // AddTariff.
         EXPECT_EQ(r.Int(YearSums::Year), 2002);
         EXPECT_DOUBLE_EQ(r.Real(YearSums::AddTariff), 3.0);
       }},
      {"3.00 exchange application",
       {U("\"ЗГЛВ\",\"03.00\",\"П\",\"1\""),
        U("\"РБТД\",\"РБТД\",\"001-002-000003\",0,0,\"ОРГ\""),
        U("\"ПАЧК\",1,\"\",\"01/01/2003\",1,0,0"),
        U("\"ТИПД\",\"ОБМН\",\"\",1"),
        U("\"ОБМН\",1,\"10/01/2003\",\"123-456-789 01\",\"ПЕТРОВА\",\"АННА\",\"ИВАНОВНА\",\"СИДОРОВА\",\"АННА\","
          "\"ИВАНОВНА\",\"Ж\",\"СТАНДАРТ\",\"01/02/1970\",0,0,0,\"СТАНДАРТ\",\"МОСКВА\",\"\",\"\",\"РОССИЯ\",\"ОТМН\","
          "\"\",\"ПАСПОРТ\",\"ПАСПОРТ ГРАЖДАНИНА\",\"IV\",\"АБ\",654321,\"05/06/1990\",\"ОВД\",101000,"
          "\"МОСКВА, УЛ. ЛЕНИНА, 1\",101001,\"МОСКВА, УЛ. МИРА, 2\",\"123-45-67\"")},
       300,
       [](TPackFile& p) {
         TRecord r;
         ASSERT_TRUE(p.ReadDocument()) << p.ErrorCode();
         EXPECT_FALSE(p.Error()) << p.ErrorCode();
         ASSERT_TRUE(p.GetRecord(RecType::OBMN, r));
         EXPECT_EQ(r.Date(Obmn::FillDate), 20030110);
         EXPECT_EQ(r.Str(Obmn::InsNum), QStringLiteral("12345678901"));
         // In ОБМН the old names come before the new ones.
         EXPECT_EQ(r.Str(Obmn::OldSurname), U("ПЕТРОВА"));
         EXPECT_EQ(r.Str(Obmn::Surname), U("СИДОРОВА"));
         EXPECT_EQ(r.Str(Obmn::Sex), U("Ж"));
         EXPECT_EQ(r.Str(Obmn::BirthCountry), U("РОССИЯ"));
         // The empty string after the birth country lands in Citizenship, and "ОТМН" in the next
         // field.
         EXPECT_EQ(r.Str(Obmn::Citizenship), QString());
         EXPECT_EQ(r.Str(Obmn::PatronymicCancel), U("ОТМН"));
         EXPECT_EQ(r.Str(Obmn::BirthPlaceCancel), QString());
         EXPECT_EQ(r.Str(Obmn::DocKind), U("ПАСПОРТ"));
         EXPECT_EQ(r.Str(Obmn::DocSerRus), U("АБ"));
         EXPECT_EQ(r.Str(Obmn::DocNumber), QStringLiteral("654321"));
         EXPECT_EQ(r.Date(Obmn::DocDate), 19900605);
         EXPECT_EQ(r.Str(Obmn::DocIssuer), U("ОВД"));
         EXPECT_EQ(r.Address(Obmn::RegAddress).index, 101000);
         EXPECT_EQ(r.Address(Obmn::RegAddress).text, U("МОСКВА, УЛ. ЛЕНИНА, 1"));
         EXPECT_EQ(r.Address(Obmn::FactAddress).index, 101001);
         EXPECT_EQ(r.Address(Obmn::FactAddress).text, U("МОСКВА, УЛ. МИРА, 2"));
         EXPECT_EQ(r.Str(Obmn::Phone), QStringLiteral("123-45-67"));
       }},
      {"2.20 duplicate application",
       {U("\"ЗГЛВ\",\"02.20\",\"П\",\"1\""),
        U("\"РБТД\",\"РБТД\",\"001-002-000003\",\"ОРГ\""),
        U("\"ПАЧК\",1,\"01/01/2002\",1"),
        U("\"ТИПД\",\"ДУБЛ\",1"),
        U("\"ДУБЛ\",1,\"10/01/2002\",\"ИВАНОВ\",\"ИВАН\",\"ИВАНОВИЧ\",\"М\",\"СТАНДАРТ\",\"01/02/1970\",0,0,0,"
          "\"СТАНДАРТ\",\"МОСКВА\",\"\",\"\",\"РОССИЯ\",\"ИВАНОВ\",\"ИВАН\",\"ИВАНОВИЧ\",\"М\",\"ОСОБАЯ\",\"\",0,2,1970,"
          "\"СТАНДАРТ\",\"ТВЕРЬ\",\"\",\"\",\"РОССИЯ\",\"\",\"ОТМН\",\"ПАСПОРТ\",\"ПАСПОРТ ГРАЖДАНИНА\",\"IV\",\"АБ\","
          "111222,\"05/06/1990\",\"ОВД\",170000,\"ТВЕРЬ, 1\",0,\"\",\"999-99-99\",\"123-456-789 01\",\"ПРЕДСТАВЛ\"")},
       220,
       [](TPackFile& p) {
         TRecord r;
         ASSERT_TRUE(p.ReadDocument()) << p.ErrorCode();
         EXPECT_FALSE(p.Error()) << p.ErrorCode();
         ASSERT_TRUE(p.GetRecord(RecType::DUBL, r));
         EXPECT_EQ(r.Str(Dubl::OldBirthSettle), U("МОСКВА"));
         EXPECT_EQ(r.Date(Dubl::OldBirthDate), 19700201);
         EXPECT_EQ(r.Str(Dubl::BirthKind), U("ОСОБАЯ"));
         // A "" date reads as kEmptyDate, while the month and year that follow it are kept as
         // separate numbers.
         EXPECT_EQ(r.Date(Dubl::BirthDate), TTextRecordFile::kEmptyDate);
         EXPECT_EQ(r.Int(Dubl::BirthMonth), 2);
         EXPECT_EQ(r.Int(Dubl::BirthYear), 1970);
         EXPECT_EQ(r.Str(Dubl::BirthSettle), U("ТВЕРЬ"));
         EXPECT_EQ(r.Str(Dubl::Citizenship), QString());
         EXPECT_EQ(r.Str(Dubl::PatronymicCancel), QString());
         EXPECT_EQ(r.Str(Dubl::BirthPlaceCancel), U("ОТМН"));
         EXPECT_EQ(r.Str(Dubl::DocNumber), QStringLiteral("111222"));
         EXPECT_EQ(r.Str(Dubl::DocIssuer), U("ОВД"));
         EXPECT_EQ(r.Address(Dubl::RegAddress).index, 170000);
         EXPECT_EQ(r.Address(Dubl::RegAddress).text, U("ТВЕРЬ, 1"));
         // A factual address of index 0 and "" text reads back with empty text.
         EXPECT_EQ(r.Address(Dubl::FactAddress).text, QString());
         EXPECT_EQ(r.Str(Dubl::Phone), QStringLiteral("999-99-99"));
         EXPECT_EQ(r.Str(Dubl::InsNum), QStringLiteral("12345678901"));
         EXPECT_EQ(r.Str(Dubl::EarlierMark), U("ПРЕДСТАВЛ"));
       }},
      {"3.00 death record, address kept whole",
       {U("\"ЗГЛВ\",\"03.00\",\"П\",\"1\""),
        U("\"РБТД\",\"РБТД\",\"001-002-000003\",0,0,\"ОРГ\""),
        U("\"ПАЧК\",1,\"\",\"01/01/2003\",1,0,0"),
        U("\"ТИПД\",\"СМРТ\",\"\",1"),
        U("\"СМРТ\",1,\"ИВАНОВ\",\"ИВАН\",\"ИВАНОВИЧ\",\"М\",\"СТАНДАРТ\",\"01/02/1930\",0,0,0,\"СТАНДАРТ\","
          "\"МОСКВА\",\"\",\"\",\"РОССИЯ\",\"03/03/2003\",\"КОД\",\"04/03/2003\",\"ПАСПОРТ\",\"ПАСПОРТ ГРАЖДАНИНА\","
          "\"IV\",\"АБ\",333444,\"05/06/1980\",\"ОВД\",\"Г. МОСКВА, УЛ. МИРА, 5\",\"ТЕКСТ\",\"12345678901\","
          "\"05/03/2003\",\"06/03/2003\"")},
       300,
       [](TPackFile& p) {
         TRecord r;
         ASSERT_TRUE(p.ReadDocument()) << p.ErrorCode();
         EXPECT_FALSE(p.Error()) << p.ErrorCode();
         ASSERT_TRUE(p.GetRecord(RecType::SMRT, r));
         EXPECT_EQ(r.Str(Smrt::Surname), U("ИВАНОВ"));
         EXPECT_EQ(r.Date(Smrt::Date1), 20030303);
         EXPECT_EQ(r.Str(Smrt::Code1), U("КОД"));
         EXPECT_EQ(r.Date(Smrt::Date2), 20030304);
         EXPECT_EQ(r.Str(Smrt::DocNumber), QStringLiteral("333444"));
         // The whole address stays in text, and street is not split out.
         EXPECT_EQ(r.Address(Smrt::Address).text, U("Г. МОСКВА, УЛ. МИРА, 5"));
         EXPECT_EQ(r.Address(Smrt::Address).street, QString());
         EXPECT_EQ(r.Str(Smrt::Text1), U("ТЕКСТ"));
         EXPECT_EQ(r.Str(Smrt::InsNumText), QStringLiteral("12345678901"));
         EXPECT_EQ(r.Date(Smrt::Date3), 20030305);
         EXPECT_EQ(r.Date(Smrt::Date4), 20030306);
       }},
  };
  // Each case gets its own file in the temporary directory, named by a counter.
  int n = 0;
  for (const auto& c : cases) {
    const QString path = WriteLines(dir.filePath(QString::number(++n)), c.lines);
    TPackFile p;
    // With the loader's settings, an unterminated last line is accepted.
    SetUpForReading(p);
    ASSERT_TRUE(p.OpenRead(path)) << c.what << ": " << p.ErrorCode() << " line " << p.ErrorLine();
    EXPECT_EQ(p.FormatVersion(), c.version) << c.what;
    c.check(p);
    // After the check, no document may remain, and the end of the file must not set an error.
    EXPECT_FALSE(p.ReadDocument()) << c.what;
    EXPECT_FALSE(p.Error()) << c.what << ": " << p.ErrorCode() << " line " << p.ErrorLine();
  }
}

TEST(PackFile, HeaderErrors) {
  QTemporaryDir dir;
  const QStringList good = Header("ИН41");
  struct {
    const char* what;
    QStringList lines;
    bool terminated;
    int error;
    int line;
  } cases[] = {
      {"any order", {good[3], good[1], good[0], good[2]}, true, 0, 0},
      {"blank lines around", {U(""), good[0], U(""), good[1], good[2], good[3]}, true, 0, 0},
      {"no ЗГЛВ", {good[1], good[2], good[3]}, true, kTeHeaderIncomplete, 0},
      {"no РБТД", {good[0], good[2], good[3]}, true, kTeHeaderIncomplete, 0},
      {"no ПАЧК", {good[0], good[1], good[3]}, true, kTeHeaderIncomplete, 0},
      {"no ТИПД", {good[0], good[1], good[2]}, true, kTeNoDocType, 0},
      {"unknown document tag", {good[0], good[1], good[2], U("\"ТИПД\",\"ХХХХ\",1")}, true, kTeNoDocType, 4},
      {"version 5.00", Header("ИН41", "05.00"), true, kTeFormat, 1},
      {"version 2.60", Header("ИН41", "02.60"), true, kTeFormat, 1},
      {"version 3.50", Header("ИН41", "03.50"), true, kTeFormat, 1},
      {"version not a number", Header("ИН41", "ЧЕТЫРЕ"), true, kTeHeaderRead, 1},
      {"count out of range", {good[0], good[1], good[2], U("\"ТИПД\",\"ИН41\",300")}, true, kTeHeaderRead, 4},
      {"header without line end", good, false, kTeHeaderRead, 4},
      {"empty file", {}, true, kTeHeaderIncomplete, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    const QString path = WriteLines(dir.filePath(QString::number(++n)), c.lines, c.terminated);
    TPackFile p;
    p.SetOemConversion(true);
    // OpenRead succeeds exactly when no error is expected, and ErrorLine is 0 on success.
    EXPECT_EQ(p.OpenRead(path), c.error == 0) << c.what;
    EXPECT_EQ(p.ErrorCode(), c.error) << c.what;
    EXPECT_EQ(p.ErrorLine(), c.line) << c.what;
  }
  // A file that does not exist gives kTeOpenRead.
  TPackFile p;
  EXPECT_FALSE(p.OpenRead(dir.filePath("missing")));
  EXPECT_EQ(p.ErrorCode(), kTeOpenRead);
}

TEST(PackFile, DocumentStructureOnReading) {
  QTemporaryDir dir;
  const QString in20 = U("\"ИН20\",1,\"ИСХД\",\"12345678901\"");
  const QString konv = U("\"КОНВ\",1,\"ИСХД\",\"12345678901\"");
  struct {
    const char* what;
    const char* docTag;
    QStringList body;
    int docs;        // documents read before the end or the error
    int error;
    int errorLine;
  } cases[] = {
      {"nested lines in any order", "ИН20",
       {in20, U("\"СТАЖ\",1"), U("\"НЧСЛ\",1"), U("\"ЛГОТ\",1"), U("\"НЧСЛ\",2"), in20}, 2, 0, 0},
      {"ЛГОТ before any СТАЖ", "ИН20", {in20, U("\"НЧСЛ\",1"), U("\"ЛГОТ\",1")}, 0, kTeSequence, 7},
      {"ПЛГТ when the last ДЕЯТ has no ПСТЖ", "КОНВ",
       {konv, U("\"ДЕЯТ\",1"), U("\"ПСТЖ\",1"), U("\"ДЕЯТ\",2"), U("\"ПЛГТ\",1")}, 0, kTeSequence, 9},
      {"ПСТЖ without ДЕЯТ", "КОНВ", {konv, U("\"ПСТЖ\",1")}, 0, kTeSequence, 6},
      {"unknown tag between documents", "ИН20", {in20, U("\"ХХХХ\",1")}, 1, kTeUnknownRecord, 6},
      {"a tag of the wrong document ends it", "ИН20", {in20, U("\"ДЕЯТ\",1")}, 1, kTeUnknownRecord, 6},
      {"a kind without text layout", "СВОД", {U("\"СВОД\",1")}, 0, kTeUnknownRecord, 5},
      {"a header tag among documents", "ИН20", {in20, U("\"ЗГЛВ\",\"04.00\"")}, 1, kTeUnknownRecord, 6},
      {"blank and empty-tag lines between documents", "ИН20",
       {in20, U(""), U("\"\",1,2"), U(",5"), in20}, 2, 0, 0},
      {"last line without line end", "ИН20", {in20, U("\"СТАЖ\",1")}, 1, 0, 0},
      {"a field that fails to convert", "ИН20", {U("\"ИН20\",1,\"ИСХД\",\"НЕТ\""), in20}, 2, 0, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    QStringList lines = Header(c.docTag);
    lines += c.body;
    // Only the case whose description starts with "last line" is written without a final CR LF.
    const bool lastOpen = QString::fromUtf8(c.what).startsWith(QLatin1String("last line"));
    const QString path = WriteLines(dir.filePath(QString::number(++n)), lines, !lastOpen);
    TPackFile p;
    SetUpForReading(p);
    ASSERT_TRUE(p.OpenRead(path)) << c.what << " " << p.ErrorCode();
    int docs = 0;
    while (p.ReadDocument()) ++docs;
    // A field that fails to convert does not stop reading. Its error is cleared by the next
    // ReadDocument, so it is gone once the loop ends.
    EXPECT_EQ(docs, c.docs) << c.what;
    EXPECT_EQ(p.ErrorCode(), c.error) << c.what;
    EXPECT_EQ(p.ErrorLine(), c.errorLine) << c.what;
  }

  {  // The nested lines come back grouped, ЛГОТ under the last СТАЖ.
    // The lines come as СТАЖ, НЧСЛ, ЛГОТ, НЧСЛ, yet the children come back as NCHSL, NCHSL, STAZH.
    // The LGOT attaches to the last STAZH even with an НЧСЛ line in between.
    QStringList lines = Header("ИН20");
    lines += cases[0].body;
    TPackFile p;
    SetUpForReading(p);
    ASSERT_TRUE(p.OpenRead(WriteLines(dir.filePath("grouped"), lines)));
    ASSERT_TRUE(p.ReadDocument());
    const auto& kids = p.Document().children;
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_EQ(kids[0].record.Type(), int(RecType::NCHSL));
    EXPECT_EQ(kids[1].record.Type(), int(RecType::NCHSL));
    // The second НЧСЛ line's value 2 lands in Month.
    EXPECT_EQ(kids[1].record.Int(Nchsl::Month), 2);
    EXPECT_EQ(kids[2].record.Type(), int(RecType::STAZH));
    // RecordCount counts LGOT across the whole tree, not only among the top-level children.
    EXPECT_EQ(kids[2].CountOf(RecType::LGOT), 1);
    EXPECT_EQ(p.RecordCount(RecType::LGOT), 1);
  }
  {  // A field error is reported with its line, and the next document is clean.
    QStringList lines = Header("ИН20");
    lines += cases[10].body;
    TPackFile p;
    SetUpForReading(p);
    ASSERT_TRUE(p.OpenRead(WriteLines(dir.filePath("fielderror"), lines)));
    ASSERT_TRUE(p.ReadDocument());
    EXPECT_EQ(p.ErrorCode(), kTeInsNum);
    EXPECT_EQ(p.ErrorLine(), 5);
    TRecord r;
    ASSERT_TRUE(p.GetRecord(RecType::IN20, r));
    EXPECT_EQ(r.Str(In20::FormType), U("ИСХД"));
    ASSERT_TRUE(p.ReadDocument());
    EXPECT_FALSE(p.Error());
  }
  {  // Without acceptance of an unterminated last line it is error 16.
    QStringList lines = Header("ИН20");
    lines += cases[9].body;
    TPackFile p;
    p.SetOemConversion(true);
    ASSERT_TRUE(p.OpenRead(WriteLines(dir.filePath("open"), lines, false)));
    EXPECT_FALSE(p.ReadDocument());
    EXPECT_EQ(p.ErrorCode(), kTeNoLineEnd);
    EXPECT_EQ(p.ErrorLine(), 6);
  }
}
