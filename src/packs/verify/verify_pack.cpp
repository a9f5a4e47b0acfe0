/*
 * Reads named fields through the record catalogue, so the checks need no field indexes. A record
 * type that lacks the field gives empty text or 0. Findings are recorded with the number,
 * insurance number and name of their document.
 */
#include "packs/verify/verify_pack.h"

#include "exchange/text/record_catalogue.h"

namespace {
int Field(const TRecord& r, const char* field) { return RecordCatalogue::FieldIndex(r.Type(), field); }
}  // namespace

bool TVerifyPack::Has(const TRecord& r, const char* field) { return Field(r, field) >= 0; }

QString TVerifyPack::Str(const TRecord& r, const char* field) {
  const int f = Field(r, field);
  return f >= 0 ? r.Str(f) : QString();
}

qint64 TVerifyPack::Int(const TRecord& r, const char* field) {
  const int f = Field(r, field);
  return f >= 0 ? r.Int(f) : 0;
}

double TVerifyPack::Real(const TRecord& r, const char* field) {
  const int f = Field(r, field);
  return f >= 0 ? r.Real(f) : 0;
}

void TVerifyNotes::Add(TVerifyGrade grade, const TVerifyDocument* doc, const QString& text) {
  TVerifyFinding f;
  f.grade = grade;
  f.text = text;
  // A null document gives a pack-level finding, which keeps document 0.
  if (doc) {
    f.document = doc->number;
    f.insNum = doc->insNum;
    f.name = doc->name;
  }
  report_.findings.push_back(std::move(f));
}
