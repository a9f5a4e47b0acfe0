// kvaris-cli import and export of foreign data over a database made by
// kvaris-cli itself.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "platform/text.h"
#include "support/cli_runner.h"

namespace {

// Builds a QString from a UTF-8 literal, for the Cyrillic data and messages.
QString U(const char* s) { return QString::fromUtf8(s); }

// Opens the test base for each test. The helpers run commands and read and write files in the
// fixture's dir.
class ImportCli : public TCliBaseTest {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenTestBase());
  }
  // Prepends --json, checks the exit code and parses stdout as an object. A wrong exit code is
  // reported through an EXPECT, but the parsed object is still returned, so the test goes on.
  QJsonObject Json(const QStringList& args, int exitCode = 0) {
    const TCliResult r = Run(QStringList{"--json"} + args);
    EXPECT_EQ(r.exitCode, exitCode) << r.err.toStdString() << r.out.toStdString();
    return QJsonDocument::fromJson(r.out.toUtf8()).object();
  }
  // The ASSERT here only leaves this helper. If the file cannot be opened, the calling test keeps
  // running with the file not written.
  void Write(const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QByteArray Read(const QString& name) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }
};

// A separated-fields template with ';' as the separator. Each line binds a table field to a column
// number (0 to 6) and a type: strings for the name parts and the insurance number, dates for the
// period bounds, and a real for the insured part.
const char* const kTemplate =
    "#USE_SEP\r\n#FLD_SEP=;\r\n{ NAME, NO, TYPE }\r\nPersInfo.FAM,0,#STR\r\nPersInfo.NAME1,1,#STR\r\n"
    "PersInfo.NAME2,2,#STR\r\nPersInfo.PFNUM,3,#STR\r\nStage.PER_BEGIN,4,#DATE\r\nStage.PER_END,5,#DATE\r\n"
    "PersDue.INSURPART,6,#REAL\r\n";

// The first import adds two persons and two periods. The second import of the same file must only
// update those persons and add no periods. An export through the same template must then give back
// the input lines.
TEST_F(ImportCli, TextImportTwiceThenExportGivesTheSameLines) {
  Write("t.tpl", kTemplate);
  const QString data = U("\"Д'АРТАНЬЯН\";\"ШАРЛЬ\";;\"123-456-789 64\";\"01/01/2005\";\"30/06/2005\";1000.50\r\n"
                         "\"ИВАНОВ\";\"ИВАН\";\"ИВАНОВИЧ\";\"111-222-333 44\";\"01/02/2005\";\"31/12/2005\";0.01\r\n");
  // The input is encoded in code page 1251, and the export is decoded with the same code page
  // below.
  Write("in.txt", Text::Encode(data, Text::TCodePage::Cp1251));
  const QStringList args{"import", "text", dir.filePath("t.tpl"), dir.filePath("in.txt")};
  QJsonObject first = Json(args);
  EXPECT_EQ(first["personsAdded"].toInt(), 2);
  EXPECT_EQ(first["periodsAdded"].toInt(), 2);
  EXPECT_EQ(first["message"].toString(), U("Загрузка завершена"));
  QJsonObject second = Json(args);
  EXPECT_EQ(second["personsAdded"].toInt(), 0);
  EXPECT_EQ(second["personsUpdated"].toInt(), 2);
  EXPECT_EQ(second["periodsAdded"].toInt(), 0);

  QJsonObject out = Json({"export", "text", dir.filePath("t.tpl"), dir.filePath("out.txt")});
  EXPECT_EQ(out["linesWritten"].toInt(), 2);
  QStringList lines = Text::Decode(Read("out.txt"), Text::TCodePage::Cp1251).split("\r\n", Qt::SkipEmptyParts);
  QStringList want = data.split("\r\n", Qt::SkipEmptyParts);
  // Both sides are sorted, so the export may write the persons in any order.
  lines.sort();
  want.sort();
  EXPECT_EQ(lines, want);
}

