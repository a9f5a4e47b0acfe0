/*
 * Tests that pack dump reads text packs and prints their header and documents, as plain text and
 * as JSON. One pack is made by the TPackFile writer, so the dump must show exactly what was
 * written, nested records included. Bad files are built line by line in OEM encoding, each
 * reaching one reader error. Such an error goes to stderr with its line and code, and the run
 * exits 1. What was read before the error is still shown, and the JSON form lists the error in an
 * errors array.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "exchange/text/pack_file.h"
#include "platform/text.h"
#include "support/cli_runner.h"
#include "support/qt_printers.h"

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// A pack of two SZV-4-1 documents, the first with a work period and its
// privileged condition, written the way the documents write packs.
QString WriteSzv41Pack(const QString& folder) {
  // OEM conversion and trimming are on, as in the documents' own writer. OpenWrite gets only a
  // base path; the file's final name comes from FinalFileName.
  TPackFile p;
  p.SetOemConversion(true);
  p.SetTrimOnWrite(true);
  EXPECT_TRUE(p.OpenWrite(folder + QStringLiteral("/x")));
  TRecord z(RecType::ZGLV);
  z.SetStr(Zglv::ProgramName, U("KVARIS КРИВОЗЕР"));
  TRecord o(RecType::RBTD);
  o.SetStr(Rbtd::RegNum, QStringLiteral("076-012-000123"));
  o.SetStr(Rbtd::FullName, U("ООО Ромашка"));
  TRecord k(RecType::PACHK);
  k.SetInt(Pachk::Number, 12);
  k.SetDate(Pachk::Date, 20050115);
  // The header records go first and in this order: title, organisation, then pack.
  EXPECT_TRUE(p.PutRecord(RecType::ZGLV, z));
  EXPECT_TRUE(p.PutRecord(RecType::RBTD, o));
  EXPECT_TRUE(p.PutRecord(RecType::PACHK, k));
  for (int i = 0; i < 2; ++i) {
    TRecord d(RecType::IN41);
    d.SetStr(In41::InsNum, QStringLiteral("1234567890%1").arg(i));
    d.SetStr(In41::Surname, i ? U("Петрова") : U("Иванов"));
    d.SetInt(In41::Year, 2004);
    d.SetReal(In41::SumInsurance, 1234.5);
    d.Address(In41::Address).city = U("Тверь");
    d.Address(In41::Address).cityType = U("г");
    EXPECT_TRUE(p.PutRecord(RecType::IN41, d));
    // Only the first document gets a work period with its privileged condition. The LGOT record
    // follows STAZH, so the reader nests it under that period.
    if (i == 0) {
      TRecord s(RecType::STAZH);
      s.SetInt(Stazh::Number, 1);
      s.SetDate(Stazh::Begin, 20040101);
      s.SetDate(Stazh::End, 20041231);
      TRecord l(RecType::LGOT);
      l.SetStr(Lgot::SpecCond, QStringLiteral("27-2"));
      EXPECT_TRUE(p.PutRecord(RecType::STAZH, s));
      EXPECT_TRUE(p.PutRecord(RecType::LGOT, l));
    }
    EXPECT_TRUE(p.WriteDocument());
  }
  EXPECT_TRUE(p.CloseWrite()) << p.ErrorCode();
  return p.FinalFileName();
}

// Writes each line in OEM encoding ended by CRLF, exactly as given. No header is added, and the
// path is returned for chaining.
QString WriteLines(const QString& path, const QStringList& lines) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  for (const QString& l : lines) f.write(Text::ToOem(l) + "\r\n");
  return path;
}

// Four header lines: title with the given version, organisation, pack, and a type line naming IN41
// with one document. Passing another version, such as 07.00, gives the format error below.
QStringList Header(const char* version = "04.00") {
  return {U("\"ЗГЛВ\",\"%1\",\"П\",\"1\"").arg(QLatin1String(version)),
          U("\"РБТД\",\"РБТД\",\"076-012-000123\",0,0,\"ОРГ\""),
          U("\"ПАЧК\",1,\"\",\"\",\"15/01/2005\",1,2004,\"\",\"\",\"\",\"\",\"\",0,2004,0,0,0,0,0,0,0"),
          U("\"ТИПД\",\"ИН41\",1")};
}

}  // namespace

TEST(PackDumpCli, ShowsWhatTheWriterWrote) {
  QTemporaryDir dir;
  const QString file = WriteSzv41Pack(dir.path());

  const TCliResult text = RunCli({"pack", "dump", file});
  EXPECT_EQ(text.exitCode, 0) << text.err.toStdString();
  // The dump upper-cases text (РОМАШКА, ИВАНОВ) and prints sums with two decimals. Nested records
  // are indented one more level each.
  for (const char* s : {"Версия формата: 4.00", "Тип документов: ИН41", "Документов: 2",
                        "  RegNum = 076-012-000123", "  FullName = ООО РОМАШКА", "Документ 1 (строка 5)",
                        "  Surname = ИВАНОВ", "  SumInsurance = 1234.50", "  StazhCount = 1",
                        "  Address = ,,,,ТВЕРЬ Г,,,,,", "    City = ТВЕРЬ", "  СТАЖ\n", "    Begin = 01.01.2004",
                        "    ЛГОТ\n", "      SpecCond = 27-2", "Документ 2 (строка 8)", "  Surname = ПЕТРОВА"})
    EXPECT_TRUE(text.out.contains(U(s))) << s << "\n" << text.out.toStdString();

  const TCliResult js = RunCli({"--json", "pack", "dump", file});
  ASSERT_EQ(js.exitCode, 0) << js.err.toStdString();
  const QJsonObject root = QJsonDocument::fromJson(js.out.toUtf8()).object();
  EXPECT_EQ(root.value("version").toString(), QStringLiteral("4.00"));
  EXPECT_EQ(root.value("documentCount").toInt(), 2);
  EXPECT_EQ(root.value("header").toObject().value(U("ПАЧК")).toObject().value("Number").toInt(), 12);
  const QJsonArray docs = root.value("documents").toArray();
  ASSERT_EQ(docs.size(), 2);
  const QJsonObject first = docs[0].toObject();
  EXPECT_EQ(first.value("type").toString(), U("ИН41"));
  EXPECT_EQ(first.value("line").toInt(), 5);
  // InsNum is the base digits with the document index appended, 12345678900 for index 0.
  EXPECT_EQ(first.value("fields").toObject().value("InsNum").toString(), QStringLiteral("12345678900"));
  EXPECT_DOUBLE_EQ(first.value("fields").toObject().value("SumInsurance").toDouble(), 1234.5);
  EXPECT_EQ(first.value("fields").toObject().value("Address").toObject().value("City").toString(), U("ТВЕРЬ"));
  const QJsonObject stazh = first.value("records").toArray().at(0).toObject();
  EXPECT_EQ(stazh.value("type").toString(), U("СТАЖ"));
  EXPECT_EQ(stazh.value("fields").toObject().value("End").toString(), QStringLiteral("31.12.2004"));
  EXPECT_EQ(stazh.value("records").toArray().at(0).toObject().value("type").toString(), U("ЛГОТ"));
  // A document without nested records has no records key at all, and a clean file has no errors
  // key.
  EXPECT_FALSE(docs[1].toObject().contains("records"));
  EXPECT_FALSE(root.contains("errors"));
}

TEST(PackDumpCli, ReportsBadFiles) {
  QTemporaryDir dir;
  const QString in41 = U("\"ИН41\",1,\"12345678901\"");
  struct {
    const char* what;
    QStringList lines;
    const char* err;
    const char* out;  // part of what is still shown
  } cases[] = {
      {"nesting", Header() + QStringList{in41, U("\"ЛГОТ\",1")}, "строка 6: ошибка 208: Ошибочная последовательность полей",
       "Версия формата: 4.00"},
      {"unknown record", Header() + QStringList{in41, U("\"ЯЯЯЯ\",1")}, "строка 6: ошибка 209: Неизвестный тип записи",
       "Документ 1 (строка 5)"},
      {"format", Header("07.00"), "строка 1: ошибка 210: Формат данных не поддерживается", ""},
      {"header", {Header()[0], Header()[1]}, "ошибка 204: Недостаточно информации в заголовке", ""},
      {"field", Header() + QStringList{U("\"ИН41\",1,\"НЕТ\""), in41},
       "строка 5: ошибка 106: Ошибка при чтении страхового номера", "Документ 2 (строка 6)"},
  };
  // n gives each case its own file, named 1, 2, and so on.
  int n = 0;
  for (const auto& c : cases) {
    const QString file = WriteLines(dir.filePath(QString::number(++n)), c.lines);
    const TCliResult r = RunCli({"pack", "dump", file});
    EXPECT_EQ(r.exitCode, 1) << c.what;
    EXPECT_TRUE(r.err.contains(U(c.err))) << c.what << "\n" << r.err.toStdString();
    // An empty expected output, as in the format and header cases, matches any stdout, since every
    // string contains the empty one.
    EXPECT_TRUE(r.out.contains(U(c.out))) << c.what << "\n" << r.out.toStdString();
    const TCliResult js = RunCli({"--json", "pack", "dump", file});
    EXPECT_EQ(js.exitCode, 1) << c.what;
    const QJsonArray errors = QJsonDocument::fromJson(js.out.toUtf8()).object().value("errors").toArray();
    ASSERT_EQ(errors.size(), 1) << c.what << "\n" << js.out.toStdString();
    // The JSON error's text only has to be part of the expected message, because stderr also
    // carries the line and code.
    EXPECT_TRUE(U(c.err).contains(errors[0].toObject().value("text").toString())) << c.what;
  }

  // A good document followed by a line too long to read: the document is
  // shown, then the error.
  {
    const QString file = WriteLines(dir.filePath("long"), Header() + QStringList{in41, QString(70000, QLatin1Char('9'))});
    const TCliResult r = RunCli({"pack", "dump", file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(U("строка 6: ошибка 13: Слишком длинная строка"))) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(U("Документ 1 (строка 5)\nИН41\n"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("  InsNum = 12345678901"))) << r.out.toStdString();
    const TCliResult js = RunCli({"--json", "pack", "dump", file});
    EXPECT_EQ(js.exitCode, 1);
    const QJsonObject root = QJsonDocument::fromJson(js.out.toUtf8()).object();
    ASSERT_EQ(root.value("documents").toArray().size(), 1) << js.out.toStdString();
    EXPECT_EQ(root.value("documents").toArray()[0].toObject().value("line").toInt(), 5);
    EXPECT_EQ(root.value("errors").toArray().size(), 1);
  }

  const TCliResult missing = RunCli({"pack", "dump", dir.filePath("none")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.contains(U("ошибка 15: Ошибка открытия файла для чтения"))) << missing.err.toStdString();
  // A dump with no file argument is a usage error, so it exits with 2.
  EXPECT_EQ(RunCli({"pack", "dump"}).exitCode, 2);
}
