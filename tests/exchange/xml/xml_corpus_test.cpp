#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "support/xml_read_through.h"

// Every input kept with the XML fuzz target (seeds, and any that once
// failed) is read to its end the way the target reads it.
TEST(XmlCorpus, EveryKeptInputReadsToAnEnd) {
  const QDir corpus(QStringLiteral(KVARIS_SOURCE_DIR "/fuzz/corpus_xml_pack"));
  const QStringList files = corpus.entryList(QDir::Files);
  ASSERT_FALSE(files.isEmpty()) << corpus.absolutePath().toStdString();
  int opened = 0, documents = 0;
  for (const QString& name : files) {
    QFile f(corpus.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const TXmlReadThrough r = ReadXmlThrough(f.readAll(), 100000);
    opened += r.opened;
    documents += r.documents;
    if (!r.opened) {
      EXPECT_FALSE(r.error.isEmpty()) << name.toStdString();
    }
  }
  // The packs written by the program open and give their documents; the
  // unsafe ones are refused.
  EXPECT_GE(opened, 11);
  EXPECT_GE(documents, 22);
}
