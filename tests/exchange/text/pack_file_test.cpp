// Writing and reading pack files of the text exchange format.
#include "exchange/text/pack_file_fixture.h"

using namespace PackFileFixture;

// ---------------------------------------------------------------------------

TEST(PackFile, WritesAndReadsEveryDocumentKind) {
  // Each kind runs the full cycle: two documents are written with the headers and read back into a
  // tree, and the headers, type, count and numbering are compared.
  const int kinds[] = {RecType::ANKT, RecType::OBMN, RecType::DUBL, RecType::VPSK, RecType::SMRT,
                       RecType::IN20, RecType::IN30, RecType::IN41, RecType::IN42, RecType::VUPL,
                       RecType::KONV, RecType::SPVP, RecType::DSV1};
  QTemporaryDir dir;
  for (int kind : kinds) {
    const std::string tag = RecordCatalogue::Tag(kind).toStdString();
    std::vector<TRecordNode> docs = {Document(kind, 1), Document(kind, 2)};
    QString finalName;
    {
      // The writer lives in its own scope, so it is destroyed before the checks on the folder
      // below; no work file may be left after a successful CloseWrite.
      TPackFile p;
      SetUpForWriting(p);
      // Only the folder of this path is used. The final name comes from the header records, and
      // its extension comes from the pack number put here (100 + kind), as the name check below
      // shows.
      ASSERT_TRUE(OpenWithHeaders(p, dir.filePath("ignored"), 100 + kind));
      for (const auto& d : docs) {
        Put(p, d);
        ASSERT_TRUE(p.WriteDocument()) << tag << " " << p.ErrorCode();
      }
      ASSERT_TRUE(p.CloseWrite()) << tag << " " << p.ErrorCode();
      finalName = p.FinalFileName();
    }
    EXPECT_EQ(QFileInfo(finalName).fileName(), QStringLiteral("00012300.%1").arg(100 + kind)) << tag;
    EXPECT_TRUE(QFileInfo::exists(finalName)) << tag;
    // Work files carry '$' in their names (see FailedCloseLeavesNoPackBehind), so none may remain
    // once the pack has been closed.
    EXPECT_TRUE(FilesIn(dir.path()).filter(QStringLiteral("$")).isEmpty()) << tag;

    TPackFile r;
    SetUpForReading(r);
    ASSERT_TRUE(r.OpenRead(finalName)) << tag << " " << r.ErrorCode() << " line " << r.ErrorLine();
    // The header line carries "04.00" (see the next test), and it is read back as 400.
    EXPECT_EQ(r.FormatVersion(), 400);
    EXPECT_EQ(r.DocumentType(), kind);
    // Taken from the pack record and equal to the two documents written, because the writer counts
    // by default.
    EXPECT_EQ(r.DocumentCount(), 2);
    TRecord h;
    ASSERT_TRUE(r.GetRecord(RecType::RBTD, h));
    EXPECT_EQ(h.Str(Rbtd::Sender), U("РБТД"));
    EXPECT_EQ(h.Str(Rbtd::FullName), U("ООО 'РОМАШКА'"));
    EXPECT_EQ(h.Str(Rbtd::Kpp), QStringLiteral("0"));
    ASSERT_TRUE(r.GetRecord(RecType::PACHK, h));
    // The pack record read back compares equal to the one built for writing with the same pack
    // number.
    EXPECT_EQ(h, MakePachk(100 + kind));
    ASSERT_TRUE(r.GetRecord(RecType::ZGLV, h));
    EXPECT_EQ(h, MakeZglv());
    for (size_t i = 0; i < docs.size(); ++i) {
      ASSERT_TRUE(r.ReadDocument()) << tag << " " << r.ErrorCode() << " line " << r.ErrorLine();
      EXPECT_FALSE(r.Error()) << tag << " " << r.ErrorCode() << " line " << r.ErrorLine();
      EXPECT_EQ(r.CurrentDocumentType(), kind);
      // Documents are renumbered 1, 2, … on writing, so each is expected with its 1-based position
      // rather than the number it was put with.
      ExpectSameTree(r.Document(), Expected(docs[i], int(i) + 1), tag + "#" + std::to_string(i));
    }
    // Running past the last document returns false and does not set Error; end of file is not a
    // failure.
    EXPECT_FALSE(r.ReadDocument());
    EXPECT_FALSE(r.Error()) << r.ErrorCode();
    EXPECT_TRUE(r.Close());
  }
}

