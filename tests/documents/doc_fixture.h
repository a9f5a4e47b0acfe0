#pragma once
// A temporary database with the classifier rows the documents look up
// (country 643, the identity-document kinds) and helpers that add a
// person's rows field by field, and a small forming loop that writes the
// packs of a document kind the way the pack engine drives it.
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QVariant>

#include "documents/pf_doc.h"
#include "platform/text.h"
#include "support/temp_database.h"

using TFields = QMap<QString, QVariant>;

inline QString U(const char* s) { return QString::fromUtf8(s); }

class TDocFixture {
public:
  static constexpr int kYear = 2004;

  TDocFixture() {
    db.Box().SetReportYear(kYear);
    Add("Dbf_CLCntr", {{"CODE", 643}, {"COUNTRY", U("РОССИЯ")}});
    Add("Dbf_CLDocum", {{"NUM", 1}, {"ST_CODE", U("ПАСПОРТ РОССИИ")}, {"NAME", U("Паспорт гражданина России")}});
    Add("Dbf_CLDocum", {{"NUM", 9}, {"ST_CODE", U("ПРОЧЕЕ")}, {"NAME", U("Прочее")}});
  }

  TDataBox& Box() { return db.Box(); }

  // The reporting year of the rows added and of the packs formed from now on.
  void SetYear(int year) {
    year_ = year;
    db.Box().SetReportYear(year);
  }
  int Year() const { return year_; }

  void Add(const QString& table, const TFields& fields) {
    TDbTable& t = db.T(table);
    t.Append();
    for (auto it = fields.begin(); it != fields.end(); ++it) t.SetFieldValue(it.key(), it.value());
    t.Post();
  }

  // A person with the given fields; returns its UNIQNUM.
  qint64 AddPerson(const TFields& fields) {
    TDbTable& p = db.T("Dbf_PersInfo");
    p.Append();
    for (auto it = fields.begin(); it != fields.end(); ++it) p.SetFieldValue(it.key(), it.value());
    const qint64 key = p.GetInt("UNIQNUM");
    p.Post();
    return key;
  }

  // A row of a person-and-year table (PersDue, Change, Dupl) for the year.
  void AddYearRow(const QString& table, qint64 person, TFields fields) {
    fields["UNIQLEV1"] = person;
    fields["InfoYear"] = year_;
    Add(table, fields);
  }

  // A work period of the year; returns its key for the privileged lines.
  qint64 AddStage(qint64 person, TFields fields) {
    const qint64 key = ++stageKey_;
    fields["UNIQNUM"] = key;
    fields["UNIQLEV1"] = person;
    fields["InfoYear"] = year_;
    Add("Dbf_Stage", fields);
    return key;
  }
  void AddPriv(qint64 stage, TFields fields) {
    fields["UNIQLEV1"] = stage;
    Add("Dbf_PrivStg", fields);
  }

  // Puts the person table on a person.
  void GoTo(qint64 person) {
    TDbTable& p = db.T("Dbf_PersInfo");
    ASSERT_TRUE(p.Locate("UNIQNUM", person));
    Box().ScopeChildren();
  }

  // Forms the packs of all persons (in the export order) as the pack
  // engine would; returns the files' lines, one list per pack.
  QList<QStringList> Form(TPFDoc& doc) {
    QList<QStringList> packs;
    TPackFile* pack = doc.PackFile();
    doc.ChangeOptions([&](TDocOptions& o) { o.date = QDate(2005, 1, 15); o.year = year_; });
    doc.BuildExportOrder();
    TExportOrder& order = doc.Order();
    auto begin = [&] {
      doc.RememberGroupKey();
      doc.ResetTypes();
      doc.ResetPackCounters();
      EXPECT_TRUE(pack->OpenWrite(dir.filePath("work")));
      doc.BeginPackRecords();
    };
    auto end = [&] {
      doc.EndPackRecords();
      EXPECT_TRUE(pack->CloseWrite()) << pack->ErrorCode();
      packs << Lines(pack->FinalFileName());
      QFile::remove(pack->FinalFileName());
      doc.NextPack();
    };
    bool open = false;
    for (order.First(); !order.Eof(); order.Next()) {
      EXPECT_TRUE(doc.GoToCurrent());
      const bool continues = doc.FormContinues();
      doc.SetSheetsOfDocument(continues ? 0 : 1);
      if (!open) {
        begin();
        open = true;
      } else if (doc.PackFull()) {
        end();
        begin();
      }
      doc.SetPersonPosition(doc.DocsInPack());
      if (!continues) {
        doc.BeforeForm();
        doc.AfterForm();
      }
      doc.CountDocument();
      doc.PutDocument();
      EXPECT_FALSE(doc.WriteFailed());
      EXPECT_TRUE(pack->WriteDocument()) << pack->ErrorCode();
      doc.AddListEntry();
    }
    if (open) end();
    return packs;
  }

  static QStringList Lines(const QString& file) {
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    QStringList lines = Text::FromOem(f.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
  }

  TTempDatabase db;
  QTemporaryDir dir;

private:
  qint64 stageKey_ = 1000;
  int year_ = kYear;
};
