/*
 * Builds a database in a temporary folder and tears it down with the object. The constructor makes
 * the program folder, opens a data box whose options fill in one test organisation, and may add
 * persons. Close finishes the box before dropping it, and Reopen is Close followed by Open on the
 * same folders.
 */
#include "support/temp_database.h"

#include <QDate>
#include <QDir>

TTempDatabase::TTempDatabase(int persons, const QString& version) : version_(version) {
  QDir().mkpath(ProgramFolder());
  Open();
  if (persons > 0) AddPersons(persons);
}

TTempDatabase::~TTempDatabase() { Close(); }

TDataBoxOptions TTempDatabase::Options() const {
  TDataBoxOptions o;
  o.programFolder = ProgramFolder();
  o.programVersion = version_;
  o.firstOrganisation = [](TDataBox&, TDbTable& org) {
    org.SetString("REGNUM", "087001012345");
    org.SetString("INN", "7701234567");
    org.SetString("SHORTNAME", "ООО 'Тест'");
    org.SetString("FULLNAME", "ООО 'Тест'");
    org.SetString("VIEWNAME", "ООО 'Тест' (087-001-012345)");
    return true;
  };
  return o;
}

void TTempDatabase::Open() {
  box_ = std::make_unique<TDataBox>(io_);
  box_->Create(Options());
}

void TTempDatabase::Close() {
  // Close is harmless when called twice, since box_ is null after the first call.
  if (box_) box_->Finish();
  box_.reset();
}

void TTempDatabase::Reopen() {
  Close();
  Open();
}

QList<qint64> TTempDatabase::AddPersons(int count) {
  QList<qint64> keys;
  TDbTable& p = box_->Get("Dbf_PersInfo");
  for (int i = 0; i < count; ++i) {
    // added_ keeps counting across calls, so a second AddPersons continues the numbering. For
    // example, n = 3 gives PFNUM 00000000003, sex М and birthday 1953-04-04.
    const int n = ++added_;
    p.Append();
    p.SetString("FAM", QStringLiteral("ФАМИЛИЯ%1").arg(n));
    p.SetString("NAME1", QStringLiteral("ИМЯ%1").arg(n % 97));
    p.SetString("NAME2", QStringLiteral("ОТЧЕСТВО%1").arg(n % 89));
    p.SetString("PFNUM", QStringLiteral("%1").arg(n, 11, 10, QChar('0')));
    p.SetString("SEX", n % 2 ? "М" : "Ж");
    p.SetDate("BIRTHDAY", QDate(1950 + n % 50, 1 + n % 12, 1 + n % 28));
    keys << p.GetInt("UNIQNUM");
    p.Post();
  }
  return keys;
}