// The exact text of a small pack is pinned here: field order, quoting, upper-casing, formatting of
// numbers and dates, and "\r\n" line ends.
TEST(PackFile, WritesTheLinesOfTheExchangeFormat) {
  QTemporaryDir dir;
  TPackFile p;
  SetUpForWriting(p);
  ASSERT_TRUE(p.OpenWrite(dir.filePath("x")));
  // The output order of the headers is fixed (ZGLV, RBTD, PACHK), whatever order they are put in;
  // DocumentNumbersAreBytes puts them in another order.
  ASSERT_TRUE(p.PutRecord(RecType::ZGLV, MakeZglv()));
  ASSERT_TRUE(p.PutRecord(RecType::RBTD, MakeRbtd()));
  TRecord pachk = MakePachk(1);
  ASSERT_TRUE(p.PutRecord(RecType::PACHK, pachk));
  pachk.SetInt(Pachk::Number, 7);  // the last one put is written
  // Putting a header again replaces it, so 7 reaches both the ПАЧК line and the file extension
  // "007".
  ASSERT_TRUE(p.PutRecord(RecType::PACHK, pachk));

  TRecord in41(RecType::IN41);
  // Eleven digits are written grouped as "123-456-789 01".
  in41.SetStr(In41::InsNum, QStringLiteral("12345678901"));
  // Surrounding spaces are trimmed and letters upper-cased on writing: " Иванов " becomes
  // "ИВАНОВ".
  in41.SetStr(In41::Surname, U(" Иванов "));
  in41.SetStr(In41::FirstName, U("Пётр"));
  in41.SetStr(In41::Patronymic, U("Ильич"));
  in41.SetInt(In41::Year, 2004);
  TAddressBlock a;
  a.index = 123456;
  a.region = U("Московская");
  a.regionType = U("обл");
  a.city = U("Химки");
  a.cityType = U("г");
  a.street = U("Ленина");
  a.streetType = U("ул");
  a.house = QStringLiteral("5");
  // A building of "0" comes out as an empty part between "5" and "12" of the address field.
  a.building = QStringLiteral("0");
  a.flat = QStringLiteral("12");
  // The whole address is written as one quoted field whose parts are joined by commas, with each
  // name followed by its type after a space, e.g. "МОСКОВСКАЯ ОБЛ".
  in41.SetAddress(In41::Address, a);
  // Reals are written with two decimals: 1000 becomes 1000.00, and 1.5 below becomes 1.50.
  in41.SetReal(In41::SumInsurance, 1000);
  in41.SetReal(In41::SumFunded, 300);
  in41.SetInt(In41::DisMonths, 1);
  in41.SetInt(In41::DisDays, 5);
  // Dates are put as yyyymmdd integers and written as dd/mm/yyyy: 20050115 becomes "15/01/2005".
  in41.SetDate(In41::FillDate, 20050115);
  ASSERT_TRUE(p.PutRecord(RecType::IN41, in41));
  TRecord stazh(RecType::STAZH);
  stazh.SetInt(Stazh::Number, 1);
  stazh.SetDate(Stazh::Begin, 20040101);
  stazh.SetDate(Stazh::End, 20041231);
  stazh.SetStr(Stazh::SpecCond, QStringLiteral("27-1"));
  // Lower-case letters inside codes are upper-cased too: "а" and "б" come out as "А" and "Б".
  stazh.SetStr(Stazh::PosCode, U("2010100а-1754б"));
  stazh.SetStr(Stazh::TerrCond, U("РКС"));
  stazh.SetReal(Stazh::TerrCoef, 1.5);
  ASSERT_TRUE(p.PutRecord(RecType::STAZH, stazh));
  TRecord lgot(RecType::LGOT);
  lgot.SetStr(Lgot::SpecCond, QStringLiteral("27-2"));
  ASSERT_TRUE(p.PutRecord(RecType::LGOT, lgot));
  // A ТИПД line naming the document type and a count of 1 is written before the document's own
  // lines.
  ASSERT_TRUE(p.WriteDocument());
  ASSERT_TRUE(p.CloseWrite()) << p.ErrorCode();

  EXPECT_EQ(p.FinalFileName(), dir.filePath("00012300.007"));
  // The expected text is compared after decoding with ReadOem; the check that follows looks at the
  // raw bytes.
  const QString expected = U(
      "\"ЗГЛВ\",\"04.00\",\"KVARIS КРИВОЗЕР\",\"1.0.3\"\r\n"
      "\"РБТД\",\"РБТД\",\"076-012-000123\",7701234567,0,\"ООО 'РОМАШКА'\"\r\n"
      "\"ПАЧК\",7,\"ОПИСЬ\",\"ОП61\",\"15/01/2005\",1,2004,\"НР\",\"\",\"\",\"ИСХД\",\"\",0,2004,0.00,0.00,"
      "1500.50,300.00,0.00,0,0\r\n"
      "\"ТИПД\",\"ИН41\",1\r\n"
      "\"ИН41\",1,\"123-456-789 01\",\"ИВАНОВ\",\"ПЁТР\",\"ИЛЬИЧ\",2004,"
      "\",123456,МОСКОВСКАЯ ОБЛ,,ХИМКИ Г,,ЛЕНИНА УЛ,5,,12\",1000.00,300.00,0.00,1,5,0,0,\"15/01/2005\",1\r\n"
      "\"СТАЖ\",1,\"01/01/2004\",\"31/12/2004\",\"27-1\",\"2010100А-1754Б\",\"\",0,0,\"\",\"\",0,0,0.00,"
      "\"РКС\",1.50,1\r\n"
      "\"ЛГОТ\",1,\"27-2\",\"\",\"\",0,0,\"\",\"\",0,0,0.00,\"\",0.00\r\n");
  EXPECT_EQ(ReadOem(p.FinalFileName()), expected);
  // The tags are the cp866 bytes of the letters, never converted.
  QFile f(p.FinalFileName());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().startsWith("\"\x87\x83\x8b\x82\",\"04.00\""));
}

