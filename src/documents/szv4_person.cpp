/*
 * Reads one person's SZV-4 data of a year from the data box's tables into a TSzv4Person: the first
 * contribution row, then each work period with the privileged lines hung on it. The class and the
 * fixed-width group key are derived from that data. Pack and Unpack turn the person into raw bytes
 * and back within one run. Read puts the period table back where it stood and lets the box follow
 * it once. ReadInWalk scopes the contribution and period tables to the person and leaves them
 * scoped.
 */
#include "documents/szv4_person.h"

#include <cstring>
#include <type_traits>

#include "documents/doc_values.h"
#include "dues/pers_due.h"
#include "storage/data_box.h"
#include "storage/view_guards.h"

using DocValues::Trimmed;

// Only the five basis texts count; terCond and the numeric fields never make a row special.
bool TSzv4Conditions::Special() const {
  return !specCond.isEmpty() || !wrkRsn.isEmpty() || !stgRsn.isEmpty() || !posCode.isEmpty() ||
         !stgInfo3.isEmpty();
}

// Filled days value with all four other bases empty, so every DaysOnly row is also Special.
bool TSzv4Conditions::DaysOnly() const {
  return !stgInfo3.isEmpty() && specCond.isEmpty() && wrkRsn.isEmpty() && stgRsn.isEmpty() && posCode.isEmpty();
}

// Example: two periods, the first with three privileged lines, give 1+3 + 1+0 = 5.
int TSzv4Person::RowCount() const {
  int n = 0;
  for (const auto& p : periods) n += 1 + int(p.privileged.size());
  return n;
}

// The short form '3' needs both earlier sums at zero and either no period or one single row that
// is not special. Example: one plain period with one special line has RowCount 2, so it is not
// '3', and the line makes it '2'. With earlier accruals and no periods the result is '1'.
QChar TSzv4Person::Class(bool daysApart) const {
  if (!HasEarlierAccruals()) {
    if (periods.empty()) return QLatin1Char('3');
    if (RowCount() == 1 && !periods.front().cond.Special()) return QLatin1Char('3');
  }
  // Each period, then its privileged lines; the first special row decides.
  auto special = [daysApart](const TSzv4Conditions& c) {
    // '4' only when the caller asks for days apart and the row is special by its days value alone.
    return daysApart && c.DaysOnly() ? QLatin1Char('4') : QLatin1Char('2');
  };
  for (const auto& p : periods) {
    if (p.cond.Special()) return special(p.cond);
    for (const auto& c : p.privileged)
      if (c.Special()) return special(c);
  }
  return QLatin1Char('1');
}

int TSzv4Person::GroupKeyWidth() const { return catWidth <= 0 || terWidth <= 0 ? 0 : catWidth + terWidth + 7; }

QString TSzv4Person::GroupKey(bool daysApart) const {
  // Each field is padded but not cut, so a value longer than its width shifts every later field
  // and ClassOfKey.
  QString key = (catCode.isEmpty() ? QStringLiteral("0") : catCode).leftJustified(catWidth, QLatin1Char(' '));
  key += (dopEmpty ? QStringLiteral("0") : QString::number(dopCode)).leftJustified(2, QLatin1Char(' '));
  key += Class(daysApart);
  key += (infoEmpty ? QStringLiteral("1") : QString::number(infoType)).leftJustified(2, QLatin1Char(' '));
  key += QString::number(corrEmpty ? 0 : corrType).leftJustified(2, QLatin1Char(' '));
  // The territorial condition is the first filled one on a period's own conditions, in period
  // order. Only when no period has one are the privileged lines searched.
  QString ter;
  for (const auto& p : periods)
    if (!p.cond.terCond.isEmpty()) {
      ter = p.cond.terCond;
      break;
    }
  if (ter.isEmpty())
    for (const auto& p : periods) {
      for (const auto& c : p.privileged)
        if (!c.terCond.isEmpty()) {
          ter = c.terCond;
          break;
        }
      if (!ter.isEmpty()) break;
    }
  if (!ter.isEmpty()) key += ter.leftJustified(terWidth, QLatin1Char(' '));
  return key.leftJustified(GroupKeyWidth(), QLatin1Char(' '));
}

