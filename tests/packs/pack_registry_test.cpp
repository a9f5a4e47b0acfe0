/*
 * Tests of the pack registry. The fixture forms a pack by calling BeginPackRow, RecordDocument for
 * each person and CompletePackRow with a file written in a temporary folder, and it appends loaded
 * packs straight into Dbf_Packs. The tests check pack numbering per year, extracting the stored
 * file byte for byte, refusing file names that hold a folder part, that disbanding a formed pack
 * spares loaded packs of the same number and registers of other payment orders, and that reading
 * documents leaves Dbf_ExpPack's tag and filter as they were.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "packs/pack_registry.h"
#include "packs/stored_pack_file.h"
#include "support/temp_database.h"

namespace {

const QDate kDay(2026, 12, 1);

class PackRegistryTest : public ::testing::Test {
protected:
  TTempDatabase db{4};
  // reg is built from db.Box(), so db must stay declared above it, because members are initialized
  // in declaration order.
  TPackRegistry reg{db.Box()};
  QTemporaryDir tmp;

  // Forms a pack row with documents for the given persons and a file.
  qint64 Form(int year, int number, const QString& docType, QList<qint64> persons, qint64 payOrder = 0,
              const QByteArray& file = "pack file\r\n") {
    TPackStart s{year, 0, number, docType, 1, 0, payOrder, kDay};
    const qint64 key = reg.BeginPackRow(s);
    int pos = 0;
    for (qint64 p : persons) reg.RecordDocument({p, year, number, kDay, docType, 1, 0, ++pos, payOrder});
    // The file is named after the row's key, so every formed pack in one test has its own file,
    // for example PACK12.TXT for key 12.
    const QString path = tmp.filePath(QStringLiteral("PACK%1.TXT").arg(key));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file);
    f.close();
    // The document count passed here is the number of persons recorded, which the later row checks
    // read back as docsInPack.
    EXPECT_TRUE(reg.CompletePackRow(key, 0, 1, 0, int(persons.size()), path));
    return key;
  }

  // A loaded pack's rows, as loading registers them.
  void Loaded(int year, int number, const QString& docType, QList<qint64> persons) {
    TDbTable& t = db.T("Dbf_Packs");
    t.Append();
    // A loaded pack gets key 900 plus its number, so pack 5 gets 905.
    t.SetNumber("UNIQNUM", 900 + number);
    t.SetNumber("INFOYEAR", year);
    t.SetNumber("PACKNUM", number);
    t.SetString("DOCTYPE", docType);
    t.SetBool("LOADED", true);
    t.Post();
    int pos = 0;
    for (qint64 p : persons) {
      TPackDocument d{p, year, number, kDay, docType, 1, 0, ++pos, 0};
      // Marking each document as loaded lets the test below show that disbanding a formed pack of
      // the same number keeps these documents.
      d.loaded = true;
      reg.RecordDocument(d);
    }
  }
};

TEST_F(PackRegistryTest, NextNumberFollowsTheRowsOfTheYear) {
  EXPECT_EQ(reg.NextPackNumber(2026), 1);
  const qint64 p1 = Form(2026, 1, "АНКТ", {1});
  const qint64 p2 = Form(2026, 2, "АНКТ", {2});
  const qint64 p3 = Form(2026, 3, "АНКТ", {3});
  Form(2025, 40, "АНКТ", {4});
  EXPECT_EQ(reg.NextPackNumber(2026), 4);
  EXPECT_EQ(reg.LastPackNumber(2025), 40);
  ASSERT_TRUE(reg.Disband(*reg.Row(p2)));
  // Pack 3 still holds the highest number of 2026, so removing pack 2 leaves the next number at 4,
  // and the gap is not filled.
  EXPECT_EQ(reg.NextPackNumber(2026), 4);
  ASSERT_TRUE(reg.Disband(*reg.Row(p3)));
  // With pack 3 gone the highest number left is 1, so the next number drops to 2.
  EXPECT_EQ(reg.NextPackNumber(2026), 2);
  EXPECT_TRUE(reg.Row(p1).has_value());
  // The pair of the last completed pack is remembered.
  int year = 0, number = 0;
  // The stored pair comes from the pack completed last, here 2025/40, not from the highest year.
  ASSERT_TRUE(db.Box().DBSet().ReadPackPair(year, number));
  EXPECT_EQ(year, 2025);
  EXPECT_EQ(number, 40);
}

TEST_F(PackRegistryTest, CompletedRowHoldsTheFileExtractedByteForByte) {
  QByteArray file;
  // Twenty thousand lines give a long file, so extraction has to return all of it unchanged and
  // not only its start.
  for (int i = 0; i < 20000; ++i) file += "ЗЛ ИВАНОВ;" + QByteArray::number(i) + "\r\n";
  const qint64 key = Form(2026, 7, "ИН41", {1, 2, 3}, 0, file);
  const TPackRow row = *reg.Row(key);
  EXPECT_EQ(row.number, 7);
  EXPECT_EQ(row.docType, QStringLiteral("ИН41"));
  EXPECT_EQ(row.docsInPack, 3);
  EXPECT_FALSE(row.loaded);
  EXPECT_FALSE(row.saved);
  EXPECT_EQ(row.date, kDay);
  EXPECT_EQ(row.fileName, QStringLiteral("PACK%1.TXT").arg(key));
  EXPECT_FALSE(QFile::exists(tmp.filePath(row.fileName)));  // moved into the row

  // The target folder is made when it does not exist yet.
  QTemporaryDir out;
  QString written, why;
  // The folder ПФР/2010 does not exist yet, so Extract has to create it before it writes the file.
  ASSERT_TRUE(reg.Extract(key, out.filePath("ПФР/2010"), &written, &why)) << why.toStdString();
  EXPECT_EQ(written, out.filePath("ПФР/2010/") + row.fileName);
  QFile f(written);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), file);

  const QList<TPackDocument> docs = reg.Documents(row);
  ASSERT_EQ(docs.size(), 3);
  EXPECT_EQ(docs[2].person, 3);
  EXPECT_EQ(docs[2].numInPack, 3);
}

TEST_F(PackRegistryTest, MissingFileLeavesTheRowWithoutFileAndSaysSo) {
  const qint64 key = reg.BeginPackRow({2026, 0, 1, "АНКТ", 1, 0, 0, kDay});
  // Completion fails when the file is missing, but the row stays without a file and an error text
  // is shown.
  EXPECT_FALSE(reg.CompletePackRow(key, 0, 1, 0, 1, tmp.filePath("missing.txt")));
  EXPECT_TRUE(db.Io().Texts("error").contains(QStringLiteral("Не удалось сохранить формализованный файл в БД.")));
  EXPECT_FALSE(reg.Row(key)->hasFile);
  QString why;
  QTemporaryDir out;
  EXPECT_FALSE(reg.Extract(key, out.path(), nullptr, &why));
  EXPECT_TRUE(QDir(out.path()).isEmpty());
}

TEST_F(PackRegistryTest, FileNameWithAFolderPartIsRefusedBeforeWriting) {
  QTemporaryDir root;
  ASSERT_TRUE(QDir(root.path()).mkdir("out"));
  const QString outDir = root.filePath("out");
  // Each name tries to leave the output folder or go below it, through a slash, a backslash or a
  // subfolder, so each must be refused before anything is written.
  for (const char* name : {"../escaped.txt", "..\\escaped.txt", "sub/escaped.txt"}) {
    const qint64 key = Form(2026, 1, "АНКТ", {1});
    TDbTable& t = db.T("Dbf_Packs");
    t.SetTag("UniqNum");
    ASSERT_TRUE(t.Seek(QVariant(key)));
    t.Edit();
    t.SetString("FILENAME", QString::fromUtf8(name));
    t.Post();
    QString why;
    EXPECT_FALSE(reg.Extract(key, outDir, nullptr, &why)) << name;
    EXPECT_FALSE(QFile::exists(root.filePath("escaped.txt")));
    EXPECT_TRUE(QDir(outDir).isEmpty());
  }
}

TEST_F(PackRegistryTest, DisbandingAFormedPackKeepsTheLoadedOneOfTheSameNumber) {
  const qint64 formed = Form(2026, 5, "АНКТ", {1, 2});
  Loaded(2026, 5, "АНКТ", {3, 4});
  ASSERT_TRUE(reg.Disband(*reg.Row(formed)));
  EXPECT_FALSE(reg.Row(formed).has_value());
  const std::optional<TPackRow> loaded = reg.Find(2026, 5, "АНКТ");
  ASSERT_TRUE(loaded.has_value());
  EXPECT_TRUE(loaded->loaded);
  const QList<TPackDocument> docs = reg.Documents(*loaded);
  ASSERT_EQ(docs.size(), 2);
  EXPECT_EQ(docs[0].person, 3);
  EXPECT_EQ(docs[1].person, 4);
}

TEST_F(PackRegistryTest, DisbandingARegisterFindsItByItsPaymentOrder) {
  const qint64 a = Form(2026, 1, "ДСВ3", {1, 2}, 11);
  const qint64 b = Form(2026, 1, "ДСВ3", {3}, 12);
  EXPECT_TRUE(reg.HasPayOrderPack(12));
  ASSERT_TRUE(reg.Disband(*reg.Row(a)));
  EXPECT_FALSE(reg.HasPayOrderPack(11));
  const std::optional<TPackRow> other = reg.Row(b);
  ASSERT_TRUE(other.has_value());
  const QList<TPackDocument> docs = reg.Documents(*other);
  ASSERT_EQ(docs.size(), 1);
  EXPECT_EQ(docs[0].person, 3);
  EXPECT_EQ(docs[0].payChargId, 12);
}

TEST_F(PackRegistryTest, ReuseNeverTakesOverALoadedRow) {
  Loaded(2026, 2, "АНКТ", {1});
  const TPackRow loaded = *reg.Find(2026, 2, "АНКТ");
  // Even when a loaded row's key is offered for reuse, a new key comes back, while a formed row's
  // key is reused as offered.
  const qint64 key = reg.BeginPackRow({2026, 0, 2, "АНКТ", 1, 0, 0, kDay}, loaded.uniqNum);
  EXPECT_NE(key, loaded.uniqNum);
  EXPECT_TRUE(reg.Row(loaded.uniqNum)->loaded);
  const qint64 formed = Form(2026, 3, "АНКТ", {2});
  EXPECT_EQ(reg.BeginPackRow({2026, 0, 3, "АНКТ", 1, 0, 0, kDay}, formed), formed);
}

TEST_F(PackRegistryTest, DroppedEmptyPackLeavesNoRowAndNoNumber) {
  Form(2026, 1, "АНКТ", {1});
  const qint64 empty = reg.BeginPackRow({2026, 0, 2, "АНКТ", 1, 0, 0, kDay});
  // Dropping the empty row also frees its number, so the next number stays at 2.
  reg.DropPackRow(empty);
  EXPECT_FALSE(reg.Row(empty).has_value());
  EXPECT_EQ(reg.NextPackNumber(2026), 2);
  EXPECT_EQ(reg.Rows(2026).size(), 1);
}

TEST_F(PackRegistryTest, TheDataModulesCursorsStayWhereTheyWere) {
  TDbTable& exp = db.T("Dbf_ExpPack");
  // The tag and filter are saved before forming so that they can be compared after Documents has
  // run.
  const QString tag = exp.Tag();
  const bool filtered = exp.Filtered();
  Form(2026, 1, "АНКТ", {1, 2});
  reg.Documents(*reg.Find(2026, 1, "АНКТ"));
  EXPECT_EQ(exp.Tag(), tag);
  EXPECT_EQ(exp.Filtered(), filtered);
}

}  // namespace