// Numbering on writing and counting on reading are switched separately. The file is written with
// both off, then read once without counting and once with it.
TEST(PackFile, NumbersOnWritingAndCountsOnReading) {
  QTemporaryDir dir;
  // Written without numbering: the numbers and counts stay as put.
  TRecordNode doc = Document(RecType::KONV, 3);
  QString name;
  {
    TPackFile p;
    SetUpForWriting(p);
    p.SetNumbering(false);
    ASSERT_TRUE(OpenWithHeaders(p, dir.filePath("x"), 1));
    for (int i = 0; i < 2; ++i) {
      Put(p, doc);
      ASSERT_TRUE(p.WriteDocument());
    }
    ASSERT_TRUE(p.CloseWrite());
    name = p.FinalFileName();
  }
  // Two fresh readers on the same file, so the effect of SetCounting alone is compared.
  for (bool counting : {false, true}) {
    TPackFile r;
    SetUpForReading(r);
    r.SetCounting(counting);
    ASSERT_TRUE(r.OpenRead(name));
    // Two documents are written, and the count in the pack record is found without counting as
    // well.
    EXPECT_EQ(r.DocumentCount(), 2);
    for (int i = 1; i <= 2; ++i) {
      ASSERT_TRUE(r.ReadDocument());
      const TRecordNode& got = r.Document();
      // Children returns pointers into the tree in order, filtered by record type.
      const auto deyat = got.Children(RecType::DEYAT);
      ASSERT_EQ(deyat.size(), 2u);
      const auto pstzh = deyat[0]->Children(RecType::PSTZH);
      ASSERT_EQ(pstzh.size(), 2u);
      const auto plgt = pstzh[0]->Children(RecType::PLGT);
      ASSERT_EQ(plgt.size(), 1u);
      if (counting) {
        // With counting, the number is the document's position and each count is recomputed from
        // the children read: the second ДЕЯТ has no ПСТЖ, so its count is 0.
        EXPECT_EQ(got.record.Int(Konv::Number), i);
        EXPECT_EQ(got.record.Int(Konv::DeyatCount), 2);
        EXPECT_EQ(got.record.Int(Konv::OsobCount), 2);
        EXPECT_EQ(deyat[0]->record.Int(Deyat::PstzhCount), 2);
        EXPECT_EQ(deyat[1]->record.Int(Deyat::PstzhCount), 0);
        EXPECT_EQ(pstzh[1]->record.Int(Pstzh::Number), 2);
        EXPECT_EQ(pstzh[0]->record.Int(Pstzh::PlgtCount), 1);
        EXPECT_EQ(plgt[0]->record.Int(Plgt::Number), 1);
      } else {
        // Without counting, numbers and counts are read exactly as they were put.
        EXPECT_EQ(got.record.Int(Konv::Number), doc.record.Int(Konv::Number));
        EXPECT_EQ(got.record.Int(Konv::DeyatCount), doc.record.Int(Konv::DeyatCount));
        EXPECT_EQ(pstzh[1]->record.Int(Pstzh::Number), doc.children[0].children[1].record.Int(Pstzh::Number));
        EXPECT_EQ(plgt[0]->record.Int(Plgt::Number), doc.children[0].children[0].children[0].record.Int(Plgt::Number));
      }
    }
    EXPECT_FALSE(r.ReadDocument());
    // The per-type counter reaches 2 whether counting is on or off.
    EXPECT_EQ(r.Counter(RecType::KONV), 2);
  }
}

