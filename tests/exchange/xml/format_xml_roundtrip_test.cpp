/*
 * Checks that packs of every document kind come back from XML as the same record trees the text
 * pack format gives for the same records. Each kind's pack is written by WriteXml and read by
 * ReadXml. Except for DSV-3, the pack also goes through TPackFile. ExpectSameTree then walks the
 * expected, put and read trees in step, skipping what XML has no form for.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "exchange/text/pack_file.h"
#include "exchange/xml/format_xml.h"
#include "exchange/xml/xml_kinds.h"
#include "platform/text.h"
#include "stage/date_str.h"
#include "xml_test_records.h"

using namespace XmlTest;

namespace {

// Puts the node's record before its children, depth first, so each parent precedes its nested
// records; the first refused record stops the walk.
bool PutNode(TRecordWriter& w, const TRecordNode& n) {
  if (!w.PutRecord(n.record.Type(), n.record)) return false;
  for (const auto& c : n.children)
    if (!PutNode(w, c)) return false;
  return true;
}

// Writes the pack as XML into `dir`; the file's path, empty on failure.
QString WriteXml(const TPack& p, const QString& dir, TFormatXML& w) {
  // The writer comes from the caller so a failing test can still read w.Xml().LastError(); the
  // category callback names only the code НР and gives an empty name for every other code.
  w.SetOutputFolder(dir);
  w.SetQuiet(true);
  w.SetCategoryNames([](const QString& code) { return code == QStringLiteral("НР") ? U("НАЕМНЫЕ РАБОТНИКИ") : QString(); });
  if (!w.BeginFile(p.kind, QString())) return QString();
  w.PutRecord(RecType::ZGLV, p.zglv);
  w.PutRecord(RecType::RBTD, p.rbtd);
  w.PutRecord(RecType::PACHK, p.pachk);
  // Each document's whole tree is put before EmitDocument closes it; any refusal abandons the file
  // and yields an empty path.
  for (const auto& d : p.docs) {
    if (!PutNode(w, d)) return QString();
    if (!w.EmitDocument()) return QString();
  }
  return w.FinishFile() ? w.FileName() : QString();
}

std::vector<TRecordNode> ReadXml(const QString& path, QString* error = nullptr) {
  TFormatXML r;
  r.SetQuiet(true);
  std::vector<TRecordNode> out;
  // If the file does not open, *error stays untouched and the empty result is caught by the
  // caller's size check.
  if (!r.OpenFile(path)) return out;
  while (r.NextDocument()) out.push_back(r.Document());
  if (error) *error = r.LastError();
  return out;
}

// Writes the same records as an OEM-converted, trimmed text pack under the fixed header version
// 04.00, then reads it back from FinalFileName, giving the trees the text reader hands out.
std::vector<TRecordNode> ThroughText(const TPack& p, const QString& dir) {
  std::vector<TRecordNode> out;
  TPackFile w;
  w.SetOemConversion(true);
  w.SetTrimOnWrite(true);
  if (!w.OpenWrite(QDir(dir).filePath(QStringLiteral("x")))) return out;
  w.PutRecord(RecType::ZGLV, MakeZglv("04.00"));
  w.PutRecord(RecType::RBTD, p.rbtd);
  w.PutRecord(RecType::PACHK, p.pachk);
  for (const auto& d : p.docs) {
    PutNode(w, d);
    w.WriteDocument();
  }
  if (!w.CloseWrite()) return out;
  TPackFile r;
  r.SetOemConversion(true);
  if (!r.OpenRead(w.FinalFileName())) return out;
  while (r.ReadDocument()) out.push_back(r.Document());
  return out;
}

// Fields the XML format does not carry: the pre-registration totals of
// SZV-K and the calculated-stage value 0 of its periods.
bool NotCarried(int type, int field) {
  if (type == RecType::KONV)
    return field == Konv::TotalYears || field == Konv::TotalMonths || field == Konv::TotalDays ||
           field == Konv::TerrCount || field == Konv::OsobCount || field == Konv::VyslCount;
  if (type == RecType::PSTZH) return field == Pstzh::StgInfo0;
  if (type == RecType::PLGT) return field == Plgt::StgInfo0;
  return false;
}

// Reals show four decimals, addresses their composed form plus free text, string-like kinds their
// text, every other kind an integer.
QString Show(const TRecord& r, int f) {
  switch (r.Kind(f)) {
    case TFieldKind::Real: return QString::number(r.Real(f), 'f', 4);
    case TFieldKind::Addr: return r.Address(f).Compose() + QStringLiteral(" / ") + r.Address(f).text;
    case TFieldKind::Str: case TFieldKind::Code: case TFieldKind::InsNum: case TFieldKind::OwnTag:
    case TFieldKind::Version: return r.Str(f);
    default: return QString::number(r.Int(f));
  }
}

// Reals match within 0.005, so 1500.5 and 1500.504 are equal; two empty dates match whatever their
// stored form; other kinds compare trimmed text, since the text pack trims on write.
bool SameField(const TRecord& a, const TRecord& b, int f) {
  switch (a.Kind(f)) {
    case TFieldKind::Real: return std::abs(a.Real(f) - b.Real(f)) < 0.005;
    case TFieldKind::Date:
      return (DateStr::IsEmptyDate(a.Date(f)) && DateStr::IsEmptyDate(b.Date(f))) || a.Date(f) == b.Date(f);
    case TFieldKind::Addr: return a.Address(f) == b.Address(f);
    default: return Show(a, f).trimmed() == Show(b, f).trimmed();
  }
}

// Records of two trees field by field; the text reader's ТЕРР, ОСОБ and
// ВЫСЛ (kept without values) have no XML form.
// Fields kept for the XML format only are compared with the records put.
void ExpectSameTree(const TRecordNode& want, const TRecordNode& put, const TRecordNode& got, const QString& where) {
  const int t = want.record.Type();
  ASSERT_EQ(t, got.record.Type()) << where.toStdString();
  for (int f = 0; f < want.record.FieldCount(); ++f) {
    if (NotCarried(t, f)) continue;
    // For kinds with a layout, fields at or past LineFieldCount are checked against the put record
    // rather than the text reader's.
    const TRecord& w = RecordCatalogue::HasLayout(t) && f >= RecordCatalogue::LineFieldCount(t) ? put.record
                                                                                                 : want.record;
    EXPECT_TRUE(SameField(w, got.record, f))
        << where.toStdString() << " " << RecordCatalogue::Tag(t).toStdString() << "."
        << RecordCatalogue::Fields(t)[f].name << ": want «" << Show(w, f).toStdString() << "» got «"
        << Show(got.record, f).toStdString() << "»";
  }
  // Drops TERR, OSOB and VYSL children so the rest of the three trees pair up by position.
  auto valued = [](const TRecordNode& n) {
    std::vector<const TRecordNode*> v;
    for (const auto& c : n.children)
      if (c.record.Type() != RecType::TERR && c.record.Type() != RecType::OSOB && c.record.Type() != RecType::VYSL)
        v.push_back(&c);
    return v;
  };
  const auto w = valued(want), p = valued(put), g = valued(got);
  ASSERT_EQ(w.size(), g.size()) << where.toStdString() << " children of " << RecordCatalogue::Tag(t).toStdString();
  ASSERT_EQ(w.size(), p.size());
  for (size_t i = 0; i < w.size(); ++i)
    ExpectSameTree(*w[i], *p[i], *g[i], where + QStringLiteral("/%1").arg(i));
}

class FormatXmlRoundTrip : public ::testing::TestWithParam<int> {};

// records -> XML -> records gives what records -> text -> records gives,
// field by field; DSV-3, which has no text form, gives the records put.
TEST_P(FormatXmlRoundTrip, RecordsComeBackAsTheTextReaderHandsThem) {
  const int kind = GetParam();
  QTemporaryDir dir;
  const TPack pack = Pack(kind, 4, 3);
  TFormatXML w;
  const QString file = WriteXml(pack, dir.path(), w);
  ASSERT_FALSE(file.isEmpty()) << w.Xml().LastError().toStdString();
  QString error;
  const auto got = ReadXml(file, &error);
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  // DSV-3 has no text form, so its expected trees are the records put.
  const auto want = kind == RecType::DSV3 ? pack.docs : ThroughText(pack, dir.path());
  // Confirms the text round trip kept every document before pairing them by index.
  ASSERT_EQ(want.size(), pack.docs.size());
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) ExpectSameTree(want[i], pack.docs[i], got[i], QStringLiteral("doc %1").arg(i));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, FormatXmlRoundTrip, ::testing::ValuesIn(Kinds()),
                         [](const auto& info) { return std::string(RecordCatalogue::LayoutType(info.param) ? "" : "") +
                                                       "kind" + std::to_string(info.param); });

}  // namespace
