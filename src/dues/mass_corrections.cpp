/*
 * Runs the mass corrections of work periods and of contributions across every person the person
 * table lists. StageValues and DuesValues turn field texts into parameters whose field set keeps
 * the offered spellings. ApplyFields then copies only those ticked fields into a row. Stage and
 * Dues check their parameters and ask the user, then pass a per-person step to ForEachPerson.
 * ForEachPerson takes the run lock, walks the collected keys and sends every write through one
 * TWriteJournal, which is committed only when every person succeeded and rolled back otherwise.
 */
#include "dues/mass_corrections.h"

#include "checks/classifier_codes.h"
#include "dues/money.h"
#include "dues/pers_due_store.h"
#include "dues/stage_store.h"
#include "platform/error.h"
#include "platform/user_io.h"
#include "stage/stage_row_text.h"
#include "storage/data_box.h"
#include "storage/run_lock.h"
#include "storage/write_journal.h"

namespace MassCorrections {

// A field is copied only when its exact upper-case name is in the set, the spelling that
// StageValues and DuesValues store. Unticked fields keep the row's own value.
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

// There is one process-wide hook. Each run copies it into its journal when it starts, so changing
// the hook mid-run does not reach that run.
std::function<void(const QString&)>& BeforeWrite() {
  static std::function<void(const QString&)> hook;
  return hook;
}

// The order here is the window's order. Offered also uses this list to decide which names
// StageValues accepts.
const QStringList& StageFields() {
  static const QStringList fields = {"PER_BEGIN", "PER_END",   "SPEC_COND", "POSCODE",   "STG_RSN",
                                     "STG_INFO1", "STG_INFO2", "STG_INFO3", "WRK_RSN",   "WRK_INFO1",
                                     "WRK_INFO2", "WRK_INFO3", "TER_COND",  "REGKOEF"};
  return fields;
}

const QStringList& DuesFields() {
  static const QStringList fields = {"CATCODE",   "DOPCODE",   "INFOTYPE",  "CORRTYPE",
                                     "INSURPART", "ACCUMPART", "ADDTARIF",  "M_WORKDIS",
                                     "D_WORKDIS", "M_SAL_LES", "D_SAL_LES"};
  return fields;
}

namespace {

// The offered field of that name (any case); empty when none.
QString Offered(const QStringList& offered, const QString& name) {
  // The name is trimmed and compared without case, and the list's own spelling is returned, so "
  // per_begin" yields "PER_BEGIN".
  for (const QString& f : offered)
    if (f.compare(name.trimmed(), Qt::CaseInsensitive) == 0) return f;
  return {};
}

QString NotCorrected(const QString& name) { return QStringLiteral("Поле не корректируется: ") + name; }

// Used where an unreadable text must not fail the parse: "abc" gives the fallback, and " 12 "
// gives 12.
int IntOr(const QString& text, int fallback) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : fallback;
}

}  // namespace

bool StageValues(const QMap<QString, QString>& texts, TStageMassParams& p, QString* error) {
  // Stops at the first unknown field or unreadable value; fields accepted before it stay in p.
  // QMap walks the texts in key order, which decides which error is reported.
  for (auto it = texts.begin(); it != texts.end(); ++it) {
    const QString field = Offered(StageFields(), it.key());
    if (field.isEmpty()) {
      if (error) *error = NotCorrected(it.key());
      return false;
    }
    // StageRowText::Set writes the parsed value into p.values, and fills error when the text is no
    // value of the field.
    if (!StageRowText::Set(p.values, field, it.value(), error)) return false;
    p.fields.insert(field);
  }
  return true;
}

