/*
 * Moves a person's work periods between the data module's tables and a flat list of TStageRow.
 * Load puts each main period in the list, followed by a copy of it for each of its additional
 * lines, with that line's conditions. Save matches the working copy's main rows to stored records
 * by UNIQNUM, then deletes, edits or appends them, and rebuilds every main row's lines from
 * scratch. Mode 6 reaches the periods through employer rows keyed by organisation and activity
 * code, and creates an employer row when none matches. Every write goes through a TRowWrites,
 * which is TDirectWrites when the caller passes none.
 */
#include "dues/stage_store.h"

#include <QHash>
#include <QSet>
#include <optional>

#include "platform/error.h"
#include "storage/data_box.h"
#include "storage/schema.h"
#include "storage/view_guards.h"

namespace StageStore {
namespace {

// The tables are left on the first row of their range, as the tabs expect.
constexpr auto kFirst = TTableViewGuard::TBack::First;

// Sets the tag and scope key, then moves to the first record so that callers can walk the range
// with AtRow and Next.
void Scope(TDbTable& t, const QString& tag, const QVariant& key) {
  t.SetTag(tag);
  t.SetScope(key);
  t.First();
}

// A record number of 0 counts as no current record, so an empty range gives false at once.
bool AtRow(const TDbTable& t) { return t.RecNo() != 0 && !t.Eof(); }

// Rows of the current view, by physical number, read before any change.
template <class F>
void Each(TDbTable& t, F f) {
  // f runs with t on each row in turn and must leave t's position alone, or rows of the walk are
  // skipped or repeated.
  for (t.First(); AtRow(t); t.Next()) f();
}

// Examples: "12.5" gives 12*100 + "50" = 1250; "-1.05" gives -100 - 5 = -105; "-0.5" gives 0 - 50
// = -50, because the sign is taken from the text and not from whole.toInt(); "1.239" gives 123,
// because digits past the second are dropped. A missing field or blank text gives 0.
int Hundredths(const TDbTable& t, const char* name) {
  if (!t.HasField(name)) return 0;
  const QString s = t.GetString(name).trimmed();
  if (s.isEmpty()) return 0;
  // Two decimals at most: read the digits, not a floating-point number.
  const int dot = s.indexOf(QLatin1Char('.'));
  const QString whole = dot < 0 ? s : s.left(dot);
  QString frac = dot < 0 ? QString() : s.mid(dot + 1);
  frac = (frac + "00").left(2);
  return whole.toInt() * 100 + (whole.startsWith('-') ? -frac.toInt() : frac.toInt());
}

// Reverses Hundredths: -105 gives "-1.05" and 7 gives "0.07". A 0 gives a null QVariant, so the
// field is written empty.
QVariant HundredthsValue(int v) {
  if (v == 0) return QVariant();
  return QStringLiteral("%1%2.%3").arg(v < 0 ? "-" : "").arg(qAbs(v) / 100).arg(qAbs(v) % 100, 2, 10, QLatin1Char('0'));
}

// A column the table lacks reads as 0 or as empty, so the same readers serve tables that have
// different columns.
int Int(const TDbTable& t, const char* name) { return t.HasField(name) ? int(t.GetInt(name)) : 0; }
QString Text(const TDbTable& t, const char* name) { return t.HasField(name) ? t.GetString(name) : QString(); }

// A zero figure is kept empty, as the database correction leaves it; the
// days stay 0 beside a filled count of months.
QVariant IntValue(int v, bool keepZero = false) {
  // Example: 3 months with 0 days writes "3" and "0"; 0 months with 0 days writes both fields
  // empty.
  if (v == 0 && !keepZero) return QVariant();
  return QString::number(v);
}

// Main rows and additional lines share this reader. A line read over a copy of its main keeps the
// main's dates and keys and replaces only these fields. Any of these fields that the table lacks
// becomes 0 or empty.
void ReadConditions(const TDbTable& t, TStageRow& r) {
  r.specCond = Text(t, "SPEC_COND");
  r.posCode = Text(t, "POSCODE");
  r.stgRsn = Text(t, "STG_RSN");
  r.stgInfo0 = Int(t, "STG_INFO0");
  r.stgInfo1 = Int(t, "STG_INFO1");
  r.stgInfo2 = Int(t, "STG_INFO2");
  r.stgInfo3 = Text(t, "STG_INFO3");
  r.wrkRsn = Text(t, "WRK_RSN");
  r.wrkInfo0 = Int(t, "WRK_INFO0");
  r.wrkInfo1 = Int(t, "WRK_INFO1");
  r.wrkInfo2 = Int(t, "WRK_INFO2");
  r.wrkInfo3 = Hundredths(t, "WRK_INFO3");
  r.wrkCalc = Text(t, "WRK_CALC");
  r.terCond = Text(t, "TER_COND");
  r.regKoef = Hundredths(t, "REGKOEF");
  r.craft = Text(t, "CRAFT");
}

// Only the fields that t has are added, so one row fits either table. Texts are trimmed. STG_INFO2
// keeps a 0 when STG_INFO0 or STG_INFO1 is set, and WRK_INFO2 keeps a 0 when WRK_INFO1 is set.
void AddConditions(const TStageRow& r, const TDbTable& t, TRowValues& v) {
  auto add = [&](const char* name, const QVariant& value) {
    if (t.HasField(name)) v.push_back({QString::fromLatin1(name), value});
  };
  add("SPEC_COND", r.specCond.trimmed());
  add("POSCODE", r.posCode.trimmed());
  add("STG_RSN", r.stgRsn.trimmed());
  add("STG_INFO0", IntValue(r.stgInfo0));
  add("STG_INFO1", IntValue(r.stgInfo1));
  add("STG_INFO2", IntValue(r.stgInfo2, r.stgInfo1 != 0 || r.stgInfo0 != 0));
  add("STG_INFO3", r.stgInfo3.trimmed());
  add("WRK_RSN", r.wrkRsn.trimmed());
  add("WRK_INFO0", IntValue(r.wrkInfo0));
  add("WRK_INFO1", IntValue(r.wrkInfo1));
  add("WRK_INFO2", IntValue(r.wrkInfo2, r.wrkInfo1 != 0));
  add("WRK_INFO3", HundredthsValue(r.wrkInfo3));
  add("WRK_CALC", r.wrkCalc.trimmed());
  add("TER_COND", r.terCond.trimmed());
  add("REGKOEF", HundredthsValue(r.regKoef));
  add("CRAFT", r.craft.trimmed());
}

// Writes straight into the tables.
class TDirectWrites : public TRowWrites {
public:
  void EditAndPost(TDbTable& t, const TRowValues& v) override {
    t.Edit();
    Set(t, v);
  }
  void AppendAndPost(TDbTable& t, const TRowValues& v) override {
    t.Append();
    Set(t, v);
  }
  void Delete(TDbTable& t) override { t.Dbf::TDbfTable::Delete(); }

private:
  // A null value empties the field instead of writing a value. If setting or posting throws, a
  // pending edit or append is cancelled before the error goes on, so the table is not left out of
  // browse state.
  static void Set(TDbTable& t, const TRowValues& values) {
    try {
      for (const auto& [field, value] : values) {
        if (value.isNull()) t.SetEmpty(field);
        else t.SetFieldValue(field, value);
      }
      t.Post();
    } catch (...) {
      if (t.State() != Dbf::TEditState::Browse) t.Cancel();
      throw;
    }
  }
};

bool OldMode(int mode) { return mode == 6; }

// Additional lines of each main period, in the order of the copy.
QHash<qint64, std::vector<const TStageRow*>> LinesByMain(const TMemStage& mem) {
  // The pointers point into mem's rows and stay valid only while mem is unchanged. Lines marked
  // deleted are left out, so rewriting the lines drops them.
  QHash<qint64, std::vector<const TStageRow*>> lines;
  for (const TStageRow& r : mem.Rows())
    if (!r.IsMain() && !r.deleted) lines[r.mainKey].push_back(&r);
  return lines;
}

// Deletes every stored line of the main, then appends one line per row. After each delete the walk
// goes back to First because the current record is gone. An empty rows list therefore only clears
// the lines.
void RewriteLines(TRowWrites& w, TDbTable& lines, qint64 mainKey, const std::vector<const TStageRow*>& rows) {
  Scope(lines, QStringLiteral("UniqLev1"), mainKey);
  while (AtRow(lines)) {
    w.Delete(lines);
    lines.First();
  }
  for (const TStageRow* a : rows) {
    TRowValues v{{QStringLiteral("UNIQLEV1"), QString::number(mainKey)}};
    AddConditions(*a, lines, v);
    w.AppendAndPost(lines, v);
  }
}

}  // namespace

// Dates are converted to packed form. The fields that the table lacks keep the defaults of
// TStageRow.
TStageRow ReadRow(const TDbTable& t) {
  TStageRow r;
  if (t.HasField("UNIQNUM")) r.uniqNum = t.GetInt("UNIQNUM");
  r.uniqLev1 = t.GetInt("UNIQLEV1");
  r.infoYear = Int(t, "InfoYear");
  if (t.HasField("PER_BEGIN")) r.perBegin = DateStr::DateToPacked(t.GetDate("PER_BEGIN"));
  if (t.HasField("PER_END")) r.perEnd = DateStr::DateToPacked(t.GetDate("PER_END"));
  ReadConditions(t, r);
  return r;
}

// Dates that do not convert, or that are null, are written empty. UNIQLEV1 is not included: Save
// appends it itself, because its value depends on the mode.
TRowValues RowValues(const TStageRow& r, const TDbTable& t) {
  TRowValues v;
  auto date = [](DateStr::TPackedDate p) -> QVariant {
    const auto d = DateStr::PackedToDate(p);
    return d && !d->isNull() ? QVariant(*d) : QVariant();
  };
  if (t.HasField("UNIQNUM")) v.push_back({QStringLiteral("UNIQNUM"), QString::number(r.uniqNum)});
  if (t.HasField("InfoYear")) v.push_back({QStringLiteral("InfoYear"), QString::number(r.infoYear)});
  if (t.HasField("PER_BEGIN")) v.push_back({QStringLiteral("PER_BEGIN"), date(r.perBegin)});
  if (t.HasField("PER_END")) v.push_back({QStringLiteral("PER_END"), date(r.perEnd)});
  AddConditions(r, t, v);
  return v;
}

// Order of the result: each main row directly followed by its lines, with the mains in scope
// order. A line is a copy of its main with uniqNum 0, stageType 1 and mainKey set to the main's
// UNIQNUM.
std::vector<TStageRow> Load(TDataBox& box, qint64 person, int year, int mode) {
  std::vector<TStageRow> rows;
  if (!OldMode(mode)) {
    TDbTable& stage = box.Get("Dbf_Stage");
    TDbTable& priv = box.Get("Dbf_PrivStg");
    TTableViewGuard g1(stage, kFirst), g2(priv, kFirst);
    Scope(stage, QStringLiteral("UniqLev1"), TSchema::PersonYearKey(person, year));
    std::vector<TStageRow> mains;
    Each(stage, [&] { mains.push_back(ReadRow(stage)); });
    for (const TStageRow& m : mains) {
      rows.push_back(m);
      Scope(priv, QStringLiteral("UniqLev1"), m.uniqNum);
      Each(priv, [&] {
        TStageRow a = m;
        ReadConditions(priv, a);
        a.uniqNum = 0;
        a.stageType = 1;
        a.mainKey = m.uniqNum;
        rows.push_back(a);
      });
    }
    return rows;
  }
  // In mode 6 the periods hang off employer rows. The person's employers are collected first, then
  // each employer's periods are read.
  TDbTable& org = box.Get("Dbf_ConvOrg");
  TDbTable& stage = box.Get("Dbf_ConvStage");
  TDbTable& priv = box.Get("Dbf_ConvPrivStg");
  TTableViewGuard g1(org, kFirst), g2(stage, kFirst), g3(priv, kFirst);
  Scope(org, QStringLiteral("UniqLev1"), person);
  std::vector<std::tuple<qint64, QString, QString>> orgs;
  Each(org, [&] { orgs.emplace_back(org.GetInt("UNIQNUM"), org.GetString("ORGAN"), org.GetString("ACTCODE")); });
  for (const auto& employer : orgs) {
    // Plain names: older compilers do not let lambdas capture bindings.
    const qint64 orgKey = std::get<0>(employer);
    const QString organ = std::get<1>(employer), act = std::get<2>(employer);
    Scope(stage, QStringLiteral("UniqLev1"), orgKey);
    std::vector<TStageRow> mains;
    Each(stage, [&] {
      TStageRow m = ReadRow(stage);
      // Here the stored UNIQLEV1 holds the employer key, so the row gets the person and year
      // instead. The organisation and activity code come from the employer row, because ReadRow
      // reads neither.
      m.uniqLev1 = person;
      m.infoYear = year;
      m.organ = organ;
      m.actCode = act;
      mains.push_back(m);
    });
    for (const TStageRow& m : mains) {
      rows.push_back(m);
      Scope(priv, QStringLiteral("UniqLev1"), m.uniqNum);
      Each(priv, [&] {
        TStageRow a = m;
        ReadConditions(priv, a);
        a.uniqNum = 0;
        a.stageType = 1;
        a.mainKey = m.uniqNum;
        rows.push_back(a);
      });
    }
  }
  return rows;
}

TStageCalcOptions CalcOptions(const TDataBox& box, int mode) {
  TStageCalcOptions o;
  o.method = box.Cfg().SZVKStgCalcMethod;
  o.emptyActivityIsWork = !OldMode(mode);
  return o;
}

// Works on the rows as stored in the tables, not on any working copy being edited.
TStageTotals Totals(TDataBox& box, qint64 person, int year, int mode) {
  TMemStage mem;
  LoadInto(mem, box, person, year, mode);
  return StageCalc::Compute(mem.Rows(), CalcOptions(box, mode));
}

// Throws when the key generator fails or gives a key that is not positive.
qint64 NewKey(TDataBox& box, int mode) {
  qint64 key = 0;
  if (!box.DBSet().GenerateKey(OldMode(mode) ? TDBSet::kConvStage : TDBSet::kStage, key) || key <= 0)
    throw TKvError(QStringLiteral("Ошибка генерации уникального ключа"));
  return key;
}

void Save(TDataBox& box, const TMemStage& mem, qint64 person, int year, int mode, TRowWrites* writes) {
  TDirectWrites direct;
  // Without a caller's TRowWrites, every write goes straight to the tables.
  TRowWrites& w = writes ? *writes : direct;
  const auto lines = LinesByMain(mem);
  const bool old = OldMode(mode);
  TDbTable& stage = box.Get(old ? "Dbf_ConvStage" : "Dbf_Stage");
  TDbTable& priv = box.Get(old ? "Dbf_ConvPrivStg" : "Dbf_PrivStg");
  TDbTable* org = old ? &box.Get("Dbf_ConvOrg") : nullptr;
  TTableViewGuard g1(stage, kFirst), g2(priv, kFirst);
  std::optional<TTableViewGuard> g3;
  if (org) g3.emplace(*org, kFirst);

  // Where each stored period is, and (before 2002) the employers by
  // organisation and activity.
  QHash<qint64, quint32> stored;
  QHash<QString, qint64> orgKeys;
  // Joins the trimmed organisation and activity code with a 0x1f separator, so "AB"+"C" and
  // "A"+"BC" give different keys.
  auto orgId = [](const QString& organ, const QString& act) { return organ.trimmed() + '\x1f' + act.trimmed(); };
  if (!old) {
    Scope(stage, QStringLiteral("UniqLev1"), TSchema::PersonYearKey(person, year));
    // Keeps the physical record number, so that a period can be reached with GoTo after the scope
    // has moved on to other tables or employers.
    Each(stage, [&] { stored.insert(stage.GetInt("UNIQNUM"), stage.RecNo()); });
  } else {
    Scope(*org, QStringLiteral("UniqLev1"), person);
    std::vector<qint64> orgs;
    Each(*org, [&] {
      orgKeys.insert(orgId(org->GetString("ORGAN"), org->GetString("ACTCODE")), org->GetInt("UNIQNUM"));
      orgs.push_back(org->GetInt("UNIQNUM"));
    });
    for (qint64 o : orgs) {
      Scope(stage, QStringLiteral("UniqLev1"), o);
      Each(stage, [&] { stored.insert(stage.GetInt("UNIQNUM"), stage.RecNo()); });
    }
  }

  // Additional rows are skipped here. They are written by RewriteLines under their main.
  for (const TStageRow& r : mem.Rows()) {
    if (!r.IsMain()) continue;
    const auto it = stored.constFind(r.uniqNum);
    // A deleted main that was never stored needs nothing. A stored one loses its lines first, and
    // then the main record itself.
    if (r.deleted) {
      if (it == stored.constEnd()) continue;
      RewriteLines(w, priv, r.uniqNum, {});
      stage.GoTo(*it);
      w.Delete(stage);
      continue;
    }
    qint64 parent = person;
    if (old) {
      parent = orgKeys.value(orgId(r.organ, r.actCode));
      // No employer matches this organisation and activity code: a new employer row is appended
      // with a fresh key. The key is remembered, so later periods of the same employer reuse it.
      if (parent == 0) {
        if (!box.DBSet().GenerateKey(TDBSet::kConvOrg, parent) || parent <= 0)
          throw TKvError(QStringLiteral("Ошибка генерации уникального ключа"));
        w.AppendAndPost(*org, {{QStringLiteral("UNIQNUM"), QString::number(parent)},
                               {QStringLiteral("UNIQLEV1"), QString::number(person)},
                               {QStringLiteral("ORGAN"), r.organ.trimmed()},
                               {QStringLiteral("ACTCODE"), r.actCode.trimmed()}});
        orgKeys.insert(orgId(r.organ, r.actCode), parent);
      }
    }
    // The copy takes the person and year of the call, whatever the working copy holds.
    TStageRow row = r;
    row.uniqLev1 = person;
    row.infoYear = year;
    TRowValues v = RowValues(row, stage);
    v.push_back({QStringLiteral("UNIQLEV1"), QString::number(parent)});
    // A period found among the stored ones is edited in place at its recorded position; any other
    // period is appended.
    if (it != stored.constEnd()) {
      stage.GoTo(*it);
      w.EditAndPost(stage, v);
    } else {
      w.AppendAndPost(stage, v);
    }
    // The lines are rewritten even when unchanged. A main without live lines has its stored lines
    // cleared.
    RewriteLines(w, priv, r.uniqNum, lines.value(r.uniqNum));
  }
}

}  // namespace StageStore
