#include "dues/mass_corrections.h"

#include <QCoreApplication>

#include "dues/pers_due_store.h"
#include "dues/stage_store.h"
#include "platform/error.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "storage/schema.h"

namespace MassCorrections {

void ApplyFields(TStageRow& r, const TStageRow& v, const std::set<QString>& f) {
  auto on = [&f](const char* name) { return f.count(QString::fromLatin1(name)) > 0; };
  if (on("PER_BEGIN")) r.perBegin = v.perBegin;
  if (on("PER_END")) r.perEnd = v.perEnd;
  if (on("SPEC_COND")) r.specCond = v.specCond;
  if (on("POSCODE")) r.posCode = v.posCode;
  if (on("STG_RSN")) r.stgRsn = v.stgRsn;
  if (on("STG_INFO0")) r.stgInfo0 = v.stgInfo0;
  if (on("STG_INFO1")) r.stgInfo1 = v.stgInfo1;
  if (on("STG_INFO2")) r.stgInfo2 = v.stgInfo2;
  if (on("STG_INFO3")) r.stgInfo3 = v.stgInfo3;
  if (on("WRK_RSN")) r.wrkRsn = v.wrkRsn;
  if (on("WRK_INFO0")) r.wrkInfo0 = v.wrkInfo0;
  if (on("WRK_INFO1")) r.wrkInfo1 = v.wrkInfo1;
  if (on("WRK_INFO2")) r.wrkInfo2 = v.wrkInfo2;
  if (on("WRK_INFO3")) r.wrkInfo3 = v.wrkInfo3;
  if (on("WRK_CALC")) r.wrkCalc = v.wrkCalc;
  if (on("TER_COND")) r.terCond = v.terCond;
  if (on("REGKOEF")) r.regKoef = v.regKoef;
  if (on("CRAFT")) r.craft = v.craft;
  if (on("ORGAN")) r.organ = v.organ;
  if (on("ACTCODE")) r.actCode = v.actCode;
}

void ApplyFields(TPersDue& d, const TPersDue& v, const std::set<QString>& f) {
  auto on = [&f](const char* name) { return f.count(QString::fromLatin1(name)) > 0; };
  if (on("CATCODE")) d.catCode = v.catCode;
  if (on("DOPCODE")) d.dopCode = v.dopCode;
  if (on("INFOTYPE")) d.infoType = v.infoType;
  if (on("CORRTYPE")) d.corrType = v.corrType;
  if (on("INSURPART")) d.insurPart = v.insurPart;
  if (on("ACCUMPART")) d.accumPart = v.accumPart;
  if (on("ADDTARIF")) d.addTarif = v.addTarif;
  if (on("PREVINS")) d.prevIns = v.prevIns;
  if (on("PREVACC")) d.prevAcc = v.prevAcc;
  if (on("M_WORKDIS")) d.mWorkDis = v.mWorkDis;
  if (on("D_WORKDIS")) d.dWorkDis = v.dWorkDis;
  if (on("M_SAL_LES")) d.mSalLes = v.mSalLes;
  if (on("D_SAL_LES")) d.dSalLes = v.dSalLes;
  if (on("FORMTYPE")) d.formType = v.formType;
  if (on("CONTRNO")) d.contrNo = v.contrNo;
  if (on("CONTRDATE")) d.contrDate = v.contrDate;
  if (on("SUMPAYORG")) d.sumPayOrg = v.sumPayOrg;
  if (on("SUMTAXPERS")) d.sumTaxPers = v.sumTaxPers;
  if (on("CURRTYPE")) d.currType = v.currType;
  if (on("PAYTYPE")) d.payType = v.payType;
  if (on("PAYNAME")) d.payName = v.payName;
}

namespace {

// Every person the person table shows, in its order; the table's place and
// the data module's state are put back afterwards.
template <class F>
void ForEachPerson(TDataBox& box, const QString& status, F f) {
  TDbTable& pers = box.Get(QStringLiteral("Dbf_PersInfo"));
  const quint32 at = pers.RecNo();
  const bool bulk = box.Bulk();
  box.SetBulk(true);
  box.Io().Status(status);
  std::vector<qint64> keys;
  for (pers.First(); pers.RecNo() != 0 && !pers.Eof(); pers.Next()) keys.push_back(pers.GetInt("UNIQNUM"));
  try {
    for (size_t i = 0; i < keys.size(); ++i) {
      f(keys[i]);
      box.Io().Progress(int((i + 1) * 100 / keys.size()));
    }
  } catch (...) {
    box.SetBulk(bulk);
    if (at != 0) pers.GoTo(at);
    throw;
  }
  box.SetBulk(bulk);
  if (at != 0) pers.GoTo(at);
  box.Io().Progress(0);
}

}  // namespace

bool Stage(TDataBox& box, const TStageMassParams& p, int* count) {
  TUserIo& io = box.Io();
  if (box.WorkMode() != 5) {
    io.Error(QStringLiteral("Массовая корректировка стажа возможна только в режиме работы с индивидуальными сведениями"));
    return false;
  }
  const QString question =
      p.mode == TStageMassMode::Add
          ? QStringLiteral("Новая запись о стаже будет добавлена всем сотрудникам, представленным в списке (с учетом фильтра).")
      : p.mode == TStageMassMode::Change
          ? QStringLiteral("Будут изменены записи стажа по всем сотрудникам, представленным в списке (с учетом фильтра).")
          : QStringLiteral("Будут удалены записи о стаже у всех сотрудников, представленным в списке (с учетом фильтра).");
  if (!io.Ask(question, QString())) return false;
  const int year = box.ReportYear();
  int changed = 0;
  ForEachPerson(box, QStringLiteral("Обработка записей"), [&](qint64 person) {
    TMemStage mem;
    StageStore::LoadInto(mem, box, person, year, 5);
    int mains = 0;
    for (const TStageRow& r : mem.Rows()) mains += r.IsMain() ? 1 : 0;
    std::vector<TStageRow> rows = mem.Rows();
    bool touched = false;
    switch (p.mode) {
      case TStageMassMode::Add: {
        if (p.onlyIfNone && mains > 0) return;
        TStageRow r;
        ApplyFields(r, p.values, p.fields);
        r.uniqNum = StageStore::NewKey(box, 5);
        r.uniqLev1 = person;
        r.infoYear = year;
        rows.push_back(r);
        touched = true;
        break;
      }
      case TStageMassMode::Change:
        if (mains == 0 || (p.onlyIfSingle && mains != 1)) return;
        for (TStageRow& r : rows)
          if (r.IsMain()) ApplyFields(r, p.values, p.fields);
        touched = true;
        break;
      case TStageMassMode::DeleteAll:
        for (TStageRow& r : rows) r.deleted = true;
        touched = mains > 0;
        break;
    }
    if (!touched) return;
    TMemStage out;
    out.Load(rows);
    StageStore::Save(box, out, person, year, 5);
    ++changed;
  });
  if (count) *count = changed;
  io.Info(QStringLiteral("Операция успешно завершена"));
  return true;
}

bool Dues(TDataBox& box, const TDuesMassParams& p, int* count) {
  TUserIo& io = box.Io();
  if (box.WorkMode() != 5) {
    io.Error(QStringLiteral("Массовая корректировка страховых взносов возможна только в режиме работы с индивидуальными сведениями"));
    return false;
  }
  if (!io.Ask(QStringLiteral("Данные о страховых взносах всех выбранных сотрудников будут заменены"), QString())) return false;
  const int year = box.ReportYear();
  int changed = 0;
  ForEachPerson(box, QStringLiteral("Обработка записей"), [&](qint64 person) {
    TPersDue d;
    if (auto stored = PersDueStore::Find(box, person, year)) {
      d = *stored;
    } else {
      // A row appended here starts empty: only the ticked fields are set.
      d.uniqLev1 = person;
      d.infoYear = year;
    }
    ApplyFields(d, p.values, p.fields);
    PersDueStore::Save(box, d);
    ++changed;
  });
  if (count) *count = changed;
  return true;
}

}  // namespace MassCorrections
