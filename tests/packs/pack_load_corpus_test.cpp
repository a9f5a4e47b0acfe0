// Every kept input of the loading fuzz target loads or is refused, with
// and without a failing write or a full disk, and a load that does not
// succeed leaves the database files byte for byte as they were.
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
    // A failing table write, or a disk that fills after so many bytes.
    const std::pair<int, qint64> failures[] = {{3, -1}, {1, -1}, {0, 0}, {0, 700}, {0, 5000}, {0, -1}};
    for (const auto& [failAt, fullAfter] : failures) {
      const int before = Persons(through.Box());
      const TPackLoadThrough::TFiles files = through.Files();
      const TLoadResult r = through.Load(bytes, failAt, fullAfter);
      if (!r.ok) {
        // Nothing stays: not a person, not a byte.
        EXPECT_EQ(Persons(through.Box()), before) << name.toStdString() << " " << failAt << " " << fullAfter;
        EXPECT_EQ(r.packRow, 0) << name.toStdString();
        EXPECT_EQ(TPackLoadThrough::UndoFault(files, through.Files()), QString())
            << name.toStdString() << " " << failAt << " " << fullAfter;
      }
    }
  }
}

}  // namespace
