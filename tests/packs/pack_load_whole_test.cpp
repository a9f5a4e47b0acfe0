// A pack file loads whole or not at all, in both formats: whatever fails
// (a document that cannot be written, a disk that fills at any byte) the
// database files are byte for byte as before, and the data module reads
// them right afterwards; a file that was cut or does not add up loads
// nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <map>

#include "codes/work_modes.h"
#include "documents/doc_fixture.h"
#include "packs/pack_forming.h"
#include "packs/pack_load.h"
#include "platform/text.h"
#include "platform/write_fault.h"

namespace {

constexpr int kYear = TDocFixture::kYear;

// Every file of a database folder, by its path inside it.
using TFiles = std::map<QString, QByteArray>;

TFiles FilesOf(const QString& root) {
  TFiles files;
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) files[QDir(root).relativeFilePath(path)] = f.readAll();
  }
  return files;
}

// The first file that differs, for the message.
std::string FirstDifference(const TFiles& a, const TFiles& b) {
  for (const auto& [name, bytes] : a) {
    const auto it = b.find(name);
    if (it == b.end()) return "missing " + name.toStdString();
    if (it->second != bytes) return "changed " + name.toStdString();
  }
  for (const auto& [name, bytes] : b)
    if (!a.count(name)) return "new " + name.toStdString();
  return {};
}

int CountRows(TDbTable& t) {
  t.SetFiltered(false);
  t.SetTag(QString());
  int n = 0;
  for (t.First(); !t.Eof() && t.RecNo() != 0; t.Next()) ++n;
  return n;
}

// What the data module shows: rows per table and every period.
QStringList Shown(TDocFixture& f) {
  QStringList s;
  for (const char* t : {"Dbf_PersInfo", "Dbf_PersDue", "Dbf_Stage", "Dbf_PrivStg", "Dbf_Packs"})
    s << QStringLiteral("%1=%2").arg(t).arg(CountRows(f.db.T(t)));
  TDbTable& stage = f.db.T("Dbf_Stage");
  stage.SetTag("UniqLev1");
  for (stage.First(); !stage.Eof() && stage.RecNo() != 0; stage.Next())
    s << stage.GetString("UNIQLEV1") + ":" + stage.GetString("PER_BEGIN") + "-" + stage.GetString("PER_END");
  return s;
}

class PackLoadWhole : public ::testing::TestWithParam<bool> {
protected:
  TDocFixture source;
  QTemporaryDir out;

  PackLoadWhole() {
    TDbTable& org = source.db.T("Dbf_Organiz");
    org.Edit();
    org.SetString("KPP", "770101001");
    org.Post();
    // Three persons of one group, so one pack: periods with privileged
    // lines that loading again must never lose.
    const char* names[][3] = {{"СИДОРОВ", "ИВАН", "11223344595"},
                              {"КУЗНЕЦОВА", "АННА", "11223344696"},
                              {"ОРЛОВ", "ОЛЕГ", "11223344797"}};
    int i = 0;
    for (const auto& n : names) {
      const qint64 p = source.AddPerson({{"FAM", U(n[0])}, {"NAME1", U(n[1])}, {"PFNUM", n[2]}});
      source.AddYearRow("Dbf_PersDue", p, {{"CATCODE", U("НР")}, {"INFOTYPE", 1}, {"INSURPART", QString::number(100 * ++i)}});
      const qint64 s1 = source.AddStage(p, {{"PER_BEGIN", QDate(kYear, 1, i)}, {"PER_END", QDate(kYear, 6, 30)},
                                            {"TER_COND", U("РКС")}, {"SPEC_COND", U("27-1")}});
      source.AddPriv(s1, {{"SPEC_COND", U("27-2")}, {"WRK_RSN", U("ДЛОТПУСК")}});
      source.AddStage(p, {{"PER_BEGIN", QDate(kYear, 7, 1)}, {"PER_END", QDate(kYear, 12, 31)}, {"TER_COND", U("РКС")},
                          {"SPEC_COND", U("27-1")}});
    }
  }

  QString FormOne() {
    TFormingOptions o;
    o.mode = Codes::kModeSZV4;
    o.year = kYear;
    o.xml = GetParam();
    o.date = QDate(2005, 1, 15);
    o.countForms = false;
    o.keepFolder = out.path();
    o.includeUnloaded = true;
    const TFormingResult formed = TPackForming(source.Box()).Run(o);
    for (const TFormedPack& p : formed.packs)
      if (p.documents == 3) return QDir(out.path()).filePath(p.fileName);
    ADD_FAILURE() << "no pack of three documents";
    return {};
  }

  // A database that holds the pack's persons and periods already: loading
  // the pack again replaces their periods (removes and writes anew).
  static void Preload(TDocFixture& target, const QString& file) {
    const TLoadResult r = TPackLoad(target.Box()).Load(file);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
  }
};

