#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "support/pack_read_through.h"

// Every input kept with the fuzz target (seeds, and any that once failed)
// is read to its end the way the target reads it, under every option set.
TEST(PackCorpus, EveryKeptInputReadsToAnEnd) {
  const QDir corpus(QStringLiteral(KVARIS_SOURCE_DIR "/fuzz/corpus_pack"));
  const QStringList files = corpus.entryList(QDir::Files);
  ASSERT_FALSE(files.isEmpty()) << corpus.absolutePath().toStdString();
  int opened = 0;
  for (const QString& name : files) {
    QFile f(corpus.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    if (bytes.isEmpty()) continue;
    bytes.remove(0, 1);  // the option byte of the fuzz target
    for (int options = 0; options < 16; ++options) {
      const TPackReadThrough r = ReadPackThrough(bytes, std::uint8_t(options), 100000);
      if (!r.opened) {
        EXPECT_NE(r.openError, 0) << name.toStdString();
        continue;
      }
      ++opened;
      ASSERT_LT(r.documents, 100000) << name.toStdString();
      EXPECT_TRUE(r.endReached || r.error) << name.toStdString();
    }
  }
  EXPECT_GT(opened, 0);
}