namespace {

// Zero for a null or closed table or a missing field.
int WidthOf(const TDbTable* t, const char* field) {
  if (!t || !t->IsOpen()) return 0;
  const int i = t->FieldIndex(QString::fromLatin1(field));
  return i < 0 ? 0 : t->Field(i).width;
}

// Reads the row the cursor stands on; texts go through DocValues::Trimmed.
TSzv4Conditions ReadConditions(const Dbf::TDbfTable& t) {
  TSzv4Conditions c;
  c.specCond = Trimmed(t, "SPEC_COND");
  c.posCode = Trimmed(t, "POSCODE");
  c.stgRsn = Trimmed(t, "STG_RSN");
  c.stgInfo1 = t.GetInt("STG_INFO1");
  c.stgInfo2 = t.GetInt("STG_INFO2");
  c.stgInfo3 = Trimmed(t, "STG_INFO3");
  c.wrkRsn = Trimmed(t, "WRK_RSN");
  c.wrkInfo1 = t.GetInt("WRK_INFO1");
  c.wrkInfo2 = t.GetInt("WRK_INFO2");
  c.wrkInfo3 = t.GetNumber("WRK_INFO3");
  c.terCond = Trimmed(t, "TER_COND");
  c.regKoef = t.GetNumber("REGKOEF");
  return c;
}


// Only the first row counts. On an empty table hasDue stays false and all sums stay zero.
void ReadDue(TDbTable& due, TSzv4Person& p) {
  due.First();
  if (due.Eof() || due.RecNo() == 0) return;
  // The contribution row as the person card reads it: sums exact from their text.
  const TPersDue d = PersDueRules::Read(due);
  p.hasDue = true;
  p.catCode = d.catCode.trimmed();
  // The Empty flags come from the raw fields, so a stored zero and an empty field give different
  // group keys.
  p.dopEmpty = due.IsEmpty("DOPCODE");
  p.dopCode = d.dopCode;
  p.infoEmpty = due.IsEmpty("INFOTYPE");
  p.infoType = d.infoType;
  p.corrEmpty = due.IsEmpty("CORRTYPE");
  p.corrType = d.corrType;
  p.insurPart = d.insurPart;
  p.accumPart = d.accumPart;
  p.addTarif = d.addTarif;
  p.prevIns = d.prevIns;
  p.prevAcc = d.prevAcc;
  p.mWorkDis = d.mWorkDis;
  p.dWorkDis = d.dWorkDis;
  p.mSalLes = d.mSalLes;
  p.dSalLes = d.dSalLes;
}

// Every period of the person with its privileged lines; the lines are put
// on each period here. The data module's following must rest meanwhile.
void ReadPeriods(TDbTable& stage, TDbTable& priv, TSzv4Person& p) {
  // For each period the privileged table is put on UniqLev1 (only if another tag is set) and
  // scoped to the period's UNIQNUM. The period table ends past its last row, and the privileged
  // table stays on the last period's lines.
  for (stage.First(); !stage.Eof() && stage.RecNo() != 0; stage.Next()) {
    TSzv4Period period;
    period.begin = DocValues::PackedDate(stage, "PER_BEGIN");
    period.end = DocValues::PackedDate(stage, "PER_END");
    period.cond = ReadConditions(stage);
    const qint64 key = stage.GetInt("UNIQNUM");
    if (priv.Tag().compare(QLatin1String("UniqLev1"), Qt::CaseInsensitive) != 0)
      priv.SetTag(QStringLiteral("UniqLev1"));
    priv.SetScope(QVariant(key));
    for (priv.First(); !priv.Eof() && priv.RecNo() != 0; priv.Next()) period.privileged.push_back(ReadConditions(priv));
    p.periods.push_back(std::move(period));
  }
}

// The tables a person's data come from; the field widths are theirs.
struct TPersonTables {
  TDbTable& due;
  TDbTable& stage;
  TDbTable& priv;
  explicit TPersonTables(TDataBox& box)
      : due(box.Get(QStringLiteral("Dbf_PersDue"))),
        stage(box.Get(QStringLiteral("Dbf_Stage"))),
        priv(box.Get(QStringLiteral("Dbf_PrivStg"))) {}
  TSzv4Person Start() const {
    TSzv4Person p;
    p.catWidth = WidthOf(&due, "CATCODE");
    p.terWidth = WidthOf(&stage, "TER_COND");
    return p;
  }
};

}  // namespace

