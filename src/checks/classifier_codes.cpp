/*
 * Checks that a code given for a person's field exists in that field's classifier and has a row
 * whose dates put it in force for the reporting year or the work period. Load caches each
 * classifier's codes by object name together with its file's size and time, and rereads them
 * through a separate table view when the file has changed. Fault looks a code up and applies an
 * in-force test supplied by CategoryFault or PeriodFault. PersonFaults walks the data module's
 * contribution row, its work periods and each period's lines of further conditions, then restores
 * the position of the work-period table.
 */
#include "checks/classifier_codes.h"

#include <QFileInfo>
#include <functional>

#include "codes/code_validity.h"
#include "platform/dbf/dbf_table.h"
#include "platform/text.h"
#include "storage/data_box.h"

namespace {

struct TFieldSource {
  const char* field;
  const char* object;
  const char* caption;
};

// Each checked field, with the classifier object that holds its codes and the caption used in
// messages; SourceOf matches field names case-insensitively.
const TFieldSource kSources[] = {
    {"CATCODE", "Dbf_CLCateg", "Категория застрахованного лица"},
    {"SPEC_COND", "Dbf_CLSpecW", "Особые условия труда"},
    {"TER_COND", "Dbf_CLTerr", "Территориальные условия"},
    {"WRK_RSN", "Dbf_CLAdvnc", "Выслуга лет: основание"},
    {"STG_RSN", "Dbf_CLBasis", "Исчисляемый стаж: основание"},
};

const TFieldSource* SourceOf(const QString& field) {
  for (const TFieldSource& s : kSources)
    if (field.compare(QLatin1String(s.field), Qt::CaseInsensitive) == 0) return &s;
  return nullptr;
}

// A cached classifier is reused only when its file time is more than this many milliseconds
// earlier than the moment it was read.
constexpr qint64 kTimeGrain = 3000;  // ms

// Codes are trimmed and upper-cased both when they are loaded and when they are looked up, so " ab
// " and "AB" are the same code.
QString Key(const QString& code) { return Text::Upper(code.trimmed()); }

// An invalid date prints as empty text in the period message.
QString DateText(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }

}  // namespace

TClassifierCodes::TClassifierCodes(TDataBox& box) : box_(box) {}
TClassifierCodes::~TClassifierCodes() = default;

const QStringList& TClassifierCodes::PeriodFields() {
  static const QStringList fields{QStringLiteral("SPEC_COND"), QStringLiteral("TER_COND"), QStringLiteral("WRK_RSN"),
                                  QStringLiteral("STG_RSN")};
  return fields;
}

QString TClassifierCodes::FieldCaption(const QString& field) {
  const TFieldSource* s = SourceOf(field);
  return s ? QString::fromUtf8(s->caption) : field;
}

const TClassifierCodes::TClassifier& TClassifierCodes::Load(const QString& object) {
  // operator[] creates an empty slot on first use, so every object gets a cache entry even when
  // its table is not open.
  TClassifier& c = cache_[object];
  // The path is taken from the data module's table when it is open; while it stays empty, the
  // reuse test fails and the classifier is reread on every call.
  if (c.path.isEmpty()) {
    if (TDbTable* t = box_.Table(object); t && t->IsOpen()) c.path = t->FilePath();
  }
  const QFileInfo info(c.path);
  // File times are coarse (a few milliseconds, two seconds on some shared
  // disks): a file changed shortly before it was read may change again
  // under the same time, so it is trusted only once that change is old.
  if (c.loaded && !c.path.isEmpty() && info.size() == c.size && info.lastModified() == c.modified &&
      c.modified.msecsTo(c.readAt) > kTimeGrain)
    return c;
  // Cleared before reading, so if the view does not open the classifier is empty and judges
  // nothing.
  c.codes.clear();
  c.loaded = true;
  c.size = info.size();
  c.modified = info.lastModified();
  c.readAt = QDateTime::currentDateTimeUtc();
  // A view of its own: the data module's table may be filtered to the
  // reporting year, and its cursor belongs to the windows.
  if (const std::unique_ptr<Dbf::TDbfTable> t = box_.OpenSecondView(object)) {
    for (t->First(); !t->Eof(); t->Next()) {
      const QString code = Key(t->GetString(QStringLiteral("ST_CODE")));
      // Rows with a blank code are skipped, and a code that occurs in several rows keeps one date
      // range per row.
      if (!code.isEmpty()) c.codes[code].push_back({t->GetDate(QStringLiteral("D_BEGIN")), t->GetDate(QStringLiteral("D_END"))});
    }
  }
  return c;
}

