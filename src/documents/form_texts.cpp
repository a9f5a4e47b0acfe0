/*
 * Renders values for the printed templates. It matches value names in any case, prints ISO dates
 * with empty text for a missing date, prints zero numbers as blanks and decimals with a comma, and
 * builds the rows of work conditions for a period and its privileged lines.
 */
#include "documents/form_texts.h"

#include "platform/text.h"
#include "stage/date_str.h"

namespace FormTexts {

bool SameName(const QString& name, const char* expected) {
  return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

// A packed date that does not decode becomes a null date, so it prints empty.
QString Date(qint32 packed) { return Date(DateStr::PackedToDate(packed).value_or(QDate())); }
QString Date(const QDate& d) {
  if (!d.isValid()) return QString();
  // Every date of every printed form passes here: "yyyy-MM-dd" written
  // directly for the years of four digits.
  const int y = d.year(), m = d.month(), day = d.day();
  // Years without exactly four digits fall back to Qt's own ISO formatting.
  if (y < 1000 || y > 9999) return d.toString(Qt::ISODate);
  // Each digit is taken by division. Example: 2021-03-07 yields the characters
  // 2,0,2,1,-,0,3,-,0,7.
  const char16_t text[10] = {char16_t(u'0' + y / 1000),     char16_t(u'0' + y / 100 % 10), char16_t(u'0' + y / 10 % 10),
                             char16_t(u'0' + y % 10),       u'-',
                             char16_t(u'0' + m / 10),       char16_t(u'0' + m % 10),       u'-',
                             char16_t(u'0' + day / 10),     char16_t(u'0' + day % 10)};
  return QString(reinterpret_cast<const QChar*>(text), 10);
}
QString Number(qint64 v) { return v == 0 ? QString() : QString::number(v); }
// With the decimal comma, as money prints beside it ("1,70" by "36 390,31").
QString Real(double v) { return v == 0 ? QString() : QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')); }

TFormRow ConditionRow(const TSzv4Conditions& c) {
  return {{"ter_cond", c.terCond},
          {"regkoef", Real(c.regKoef)},
          {"spec_cond", c.specCond},
          {"poscode", Text::Upper(c.posCode)},
          {"stg_rsn", c.stgRsn},
          {"stg_info1", Number(c.stgInfo1)},
          {"stg_info2", Number(c.stgInfo2)},
          {"stg_info3", c.stgInfo3},
          {"wrk_rsn", c.wrkRsn},
          {"wrk_info1", Number(c.wrkInfo1)},
          {"wrk_info2", Number(c.wrkInfo2)},
          {"wrk_info3", Real(c.wrkInfo3)}};
}

void AddPeriodRows(std::vector<TFormRow>& rows, int number, const TSzv4Period& period, qint32 begin, qint32 end) {
  TFormRow r = ConditionRow(period.cond);
  // Only the period's own row gets a number and dates. A privileged line is a bare condition row.
  r.insert("per_no", QString::number(number));
  r.insert("per_begin", Date(begin));
  r.insert("per_end", Date(end));
  rows.push_back(std::move(r));
  // A period with two privileged lines adds three rows in all.
  for (const TSzv4Conditions& c : period.privileged) rows.push_back(ConditionRow(c));
}

}  // namespace FormTexts
