/*
 * Tests the pack-checking path: building the CheckPSN call and its report name, running a fake
 * external checker on a temporary copy of a pack, turning its exit code into an error or a shown
 * report, loading the XML checker library, parsing checker reports into per-person rows with
 * colours, and marking persons by insurance number. The PackCheckTest fixture registers packs
 * through TPackRegistry and copies the fake checkers into folders whose names hold blanks, quotes
 * and "&", so any quoting through a shell would show. RunPsn keeps the order of calls the code
 * needs: set the options, Prepare the copy, build the call with PsnCall, Start, then Wait.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "packs/check_report.h"
#include "packs/pack_check.h"
#include "packs/pack_registry.h"
#include "platform/checkers/check_psn_call.h"
#include "platform/checkers/check_psn_process.h"
#include "platform/checkers/check_xml_library.h"
#include "support/temp_database.h"

namespace {

// Builds a QString from UTF-8, because the expected texts are Cyrillic literals.
QString U(const char* s) { return QString::fromUtf8(s); }

// Gives an empty string when the file cannot be opened, so a missing args.txt or report fails as a
// content mismatch, not as an exception.
QString ReadUtf8(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// CheckPSN in any letter case, in the folder or in the file name, makes each option character its
// own argument, the blank included: "A B" gives three words. Any other program gets the whole
// string as one word, or none when it is empty.
TEST(CheckPsnCall, OptionsAreSpacedOnlyForAProgramNamedCheckPsn) {
  struct {
    const char* program;
    const char* options;
    QStringList expected;
  } cases[] = {{"/opt/CheckPsn/CHECKPSN.EXE", "U#", {"U", "#"}},
               {"/opt/tools/checkpsn", "U#", {"U", "#"}},
               {"/opt/tools/check.exe", "U#", {"U#"}},
               {"/opt/tools/check.exe", "", {}},
               {"C:\\Fund\\ChEcKpSn\\run.exe", "A B", {"A", " ", "B"}}};
  for (const auto& c : cases)
    EXPECT_EQ(TCheckPsnCall::OptionArguments(U(c.program), U(c.options)), c.expected) << c.program;
}

// The name joins the last two characters of the base name and the three-character extension:
// "12345678.123" gives "78" + "123" = "78123.log". Names that are not eight characters, a dot and
// three more, or that hold a path separator, give no name.
TEST(CheckPsnCall, ReportIsNamedAfterThePackNumberAndStaysInTheCheckersFolder) {
  struct {
    const char* pack;
    std::optional<QString> expected;
  } cases[] = {{"00012300.007", QStringLiteral("00007.log")},
               {"12345678.123", QStringLiteral("78123.log")},
               {"0001230.007", std::nullopt},
               {"000123../..x", std::nullopt},
               {"0001230/.0/7", std::nullopt},
               {"000123\\\\.0\\7", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(TCheckPsnCall::ReportName(U(c.pack)), c.expected) << c.pack;
  // The report lands in the program's folder, not the pack's, and the pack path and options pass
  // as separate arguments with their blanks untouched.
  const TCheckPsnCall call = TCheckPsnCall::Make("/opt/check dir/prog", "/tmp/a b/00012300.007", "U#", "/tmp/a b");
  EXPECT_EQ(call.reportPath, QStringLiteral("/opt/check dir/00007.log"));
  EXPECT_EQ(call.arguments, (QStringList{"/tmp/a b/00012300.007", "U#"}));
}

// Only code & 0xFF is looked at: 266 = 256 + 10 reads as 10, and 265 = 256 + 9 falls into 0–9,
// which counts as success.
TEST(CheckPsnCall, OnlyTheLowByteOfTheExitCodeCounts) {
  for (int code = 0; code <= 9; ++code) EXPECT_FALSE(TCheckPsnCall::ExitCodeError(code).has_value()) << code;
  EXPECT_EQ(TCheckPsnCall::ExitCodeError(266), TCheckPsnCall::ExitCodeError(10));
  EXPECT_EQ(TCheckPsnCall::ExitCodeError(256 + 9), std::nullopt);
  EXPECT_EQ(*TCheckPsnCall::ExitCodeError(15), U("Версия формата не известна или не удалось определить."));
  EXPECT_EQ(*TCheckPsnCall::ExitCodeError(200), U("Проверка прервана пользователем."));
}

// A database with one text pack and one XML pack, and the fake checkers
// copied into folders whose names hold blanks, quotes and "&".
class PackCheckTest : public ::testing::Test {
protected:
  TTempDatabase db{1};
  TPackRegistry reg{db.Box()};
  QTemporaryDir root;
  QString psnFolder, tempFolder, xmlFolder;

  // The XML checker is an empty file, so only the library copied beside it does any work. TempPath
  // ends in "/" so that file names can be appended to it.
  void SetUp() override {
    psnFolder = root.filePath(U("Check PSN \"fund\" & co"));
    tempFolder = root.filePath(U("temp 'files' & more"));
    xmlFolder = root.filePath(U("Check XML"));
    QDir().mkpath(psnFolder);
    QDir().mkpath(tempFolder);
    QDir().mkpath(xmlFolder);
    TCfgRec& cfg = db.Box().Cfg();
    cfg.TempPath = tempFolder + "/";
    cfg.UseCheckPSN = true;
    cfg.CheckPSNFile = QDir(psnFolder).filePath("pfr checker");
    ASSERT_TRUE(QFile::copy(KV_FAKE_CHECKPSN, cfg.CheckPSNFile));
    cfg.UseCheckXML = true;
    cfg.CheckXMLFile = QDir(xmlFolder).filePath("CheckXML.exe");
    QFile exe(cfg.CheckXMLFile);
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.close();
    ASSERT_TRUE(QFile::copy(QStringLiteral(KV_FAKE_CHECKXML_DIR "/cpsnXML.dll"), QDir(xmlFolder).filePath("cpsnXML.dll")));
  }

  // The source folder is deleted when Pack returns, so later steps can only work from what
  // CompletePackRow stored for the row.
  TPackRow Pack(const QString& name, const QByteArray& content) {
    const qint64 key = reg.BeginPackRow({2004, 0, 7, U("ИН41"), 1, 0, 0, QDate(2005, 1, 15)});
    QTemporaryDir src;
    const QString path = src.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    EXPECT_TRUE(reg.CompletePackRow(key, 0, 1, 0, 1, path));
    return *reg.Row(key);
  }

  // Runs the checker on the pack to its end; the exit code.
  int RunPsn(const TPackRow& pack, const QString& options, QString* temp = nullptr) {
    db.Box().Cfg().CheckPSNOpt = options;
    TPackCheck check(db.Box());
    const std::optional<QString> copy = check.Prepare(pack);
    EXPECT_TRUE(copy.has_value());
    if (temp) *temp = copy.value_or(QString());
    TCheckPsnProcess process;
    QString why;
    EXPECT_TRUE(process.Start(check.PsnCall(*copy), &why)) << why.toStdString();
    return process.Wait().value_or(-1);
  }
};

// The first case sends shell-like text to a program not named CheckPSN, so it must arrive as one
// word. The fake checker writes its working folder, its file and its arguments to args.txt, one
// per line.
TEST_F(PackCheckTest, CheckerGetsTheFileAndItsOptionsWordForWordInTheTemporaryFolder) {
  const TPackRow p = Pack("00012300.007", "\"ЗГЛВ\"\r\n");
  // A program named CheckPSN gets each option letter as a word of its own.
  const QString named = QDir(psnFolder).filePath("CheckPSN.exe");
  ASSERT_TRUE(QFile::copy(db.Box().Cfg().CheckPSNFile, named));
  struct {
    QString program;
    QStringList options;
  } cases[] = {{db.Box().Cfg().CheckPSNFile, {U("U# & echo \"x\"")}},
               {named, {"U", "#", "&", "\""}}};
  for (const auto& c : cases) {
    db.Box().Cfg().CheckPSNFile = c.program;
    QString temp;
    EXPECT_EQ(RunPsn(p, c.program == named ? U("U#&\"") : U("U# & echo \"x\""), &temp), 0);
    const QStringList seen = ReadUtf8(QDir(psnFolder).filePath("args.txt")).split('\n');
    ASSERT_EQ(seen.size(), 2 + c.options.size());
    EXPECT_EQ(QDir(seen[0]).canonicalPath(), QDir(tempFolder).canonicalPath());
    EXPECT_EQ(seen[1], QDir(tempFolder).filePath("00012300.007"));
    EXPECT_EQ(seen.mid(2), c.options);
    EXPECT_EQ(temp, seen[1]);
    // Nothing the options said was run: no file "x" anywhere near.
    EXPECT_FALSE(QFileInfo::exists(QDir(tempFolder).filePath("x")));
  }
}

// The fake exits with the number after "E". PsnFinished returns true only when a code has no error
// text. Only then does PsnReportShown store the report path in LastLogName and delete the
// temporary copy; after an error the copy is kept.
TEST_F(PackCheckTest, EveryExitCodeOfTheTableLeadsToItsReaction) {
  const TPackRow p = Pack("00012300.007", "\"ЗГЛВ\"\r\n");
  const int codes[] = {0, 9, 10, 11, 12, 13, 14, 100, 101, 102, 200, 255, 266, 42};
  for (int code : codes) {
    db.Io().messages.clear();
    QString temp;
    const int exit = RunPsn(p, QStringLiteral("E%1").arg(code), &temp);
    // A process exit status keeps only its low byte, so 266 comes back as 10 and only low bytes
    // are compared.
    EXPECT_EQ(exit & 0xFF, code & 0xFF);
    TPackCheck check(db.Box());
    const bool show = check.PsnFinished(exit);
    const std::optional<QString> error = TCheckPsnCall::ExitCodeError(code);
    EXPECT_EQ(show, !error.has_value()) << code;
    if (error) {
      EXPECT_EQ(db.Io().Texts("error"), QStringList{*error}) << code;
      EXPECT_TRUE(QFileInfo::exists(temp)) << "the copy stays after an error";
    } else {
      const QString report = check.PsnCall(temp).reportPath;
      check.PsnReportShown(report, temp);
      EXPECT_EQ(db.Box().Cfg().LastLogName, report);
      EXPECT_FALSE(QFileInfo::exists(temp));
      EXPECT_EQ(TCheckReport::Read(report).Rows().size(), 3);
    }
  }
}

// Option "H" keeps the fake running. The first Terminate stops it; a second finds nothing to stop
// and returns false. The finished callback must not fire for a stopped run.
TEST_F(PackCheckTest, HangingCheckerIsStoppedByTheUser) {
  const TPackRow p = Pack("00012300.007", "x");
  db.Box().Cfg().CheckPSNOpt = "H";
  TPackCheck check(db.Box());
  const std::optional<QString> copy = check.Prepare(p);
  ASSERT_TRUE(copy);
  TCheckPsnProcess process;
  bool ended = false;
  process.finished = [&](int) { ended = true; };
  ASSERT_TRUE(process.Start(check.PsnCall(*copy), nullptr));
  EXPECT_TRUE(process.Running());
  EXPECT_TRUE(process.Terminate());
  EXPECT_FALSE(process.Running());
  EXPECT_FALSE(ended) << "a stopped run reports no result";
  EXPECT_FALSE(process.Terminate());
}

// Prepare refuses four ways: no pack at all, a text pack while CheckPSN is off, an XML pack while
// CheckXML is off, and a pack row begun but never completed, which has no file.
TEST_F(PackCheckTest, ACheckerThatIsNotConnectedOrAPackWithoutFileIsRefused) {
  TPackCheck check(db.Box());
  EXPECT_FALSE(check.Prepare(std::nullopt));
  EXPECT_EQ(db.Io().Texts("warning"), QStringList{U("Нет выгруженных пачек.")});
  const TPackRow text = Pack("00012300.007", "x");
  const TPackRow xml = Pack("PFR-700-Y-2004-ORG-087-001-012345-DCK-00007-DPT-000000-DCK-00000.XML", "<x/>");
  struct {
    const TPackRow* pack;
    bool usePsn, useXml;
    const char* warning;
  } cases[] = {{&text, false, true, "Не подключена программа CheckPSN.\r\nПодключить программу проверки CheckPSN\r\nможно в "
                                     "пункте \"Программы проверки\" меню \"Настройки\" главного меню."},
               {&xml, true, false, "Не подключена программа CheckXML.\r\nПодключить программу проверки CheckXML\r\nможно в "
                                    "пункте \"Программы проверки\" меню \"Настройки\" главного меню."}};
  for (const auto& c : cases) {
    db.Io().messages.clear();
    db.Box().Cfg().UseCheckPSN = c.usePsn;
    db.Box().Cfg().UseCheckXML = c.useXml;
    EXPECT_FALSE(check.Prepare(*c.pack));
    EXPECT_EQ(db.Io().Texts("warning"), QStringList{U(c.warning)});
  }
  // CheckPSN is switched back on so that the bare row fails on its missing file and not on the
  // disabled checker.
  db.Box().Cfg().UseCheckPSN = true;
  db.Io().messages.clear();
  const qint64 bare = reg.BeginPackRow({2004, 0, 8, U("ИН41"), 1, 0, 0, QDate(2005, 1, 15)});
  EXPECT_FALSE(check.Prepare(*reg.Row(bare)));
  EXPECT_EQ(db.Io().Texts("error"), QStringList{U("Пачка не содержит файл.\r\nПереформируйте пачку.")});
}

// The fake library logs each call to calls.txt; Run must call init, validate, logname and free in
// that order and put the report in the checker's folder.
TEST_F(PackCheckTest, XmlCheckerLibraryRunsItsFourCallsAndNamesItsReport) {
  const TPackRow xml = Pack("PFR-700-Y-2004-ORG-087-001-012345-DCK-00007-DPT-000000-DCK-00000.XML", "<x/>");
  TPackCheck check(db.Box());
  const std::optional<QString> copy = check.Prepare(xml);
  ASSERT_TRUE(copy);
  const CheckXmlLibrary::TOutcome out = CheckXmlLibrary::Run(check.XmlLibrary(), *copy, 0);
  EXPECT_TRUE(out.errors.isEmpty()) << out.errors.join('|').toStdString();
  EXPECT_EQ(out.reportPath, QDir(xmlFolder).filePath("report.html"));
  EXPECT_TRUE(ReadUtf8(out.reportPath).contains(*copy));
  EXPECT_EQ(ReadUtf8(QDir(xmlFolder).filePath("calls.txt")), QStringLiteral("init\nvalidate\nlogname\nfree\n"));
}

// A library lacking functions, a missing library and one whose init fails (flag file present) are
// checked; the last stops after init with neither errors nor a report.
TEST_F(PackCheckTest, XmlCheckerLibraryFailuresAreReported) {
  QTemporaryDir partial, missing, failing;
  ASSERT_TRUE(QFile::copy(QStringLiteral(KV_FAKE_CHECKXML_PARTIAL_DIR "/cpsnXML.dll"), partial.filePath("cpsnXML.dll")));
  ASSERT_TRUE(QFile::copy(QStringLiteral(KV_FAKE_CHECKXML_DIR "/cpsnXML.dll"), failing.filePath("cpsnXML.dll")));
  QFile flag(failing.filePath("init_fails"));
  ASSERT_TRUE(flag.open(QIODevice::WriteOnly));
  flag.close();
  const QString lib = "cpsnXML.dll";
  const auto p = CheckXmlLibrary::Run(QDir(partial.path()).filePath(lib), "/tmp/x.xml", 0);
  EXPECT_EQ(p.errors, QStringList{U("Ошибка инициализации функций в ") + QDir::toNativeSeparators(partial.filePath(lib))});
  const auto m = CheckXmlLibrary::Run(QDir(missing.path()).filePath(lib), "/tmp/x.xml", 0);
  EXPECT_EQ(m.errors, QStringList{U("Ошибка инициализации ") + QDir::toNativeSeparators(missing.filePath(lib))});
  const auto f = CheckXmlLibrary::Run(QDir(failing.path()).filePath(lib), "/tmp/x.xml", 0);
  EXPECT_TRUE(f.errors.isEmpty());
  EXPECT_TRUE(f.reportPath.isEmpty());
  EXPECT_EQ(ReadUtf8(failing.filePath("calls.txt")), QStringLiteral("init\n"));
}

// Row 0 (kAllRow) holds every line. Each "ФИО:" block adds to a person row, with the name before
// "#", the insurance number after it and the document number after "№". Blocks with the same
// number merge even when the names differ: Ivanov's two blocks give 4 + 3 = 7 lines. RowOfPfNum
// matches the number as digits only, "11223344595".
TEST(CheckReport, GroupsLinesByPersonAndColoursThem) {
  const QStringList lines = {U("  Проверяется файл 00012300.007"), "", U("ФИО: ИВАНОВ И И # 112-233-445 95 № 1"),
                             U("  Ошибка: дата"), U("  продолжение"), "", U("ФИО: ПЕТРОВ П № 2"),
                             U("  Предупреждение: адрес"), "", U("ФИО: ИВАНОВ ИВАН # 112-233-445 95 № 3"),
                             U("  Ошибка: снова"), "", U("ФИО: СИДОРОВ"), U("строка")};
  const TCheckReport r = TCheckReport::FromLines(lines);
  ASSERT_EQ(r.Rows().size(), 4);
  EXPECT_EQ(r.Rows()[0].name, TCheckReport::kAllRow);
  EXPECT_EQ(r.Rows()[0].lines.size(), lines.size());
  const TCheckReportRow& ivanov = r.Rows()[1];
  EXPECT_EQ(ivanov.name, U("ИВАНОВ И И"));
  EXPECT_EQ(ivanov.pfNum, U("112-233-445 95"));
  EXPECT_EQ(ivanov.docNum, U("1"));
  EXPECT_EQ(ivanov.lines.size(), 7);  // two blocks, each with its ending empty line
  EXPECT_EQ(r.Rows()[2].name, U("ПЕТРОВ П"));
  EXPECT_EQ(r.Rows()[2].pfNum, QString());
  EXPECT_EQ(r.Rows()[2].docNum, U("2"));
  EXPECT_EQ(r.Rows()[3].name, U("СИДОРОВ"));
  EXPECT_EQ(r.RowOfPfNum("11223344595"), 1);
  EXPECT_EQ(r.PfNumbers(), QStringList{"11223344595"});

  using C = TCheckReport::TColour;
  // The header line is blue; an error line and its continuation are red; a warning is green; all
  // else is normal.
  const std::vector<C> colours = TCheckReport::Colours(r.Rows()[0].lines);
  const std::vector<C> expected = {C::Blue, C::Normal, C::Normal, C::Red, C::Red, C::Normal, C::Normal,
                                   C::Green, C::Normal, C::Normal, C::Red, C::Normal, C::Normal, C::Normal};
  EXPECT_EQ(colours, expected);
}

// With no insurance numbers, blocks merge by name: 3 + 2 = 5 lines.
TEST(CheckReport, WithoutInsuranceNumbersBlocksGroupByName) {
  const TCheckReport r = TCheckReport::FromLines({U("ФИО: А Б В № 1"), U("x"), "", U("ФИО: А Б В № 2"), U("y")});
  ASSERT_EQ(r.Rows().size(), 2);
  EXPECT_EQ(r.Rows()[1].lines.size(), 5);
  EXPECT_FALSE(r.HasPfNumbers());
}

// Only numbers found in the database are marked (1 and 3); the unknown number is skipped, so the
// count is 2 and the mark added beforehand is gone. Marks are then sorted by insurance number.
TEST(CheckMarks, PersonsOfTheReportAreMarkedByInsuranceNumber) {
  TTempDatabase db(3);  // insurance numbers 00000000001 … 00000000003
  db.Box().Marks().Add({1, 2, "X", "", "", ""});
  int count = 0;
  const TCheckReport r = TCheckReport::FromLines(
      {U("ФИО: ФАМИЛИЯ1 # 000-000-000 01 № 1"), "", U("ФИО: ЧУЖОЙ # 999-999-999 99 № 2"), "",
       U("ФИО: ФАМИЛИЯ3 # 000-000-000 03 № 3")});
  EXPECT_TRUE(CheckMarks::Mark(db.Box(), r, &count));
  EXPECT_EQ(count, 2);
  ASSERT_EQ(db.Box().Marks().Items().size(), 2u);
  EXPECT_EQ(db.Box().Marks().SortKey(), TSelRec::kByPfNum);
  EXPECT_EQ(db.Box().Marks().Items()[0].pfNum, QStringLiteral("00000000001"));
  EXPECT_EQ(db.Box().Marks().Items()[1].fam, U("ФАМИЛИЯ3"));

  // A report without insurance numbers returns false, leaves no marks and shows an error.
  EXPECT_FALSE(CheckMarks::Mark(db.Box(), TCheckReport::FromLines({U("ФИО: А № 1")})));
  EXPECT_TRUE(db.Box().Marks().Items().empty());
  EXPECT_EQ(db.Io().Texts("error"), QStringList{U("В списке отчета отсутствуют данные по страховым номерам")});
}

}  // namespace
