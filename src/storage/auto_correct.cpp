/*
 * Runs the database auto-correction chosen in TRecoverOptions over one organisation folder and
 * collects counts in a TRecoverReport. Run takes the folder's run lock, then calls the steps in a
 * fixed order: structure, pre-registration periods through a hook, addresses, pack register,
 * document numbers, contributions (always) and completeness through a hook. A failed structure
 * pass or a thrown error stops the rest. Structure scans each person table into a TCopy of keys,
 * decides deletions and new keys in memory, then Correct writes those decisions back by record
 * number. Every step that changes a person calls Highlight, which only queues a mark; the queue
 * goes to the marks in one call at the end, and Run then puts the module's work mode, year and
 * person position back.
 */
#include "storage/auto_correct.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <optional>

#include "codes/clock.h"
#include "codes/type_codes.h"
#include "codes/work_modes.h"
#include "platform/dbf/dbf_table.h"
#include "platform/error.h"
#include "platform/user_io.h"
#include "storage/address_fix.h"
#include "storage/data_box.h"
#include "storage/folder_rules.h"
#include "storage/pack_register_rebuild.h"
#include "storage/run_lock.h"
#include "storage/unfinished_packs.h"

using Dbf::TDbfTable;
using Dbf::TOpenMode;

namespace {

// Person-related tables in the order they are examined.
enum TCopyIndex { kPersInf, kStage, kPrivStg, kPersDue, kExpPack, kConvOrg, kConvStg, kConvPStg, kDupl, kChange, kCopies };
// Indexed by TCopyIndex; Structure uses both arrays with the same index.
const char* const kFiles[kCopies] = {"PersInf.dbf", "Stage.dbf",   "PrivStg.dbf", "PersDue.dbf", "ExpPack.dbf",
                                     "ConvOrg.dbf", "convstg.dbf", "convpstg.dbf", "Dupl.DBF",   "Change.DBF"};


}  // namespace

// Built once. Each entry ties a form option name, caption and hint to a TRecoverOptions member.
// Run reads the captions when it lists options that could not be carried out.
const std::vector<TRecoverOption>& RecoverOptionList() {
  static const std::vector<TRecoverOption> list = {
      {"CB_HighLightChanged", "Подсветить измененные записи",
       "Перед началом снять подсветку и подсветить каждого работника, чьи данные изменены.",
       &TRecoverOptions::highlightChanged},
      {"CB_CheckDBStruct", "Проверить структуру БД",
       "Восстановить ключи и связи записей: удалить записи без владельца, дать новые ключи пустым и "
       "повторяющимся.",
       &TRecoverOptions::checkDBStruct},
      {"CB_RegroupSZVK", "Перегруппировать стаж СЗВ-К",
       "Собрать периоды стажа до регистрации под записями работодателей по названию и коду деятельности.",
       &TRecoverOptions::regroupSZVK},
      {"CB_CheckSZVK", "Корректировка данных о стаже СЗВ-К",
       "Привести к норме названия работодателей и профессий, исправить годы дат вне 1899-2010.",
       &TRecoverOptions::checkSZVK},
      {"CB_ConvAddr", "Конвертировать адрес",
       "Убрать \"Д.\", \"К.\", \"КВ.\" из номеров, разделить названия и типы адресных объектов.",
       &TRecoverOptions::convAddr},
      {"CB_CheckPacks", "Проверить информацию о выгрузке",
       "Восстановить реестр пачек по сведениям о выгруженных документах.", &TRecoverOptions::checkPacks},
      {"CB_CheckDocNum", "Корректировка номера паспорта",
       "Дополнить нулями серию и номер паспорта РФ, очистить название документа там, где оно не нужно.",
       &TRecoverOptions::checkDocNum},
      {"CB_CheckFull", "Проверить полноту данных", "Заново вычислить отметки полноты данных каждого работника.",
       &TRecoverOptions::checkFull},
  };
  return list;
}