// Document numbers and the document count are byte fields that wrap at 256.
TEST(PackFile, DocumentNumbersAreBytes) {
  QTemporaryDir dir;
  TPackFile p;
  SetUpForWriting(p);
  ASSERT_TRUE(p.OpenWrite(dir.filePath("x")));
  ASSERT_TRUE(p.PutRecord(RecType::RBTD, MakeRbtd()));
  ASSERT_TRUE(p.PutRecord(RecType::PACHK, MakePachk(2)));
  ASSERT_TRUE(p.PutRecord(RecType::ZGLV, MakeZglv()));
  // Filled's second argument gives varied content; the number written is set by the writer's
  // numbering, not by it.
  for (int i = 0; i < 257; ++i) {
    ASSERT_TRUE(p.PutRecord(RecType::DSV1, Filled(RecType::DSV1, i)));
    ASSERT_TRUE(p.WriteDocument());
  }
  ASSERT_TRUE(p.CloseWrite());
  TPackFile r;
  SetUpForReading(r);
  ASSERT_TRUE(r.OpenRead(p.FinalFileName()));
  // 257 documents give 257 % 256 = 1.
  EXPECT_EQ(r.DocumentCount(), 1);  // 257 in a byte
  TRecord d;
  for (int i = 1; i <= 257; ++i) {
    ASSERT_TRUE(r.ReadDocument());
    ASSERT_TRUE(r.GetRecord(RecType::DSV1, d));
    // Document 256 reads back as 0 and document 257 as 1.
    EXPECT_EQ(d.Int(Dsv1::Number), i % 256) << i;
  }
}

