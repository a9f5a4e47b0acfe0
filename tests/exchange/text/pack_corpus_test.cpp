#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "exchange/text/pack_file.h"

// Every input kept with the fuzz target (seeds, and any that once failed)
// is read to its end the way the target reads it, under every option set.
TEST(PackCorpus, EveryKeptInputReadsToAnEnd) {
  const QDir corpus(QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/../../../fuzz/corpus_pack"));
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
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::ReadOnly);
      TPackFile pack;
      pack.SetOemConversion(options & 1);
      pack.SetAcceptUnterminatedLastLine(options & 2);
      pack.SetCounting(options & 4);
      pack.SetTrimOnRead(options & 8);
      if (!pack.OpenRead(&buffer)) {
        EXPECT_NE(pack.ErrorCode(), 0) << name.toStdString();
        continue;
      }
      ++opened;
      int docs = 0;
      while (pack.ReadDocument()) ASSERT_LT(++docs, 100000) << name.toStdString();
      EXPECT_TRUE(pack.EndReached() || pack.Error()) << name.toStdString();
    }
  }
  EXPECT_GT(opened, 0);
}
