/*
 * Builds the ADV-1, ADV-2 and ADV-3 records and answers their printed forms. TAdvDoc holds what
 * they share: form and inventory values and the text pack header. Each subclass fills one record
 * from the person row and, for ADV-2 and ADV-3, from the year's change or duplicate row that the
 * data module keeps current. Form names prefixed N_, and the cancel and earlier-information marks,
 * read that second row; all other names read the person row.
 */
#include "documents/adv_docs.h"

#include "documents/doc_values.h"
#include "documents/person_blocks.h"
#include "storage/data_box.h"

using DocValues::Trimmed;

namespace {

// Field value 1 gives ОТМН; any other value gives blank.
QString CancelMark(const Dbf::TDbfTable& row, const char* field) {
  return row.GetInt(field) == 1 ? QStringLiteral("ОТМН") : QString();
}

// DATAMARK 1 gives ПРЕДСТАВЛ, 2 gives БУДУТ, anything else blank.
QString EarlierMark(qint64 mark) {
  if (mark == 1) return QStringLiteral("ПРЕДСТАВЛ");
  if (mark == 2) return QStringLiteral("БУДУТ");
  return {};
}

// The year's change or duplicate row of the person; the data module keeps
// the table on it. Without one the view is empty and every field reads empty.
const TDbTable& YearRow(TDataBox& box, const char* object) { return box.Get(QString::fromLatin1(object)); }

}  // namespace

TAdvDoc::TAdvDoc(TDataBox& box, bool xml, int kind) : TPFDoc(box, xml) {
  SetKind(kind);
  // Looked up once per document and handed to the identity-document helpers.
  otherDocKind_ = box.DocumentNumber(QStringLiteral("ПРОЧЕЕ"));
}

// ANKT and OBMN have their own names; every other kind, DUBL included, gets ADV_3_Amount.
const char* TAdvDoc::AmountName() const {
  switch (Kind()) {
    case RecType::ANKT: return "ADV_1_Amount";
    case RecType::OBMN: return "ADV_2_Amount";
    default: return "ADV_3_Amount";
  }
}

bool TAdvDoc::InventoryValue(const QString& name, QVariant& value) {
  // The base is asked even for the amount name, and its answer is then overwritten with the number
  // of documents in the pack.
  const bool known = TPFDoc::InventoryValue(name, value);
  if (name.compare(QLatin1String(AmountName()), Qt::CaseInsensitive) == 0) {
    value = DocsInPack();
    return true;
  }
  return known;
}

bool TAdvDoc::RowValue(const Dbf::TDbfTable& row, const QString& field, QVariant& value) {
  const QString f = field.toUpper();
  // DOCNAME is no table field, so it is answered before the field check.
  if (f == QLatin1String("DOCNAME")) {
    value = PersonBlocks::IdDocumentName(row, Box(), otherDocKind_);
    return true;
  }
  // A name the row lacks is reported as unknown to the caller.
  if (row.FieldIndex(f) < 0) return false;
  if (f == QLatin1String("BCOUNTRY") || f == QLatin1String("COUNTRY") || f == QLatin1String("F_COUNTRY")) {
    // Country fields hold codes: 0 or less prints blank, otherwise the country's name.
    const int code = int(row.GetInt(f));
    value = code > 0 ? Box().CountryName(code).trimmed() : QString();
  } else if (f == QLatin1String("CANCNAME") || f == QLatin1String("CANCSETL")) {
    value = CancelMark(row, f == QLatin1String("CANCNAME") ? "CANCNAME" : "CANCSETL");
  } else if (f == QLatin1String("DATAMARK")) {
    value = EarlierMark(row.GetInt("DATAMARK"));
  } else if ((f == QLatin1String("INDEX") || f == QLatin1String("F_INDEX")) && row.GetInt(f) == 0) {
    value = QString();
  } else {
    value = DocValues::FormText(row, f);
  }
  return true;
}

bool TAdvDoc::FormValue(const QString& name, QVariant& value) {
  if (TPFDoc::FormValue(name, value)) return true;
  const QString newTable = NewDataTable();
  if (!newTable.isEmpty()) {
    // The table names from NewDataTable are plain ASCII, so the Latin-1 conversion keeps them
    // intact.
    const TDbTable& row = YearRow(Box(), newTable.toLatin1().constData());
    // "N_SURNAME" reads SURNAME from the change or duplicate row. RowValue answers false when that
    // row has no such field.
    if (name.startsWith(QLatin1String("N_"), Qt::CaseInsensitive)) return RowValue(row, name.mid(2), value);
    // The marks belong to the new data only.
    for (const char* mark : {"CANCNAME", "CANCSETL", "DATAMARK"})
      if (name.compare(QLatin1String(mark), Qt::CaseInsensitive) == 0) return RowValue(row, name, value);
  }
  // ADV-1, and every name not claimed above, read the person row.
  return RowValue(SourceTable(), name, value);
}

// XML packs keep the header as the base put it. Text packs zero both years and blank the category
// before ПАЧК is put.
void TAdvDoc::BeginPackRecords() {
  TPFDoc::BeginPackRecords();
  if (IsXml()) return;
  TRecord& p = PachkBuffer();
  p.SetInt(Pachk::CalcYear, 0);
  p.SetInt(Pachk::Year, 0);
  p.SetStr(Pachk::Category, QString());
  Put(RecType::PACHK, p);
}