bool DuesValues(const QMap<QString, QString>& texts, TDuesMassParams& p, QString* error) {
  for (auto it = texts.begin(); it != texts.end(); ++it) {
    const QString field = Offered(DuesFields(), it.key());
    if (field.isEmpty()) {
      if (error) *error = NotCorrected(it.key());
      return false;
    }
    const QString t = it.value();
    // Each branch has its own fallback: INFOTYPE gives 1 when unreadable, the other whole-number
    // fields give 0, and sums go through Money::ParseOr0, so "12,5" becomes 1250 kopecks.
    TPersDue& v = p.values;
    if (field == "CATCODE") v.catCode = t.trimmed().toUpper();
    else if (field == "DOPCODE") v.dopCode = PersDueRules::DopCodeFromText(t.trimmed().toUpper());
    else if (field == "INFOTYPE") v.infoType = IntOr(t, 1);
    else if (field == "CORRTYPE") v.corrType = IntOr(t, 0);
    else if (field == "INSURPART") v.insurPart = Money::ParseOr0(t);
    else if (field == "ACCUMPART") v.accumPart = Money::ParseOr0(t);
    else if (field == "ADDTARIF") v.addTarif = Money::ParseOr0(t);
    else if (field == "M_WORKDIS") v.mWorkDis = IntOr(t, 0);
    else if (field == "D_WORKDIS") v.dWorkDis = IntOr(t, 0);
    else if (field == "M_SAL_LES") v.mSalLes = IntOr(t, 0);
    else if (field == "D_SAL_LES") v.dSalLes = IntOr(t, 0);
    p.fields.insert(field);
  }
  return true;
}

namespace {

const QString kAbortQuestion = QStringLiteral("Прервать обработку данных ?");
const QString kDone = QStringLiteral("Операция успешно завершена");

// The periods' rows reach the tables through the run's journal.
class TJournalWrites : public StageStore::TRowWrites {
public:
  explicit TJournalWrites(TWriteJournal& j) : j_(j) {}
  void EditAndPost(TDbTable& t, const StageStore::TRowValues& v) override {
    j_.Edit(t, [&v](TDbTable& row) { Set(row, v); });
  }
  void AppendAndPost(TDbTable& t, const StageStore::TRowValues& v) override {
    j_.Append(t, [&v](TDbTable& row) { Set(row, v); });
  }
  void Delete(TDbTable& t) override { j_.Delete(t); }

private:
  static void Set(TDbTable& t, const StageStore::TRowValues& values) {
    for (const auto& [field, value] : values) {
      // A null value blanks the field instead of writing a converted null.
      if (value.isNull()) t.SetEmpty(field);
      else t.SetFieldValue(field, value);
    }
  }
  TWriteJournal& j_;
};

// Thrown out of a person's step when the user aborts with Escape.
struct TAborted {};

// Walks every person the person table shows, in its order, with status
// and progress; a person's step returns true when it changed the person.
// Every write goes through one journal: a failure or an abort undoes them
// all. The person table's place and the data module's state come back.
template <class F>
TRunResult ForEachPerson(TDataBox& box, TWriteJournal& journal, F step) {
  TUserIo& io = box.Io();
  // Another copy's writing run of this organisation refuses the whole run.
  QString busy;
  // The lock object stays in scope until the function returns, so it covers both the walk and the
  // restore.
  const auto lock = TRunLock::TryTake(box.OrgFolder(), &busy);
  if (!lock) {
    io.Error(busy + QStringLiteral("\r\nДанные не изменены."));
    return {};
  }
  TDbTable& pers = box.Get(QStringLiteral("Dbf_PersInfo"));
  const Dbf::TPosition start = pers.SavePosition();
  // Bulk mode is switched on for the run, and afterwards the earlier setting is restored rather
  // than simply turned off.
  const bool bulk = box.Bulk();
  box.SetBulk(true);
  io.Status(QStringLiteral("Обработка записей"));
  io.Progress(0);
  std::vector<qint64> keys;
  // Keys are collected before any write, so rows a step adds or changes cannot shift or extend the
  // walk.
  for (pers.First(); pers.RecNo() != 0 && !pers.Eof(); pers.Next()) keys.push_back(pers.GetInt("UNIQNUM"));
  TRunResult result;
  QString failure;
  bool aborted = false;
  try {
    for (size_t i = 0; i < keys.size(); ++i) {
      // Escape aborts only after the user confirms the question; declining carries on with the
      // same person.
      if (io.CancelRequested() && io.Ask(kAbortQuestion)) throw TAborted{};
      // persons counts the steps that reported a change; listed counts every visited person,
      // changed or not.
      result.persons += step(keys[i]) ? 1 : 0;
      ++result.listed;
      // With 3 persons the progress reads 33, 66 and then 100. An empty list never enters the
      // loop, so no division by zero happens and the run counts as done.
      io.Progress(int((i + 1) * 100 / keys.size()));
    }
    result.done = true;
  } catch (const TAborted&) {
    aborted = true;
  } catch (const TKvError& e) {
    failure = e.Text();
  } catch (const std::exception& e) {
    failure = QString::fromLocal8Bit(e.what());
  }
  QStringList left;
  // Any exit without done rolls back every journaled write and reports 0 changed persons, whatever
  // earlier steps did.
  if (!result.done) {
    // Rollback returns descriptions of the writes it could not undo; they replace the
    // unchanged-data line in the message below.
    left = journal.Rollback();
    result.persons = 0;
  } else {
    journal.Commit();
  }
  // Restored in every outcome, in this order: the bulk setting, then the person table's position,
  // then the re-scoping of the child tables.
  box.SetBulk(bulk);
  pers.RestorePosition(start);
  box.ScopeChildren();
  io.Progress(0);
  io.Status(QStringLiteral("Просмотр записей"));
  const QString unchanged = left.isEmpty() ? QStringLiteral("Данные не изменены.")
                                           : QStringLiteral("Не удалось вернуть прежнее состояние:\r\n") +
                                                 left.join(QStringLiteral("\r\n"));
  if (aborted) io.Warning(QStringLiteral("Обработка прервана.\r\n") + unchanged);
  else if (!result.done) io.Error(failure + QStringLiteral("\r\n") + unchanged);
  else io.Info(kDone);
  return result;
}

bool InYearRange(DateStr::TPackedDate d, int year) {
  // A packed date divided by 10000 gives its year: 20230415 gives 2023, which report year 2023
  // accepts because its window is 2022 to 2024. 0, an empty date, always passes.
  const int y = int(d / 10000);
  return d == 0 || (y >= year - 1 && y <= year + 1);
}

// The dates a period may take in the reporting year: the checks of the
// entry window that need no other field.
QString DateError(const TStageMassParams& p, int year) {
  const bool begin = p.fields.count(QStringLiteral("PER_BEGIN")) > 0;
  const bool end = p.fields.count(QStringLiteral("PER_END")) > 0;
  if (begin && !InYearRange(p.values.perBegin, year))
    return QStringLiteral("Дата начала не должна выходить за рамки отч. периода !");
  if (end && !InYearRange(p.values.perEnd, year))
    return QStringLiteral("Дата конца не должна выходить за рамки отч. периода !");
  // The order of the two dates is checked only when both are ticked and neither is empty.
  if (begin && end && p.values.perBegin != 0 && p.values.perEnd != 0 && p.values.perEnd < p.values.perBegin)
    return QStringLiteral(" Неправильно введен период !").trimmed();
  return {};
}

// The ticked codes against their classifiers, on the dates given with
// them (a code without dates must at least be one of the classifier's).
QString CodeError(TDataBox& box, const TStageMassParams& p) {
  TClassifierCodes codes(box);
  // Dates that do not convert become null QDates. They are passed even when the date fields are
  // not ticked.
  const auto b = DateStr::PackedToDate(p.values.perBegin), e = DateStr::PackedToDate(p.values.perEnd);
  const TStageRow& v = p.values;
  const std::pair<const char*, const QString*> ticked[] = {
      {"SPEC_COND", &v.specCond}, {"TER_COND", &v.terCond}, {"WRK_RSN", &v.wrkRsn}, {"STG_RSN", &v.stgRsn}};
  // Codes are checked in the order listed, and the first fault wins; unticked codes are skipped.
  for (const auto& [field, code] : ticked) {
    if (!p.fields.count(QString::fromLatin1(field))) continue;
    const QString fault = codes.PeriodFault(QString::fromLatin1(field), *code, b ? *b : QDate(), e ? *e : QDate());
    if (!fault.isEmpty()) return fault;
  }
  return {};
}

}  // namespace

