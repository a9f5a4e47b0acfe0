/*
 * Converts the named fields of a work period to and from text. The table ties each name to a kind,
 * and Get and Set look the name up without regard to case. They then reach the row member through
 * TextOf or IntOf and convert it by its kind. Dates go through the packed form, whole figures are
 * range-checked, hundredths are parsed and printed with two decimals, and texts are stored
 * upper-cased and read back trimmed.
 */
#include "stage/stage_row_text.h"

#include <QDate>

#include "platform/text.h"

namespace StageRowText {
namespace {

// Chooses the conversion. Dates and hundredths are held in int members just like whole figures, so
// only the kind tells them apart.
enum class TKind { Date, Text, Int, Hundredths };

struct TField {
  const char* name;
  TKind kind;
};

// The order here is the order Fields() returns. Each name must be known, in this exact spelling,
// to TextOf for the Text kind or to IntOf for every other kind, because Get and Set use the
// returned pointer without checking it.
const TField kFields[] = {
    {"PER_BEGIN", TKind::Date}, {"PER_END", TKind::Date},     {"ACTCODE", TKind::Text},
    {"ORGAN", TKind::Text},     {"CRAFT", TKind::Text},       {"TER_COND", TKind::Text},
    {"REGKOEF", TKind::Hundredths}, {"SPEC_COND", TKind::Text}, {"POSCODE", TKind::Text},
    {"STG_RSN", TKind::Text},   {"STG_INFO0", TKind::Int},    {"STG_INFO1", TKind::Int},
    {"STG_INFO2", TKind::Int},  {"STG_INFO3", TKind::Text},   {"WRK_RSN", TKind::Text},
    {"WRK_INFO0", TKind::Int},  {"WRK_INFO1", TKind::Int},    {"WRK_INFO2", TKind::Int},
    {"WRK_INFO3", TKind::Hundredths}, {"WRK_CALC", TKind::Text},
};

// Linear search. The caller gets the table's own spelling through f->name, which is what TextOf
// and IntOf compare against case-sensitively.
const TField* Find(const QString& name) {
  for (const TField& f : kFields)
    if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0) return &f;
  return nullptr;
}

QString* TextOf(TStageRow& r, const QString& n) {
  if (n == "ACTCODE") return &r.actCode;
  if (n == "ORGAN") return &r.organ;
  if (n == "CRAFT") return &r.craft;
  if (n == "TER_COND") return &r.terCond;
  if (n == "SPEC_COND") return &r.specCond;
  if (n == "POSCODE") return &r.posCode;
  if (n == "STG_RSN") return &r.stgRsn;
  if (n == "STG_INFO3") return &r.stgInfo3;
  if (n == "WRK_RSN") return &r.wrkRsn;
  if (n == "WRK_CALC") return &r.wrkCalc;
  return nullptr;
}

int* IntOf(TStageRow& r, const QString& n) {
  if (n == "STG_INFO0") return &r.stgInfo0;
  if (n == "STG_INFO1") return &r.stgInfo1;
  if (n == "STG_INFO2") return &r.stgInfo2;
  if (n == "WRK_INFO0") return &r.wrkInfo0;
  if (n == "WRK_INFO1") return &r.wrkInfo1;
  if (n == "WRK_INFO2") return &r.wrkInfo2;
  if (n == "WRK_INFO3") return &r.wrkInfo3;
  if (n == "REGKOEF") return &r.regKoef;
  // Packed dates live in the same int members, so IntOf also serves the Date kind.
  if (n == "PER_BEGIN") return &r.perBegin;
  if (n == "PER_END") return &r.perEnd;
  return nullptr;
}

}  // namespace

const QStringList& Fields() {
  // Built once, on the first call.
  static const QStringList list = [] {
    QStringList l;
    for (const TField& f : kFields) l << QString::fromLatin1(f.name);
    return l;
  }();
  return list;
}