void TAdvDoc::PutDocument() { Put(Kind(), MakeRecord()); }

// ------------------------------------------------------------ ADV-1

TADV1::TADV1(TDataBox& box, bool xml) : TAdvDoc(box, xml, RecType::ANKT) {
  checkPFNum_ = box.Cfg().CheckADV1OnPFNum;
}

// With the check on, persons whose trimmed PFNUM is not blank are left out.
bool TADV1::Include() { return !checkPFNum_ || Trimmed(SourceTable(), "PFNUM").isEmpty(); }

TRecord TADV1::MakeRecord() {
  const TDbTable& p = SourceTable();
  TRecord r(RecType::ANKT);
  r.SetDate(Ankt::FillDate, DateMadePacked());
  PersonBlocks::PutNames(r, Ankt::Surname, p);
  PersonBlocks::PutBirth(r, Ankt::Sex, p, Box(), false);
  r.SetStr(Ankt::Citizenship, Trimmed(p, "NATIONAL"));
  PersonBlocks::PutIdDocument(r, Ankt::DocKind, p, Box(), OtherDocKind());
  // One helper gives both addresses: the registration address from the unprefixed fields and the
  // actual one from the F_ fields.
  r.SetAddress(Ankt::RegAddress, PersonBlocks::Address(p, QString()));
  r.SetAddress(Ankt::FactAddress, PersonBlocks::Address(p, QStringLiteral("F_")));
  r.SetStr(Ankt::Phone, Trimmed(p, "PHONE"));
  return r;
}

// ------------------------------------------------------------ ADV-2

TADV2::TADV2(TDataBox& box, bool xml) : TAdvDoc(box, xml, RecType::OBMN) {}

TRecord TADV2::MakeRecord() {
  const TDbTable& p = SourceTable();
  // The old names, insurance number and identity document come from the person row. The new names,
  // birth data, marks, addresses and phone come from the change row.
  const TDbTable& c = YearRow(Box(), "Dbf_Change");
  TRecord r(RecType::OBMN);
  r.SetDate(Obmn::FillDate, DateMadePacked());
  r.SetStr(Obmn::InsNum, Trimmed(p, "PFNUM"));
  PersonBlocks::PutNames(r, Obmn::OldSurname, p);
  PersonBlocks::PutNames(r, Obmn::Surname, c);
  PersonBlocks::PutBirth(r, Obmn::Sex, c, Box(), true);
  r.SetStr(Obmn::Citizenship, Trimmed(c, "NATIONAL"));
  r.SetStr(Obmn::PatronymicCancel, CancelMark(c, "CANCNAME"));
  r.SetStr(Obmn::BirthPlaceCancel, CancelMark(c, "CANCSETL"));
  PersonBlocks::PutIdDocument(r, Obmn::DocKind, p, Box(), OtherDocKind());
  r.SetAddress(Obmn::RegAddress, PersonBlocks::Address(c, QString()));
  r.SetAddress(Obmn::FactAddress, PersonBlocks::Address(c, QStringLiteral("F_")));
  r.SetStr(Obmn::Phone, Trimmed(c, "PHONE"));
  return r;
}

// ------------------------------------------------------------ ADV-3

TADV3::TADV3(TDataBox& box, bool xml) : TAdvDoc(box, xml, RecType::DUBL) {}

TRecord TADV3::MakeRecord() {
  const TDbTable& p = SourceTable();
  // Both old and new names and birth data are written: the old from the person row, the new from
  // the duplicate row. PFNUM comes from the person row, and the earlier-information mark from the
  // duplicate row's DATAMARK.
  const TDbTable& d = YearRow(Box(), "Dbf_Dubl");
  TRecord r(RecType::DUBL);
  r.SetDate(Dubl::FillDate, DateMadePacked());
  PersonBlocks::PutNames(r, Dubl::OldSurname, p);
  PersonBlocks::PutBirth(r, Dubl::OldSex, p, Box(), false);
  PersonBlocks::PutNames(r, Dubl::Surname, d);
  PersonBlocks::PutBirth(r, Dubl::Sex, d, Box(), true);
  r.SetStr(Dubl::Citizenship, Trimmed(d, "NATIONAL"));
  r.SetStr(Dubl::PatronymicCancel, CancelMark(d, "CANCNAME"));
  r.SetStr(Dubl::BirthPlaceCancel, CancelMark(d, "CANCSETL"));
  PersonBlocks::PutIdDocument(r, Dubl::DocKind, p, Box(), OtherDocKind());
  r.SetAddress(Dubl::RegAddress, PersonBlocks::Address(d, QString()));
  r.SetAddress(Dubl::FactAddress, PersonBlocks::Address(d, QStringLiteral("F_")));
  r.SetStr(Dubl::Phone, Trimmed(d, "PHONE"));
  r.SetStr(Dubl::InsNum, Trimmed(p, "PFNUM"));
  r.SetStr(Dubl::EarlierMark, EarlierMark(d.GetInt("DATAMARK")));
  return r;
}