// A table appears only when it has some count. The number of marked persons is always reported.
QStringList TRecoverReport::Lines() const {
  QStringList out;
  for (const TTable& t : tables)
    if (t.deleted || t.newKeys || t.changed)
      out << QStringLiteral("%1: удалено %2, новых ключей %3, исправлено %4").arg(t.file).arg(t.deleted).arg(t.newKeys).arg(t.changed);
  if (preRegistrationCorrected)
    out << QStringLiteral("Стаж СЗВ-К исправлен у работников: %1").arg(preRegistrationCorrected);
  if (addressesCorrected) out << QStringLiteral("Адресов исправлено: %1").arg(addressesCorrected);
  if (packsRecreated) out << QStringLiteral("Таблица пачек Packs.DBF создана заново");
  if (packsUnfinished)
    out << QStringLiteral("Незавершенных пачек удалено (их документы будут сформированы заново): %1").arg(packsUnfinished);
  if (packsAdded) out << QStringLiteral("Пачек восстановлено по выгруженным документам: %1").arg(packsAdded);
  if (packsMerged) out << QStringLiteral("Повторяющихся записей о пачках удалено: %1").arg(packsMerged);
  if (documentsCorrected) out << QStringLiteral("Документов исправлено: %1").arg(documentsCorrected);
  if (contributionsCorrected) out << QStringLiteral("Сведений о взносах исправлено: %1").arg(contributionsCorrected);
  if (completenessChanged) out << QStringLiteral("Отметок полноты данных изменено: %1").arg(completenessChanged);
  if (completenessFailed) out << QStringLiteral("Отметки полноты не пересчитаны: %1").arg(completenessFailed);
  out << QStringLiteral("Подсвечено работников: %1").arg(personsMarked);
  for (const QString& n : notDone) out << QStringLiteral("Не выполнено: ") + n;
  return out;
}

// Callers treat an empty result as a missing table and skip it.
QString TAutoCorrect::PathOf(const QString& file) const { return TFolderRules::FindFile(box_.OrgFolder(), file); }

TAutoCorrect::TAutoCorrect(TDataBox& box, TRecoverHooks hooks) : box_(box), hooks_(std::move(hooks)) {}
TAutoCorrect::~TAutoCorrect() = default;

// Only keys from 1 to 0x7FFFFFFF are marked, since the mark item holds a 32-bit key. marked_ makes
// each person count once per run. A failed name lookup still queues the key, with empty names, and
// never stops the correction.
void TAutoCorrect::Highlight(qint64 person) {
  if (!options_.highlightChanged || person <= 0 || person > 0x7FFFFFFF) return;
  // Gathered here and handed to the marks once at the end.
  if (marked_.contains(person)) return;
  marked_.insert(person);
  TSelRec::TItem item;
  item.uniqNum = qint32(person);
  // One cursor on the key's tag for the whole run: a walk per mark would
  // make marking every person quadratic.
  try {
    if (!names_) {
      names_ = std::make_unique<TDbfTable>();
      names_->Open(PathOf("PersInf.dbf"), TOpenMode::Shared, true);
      if (names_->HasTag(QStringLiteral("UniqNum"))) names_->SetTag(QStringLiteral("UniqNum"));
    }
    // Seek works when the UniqNum tag was set; without it, Locate searches the table instead.
    const bool found = names_->Tag().isEmpty() ? names_->Locate("UNIQNUM", person) : names_->Seek(person);
    if (found) {
      item.fam = names_->GetString("FAM");
      item.name1 = names_->GetString("NAME1");
      item.name2 = names_->GetString("NAME2");
      item.pfNum = names_->GetString("PFNUM");
    }
  } catch (const TKvError&) {
  }
  pendingMarks_.push_back(item);
}

// kind chooses the key counter: here 0 for persons, 1 for periods, 2 for ConvOrg and 3 for
// convstg. A failure is reported, sets keyFailed_, and makes Structure return false.
bool TAutoCorrect::NewKey(int kind, qint64& key) {
  if (box_.DBSet().GenerateKey(kind, key)) return true;
  box_.Io().Error(QStringLiteral("Ошибка генерации уникального ключа"));
  keyFailed_ = true;
  return false;
}

