/*
 * Filters the person table by value-by-value conditions. TFilterMatcher reads the child-table
 * facts that the active conditions need into hashes keyed by person UNIQNUM, once at construction.
 * Accepts then folds each active condition into an AND or OR result, inverted for the "not"
 * variants. TPersonFilter::Build walks the persons in "FIO" order, or takes the given records, and
 * collects the keys of those accepted. It writes them in one batch into a fresh hand-filled tag,
 * then installs the filter or deletes the index file when nothing was kept. ApplyConditions and
 * ApplySelection wrap Build with status, progress and Filter.dat, while Matching returns the
 * accepted records without touching the saved filter.
 */
#include "workspace/person_filter.h"

#include <QFile>
#include <cmath>

#include "checks/completeness.h"
#include "checks/data_box_check_data.h"
#include "checks/full_inf_set.h"
#include "checks/live_completeness.h"
#include "codes/type_codes.h"
#include "codes/work_modes.h"
#include "codes/yo_letters.h"
#include "platform/dbf/dbf_table.h"
#include "platform/error.h"
#include "platform/text.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "workspace/filter_dat.h"

namespace Workspace {

namespace {

const QString kPersInfo = QStringLiteral("Dbf_PersInfo");
const QString kFilterTag = QStringLiteral("Filter");
// Key length of the hand-filled tag: each key is the FAM field, up to 30 characters.
constexpr int kFilterKeyLength = 30;

// Walks of the person table move it without re-ranging the child tables.
class TBulkGuard {
public:
  // The earlier bulk state is saved and restored rather than forced off, so this guard can sit
  // inside a run that is already in bulk mode.
  explicit TBulkGuard(TDataBox& box) : box_(box), bulk_(box.Bulk()) {
    box.SetBulk(true);
    box.DisableControls();
  }
  ~TBulkGuard() {
    box_.SetBulk(bulk_);
    box_.EnableControls();
  }

private:
  TDataBox& box_;
  bool bulk_;
};

// A field index of -1, meaning the table has no such field, counts as empty.
bool AnyText(const Dbf::TDbfTable& t, int field) { return field >= 0 && !t.IsEmpty(field); }

}  // namespace

// ------------------------------------------------------------ matcher

TFilterMatcher::TFilterMatcher(TDataBox& box, const TFilterConditions& c)
    : box_(box), c_(c), mode_(box.WorkMode()), year_(box.ReportYear()) {
  // The office condition is trimmed, lower-cased and folded for Ё, exactly as each person's OFFICE
  // is in Accepts. Otherwise the two spellings would not compare equal.
  office_ = Codes::FoldYo(Text::Lower(c.office.trimmed()));  // Е and Ё alike
  packs_ = TPackNumberList::Parse(c.packNumbers);
  // Only the tables an active condition needs are read. The correction type in SZV-K mode comes
  // from the person row, so it alone does not need PersDue.dbf.
  if (c.unload != kUnloadAll) ReadPacks();
  if (!c.catCode.trimmed().isEmpty() || c.dopCode == 1 || c.infoType || (c.corrType && mode_ != Codes::kModeSZVK))
    ReadDues();
  if (c.specCond || c.wrkRsn || c.terCond) {
    if (mode_ == Codes::kModeOldInfo || mode_ == Codes::kModeSZV4) ReadStages();
    else if (mode_ == Codes::kModeSZVK) ReadPreRegistration();
  }
}

TFilterMatcher::~TFilterMatcher() = default;

void TFilterMatcher::ReadPacks() {
  auto exp = box_.OpenSecondView(QStringLiteral("Dbf_ExpPack"));
  if (!exp) return;
  exp->SetTag(QStringLiteral("WMYear"));
  // The scope is the mode's group key followed by the reporting year padded to 4 digits, so only
  // unload rows of this mode and year are seen.
  exp->SetScope(Codes::WorkModeGroupKey(mode_) + QString::number(year_).rightJustified(4, '0'));
  const int fPerson = exp->FieldIndex(QStringLiteral("UNIQLEV1")), fPack = exp->FieldIndex(QStringLiteral("PACKNUM"));
  // The row the data module shows first for a person is its first record.
  QHash<qint64, quint32> firstRec;
  for (exp->First(); !exp->Eof(); exp->Next()) {
    const qint64 person = exp->GetInt(fPerson);
    const quint32 rec = exp->RecNo();
    auto it = firstRec.find(person);
    // The scope order need not follow record numbers, so for each person the row with the lowest
    // record number wins, and its PACKNUM is the one kept.
    if (it != firstRec.end() && *it < rec) continue;
    firstRec[person] = rec;
    packNum_[person] = exp->GetInt(fPack);
  }
}

void TFilterMatcher::ReadDues() {
  auto due = box_.OpenSecondView(QStringLiteral("Dbf_PersDue"));
  if (!due) return;
  const int fPerson = due->FieldIndex(QStringLiteral("UNIQLEV1")), fYear = due->FieldIndex(QStringLiteral("InfoYear")),
            fCat = due->FieldIndex(QStringLiteral("CATCODE")), fDop = due->FieldIndex(QStringLiteral("DOPCODE")),
            fInfo = due->FieldIndex(QStringLiteral("INFOTYPE")), fCorr = due->FieldIndex(QStringLiteral("CORRTYPE"));
  // Physical order: the first row met is the one the data module shows first.
  for (due->First(); !due->Eof(); due->Next()) {
    // Rows of other years are skipped. Among the rest, only the first row met per person is kept,
    // so later rows of the same person are ignored.
    if (due->GetInt(fYear) != year_) continue;
    const qint64 person = due->GetInt(fPerson);
    if (dues_.contains(person)) continue;
    dues_.insert(person, {due->GetString(fCat).trimmed(), int(due->GetInt(fDop)), int(due->GetInt(fInfo)),
                          int(due->GetInt(fCorr))});
  }
}

// Each stage row of the reporting year is mapped from its UNIQNUM to its person, and its own boxes
// are marked. PrivStg lines refer to a stage by UNIQLEV1, so lines of stages of other years find
// no entry and are skipped.
void TFilterMatcher::ReadStages() {
  QHash<qint64, qint64> personOfStage;
  auto mark = [this](const Dbf::TDbfTable& t, qint64 person) {
    if (c_.specCond && AnyText(t, t.FieldIndex(QStringLiteral("SPEC_COND")))) withSpec_.insert(person);
    if (c_.wrkRsn && AnyText(t, t.FieldIndex(QStringLiteral("WRK_RSN")))) withWrk_.insert(person);
    if (c_.terCond && AnyText(t, t.FieldIndex(QStringLiteral("TER_COND")))) withTer_.insert(person);
  };
  if (auto st = box_.OpenSecondView(QStringLiteral("Dbf_Stage"))) {
    const int fYear = st->FieldIndex(QStringLiteral("InfoYear"));
    for (st->First(); !st->Eof(); st->Next()) {
      if (st->GetInt(fYear) != year_) continue;
      const qint64 person = st->GetInt(QStringLiteral("UNIQLEV1"));
      personOfStage.insert(st->GetInt(QStringLiteral("UNIQNUM")), person);
      mark(*st, person);
    }
  }
  if (auto lines = box_.OpenSecondView(QStringLiteral("Dbf_PrivStg"))) {
    for (lines->First(); !lines->Eof(); lines->Next()) {
      const auto it = personOfStage.constFind(lines->GetInt(QStringLiteral("UNIQLEV1")));
      if (it != personOfStage.constEnd()) mark(*lines, *it);
    }
  }
}

// The SZV-K data is linked through three levels: employers to persons, periods to employers, and
// lines to periods. Each level is looked up in the map the previous loop built, so rows whose
// parent is not found are skipped. No year is checked here.
void TFilterMatcher::ReadPreRegistration() {
  auto mark = [this](const Dbf::TDbfTable& t, qint64 person) {
    if (c_.specCond && AnyText(t, t.FieldIndex(QStringLiteral("SPEC_COND")))) withSpec_.insert(person);
    if (c_.wrkRsn && AnyText(t, t.FieldIndex(QStringLiteral("WRK_RSN")))) withWrk_.insert(person);
    if (c_.terCond && AnyText(t, t.FieldIndex(QStringLiteral("TER_COND")))) withTer_.insert(person);
  };
  QHash<qint64, qint64> personOfEmployer, personOfPeriod;
  if (auto org = box_.OpenSecondView(QStringLiteral("Dbf_ConvOrg")))
    for (org->First(); !org->Eof(); org->Next())
      personOfEmployer.insert(org->GetInt(QStringLiteral("UNIQNUM")), org->GetInt(QStringLiteral("UNIQLEV1")));
  if (auto st = box_.OpenSecondView(QStringLiteral("Dbf_ConvStage"))) {
    for (st->First(); !st->Eof(); st->Next()) {
      const auto it = personOfEmployer.constFind(st->GetInt(QStringLiteral("UNIQLEV1")));
      if (it == personOfEmployer.constEnd()) continue;
      personOfPeriod.insert(st->GetInt(QStringLiteral("UNIQNUM")), *it);
      mark(*st, *it);
    }
  }
  if (auto lines = box_.OpenSecondView(QStringLiteral("Dbf_ConvPrivStg"))) {
    for (lines->First(); !lines->Eof(); lines->Next()) {
      const auto it = personOfPeriod.constFind(lines->GetInt(QStringLiteral("UNIQLEV1")));
      if (it != personOfPeriod.constEnd()) mark(*lines, *it);
    }
  }
}

bool TFilterMatcher::Complete(const Dbf::TDbfTable& person) {
  // A mark stored in FULLINFSET answers at once. Only when the year cannot be kept there is the
  // slower rule check used.
  const std::optional<bool> kept = TLiveCompleteness::Kept(person.GetString(QStringLiteral("FULLINFSET")), mode_, year_);
  if (kept) return *kept;
  // A year whose mark cannot be stored: the check rules answer now, as
  // they do for forming and the person list.
  if (!live_) live_ = std::make_unique<TLiveCompleteness>(box_);
  // The rule check works on the data module's current person and its child tables, so the children
  // are re-ranged first. That is why Accepts must be given the data module's own person table.
  box_.ScopeChildren();
  return live_->Complete(mode_, year_);
}

bool TFilterMatcher::Accepts(const Dbf::TDbfTable& person) {
  // AND and NOT-AND start from true and combine with &&, while OR and NOT-OR start from false and
  // combine with ||. With no condition active, AND accepts everyone, OR accepts no one, NOT-AND
  // accepts no one and NOT-OR accepts everyone.
  const bool conjunction = c_.logic == kLogicAnd || c_.logic == kLogicNotAnd;
  bool acc = conjunction;
  auto combine = [&](bool v) { acc = conjunction ? (acc && v) : (acc || v); };
  const qint64 key = person.GetInt(QStringLiteral("UNIQNUM"));

  if (!office_.isEmpty())
    combine(Codes::FoldYo(Text::Lower(person.GetString(QStringLiteral("OFFICE")).trimmed())) == office_);
  if (c_.unload == kUnloaded) {
    const qint64 pack = packNum_.value(key, 0);
    // With no pack numbers given, any unloaded person, that is one with PACKNUM above 0, passes.
    // Otherwise the person's PACKNUM must fall in the parsed list.
    combine(packs_.IsEmpty() ? pack > 0 : packs_.Matches(pack));
  } else if (c_.unload == kNotUnloaded) {
    combine(packNum_.value(key, 0) == 0);
  }
  if (c_.fullData == kFullData) combine(Complete(person));
  else if (c_.fullData == kIncompleteData) combine(!Complete(person));
  // A person with no PersDue.dbf row of the year gets an empty category and zero codes.
  const TDue due = dues_.value(key);
  if (!c_.catCode.trimmed().isEmpty()) combine(due.catCode == c_.catCode.trimmed());
  if (c_.dopCode == 1) combine(QString::number(due.dopCode) == QStringLiteral("1"));
  // Information types are compared by their text form rather than by number.
  if (c_.infoType) combine(Codes::InfoTypeText(due.infoType) == Codes::InfoTypeText(*c_.infoType));
  if (c_.corrType) {
    if (mode_ == Codes::kModeSZVK) combine(person.GetInt(QStringLiteral("SZVKCTYPE")) == *c_.corrType);
    else combine(due.corrType == *c_.corrType);
  }
  // The work-period boxes only count in the modes whose period data was read. In other modes they
  // are left out, instead of failing every person.
  if (mode_ == Codes::kModeOldInfo || mode_ == Codes::kModeSZV4 || mode_ == Codes::kModeSZVK) {
    if (c_.specCond) combine(withSpec_.contains(key));
    if (c_.wrkRsn) combine(withWrk_.contains(key));
    if (c_.terCond) combine(withTer_.contains(key));
  }
  // The two "not" logics invert the combined result.
  return c_.logic == kLogicAnd || c_.logic == kLogicOr ? acc : !acc;
}

// ------------------------------------------------------------ runs

TPersonFilter::TPersonFilter(TDataBox& box, TUserIo* io) : box_(box), io_(io ? *io : box.Io()) {}

TFilterRun TPersonFilter::ApplyConditions(const TFilterConditions& c) {
  TUserIo& io = io_;
  io.Status(QStringLiteral("Фильтрация записей"));
  TFilterRun run;
  {
    // The matcher, with any rule checker it made, exists only for the time of the build.
    TFilterMatcher matcher(box_, c);
    run = Build(nullptr, &matcher);
  }
  io.Progress(0);
  io.Status(QStringLiteral("Просмотр записей"));
  // A cancelled run writes nothing to Filter.dat. A run that accepted no one still writes its
  // conditions there, after telling the user.
  if (run.cancelled) return run;
  if (run.accepted == 0) io.Info(QStringLiteral("Не найдено записей, удовлетворяющих заданному условию"));
  TFilterDat::Write(box_.OrgFolder(), c);
  return run;
}

TFilterRun TPersonFilter::ApplySelection(const QList<quint32>& recNos, const TFilterConditions& kept) {
  const TFilterRun run = Build(&recNos, nullptr);
  io_.Progress(0);
  io_.Status(QStringLiteral("Просмотр записей"));
  // A selection is saved only when a filter is actually in force, so an empty or cancelled
  // selection leaves Filter.dat as it was.
  if (!run.cancelled && run.accepted > 0) TFilterDat::Write(box_.OrgFolder(), kept);
  return run;
}

TFilterRun TPersonFilter::Build(const QList<quint32>* recNos, TFilterMatcher* matcher) {
  TUserIo& io = io_;
  TDbTable& pers = box_.Get(kPersInfo);
  // Any filter in force is removed first, so the walk below sees the whole table.
  box_.RemovePersonFilter(false);
  const QString path = box_.FilterIndexPath();
  TFilterRun run;
  {
    TBulkGuard bulk(box_);
    // The index file is created anew with a single hand-filled tag, which gets no keys until
    // AddKeys.
    pers.CreateIndex(path, {Dbf::TTagDef::Hand(kFilterTag, kFilterKeyLength)});
    // The accepted persons' keys, written to the file in one go at the end
    // (one write of the index per person was most of the run).
    std::vector<std::pair<quint32, QString>> keys;
    const int fFam = pers.FieldIndex(QStringLiteral("FAM"));
    auto add = [&] { keys.emplace_back(pers.RecNo(), pers.GetString(fFam)); };
    auto stop = [&] {
      // Escape cancels only if the user confirms. After that, every later call returns true at
      // once.
      if (io.CancelRequested() && io.Ask(QStringLiteral("Прервать обработку данных ?"))) run.cancelled = true;
      return run.cancelled;
    };
    if (recNos) {
      // Selected records keep the given order. Records that cannot be reached are left out.
      for (quint32 rec : *recNos)
        if (pers.GoTo(rec)) add();
    } else {
      pers.SetTag(QStringLiteral("FIO"));
      keys.reserve(pers.RecordCount());
      // The total is at least 1, so an empty table does not divide by zero. Progress is sent only
      // when the rounded percentage changes, so at most about 101 calls are made for any table
      // size.
      const double total = qMax<quint32>(1, pers.RecordCount());
      int done = 0, shown = -1;
      for (pers.First(); !pers.Eof(); pers.Next()) {
        if (stop()) break;
        if (matcher->Accepts(pers)) add();
        const int percent = int(std::lround(++done * 100.0 / total));
        if (percent != shown) io.Progress(shown = percent);
      }
    }
    run.accepted = int(keys.size());
    if (!run.cancelled && !keys.empty()) {
      try {
        // A failure to write the keys is reported and treated like a cancel. Setting accepted to 0
        // makes the index file get deleted below.
        pers.AddKeys(kFilterTag, keys);
      } catch (const TKvError&) {
        io.Error(QStringLiteral("Невозможно добавить ключ в файл Filter.nsx"));
        run.cancelled = true;
        run.accepted = 0;
      }
    }
    // The index is closed and the "FIO" tag set again while still in bulk mode. The filter, if
    // any, is put in place only afterwards by InstallPersonFilter.
    pers.CloseIndex(path);
    pers.SetTag(QStringLiteral("FIO"));
  }
  if (run.cancelled || run.accepted == 0) {
    // No filter is left behind: the next opening finds no Filter.nsx.
    QFile::remove(path);
  } else {
    box_.InstallPersonFilter();
  }
  // The bulk walk left the cursor and children wherever it stopped, so the view restarts on the
  // first person with its child tables ranged.
  pers.First();
  box_.ScopeChildren();
  return run;
}

void TPersonFilter::Cancel() {
  box_.RemovePersonFilter(true);
  TDbTable& pers = box_.Get(kPersInfo);
  pers.First();
  box_.ScopeChildren();
}

QList<quint32> TPersonFilter::Matching(const TFilterConditions& c) {
  QList<quint32> out;
  TDbTable& pers = box_.Get(kPersInfo);
  // The tag and position are saved before the walk and restored after, so the caller's view is
  // left where it was.
  const QString tag = pers.Tag();
  const Dbf::TPosition pos = pers.SavePosition();
  {
    TFilterMatcher matcher(box_, c);
    TBulkGuard bulk(box_);
    pers.SetTag(QStringLiteral("FIO"));
    for (pers.First(); !pers.Eof(); pers.Next())
      if (matcher.Accepts(pers)) out << pers.RecNo();
    pers.SetTag(tag);
  }
  pers.RestorePosition(pos);
  return out;
}

}  // namespace Workspace
