#pragma once
// The shared temporary database with one organisation, into which tests
// put persons with their rows for the check rules.
#include "person_cases.h"
#include "platform/error.h"
#include "support/temp_database.h"

class TCheckDatabase : public TTempDatabase {
public:
  // Appends a person with the rows of the data; rows marked "@other" go
  // to the previous year or to another person. The person becomes current
  // and the child tables follow it for `year`.
  qint64 AddPerson(const TPersonData& d, int year) {
    Box().SetReportYear(year);
    TDbTable& pers = T("Dbf_PersInfo");
    pers.Append();
    Fill(pers, d.person);
    pers.Post();
    const qint64 key = pers.GetInt("UNIQNUM");
    for (auto it = d.children.begin(); it != d.children.end(); ++it) {
      TDbTable& t = T(it.key());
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
    TDbTable& pers = T("Dbf_PersInfo");
    if (!pers.Locate("UNIQNUM", QVariant(key))) throw TKvError(QStringLiteral("person not found"));
    Box().ScopeChildren();
  }

private:
  static void Fill(TDbTable& t, const TRow& row) {
    for (auto it = row.begin(); it != row.end(); ++it)
      if (it.key() != kOther) t.SetString(it.key(), it.value());
  }

  qint64 rowKey_ = 1000;
};
