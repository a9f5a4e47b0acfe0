// Replays every kept fuzz input of the classifier reader (the seeds and
// each input that once made it fail) through the same steps as the fuzz
// target.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "../../fuzz/fuzz_kladr_harness.h"

TEST(KladrFuzzRegression, KeptInputsRunCleanly) {
  const QDir corpus(QStringLiteral(KVARIS_SOURCE_DIR "/fuzz/corpus_kladr"));
  const QStringList files = corpus.entryList(QDir::Files);
  ASSERT_FALSE(files.isEmpty()) << corpus.path().toStdString();
  QTemporaryDir scratch;
  for (const QString& name : files) {
    QFile f(corpus.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    SCOPED_TRACE(name.toStdString());
    EXPECT_NO_THROW(KladrFuzz::RunOne(scratch.filePath(QStringLiteral("run")),
                                      reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
  }
}

// The seeds are real classifiers: the reader opens them and finds names.
TEST(KladrFuzzRegression, SeedsOpen) {
  const QDir corpus(QStringLiteral(KVARIS_SOURCE_DIR "/fuzz/corpus_kladr"));
  QFile f(corpus.filePath("oem_prefix"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  QTemporaryDir scratch;
  const QString dir = scratch.filePath("run");
  KladrFuzz::RunOne(dir, reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
  TKLADR r;
  ASSERT_TRUE(r.Open(dir)) << r.LastError().toStdString();
  EXPECT_TRUE(r.DosText(0));
  EXPECT_EQ(r.Find(TKladrLevel::Street, "лен").size(), 2u);
  EXPECT_EQ(r.FindExact(TKladrLevel::Street, "Ленина\" .OR. .T. .OR. \"").size(), 1u);
}