// Reads every record, deleted ones included, in physical order, so row k stands for record k+1.
// was keeps the deletion state at scan time, so Correct can leave records that were already
// deleted alone. A missing field leaves its value at zero or empty.
void TAutoCorrect::Scan(const QString& file, TCopy& copy) {
  copy.clear();
  const QString path = PathOf(file);
  if (path.isEmpty()) return;
  TDbfTable t;
  t.Open(path, TOpenMode::Shared, true);
  t.SetShowDeleted(true);
  const int num = t.FieldIndex("UNIQNUM"), lev = t.FieldIndex("UNIQLEV1"), year = t.FieldIndex("INFOYEAR"),
            doc = t.FieldIndex("DOCTYPE"), begin = t.FieldIndex("PER_BEGIN");
  for (t.First(); !t.Eof(); t.Next()) {
    TCopyRow r;
    if (num >= 0) r.uniqNum = t.GetInt(num);
    if (lev >= 0) r.uniqLev1 = t.GetInt(lev);
    if (year >= 0) r.infoYear = int(t.GetInt(year));
    if (doc >= 0) r.docType = t.GetString(doc).trimmed();
    if (begin >= 0 && t.GetDate(begin).isValid()) r.beginYear = t.GetDate(begin).year();
    r.was = r.deleted = t.IsDeleted();
    copy.push_back(r);
  }
}

// Writes the copy's decisions back, record k for row k.
void TAutoCorrect::Correct(const QString& file, TCopy& copy, bool clean) {
  const QString path = PathOf(file);
  if (path.isEmpty()) return;
  TRecoverReport::TTable stats;
  stats.file = file;
  TDbfTable t;
  t.Open(path, TOpenMode::Shared);
  t.SetShowDeleted(true);
  const int num = t.FieldIndex("UNIQNUM"), lev = t.FieldIndex("UNIQLEV1"), year = t.FieldIndex("INFOYEAR");
  // Record numbers are 1-based. The table must keep the same records between Scan and Correct, or
  // decisions land on the wrong rows.
  for (quint32 k = 0; k < copy.size(); ++k) {
    TCopyRow& r = copy[k];
    if (r.was || !t.GoTo(k + 1)) continue;
    if (r.deleted) {
      t.Delete();
      ++stats.deleted;
      continue;
    }
    bool write = r.changed;
    t.Edit();
    if (r.changed) {
      // A row whose key moved counts as a new key. Any other decided change, such as an info year
      // that was filled in, counts as a correction.
      if (num >= 0 && t.GetInt(num) != r.uniqNum) ++stats.newKeys;
      else ++stats.changed;
      if (num >= 0) t.SetNumber(num, double(r.uniqNum));
      if (lev >= 0) t.SetNumber(lev, double(r.uniqLev1));
      if (year >= 0) t.SetNumber(year, r.infoYear);
    } else if (clean) {
      auto zeroEmpty = [&](const char* f) {
        if (t.HasField(f) && !t.IsEmpty(f) && t.GetNumber(f) == 0) {
          t.SetEmpty(f);
          write = true;
        }
      };
      zeroEmpty("STG_INFO1");
      zeroEmpty("REGKOEF");
      zeroEmpty("WRK_INFO1");
      zeroEmpty("WRK_INFO3");
      if (t.IsEmpty("STG_INFO1")) zeroEmpty("STG_INFO2");
      if (t.IsEmpty("WRK_INFO1")) zeroEmpty("WRK_INFO2");
      for (const char* f : {"SPEC_COND", "POSCODE", "STG_RSN", "WRK_RSN", "TER_COND", "WRK_CALC"})
        if (t.HasField(f) && !t.IsEmpty(f) && t.GetRaw(f).trimmed().isEmpty()) {
          t.SetEmpty(f);
          write = true;
        }
      if (write) ++stats.changed;
    }
    // Records without a decision are cancelled, so nothing is written for them.
    if (write) t.Post();
    else t.Cancel();
  }
  report_.tables.push_back(stats);
}

