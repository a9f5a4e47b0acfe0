// The written XML packs, byte for byte: every kind, with awkward values
// (escaped characters, required and pruned empty elements, blocks with and
// without lines, a document refused in the middle, a writer used for two
// packs, a template of the user's own). The kept files are what this
// program wrote; a change to the writer must keep them.
// KVARIS_WRITE_KEPT_PACKS=1 writes them anew (only after a deliberate
// change of the output).
#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

#include "exchange/xml/format_xml.h"
#include "exchange/xml/xml_kinds.h"
#include "exchange/xml/xml_pack_document.h"
#include "platform/text.h"
#include "xml_test_records.h"

using namespace XmlTest;

namespace {

const char* const kKeptDir = KVARIS_SOURCE_DIR "/tests/exchange/xml/written_packs";

void PutNode(TRecordWriter& w, const TRecordNode& n) {
  w.PutRecord(n.record.Type(), n.record);
  for (const auto& c : n.children) PutNode(w, c);
}

QString CategoryName(const QString& code) {
  return code == QStringLiteral("НР") ? U("НАЕМНЫЕ РАБОТНИКИ & <ПРОЧИЕ>") : QString();
}

QString CountryName(int code) { return code == 276 ? U("ГЕРМАНИЯ \"ФРГ\"") : QString(); }

// Writes the packs with one writer, one after another, and returns the
// bytes of each file.
QList<QByteArray> WritePacks(const std::vector<TPack>& packs, const QString& templateFolder = QString()) {
  QTemporaryDir dir;
  TFormatXML w;
  w.SetQuiet(true);
  w.SetOutputFolder(dir.path());
  w.SetCategoryNames(CategoryName);
  w.SetCountryNames(CountryName);
  QList<QByteArray> out;
  for (const TPack& p : packs) {
    EXPECT_TRUE(w.BeginFile(p.kind, templateFolder)) << w.LastError().toStdString();
    w.PutRecord(RecType::ZGLV, p.zglv);
    w.PutRecord(RecType::RBTD, p.rbtd);
    w.PutRecord(RecType::PACHK, p.pachk);
    for (const auto& d : p.docs) {
      PutNode(w, d);
      w.EmitDocument();  // a refused document leaves the pack as it was
    }
    EXPECT_TRUE(w.FinishFile()) << w.LastError().toStdString();
    QFile f(w.FileName());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << w.FileName().toStdString();
    out << f.readAll();
  }
  return out;
}

TAddressBlock ForeignAddress() {
  TAddressBlock a;
  a.country = 276;
  a.UpdateText();
  a.text = U("BERLIN, UNTER DEN LINDEN 5 <HOF> & \"HAUS\"");
  return a;
}

// The organisation with every awkward value: no INN (required, kept
// empty), an entrepreneur without KPP, names with characters to escape.
TRecord AwkwardRbtd() {
  TRecord r = MakeRbtd(true);
  r.SetStr(Rbtd::Inn, QString());
  r.SetStr(Rbtd::Kpp, QString());
  r.SetStr(Rbtd::FullName, U("ИП ПЕТРОВ П.П. \"ЛУЧ\" & 'СЫН' <ОПТ> > 1\t2"));
  r.SetStr(Rbtd::ShortName, U("A&B<C>D\"E'F"));
  return r;
}

// SZV-4-1 with periods of every shape and a document of another kind in
// the middle, which the writer refuses.
TPack AwkwardSzv41() {
  TPack p = Pack(RecType::IN41, 0);
  p.rbtd = AwkwardRbtd();
  p.pachk.SetStr(Pachk::AddTariff, U("ОСНВ"));
  p.pachk.SetStr(Pachk::TerrCond, QString());
  p.pachk.SetStr(Pachk::CorrType, QString());
  p.pachk.SetReal(Pachk::SumInsurance, 0);
  p.pachk.SetReal(Pachk::SumFunded, 0);
  p.pachk.SetReal(Pachk::SumAddTariff, 0);
  p.docs.push_back(detail::Document(RecType::IN41, 1, 0));  // no periods
  TRecordNode many = detail::Document(RecType::IN41, 2, 7);
  many.record.SetAddress(In41::Address, ForeignAddress());
  many.record.SetStr(In41::Surname, U("О'КОННОР & <СЫН>"));
  p.docs.push_back(many);
  p.docs.push_back(detail::Document(RecType::ANKT, 0, 0));  // not of the pack's kind
  TRecordNode empty = detail::Document(RecType::IN41, 3, 1);
  empty.record.SetAddress(In41::Address, TAddressBlock());
  empty.record.SetStr(In41::Patronymic, QString());
  empty.record.SetInt(In41::DisMonths, 0);
  empty.record.SetInt(In41::DisDays, 0);
  p.docs.push_back(empty);
  return p;
}

TPack AwkwardSzv42() {
  TPack p = Pack(RecType::IN42, 3);
  p.rbtd = AwkwardRbtd();
  p.docs[1].record.SetDate(In42::PeriodBegin, 0);  // no period: the block goes
  p.docs[2].record.SetAddress(In42::Address, ForeignAddress());
  return p;
}

TPack AwkwardSzvk() {
  TPack p = Pack(RecType::KONV, 3, 4);
  p.docs.push_back(detail::Document(RecType::KONV, 4, 0));
  p.docs.back().record.SetStr(Konv::LiveCond, QString());
  p.docs.back().record.SetStr(Konv::BirthKind, QString());
  p.docs.back().record.SetDate(Konv::BirthDate, 0);
  return p;
}

TPack AwkwardQuestionnaires() {
  TPack p = Pack(RecType::OBMN, 3);
  p.rbtd = AwkwardRbtd();
  TRecord& r = p.docs[1].record;
  for (int f : {Obmn::Surname, Obmn::FirstName, Obmn::Patronymic, Obmn::Sex, Obmn::Citizenship, Obmn::Phone,
                Obmn::BirthCountry, Obmn::BirthSettle, Obmn::BirthDistrict, Obmn::BirthRegion})
    r.SetStr(f, QString());
  r.SetStr(Obmn::BirthKind, QString());
  r.SetDate(Obmn::BirthDate, 0);
  r.SetAddress(Obmn::RegAddress, TAddressBlock());
  r.SetAddress(Obmn::FactAddress, ForeignAddress());
  return p;
}

TPack AwkwardSzv13() {
  TPack p = Pack(RecType::IN30, 3, 0);
  p.rbtd = AwkwardRbtd();
  p.docs[1] = detail::Document(RecType::IN30, 1, 5);
  return p;
}

struct TKeptCase {
  std::string name;
  std::function<std::vector<TPack>()> packs;
  bool ownTemplate = false;
};

QString KindFile(int kind) {
  return QFileInfo(XmlKinds::TemplateFile(kind)).completeBaseName().remove(QStringLiteral("template_"));
}

std::vector<TKeptCase> Cases() {
  std::vector<TKeptCase> cases;
  for (int kind : Kinds()) {
    cases.push_back({"every_" + KindFile(kind).toStdString(), [kind] { return std::vector<TPack>{Pack(kind, 4, 3)}; }});
  }
  cases.push_back({"awkward_IN41", [] { return std::vector<TPack>{AwkwardSzv41()}; }});
  cases.push_back({"awkward_IN42", [] { return std::vector<TPack>{AwkwardSzv42()}; }});
  cases.push_back({"awkward_SZV-K", [] { return std::vector<TPack>{AwkwardSzvk()}; }});
  cases.push_back({"awkward_OBMN", [] { return std::vector<TPack>{AwkwardQuestionnaires()}; }});
  cases.push_back({"awkward_IN30", [] { return std::vector<TPack>{AwkwardSzv13()}; }});
  // One writer, three packs: nothing of a pack stays for the next.
  cases.push_back({"one_writer", [] {
                     TPack second = Pack(RecType::IN41, 2, 1);
                     second.pachk.SetInt(Pachk::Number, 8);
                     return std::vector<TPack>{Pack(RecType::IN41, 3, 2), second, Pack(RecType::IN42, 1)};
                   }});
  cases.push_back({"own_template_ANKT", [] { return std::vector<TPack>{Pack(RecType::ANKT, 2)}; }, true});
  return cases;
}

// A questionnaire template of the user's own: an attribute, a text of the
// template's own, a CDATA section and an element the writer never fills.
QString OwnTemplateFolder(const QTemporaryDir& dir) {
  QFile in(TXMLDataFromSPU::TemplatePath(RecType::ANKT, QString()));
  EXPECT_TRUE(in.open(QIODevice::ReadOnly));
  QString t = Text::FromAnsi(in.readAll());
  t.replace(U("<Телефон></Телефон>"), U("<Телефон вид=\"дом &amp; &lt;раб&gt;\"></Телефон>"));
  t.replace(U("<Гражданство></Гражданство>"),
            U("<Гражданство></Гражданство>\r\n\t\t\t<Примечание><![CDATA[a<b & c]]></Примечание>"
              "\r\n\t\t\t<Пустое><Внутри></Внутри></Пустое>\r\n\t\t\t<Постоянное>ДА</Постоянное>"));
  QFile out(QDir(dir.path()).filePath(QStringLiteral("template_ANKT.xml")));
  EXPECT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(Text::ToAnsi(t));
  return dir.path();
}

QString KeptPath(const std::string& name, int i) {
  return QDir(QString::fromUtf8(kKeptDir))
      .filePath(QStringLiteral("%1_%2.xml").arg(QString::fromStdString(name)).arg(i + 1));
}

TEST(FormatXmlBytes, WrittenPacksAreTheKeptFiles) {
  const bool rewrite = qEnvironmentVariableIsSet("KVARIS_WRITE_KEPT_PACKS");
  if (rewrite) QDir().mkpath(QString::fromUtf8(kKeptDir));
  int compared = 0;
  for (const TKeptCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    QTemporaryDir templates;
    const QList<QByteArray> files = WritePacks(c.packs(), c.ownTemplate ? OwnTemplateFolder(templates) : QString());
    for (int i = 0; i < files.size(); ++i) {
      const QString path = KeptPath(c.name, i);
      if (rewrite) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(files[i]);
        continue;
      }
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
      const QByteArray want = f.readAll();
      if (files[i] != want) {
        // The first line that differs, for the message.
        const QList<QByteArray> a = want.split('\n'), b = files[i].split('\n');
        qsizetype line = 0;
        while (line < a.size() && line < b.size() && a[line] == b[line]) ++line;
        ADD_FAILURE() << path.toStdString() << " differs at line " << line + 1 << ":\n kept:    "
                      << Text::FromAnsi(a.value(line)).toStdString() << "\n written: "
                      << Text::FromAnsi(b.value(line)).toStdString();
      }
      ++compared;
    }
  }
  if (!rewrite) {
    EXPECT_EQ(compared, int(Kinds().size()) + 5 + 3 + 1);
  }
}

