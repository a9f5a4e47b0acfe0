#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "exchange/text/pack_file.h"
#include "platform/text.h"

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

QStringList FilesIn(const QString& dir) {
  return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Hand-written lines stored in code page 866, each ended with CR LF unless
// the last one is to stay open.
QString WriteLines(const QString& path, const QStringList& lines, bool terminateLast = true) {
  QByteArray bytes;
  for (int i = 0; i < lines.size(); ++i) {
    bytes += Text::ToOem(lines[i]);
    if (i + 1 < lines.size() || terminateLast) bytes += "\r\n";
  }
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

QString ReadOem(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return Text::FromOem(f.readAll());
}

// The pack file as the documents set it up for writing, and as the loader
// sets it up for reading.
void SetUpForWriting(TPackFile& p) {
  p.SetOemConversion(true);
  p.SetTrimOnWrite(true);
}
void SetUpForReading(TPackFile& p) {
  p.SetOemConversion(true);
  p.SetAcceptUnterminatedLastLine(true);
}

TRecord MakeZglv() {
  TRecord r(RecType::ZGLV);
  r.SetStr(Zglv::Version, QStringLiteral("04.00"));
  r.SetStr(Zglv::ProgramName, U("KVARIS КРИВОЗЕР"));
  r.SetStr(Zglv::ProgramVersion, QStringLiteral("1.0.3"));
  return r;
}

TRecord MakeRbtd(const QString& regNum = QStringLiteral("076-012-000123")) {
  TRecord r(RecType::RBTD);
  r.SetStr(Rbtd::Sender, U("РБТД"));
  r.SetStr(Rbtd::RegNum, regNum);
  r.SetStr(Rbtd::Inn, QStringLiteral("7701234567"));
  r.SetStr(Rbtd::FullName, U("ООО \"Ромашка\""));
  return r;
}

TRecord MakePachk(int number) {
  TRecord r(RecType::PACHK);
  r.SetInt(Pachk::Number, number);
  r.SetStr(Pachk::DocKindText, U("ОПИСЬ"));
  r.SetStr(Pachk::FormCode, U("ОП61"));
  r.SetDate(Pachk::Date, 20050115);
  r.SetInt(Pachk::One, 1);
  r.SetInt(Pachk::CalcYear, 2004);
  r.SetStr(Pachk::Category, U("НР"));
  r.SetStr(Pachk::InfoType, U("ИСХД"));
  r.SetInt(Pachk::Year, 2004);
  r.SetReal(Pachk::SumInsurance, 1500.5);
  r.SetReal(Pachk::SumFunded, 300);
  return r;
}

// Opens p for writing at path and puts the pack's header records.
::testing::AssertionResult OpenWithHeaders(TPackFile& p, const QString& path, int packNumber) {
  if (!p.OpenWrite(path)) return ::testing::AssertionFailure() << "OpenWrite: error " << p.ErrorCode();
  const std::pair<int, TRecord> headers[] = {
      {RecType::ZGLV, MakeZglv()}, {RecType::RBTD, MakeRbtd()}, {RecType::PACHK, MakePachk(packNumber)}};
  for (const auto& [type, record] : headers)
    if (!p.PutRecord(type, record))
      return ::testing::AssertionFailure() << "PutRecord " << RecordCatalogue::Tag(type).toStdString() << ": error "
                                           << p.ErrorCode();
  return ::testing::AssertionSuccess();
}

TAddressBlock Address(int seed) {
  TAddressBlock a;
  a.country = seed % 2 ? 398 : 0;
  a.index = 101000 + seed;
  a.region = U("МОСКОВСКАЯ");
  a.regionType = U("ОБЛ");
  a.city = U("ХИМКИ");
  a.cityType = U("Г");
  a.street = U("ЛЕНИНА");
  a.streetType = U("УЛ");
  a.house = QString::number(seed);
  a.building = QStringLiteral("2");
  a.flat = QStringLiteral("12");
  return a;
}

// Every field filled with a value of its kind that differs by field and by
// seed. Strings carry a comma, which the quotes must protect.
TRecord Filled(int type, int seed) {
  TRecord r(type);
  const auto fields = RecordCatalogue::Fields(type);
  for (int f = 0; f < int(fields.size()); ++f) {
    switch (fields[f].kind) {
      case TFieldKind::Str: r.SetStr(f, U("Т%1,%2").arg(seed).arg(f)); break;
      case TFieldKind::Code: r.SetStr(f, QString::number(100 + seed * 50 + f)); break;
      case TFieldKind::InsNum: r.SetStr(f, QString::number(10000000000LL + seed * 100 + f)); break;
      case TFieldKind::Int: r.SetInt(f, 100000 + seed * 1000 + f); break;
      case TFieldKind::Word: r.SetInt(f, 2000 + seed * 10 + f); break;
      case TFieldKind::Byte: r.SetInt(f, (seed * 7 + f) % 200 + 1); break;
      case TFieldKind::Real: r.SetReal(f, 100.25 * (f + 1) + seed); break;
      case TFieldKind::Date: r.SetDate(f, 20040101 + (f % 28) + (seed % 9) * 100); break;
      case TFieldKind::Addr: r.SetAddress(f, Address(seed + f)); break;
      case TFieldKind::OwnTag: r.SetStr(f, RecordCatalogue::Tag(type)); break;
      case TFieldKind::Version: r.SetStr(f, QStringLiteral("04.00")); break;
      default: break;
    }
  }
  return r;
}

TRecordNode Node(int type, int seed, std::vector<TRecordNode> children = {}) {
  return TRecordNode{Filled(type, seed), std::move(children)};
}

// A document of each kind with nested records, in written order.
TRecordNode Document(int type, int seed) {
  TRecordNode d = Node(type, seed);
  switch (type) {
    case RecType::IN20:
    case RecType::IN30:
      d.children = {Node(RecType::NCHSL, seed + 1), Node(RecType::NCHSL, seed + 2),
                    Node(RecType::STAZH, seed + 3, {Node(RecType::LGOT, seed + 4), Node(RecType::LGOT, seed + 5)}),
                    Node(RecType::STAZH, seed + 6)};
      break;
    case RecType::IN41:
      d.children = {Node(RecType::STAZH, seed + 1, {Node(RecType::LGOT, seed + 2)}),
                    Node(RecType::STAZH, seed + 3)};
      break;
    case RecType::VUPL:
      d.children = {Node(RecType::ZNCHL, seed + 1), Node(RecType::UPLCH, seed + 2),
                    Node(RecType::UPLCH, seed + 3), Node(RecType::ZKNC, seed + 4)};
      break;
    case RecType::KONV:
      d.children = {
          Node(RecType::DEYAT, seed + 1,
               {Node(RecType::PSTZH, seed + 2, {Node(RecType::PLGT, seed + 3)}), Node(RecType::PSTZH, seed + 4)}),
          Node(RecType::DEYAT, seed + 5),
          Node(RecType::TERR, seed + 6),
          Node(RecType::OSOB, seed + 7),
          Node(RecType::OSOB, seed + 8),
          Node(RecType::VYSL, seed + 9)};
      break;
    default:
      break;
  }
  return d;
}

// Puts a document into the pack, top-level groups last first, so the pack
// has to bring them into written order itself.
void Put(TPackFile& p, const TRecordNode& doc) {
  ASSERT_TRUE(p.PutRecord(doc.record.Type(), doc.record)) << p.ErrorCode();
  std::function<void(const TRecordNode&)> putTree = [&](const TRecordNode& n) {
    ASSERT_TRUE(p.PutRecord(n.record.Type(), n.record)) << p.ErrorCode();
    for (const auto& c : n.children) putTree(c);
  };
  std::vector<int> groups;
  for (const auto& c : doc.children)
    if (groups.empty() || groups.back() != c.record.Type()) groups.push_back(c.record.Type());
  for (auto g = groups.rbegin(); g != groups.rend(); ++g)
    for (const auto& c : doc.children)
      if (c.record.Type() == *g) putTree(c);
}

void SetCount(TRecordNode& n, int field, int childType, bool number) {
  int k = 0;
  for (auto& c : n.children)
    if (c.record.Type() == childType) {
      ++k;
      if (number) c.record.SetInt(0, k);
    }
  n.record.SetInt(field, k);
}

// What reading gives back: numbers and counts set by the writer, addresses
// with their composed text, fields outside the line empty, totals of КОНВ
// without values.
TRecordNode Expected(TRecordNode n, int docNumber) {
  std::function<void(TRecordNode&)> fix = [&](TRecordNode& x) {
    const int type = x.record.Type();
    const auto fields = RecordCatalogue::Fields(type);
    TRecord clean(type);
    for (int f = 0; f < int(fields.size()); ++f) {
      if (f >= RecordCatalogue::LineFieldCount(type)) {
        x.record.SetAddress(f, TAddressBlock());
        x.record.SetStr(f, QString());
        x.record.SetInt(f, 0);
        x.record.SetReal(f, 0);
      } else if (fields[f].kind == TFieldKind::Addr) {
        TAddressBlock a = x.record.Address(f);
        a.text = a.Compose();
        if (a.country == 643) a.country = 0;
        x.record.SetAddress(f, a);
      }
    }
    if (type == RecType::TERR || type == RecType::OSOB || type == RecType::VYSL) x.record = clean;
    switch (type) {
      case RecType::IN20:
        SetCount(x, In20::NchslCount, RecType::NCHSL, false);
        SetCount(x, In20::StazhCount, RecType::STAZH, false);
        break;
      case RecType::IN30:
        SetCount(x, In30::NchslCount, RecType::NCHSL, false);
        SetCount(x, In30::StazhCount, RecType::STAZH, false);
        break;
      case RecType::IN41: SetCount(x, In41::StazhCount, RecType::STAZH, false); break;
      case RecType::STAZH: SetCount(x, Stazh::LgotCount, RecType::LGOT, true); break;
      case RecType::VUPL:
        SetCount(x, Vupl::ZnchlCount, RecType::ZNCHL, false);
        SetCount(x, Vupl::UplchCount, RecType::UPLCH, false);
        SetCount(x, Vupl::ZkncCount, RecType::ZKNC, false);
        break;
      case RecType::KONV:
        SetCount(x, Konv::DeyatCount, RecType::DEYAT, false);
        SetCount(x, Konv::TerrCount, RecType::TERR, false);
        SetCount(x, Konv::OsobCount, RecType::OSOB, false);
        SetCount(x, Konv::VyslCount, RecType::VYSL, false);
        break;
      case RecType::DEYAT: SetCount(x, Deyat::PstzhCount, RecType::PSTZH, false); break;
      case RecType::PSTZH: SetCount(x, Pstzh::PlgtCount, RecType::PLGT, false); break;
      default: break;
    }
    for (auto& c : x.children) fix(c);
  };
  fix(n);
  n.record.SetInt(0, docNumber);
  return n;
}

void ExpectSameTree(const TRecordNode& got, const TRecordNode& want, const std::string& where) {
  ASSERT_EQ(got.record.Type(), want.record.Type()) << where;
  const auto fields = RecordCatalogue::Fields(want.record.Type());
  for (int f = 0; f < int(fields.size()); ++f) {
    const std::string at = where + "/" + RecordCatalogue::Tag(want.record.Type()).toStdString() + "." + fields[f].name;
    EXPECT_EQ(got.record.Str(f), want.record.Str(f)) << at;
    EXPECT_EQ(got.record.Int(f), want.record.Int(f)) << at;
    EXPECT_DOUBLE_EQ(got.record.Real(f), want.record.Real(f)) << at;
    EXPECT_EQ(got.record.Address(f), want.record.Address(f)) << at;
  }
  ASSERT_EQ(got.children.size(), want.children.size()) << where;
  for (size_t i = 0; i < got.children.size(); ++i)
    ExpectSameTree(got.children[i], want.children[i], where + "/" + std::to_string(i));
}

// Four hand-written header lines of format 4.00 for a pack of documents.
QStringList Header(const char* docTag, const char* version = "04.00") {
  return {U("\"ЗГЛВ\",\"%1\",\"KVARIS КРИВОЗЕР\",\"1\"").arg(QLatin1String(version)),
          U("\"РБТД\",\"РБТД\",\"076-012-000123\",7701234567,0,\"ОРГ\""),
          U("\"ПАЧК\",1,\"ОПИСЬ\",\"ОП61\",\"15/01/2005\",1,2004,\"\",\"\",\"\",\"\",\"\",0,2004,0.00,0.00,0.00,"
            "0.00,0.00,0,0"),
          U("\"ТИПД\",\"%1\",1").arg(U(docTag))};
}

}  // namespace

// ---------------------------------------------------------------------------

TEST(PackFile, WritesAndReadsEveryDocumentKind) {
  const int kinds[] = {RecType::ANKT, RecType::OBMN, RecType::DUBL, RecType::VPSK, RecType::SMRT,
                       RecType::IN20, RecType::IN30, RecType::IN41, RecType::IN42, RecType::VUPL,
                       RecType::KONV, RecType::SPVP, RecType::DSV1};
  QTemporaryDir dir;
  for (int kind : kinds) {
    const std::string tag = RecordCatalogue::Tag(kind).toStdString();
    std::vector<TRecordNode> docs = {Document(kind, 1), Document(kind, 2)};
    QString finalName;
    {
      TPackFile p;
      SetUpForWriting(p);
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
    EXPECT_TRUE(FilesIn(dir.path()).filter(QStringLiteral("$")).isEmpty()) << tag;

    TPackFile r;
    SetUpForReading(r);
    ASSERT_TRUE(r.OpenRead(finalName)) << tag << " " << r.ErrorCode() << " line " << r.ErrorLine();
    EXPECT_EQ(r.FormatVersion(), 400);
    EXPECT_EQ(r.DocumentType(), kind);
    EXPECT_EQ(r.DocumentCount(), 2);
    TRecord h;
    ASSERT_TRUE(r.GetRecord(RecType::RBTD, h));
    EXPECT_EQ(h.Str(Rbtd::Sender), U("РБТД"));
    EXPECT_EQ(h.Str(Rbtd::FullName), U("ООО 'РОМАШКА'"));
    EXPECT_EQ(h.Str(Rbtd::Kpp), QStringLiteral("0"));
    ASSERT_TRUE(r.GetRecord(RecType::PACHK, h));
    EXPECT_EQ(h, MakePachk(100 + kind));
    ASSERT_TRUE(r.GetRecord(RecType::ZGLV, h));
    EXPECT_EQ(h, MakeZglv());
    for (size_t i = 0; i < docs.size(); ++i) {
      ASSERT_TRUE(r.ReadDocument()) << tag << " " << r.ErrorCode() << " line " << r.ErrorLine();
      EXPECT_FALSE(r.Error()) << tag << " " << r.ErrorCode() << " line " << r.ErrorLine();
      EXPECT_EQ(r.CurrentDocumentType(), kind);
      ExpectSameTree(r.Document(), Expected(docs[i], int(i) + 1), tag + "#" + std::to_string(i));
    }
    EXPECT_FALSE(r.ReadDocument());
    EXPECT_FALSE(r.Error()) << r.ErrorCode();
    EXPECT_TRUE(r.Close());
  }
}

TEST(PackFile, WritesTheLinesOfTheExchangeFormat) {
  QTemporaryDir dir;
  TPackFile p;
  SetUpForWriting(p);
  ASSERT_TRUE(p.OpenWrite(dir.filePath("x")));
  ASSERT_TRUE(p.PutRecord(RecType::ZGLV, MakeZglv()));
  ASSERT_TRUE(p.PutRecord(RecType::RBTD, MakeRbtd()));
  TRecord pachk = MakePachk(1);
  ASSERT_TRUE(p.PutRecord(RecType::PACHK, pachk));
  pachk.SetInt(Pachk::Number, 7);  // the last one put is written
  ASSERT_TRUE(p.PutRecord(RecType::PACHK, pachk));

  TRecord in41(RecType::IN41);
  in41.SetStr(In41::InsNum, QStringLiteral("12345678901"));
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
  a.building = QStringLiteral("0");
  a.flat = QStringLiteral("12");
  in41.SetAddress(In41::Address, a);
  in41.SetReal(In41::SumInsurance, 1000);
  in41.SetReal(In41::SumFunded, 300);
  in41.SetInt(In41::DisMonths, 1);
  in41.SetInt(In41::DisDays, 5);
  in41.SetDate(In41::FillDate, 20050115);
  ASSERT_TRUE(p.PutRecord(RecType::IN41, in41));
  TRecord stazh(RecType::STAZH);
  stazh.SetInt(Stazh::Number, 1);
  stazh.SetDate(Stazh::Begin, 20040101);
  stazh.SetDate(Stazh::End, 20041231);
  stazh.SetStr(Stazh::SpecCond, QStringLiteral("27-1"));
  stazh.SetStr(Stazh::PosCode, U("2010100а-1754б"));
  stazh.SetStr(Stazh::TerrCond, U("РКС"));
  stazh.SetReal(Stazh::TerrCoef, 1.5);
  ASSERT_TRUE(p.PutRecord(RecType::STAZH, stazh));
  TRecord lgot(RecType::LGOT);
  lgot.SetStr(Lgot::SpecCond, QStringLiteral("27-2"));
  ASSERT_TRUE(p.PutRecord(RecType::LGOT, lgot));
  ASSERT_TRUE(p.WriteDocument());
  ASSERT_TRUE(p.CloseWrite()) << p.ErrorCode();

  EXPECT_EQ(p.FinalFileName(), dir.filePath("00012300.007"));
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
         TRecord r;
         ASSERT_TRUE(p.GetRecord(RecType::RBTD, r));
         EXPECT_EQ(r.Str(Rbtd::FullName), U("ООО РОМАШКА"));
         EXPECT_EQ(r.Str(Rbtd::Inn), QString());
         ASSERT_TRUE(p.GetRecord(RecType::PACHK, r));
         EXPECT_EQ(r.Int(Pachk::Number), 5);
         EXPECT_EQ(r.Date(Pachk::Date), 20020115);
         EXPECT_EQ(r.Int(Pachk::One), 1);
         EXPECT_EQ(p.DocumentCount(), 1);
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
         TRecord r;
         ASSERT_TRUE(p.GetRecord(RecType::RBTD, r));
         EXPECT_EQ(r.Str(Rbtd::Kpp), QStringLiteral("770101001"));
         EXPECT_EQ(r.Str(Rbtd::FullName), U("ОРГ"));
         ASSERT_TRUE(p.GetRecord(RecType::PACHK, r));
         EXPECT_EQ(r.Str(Pachk::DocKindText), U("ИНДИВИДУАЛЬНЫЕ СВЕДЕНИЯ"));
         EXPECT_EQ(r.Date(Pachk::Date), 20030420);
         EXPECT_EQ(p.DocumentType(), int(RecType::IN42));
         EXPECT_EQ(p.DocumentCount(), 2);
         ASSERT_TRUE(p.ReadDocument()) << p.ErrorCode();
         ASSERT_TRUE(p.GetRecord(RecType::IN42, r));
         EXPECT_EQ(r.Int(In42::Number), 1);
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
         TRecord r;
         ASSERT_TRUE(p.ReadDocument()) << p.ErrorCode();
         EXPECT_EQ(p.CurrentDocumentType(), int(RecType::INDS));
         ASSERT_TRUE(p.GetRecord(RecType::IN42, r));
         EXPECT_EQ(r.Str(In42::Surname), U("СИДОРОВ"));
         EXPECT_EQ(p.RecordCount(RecType::STAZH), 0);
         ASSERT_TRUE(p.ReadDocument()) << p.ErrorCode();
         ASSERT_TRUE(p.GetRecord(RecType::INDS, r));
         EXPECT_EQ(r.Str(In42::InsNum), QStringLiteral("98765432109"));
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
         TRecord r;
         ASSERT_TRUE(p.ReadDocument()) << p.ErrorCode();
         ASSERT_TRUE(p.GetRecord(RecType::VPSK, r));
         EXPECT_EQ(r.Str(Vpsk::Text1), U("ТЕКСТ"));
         EXPECT_EQ(r.Date(Vpsk::FillDate), 20030201);
         ASSERT_TRUE(p.ReadDocument()) << p.ErrorCode();
         ASSERT_TRUE(p.GetRecord(RecType::IN41, r));
         EXPECT_EQ(r.Address(In41::Address).text, U(",101000,МОСКОВСКАЯ ОБЛ,,,,,,,"));
         EXPECT_EQ(r.Address(In41::Address).region, QString());
         EXPECT_EQ(r.Address(In41::Address).index, 0);
         EXPECT_DOUBLE_EQ(r.Real(In41::SumFunded), 2.0);
         ASSERT_EQ(p.RecordCount(RecType::STAZH), 1);
         ASSERT_TRUE(p.ReadDocument()) << p.ErrorCode();
         ASSERT_TRUE(p.GetRecord(RecType::VUPL, r));
         EXPECT_EQ(r, TRecord(RecType::VUPL));
         ASSERT_TRUE(p.GetRecord(RecType::ZNCHL, r));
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
         EXPECT_EQ(r.Str(Obmn::OldSurname), U("ПЕТРОВА"));
         EXPECT_EQ(r.Str(Obmn::Surname), U("СИДОРОВА"));
         EXPECT_EQ(r.Str(Obmn::Sex), U("Ж"));
         EXPECT_EQ(r.Str(Obmn::BirthCountry), U("РОССИЯ"));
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
         EXPECT_EQ(r.Address(Smrt::Address).text, U("Г. МОСКВА, УЛ. МИРА, 5"));
         EXPECT_EQ(r.Address(Smrt::Address).street, QString());
         EXPECT_EQ(r.Str(Smrt::Text1), U("ТЕКСТ"));
         EXPECT_EQ(r.Str(Smrt::InsNumText), QStringLiteral("12345678901"));
         EXPECT_EQ(r.Date(Smrt::Date3), 20030305);
         EXPECT_EQ(r.Date(Smrt::Date4), 20030306);
       }},
  };
  int n = 0;
  for (const auto& c : cases) {
    const QString path = WriteLines(dir.filePath(QString::number(++n)), c.lines);
    TPackFile p;
    SetUpForReading(p);
    ASSERT_TRUE(p.OpenRead(path)) << c.what << ": " << p.ErrorCode() << " line " << p.ErrorLine();
    EXPECT_EQ(p.FormatVersion(), c.version) << c.what;
    c.check(p);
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
    EXPECT_EQ(p.OpenRead(path), c.error == 0) << c.what;
    EXPECT_EQ(p.ErrorCode(), c.error) << c.what;
    EXPECT_EQ(p.ErrorLine(), c.line) << c.what;
  }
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
    const bool lastOpen = QString::fromUtf8(c.what).startsWith(QLatin1String("last line"));
    const QString path = WriteLines(dir.filePath(QString::number(++n)), lines, !lastOpen);
    TPackFile p;
    SetUpForReading(p);
    ASSERT_TRUE(p.OpenRead(path)) << c.what << " " << p.ErrorCode();
    int docs = 0;
    while (p.ReadDocument()) ++docs;
    EXPECT_EQ(docs, c.docs) << c.what;
    EXPECT_EQ(p.ErrorCode(), c.error) << c.what;
    EXPECT_EQ(p.ErrorLine(), c.errorLine) << c.what;
  }

  {  // The nested lines come back grouped, ЛГОТ under the last СТАЖ.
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
    EXPECT_EQ(kids[1].record.Int(Nchsl::Month), 2);
    EXPECT_EQ(kids[2].record.Type(), int(RecType::STAZH));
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
  for (bool counting : {false, true}) {
    TPackFile r;
    SetUpForReading(r);
    r.SetCounting(counting);
    ASSERT_TRUE(r.OpenRead(name));
    EXPECT_EQ(r.DocumentCount(), 2);
    for (int i = 1; i <= 2; ++i) {
      ASSERT_TRUE(r.ReadDocument());
      const TRecordNode& got = r.Document();
      const auto deyat = got.Children(RecType::DEYAT);
      ASSERT_EQ(deyat.size(), 2u);
      const auto pstzh = deyat[0]->Children(RecType::PSTZH);
      ASSERT_EQ(pstzh.size(), 2u);
      const auto plgt = pstzh[0]->Children(RecType::PLGT);
      ASSERT_EQ(plgt.size(), 1u);
      if (counting) {
        EXPECT_EQ(got.record.Int(Konv::Number), i);
        EXPECT_EQ(got.record.Int(Konv::DeyatCount), 2);
        EXPECT_EQ(got.record.Int(Konv::OsobCount), 2);
        EXPECT_EQ(deyat[0]->record.Int(Deyat::PstzhCount), 2);
        EXPECT_EQ(deyat[1]->record.Int(Deyat::PstzhCount), 0);
        EXPECT_EQ(pstzh[1]->record.Int(Pstzh::Number), 2);
        EXPECT_EQ(pstzh[0]->record.Int(Pstzh::PlgtCount), 1);
        EXPECT_EQ(plgt[0]->record.Int(Plgt::Number), 1);
      } else {
        EXPECT_EQ(got.record.Int(Konv::Number), doc.record.Int(Konv::Number));
        EXPECT_EQ(got.record.Int(Konv::DeyatCount), doc.record.Int(Konv::DeyatCount));
        EXPECT_EQ(pstzh[1]->record.Int(Pstzh::Number), doc.children[0].children[1].record.Int(Pstzh::Number));
        EXPECT_EQ(plgt[0]->record.Int(Plgt::Number), doc.children[0].children[0].children[0].record.Int(Plgt::Number));
      }
    }
    EXPECT_FALSE(r.ReadDocument());
    EXPECT_EQ(r.Counter(RecType::KONV), 2);
  }
}