bool TAutoCorrect::Structure() {
  TUserIo& io = box_.Io();
  // Rows may have come in behind the counters (another program, a copied
  // table): new keys must lie above every key there is.
  if (!box_.DBSet().RefreshCounters()) {
    io.Error(QStringLiteral("Ошибка генерации уникального ключа"));
    keyFailed_ = true;
    return false;
  }
  io.Status(QStringLiteral("Сканирование БД"));
  TCopy c[kCopies];
  for (int i = 0; i < kCopies; ++i) {
    Scan(QString::fromLatin1(kFiles[i]), c[i]);
    // Progress rises by 10 per scanned table.
    io.Progress(10 * (i + 1) / 1);
  }
  io.Status(QStringLiteral("Анализ БД"));
  // Reflects the decisions made so far in this pass. For example, periods deleted in the Stage
  // loop are already missing when PrivStg is checked.
  auto live = [](const TCopy& copy, bool byNum) {
    QSet<qint64> s;
    for (const TCopyRow& r : copy)
      if (!r.deleted) s.insert(byNum ? r.uniqNum : r.uniqLev1);
    return s;
  };

  // Persons: missing keys and repeated ones get new keys.
  {
    // The first holder of a key keeps it, and later repeats and zero keys get new ones. Only
    // repeats are highlighted, under their new key.
    QSet<qint64> seen;
    for (TCopyRow& r : c[kPersInf]) {
      if (r.deleted) continue;
      if (r.uniqNum == 0) {
        if (!NewKey(0, r.uniqNum)) return false;
        r.changed = true;
      } else if (seen.contains(r.uniqNum)) {
        if (!NewKey(0, r.uniqNum)) return false;
        r.changed = true;
        Highlight(r.uniqNum);
      }
      seen.insert(r.uniqNum);
    }
  }
  const QSet<qint64> persons = live(c[kPersInf], true);

  // A period with no person is deleted. One without a key gets a new key. One whose person no
  // longer lives is deleted. A period without an info year takes the year of its begin date, or is
  // deleted when it has none.
  for (TCopyRow& r : c[kStage]) {
    if (r.deleted) continue;
    if (r.uniqLev1 == 0) {
      r.deleted = true;
      continue;
    }
    if (r.uniqNum == 0) {
      if (!NewKey(1, r.uniqNum)) return false;
      r.changed = true;
      Highlight(r.uniqLev1);
    }
    if (!persons.contains(r.uniqLev1)) {
      r.deleted = true;
      Highlight(r.uniqLev1);
      continue;
    }
    if (r.infoYear == 0) {
      if (r.beginYear > 0) {
        r.infoYear = r.beginYear;
        r.changed = true;
      } else {
        r.deleted = true;
      }
      Highlight(r.uniqLev1);
    }
  }
  const QSet<qint64> periods = live(c[kStage], true);
  // PrivStg rows point by UNIQLEV1 at a Stage key and go with their period.
  for (TCopyRow& r : c[kPrivStg])
    if (!r.deleted && (r.uniqLev1 == 0 || !periods.contains(r.uniqLev1))) r.deleted = true;
  for (TCopyRow& r : c[kPersDue]) {
    if (r.deleted) continue;
    if (r.uniqLev1 == 0) {
      r.deleted = true;
    } else if (!persons.contains(r.uniqLev1)) {
      r.deleted = true;
      Highlight(r.uniqLev1);
    }
  }
  // Every document needs a person key, but only types "АНКТ", "ИН41" and "ИН42" must point to a
  // living person.
  for (TCopyRow& r : c[kExpPack]) {
    if (r.deleted) continue;
    if (r.uniqLev1 == 0) {
      r.deleted = true;
    } else if ((r.docType == QStringLiteral("АНКТ") || r.docType == QStringLiteral("ИН41") ||
                r.docType == QStringLiteral("ИН42")) &&
               !persons.contains(r.uniqLev1)) {
      r.deleted = true;
      Highlight(r.uniqLev1);
    }
  }
  {
    // An employer stays only with a living person and at least one live convstg row that points to
    // it. Repeated keys among the kept ones get new keys.
    const QSet<qint64> withPeriods = live(c[kConvStg], false);
    QSet<qint64> seen;
    for (TCopyRow& r : c[kConvOrg]) {
      if (r.deleted) continue;
      if (r.uniqLev1 != 0 && persons.contains(r.uniqLev1) && withPeriods.contains(r.uniqNum)) {
        if (seen.contains(r.uniqNum)) {
          if (!NewKey(2, r.uniqNum)) return false;
          r.changed = true;
          Highlight(r.uniqLev1);
        }
        seen.insert(r.uniqNum);
      } else {
        r.deleted = true;
        Highlight(r.uniqLev1);
      }
    }
  }
  {
    // Built after the ConvOrg decisions, so convstg rows of deleted employers go too. Repeated
    // period keys get new keys.
    const QSet<qint64> employers = live(c[kConvOrg], true);
    QSet<qint64> seen;
    for (TCopyRow& r : c[kConvStg]) {
      if (r.deleted) continue;
      if (r.uniqLev1 != 0 && employers.contains(r.uniqLev1)) {
        if (seen.contains(r.uniqNum)) {
          if (!NewKey(3, r.uniqNum)) return false;
          r.changed = true;
        }
        seen.insert(r.uniqNum);
      } else {
        r.deleted = true;
      }
    }
  }
  {
    // convpstg rows follow their convstg period, as PrivStg rows follow Stage.
    const QSet<qint64> convPeriods = live(c[kConvStg], true);
    for (TCopyRow& r : c[kConvPStg])
      if (!r.deleted && (r.uniqLev1 == 0 || !convPeriods.contains(r.uniqLev1))) r.deleted = true;
  }
  // One row per person and year. The first stays, and rows without a person or with a dead person
  // are deleted.
  for (int i : {kDupl, kChange}) {
    QSet<QPair<qint64, int>> seen;
    for (TCopyRow& r : c[i]) {
      if (r.deleted) continue;
      if (r.uniqLev1 == 0) {
        r.deleted = true;
      } else if (seen.contains({r.uniqLev1, r.infoYear})) {
        r.deleted = true;
        Highlight(r.uniqLev1);
      } else if (!persons.contains(r.uniqLev1)) {
        r.deleted = true;
      } else {
        seen.insert({r.uniqLev1, r.infoYear});
      }
    }
  }

  io.Status(QStringLiteral("Корректировка БД"));
  // The clean pass runs only for the period tables.
  for (int i = 0; i < kCopies; ++i) Correct(QString::fromLatin1(kFiles[i]), c[i], i == kStage || i == kPrivStg);
  return true;
}