TRunResult Stage(TDataBox& box, const TStageMassParams& p) {
  TUserIo& io = box.Io();
  // Refused unless the data module's work mode is 5, before any question is asked or any write
  // made.
  if (box.WorkMode() != 5) {
    io.Error(QStringLiteral("Массовая корректировка стажа возможна только в режиме работы с индивидуальными сведениями"));
    return {};
  }
  const int year = box.ReportYear();
  // Deleting needs no values, so the date and code checks run only for adding and changing.
  if (p.mode != TStageMassMode::DeleteAll) {
    QString wrong = DateError(p, year);
    if (wrong.isEmpty()) wrong = CodeError(box, p);
    if (!wrong.isEmpty()) {
      io.Error(wrong);
      return {};
    }
  }
  const QString question =
      p.mode == TStageMassMode::Add
          ? QStringLiteral("Новая запись о стаже будет добавлена всем сотрудникам, представленным в списке (с учетом фильтра).")
      : p.mode == TStageMassMode::Change
          ? QStringLiteral("Будут изменены записи стажа по всем сотрудникам, представленным в списке (с учетом фильтра).")
          : QStringLiteral("Будут удалены записи о стаже у всех сотрудников, представленным в списке (с учетом фильтра).");
  // Declining leaves done false with nothing written, since no journal or lock has been taken yet.
  if (!io.Ask(question, QString())) return {};
  TWriteJournal journal;
  journal.beforeWrite = BeforeWrite();
  TJournalWrites writes(journal);
  return ForEachPerson(box, journal, [&](qint64 person) {
    // The person's rows are reloaded for each person. mains counts only the rows IsMain accepts,
    // and the skip rules below look only at that count.
    std::vector<TStageRow> rows = StageStore::Load(box, person, year, 5);
    int mains = 0;
    for (const TStageRow& r : rows) mains += r.IsMain() ? 1 : 0;
    switch (p.mode) {
      case TStageMassMode::Add: {
        // With onlyIfNone, a person who already has a main row is skipped and not counted as
        // changed.
        if (p.onlyIfNone && mains > 0) return false;
        TStageRow r;
        ApplyFields(r, p.values, p.fields);
        // Key, person and year are set after ApplyFields, so ticked values cannot override them;
        // unticked fields keep TStageRow defaults.
        r.uniqNum = StageStore::NewKey(box, 5);
        r.uniqLev1 = person;
        r.infoYear = year;
        rows.push_back(r);
        break;
      }
      case TStageMassMode::Change:
        // Change edits every main row. With onlyIfSingle it only edits persons with exactly one
        // main row, so a person with 2 main rows is skipped.
        if (mains == 0 || (p.onlyIfSingle && mains != 1)) return false;
        for (TStageRow& r : rows)
          if (r.IsMain()) ApplyFields(r, p.values, p.fields);
        break;
      case TStageMassMode::DeleteAll:
        if (mains == 0) return false;
        // Marks every row deleted, not only the main ones, once the person has at least one main
        // row.
        for (TStageRow& r : rows) r.deleted = true;
        break;
    }
    TMemStage out;
    out.Load(rows);
    // The edited rows go through TMemStage and StageStore::Save, whose writes pass through the
    // journal adapter.
    StageStore::Save(box, out, person, year, 5, &writes);
    return true;
  });
}

