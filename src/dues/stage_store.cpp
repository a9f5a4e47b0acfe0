#include "dues/stage_store.h"

#include <QHash>
#include <QSet>

#include "platform/error.h"
#include "storage/data_box.h"
#include "storage/schema.h"

namespace StageStore {
namespace {

// Keeps a table's order and scope across the work and puts them back.
class TViewGuard {
public:
  explicit TViewGuard(TDbTable& t)
      : t_(t), tag_(t.Tag()), scoped_(t.HasScope()), top_(t.ScopeTop()), bottom_(t.ScopeBottom()) {}
  ~TViewGuard() {
    try {
      if (t_.State() != Dbf::TEditState::Browse) t_.Cancel();
      t_.SetTag(tag_);
      if (scoped_) t_.SetScope(top_, bottom_);
      t_.First();
    } catch (...) {
    }
  }

private:
  TDbTable& t_;
  QString tag_;
  bool scoped_;
  QVariant top_, bottom_;
};

void Scope(TDbTable& t, const QString& tag, const QVariant& key) {
  t.SetTag(tag);
  t.SetScope(key);
  t.First();
}

bool AtRow(const TDbTable& t) { return t.RecNo() != 0 && !t.Eof(); }

// Rows of the current view, by physical number, read before any change.
template <class F>
void Each(TDbTable& t, F f) {
  for (t.First(); AtRow(t); t.Next()) f();
}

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

void SetHundredths(TDbTable& t, const char* name, int v) {
  if (!t.HasField(name)) return;
  if (v == 0) return t.SetEmpty(name);
  t.SetString(name, QStringLiteral("%1.%2").arg(v / 100).arg(qAbs(v % 100), 2, 10, QLatin1Char('0')));
}

int Int(const TDbTable& t, const char* name) { return t.HasField(name) ? int(t.GetInt(name)) : 0; }
QString Text(const TDbTable& t, const char* name) { return t.HasField(name) ? t.GetString(name) : QString(); }

// A zero figure is kept empty, as the database correction leaves it; the
// days stay 0 beside a filled count of months.
void SetInt(TDbTable& t, const char* name, int v, bool keepZero = false) {
  if (!t.HasField(name)) return;
  if (v == 0 && !keepZero) return t.SetEmpty(name);
  t.SetString(name, QString::number(v));
}
void SetText(TDbTable& t, const char* name, const QString& v) {
  if (t.HasField(name)) t.SetString(name, v.trimmed());
}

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

void WriteConditions(const TStageRow& r, TDbTable& t) {
  SetText(t, "SPEC_COND", r.specCond);
  SetText(t, "POSCODE", r.posCode);
  SetText(t, "STG_RSN", r.stgRsn);
  SetInt(t, "STG_INFO0", r.stgInfo0);
  SetInt(t, "STG_INFO1", r.stgInfo1);
  SetInt(t, "STG_INFO2", r.stgInfo2, r.stgInfo1 != 0 || r.stgInfo0 != 0);
  SetText(t, "STG_INFO3", r.stgInfo3);
  SetText(t, "WRK_RSN", r.wrkRsn);
  SetInt(t, "WRK_INFO0", r.wrkInfo0);
  SetInt(t, "WRK_INFO1", r.wrkInfo1);
  SetInt(t, "WRK_INFO2", r.wrkInfo2, r.wrkInfo1 != 0);
  SetHundredths(t, "WRK_INFO3", r.wrkInfo3);
  SetText(t, "WRK_CALC", r.wrkCalc);
  SetText(t, "TER_COND", r.terCond);
  SetHundredths(t, "REGKOEF", r.regKoef);
  SetText(t, "CRAFT", r.craft);
}

bool OldMode(int mode) { return mode == 6; }

// Additional lines of each main period, in the order of the copy.
QHash<qint64, std::vector<const TStageRow*>> LinesByMain(const TMemStage& mem) {
  QHash<qint64, std::vector<const TStageRow*>> lines;
  for (const TStageRow& r : mem.Rows())
    if (!r.IsMain() && !r.deleted) lines[r.mainKey].push_back(&r);
  return lines;
}

void RewriteLines(TDbTable& lines, qint64 mainKey, const std::vector<const TStageRow*>& rows) {
  Scope(lines, QStringLiteral("UniqLev1"), mainKey);
  while (AtRow(lines)) {
    lines.Delete();
    lines.First();
  }
  for (const TStageRow* a : rows) {
    lines.Append();
    lines.SetString("UNIQLEV1", QString::number(mainKey));
    WriteConditions(*a, lines);
    lines.Post();
  }
}

}  // namespace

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

void WriteRow(const TStageRow& r, TDbTable& t) {
  if (t.HasField("UNIQNUM")) t.SetString("UNIQNUM", QString::number(r.uniqNum));
  if (t.HasField("InfoYear")) t.SetString("InfoYear", QString::number(r.infoYear));
  auto date = [](DateStr::TPackedDate v) {
    const auto d = DateStr::PackedToDate(v);
    return d ? *d : QDate();
  };
  if (t.HasField("PER_BEGIN")) t.SetDate("PER_BEGIN", date(r.perBegin));
  if (t.HasField("PER_END")) t.SetDate("PER_END", date(r.perEnd));
  WriteConditions(r, t);
}

std::vector<TStageRow> Load(TDataBox& box, qint64 person, int year, int mode) {
  std::vector<TStageRow> rows;
  if (!OldMode(mode)) {
    TDbTable& stage = box.Get("Dbf_Stage");
    TDbTable& priv = box.Get("Dbf_PrivStg");
    TViewGuard g1(stage), g2(priv);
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
  TDbTable& org = box.Get("Dbf_ConvOrg");
  TDbTable& stage = box.Get("Dbf_ConvStage");
  TDbTable& priv = box.Get("Dbf_ConvPrivStg");
  TViewGuard g1(org), g2(stage), g3(priv);
  Scope(org, QStringLiteral("UniqLev1"), person);
  std::vector<std::tuple<qint64, QString, QString>> orgs;
  Each(org, [&] { orgs.emplace_back(org.GetInt("UNIQNUM"), org.GetString("ORGAN"), org.GetString("ACTCODE")); });
  for (const auto& [orgKey, organ, act] : orgs) {
    Scope(stage, QStringLiteral("UniqLev1"), orgKey);
    std::vector<TStageRow> mains;
    Each(stage, [&] {
      TStageRow m = ReadRow(stage);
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

TStageTotals Totals(TDataBox& box, qint64 person, int year, int mode) {
  TMemStage mem;
  LoadInto(mem, box, person, year, mode);
  return StageCalc::Compute(mem.Rows(), CalcOptions(box, mode));
}

qint64 NewKey(TDataBox& box, int mode) {
  qint64 key = 0;
  if (!box.DBSet().GenerateKey(OldMode(mode) ? TDBSet::kConvStage : TDBSet::kStage, key) || key <= 0)
    throw TKvError(QStringLiteral("Ошибка генерации уникального ключа"));
  return key;
}

void Save(TDataBox& box, const TMemStage& mem, qint64 person, int year, int mode) {
  const auto lines = LinesByMain(mem);
  if (!OldMode(mode)) {
    TDbTable& stage = box.Get("Dbf_Stage");
    TDbTable& priv = box.Get("Dbf_PrivStg");
    TViewGuard g1(stage), g2(priv);
    Scope(stage, QStringLiteral("UniqLev1"), TSchema::PersonYearKey(person, year));
    QHash<qint64, quint32> stored;
    Each(stage, [&] { stored.insert(stage.GetInt("UNIQNUM"), stage.RecNo()); });
    for (const TStageRow& r : mem.Rows()) {
      if (!r.IsMain()) continue;
      const auto it = stored.constFind(r.uniqNum);
      if (r.deleted) {
        if (it == stored.constEnd()) continue;
        RewriteLines(priv, r.uniqNum, {});
        stage.GoTo(*it);
        stage.Delete();
        continue;
      }
      if (it != stored.constEnd()) {
        stage.GoTo(*it);
        stage.Edit();
      } else {
        stage.Append();
      }
      TStageRow w = r;
      w.uniqLev1 = person;
      w.infoYear = year;
      WriteRow(w, stage);
      stage.SetString("UNIQLEV1", QString::number(person));
      stage.Post();
      RewriteLines(priv, r.uniqNum, lines.value(r.uniqNum));
    }
    return;
  }
  TDbTable& org = box.Get("Dbf_ConvOrg");
  TDbTable& stage = box.Get("Dbf_ConvStage");
  TDbTable& priv = box.Get("Dbf_ConvPrivStg");
  TViewGuard g1(org), g2(stage), g3(priv);
  // Employers of the person by organisation and activity.
  Scope(org, QStringLiteral("UniqLev1"), person);
  QHash<QString, qint64> orgKeys;
  std::vector<qint64> allOrgs;
  Each(org, [&] {
    orgKeys.insert(org.GetString("ORGAN").trimmed() + '\x1f' + org.GetString("ACTCODE").trimmed(), org.GetInt("UNIQNUM"));
    allOrgs.push_back(org.GetInt("UNIQNUM"));
  });
  QHash<qint64, std::pair<qint64, quint32>> stored;  // period key -> (employer, record)
  for (qint64 o : allOrgs) {
    Scope(stage, QStringLiteral("UniqLev1"), o);
    Each(stage, [&] { stored.insert(stage.GetInt("UNIQNUM"), {o, stage.RecNo()}); });
  }
  for (const TStageRow& r : mem.Rows()) {
    if (!r.IsMain()) continue;
    const auto it = stored.constFind(r.uniqNum);
    if (r.deleted) {
      if (it == stored.constEnd()) continue;
      RewriteLines(priv, r.uniqNum, {});
      stage.SetTag(QString());
      stage.GoTo(it->second);
      stage.Delete();
      continue;
    }
    const QString orgId = r.organ.trimmed() + '\x1f' + r.actCode.trimmed();
    qint64 orgKey = orgKeys.value(orgId);
    if (orgKey == 0) {
      org.ClearScope();
      org.Append();
      if (!box.DBSet().GenerateKey(TDBSet::kConvOrg, orgKey) || orgKey <= 0)
        throw TKvError(QStringLiteral("Ошибка генерации уникального ключа"));
      org.SetString("UNIQNUM", QString::number(orgKey));
      org.SetString("UNIQLEV1", QString::number(person));
      org.SetString("ORGAN", r.organ.trimmed());
      org.SetString("ACTCODE", r.actCode.trimmed());
      org.Post();
      orgKeys.insert(orgId, orgKey);
    }
    stage.SetTag(QString());
    if (it != stored.constEnd()) {
      stage.GoTo(it->second);
      stage.Edit();
    } else {
      stage.Append();
    }
    WriteRow(r, stage);
    stage.SetString("UNIQLEV1", QString::number(orgKey));
    stage.Post();
    RewriteLines(priv, r.uniqNum, lines.value(r.uniqNum));
  }
}

}  // namespace StageStore