// Example: "1,25" gives whole 1, then frac 2 and 5 with decimals 2, so 125. "3,5" gives frac 5
// with decimals 1, scaled to 50, so 350. ".5" gives 50 and "12" gives 1200. "1,234" fails at the
// third decimal. A sign is not a digit, so negatives fail. Because whole stops at 9999, out stays
// at or below 999999.
bool ParseHundredths(const QString& text, int& out) {
  const QString t = text.trimmed();
  if (t.isEmpty()) {
    out = 0;
    return true;
  }
  int whole = 0, frac = 0, decimals = 0, i = 0, digits = 0;
  for (; i < t.size() && t[i].isDigit(); ++i, ++digits) {
    whole = whole * 10 + t[i].digitValue();
    if (whole > 9999) return false;
  }
  if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
    for (++i; i < t.size() && t[i].isDigit(); ++i, ++decimals) {
      if (decimals >= 2) return false;
      frac = frac * 10 + t[i].digitValue();
    }
  }
  // Rejects trailing characters (for example "1,2x") and a bare separator such as ",", where
  // digits + decimals is 0.
  if (i != t.size() || digits + decimals == 0) return false;
  if (decimals == 1) frac *= 10;
  out = whole * 100 + frac;
  return true;
}

// Examples: 5 gives "0.05" and -150 gives "-1.50". Zero gives an empty text, so an empty field and
// a zero read the same.
QString HundredthsText(int v) {
  if (v == 0) return {};
  return QStringLiteral("%1%2.%3").arg(v < 0 ? "-" : "").arg(qAbs(v) / 100).arg(qAbs(v) % 100, 2, 10, QLatin1Char('0'));
}

QString Get(const TStageRow& row, const QString& field) {
  const TField* f = Find(field);
  if (!f) return {};
  // The cast only lets the shared pointer lookups be reused. Nothing is written through r here.
  TStageRow& r = const_cast<TStageRow&>(row);
  const QString n = QString::fromLatin1(f->name);
  switch (f->kind) {
    case TKind::Date:
      return DateStr::PackedToText(*IntOf(r, n));
    case TKind::Text:
      return TextOf(r, n)->trimmed();
    case TKind::Int: {
      const int v = *IntOf(r, n);
      return v == 0 ? QString() : QString::number(v);
    }
    case TKind::Hundredths:
      return HundredthsText(*IntOf(r, n));
  }
  return {};
}

// On any failure the row is left untouched. The value is stored only after it has been checked.
bool Set(TStageRow& r, const QString& field, const QString& text, QString* error) {
  auto fail = [error](const QString& e) {
    if (error) *error = e;
    return false;
  };
  // The name is trimmed here but not in Get, so " organ " is accepted by Set while Get returns
  // empty for it.
  const TField* f = Find(field.trimmed());
  if (!f) return fail(QStringLiteral("Неизвестное поле стажа: ") + field);
  const QString n = QString::fromLatin1(f->name);
  const QString t = text.trimmed();
  switch (f->kind) {
    case TKind::Date: {
      if (t.isEmpty()) {
        *IntOf(r, n) = 0;
        return true;
      }
      // The text must match the day.month.year pattern exactly. An empty text clears the date
      // instead, as handled above.
      const QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
      if (!d.isValid()) return fail(QStringLiteral("Неверная дата в поле %1: %2").arg(n, text));
      *IntOf(r, n) = DateStr::DateToPacked(d);
      return true;
    }
    case TKind::Text:
      *TextOf(r, n) = Text::Upper(t);
      return true;
    case TKind::Int: {
      // An empty text counts as 0. Otherwise it must be a whole number from 0 to 9999.
      bool ok = t.isEmpty();
      const int v = ok ? 0 : t.toInt(&ok);
      if (!ok || v < 0 || v > 9999) return fail(QStringLiteral("Неверное число в поле %1: %2").arg(n, text));
      *IntOf(r, n) = v;
      return true;
    }
    case TKind::Hundredths: {
      int v = 0;
      if (!ParseHundredths(t, v)) return fail(QStringLiteral("Неверное число в поле %1: %2").arg(n, text));
      *IntOf(r, n) = v;
      return true;
    }
  }
  // Reached only for a kind the switch does not handle.
  return fail(QStringLiteral("Неизвестное поле стажа: ") + field);
}

}  // namespace StageRowText
