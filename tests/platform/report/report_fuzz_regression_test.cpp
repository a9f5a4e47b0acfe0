// Every kept fuzzing input, run through the loader and the preparer as the
// fuzzer does: each loads or is refused with a message, none crashes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/error.h"
#include "platform/report/report_preparer.h"
#include "report_fixture.h"

TEST(ReportFuzzRegression, KeptInputsLoadOrAreRefused) {
  const QDir corpus(QStringLiteral(KVARIS_REPORTS_DIR "/../../fuzz/corpus_report_template"));
  const QStringList files = corpus.entryList(QDir::Files);
  ASSERT_FALSE(files.isEmpty()) << corpus.path().toStdString();
  int loaded = 0;
  for (const QString& name : files) {
    QFile f(corpus.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    try {
      const TReportTemplatePtr t = TReportTemplate::Parse(f.readAll(), name);
      TMapReportSource s;
      for (int i = 0; i < 3; ++i) s.AddRow("R", {{"A", "1"}});
      EXPECT_GE(ReportPreparer::Prepare(t, s).PageCount(), 1) << name.toStdString();
      ++loaded;
    } catch (const TKvError& e) {
      EXPECT_TRUE(e.Text().startsWith("Ошибка в шаблоне формы " + name + ", строка ")) << e.Text().toStdString();
    }
  }
  EXPECT_GT(loaded, 0);
}
