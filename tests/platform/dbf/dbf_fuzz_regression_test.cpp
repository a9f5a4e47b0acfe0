// Replays every kept fuzz input (the seeds and each input that once made
// the engine fail) through the same steps as the fuzz target.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "../../../fuzz/fuzz_dbf_harness.h"

TEST(DbfFuzzRegression, KeptInputsRunCleanly) {
  const QDir corpus(QStringLiteral(KVARIS_SOURCE_DIR "/fuzz/corpus_dbf"));
  const QStringList files = corpus.entryList(QDir::Files);
  ASSERT_FALSE(files.isEmpty()) << corpus.path().toStdString();
  QTemporaryDir scratch;
  for (const QString& name : files) {
    QFile f(corpus.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    SCOPED_TRACE(name.toStdString());
    EXPECT_NO_THROW(DbfFuzz::RunOne(scratch.filePath(QStringLiteral("run")),
                                    reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
  }
}