// Every person's key in "FIO" order, read before anything moves.
QList<qint64> TAutoCorrect::PersonsByName() {
  QList<qint64> out;
  auto p = box_.OpenSecondView(QStringLiteral("Dbf_PersInfo"));
  if (!p) return out;
  if (p->HasTag(QStringLiteral("FIO"))) p->SetTag(QStringLiteral("FIO"));
  for (p->First(); !p->Eof(); p->Next()) out << p->GetInt("UNIQNUM");
  return out;
}

// Calls the hook once per person who has a ConvOrg row, in name order. A true result counts the
// person and highlights them.
void TAutoCorrect::PreRegistration() {
  TUserIo& io = box_.Io();
  const bool regroup = options_.regroupSZVK, correct = options_.checkSZVK;
  io.Status(regroup && correct ? QStringLiteral("Перегруппировка и корректировка стажа СЗВ-К")
            : regroup          ? QStringLiteral("Перегруппировка стажа СЗВ-К")
                               : QStringLiteral("Корректировка стажа СЗВ-К"));
  // Only persons with employers before registration have anything to do.
  QSet<qint64> withWork;
  if (const QString path = PathOf("ConvOrg.dbf"); !path.isEmpty()) {
    TDbfTable org;
    org.Open(path, TOpenMode::Shared, true);
    for (org.First(); !org.Eof(); org.Next()) withWork.insert(org.GetInt("UNIQLEV1"));
  }
  const QList<qint64> persons = PersonsByName();
  for (int i = 0; i < persons.size(); ++i) {
    // The division is safe inside the loop, because persons is not empty there.
    io.Progress(int(qint64(i + 1) * 100 / persons.size()));
    if (persons[i] <= 0 || !withWork.contains(persons[i])) continue;
    if (hooks_.preRegistration(persons[i], regroup, correct)) {
      ++report_.preRegistrationCorrected;
      Highlight(persons[i]);
    }
  }
}

