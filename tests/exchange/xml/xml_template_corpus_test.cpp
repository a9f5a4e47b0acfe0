#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/xml_template_through.h"

// Every input kept with the XML template fuzz target (seeds, and any that
// once failed) is written through the way the target writes it: refused
// with a message, or written into a file that reads back.
TEST(XmlTemplateCorpus, EveryKeptInputIsRefusedOrReadsBack) {
  const QDir corpus(QStringLiteral(KVARIS_SOURCE_DIR "/fuzz/corpus_xml_template"));
  const QStringList files = corpus.entryList(QDir::Files);
  ASSERT_FALSE(files.isEmpty()) << corpus.absolutePath().toStdString();
  QTemporaryDir dir;
  int read = 0;
  for (const QString& name : files) {
    QFile f(corpus.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const TXmlTemplateThrough r = WriteThroughTemplate(f.readAll(), dir.path());
    if (!r.loaded) {
      EXPECT_FALSE(r.error.isEmpty()) << name.toStdString();
    }
    if (r.written) {
      EXPECT_TRUE(r.read) << name.toStdString();
    }
    read += r.read;
  }
  // The shipped templates, one of each kind, are among the seeds.
  EXPECT_GE(read, 11);
}