TEST(PackFile, ValuesThatNeedCare) {
  QTemporaryDir dir;
  TPackFile p;
  SetUpForWriting(p);
  ASSERT_TRUE(OpenWithHeaders(p, dir.filePath("x"), 3));
  TRecord a(RecType::ANKT);
  // Double quotes inside a quoted field become single quotes, while apostrophes and commas stay,
  // as the line check below shows.
  a.SetStr(Ankt::Surname, U("Д'Артаньян \"Гасконец\", мл."));
  a.SetStr(Ankt::DocNumber, QStringLiteral("12,\"34\""));  // a bare code cannot hold these
  // A zero date and kEmptyDate both read back as kEmptyDate.
  a.SetDate(Ankt::BirthDate, 0);
  a.SetDate(Ankt::DocDate, TTextRecordFile::kEmptyDate);
  a.SetStr(Ankt::Phone, QString(60, QLatin1Char('9')));  // cut to 40
  ASSERT_TRUE(p.PutRecord(RecType::ANKT, a));
  ASSERT_TRUE(p.WriteDocument());
  ASSERT_TRUE(p.CloseWrite());

  // lines[0..3] are ЗГЛВ, РБТД, ПАЧК and ТИПД, so the АНКТ line is lines[4].
  const QStringList lines = ReadOem(p.FinalFileName()).split(QStringLiteral("\r\n"));
  ASSERT_GE(lines.size(), 5);
  EXPECT_TRUE(lines[4].startsWith(U("\"АНКТ\",1,\"\",\"Д'АРТАНЬЯН 'ГАСКОНЕЦ', МЛ.\",\"\",\"\","))) << lines[4].toStdString();
  // The code is written as 1234: the comma and quotes are dropped.
  EXPECT_TRUE(lines[4].contains(U(",1234,\"\",\""))) << lines[4].toStdString();

  TPackFile r;
  SetUpForReading(r);
  ASSERT_TRUE(r.OpenRead(p.FinalFileName()));
  ASSERT_TRUE(r.ReadDocument());
  TRecord got;
  ASSERT_TRUE(r.GetRecord(RecType::ANKT, got));
  EXPECT_EQ(got.Str(Ankt::Surname), U("Д'АРТАНЬЯН 'ГАСКОНЕЦ', МЛ."));
  EXPECT_EQ(got.Str(Ankt::DocNumber), QStringLiteral("1234"));
  EXPECT_EQ(got.Date(Ankt::BirthDate), TTextRecordFile::kEmptyDate);
  EXPECT_EQ(got.Date(Ankt::DocDate), TTextRecordFile::kEmptyDate);
  EXPECT_EQ(got.Str(Ankt::Phone), QString(40, QLatin1Char('9')));
}