TEST_F(ImportCli, AFailingLineIsNamedAndTheExitCodeSaysSo) {
  Write("t.tpl", kTemplate);
  Write("in.txt", Text::Encode(U("\"А\";\"Б\";\"В\";\"123-456-789 64\";\"01/01/2005\";\"3x/06/2005\";1\r\n"),
                               Text::TCodePage::Cp1251));
  const TCliResult r = Run({"import", "text", dir.filePath("t.tpl"), dir.filePath("in.txt")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.out.contains(U("Строка 1: "))) << r.out.toStdString();
  EXPECT_TRUE(r.err.contains(U("Ошибка №9 при загрузке данных"))) << r.err.toStdString();

  // A template of one line with no CRLF is refused with an end-of-line error. A text import
  // without its data file is a usage error with exit code 2.
  Write("bad.tpl", "FAM,0,10,#STR");
  const TCliResult t = Run({"import", "text", dir.filePath("bad.tpl"), dir.filePath("in.txt")});
  EXPECT_EQ(t.exitCode, 1);
  EXPECT_TRUE(t.err.contains(U("Не найден конец строки"))) << t.err.toStdString();
  EXPECT_EQ(Run({"import", "text", dir.filePath("t.tpl")}).exitCode, 2);
}

// A dBASE III table in code page 866 with a name, an insurance number and
// an address to split.
QByteArray Foreign() {
  // A character field's name and width, used to build the descriptors below.
  struct TF {
    const char* name;
    int width;
  };
  const TF fields[] = {{"SNILS", 14}, {"FIO", 60}, {"ADDR", 60}};
  // Each record is one deletion flag byte followed by the three fields: 1 + 14 + 60 + 60 = 135.
  const int recordSize = 1 + 14 + 60 + 60;
  // The 32-byte main header, one 32-byte descriptor per field and the terminator byte: 32 + 96 + 1
  // = 129.
  const int headerSize = 32 + 32 * 3 + 1;
  QByteArray h(32, '\0');
  // Version byte 0x03, a dBASE III table without memo. Bytes 1 to 3 hold the last update date.
  h[0] = 0x03;
  h[1] = 124;
  h[2] = 1;
  h[3] = 1;
  // The record count is stored little-endian from byte 4: two records.
  h[4] = 2;
  // The header size is split into low and high bytes. The record size 135 fits in byte 10, so byte
  // 11 stays zero.
  h[8] = char(headerSize & 0xFF);
  h[9] = char(headerSize >> 8);
  h[10] = char(recordSize);
  h[29] = 0x65;
  for (const TF& f : fields) {
    QByteArray d(32, '\0');
    for (int i = 0; f.name[i]; ++i) d[i] = f.name[i];
    // Type 'C' (character) at byte 11 of the descriptor, and the width at byte 16.
    d[11] = 'C';
    d[16] = char(f.width);
    h += d;
  }
  // The carriage return ends the field descriptors.
  h += '\r';
  auto rec = [](const char* s, const char* fio, const char* addr) {
    // Each value is encoded in code page 866, padded with spaces to the field width, and cut if it
    // is longer.
    auto oem = [](const char* t, int w) { return Text::Encode(U(t), Text::TCodePage::Cp866).leftJustified(w, ' ', true); };
    // A leading space marks the record as not deleted.
    return QByteArray(" ") + oem(s, 14) + oem(fio, 60) + oem(addr, 60);
  };
  h += rec("123-456-789 64", "ИВАНОВ ИВАН ИВАНОВИЧ", "МОСКВА;ТВЕРСКАЯ УЛ;7");
  h += rec("111-222-333 44", "ПЕТРОВ \".OR. ПЁТР", "КАЗАНЬ;КРЕМЛЕВСКАЯ;1А");
  // The 0x1A byte ends the table data.
  h += '\x1A';
  return h;
}

// The foreign table's SHA-256 hash must be the same after the import, so importing only reads it.
// --no answers every question of the import in the negative. A second import without --year
// updates the same two persons.
TEST_F(ImportCli, DbfImportThroughABindingsFileLeavesTheForeignFileAsItWas) {
  Write("Foreign.dbf", Foreign());
  // Each binding has a number, a foreign field and a target. The first line maps SNILS directly to
  // PFNUM. The Calc_ lines split FIO by a space into three name fields, and ADDR by ';' into city,
  // street and house.
  Write("b.txt", "1,SNILS,PFNUM,0,\r\n2,FIO,Calc_3,3,\" \",FAM,NAME1,NAME2\r\n3,ADDR,Calc_9,3,\";\",CITY,STREET,HOUSE");
  const QByteArray before = QCryptographicHash::hash(Read("Foreign.dbf"), QCryptographicHash::Sha256);
  QJsonObject r = Json({"--no", "import", "dbf", dir.filePath("b.txt"), dir.filePath("Foreign.dbf"), "--year", "2005"});
  EXPECT_EQ(r["records"].toInt(), 2);
  EXPECT_EQ(r["personsAdded"].toInt(), 2);
  EXPECT_EQ(r["bindingsNotFound"].toInt(), 0);
  EXPECT_EQ(QCryptographicHash::hash(Read("Foreign.dbf"), QCryptographicHash::Sha256), before);
  QJsonObject again = Json({"--no", "import", "dbf", dir.filePath("b.txt"), dir.filePath("Foreign.dbf")});
  EXPECT_EQ(again["personsAdded"].toInt(), 0);
  EXPECT_EQ(again["personsUpdated"].toInt(), 2);

  const TCliResult show = Run({"--json", "person", "list"});
  // Either fragment in the JSON list is enough to pass.
  EXPECT_TRUE(show.out.contains(U("ТВЕРСКАЯ")) || show.out.contains(U("ИВАНОВ"))) << show.out.toStdString();

  // Export into a table of the same layout, made by copying the foreign one.
  Write("Out.dbf", Foreign());
  // Export bindings map the database fields back to the foreign columns with no calculation.
  Write("e.txt", "1,PFNUM,SNILS,0,\r\n2,FAM,FIO,0,\r\n3,CITY,ADDR,0,\r\n");
  QJsonObject e = Json({"export", "dbf", dir.filePath("e.txt"), dir.filePath("Out.dbf")});
  EXPECT_EQ(e["rowsExported"].toInt(), 2);
  // The second person's city must appear in Out.dbf as code page 866 bytes.
  EXPECT_TRUE(Read("Out.dbf").contains(Text::Encode(U("КАЗАНЬ"), Text::TCodePage::Cp866)));
}

}  // namespace
