/*
 * Builds a small address classifier in a folder: fixed row lists for objects, streets, houses and
 * abbreviations are written into dBase tables whose fields come from TKladrLayout.
 * WriteKladrFixture appends the caller's extra rows after the fixture's own, then writes each
 * table through WriteKladrTable. WriteKladrTable creates the file, opens it exclusively, sets the
 * text encoding and hands it to a filling callback. Options can leave out the house and
 * abbreviation tables or switch the text from cp866 to cp1251.
 */
#pragma once
// A small address classifier written by the published layout into a
// temporary folder: a few regions, districts, cities, settlements,
// streets and houses, among them names with quotes, ".OR." and brackets.
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "address/kladr_layout.h"
#include "platform/dbf/dbf_table.h"

struct TKladrRow {
  const char* name;
  const char* socr;
  const char* code;
  const char* index;
  // Only Kladr.dbf rows get STATUS written; the street filler never sets it, so street rows leave
  // it empty.
  const char* status;  // Kladr.dbf only
};

struct THouseRow {
  const char* name;
  const char* code;
  const char* index;
};

struct TSocrRow {
  const char* level;
  const char* scname;
  const char* socrname;
};

// A function-local static, so the rows are built once on first call and every caller gets the same
// list.
inline const std::vector<TKladrRow>& FixtureKladr() {
  static const std::vector<TKladrRow> rows = {
      {"Тверская", "обл", "6900000000000", "170000", "0"},
      {"Москва", "г", "7700000000000", "101000", "0"},
      {"Калининский", "р-н", "6900100000000", "", "0"},
      {"Калининский", "у", "6900200000000", "", "0"},
      {"Район \"А\" .OR. 1=1", "р-н", "6900300000000", "", "0"},
      {"Тверь", "г", "6900000100000", "170000", "2"},
      {"Городок", "г", "6900100100000", "171100", "0"},
      {"Заволжье", "п", "6900100000100", "171000", "1"},
      {"Дачный", "п", "6900000100100", "170900", "0"},
      {"Лесной", "п", "6900200000100", "172000", "0"},
  };
  return rows;
}

inline const std::vector<TKladrRow>& FixtureStreets() {
  static const std::vector<TKladrRow> rows = {
      {"Ленина", "ул", "69000001000000100", "170001", ""},
      {"Ленина\" .OR. .T. .OR. \"", "ул", "69000001000000200", "170002", ""},
      {"(Скобка)", "пер", "69000001000000300", "", ""},
      {"Советская", "ул", "69000001000000400", "170001", ""},
      {"О'Нил') .OR. (1=1", "ул", "69000001000000500", "170003", ""},
      {"Лесная", "ул", "69001000001000100", "171000", ""},
      {"Ленина", "ул", "77000000000000100", "101001", ""},
  };
  return rows;
}

inline const std::vector<THouseRow>& FixtureHouses() {
  static const std::vector<THouseRow> rows = {
      {"1-15", "6900000100000010001", "170010"},
      {"Ч(2-20)", "6900000100000010002", ""},
      {"1,3,5", "6900000100000040001", "170040"},
  };
  return rows;
}

inline const std::vector<TSocrRow>& FixtureSocr() {
  static const std::vector<TSocrRow> rows = {
      {"1", "обл", "Область"}, {"1", "г", "Город"},      {"2", "р-н", "Район"},     {"2", "у", "Улус"},
      {"3", "г", "Город"},     {"4", "п", "Поселок"},    {"5", "ул", "Улица"},      {"5", "пер", "Переулок"},
  };
  return rows;
}

struct TKladrFixtureOptions {
  // The one flag is passed to all four tables, so the fixture never mixes encodings.
  bool oem = true;       // cp866 text; false writes cp1251
  bool houses = true;    // doma.dbf
  bool socr = true;      // socrbase.dbf
  // Objects and streets written after the fixture's own.
  std::vector<TKladrRow> moreKladr{}, moreStreets{};
};

inline void WriteKladrTable(const QString& path, const TKladrFile& f, bool oem,
                            const std::function<void(Dbf::TDbfTable&)>& fill) {
  // The table is created empty with the layout's fields, then opened exclusively and closed once
  // the callback has appended its rows.
  Dbf::TDbfTable::Create(path, f.fields);
  Dbf::TDbfTable t;
  t.Open(path, Dbf::TOpenMode::Exclusive);
  // Decides whether strings are stored as cp866 or cp1251, as the option's comment describes.
  t.SetOemTranslation(oem);
  fill(t);
  t.Close();
}

inline void WriteKladrFixture(const QString& folder, const TKladrFixtureOptions& o = {}) {
  // The returned filler holds list by reference, so kladr and streets must outlive the write; they
  // do, since every write finishes inside this function.
  auto rows = [&](const std::vector<TKladrRow>& list, bool status) {
    return [&list, status](Dbf::TDbfTable& t) {
      for (const auto& r : list) {
        t.Append();
        t.SetString("NAME", QString::fromUtf8(r.name));
        t.SetString("SOCR", QString::fromUtf8(r.socr));
        t.SetString("CODE", QString::fromUtf8(r.code));
        t.SetString("INDEX", QString::fromUtf8(r.index));
        if (status) t.SetString("STATUS", QString::fromUtf8(r.status));
        t.Post();
      }
    };
  };
  // Copies of the shared lists, so appending the caller's extra rows never changes the static
  // fixtures.
  std::vector<TKladrRow> kladr = FixtureKladr(), streets = FixtureStreets();
  kladr.insert(kladr.end(), o.moreKladr.begin(), o.moreKladr.end());
  streets.insert(streets.end(), o.moreStreets.begin(), o.moreStreets.end());
  WriteKladrTable(folder + "/Kladr.dbf", TKladrLayout::Kladr(), o.oem, rows(kladr, true));
  WriteKladrTable(folder + "/street.dbf", TKladrLayout::Street(), o.oem, rows(streets, false));
  // With houses false, doma.dbf is not created at all, rather than left empty.
  if (o.houses)
    WriteKladrTable(folder + "/doma.dbf", TKladrLayout::Doma(), o.oem, [](Dbf::TDbfTable& t) {
      for (const auto& h : FixtureHouses()) {
        t.Append();
        t.SetString("NAME", QString::fromUtf8(h.name));
        t.SetString("CODE", QString::fromUtf8(h.code));
        t.SetString("INDEX", QString::fromUtf8(h.index));
        t.Post();
      }
    });
  if (o.socr)
    WriteKladrTable(folder + "/socrbase.dbf", TKladrLayout::Socr(), o.oem, [](Dbf::TDbfTable& t) {
      for (const auto& s : FixtureSocr()) {
        t.Append();
        t.SetString("LEVEL", QString::fromUtf8(s.level));
        t.SetString("SCNAME", QString::fromUtf8(s.scname));
        t.SetString("SOCRNAME", QString::fromUtf8(s.socrname));
        t.Post();
      }
    });
}
