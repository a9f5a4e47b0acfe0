/*
 * Checks that documents formed as XML match the records of the text form. It also checks the
 * header that the XML path writes. FormXml repeats the pack engine's loop over the export order:
 * it opens a file per pack, counts, puts and writes each document, and closes the pack when it
 * fills or the order ends. The tests then reopen each file with a fresh TFormatXML, read ZGLV and
 * PACHK, and walk the documents with their child records.
 */
#include <gtest/gtest.h>

#include "doc_fixture.h"
#include "documents/adv_docs.h"
#include "documents/szv4.h"
#include "exchange/xml/format_xml.h"
#include "storage/data_box.h"

namespace {

// Forms every pack of a kind as XML 7.00 the way the pack engine does and
// returns the files.
QStringList FormXml(TDocFixture& f, TPFDoc& doc) {
  QStringList files;
  TFormatXML* xml = doc.FormatXML();
  // On a missing XML format, the function returns no files, so the caller's size assertion fails
  // instead of dereferencing null.
  EXPECT_NE(xml, nullptr);
  if (!xml) return files;
  xml->SetOutputFolder(f.dir.path());
  xml->SetQuiet(true);
  // The date and year are set before the order is built and before any pack is begun.
  doc.ChangeOptions([&](TDocOptions& o) { o.date = QDate(2005, 1, 15); o.year = TDocFixture::kYear; });
  doc.BuildExportOrder();
  TExportOrder& order = doc.Order();
  bool open = false;
  // Closes the pack's records before FinishFile, and reads FileName only after it. NextPack then
  // advances the number, so the packs come out numbered 1, 2, ….
  auto end = [&] {
    doc.EndPackRecords();
    EXPECT_TRUE(xml->FinishFile()) << xml->LastError().toStdString();
    files << xml->FileName();
    doc.NextPack();
  };
  for (order.First(); !order.Eof(); order.Next()) {
    EXPECT_TRUE(doc.GoToCurrent());
    // PackFull is asked with the new document already current. A pack that is full for it is
    // closed before the document goes anywhere. In the SZV4 test this gives each person a file of
    // their own.
    if (open && doc.PackFull()) {
      end();
      open = false;
    }
    // A new pack remembers the current group key and resets the types and counters before
    // BeginFile writes its header.
    if (!open) {
      doc.RememberGroupKey();
      doc.ResetTypes();
      doc.ResetPackCounters();
      EXPECT_TRUE(xml->BeginFile(doc.Kind(), QStringLiteral(KVARIS_XML_DIR))) << xml->LastError().toStdString();
      doc.BeginPackRecords();
      open = true;
    }
    doc.CountDocument();
    doc.PutDocument();
    EXPECT_FALSE(doc.WriteFailed());
    EXPECT_TRUE(xml->WriteDocument()) << xml->LastError().toStdString();
  }
  // The last open pack is closed here. An empty order produces no file.
  if (open) end();
  return files;
}

// The same records reach the XML file: read back, the document holds what
// the text file holds, and what only XML carries (the earlier accruals).
TEST(XmlOutput, Szv4PacksCarryTheSameRecords) {
  TDocFixture f;
  const qint64 a = f.AddPerson({{"FAM", U("ИВАНОВ")}, {"NAME1", U("ИВАН")}, {"PFNUM", "11223344595"}});
  f.AddYearRow("Dbf_PersDue", a, {{"CATCODE", U("НР")}, {"INSURPART", 1000.50}, {"PrevIns", 50.0}});
  const qint64 s = f.AddStage(a, {{"PER_BEGIN", QDate(2004, 1, 1)}, {"PER_END", QDate(2004, 12, 31)},
                                  {"SPEC_COND", "27-1"}, {"TER_COND", U("РКС")}, {"REGKOEF", 1.5}});
  f.AddPriv(s, {{"SPEC_COND", "27-2"}});
  const qint64 b = f.AddPerson({{"FAM", U("СИДОРОВ")}, {"PFNUM", "11223344595"}});
  f.AddYearRow("Dbf_PersDue", b, {{"CATCODE", U("НР")}, {"INSURPART", 100.0}});

  TSZV4 doc(f.Box(), true);
  // Rounding is off, so 1000.50 must come back from the file unchanged.
  doc.ChangeOptions([&](TDocOptions& o) { o.roundSums = false; });
  const QStringList files = FormXml(f, doc);
  ASSERT_EQ(files.size(), 2);

  struct {
    int kind;
    const char* surname;
    double insurance, prevInsurance;
    int periods;
  } expected[] = {// class "2" sorts before class "3"
                  {RecType::IN41, "ИВАНОВ", 1000.50, 50.0, 1},
                  {RecType::IN42, "СИДОРОВ", 100.0, 0, 0}};
  for (int i = 0; i < 2; ++i) {
    TFormatXML in;
    in.SetQuiet(true);
    ASSERT_TRUE(in.OpenFile(files[i])) << in.LastError().toStdString();
    TRecord zglv, pachk;
    ASSERT_TRUE(in.GetRecord(RecType::ZGLV, zglv));
    ASSERT_TRUE(in.GetRecord(RecType::PACHK, pachk));
    // Each pack holds one person, so the pack's insurance sum equals that person's INSURPART.
    EXPECT_EQ(pachk.Int(Pachk::Number), i + 1);
    EXPECT_EQ(pachk.Int(Pachk::CalcYear), TDocFixture::kYear);
    EXPECT_DOUBLE_EQ(pachk.Real(Pachk::SumInsurance), expected[i].insurance);
    ASSERT_TRUE(in.NextDocument()) << in.LastError().toStdString();
    const TRecordNode& d = in.Document();
    ASSERT_EQ(d.record.Type(), expected[i].kind);
    // Surname and sum sit at different indices in In41 and In42, so the index is chosen by the
    // record kind.
    const bool full = expected[i].kind == RecType::IN41;
    EXPECT_EQ(d.record.Str(full ? int(In41::Surname) : int(In42::Surname)), U(expected[i].surname));
    EXPECT_DOUBLE_EQ(d.record.Real(full ? int(In41::SumInsurance) : int(In42::SumInsurance)), expected[i].insurance);
    if (full) {
      EXPECT_DOUBLE_EQ(d.record.Real(In41::PrevInsurance), expected[i].prevInsurance);
      ASSERT_EQ(d.CountOf(RecType::STAZH), expected[i].periods);
      // front() is reached only after the count is asserted to be 1. Dates read back as yyyymmdd
      // integers, and the one LGOT comes from the AddPriv line coded 27-2.
      const TRecordNode* stazh = d.Children(RecType::STAZH).front();
      EXPECT_EQ(stazh->record.Str(Stazh::SpecCond), QStringLiteral("27-1"));
      EXPECT_EQ(stazh->record.Date(Stazh::Begin), 20040101);
      EXPECT_EQ(stazh->CountOf(RecType::LGOT), 1);
    }
    // One document per file: a second NextDocument finds nothing.
    EXPECT_FALSE(in.NextDocument());
  }
}

TEST(XmlOutput, QuestionnaireHeaderSaysVersionSeven) {
  TDocFixture f;
  f.AddPerson({{"FAM", U("ИВАНОВ")}, {"NAME1", U("ИВАН")}, {"SEX", U("М")}, {"BIRTHDAY", QDate(1970, 2, 1)}});
  TADV1 doc(f.Box(), true);
  doc.SetCheckPFNum(true);
  const QStringList files = FormXml(f, doc);
  ASSERT_EQ(files.size(), 1);
  // The version is read from the document's own header after forming, and then the written
  // questionnaire is read back.
  EXPECT_EQ(doc.Zglv().Str(Zglv::Version), QStringLiteral("07.00"));
  TFormatXML in;
  in.SetQuiet(true);
  ASSERT_TRUE(in.OpenFile(files[0])) << in.LastError().toStdString();
  ASSERT_TRUE(in.NextDocument());
  EXPECT_EQ(in.Document().record.Type(), int(RecType::ANKT));
  EXPECT_EQ(in.Document().record.Str(Ankt::Surname), U("ИВАНОВ"));
  EXPECT_EQ(in.Document().record.Date(Ankt::BirthDate), 19700201);
}

}  // namespace