TEST(PackFile, FailedCloseLeavesNoPackBehind) {
  // Each case names the headers and document to put, a registration number for РБТД, and the error
  // code CloseWrite must leave.
  struct {
    const char* what;
    bool zglv, rbtd, pachk, document;
    const char* regNum;
    int error;
  } cases[] = {
      {"no document", true, true, true, false, "076-012-000123", kTeWrite},
      {"no organisation", true, false, true, true, "076-012-000123", kTeHeaderNotFilled},
      {"no pack record", true, true, false, true, "076-012-000123", kTeHeaderNotFilled},
      {"no file header", false, true, true, true, "076-012-000123", kTeHeaderNotFilled},
      {"registration number with a folder in it", true, true, true, true, "12/../x", kTeOpenWrite},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    // A pack of the same name from before must survive a failed close.
    WriteLines(dir.filePath("00012300.005"), {QStringLiteral("OLD")});
    TPackFile p;
    SetUpForWriting(p);
    ASSERT_TRUE(p.OpenWrite(dir.filePath("x")));
    const QStringList during = FilesIn(dir.path());
    // While writing, the folder holds the old pack and one work file, and the work file is
    // expected to come first in the listing.
    ASSERT_EQ(during.size(), 2) << c.what;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\$\\d{7}\\.\\$\\$\\$$")).match(during[0]).hasMatch())
        << during[0].toStdString();
    if (c.zglv) {
      ASSERT_TRUE(p.PutRecord(RecType::ZGLV, MakeZglv()));
    }
    if (c.rbtd) {
      ASSERT_TRUE(p.PutRecord(RecType::RBTD, MakeRbtd(QString::fromUtf8(c.regNum))));
    }
    if (c.pachk) {
      ASSERT_TRUE(p.PutRecord(RecType::PACHK, MakePachk(5)));
    }
    if (c.document) {
      ASSERT_TRUE(p.PutRecord(RecType::DSV1, Filled(RecType::DSV1, 1)));
      ASSERT_TRUE(p.WriteDocument());
    }
    // In each case the close fails, the work file is removed and the old pack keeps its content.
    EXPECT_FALSE(p.CloseWrite()) << c.what;
    EXPECT_EQ(p.ErrorCode(), c.error) << c.what;
    EXPECT_EQ(FilesIn(dir.path()), QStringList{QStringLiteral("00012300.005")}) << c.what;
    EXPECT_EQ(ReadOem(dir.filePath("00012300.005")), QStringLiteral("OLD\r\n")) << c.what;
  }

  {  // A successful close replaces an older pack of the same name.
    QTemporaryDir dir;
    WriteLines(dir.filePath("00012300.005"), {QStringLiteral("OLD")});
    TPackFile p;
    // Nothing is set up before opening, so the default settings must be enough to write a pack.
    ASSERT_TRUE(p.OpenWrite(dir.filePath("x")));
    ASSERT_TRUE(p.PutRecord(RecType::ZGLV, MakeZglv()));
    ASSERT_TRUE(p.PutRecord(RecType::RBTD, MakeRbtd()));
    ASSERT_TRUE(p.PutRecord(RecType::PACHK, MakePachk(5)));
    ASSERT_TRUE(p.PutRecord(RecType::DSV1, Filled(RecType::DSV1, 1)));
    ASSERT_TRUE(p.WriteDocument());
    ASSERT_TRUE(p.CloseWrite());
    EXPECT_EQ(FilesIn(dir.path()), QStringList{QStringLiteral("00012300.005")});
    EXPECT_TRUE(ReadOem(dir.filePath("00012300.005")).startsWith(U("\"ЗГЛВ\"")));
  }
  {  // A writer given up without CloseWrite takes its work file with it.
    QTemporaryDir dir;
    {
      TPackFile p;
      ASSERT_TRUE(p.OpenWrite(dir.filePath("x")));
      ASSERT_TRUE(p.PutRecord(RecType::DSV1, Filled(RecType::DSV1, 1)));
      ASSERT_TRUE(p.WriteDocument());
      // Only the work file exists before CloseWrite, because no final name has been made yet.
      EXPECT_EQ(FilesIn(dir.path()).size(), 1);
    }
    // Destroying the writer removes its work file.
    EXPECT_TRUE(FilesIn(dir.path()).isEmpty());
  }
  {  // No work file can be made in a folder that does not exist.
    QTemporaryDir dir;
    TPackFile p;
    // The work file is made in OpenWrite itself, so a missing folder fails there with kTeWorkFile.
    EXPECT_FALSE(p.OpenWrite(dir.filePath("none/x")));
    EXPECT_EQ(p.ErrorCode(), kTeWorkFile);
  }
}

TEST(PackFile, RecordsPutInTheWrongPlace) {
  QTemporaryDir dir;
  TPackFile p;
  // One writer runs through all cases in order. A rejected put must leave the state unchanged, and
  // an accepted one must reset ErrorCode to 0.
  ASSERT_TRUE(p.OpenWrite(dir.filePath("x")));
  struct {
    const char* what;
    int type;
    TRecord record;
    int error;
  } cases[] = {
      {"nested record before any document", RecType::STAZH, TRecord(RecType::STAZH), kTeSequence},
      {"type and buffer differ", RecType::IN41, TRecord(RecType::IN42), kTeUnknownRecord},
      {"ИНДС is never written", RecType::INDS, TRecord(RecType::IN42), kTeUnknownRecord},
      {"DSV-3 has no text layout", RecType::DSV3, TRecord(RecType::DSV3), kTeUnknownRecord},
      {"the document", RecType::IN41, TRecord(RecType::IN41), 0},
      {"ЛГОТ before СТАЖ", RecType::LGOT, TRecord(RecType::LGOT), kTeSequence},
      {"НЧСЛ in SZV-4-1", RecType::NCHSL, TRecord(RecType::NCHSL), kTeSequence},
      {"ПСТЖ in SZV-4-1", RecType::PSTZH, TRecord(RecType::PSTZH), kTeSequence},
      {"СТАЖ", RecType::STAZH, TRecord(RecType::STAZH), 0},
      {"ЛГОТ after СТАЖ", RecType::LGOT, TRecord(RecType::LGOT), 0},
  };
  // Order matters: ЛГОТ is rejected until a СТАЖ has been put under the document, and accepted
  // after it.
  for (const auto& c : cases) {
    EXPECT_EQ(p.PutRecord(c.type, c.record), c.error == 0) << c.what;
    EXPECT_EQ(p.ErrorCode(), c.error) << c.what;
  }
  // The second WriteDocument fails with kTeSequence because no record has been put since the
  // first.
  EXPECT_TRUE(p.WriteDocument());
  EXPECT_FALSE(p.WriteDocument());  // nothing put since
  EXPECT_EQ(p.ErrorCode(), kTeSequence);
  TRecord r;
  // GetRecord returns false on this writer after the document has been written.
  EXPECT_FALSE(p.GetRecord(RecType::IN41, r));
}