// Each record goes through both address sets, the registration one and the "F_" one. It is posted
// and counted once if either changed, and cancelled otherwise.
void TAutoCorrect::Addresses() {
  TUserIo& io = box_.Io();
  io.Status(QStringLiteral("Конвертация адреса"));
  const AddressFix::TSplit split = [this](const QString& text) { return box_.SplitAddressPart(text); };
  // The questionnaire, then the exchange and duplicate applications.
  for (const char* file : {"PersInf.dbf", "Change.DBF", "Dupl.DBF"}) {
    const QString path = PathOf(QString::fromLatin1(file));
    if (path.isEmpty()) continue;
    const bool person = QString::fromLatin1(file) == QLatin1String("PersInf.dbf");
    TDbfTable t;
    t.Open(path, TOpenMode::Shared);
    const quint32 total = t.RecordCount();
    for (t.First(); !t.Eof(); t.Next()) {
      // qMax keeps an empty table from dividing by zero.
      io.Progress(int(qint64(t.RecNo()) * 100 / qMax<quint32>(total, 1)));
      t.Edit();
      const bool a = AddressFix::NormalizeRow(t, QString(), split);
      const bool b = AddressFix::NormalizeRow(t, QStringLiteral("F_"), split);
      if (!a && !b) {
        t.Cancel();
        continue;
      }
      t.Post();
      ++report_.addressesCorrected;
      // PersInf carries the person in UNIQNUM, while the application tables carry it in UNIQLEV1.
      Highlight(t.GetInt(person ? "UNIQNUM" : "UNIQLEV1"));
    }
  }
}

namespace {

// Closes a table object and opens it again shared as it was.
void Reopen(TDbTable& t, const QString& path, bool rebuild) {
  const QString tag = t.Tag();
  const bool filtered = t.Filtered();
  if (t.IsOpen()) t.Close();
  if (rebuild) {
    try {
      t.Open(path, TOpenMode::Exclusive);
      // A reindex is enough only when the production index and every defined tag exist. Otherwise
      // all tags are created anew.
      bool complete = t.HasProductionIndex();
      for (const Dbf::TTagDef& d : t.Def().tags) complete = complete && t.HasTag(d.name);
      if (complete) t.Reindex();
      else t.CreateTags(t.Def().tags);
    } catch (const TKvError&) {
      // Held by someone else: the indexes were kept up by the writes.
    }
    if (t.IsOpen()) t.Close();
  }
  t.Open(path, TOpenMode::Shared);
  if (!tag.isEmpty() && t.HasTag(tag)) t.SetTag(tag);
  t.SetFiltered(filtered);
  t.First();
}

}  // namespace

// A missing pack table or memo file leads to a new empty table with tags. Unfinished packs are
// removed, the register is rebuilt from the folder, and the module's document and pack tables are
// reopened so they see the writes.
void TAutoCorrect::CheckPacks() {
  TUserIo& io = box_.Io();
  io.Status(QStringLiteral("Проверка информации о выгрузке"));
  TDbTable* packs = box_.Table("Dbf_Packs");
  TDbTable* docs = box_.Table("Dbf_ExpPack");
  const QString folder = box_.OrgFolder();
  QString path = PathOf("Packs.DBF");
  const TTableDef& def = TSchema::Get(QStringLiteral("Dbf_Packs"));
  // Without its memo file the pack table cannot hold its files: it is made
  // anew and filled from the documents.
  if (path.isEmpty() || TFolderRules::FindFile(folder, def.BaseName() + ".dbt").isEmpty()) {
    // The module's table is closed first, so its files can be removed.
    if (packs && packs->IsOpen()) packs->Close();
    if (!path.isEmpty()) QFile::remove(path);
    const QString nsx = TFolderRules::FindFile(folder, def.BaseName() + ".nsx");
    if (!nsx.isEmpty()) QFile::remove(nsx);
    path = TFolderRules::FilePath(folder, def.fileName);
    TDbfTable::Create(path, def.fields);
    {
      TDbfTable t;
      t.Open(path, TOpenMode::Exclusive);
      t.CreateTags(def.tags);
    }
    if (packs) Reopen(*packs, path, false);
    report_.packsRecreated = true;
  }
  // A pack a killed forming left unfinished goes first: the rebuild would
  // count its documents into it and make it look whole.
  report_.packsUnfinished = int(UnfinishedPacks::Remove(box_).size());
  const ::PackRegister::TRebuildResult r = ::PackRegister::Rebuild(folder);
  report_.packsAdded = r.added;
  report_.packsMerged = r.merged;
  io.Progress(50);
  if (docs) Reopen(*docs, docs->IsOpen() ? docs->FilePath() : PathOf("ExpPack.dbf"), true);
  if (packs) Reopen(*packs, path, true);
  io.Progress(100);
}