// A document that cannot be written, the last one of the file: nothing of
// the two before stays, nor anything of its own.
TEST_P(PackLoadWhole, FailingTheLastDocumentLeavesTheDatabaseByteForByte) {
  const QString file = FormOne();
  for (bool preloaded : {false, true}) {
    SCOPED_TRACE(preloaded);
    TDocFixture target;
    if (preloaded) Preload(target, file);
    const QStringList shown = Shown(target);
    const TFiles before = FilesOf(target.db.ProgramFolder());
    TPackLoad load(target.Box());
    int persons = 0;
    load.SetJournalHook([&](const QString& table) {
      if (table == "Dbf_PersInfo" && ++persons == 3) throw TKvError(U("Диск переполнен"));
    });
    const TLoadResult r = load.Load(file);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(persons, 3);
    EXPECT_EQ(r.documents, 0);
    EXPECT_EQ(r.packRow, 0);
    EXPECT_TRUE(r.protocol.join('\n').contains(U("Документ 3 не загружен"))) << r.protocol.join('\n').toStdString();
    EXPECT_EQ(FirstDifference(before, FilesOf(target.db.ProgramFolder())), "");
    EXPECT_EQ(Shown(target), shown);
  }
}

// The disk fills at the first, second, middle and last byte of every
// write of new space a load makes: the files come back byte for byte each time (the undo needs no
// new space), the data module reads them right, and a load with room
// enough then gives the whole result.
TEST_P(PackLoadWhole, FullDiskAtEveryWriteLeavesTheDatabaseByteForByte) {
  const QString file = FormOne();
  // The writes of one load, counted on a twin of the database.
  std::vector<qint64> writes;
  {
    TDocFixture twin;
    Preload(twin, file);
    TWriteFault::Count();
    const TLoadResult r = TPackLoad(twin.Box()).Load(file);
    writes = TWriteFault::CountedWrites();
    TWriteFault::Off();
    ASSERT_TRUE(r.ok);
  }
  ASSERT_FALSE(writes.empty());
  std::vector<qint64> points;
  qint64 at = 0;
  for (qint64 w : writes) {
    for (qint64 k : {qint64(0), qint64(1), w / 2, w - 1})
      if (k < w && (points.empty() || points.back() < at + k)) points.push_back(at + k);
    at += w;
  }
  TDocFixture target;
  Preload(target, file);
  const QStringList shown = Shown(target);
  const TFiles before = FilesOf(target.db.ProgramFolder());
  int failed = 0;
  for (qint64 n : points) {
    SCOPED_TRACE(n);
    TLoadResult r;
    {
      TWriteFaultScope full(n);
      r = TPackLoad(target.Box()).Load(file);
    }
    if (r.ok) continue;  // a twin's count may differ by a write at the end
    ++failed;
    EXPECT_TRUE(r.error.contains(U("Недостаточно места на диске")) || r.error.contains(U("Не удалось")))
        << r.error.toStdString();
    EXPECT_FALSE(r.error.contains("space", Qt::CaseInsensitive)) << r.error.toStdString();
    const std::string diff = FirstDifference(before, FilesOf(target.db.ProgramFolder()));
    ASSERT_EQ(diff, "") << r.protocol.join('\n').toStdString();
    ASSERT_EQ(Shown(target), shown);
  }
  EXPECT_GT(failed, int(points.size()) * 9 / 10);
  RecordProperty("points", int(points.size()));
  const TLoadResult r = TPackLoad(target.Box()).Load(file);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_EQ(r.documents, 3);
  QStringList expected = shown;
  expected[4] = QStringLiteral("Dbf_Packs=2");
  EXPECT_EQ(Shown(target), expected);
}

// A file damaged on its way: it loads nothing, says why in Russian, and
// the database stays byte for byte as it was.
struct TDamageCase {
  const char* name;
  bool xml;
  // Changes the file's text (lines without their ends for a text pack,
  // the whole text for XML).
  std::function<void(QStringList& lines, QString& text)> damage;
  const char* says;
  bool keepLastLineEnd = true;  // text: the file ends with a line end
};

bool IsTag(const QString& line, const char* tag) {
  return line.startsWith(U(tag) + ",") || line.startsWith("\"" + U(tag) + "\"");
}

int LastLine(const QStringList& lines, const char* tag) {
  for (int i = int(lines.size()) - 1; i >= 0; --i)
    if (IsTag(lines[i], tag)) return i;
  return -1;
}

QString FirstFields(const QString& line, int n) { return line.section(',', 0, n - 1); }

