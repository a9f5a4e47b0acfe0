// Every kept input of the loading fuzz target loads or is refused, with
// and without a failing write, and a refused or undone document leaves no
// person behind it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "support/pack_load_through.h"

namespace {

int Persons(TDataBox& box) {
  TDbTable& p = box.Get(QStringLiteral("Dbf_PersInfo"));
  p.SetTag(QString());
  int n = 0;
  for (p.First(); !p.Eof() && p.RecNo() != 0; p.Next()) ++n;
  return n;
}

TEST(PackLoadCorpus, EveryKeptInputEndsInALoadOrARefusal) {
  const QDir corpus(QStringLiteral(KVARIS_SOURCE_DIR "/fuzz/corpus_pack_load"));
  const QStringList files = corpus.entryList(QDir::Files);
  ASSERT_FALSE(files.isEmpty()) << corpus.absolutePath().toStdString();
  for (const QString& name : files) {
    QFile f(corpus.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    TPackLoadThrough through;
    for (int failAt : {3, 1, 0}) {
      const int before = Persons(through.Box());
      const TLoadResult r = through.Load(bytes, failAt);
      if (!r.ok) {
        // Only whole documents stay: as many persons as documents merged at most.
        EXPECT_LE(Persons(through.Box()) - before, r.documents) << name.toStdString() << " " << failAt;
        EXPECT_EQ(r.packRow, 0) << name.toStdString();
      }
    }
  }
}

}  // namespace
