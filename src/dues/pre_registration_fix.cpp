#include "dues/pre_registration_fix.h"

#include <QHash>
#include <QSet>
#include <vector>

#include "codes/name_normalizer.h"
#include "dues/stage_store.h"
#include "platform/dbf/dbf_table.h"
#include "platform/error.h"
#include "platform/text.h"
#include "stage/mem_stage.h"
#include "storage/data_box.h"
#include "storage/view_guards.h"

namespace {

constexpr int kMode = 6;  // the working copy of the work before registration

struct TGroup {
  qint64 key = 0;
  QString text;  // organ and activity as Save matches them
};

QString SaveText(const QString& organ, const QString& act) { return organ.trimmed() + '\x1f' + act.trimmed(); }

// The person's employer groups and, for every period, its group.
void ReadGroups(TDataBox& box, qint64 person, std::vector<TGroup>& groups, QHash<qint64, qint64>& groupOf) {
  groups.clear();
  groupOf.clear();
  auto org = box.OpenSecondView(QStringLiteral("Dbf_ConvOrg"));
  auto stage = box.OpenSecondView(QStringLiteral("Dbf_ConvStage"));
  if (!org || !stage) return;
  org->SetTag(QStringLiteral("UniqLev1"));
  org->SetScope(QVariant(person));
  for (org->First(); !org->Eof(); org->Next())
    groups.push_back({org->GetInt("UNIQNUM"), SaveText(org->GetString("ORGAN"), org->GetString("ACTCODE"))});
  stage->SetTag(QStringLiteral("UniqLev1"));
  for (const TGroup& g : groups) {
    stage->SetScope(QVariant(g.key));
    for (stage->First(); !stage->Eof(); stage->Next()) groupOf.insert(stage->GetInt("UNIQNUM"), g.key);
  }
}

}  // namespace

DateStr::TPackedDate TPreRegistrationFix::FixYear(DateStr::TPackedDate date) {
  if (date <= 0) return date;
  int year = date / 10000;
  if (year > 2010 || year < 1899) year = 1900 + year % 100;
  return year * 10000 + date % 10000;
}

QString TPreRegistrationFix::GroupKey(const QString& organ, const QString& actCode) {
  // The normalisation halves runs of blanks; a group takes any run as one.
  return Text::Lower(Codes::NormalizeName(organ).simplified()) + '\x1f' + Text::Lower(actCode.simplified());
}

bool TPreRegistrationFix::Person(qint64 person, bool regroup, bool correct) {
  if (!regroup && !correct) return false;
  std::vector<TGroup> groups;
  QHash<qint64, qint64> groupOf;
  ReadGroups(box_, person, groups, groupOf);
  if (groupOf.isEmpty()) return false;

  TMemStage mem;
  StageStore::LoadInto(mem, box_, person, 0, kMode);
  std::vector<TStageRow> rows = mem.Rows();
  bool changed = false;

  if (correct) {
    for (TStageRow& r : rows) {
      const TStageRow was = r;
      r.organ = Codes::NormalizeName(r.organ);
      r.craft = Codes::NormalizeName(r.craft);
      r.perBegin = FixYear(r.perBegin);
      r.perEnd = FixYear(r.perEnd);
      if (r.IsMain() && !(r == was)) changed = true;
    }
  }
  if (regroup) {
    // Each period joins the first earlier period of the same employer and
    // activity: it takes that period's texts, so that the save puts both
    // under one employer row.
    QHash<QString, int> first;
    for (int i = 0; i < int(rows.size()); ++i) {
      TStageRow& r = rows[size_t(i)];
      if (!r.IsMain() || r.deleted) continue;
      const QString key = GroupKey(r.organ, r.actCode);
      const auto it = first.constFind(key);
      if (it == first.constEnd()) {
        first.insert(key, i);
        continue;
      }
      const TStageRow& head = rows[size_t(*it)];
      r.organ = head.organ;
      r.actCode = head.actCode;
    }
  }
  // The group each period will have after the save: the stored employer
  // row with the same texts (the last one, as the save takes it), else a
  // new one. Any difference from today is a change.
  QHash<QString, qint64> byText;
  for (const TGroup& g : groups) byText.insert(g.text, g.key);
  for (const TStageRow& r : rows) {
    if (!r.IsMain() || r.deleted) continue;
    const QString text = SaveText(r.organ, r.actCode);
    const qint64 target = byText.value(text, 0);
    if (target == 0 || target != groupOf.value(r.uniqNum)) changed = true;
  }
  if (!changed) return false;

  // Additional lines follow their period's employer.
  QHash<qint64, const TStageRow*> mains;
  for (const TStageRow& r : rows)
    if (r.IsMain()) mains.insert(r.uniqNum, &r);
  for (TStageRow& r : rows)
    if (!r.IsMain())
      if (const TStageRow* m = mains.value(r.mainKey)) {
        r.organ = m->organ;
        r.actCode = m->actCode;
      }
  mem.Load(rows);
  StageStore::Save(box_, mem, person, 0, kMode);

  // Employer rows of the person that no period points to any more go.
  ReadGroups(box_, person, groups, groupOf);
  QSet<qint64> used;
  for (auto it = groupOf.cbegin(); it != groupOf.cend(); ++it) used.insert(it.value());
  TDbTable& org = box_.Get(QStringLiteral("Dbf_ConvOrg"));
  TTableViewGuard keep(org);
  org.SetFiltered(false);
  org.SetTag(QStringLiteral("UniqLev1"));
  org.SetScope(QVariant(person));
  // Nothing hangs below such a row: the plain delete, not the cascade.
  for (const TGroup& g : groups)
    if (!used.contains(g.key) && org.Locate(QStringLiteral("UNIQNUM"), QVariant(g.key))) org.Dbf::TDbfTable::Delete();
  return true;
}
