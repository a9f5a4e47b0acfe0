/*
 * Round-trips pack bytes through the text field a stored row holds and checks the extraction rules
 * around it. Encode turns bytes into an uppercase field and Decode returns them; the block count
 * is taken from TUclBlocks::Compress of the same data, with 128K chunks. A field that is plain
 * hex, not a block stream, decodes to those bytes as they are. ExtractFile must refuse bad fields
 * without creating or altering the target, and IsBareFileName admits only a plain name.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "packs/stored_pack_file.h"
#include "platform/compress/ucl_blocks.h"

namespace {

// Pseudo-random bytes from a fixed seed, so every run sees the same hard-to-compress data.
QByteArray Noise(int n, quint32 seed) {
  QRandomGenerator g(seed);
  QByteArray b(n, Qt::Uninitialized);
  for (char& c : b) c = char(g.generate() & 0xFF);
  return b;
}

// A repeating line cut to exactly n bytes, which compresses well.
QByteArray Text(int n) {
  QByteArray line = QByteArray("ЗЛ ФАМИЛИЯ ИМЯ ОТЧЕСТВО 123-456-789 01;\r\n");
  QByteArray b;
  while (b.size() < n) b += line;
  return b.left(n);
}

// Counts the blocks of a stream by walking its length prefixes.
int Blocks(const QByteArray& stream) {
  int n = 0;
  // Each block is a 4-byte little-endian length followed by that many bytes. The walk stops when
  // fewer than 4 bytes remain, so an empty stream counts 0.
  for (qsizetype at = 0; at + 4 <= stream.size(); ++n) {
    quint32 len = 0;
    for (int i = 0; i < 4; ++i) len |= quint32(quint8(stream[at + i])) << (8 * i);
    at += 4 + len;
  }
  return n;
}

struct TRoundCase {
  const char* name;
  QByteArray data;
  int blocks;
};

class StoredFileRound : public ::testing::TestWithParam<TRoundCase> {};

TEST_P(StoredFileRound, DecodesToTheSameBytesInChunksOf128K) {
  const TRoundCase& c = GetParam();
  const QByteArray field = TStoredPackFile::Encode(c.data);
  // The field holds no lowercase letters.
  EXPECT_EQ(field, field.toUpper());
  const auto stream = TUclBlocks::Compress(c.data);
  ASSERT_TRUE(stream.has_value());
  EXPECT_EQ(Blocks(*stream), c.blocks);
  const auto back = TStoredPackFile::Decode(field);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, c.data);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, StoredFileRound,
    ::testing::Values(TRoundCase{"empty", QByteArray(), 0}, TRoundCase{"small", Text(500), 1},
                      TRoundCase{"exactly_one_chunk", Text(131072), 1},
                      TRoundCase{"one_byte_over", Text(131073), 2},
                      TRoundCase{"noise_three_chunks", Noise(300000, 7), 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StoredFile, EmptyFileIsAnEmptyField) { EXPECT_TRUE(TStoredPackFile::Encode(QByteArray()).isEmpty()); }

TEST(StoredFile, StreamThatDoesNotDecompressIsTakenAsTheRawFile) {
  // What a row holds when the compressor failed: the file's bytes in hex.
  const QByteArray raw = "ANKT header\r\nnot a block stream";
  const auto back = TStoredPackFile::Decode(raw.toHex().toUpper());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, raw);
}

TEST(StoredFile, CorruptTextIsRefusedAndLeavesNoTarget) {
  QTemporaryDir dir;
  const QString target = dir.filePath("out.txt");
  // Each field is not valid hex text: odd length, a non-hex digit, a space.
  for (const QByteArray& bad : {QByteArray("ABC"), QByteArray("0G"), QByteArray("00 1")}) {
    QString why;
    EXPECT_FALSE(TStoredPackFile::ExtractFile(bad, target, &why)) << bad.constData();
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(QFile::exists(target));
  }
}

TEST(StoredFile, FailedWriteReportsFailureAndKeepsTheOldTarget) {
  QTemporaryDir dir;
  // A folder that does not exist cannot take the file.
  EXPECT_FALSE(TStoredPackFile::ExtractFile(TStoredPackFile::Encode("x"), dir.filePath("no/such/out.txt")));
  const QString target = dir.filePath("out.txt");
  {
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  // ZZ is not hex, so nothing is written and old stays.
  EXPECT_FALSE(TStoredPackFile::ExtractFile("ZZ", target));
  QFile f(target);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("old"));
}

TEST(StoredFile, ExtractWritesTheFileAnew) {
  QTemporaryDir dir;
  const QString target = dir.filePath("out.txt");
  {
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Text(5000));
  }
  // The longer old file is replaced entirely; no bytes of the 5000 remain after short.
  ASSERT_TRUE(TStoredPackFile::ExtractFile(TStoredPackFile::Encode("short"), target));
  QFile f(target);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("short"));
}

TEST(StoredFile, OnlyBareFileNamesAreAccepted) {
  struct TCase {
    const char* name;
    bool ok;
  } cases[] = {{"PFR-700-Y-2026-ORG-001-DCK-00001.XML", true},
               {"ANKT0001.TXT", true},
               {"", false},
               {"   ", false},
               {".", false},
               {"..", false},
               {"../evil.txt", false},
               {"..\\evil.txt", false},
               {"sub/file.txt", false},
               {"sub\\file.txt", false},
               {"C:file.txt", false},
               {"/etc/passwd", false},
               {"a..b", false}};
  for (const TCase& c : cases) EXPECT_EQ(TStoredPackFile::IsBareFileName(QString::fromUtf8(c.name)), c.ok) << c.name;
}

}  // namespace