QString TClassifierCodes::Fault(const QString& field, const QString& object, const QString& code,
                                const std::function<bool(const TEntry&)>& inForce, const QString& when) {
  const QString key = Key(code);
  // An empty code is never a fault, and no code is a fault while the classifier has no rows.
  if (key.isEmpty()) return {};
  const TClassifier& c = Load(object);
  if (c.codes.isEmpty()) return {};
  const QString head = QStringLiteral("Поле \"%1\": код %2 ").arg(FieldCaption(field), key);
  const auto it = c.codes.constFind(key);
  if (it == c.codes.constEnd()) return head + QStringLiteral("отсутствует в справочнике");
  // One row in force is enough to accept the code.
  for (const TEntry& e : *it)
    if (inForce(e)) return {};
  return head + QStringLiteral("не действует ") + when;
}

QString TClassifierCodes::CategoryFault(const QString& code, int year) {
  return Fault(QStringLiteral("CATCODE"), QStringLiteral("Dbf_CLCateg"), code,
               [year](const TEntry& e) { return CodeValidity::InForceInYear(e.from, e.to, year); },
               QStringLiteral("в отчетном периоде %1 г.").arg(year));
}

QString TClassifierCodes::PeriodFault(const QString& field, const QString& code, const QDate& begin, const QDate& end) {
  const TFieldSource* s = SourceOf(field);
  if (!s) return {};
  // When neither date is valid, the message names no dates.
  const QString when = begin.isValid() || end.isValid()
                           ? QStringLiteral("в периоде %1 - %2").arg(DateText(begin), DateText(end))
                           : QStringLiteral("в периоде");
  return Fault(field, QString::fromLatin1(s->object), code,
               [&](const TEntry& e) { return CodeValidity::InForceDuring(e.from, e.to, begin, end); }, when);
}

QStringList TClassifierCodes::PeriodFaults(const TStageRow& row) {
  // Packed dates that do not convert become invalid QDates and reach the in-force test in that
  // form.
  const auto b = DateStr::PackedToDate(row.perBegin), e = DateStr::PackedToDate(row.perEnd);
  const QDate begin = b ? *b : QDate(), end = e ? *e : QDate();
  // Listed in the same order as PeriodFields(), which the index pairing below relies on.
  const QString values[] = {row.specCond, row.terCond, row.wrkRsn, row.stgRsn};
  QStringList out;
  for (int i = 0; i < PeriodFields().size(); ++i)
    if (const QString f = PeriodFault(PeriodFields()[i], values[i], begin, end); !f.isEmpty()) out << f;
  return out;
}

QStringList TClassifierCodes::PersonFaults(int mode, int year) {
  QStringList out;
  // Only modes 4 and 5 are checked; every other mode gets an empty list.
  if (mode != 4 && mode != 5) return out;
  // The category is checked only while the contribution table is open, its RecNo() is not 0 and it
  // is not at Eof().
  if (TDbTable* due = box_.Table("Dbf_PersDue"); due && due->IsOpen() && due->RecNo() != 0 && !due->Eof()) {
    if (const QString f = CategoryFault(due->GetString("CATCODE"), year); !f.isEmpty()) out << f;
  }
  TDbTable* stage = box_.Table("Dbf_Stage");
  if (!stage || !stage->IsOpen()) return out;
  // The walk moves the data module's own cursor, so the position is saved here and restored after
  // the loop.
  const Dbf::TPosition at = stage->SavePosition();
  for (stage->First(); stage->RecNo() != 0 && !stage->Eof(); stage->Next()) {
    const QDate begin = stage->GetDate("PER_BEGIN"), end = stage->GetDate("PER_END");
    for (const QString& field : PeriodFields())
      if (const QString f = PeriodFault(field, stage->GetString(field), begin, end); !f.isEmpty()) out << f;
    // The period's lines of further conditions hold the same codes, in
    // force on the period's dates.
    if (Dbf::TDbfTable* lines = Lines()) {
      // The lines view is scoped to the current period's UNIQNUM under the tag set in Lines(); the
      // lines' codes are tested against the period's own dates.
      lines->SetScope(QVariant(stage->GetInt("UNIQNUM")));
      for (lines->First(); lines->RecNo() != 0 && !lines->Eof(); lines->Next())
        for (const QString& field : PeriodFields())
          if (const QString f = PeriodFault(field, lines->GetString(field), begin, end); !f.isEmpty()) out << f;
    }
  }
  stage->RestorePosition(at);
  return out;
}

Dbf::TDbfTable* TClassifierCodes::Lines() {
  // Opened once and kept for the life of this object; if it fails to open, lines_ stays null and
  // the next call tries again.
  if (!lines_) {
    lines_ = box_.OpenSecondView(QStringLiteral("Dbf_PrivStg"));
    if (lines_) lines_->SetTag(QStringLiteral("UniqLev1"));
  }
  return lines_.get();
}
