/*
 * Tests pack convert and the dumping of XML packs. For each of ten document kinds, a text pack of
 * three documents is written with TPackFile, converted to XML and back through the CLI, and the
 * result is read again. Its header records and its documents, down to two levels of nested
 * records, must equal those of the original. Further tests cover a surname too long for its field,
 * which is written cut with a warning, and an output that already exists, which is kept unless
 * --force is given. They also cover usage errors, a missing input, and an XML file with a DTD that
 * pack dump refuses.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "exchange/text/pack_file.h"
#include "exchange/xml/format_xml.h"
#include "exchange/xml/xml_test_records.h"
#include "platform/text.h"
#include "support/cli_runner.h"
#include "support/qt_printers.h"

using namespace XmlTest;

namespace {

// Writes the record and then its children depth-first, in their stored order. The text reader
// nests records by their sequence, so this order carries the tree.
void PutNode(TRecordWriter& w, const TRecordNode& n) {
  w.PutRecord(n.record.Type(), n.record);
  for (const auto& c : n.children) PutNode(w, c);
}

// Every pack gets a 04.00 title record ahead of the pack's own organisation and pack records. Each
// document is closed with WriteDocument, and the writer's final file name is returned.
QString WriteText(const TPack& p, const QString& dir) {
  TPackFile w;
  w.SetOemConversion(true);
  w.SetTrimOnWrite(true);
  EXPECT_TRUE(w.OpenWrite(QDir(dir).filePath(QStringLiteral("x"))));
  w.PutRecord(RecType::ZGLV, MakeZglv("04.00"));
  w.PutRecord(RecType::RBTD, p.rbtd);
  w.PutRecord(RecType::PACHK, p.pachk);
  for (const auto& d : p.docs) {
    PutNode(w, d);
    EXPECT_TRUE(w.WriteDocument());
  }
  EXPECT_TRUE(w.CloseWrite()) << w.ErrorCode();
  return w.FinalFileName();
}

struct TRead {
  std::vector<TRecord> header;
  std::vector<TRecordNode> docs;
};

TRead ReadText(const QString& path) {
  TRead out;
  TPackFile r;
  r.SetOemConversion(true);
  EXPECT_TRUE(r.OpenRead(path)) << r.ErrorCode();
  // Reads one record of each type from RBTD to TIPD inclusive, stepping through the type numbers
  // between the two, so the header is compared type by type.
  for (int t = RecType::RBTD; t <= RecType::TIPD; ++t) {
    TRecord rec;
    r.GetRecord(t, rec);
    out.header.push_back(rec);
  }
  while (r.ReadDocument()) out.docs.push_back(r.Document());
  EXPECT_FALSE(r.Error()) << r.ErrorCode();
  return out;
}

class PackConvertCli : public ::testing::TestWithParam<int> {};

// text -> XML -> text gives back the records of the text pack.
TEST_P(PackConvertCli, TextToXmlAndBackReproducesTheRecords) {
  QTemporaryDir dir;
  const QString text = WriteText(Pack(GetParam(), 3), dir.path());
  const QString xml = QDir(dir.path()).filePath(QStringLiteral("pack.xml"));
  const QString back = QDir(dir.path()).filePath(QStringLiteral("back.txt"));
  const TCliResult a = RunCli({QStringLiteral("pack"), QStringLiteral("convert"), text, xml});
  ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();
  EXPECT_TRUE(TFormatXML::IsXmlPack(xml));
  const TCliResult b = RunCli({QStringLiteral("pack"), QStringLiteral("convert"), xml, back});
  ASSERT_EQ(b.exitCode, 0) << b.err.toStdString();
  const TRead want = ReadText(text), got = ReadText(back);
  // Checking the counts first keeps the loops below from indexing past the end of got.
  ASSERT_EQ(got.docs.size(), want.docs.size());
  for (size_t i = 0; i < want.header.size(); ++i)
    EXPECT_EQ(got.header[i], want.header[i]) << RecordCatalogue::Tag(want.header[i].Type()).toStdString();
  for (size_t i = 0; i < want.docs.size(); ++i) {
    EXPECT_EQ(got.docs[i].record, want.docs[i].record) << "document " << i;
    ASSERT_EQ(got.docs[i].children.size(), want.docs[i].children.size()) << "document " << i;
    for (size_t c = 0; c < want.docs[i].children.size(); ++c) {
      EXPECT_EQ(got.docs[i].children[c].record, want.docs[i].children[c].record) << "document " << i << " child " << c;
      const auto& gc = got.docs[i].children[c].children;
      const auto& wc = want.docs[i].children[c].children;
      ASSERT_EQ(gc.size(), wc.size());
      for (size_t k = 0; k < wc.size(); ++k) EXPECT_EQ(gc[k].record, wc[k].record);
    }
  }
  // The XML pack dumps like the text one: the same kind and count.
  const TCliResult d = RunCli({QStringLiteral("pack"), QStringLiteral("dump"), xml});
  EXPECT_EQ(d.exitCode, 0) << d.err.toStdString();
  EXPECT_TRUE(d.out.contains(U("Тип документов: ") + RecordCatalogue::Tag(GetParam())));
  EXPECT_TRUE(d.out.contains(U("Документов: 3")));
  // The XML pack dumps with format version 07.00, while the text pack was written as 04.00.
  EXPECT_TRUE(d.out.contains(U("Версия формата: 07.00")));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PackConvertCli,
                         ::testing::Values(RecType::ANKT, RecType::OBMN, RecType::DUBL, RecType::IN20, RecType::IN30,
                                           RecType::IN41, RecType::IN42, RecType::VUPL, RecType::KONV, RecType::DSV1),
                         [](const auto& info) { return "kind" + std::to_string(info.param); });

// A surname longer than its field in the input is written cut, and said so.
TEST(PackConvertCliErrors, TextLongerThanItsFieldIsNamed) {
  QTemporaryDir dir;
  const QString text = WriteText(Pack(RecType::IN41, 1), dir.path());
  QFile in(text);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QByteArray bytes = in.readAll();
  in.close();
  // The surname is found by its opening quote, in OEM bytes as the file stores them. The assert
  // guarantees that indexOf below does not return -1.
  const QByteArray name = Text::ToOem(U("\"ИВАНОВ"));
  ASSERT_TRUE(bytes.contains(name));
  // Replaces the surname with 45 copies of one character, longer than the Surname field allows.
  bytes.replace(bytes.indexOf(name), name.size(), Text::ToOem(U("\"") + QString(45, QChar(0x0416))));
  ASSERT_TRUE(in.open(QIODevice::WriteOnly | QIODevice::Truncate));
  in.write(bytes);
  in.close();
  const QString xml = QDir(dir.path()).filePath(QStringLiteral("a.xml"));
  const TCliResult r = RunCli({QStringLiteral("pack"), QStringLiteral("convert"), text, xml});
  // The conversion still succeeds. The cut value is only reported on stderr, naming the record and
  // field.
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(U("Записаны обрезанными до ширины поля:\nЗначение \"ИН41.Surname\" длиннее допустимого: ")))
      << r.err.toStdString();
}

TEST(PackConvertCliErrors, RefusalsAndUsage) {
  QTemporaryDir dir;
  const QString text = WriteText(Pack(RecType::ANKT, 1), dir.path());
  const QString xml = QDir(dir.path()).filePath(QStringLiteral("a.xml"));
  ASSERT_EQ(RunCli({QStringLiteral("pack"), QStringLiteral("convert"), text, xml}).exitCode, 0);
  // An existing output is kept unless --force.
  const TCliResult again = RunCli({QStringLiteral("pack"), QStringLiteral("convert"), text, xml});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_TRUE(again.err.contains(U("Файл уже существует"))) << again.err.toStdString();
  EXPECT_EQ(RunCli({QStringLiteral("pack"), QStringLiteral("convert"), QStringLiteral("--force"), text, xml}).exitCode, 0);
  // Only an input path is given, so this is a usage error with code 2. A missing input is a
  // refusal with code 1.
  EXPECT_EQ(RunCli({QStringLiteral("pack"), QStringLiteral("convert"), text}).exitCode, 2);
  const TCliResult missing =
      RunCli({QStringLiteral("pack"), QStringLiteral("convert"), QDir(dir.path()).filePath(QStringLiteral("no")), xml});
  EXPECT_EQ(missing.exitCode, 1);
  // A broken XML pack is reported by pack dump with exit code 1.
  QFile f(QDir(dir.path()).filePath(QStringLiteral("bad.xml")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The file declares a DOCTYPE with an entity. pack dump must refuse it with exit code 1 and a
  // message that mentions DTD.
  f.write("<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY b \"c\">]>\n<\xD4\xE0\xE9\xEB\xCF\xD4\xD0></\xD4\xE0\xE9\xEB\xCF\xD4\xD0>");
  f.close();
  const TCliResult bad = RunCli({QStringLiteral("pack"), QStringLiteral("dump"), f.fileName()});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_TRUE(bad.err.contains(U("DTD"))) << bad.err.toStdString();
}

}  // namespace
