/*
 * Builds the work-period records: СТАЖ and ЛГОТ from a period's conditions, and ПСТЖ and ПЛГТ from
 * a TStageRow. Two shared helpers write the conditions from a given first field on. This lets one
 * field order serve both the record that begins with a number and dates and the one that holds
 * only conditions.
 */
#include "documents/period_records.h"

#include "documents/doc_values.h"
#include "platform/text.h"

namespace PeriodRecords {
namespace {

// СТАЖ and ЛГОТ lay the conditions out alike from SpecCond on.
void PutConditions(TRecord& r, int first, const TSzv4Conditions& c) {
  // Fields are addressed relative to Lgot::SpecCond. Passing Stazh::SpecCond as the first field
  // shifts every field by the same amount, which holds only while both records keep the conditions
  // in this order.
  auto at = [first](int field) { return first + (field - Lgot::SpecCond); };
  r.SetStr(at(Lgot::SpecCond), c.specCond);
  r.SetStr(at(Lgot::PosCode), Text::Upper(c.posCode));
  r.SetStr(at(Lgot::StgReason), c.stgRsn);
  // Numbers go through PutNumber, so a value too large for a byte or word field is held at the
  // field's limit instead of wrapping.
  DocValues::PutNumber(r, at(Lgot::StgYears), c.stgInfo1);
  DocValues::PutNumber(r, at(Lgot::StgMonths), c.stgInfo2);
  r.SetStr(at(Lgot::StgDays), c.stgInfo3);
  r.SetStr(at(Lgot::WrkReason), c.wrkRsn);
  DocValues::PutNumber(r, at(Lgot::WrkMonths), c.wrkInfo1);
  DocValues::PutNumber(r, at(Lgot::WrkDays), c.wrkInfo2);
  // The share and the coefficient are written as the conditions hold them, with no scaling, unlike
  // the converted rows below.
  r.SetReal(at(Lgot::WrkShare), c.wrkInfo3);
  r.SetStr(at(Lgot::TerrCond), c.terCond);
  r.SetReal(at(Lgot::TerrCoef), c.regKoef);
}

// ПСТЖ and ПЛГТ likewise, with the profession last.
void PutConvConditions(TRecord& r, int first, const TStageRow& s) {
  auto at = [first](int field) { return first + (field - Plgt::SpecCond); };
  r.SetStr(at(Plgt::SpecCond), s.specCond.trimmed());
  r.SetStr(at(Plgt::PosCode), s.posCode.trimmed());
  r.SetStr(at(Plgt::StgReason), s.stgRsn.trimmed());
  DocValues::PutNumber(r, at(Plgt::StgInfo0), s.stgInfo0);
  DocValues::PutNumber(r, at(Plgt::StgInfo1), s.stgInfo1);
  DocValues::PutNumber(r, at(Plgt::StgInfo2), s.stgInfo2);
  r.SetStr(at(Plgt::StgInfo3), s.stgInfo3.trimmed());
  r.SetStr(at(Plgt::WrkReason), s.wrkRsn.trimmed());
  DocValues::PutNumber(r, at(Plgt::WrkMonths), s.wrkInfo1);
  DocValues::PutNumber(r, at(Plgt::WrkDays), s.wrkInfo2);
  // Hundredths: exact in the two decimals the record writes.
  r.SetReal(at(Plgt::WrkShare), s.wrkInfo3 / 100.0);
  r.SetStr(at(Plgt::TerrCond), s.terCond.trimmed());
  // The coefficient is kept in hundredths too: 115 writes 1.15.
  r.SetReal(at(Plgt::TerrCoef), s.regKoef / 100.0);
  r.SetStr(at(Plgt::Profession), s.craft.trimmed());
}

}  // namespace

TRecord Stazh(int number, qint32 begin, qint32 end, const TSzv4Conditions& c) {
  TRecord s(RecType::STAZH);
  DocValues::PutNumber(s, Stazh::Number, number);
  s.SetDate(Stazh::Begin, begin);
  s.SetDate(Stazh::End, end);
  PutConditions(s, Stazh::SpecCond, c);
  return s;
}

TRecord Lgot(const TSzv4Conditions& c) {
  TRecord l(RecType::LGOT);
  PutConditions(l, Lgot::SpecCond, c);
  return l;
}

// Begin and end are taken from the stage row itself, while a СТАЖ gets them from the caller.
TRecord Pstzh(int number, const TStageRow& r) {
  TRecord p(RecType::PSTZH);
  DocValues::PutNumber(p, Pstzh::Number, number);
  p.SetDate(Pstzh::Begin, r.perBegin);
  p.SetDate(Pstzh::End, r.perEnd);
  PutConvConditions(p, Pstzh::SpecCond, r);
  return p;
}

TRecord Plgt(int number, const TStageRow& r) {
  TRecord p(RecType::PLGT);
  DocValues::PutNumber(p, Plgt::Number, number);
  PutConvConditions(p, Plgt::SpecCond, r);
  return p;
}

}  // namespace PeriodRecords