// The kept files show what they must: escaped texts, the required empty
// INN, the refused document left out, windows-1251 bytes.
TEST(FormatXmlBytes, KeptFilesShowTheAwkwardValues) {
  QFile f(KeptPath("awkward_IN41", 0));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  const QString text = Text::FromAnsi(bytes);
  EXPECT_TRUE(bytes.contains(Text::ToAnsi(U("<Фамилия>О'КОННОР &amp; &lt;СЫН&gt;</Фамилия>"))));
  EXPECT_TRUE(text.contains(U("<НаименованиеОрганизации>ИП ПЕТРОВ П.П. \"ЛУЧ\" &amp; 'СЫН' &lt;ОПТ&gt; &gt; 1\t2</НаименованиеОрганизации>")));
  EXPECT_TRUE(text.contains(U("<ИНН />")));
  EXPECT_FALSE(text.contains(U("<КПП")));
  EXPECT_FALSE(text.contains(U("АНКЕТА_ЗЛ")));
  EXPECT_EQ(text.count(U("<ИС_СЗВ-4-1>")), 3);
  EXPECT_TRUE(text.contains(U("<Количество>3</Количество>\n\t\t\t\t</НаличиеДокументов>")));
  EXPECT_FALSE(text.contains(U("ИтогоСуммаВзносов")));
}

}  // namespace