TEST(PackFile, DocumentNumbersAreBytes) {
  QTemporaryDir dir;
  TPackFile p;
  SetUpForWriting(p);
  ASSERT_TRUE(p.OpenWrite(dir.filePath("x")));
  ASSERT_TRUE(p.PutRecord(RecType::RBTD, MakeRbtd()));
  ASSERT_TRUE(p.PutRecord(RecType::PACHK, MakePachk(2)));
  ASSERT_TRUE(p.PutRecord(RecType::ZGLV, MakeZglv()));
  for (int i = 0; i < 257; ++i) {
    ASSERT_TRUE(p.PutRecord(RecType::DSV1, Filled(RecType::DSV1, i)));
    ASSERT_TRUE(p.WriteDocument());
  }
  ASSERT_TRUE(p.CloseWrite());
  TPackFile r;
  SetUpForReading(r);
  ASSERT_TRUE(r.OpenRead(p.FinalFileName()));
  EXPECT_EQ(r.DocumentCount(), 1);  // 257 in a byte
  TRecord d;
  for (int i = 1; i <= 257; ++i) {
    ASSERT_TRUE(r.ReadDocument());
    ASSERT_TRUE(r.GetRecord(RecType::DSV1, d));
    EXPECT_EQ(d.Int(Dsv1::Number), i % 256) << i;
  }
}

