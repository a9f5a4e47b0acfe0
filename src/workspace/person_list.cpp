/*
 * Holds the person list shown in the main window as a sorted array of PersInf.dbf record numbers,
 * with a reverse map from record number to row. Rebuild reads the person table through its own
 * second view, using the saved filter's tag when a filter is on. It gives each row a mark
 * (unloaded, incomplete or still to be asked) and sorts by the configured order. Row reads a row's
 * fields on demand through that view and caches up to kCacheRows rows. Marks that FULLINFSET
 * cannot answer are asked of the rules only when mayMove allows. Search and highlighting work on
 * the same rows, the latter through the data module's marks list.
 */
#include "workspace/person_list.h"

#include <QSet>
#include <algorithm>

#include "checks/full_inf_set.h"
#include "checks/live_completeness.h"
#include "codes/work_modes.h"
#include "codes/yo_letters.h"
#include "platform/dbf/dbf_table.h"
#include "platform/error.h"
#include "storage/data_box.h"
#include "storage/folder_rules.h"
#include "workspace/list_texts.h"

namespace Workspace {

namespace {

// When the cache reaches this many rows it is emptied as a whole rather than evicted row by row.
constexpr int kCacheRows = 512;

// Entries are ordered by the raw bytes of key, then by number. Orders that use only one of the two
// leave the other empty or zero.
struct TSortEntry {
  QByteArray key;
  qint64 number = 0;
  quint32 recNo = 0;
  quint8 mark = 0;
};

}  // namespace

TPersonList::TPersonList(TDataBox& box) : box_(box) {}
TPersonList::~TPersonList() = default;

void TPersonList::CloseViews() {
  persons_.reset();
  cache_.clear();
}

void TPersonList::OpenViews() {
  persons_ = box_.OpenSecondView(QStringLiteral("Dbf_PersInfo"));
  // Without a filter, the view keeps whatever order OpenSecondView gives it.
  if (!persons_ || !box_.FilterOn()) return;
  // The saved filter is a hand-filled tag of its own index file.
  const QString nsx = TFolderRules::FindFile(box_.OrgFolder(), QStringLiteral("Filter.nsx"));
  try {
    persons_->OpenIndex(nsx);
    persons_->SetTag(QStringLiteral("Filter"));
  } catch (const TKvError&) {
    // If Filter.nsx cannot be opened or its tag set, the tag is cleared and the whole table is
    // listed.
    persons_->SetTag(QString());
  }
}

void TPersonList::Rebuild() {
  recNos_.clear();
  marks_.clear();
  rowOfRecNo_.clear();
  DropCache();
  OpenViews();
  if (!persons_) return;

  const int mode = box_.WorkMode(), year = box_.ReportYear();
  QSet<qint64> unloaded;
  // Any ExpPack.dbf row of the current mode and year makes a person "unloaded".
  if (auto exp = box_.OpenSecondView(QStringLiteral("Dbf_ExpPack"))) {
    exp->SetTag(QStringLiteral("WMYear"));
    exp->SetScope(Codes::WorkModeGroupKey(mode) + QString::number(year).rightJustified(4, '0'));
    const int parent = exp->FieldIndex(QStringLiteral("UNIQLEV1"));
    for (exp->First(); !exp->Eof(); exp->Next()) unloaded.insert(exp->GetInt(parent));
  }

  Dbf::TDbfTable& p = *persons_;
  const int fUniq = p.FieldIndex("UNIQNUM"), fFam = p.FieldIndex("FAM"), fName1 = p.FieldIndex("NAME1"),
            fName2 = p.FieldIndex("NAME2"), fBirth = p.FieldIndex("BIRTHDAY"), fPf = p.FieldIndex("PFNUM"),
            fClock = p.FieldIndex("CLOCKNUM"), fOffice = p.FieldIndex("OFFICE"), fFull = p.FieldIndex("FULLINFSET");
  const int order = ValidSortOrder(box_.Cfg().ViewSortOrder);
  // Fresh answers of the rules for every build: the data may have changed.
  live_ = std::make_unique<TLiveCompleteness>(box_);
  markMode_ = mode;

  std::vector<TSortEntry> entries;
  entries.reserve(p.RecordCount());
  for (p.First(); !p.Eof(); p.Next()) {
    TSortEntry e;
    e.recNo = p.RecNo();
    // The unloaded mark takes precedence, so completeness is not checked for unloaded persons.
    if (unloaded.contains(p.GetInt(fUniq))) {
      e.mark = kUnloaded;
    } else {
      // The same answer as forming gives; a year past the kept marks is
      // asked of the rules once the row is shown.
      const std::optional<bool> complete = TLiveCompleteness::Kept(QString::fromLatin1(p.GetRaw(fFull)), mode, year);
      // No stored answer gives kAsk, to be resolved when the row is shown. True gives no mark and
      // false gives "НД".
      e.mark = !complete ? kAsk : *complete ? kNone : kIncomplete;
    }
    // Raw fields are joined, so persons with the same surname are then ordered by first name,
    // patronymic and birth date. Order 3 sorts by office and then by the clock number as a number;
    // order 2 uses the number alone.
    const auto name = [&] { return p.GetRaw(fFam) + p.GetRaw(fName1) + p.GetRaw(fName2) + p.GetRaw(fBirth); };
    switch (order) {
      case 0: e.key = name(); break;
      case 1: e.key = p.GetRaw(fPf); break;
      case 2: e.number = p.GetInt(fClock); break;
      case 3: e.key = p.GetRaw(fOffice); e.number = p.GetInt(fClock); break;
      case 4: e.key = p.GetRaw(fOffice) + name(); break;
    }
    entries.push_back(std::move(e));
  }
  // Equal entries keep their walk order, which is the filter tag's order or the view's own.
  std::stable_sort(entries.begin(), entries.end(), [](const TSortEntry& a, const TSortEntry& b) {
    const int c = a.key.compare(b.key);
    return c != 0 ? c < 0 : a.number < b.number;
  });
  recNos_.reserve(entries.size());
  marks_.reserve(entries.size());
  rowOfRecNo_.reserve(qsizetype(entries.size()));
  for (const TSortEntry& e : entries) {
    // The row is the current array size, taken before the push, so it equals the index the record
    // is given.
    rowOfRecNo_.insert(e.recNo, int(recNos_.size()));
    recNos_.push_back(e.recNo);
    marks_.push_back(e.mark);
  }
}

void TPersonList::DropCache() {
  cache_.clear();
  cacheOrder_.clear();
}

int TPersonList::RowOfRecNo(quint32 recNo) const { return rowOfRecNo_.value(recNo, -1); }

TPersonList::TMark TPersonList::Mark(int row) {
  Resolve(row);
  // A mark that is still unanswered shows as no mark.
  return marks_[row] == kAsk ? kNone : TMark(marks_[row]);
}

void TPersonList::Resolve(int row) {
  // Resolving moves the list's own view and asks the rules. It is skipped when mayMove is set and
  // refuses, and is left for a later read.
  if (marks_[row] != kAsk || !live_ || !persons_ || (mayMove && !mayMove())) return;
  if (!persons_->GoTo(recNos_[row])) return;
  const std::optional<bool> complete =
      live_->CompleteAt(recNos_[row], persons_->GetString(QStringLiteral("FULLINFSET")), markMode_);
  // When CompleteAt gives no answer, the row stays kAsk and is asked again next time.
  if (complete) marks_[row] = *complete ? kNone : kIncomplete;
}

QString TPersonList::MarkText(quint8 mark) const {
  if (mark == kUnloaded) return QStringLiteral("ВД");
  if (mark == kIncomplete) return QStringLiteral("НД");
  return {};
}

const TPersonRow& TPersonList::Row(int row) {
  auto it = cache_.find(row);
  if (it != cache_.end()) return *it;
  if (int(cache_.size()) >= kCacheRows) DropCache();
  TPersonRow r;
  r.recNo = recNos_[row];
  Resolve(row);
  // Not answered yet (the data module could not move): no mark for now,
  // and the row is asked again once it is read anew.
  const bool asked = marks_[row] != kAsk;
  r.flags = MarkText(marks_[row]);
  // If the record cannot be reached, the row carries only its record number and flags.
  if (persons_ && persons_->GoTo(r.recNo)) {
    Dbf::TDbfTable& p = *persons_;
    r.uniqNum = p.GetInt("UNIQNUM");
    r.fam = p.GetString("FAM").trimmed();
    r.name1 = p.GetString("NAME1").trimmed();
    r.name2 = p.GetString("NAME2").trimmed();
    r.pfNum = p.GetString("PFNUM").trimmed();
    r.office = p.GetString("OFFICE").trimmed();
    r.birthday = p.GetDate("BIRTHDAY");
    r.clockNum = p.GetInt("CLOCKNUM");
    r.fio = TDataBox::FioText(p);
  }
  if (!asked) {
    unasked_ = std::move(r);
    return unasked_;
  }
  cacheOrder_.push_back(row);
  return *cache_.insert(row, std::move(r));
}

int TPersonList::QuickSearch(const QString& text, bool* found) {
  if (found) *found = false;
  if (!persons_ || recNos_.empty()) return -1;
  const QString tag = persons_->Tag();
  int row = -1;
  try {
    persons_->SetTag(QStringLiteral("QS_FIO"));
    // Е and Ё alike: the typed spelling first, then the others.
    bool hit = false;
    // A hit on any spelling ends the search. If none hits, the typed text is sought once more so
    // the cursor still stands near the place it would sort to.
    for (const QString& s : Codes::YoSpellings(text))
      if ((hit = persons_->Seek(s, true))) break;
    if (!hit) persons_->Seek(text, true);
    if (found) *found = hit;
    // Under a filter the person found may lie outside the list: take the
    // next one that is in it.
    for (; !persons_->Eof() && row < 0; persons_->Next()) row = RowOfRecNo(persons_->RecNo());
  } catch (const TKvError&) {
    row = -1;
  }
  // The tag is restored even after an error, since the catch does not leave the function.
  persons_->SetTag(tag);
  return row;
}

bool TPersonList::IsHighlighted(int row) {
  // Highlighting is kept in the data module's marks list by UNIQNUM, stored as qint32, so it
  // belongs to the person rather than the row.
  return box_.Marks().Contains(qint32(Row(row).uniqNum));
}

bool TPersonList::ToggleHighlight(int row) {
  const TPersonRow& r = Row(row);
  TSelRec& marks = box_.Marks();
  // A person already highlighted is removed and false is returned. Otherwise the person is added
  // and true is returned.
  if (marks.Remove(qint32(r.uniqNum))) return false;
  // A list sorted by its own order number is switched to UNIQNUM order before the new entry is
  // added.
  if (marks.SortKey() == TSelRec::kByOrder) marks.SetSortKey(TSelRec::kByUniqNum);
  // The new entry's order number is one past the current count of marks.
  marks.Add({qint32(marks.Items().size() + 1), qint32(r.uniqNum), r.fam, r.name1, r.name2, r.pfNum});
  return true;
}

}  // namespace Workspace