namespace Szv4 {

// The position is restored inside the guard, so the box sees only the final row when RowChanged
// runs after the guard ends.
TSzv4Person Read(TDataBox& box) {
  const TPersonTables t(box);
  TDbTable &due = t.due, &stage = t.stage, &priv = t.priv;
  TSzv4Person p = t.Start();
  ReadDue(due, p);

  // The privileged lines are put on each period whatever the data module's
  // automatic following is doing (it rests during bulk work). It rests
  // during this walk too (the busy state: the bulk state would also hold
  // the key counter open); once back on its row the period table lets the
  // following catch up a single time.
  const Dbf::TPosition stagePos = stage.SavePosition();
  {
    const TBusyGuard quiet(box);
    ReadPeriods(stage, priv, p);
    stage.RestorePosition(stagePos);
  }
  box.RowChanged(stage);
  // The privileged lines are rescoped to the row the period table is back on. With no current row
  // they stay on the last period read.
  if (stage.RecNo() != 0 && !stage.Eof()) {
    priv.SetScope(QVariant(stage.GetInt("UNIQNUM")));
    priv.First();
  }
  return p;
}

// Only the contribution and period tables are scoped to the person; the privileged table is scoped
// per period by ReadPeriods. Nothing is restored.
TSzv4Person ReadInWalk(TDataBox& box) {
  const TPersonTables t(box);
  TSzv4Person p = t.Start();
  const TBusyGuard quiet(box);
  box.ScopeChildren({&t.due, &t.stage});
  ReadDue(t.due, p);
  ReadPeriods(t.stage, t.priv, p);
  return p;
}


namespace {

// Unpack refuses any bytes that do not begin with this value.
constexpr quint32 kPackedMark = 0x53345032;  // "S4P2"

// The bytes of one run of this program, read back by the same program:
// numbers as they lie in memory, texts as their length and UTF-16 units.
struct TOut {
  QByteArray& bytes;
  template <class T>
    requires std::is_arithmetic_v<T>
  TOut& operator<<(T v) {
    bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
    return *this;
  }
  TOut& operator<<(const QString& s) {
    *this << qint32(s.size());
    bytes.append(reinterpret_cast<const char*>(s.constData()), s.size() * qsizetype(sizeof(QChar)));
    return *this;
  }
};

// Once a read fails, every later read fails too, so a chain of >> needs only one check of ok at
// its end.
struct TIn {
  const char* at;
  const char* end;
  bool ok = true;
  template <class T>
    requires std::is_arithmetic_v<T>
  TIn& operator>>(T& v) {
    if (!ok || end - at < qsizetype(sizeof v)) return Fail();
    std::memcpy(&v, at, sizeof v);
    at += sizeof v;
    return *this;
  }
  TIn& operator>>(QString& s) {
    qint32 n = 0;
    *this >> n;
    // Rejects a negative count or more units than remain. Dividing the remaining bytes avoids
    // multiplying n.
    if (!ok || n < 0 || (end - at) / qsizetype(sizeof(QChar)) < n) return Fail();
    s = QString(n, Qt::Uninitialized);
    std::memcpy(s.data(), at, size_t(n) * sizeof(QChar));
    at += n * qsizetype(sizeof(QChar));
    return *this;
  }
  TIn& Fail() {
    ok = false;
    return *this;
  }
};

// The field order here must equal the order in operator>> below, or every later field is misread.
template <class Stream>
Stream& operator<<(Stream& out, const TSzv4Conditions& c) {
  return out << c.specCond << c.posCode << c.stgRsn << c.stgInfo1 << c.stgInfo2 << c.stgInfo3 << c.wrkRsn
             << c.wrkInfo1 << c.wrkInfo2 << c.wrkInfo3 << c.terCond << c.regKoef;
}

TIn& operator>>(TIn& in, TSzv4Conditions& c) {
  return in >> c.specCond >> c.posCode >> c.stgRsn >> c.stgInfo1 >> c.stgInfo2 >> c.stgInfo3 >> c.wrkRsn >>
         c.wrkInfo1 >> c.wrkInfo2 >> c.wrkInfo3 >> c.terCond >> c.regKoef;
}

}  // namespace

QByteArray Pack(const TSzv4Person& p) {
  QByteArray bytes;
  // The reservation is only an estimate; append grows the array past it.
  bytes.reserve(qsizetype(160 + 320 * p.periods.size()));
  TOut out{bytes};
  // Layout: mark, contribution fields, both widths, period count, then each period with its dates,
  // conditions, line count and lines.
  out << kPackedMark << p.hasDue << p.catCode << p.dopCode << p.infoType << p.corrType << p.dopEmpty
      << p.infoEmpty << p.corrEmpty << p.insurPart << p.accumPart << p.addTarif << p.prevIns << p.prevAcc
      << p.mWorkDis << p.dWorkDis << p.mSalLes << p.dSalLes << qint32(p.catWidth) << qint32(p.terWidth)
      << quint32(p.periods.size());
  for (const TSzv4Period& period : p.periods) {
    out << period.begin << period.end << period.cond << quint32(period.privileged.size());
    for (const TSzv4Conditions& c : period.privileged) out << c;
  }
  return bytes;
}

// The person is built in r and assigned only on full success, so p is unchanged whenever false is
// returned.
bool Unpack(const QByteArray& bytes, TSzv4Person& p) {
  TIn in{bytes.constData(), bytes.constData() + bytes.size()};
  quint32 mark = 0, periods = 0;
  qint32 catWidth = 0, terWidth = 0;
  TSzv4Person r;
  in >> mark;
  if (!in.ok || mark != kPackedMark) return false;
  in >> r.hasDue >> r.catCode >> r.dopCode >> r.infoType >> r.corrType >> r.dopEmpty >> r.infoEmpty >>
      r.corrEmpty >> r.insurPart >> r.accumPart >> r.addTarif >> r.prevIns >> r.prevAcc >> r.mWorkDis >>
      r.dWorkDis >> r.mSalLes >> r.dSalLes >> catWidth >> terWidth >> periods;
  r.catWidth = catWidth;
  r.terWidth = terWidth;
  // A count read from damaged bytes cannot run long: the first short read clears ok and ends both
  // loops.
  for (quint32 i = 0; i < periods && in.ok; ++i) {
    TSzv4Period period;
    quint32 lines = 0;
    in >> period.begin >> period.end >> period.cond >> lines;
    for (quint32 j = 0; j < lines && in.ok; ++j) {
      TSzv4Conditions c;
      in >> c;
      period.privileged.push_back(std::move(c));
    }
    r.periods.push_back(std::move(period));
  }
  // Leftover bytes also count as failure.
  if (!in.ok || in.at != in.end) return false;
  p = std::move(r);
  return true;
}

// The class sits after the category and the two dop characters. Example: catWidth 3 gives index 5.
// A shorter key gives a null QChar.
QChar ClassOfKey(const QString& key, int catWidth) {
  const int at = catWidth + 2;
  return at < key.size() ? key.at(at) : QChar();
}

}  // namespace Szv4