TEST(PackFile, ValuesThatNeedCare) {
  QTemporaryDir dir;
  TPackFile p;
  SetUpForWriting(p);
  ASSERT_TRUE(OpenWithHeaders(p, dir.filePath("x"), 3));
  TRecord a(RecType::ANKT);
  a.SetStr(Ankt::Surname, U("Д'Артаньян \"Гасконец\", мл."));
  a.SetStr(Ankt::DocNumber, QStringLiteral("12,\"34\""));  // a bare code cannot hold these
  a.SetDate(Ankt::BirthDate, 0);
  a.SetDate(Ankt::DocDate, TTextRecordFile::kEmptyDate);
  a.SetStr(Ankt::Phone, QString(60, QLatin1Char('9')));  // cut to 40
  ASSERT_TRUE(p.PutRecord(RecType::ANKT, a));
  ASSERT_TRUE(p.WriteDocument());
  ASSERT_TRUE(p.CloseWrite());

  const QStringList lines = ReadOem(p.FinalFileName()).split(QStringLiteral("\r\n"));
  ASSERT_GE(lines.size(), 5);
  EXPECT_TRUE(lines[4].startsWith(U("\"АНКТ\",1,\"\",\"Д'АРТАНЬЯН 'ГАСКОНЕЦ', МЛ.\",\"\",\"\","))) << lines[4].toStdString();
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
    EXPECT_FALSE(p.CloseWrite()) << c.what;
    EXPECT_EQ(p.ErrorCode(), c.error) << c.what;
    EXPECT_EQ(FilesIn(dir.path()), QStringList{QStringLiteral("00012300.005")}) << c.what;
    EXPECT_EQ(ReadOem(dir.filePath("00012300.005")), QStringLiteral("OLD\r\n")) << c.what;
  }

  {  // A successful close replaces an older pack of the same name.
    QTemporaryDir dir;
    WriteLines(dir.filePath("00012300.005"), {QStringLiteral("OLD")});
    TPackFile p;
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
      EXPECT_EQ(FilesIn(dir.path()).size(), 1);
    }
    EXPECT_TRUE(FilesIn(dir.path()).isEmpty());
  }
  {  // No work file can be made in a folder that does not exist.
    QTemporaryDir dir;
    TPackFile p;
    EXPECT_FALSE(p.OpenWrite(dir.filePath("none/x")));
    EXPECT_EQ(p.ErrorCode(), kTeWorkFile);
  }
}