const TDamageCase kDamage[] = {
    {"text_cut_in_last_line", false,
     [](QStringList& l, QString&) {
       while (!l.isEmpty() && l.back().isEmpty()) l.removeLast();
       l.back() = l.back().left(l.back().size() / 2);
     },
     "Не найден конец строки", false},
    {"text_short_document_line", false,
     [](QStringList& l, QString&) {
       const int i = LastLine(l, "ИН41");
       l[i] = FirstFields(l[i], 4);
     },
     "меньше полей"},
    {"text_cut_in_period_line", false,
     [](QStringList& l, QString&) {
       const int i = LastLine(l, "СТАЖ");
       l = l.mid(0, i + 1);
       l[i] = l[i].left(l[i].size() / 2);
     },
     "Не найден конец строки", false},
    {"text_period_line_ends_short", false,
     [](QStringList& l, QString&) {
       const int i = LastLine(l, "СТАЖ");
       l = l.mid(0, i + 1);
       l[i] = FirstFields(l[i], 3);
     },
     "меньше полей"},
    {"text_last_document_missing", false,
     [](QStringList& l, QString&) { l = l.mid(0, LastLine(l, "ИН41")); },
     "не соответствует фактическому наличию"},
    {"text_period_ends_before_it_begins", false,
     [](QStringList& l, QString&) {
       const int i = LastLine(l, "СТАЖ");
       QStringList f = l[i].split(',');
       std::swap(f[2], f[3]);
       l[i] = f.join(',');
     },
     "начало периода"},
    {"text_sum_beyond_any_field", false,
     [](QStringList& l, QString&) {
       const int i = LastLine(l, "ИН41");
       QStringList f = l[i].split(',');
       f[8] = QStringLiteral("99999999999999999999.99");
       l[i] = f.join(',');
     },
     "Сумма вне допустимых пределов"},
    {"xml_reference_to_nul", true, [](QStringList&, QString& t) { t.replace(U("ОРЛОВ"), U("ОР&#0;ЛОВ")); },
     "не является правильным XML"},
    {"xml_reference_to_surrogate", true, [](QStringList&, QString& t) { t.replace(U("ОРЛОВ"), U("ОР&#xD800;ЛОВ")); },
     "не является правильным XML"},
    {"xml_reference_out_of_range", true,
     [](QStringList&, QString& t) { t.replace(U("ОРЛОВ"), U("ОР&#99999999;ЛОВ")); }, "не является правильным XML"},
    {"xml_undefined_entity", true, [](QStringList&, QString& t) { t.replace(U("ОРЛОВ"), U("ОР&bogus;ЛОВ")); },
     "не является правильным XML"},
    {"xml_tags_mismatch", true,
     [](QStringList&, QString& t) {
       const int at = int(t.indexOf(U("</Фамилия>")));
       t.replace(at, U("</Фамилия>").size(), U("</Имя>"));
     },
     "закрывающий тег не соответствует открывающему"},
};

class DamagedPack : public PackLoadWhole {};

TEST_P(DamagedPack, LoadsNothingAndSaysWhyInRussian) {
  const QString file = FormOne();
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  f.close();
  TDocFixture target;
  const TFiles before = FilesOf(target.db.ProgramFolder());
  for (const TDamageCase& c : kDamage) {
    if (c.xml != GetParam()) continue;
    SCOPED_TRACE(c.name);
    QStringList lines;
    QString text;
    QByteArray damaged;
    if (c.xml) {
      text = Text::FromAnsi(bytes);
      c.damage(lines, text);
      damaged = Text::ToAnsi(text);
    } else {
      lines = Text::FromOem(bytes).split("\r\n");
      if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
      c.damage(lines, text);
      damaged = Text::ToOem(lines.join("\r\n") + (c.keepLastLineEnd ? "\r\n" : ""));
    }
    ASSERT_NE(damaged, bytes);
    const QString path = QDir(out.path()).filePath(QStringLiteral("damaged/") + QFileInfo(file).fileName());
    QDir().mkpath(QFileInfo(path).path());
    QFile d(path);
    ASSERT_TRUE(d.open(QIODevice::WriteOnly | QIODevice::Truncate));
    d.write(damaged);
    d.close();
    const TLoadResult r = TPackLoad(target.Box()).Load(path);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(U(c.says))) << r.error.toStdString();
    QString words = r.error;
    words.remove(QDir::toNativeSeparators(path)).remove(QFileInfo(path).fileName()).remove(QStringLiteral("&bogus;"));
    words.remove(QRegularExpression("\\b[A-Z_0-9]{4,}\\b"));  // a table's field name, as the tables spell it
    EXPECT_FALSE(words.contains(QRegularExpression("[A-Za-z]{4,}"))) << r.error.toStdString();
    EXPECT_EQ(FirstDifference(before, FilesOf(target.db.ProgramFolder())), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, DamagedPack, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "xml" : "text"); });

INSTANTIATE_TEST_SUITE_P(Formats, PackLoadWhole, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "xml" : "text"); });

}  // namespace