// Walks the module's person table by record number, so its saved filter hides no one. The hook
// takes no key and works on the record the table stands on. Only the first error is shown; the
// rest are counted.
void TAutoCorrect::Completeness() {
  TUserIo& io = box_.Io();
  io.Status(QStringLiteral("Проверка полноты данных"));
  TDbTable& pers = box_.Get(QStringLiteral("Dbf_PersInfo"));
  // Every person, whatever the list's saved filter.
  const quint32 total = pers.RecordCount();
  for (quint32 rec = 1; rec <= total; ++rec) {
    if (!pers.GoTo(rec) || pers.IsDeleted()) continue;
    // total is at least 1 here, because rec runs from 1 to total.
    io.Progress(int(qint64(rec) * 100 / total));
    try {
      if (hooks_.completeness()) {
        ++report_.completenessChanged;
        Highlight(pers.GetInt("UNIQNUM"));
      }
    } catch (const TKvError& e) {
      if (report_.completenessFailed++ == 0) io.Warning(e.Text());
    }
  }
}

// Needs both document codes. For a passport, the two series parts are padded to 2 characters and
// the number to 6, with leading zeros, then cut to that width: "123" becomes "000123" and
// "1234567" becomes "123456". NDOC is cleared for every document type except "ПРОЧЕЕ".
void TAutoCorrect::DocumentNumbers() {
  const int passport = box_.DocumentNumber(QStringLiteral("ПАСПОРТ РОССИИ"));
  const int other = box_.DocumentNumber(QStringLiteral("ПРОЧЕЕ"));
  if (passport < 0 || other < 0) return;
  TDbfTable t;
  t.Open(PathOf("PersInf.dbf"), TOpenMode::Shared);
  for (t.First(); !t.Eof(); t.Next()) {
    const int doc = int(t.GetInt("TDOC"));
    bool changed = false;
    t.Edit();
    if (doc == passport) {
      auto fit = [&](const char* field, int width) {
        const QString was = t.GetString(field);
        const QString now = was.trimmed().rightJustified(width, QLatin1Char('0')).left(width);
        if (now != was) {
          t.SetString(field, now);
          changed = true;
        }
      };
      fit("DOCSERROM", 2);
      fit("DOCSERRUS", 2);
      fit("DOCNUM", 6);
    }
    if (doc != other && !t.IsEmpty("NDOC")) {
      t.SetEmpty("NDOC");
      changed = true;
    }
    if (changed) {
      t.Post();
      ++report_.documentsCorrected;
      Highlight(t.GetInt("UNIQNUM"));
    } else {
      t.Cancel();
    }
  }
}

// Contribution rows from the mode-4 first year to next year are checked. Day fields are zeroed for
// a year without a Stage period of that person. From the mode-5 first year on, an unknown INFOTYPE
// becomes the "ИСХД" code and a one-digit FormType becomes its text.
void TAutoCorrect::Contributions() {
  // Years with work periods, per person.
  QSet<QPair<qint64, int>> worked;
  {
    TDbfTable s;
    s.Open(PathOf("Stage.dbf"), TOpenMode::Shared, true);
    for (s.First(); !s.Eof(); s.Next()) worked.insert({s.GetInt("UNIQLEV1"), int(s.GetInt("INFOYEAR"))});
  }
  const int first4 = Codes::FirstYear(4), first5 = Codes::FirstYear(5);
  // Next calendar year, so rows prepared ahead are still checked.
  const int last = TClock::Today().year() + 1;
  TDbfTable d;
  d.Open(PathOf("PersDue.dbf"), TOpenMode::Shared);
  for (d.First(); !d.Eof(); d.Next()) {
    const qint64 person = d.GetInt("UNIQLEV1");
    const int year = int(d.GetInt("INFOYEAR"));
    if (year < first4 || year > last) continue;
    bool changed = false;
    d.Edit();
    const char* const days[] = {"M_WORKDIS", "D_WORKDIS", "M_SAL_LES", "D_SAL_LES"};
    bool any = false;
    for (const char* f : days) any = any || d.GetInt(f) != 0;
    if (any && !worked.contains({person, year})) {
      for (const char* f : days) d.SetNumber(f, 0);
      changed = true;
    }
    if (year >= first5) {
      if (Codes::InfoTypeText(int(d.GetInt("INFOTYPE"))).isEmpty()) {
        d.SetNumber("INFOTYPE", Codes::InfoTypeCode(QStringLiteral("ИСХД")));
        changed = true;
      }
      const QString form = d.GetString("FormType").trimmed();
      bool ok = false;
      const int n = form.size() == 1 ? form.toInt(&ok) : 0;
      if (ok && n > 0) {
        d.SetString("FormType", Codes::InfoTypeText(n));
        changed = true;
      }
    }
    if (changed) {
      d.Post();
      ++report_.contributionsCorrected;
      Highlight(person);
    } else {
      d.Cancel();
    }
  }
}