TEST(PackFile, RecordsPutInTheWrongPlace) {
  QTemporaryDir dir;
  TPackFile p;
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
  for (const auto& c : cases) {
    EXPECT_EQ(p.PutRecord(c.type, c.record), c.error == 0) << c.what;
    EXPECT_EQ(p.ErrorCode(), c.error) << c.what;
  }
  EXPECT_TRUE(p.WriteDocument());
  EXPECT_FALSE(p.WriteDocument());  // nothing put since
  EXPECT_EQ(p.ErrorCode(), kTeSequence);
  TRecord r;
  EXPECT_FALSE(p.GetRecord(RecType::IN41, r));
}

TEST(PackFile, LongDocumentsInMixedOrder) {
  // Far more nested lines than a real document holds, each kind mixed with
  // the others: every line still finds its parent and the document comes
  // back in written order. A field of each line says where it belongs.
  constexpr int kPeriods = 60000;
  constexpr int kPerActivity = 1000;
  QTemporaryDir dir;

  QStringList in20 = Header("ИН20");
  in20 << U("\"ИН20\",1,\"ИСХД\",\"12345678901\"");
  for (int i = 1; i <= kPeriods; ++i)
    in20 << U("\"СТАЖ\",1,\"01/01/2000\",\"31/12/2000\",\"%1\"").arg(i) << U("\"НЧСЛ\",%1").arg(i % 12 + 1)
         << U("\"ЛГОТ\",1,\"%1\"").arg(i);
  in20 << U("\"ИН20\",2,\"ИСХД\",\"12345678901\"");

  QStringList konv = Header("КОНВ");
  konv << U("\"КОНВ\",1,\"ИСХД\",\"12345678901\"");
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
    ASSERT_EQ(kids.size(), size_t(2 * kPeriods));
    for (int i = 0; i < kPeriods; ++i) {
      ASSERT_EQ(kids[size_t(i)].record.Type(), int(RecType::NCHSL)) << i;
      ASSERT_EQ(kids[size_t(i)].record.Int(Nchsl::Month), (i + 1) % 12 + 1) << i;
      const TRecordNode& stazh = kids[size_t(kPeriods + i)];
      ASSERT_EQ(stazh.record.Type(), int(RecType::STAZH)) << i;
      ASSERT_EQ(stazh.record.Str(Stazh::SpecCond), QString::number(i + 1)) << i;
      ASSERT_EQ(stazh.children.size(), 1u) << i;
      ASSERT_EQ(stazh.children[0].record.Str(Lgot::SpecCond), QString::number(i + 1)) << i;
    }
    ASSERT_TRUE(p.ReadDocument()) << p.ErrorCode();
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
    ASSERT_EQ(deyat.size(), size_t(kPeriods / kPerActivity));
    EXPECT_EQ(doc.CountOf(RecType::TERR), kPeriods);
    EXPECT_EQ(doc.CountOf(RecType::OSOB), kPeriods);
    EXPECT_EQ(doc.CountOf(RecType::VYSL), kPeriods);
    // The groups follow each other: activities first, then the totals.
    for (size_t k = 0; k < deyat.size(); ++k) EXPECT_EQ(&doc.children[k], deyat[k]);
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
        ASSERT_EQ(pstzh[size_t(j)]->record.Str(Pstzh::SpecCond), at);
        ASSERT_EQ(pstzh[size_t(j)]->children.size(), 1u) << at.toStdString();
        ASSERT_EQ(pstzh[size_t(j)]->children[0].record.Str(Plgt::SpecCond), at);
      }
    }
    EXPECT_FALSE(p.ReadDocument());
    EXPECT_FALSE(p.Error()) << p.ErrorCode();
  }
}
