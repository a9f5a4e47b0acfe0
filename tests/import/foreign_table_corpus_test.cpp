// The kept inputs of the foreign-table fuzz target, replayed: each is
// either a whole table or refused with a message naming the file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "import/foreign_table_check.h"
#include "platform/error.h"

namespace {

TEST(ForeignTableCorpus, EveryKeptInputIsWholeOrRefusedByName) {
  const QDir corpus(QStringLiteral(KVARIS_SOURCE_DIR "/fuzz/corpus_foreign_dbf"));
  const QStringList files = corpus.entryList(QDir::Files);
  ASSERT_FALSE(files.isEmpty()) << corpus.path().toStdString();
  for (const QString& name : files) {
    QFile f(corpus.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    const QByteArray bytes = f.readAll();
    bool refused = false;
    try {
      ForeignTable::CheckWhole(bytes, bytes.size(), QStringLiteral("Spisok.dbf"));
    } catch (const TKvError& e) {
      refused = true;
      EXPECT_TRUE(e.Text().contains(QStringLiteral("Spisok.dbf"))) << e.Text().toStdString();
    }
    // The seeds say by their names what they are.
    if (name == QLatin1String("whole")) {
      EXPECT_FALSE(refused);
    } else if (name == QLatin1String("cut_mid_record") || name == QLatin1String("absurd_record_length") ||
               name == QLatin1String("count_too_high")) {
      EXPECT_TRUE(refused) << name.toStdString();
    }
  }
}

}  // namespace
