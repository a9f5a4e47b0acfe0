/*
 * Lists the codes a work-period field may take. Each entry field is tied to a classifier table of
 * the data box and that table's name column. Choices walks the chosen table and keeps the codes in
 * force during the row's period. WRK_CALC codes are further filtered by the row's ground, and one
 * SPEC_COND code is always dropped. Fields gives the supported fields in table order.
 */
#include "dues/stage_lookups.h"

#include <QStringList>

#include "codes/code_validity.h"
#include "storage/data_box.h"

namespace StageLookups {

namespace {

struct TSource {
  const char* field;
  const char* table;
  const char* nameField;
};

// The classifier of each field and the field of its names.
const TSource kSources[] = {
    {"TER_COND", "Dbf_CLTerr", "NAME"},      {"SPEC_COND", "Dbf_CLSpecW", "NAME"},
    {"STG_RSN", "Dbf_CLBasis", "Name"},      {"STG_INFO3", "Dbf_CLAddIn", "NAME"},
    {"WRK_RSN", "Dbf_CLAdvnc", "Name"},      {"WRK_CALC", "Dbf_CLCalcWrk", "Name"},
    {"ACTCODE", "Dbf_CLActCode", "NAME"},
};

const TSource* SourceOf(const QString& field) {
  for (const TSource& s : kSources)
    if (field.compare(QLatin1String(s.field), Qt::CaseInsensitive) == 0) return &s;
  return nullptr;
}

}  // namespace

const QStringList& Fields() {
  static const QStringList fields = [] {
    QStringList l;
    for (const TSource& s : kSources) l << QString::fromLatin1(s.field);
    return l;
  }();
  return fields;
}

bool ValidFor(const QDate& from, const QDate& to, DateStr::TPackedDate begin, DateStr::TPackedDate end) {
  const auto b = DateStr::PackedToDate(begin);
  const auto e = DateStr::PackedToDate(end);
  // A packed date that does not convert is passed on as a null QDate, and
  // CodeValidity::InForceDuring decides what that means.
  return CodeValidity::InForceDuring(from, to, b ? *b : QDate(), e ? *e : QDate());
}

std::vector<TCodeChoice> Choices(TDataBox& box, const QString& field, const TStageRow& row) {
  std::vector<TCodeChoice> out;
  const TSource* src = SourceOf(field);
  if (!src) return out;
  TDbTable* t = box.Table(QString::fromLatin1(src->table));
  if (!t || !t->IsOpen()) return out;
  const bool calc = field.compare(QLatin1String("WRK_CALC"), Qt::CaseInsensitive) == 0;
  const QString ground = row.wrkRsn.trimmed().toUpper();
  // WRK_CALC offers nothing until the row has a WRK_RSN ground.
  if (calc && ground.isEmpty()) return out;
  const bool specW = field.compare(QLatin1String("SPEC_COND"), Qt::CaseInsensitive) == 0;
  // The position is saved before the walk and restored after it, so the table's current row is
  // unchanged for its other users.
  const Dbf::TPosition pos = t->SavePosition();
  // The table's own filter (validity on 1 July of the reporting year) is
  // honoured by the walk.
  for (t->First(); !t->Eof(); t->Next()) {
    const QString code = t->GetString("ST_CODE").trimmed();
    if (code.isEmpty()) continue;
    if (specW && code == QStringLiteral("ЗП12Л")) continue;  // an old code
    // A calculation code is kept only when its upper-cased BASIS contains the row's ground as a
    // substring.
    if (calc && !t->GetString("BASIS").trimmed().toUpper().contains(ground)) continue;
    if (!ValidFor(t->GetDate("D_BEGIN"), t->GetDate("D_END"), row.perBegin, row.perEnd)) continue;
    out.push_back({code, t->GetString(QString::fromLatin1(src->nameField)).trimmed()});
  }
  t->RestorePosition(pos);
  return out;
}

}  // namespace StageLookups