TEST(PackFile, LongDocumentsInMixedOrder) {
  // Far more nested lines than a real document holds, each kind mixed with
  // the others: every line still finds its parent and the document comes
  // back in written order. A field of each line says where it belongs.
  constexpr int kPeriods = 60000;
  // Each ДЕЯТ in the КОНВ file is followed by 1000 periods, so 60000 periods make 60 activities.
  constexpr int kPerActivity = 1000;
  QTemporaryDir dir;

  // Both files are written as text and only read, so they test how the reader places lines in the
  // tree.
  QStringList in20 = Header("ИН20");
  in20 << U("\"ИН20\",1,\"ИСХД\",\"12345678901\"");
  // Each СТАЖ is followed by an НЧСЛ and a ЛГОТ. The ЛГОТ belongs to the СТАЖ before it, while the
  // НЧСЛ is a child of the document.
  for (int i = 1; i <= kPeriods; ++i)
    in20 << U("\"СТАЖ\",1,\"01/01/2000\",\"31/12/2000\",\"%1\"").arg(i) << U("\"НЧСЛ\",%1").arg(i % 12 + 1)
         << U("\"ЛГОТ\",1,\"%1\"").arg(i);
  // A second ИН20 ends the first document and starts another one on the file's last line.
  in20 << U("\"ИН20\",2,\"ИСХД\",\"12345678901\"");

  QStringList konv = Header("КОНВ");
  konv << U("\"КОНВ\",1,\"ИСХД\",\"12345678901\"");
  // A ДЕЯТ starts at every 1000th period. ПСТЖ belongs to the current ДЕЯТ and ПЛГТ to the ПСТЖ
  // before it, while ТЕРР, ОСОБ and ВЫСЛ stay at document level.
  for (int i = 0; i < kPeriods; ++i) {
    if (i % kPerActivity == 0) konv << U("\"ДЕЯТ\",1,\"%1\"").arg(i / kPerActivity);
    konv << U("\"ТЕРР\",1") << U("\"ПСТЖ\",1,\"\",\"\",\"%1\"").arg(i) << U("\"ОСОБ\",1")
         << U("\"ПЛГТ\",1,\"%1\"").arg(i) << U("\"ВЫСЛ\",1");
  }

  {
    TPackFile p;
    SetUpForReading(p);
    ASSERT_TRUE(p.OpenRead(WriteLines(dir.filePath("in20"), in20)));
    ASSERT_TRUE(p.ReadDocument()) << p.ErrorCode() << " line " << p.ErrorLine();
    EXPECT_FALSE(p.Error()) << p.ErrorCode();
    const auto& kids = p.Document().children;
    // The children are grouped by kind: all 60000 НЧСЛ first, then all 60000 СТАЖ, each group in
    // file order.
    ASSERT_EQ(kids.size(), size_t(2 * kPeriods));
    for (int i = 0; i < kPeriods; ++i) {
      ASSERT_EQ(kids[size_t(i)].record.Type(), int(RecType::NCHSL)) << i;
      // The НЧСЛ at 0-based index i came from loop value i + 1, so its month is (i + 1) % 12 + 1.
      ASSERT_EQ(kids[size_t(i)].record.Int(Nchsl::Month), (i + 1) % 12 + 1) << i;
      const TRecordNode& stazh = kids[size_t(kPeriods + i)];
      ASSERT_EQ(stazh.record.Type(), int(RecType::STAZH)) << i;
      ASSERT_EQ(stazh.record.Str(Stazh::SpecCond), QString::number(i + 1)) << i;
      ASSERT_EQ(stazh.children.size(), 1u) << i;
      ASSERT_EQ(stazh.children[0].record.Str(Lgot::SpecCond), QString::number(i + 1)) << i;
    }
    ASSERT_TRUE(p.ReadDocument()) << p.ErrorCode();
    // The second document starts on the last line, so its 1-based line equals the number of lines.
    EXPECT_EQ(p.DocumentLine(), in20.size());
    EXPECT_FALSE(p.ReadDocument());
    EXPECT_FALSE(p.Error()) << p.ErrorCode();
  }
  {
    TPackFile p;
    SetUpForReading(p);
    p.SetCounting(true);
    ASSERT_TRUE(p.OpenRead(WriteLines(dir.filePath("konv"), konv)));
    ASSERT_TRUE(p.ReadDocument()) << p.ErrorCode() << " line " << p.ErrorLine();
    EXPECT_FALSE(p.Error()) << p.ErrorCode();
    const TRecordNode& doc = p.Document();
    const auto deyat = doc.Children(RecType::DEYAT);
    // With counting on, the numbers and counts of nested records are rebuilt as in
    // NumbersOnWritingAndCountsOnReading.
    ASSERT_EQ(deyat.size(), size_t(kPeriods / kPerActivity));
    EXPECT_EQ(doc.CountOf(RecType::TERR), kPeriods);
    EXPECT_EQ(doc.CountOf(RecType::OSOB), kPeriods);
    EXPECT_EQ(doc.CountOf(RecType::VYSL), kPeriods);
    // The groups follow each other: activities first, then the totals.
    for (size_t k = 0; k < deyat.size(); ++k) EXPECT_EQ(&doc.children[k], deyat[k]);
    // Right after the activities comes the ТЕРР group, and the ВЫСЛ group ends the document.
    EXPECT_EQ(doc.children[deyat.size()].record.Type(), int(RecType::TERR));
    EXPECT_EQ(doc.children.back().record.Type(), int(RecType::VYSL));
    for (size_t k = 0; k < deyat.size(); ++k) {
      EXPECT_EQ(deyat[k]->record.Str(Deyat::OrgName), QString::number(k));
      const auto pstzh = deyat[k]->Children(RecType::PSTZH);
      ASSERT_EQ(pstzh.size(), size_t(kPerActivity)) << k;
      // The count is a byte field, counted as the document numbers are.
      EXPECT_EQ(deyat[k]->record.Int(Deyat::PstzhCount), kPerActivity % 256) << k;
      EXPECT_EQ(pstzh.back()->record.Int(Pstzh::Number), kPerActivity % 256) << k;
      for (int j = 0; j < kPerActivity; ++j) {
        const QString at = QString::number(int(k) * kPerActivity + j);
        // Each ПСТЖ keeps its file order across activities: activity k, position j holds k * 1000
        // + j, and its single ПЛГТ holds the same value.
        ASSERT_EQ(pstzh[size_t(j)]->record.Str(Pstzh::SpecCond), at);
        ASSERT_EQ(pstzh[size_t(j)]->children.size(), 1u) << at.toStdString();
        ASSERT_EQ(pstzh[size_t(j)]->children[0].record.Str(Plgt::SpecCond), at);
      }
    }
    EXPECT_FALSE(p.ReadDocument());
    EXPECT_FALSE(p.Error()) << p.ErrorCode();
  }
}