TRunResult Dues(TDataBox& box, const TDuesMassParams& p) {
  TUserIo& io = box.Io();
  if (box.WorkMode() != 5) {
    io.Error(QStringLiteral("Массовая корректировка страховых взносов возможна только в режиме работы с индивидуальными сведениями"));
    return {};
  }
  const int year = box.ReportYear();
  // The category code is checked against the report year only when it is ticked; a fault ends the
  // run before the question is asked.
  if (p.fields.count(QStringLiteral("CATCODE"))) {
    const QString fault = TClassifierCodes(box).CategoryFault(p.values.catCode, year);
    if (!fault.isEmpty()) {
      io.Error(fault);
      return {};
    }
  }
  if (!io.Ask(QStringLiteral("Данные о страховых взносах всех выбранных сотрудников будут заменены"), QString())) return {};
  TWriteJournal journal;
  journal.beforeWrite = BeforeWrite();
  return ForEachPerson(box, journal, [&](qint64 person) {
    TPersDue d;
    // An existing row serves as the base, so unticked fields keep their stored values.
    if (auto stored = PersDueStore::Find(box, person, year)) {
      d = *stored;
    } else {
      // A row appended here starts empty: only the ticked fields are set.
      d.uniqLev1 = person;
      d.infoYear = year;
    }
    ApplyFields(d, p.values, p.fields);
    PersDueStore::Save(box, d, &journal);
    // Every visited person counts as changed, so on success persons equals listed.
    return true;
  });
}

// count receives persons, which is 0 whenever the run did not finish.
bool Stage(TDataBox& box, const TStageMassParams& p, int* count) {
  const TRunResult r = Stage(box, p);
  if (count) *count = r.persons;
  return r.done;
}

bool Dues(TDataBox& box, const TDuesMassParams& p, int* count) {
  const TRunResult r = Dues(box, p);
  if (count) *count = r.persons;
  return r.done;
}

}  // namespace MassCorrections
