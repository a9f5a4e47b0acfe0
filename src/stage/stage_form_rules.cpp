/*
 * Decides which fields of one work-period row are open for the window's mode and year, then lists
 * the row's errors and warnings. It rewrites the row so that every closed field is empty. Evaluate
 * runs the gates in a fixed order, and each gate reads fields already gated above it. So closing
 * one field cascades: an invalid begin clears the end and closes everything that needs valid
 * dates. Validation then runs on the cleaned row through DateErrors, CrossingErrors in mode 5 and
 * the checks in Evaluate. An additional row is also compared with the main period given in the
 * context.
 */
#include "stage/stage_form_rules.h"

#include <QDate>

using DateStr::TPackedDate;

namespace StageFormRules {
namespace {

// Special-condition codes. Those in the first list always open POSCODE, those in the second keep
// it closed outside mode 6, and any other non-empty code opens it.
const QStringList kPosCodeOpen = {"27-1", "27-2", "ЗП12А", "ЗП12Б"};
const QStringList kPosCodeClosed = {"27-3", "27-6", "27-8", "27-9", "27-10", "ЗП12В", "ЗП12Е",
                                    "ЗП12З", "ЗП12И", "ЗП12К", "ЗП12Л", "СЕВ26"};
// Length-of-service codes, grouped by which WRK_INFO figures they open and which caption they
// give. A code in none of these lists opens no figure and leaves the caption empty.
const QStringList kMedical = {"28-СМ", "28-ГД", "28-СМХР", "28-ГДХР", "ЗП81СМ", "ЗП81ГД", "ХИРУРСМ", "ХИРУРГД"};
const QStringList kTeaching = {"28-ПД", "28-ПДРК", "ЗП80ПД", "ЗП80РК"};
const QStringList kFlying = {"САМОЛЕТ", "СПЕЦАВ", "ИТСИСП", "ЛЕТИСП", "ИНСПЕКТ", "ОПЫТИСП", "ИСПКЛС1", "ИТСМАВ"};
const QStringList kCounted = {"РЕАКТИВН", "НОРМСП", "НОРМАПР"};
const QStringList kMonthsDays = {"ИТС", "27-15", "УВД", "27-14"};

// WRK_INFO3 opens for medical codes when the end date is on or after the first date, and for
// teaching codes on or after the second. An STG_INFO3 code ДЕТИ with a begin on or after the third
// date closes SPEC_COND and WRK_RSN.
constexpr TPackedDate kMedicalFrom = 19991101;
constexpr TPackedDate kTeachingFrom = 20000901;
constexpr TPackedDate kChildrenBefore = 19921006;
// The position code that must come together with the ВОДОЛАЗ basis, and the other way round.
const QString kDiverPos = QStringLiteral("12100000-11465");

// False for 0, for 18991230 and for values that are not calendar dates, because PackedToDate gives
// a null date or nothing for them.
bool ValidDate(TPackedDate v) {
  const auto d = DateStr::PackedToDate(v);
  return d && !d->isNull();
}

// Plain division without PackedYear's clamping. These helpers are only used on values that
// ValidDate has already accepted.
int YearOf(TPackedDate v) { return v / 10000; }
int MonthOf(TPackedDate v) { return v / 100 % 100; }

// Codes are compared after trimming, so padded values still match.
QString T(const QString& s) { return s.trimmed(); }

// Names not listed here, PER_BEGIN among them, change nothing. Numeric fields become 0 and text
// fields become empty.
void Clear(TStageRow& r, const QString& field) {
  if (field == "PER_END") r.perEnd = 0;
  else if (field == "ACTCODE") r.actCode.clear();
  else if (field == "ORGAN") r.organ.clear();
  else if (field == "CRAFT") r.craft.clear();
  else if (field == "TER_COND") r.terCond.clear();
  else if (field == "REGKOEF") r.regKoef = 0;
  else if (field == "SPEC_COND") r.specCond.clear();
  else if (field == "WRK_RSN") r.wrkRsn.clear();
  else if (field == "POSCODE") r.posCode.clear();
  else if (field == "WRK_INFO0") r.wrkInfo0 = 0;
  else if (field == "WRK_INFO1") r.wrkInfo1 = 0;
  else if (field == "WRK_INFO2") r.wrkInfo2 = 0;
  else if (field == "WRK_INFO3") r.wrkInfo3 = 0;
  else if (field == "WRK_CALC") r.wrkCalc.clear();
  else if (field == "STG_RSN") r.stgRsn.clear();
  else if (field == "STG_INFO0") r.stgInfo0 = 0;
  else if (field == "STG_INFO1") r.stgInfo1 = 0;
  else if (field == "STG_INFO2") r.stgInfo2 = 0;
  else if (field == "STG_INFO3") r.stgInfo3.clear();
}

// One field's rule: open it, or close and clear it.
void Gate(TStageFormState& st, TStageRow& r, const QString& field, bool open) {
  if (open)
    st.enabled.insert(field);
  else
    Clear(r, field);
}

QString DateWord(bool begin) { return begin ? QStringLiteral(" начала ") : QStringLiteral(" конца "); }

void DateErrors(const TStageRow& r, const TStageFormContext& ctx, QStringList& err) {
  const struct {
    TPackedDate v;
    bool begin;
  } dates[] = {{r.perBegin, true}, {r.perEnd, false}};
  for (const auto& d : dates) {
    // Each date gets at most one of the three messages. 18991230 is not 0, so it gets the 1900
    // message rather than the message for a missing date.
    if (d.v == 0) {
      err << QStringLiteral("Дата") + DateWord(d.begin) + QStringLiteral("периода не указана !");
      continue;
    }
    if (!ValidDate(d.v) || YearOf(d.v) < 1900) {
      err << QStringLiteral("Дата") + DateWord(d.begin) + QStringLiteral("не должна быть раньше 01.01.1900 !");
      continue;
    }
    // Mode 6 caps dates at 20011231. Other modes allow dates from the year before to the year
    // after: for year 2003, 20020101 to 20041231.
    if (ctx.mode == 6) {
      if (d.v > 20011231) err << QStringLiteral("Дата") + DateWord(d.begin) + QStringLiteral("не должна быть больше 31.12.2001 !");
    } else if (YearOf(d.v) < ctx.year - 1 || YearOf(d.v) > ctx.year + 1) {
      err << QStringLiteral("Дата") + DateWord(d.begin) + QStringLiteral("не должна выходить за рамки отч. периода !");
    }
  }
  // The order check runs only when both dates are valid, so it adds nothing to a date already
  // reported above.
  if (ValidDate(r.perBegin) && ValidDate(r.perEnd) && r.perEnd < r.perBegin)
    err << QStringLiteral(" Неправильно введен период !");
}

// Periods that cross the reporting year need a code in STG_INFO3.
void CrossingErrors(const TStageRow& r, int year, QStringList& err) {
  // Invalid or reversed dates are left to DateErrors. Example: year 2003, period 20021215-20030110
  // with no code. It begins in December 2002, so the error asks for УВПЕРИОД or ДОГОВОР.
  if (!ValidDate(r.perBegin) || !ValidDate(r.perEnd) || r.perEnd < r.perBegin) return;
  const int by = YearOf(r.perBegin), ey = YearOf(r.perEnd);
  const QString code = T(r.stgInfo3);
  // A period that lies wholly in the next year gets this one error and no code checks.
  if (by == year + 1 && ey == year + 1) {
    err << QStringLiteral(" Начало или конец периода должны находиться в рамках отчетного периода!");
    return;
  }
  const QString forCode = QStringLiteral(" Для кода ") + code;
  if (code == "ДОГОВОР" || code == "УВПЕРИОД") {
    // ДОГОВОР must begin in the year before the reporting year; УВПЕРИОД may also begin in the
    // reporting year. Both must end in the reporting year. A УВПЕРИОД beginning after the
    // reporting year fails both begin checks and gets two messages.
    const bool beginOk = by == year - 1 || (code == "УВПЕРИОД" && by == year);
    if (!beginOk)
      err << forCode + QStringLiteral(" период должен начинаться в ") + QString::number(year - 1) + QStringLiteral(" году");
    if (ey != year) err << forCode + QStringLiteral(" период должен заканчиваться в текущем отчетном периоде!");
    if (code == "УВПЕРИОД" && by == year - 1 && MonthOf(r.perBegin) < 12)
      err << forCode + QStringLiteral(" период должен начинаться не ранее 01.12.");
    if (code == "УВПЕРИОД" && by > year) err << forCode + QStringLiteral(" начало периода должено быть не позднее 31.12.");
  } else if (code == "ДЛОТПУСК") {
    // ДЛОТПУСК must run from the reporting year into the next one.
    if (by != year) err << forCode + QStringLiteral(" период должен начинаться в текущем отчетном периоде ");
    if (ey != year + 1)
      err << forCode + QStringLiteral(" период должен заканчиваться в ") + QString::number(year + 1) + QStringLiteral(" году");
  } else {
    // This branch covers any other code, the empty code included.
    if (by == year - 1)
      err << (MonthOf(r.perBegin) == 12 ? QStringLiteral(" Для данного периода должен быть указан код УВПЕРИОД или ДОГОВОР")
                                         : QStringLiteral(" Для данного периода должен быть указан код ДОГОВОР"));
    if (ey == year + 1) err << QStringLiteral(" Для данного периода должен быть указан код ДЛОТПУСК");
  }
}

}  // namespace

// Values are in hundredths: 10..200 means 0.10 to 2.00, and 100..200 means 1.00 to 2.00.
bool RateInRange(int h) { return h >= 10 && h <= 200; }
bool KoefInRange(int h) { return h >= 100 && h <= 200; }

TStageFormState Evaluate(TStageRow& r, const TStageFormContext& ctx) {
  TStageFormState st;
  QStringList err;
  const int mode = ctx.mode;

  const bool beginValid = ValidDate(r.perBegin);
  st.enabled.insert("PER_BEGIN");
  // With no valid begin, the end is cleared. datesValid is then false, so every date-dependent
  // field below closes and empties.
  Gate(st, r, "PER_END", beginValid);
  const bool datesValid = beginValid && ValidDate(r.perEnd) && r.perEnd >= r.perBegin;

  // These three fields open only in mode 6, each needing the one before it filled. Outside mode 6
  // the activity is cleared, which keeps the whole chain closed.
  Gate(st, r, "ACTCODE", mode == 6);
  Gate(st, r, "ORGAN", mode == 6 && !T(r.actCode).isEmpty());
  Gate(st, r, "CRAFT", mode == 6 && !T(r.organ).isEmpty());

  // Territorial conditions need valid dates, and in mode 6 also the activity РАБОТА. In mode 6 the
  // regional coefficient closes when the territorial code contains Ч.
  const bool terOpen = datesValid && (mode != 6 || T(r.actCode) == "РАБОТА");
  Gate(st, r, "TER_COND", terOpen);
  Gate(st, r, "REGKOEF", terOpen && (mode == 4 || mode == 5 || !T(r.terCond).contains(QStringLiteral("Ч"))));

  Gate(st, r, "STG_INFO3", datesValid);
  // The code is read after its own gate, so a code that was just cleared cannot close the
  // conditions.
  const bool childrenLate = T(r.stgInfo3) == "ДЕТИ" && r.perBegin >= kChildrenBefore;
  const bool condOpen = terOpen && !childrenLate;
  Gate(st, r, "SPEC_COND", condOpen);
  Gate(st, r, "WRK_RSN", condOpen);

  // spec is read after the SPEC_COND gate, so it is empty when that field is closed. Outside mode
  // 6, 27-1 opens POSCODE, while 27-3 and the empty code keep it closed.
  const QString spec = T(r.specCond);
  const bool posOpen = st.Enabled("SPEC_COND") &&
                       (mode == 6 || kPosCodeOpen.contains(spec) || (!spec.isEmpty() && !kPosCodeClosed.contains(spec)));
  Gate(st, r, "POSCODE", posOpen);

  // Extra figures of the length-of-service code.
  const QString wrk = T(r.wrkRsn);
  bool w0 = false, w1 = false, w2 = false, w3 = false;
  // At most one list applies. Every figure that is not chosen is cleared below, so changing the
  // code drops the figures of the old code.
  if (st.Enabled("WRK_RSN")) {
    if (kMedical.contains(wrk)) {
      w3 = r.perEnd >= kMedicalFrom;
      st.wrkInfoCaption = QStringLiteral("Мес/ Дни");
    } else if (kTeaching.contains(wrk)) {
      w1 = true;
      w3 = r.perEnd >= kTeachingFrom;
      st.wrkInfoCaption = QStringLiteral("Часы");
    } else if (kFlying.contains(wrk)) {
      w1 = w2 = true;
      st.wrkInfoCaption = QStringLiteral("Часы/ Мин ");
    } else if (kCounted.contains(wrk)) {
      w1 = true;
      st.wrkInfoCaption = QStringLiteral("Кол-во");
    } else if (kMonthsDays.contains(wrk)) {
      w1 = w2 = true;
      w0 = mode == 6;
      st.wrkInfoCaption = QStringLiteral("Мес/ Дни");
    }
  }
  Gate(st, r, "WRK_INFO0", w0);
  Gate(st, r, "WRK_INFO1", w1);
  Gate(st, r, "WRK_INFO2", w2);
  Gate(st, r, "WRK_INFO3", w3);
  // Opens only with a code, a callback that is set and a true answer from it; an unset callback
  // keeps the field closed.
  Gate(st, r, "WRK_CALC", !wrk.isEmpty() && ctx.hasCalcRows && ctx.hasCalcRows(wrk, r.perBegin));

  // STG_RSN is open only when STG_INFO3 is empty.
  Gate(st, r, "STG_RSN", datesValid && T(r.stgInfo3).isEmpty());
  const QString basis = T(r.stgRsn);
  // The seasonal basis with these special-condition and position codes opens no figures.
  const bool seasonalByList = basis == "СЕЗОН" &&
                              (((spec == "27-2" || spec == "ЗП12Б") && T(r.posCode).startsWith("2200")) ||
                               spec == "27-6" || spec == "ЗП12Е");
  const bool figures = st.Enabled("STG_RSN") && !basis.isEmpty() && !seasonalByList;
  Gate(st, r, "STG_INFO1", figures);
  Gate(st, r, "STG_INFO2", figures);
  Gate(st, r, "STG_INFO0", figures && mode == 6);
  // ВОДОЛАЗ counts hours and minutes with four hour digits. Other bases count months and days in
  // modes 4 and 5, and years, months and days otherwise.
  if (basis == "ВОДОЛАЗ") {
    st.stgInfoCaption = QStringLiteral("Часы/ Минуты");
    st.stgInfo1Digits = 4;
  } else {
    st.stgInfoCaption = (mode == 4 || mode == 5) ? QStringLiteral("Мес/ Дни") : QStringLiteral("Годы/ Мес/ Дни");
  }

  // Validation.
  DateErrors(r, ctx, err);
  // Only mode 5 checks periods that cross the reporting year.
  if (mode == 5) CrossingErrors(r, ctx.year, err);

  // Zero means no value was given, so it is not range-checked.
  if (r.wrkInfo3 != 0 && !RateInRange(r.wrkInfo3)) err << QStringLiteral(" Ставка должна быть числом от 0,1 до 2,00");
  if (r.regKoef != 0 && !KoefInRange(r.regKoef))
    err << QStringLiteral(" Районный коэффициент быть числом от 1,00 до 2,00");
  if (r.regKoef != 0 && T(r.terCond).isEmpty())
    err << QStringLiteral(" Т.к. указан районный коэффициент, то должен быть заполнен код территориальных условий");
  if (mode == 6 && (T(r.terCond) == "МКС" || T(r.terCond) == "РКС") && r.regKoef == 0)
    err << QStringLiteral(" Должен быть указан районный коеффициент !");
  if (mode == 6 && T(r.actCode).isEmpty() && T(r.organ).isEmpty()) err << QStringLiteral("Не заполнены основные данные !");
  if (basis == "УИК104" && r.stgInfo0 == 0 && r.stgInfo1 == 0 && r.stgInfo2 == 0)
    err << QStringLiteral("Для УИК104 необходимо проставить время!");
  const bool diverPos = T(r.posCode) == kDiverPos;
  // Either the diver position or the ВОДОЛАЗ basis requires the full set. That is both of them,
  // spec 27-1 or ЗП12А, and non-zero hours or minutes. For example, basis ВОДОЛАЗ with any other
  // position code gives the error.
  if (diverPos || basis == "ВОДОЛАЗ") {
    const bool complete = diverPos && basis == "ВОДОЛАЗ" && (spec == "27-1" || spec == "ЗП12А") &&
                          (r.stgInfo1 != 0 || r.stgInfo2 != 0);
    if (!complete) err << QStringLiteral("Необходимо ВОДОЛАЗ, отраб. время, коды 27-1, ЗП12А и 12100000-11465");
  }

  // For an additional row, the main must report a preference. Equal non-empty territorial,
  // special-condition or length-of-service codes in both rows are errors.
  if (ctx.main) {
    const TStageRow& m = *ctx.main;
    if (!m.HasPreference()) err << kNeedsPreference;
    if (!T(r.terCond).isEmpty() && T(r.terCond) == T(m.terCond))
      err << QStringLiteral(" Совпадение тер. условий в осн. и доп. записи !");
    if (!spec.isEmpty() && spec == T(m.specCond)) err << QStringLiteral(" Совпадение особ. условий в осн. и доп. записи !");
    if (!wrk.isEmpty() && wrk == T(m.wrkRsn)) err << QStringLiteral(" Совпадение выслуги лет в осн. и доп. записи !");
  }

  // Only errors get this prefix. Warnings below carry their own, and HasErrors ignores them.
  for (const QString& e : err) st.errors << QStringLiteral("Ошибка: ") + e;

  // Example: spec ЗП12Б with a POSCODE starting with 1 warns that list 2 is needed.
  if (spec == "27-1" || spec == "ЗП12А" || spec == "27-2" || spec == "ЗП12Б") {
    const QString list = (spec == "27-1" || spec == "ЗП12А") ? "1" : "2";
    if (!T(r.posCode).startsWith(list))
      st.warnings << QStringLiteral("Предупр: Для основания ") + spec + QStringLiteral(" необходим код позиции списка ") +
                         list + QStringLiteral(" (нач. с ") + list + QStringLiteral(") !");
  }
  // Rate warnings come only when WRK_INFO3 is open, that is from the medical or teaching date on.
  // For teaching codes, either a rate or hours in WRK_INFO1 is enough.
  if (st.Enabled("WRK_INFO3") && kMedical.contains(wrk) && r.wrkInfo3 == 0)
    st.warnings << QStringLiteral("Предупр: Для медработников с 1.11.1999 должна быть указана доля ставки!");
  if (st.Enabled("WRK_INFO3") && kTeaching.contains(wrk) && r.wrkInfo3 == 0 && r.wrkInfo1 == 0)
    st.warnings << QStringLiteral("Предупр: Для педагогов с 1.09.2000 должна быть указана доля ставки или часы!");
  return st;
}

}  // namespace StageFormRules
