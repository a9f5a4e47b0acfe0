/*
 * Shared helpers for the pack file tests. They write hand-made lines as code page 866 bytes and
 * set up a TPackFile the way the writer or the loader does. They also build header records and
 * documents whose fields all carry distinct values. On the write side a test calls OpenWithHeaders
 * and then Put for each document. On the read side it passes the written tree through Expected and
 * compares it with ExpectSameTree, field by field and child by child. Header supplies the four
 * header lines for tests that write a file by hand.
 */
#pragma once
// The pack file tests' fixtures: hand-written lines in code page 866, the
// header records, and a document of each kind filled field by field.
#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "exchange/text/pack_file.h"
#include "platform/text.h"

namespace PackFileFixture {

// The test sources hold Cyrillic literals as UTF-8, so every such literal goes through this
// helper.
inline QString U(const char* s) { return QString::fromUtf8(s); }

// Hidden files are included and the list is sorted by name, so two listings of the same directory
// compare equal element by element.
inline QStringList FilesIn(const QString& dir) {
  return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Hand-written lines stored in code page 866, each ended with CR LF unless
// the last one is to stay open.
inline QString WriteLines(const QString& path, const QStringList& lines, bool terminateLast = true) {
  QByteArray bytes;
  for (int i = 0; i < lines.size(); ++i) {
    bytes += Text::ToOem(lines[i]);
    // A line end goes after every line but the last, and after the last only when terminateLast is
    // set. For example, {"A","B"} with false gives "A\r\nB".
    if (i + 1 < lines.size() || terminateLast) bytes += "\r\n";
  }
  QFile f(path);
  // A failed open is recorded as a test failure, but the path is still returned to the caller.
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

inline QString ReadOem(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return Text::FromOem(f.readAll());
}

// The pack file as the documents set it up for writing, and as the loader
// sets it up for reading.
inline void SetUpForWriting(TPackFile& p) {
  // Writing trims values; reading accepts a last line without CR LF. Tests that want the strict
  // behaviour set only the OEM conversion.
  p.SetOemConversion(true);
  p.SetTrimOnWrite(true);
}
inline void SetUpForReading(TPackFile& p) {
  p.SetOemConversion(true);
  p.SetAcceptUnterminatedLastLine(true);
}

// Version "04.00" is the current format, which the reading tests expect from written packs.
inline TRecord MakeZglv() {
  TRecord r(RecType::ZGLV);
  r.SetStr(Zglv::Version, QStringLiteral("04.00"));
  r.SetStr(Zglv::ProgramName, U("KVARIS КРИВОЗЕР"));
  r.SetStr(Zglv::ProgramVersion, QStringLiteral("1.0.3"));
  return r;
}

// The registration number can be passed in so a test can vary the sender.
inline TRecord MakeRbtd(const QString& regNum = QStringLiteral("076-012-000123")) {
  TRecord r(RecType::RBTD);
  r.SetStr(Rbtd::Sender, U("РБТД"));
  r.SetStr(Rbtd::RegNum, regNum);
  r.SetStr(Rbtd::Inn, QStringLiteral("7701234567"));
  r.SetStr(Rbtd::FullName, U("ООО \"Ромашка\""));
  return r;
}

inline TRecord MakePachk(int number) {
  TRecord r(RecType::PACHK);
  r.SetInt(Pachk::Number, number);
  r.SetStr(Pachk::DocKindText, U("ОПИСЬ"));
  r.SetStr(Pachk::FormCode, U("ОП61"));
  // Dates are YYYYMMDD integers; this one is written as "15/01/2005".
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
inline ::testing::AssertionResult OpenWithHeaders(TPackFile& p, const QString& path, int packNumber) {
  // Returns an AssertionResult so a caller can ASSERT on it and see which header record failed and
  // with what error code.
  if (!p.OpenWrite(path)) return ::testing::AssertionFailure() << "OpenWrite: error " << p.ErrorCode();
  const std::pair<int, TRecord> headers[] = {
      {RecType::ZGLV, MakeZglv()}, {RecType::RBTD, MakeRbtd()}, {RecType::PACHK, MakePachk(packNumber)}};
  for (const auto& [type, record] : headers)
    if (!p.PutRecord(type, record))
      return ::testing::AssertionFailure() << "PutRecord " << RecordCatalogue::Tag(type).toStdString() << ": error "
                                           << p.ErrorCode();
  return ::testing::AssertionSuccess();
}

inline TAddressBlock Address(int seed) {
  TAddressBlock a;
  // Odd seeds give country 398 and even seeds give 0. For example, seed 3 gives index 101003 and
  // house "3".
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
inline TRecord Filled(int type, int seed) {
  // The values are built from the seed and the field index, so a field read back at the wrong
  // position shows up as a mismatch.
  TRecord r(type);
  const auto fields = RecordCatalogue::Fields(type);
  for (int f = 0; f < int(fields.size()); ++f) {
    switch (fields[f].kind) {
      // For example, seed 5 and field 2 give "Т5,2" for a string, 105002 for an Int, and 11 for a
      // Byte.
      case TFieldKind::Str: r.SetStr(f, U("Т%1,%2").arg(seed).arg(f)); break;
      case TFieldKind::Code: r.SetStr(f, QString::number(100 + seed * 50 + f)); break;
      case TFieldKind::InsNum: r.SetStr(f, QString::number(10000000000LL + seed * 100 + f)); break;
      case TFieldKind::Int: r.SetInt(f, 100000 + seed * 1000 + f); break;
      case TFieldKind::Word: r.SetInt(f, 2000 + seed * 10 + f); break;
      // The modulo plus one keeps the value between 1 and 200.
      case TFieldKind::Byte: r.SetInt(f, (seed * 7 + f) % 200 + 1); break;
      case TFieldKind::Real: r.SetReal(f, 100.25 * (f + 1) + seed); break;
      // The day stays between 1 and 28 and the month between 1 and 9, so every date is valid. For
      // example, f 2 and seed 5 give 20040603.
      case TFieldKind::Date: r.SetDate(f, 20040101 + (f % 28) + (seed % 9) * 100); break;
      case TFieldKind::Addr: r.SetAddress(f, Address(seed + f)); break;
      case TFieldKind::OwnTag: r.SetStr(f, RecordCatalogue::Tag(type)); break;
      case TFieldKind::Version: r.SetStr(f, QStringLiteral("04.00")); break;
      default: break;
    }
  }
  return r;
}

inline TRecordNode Node(int type, int seed, std::vector<TRecordNode> children = {}) {
  return TRecordNode{Filled(type, seed), std::move(children)};
}

// A document of each kind with nested records, in written order.
inline TRecordNode Document(int type, int seed) {
  // Only these five kinds get children; any other kind is a single record.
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
inline void Put(TPackFile& p, const TRecordNode& doc) {
  // The document's own record goes first, and only then its children.
  ASSERT_TRUE(p.PutRecord(doc.record.Type(), doc.record)) << p.ErrorCode();
  // A std::function is used so that the lambda can call itself for nested records; each subtree
  // goes in depth first, so the LGOT records follow their STAZH.
  std::function<void(const TRecordNode&)> putTree = [&](const TRecordNode& n) {
    ASSERT_TRUE(p.PutRecord(n.record.Type(), n.record)) << p.ErrorCode();
    for (const auto& c : n.children) putTree(c);
  };
  // Groups are runs of consecutive children of one type. For IN20 the children NCHSL, NCHSL,
  // STAZH, STAZH give the groups [NCHSL, STAZH], so both STAZH trees are put before the NCHSL
  // records.
  std::vector<int> groups;
  for (const auto& c : doc.children)
    if (groups.empty() || groups.back() != c.record.Type()) groups.push_back(c.record.Type());
  for (auto g = groups.rbegin(); g != groups.rend(); ++g)
    for (const auto& c : doc.children)
      if (c.record.Type() == *g) putTree(c);
}

// Counts the children of childType and stores that count in the parent's field.
inline void SetCount(TRecordNode& n, int field, int childType, bool number) {
  int k = 0;
  for (auto& c : n.children)
    if (c.record.Type() == childType) {
      ++k;
      // With number set, the matching children are renumbered 1..k in field 0. For example, a
      // STAZH with two LGOT gets LgotCount 2 and LGOT numbers 1 and 2.
      if (number) c.record.SetInt(0, k);
    }
  n.record.SetInt(field, k);
}

// What reading gives back: numbers and counts set by the writer, addresses
// with their composed text, fields outside the line empty, totals of КОНВ
// without values.
inline TRecordNode Expected(TRecordNode n, int docNumber) {
  // n is taken by value, so the caller's written tree stays as it was. The std::function lets fix
  // recurse.
  std::function<void(TRecordNode&)> fix = [&](TRecordNode& x) {
    const int type = x.record.Type();
    const auto fields = RecordCatalogue::Fields(type);
    TRecord clean(type);
    for (int f = 0; f < int(fields.size()); ++f) {
      // Fields at or past LineFieldCount are not written to the line. All four views are cleared
      // because ExpectSameTree compares every one of them.
      if (f >= RecordCatalogue::LineFieldCount(type)) {
        x.record.SetAddress(f, TAddressBlock());
        x.record.SetStr(f, QString());
        x.record.SetInt(f, 0);
        x.record.SetReal(f, 0);
      } else if (fields[f].kind == TFieldKind::Addr) {
        TAddressBlock a = x.record.Address(f);
        a.text = a.Compose();
        // Compose leaves 643 out of the line, so reading returns country 0.
        if (a.country == 643) a.country = 0;
        x.record.SetAddress(f, a);
      }
    }
    // clean is never changed after it is built, so these records are compared against an empty
    // record of their type.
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
    // Children are fixed after the parent's counts are set, so each level applies its own rules to
    // its subtree.
    for (auto& c : x.children) fix(c);
  };
  fix(n);
  // The writer numbers the documents, so field 0 of the top record is expected to hold the
  // document's position.
  n.record.SetInt(0, docNumber);
  return n;
}

inline void ExpectSameTree(const TRecordNode& got, const TRecordNode& want, const std::string& where) {
  // A type mismatch or a different child count stops this branch before the fields or children are
  // indexed.
  ASSERT_EQ(got.record.Type(), want.record.Type()) << where;
  const auto fields = RecordCatalogue::Fields(want.record.Type());
  for (int f = 0; f < int(fields.size()); ++f) {
    // The path in the failure message names each child index and the tag, for example
    // "doc/2/СТАЖ.name".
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
inline QStringList Header(const char* docTag, const char* version = "04.00") {
  // The ТИПД line gives the document tag and a count of 1. Tests take good[i] from this list to
  // reorder lines or leave one out.
  return {U("\"ЗГЛВ\",\"%1\",\"KVARIS КРИВОЗЕР\",\"1\"").arg(U(version)),
          U("\"РБТД\",\"РБТД\",\"076-012-000123\",7701234567,0,\"ОРГ\""),
          U("\"ПАЧК\",1,\"ОПИСЬ\",\"ОП61\",\"15/01/2005\",1,2004,\"\",\"\",\"\",\"\",\"\",0,2004,0.00,0.00,0.00,"
            "0.00,0.00,0,0"),
          U("\"ТИПД\",\"%1\",1").arg(U(docTag))};
}

}  // namespace PackFileFixture