// The lock lives until Run returns; failing to take it ends the run before anything changes.
// Per-run state is reset so a second Run starts clean. Steps whose hook is missing are listed as
// not done instead of being run.
bool TAutoCorrect::Run(const TRecoverOptions& options) {
  std::optional<TRunLock> lock;
  try {
    lock.emplace(box_.OrgFolder());
  } catch (const TKvError& e) {
    box_.Io().Error(e.Text());
    return false;
  }
  options_ = options;
  report_ = TRecoverReport();
  keyFailed_ = false;
  names_.reset();
  marked_.clear();
  pendingMarks_.clear();
  TUserIo& io = box_.Io();
  const int mode = box_.WorkMode(), year = box_.ReportYear();
  TDbTable* persons = box_.Table("Dbf_PersInfo");
  // RecNo 0 means no current record, so there is no position to restore.
  const bool hadPerson = persons && persons->IsOpen() && persons->RecNo() != 0;
  const Dbf::TPosition position = hadPerson ? persons->SavePosition() : Dbf::TPosition();
  if (options_.highlightChanged) {
    // Marks are cleared and keyed by person only when highlighting was asked for.
    box_.Marks().Clear();
    box_.Marks().SetSortKey(TSelRec::kByUniqNum);
  }
  const bool preRegistration = (options_.regroupSZVK || options_.checkSZVK) && hooks_.preRegistration;
  const bool completeness = options_.checkFull && hooks_.completeness;
  bool ok = true;
  try {
    if (options_.checkDBStruct) ok = Structure();
    if (ok && preRegistration) PreRegistration();
    if (ok && options_.convAddr) Addresses();
    if (ok && options_.checkPacks) CheckPacks();
    if (ok && options_.checkDocNum) DocumentNumbers();
    // Runs whatever options were chosen.
    if (ok) Contributions();
    if (ok && completeness) Completeness();
  } catch (const TKvError& e) {
    io.Error(e.Text());
    ok = false;
  }
  for (const TRecoverOption& o : RecoverOptionList()) {
    const bool missing = ((o.flag == &TRecoverOptions::regroupSZVK || o.flag == &TRecoverOptions::checkSZVK) &&
                          !hooks_.preRegistration) ||
                         (o.flag == &TRecoverOptions::checkFull && !hooks_.completeness);
    if (options_.*(o.flag) && missing) report_.notDone << QString::fromUtf8(o.caption);
  }
  // The queued marks are added in one call; personsMarked counts every mark, including any that
  // were there before.
  box_.Marks().AddMany(pendingMarks_);
  pendingMarks_.clear();
  report_.personsMarked = int(box_.Marks().Items().size());
  names_.reset();
  // The module's cursors catch up with what was written behind them; the
  // person table goes back where it was.
  box_.SetWorkMode(mode);
  box_.SetReportYear(year);
  if (persons && persons->IsOpen()) {
    persons->First();
    if (hadPerson) persons->RestorePosition(position);
  }
  box_.ScopeChildren();
  io.Progress(0);
  io.Status(QStringLiteral("Просмотр записей"));
  // Errors have already been shown, so a failed run only returns false.
  if (!ok) return false;
  io.Info(QStringLiteral("Автокорректировка БД успешно завершена !"));
  return true;
}
