#pragma once
// A temporary database with one organisation, opened by the data module,
// into which tests put persons with their rows.
#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "person_cases.h"
#include "platform/error.h"
#include "storage/data_box.h"
#include "support/scripted_user_io.h"

class TCheckDatabase {
public:
  TCheckDatabase() {
    if (!dir_.isValid()) throw TKvError(QStringLiteral("no temporary folder"));
    box = std::make_unique<TDataBox>(io);
    TDataBoxOptions o;
    o.programFolder = dir_.path();
    o.programVersion = QStringLiteral("1.0.0.1");
    o.baseFolder = dir_.filePath(QStringLiteral("Base"));
    o.firstOrganisation = [](TDataBox&, TDbTable& org) {
      org.SetString("VIEWNAME", QStringLiteral("ТЕСТ"));
      org.SetString("REGNUM", QStringLiteral("087000000001"));
      return true;
    };
    try {
      box->Create(o);
    } catch (const TKvError& e) {
      // The particular reason went to the user before the general one.
      QStringList said;
      for (const auto& m : io.messages) said << m.kind + ": " + m.text;
      throw TKvError(e.Text() + '\n' + said.join('\n'));
    }
  }

  QString Folder() const { return dir_.path(); }

  // Appends a person with the rows of the data; rows marked "@other" go
  // to the previous year or to another person. The person becomes current
  // and the child tables follow it for `year`.
  qint64 AddPerson(const TPersonData& d, int year) {
    box->SetReportYear(year);
    TDbTable& pers = box->Get("Dbf_PersInfo");
    pers.Append();
    Fill(pers, d.person);
    pers.Post();
    const qint64 key = pers.GetInt("UNIQNUM");
    for (auto it = d.children.begin(); it != d.children.end(); ++it) {
      TDbTable& t = box->Get(it.key());
      for (const TRow& row : it.value()) {
        t.Append();
        Fill(t, row);
        const QString other = row.value(kOther);
        t.SetNumber("UNIQLEV1", double(other == "person" ? key + 100000 : key));
        if (t.HasField("InfoYear")) t.SetNumber("InfoYear", other == "year" ? year - 1 : year);
        if (t.HasField("UNIQNUM") && t.GetInt("UNIQNUM") == 0) t.SetNumber("UNIQNUM", double(++rowKey_));
        t.Post();
      }
      // A row posted outside the range stays current, and an unchanged
      // range is not applied again: make the next restriction start afresh.
      t.ClearScope();
    }
    GoToPerson(key);
    return key;
  }

  // Makes the person current; the child tables follow.
  void GoToPerson(qint64 key) {
    TDbTable& pers = box->Get("Dbf_PersInfo");
    if (!pers.Locate("UNIQNUM", QVariant(key))) throw TKvError(QStringLiteral("person not found"));
    box->ScopeChildren();
  }

  TScriptedUserIo io;
  std::unique_ptr<TDataBox> box;

private:
  static void Fill(TDbTable& t, const TRow& row) {
    for (auto it = row.begin(); it != row.end(); ++it)
      if (it.key() != kOther) t.SetString(it.key(), it.value());
  }

  QTemporaryDir dir_;
  qint64 rowKey_ = 1000;
};
