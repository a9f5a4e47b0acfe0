#pragma once
// How a value of ours goes into a field of a foreign table whose width
// the user chose: whole, cut (texts), rounded (decimals) or refused (a
// number or date that does not fit, a text that is no number). The
// export writes what fits and reports the rest; it never cuts a number or
// a date, and never rounds through binary fractions.
#include <QDate>
#include <QString>
#include <QVariant>

#include "platform/dbf/dbf_defs.h"

namespace ExportFit {

enum class TOutcome { Whole, Cut, Rounded, Refused };

struct TFit {
  TOutcome outcome = TOutcome::Whole;
  QString text;  // what goes into the field (Char, Num, Float: as stored)
  QDate date;    // for a date field
  QString why;   // for the report when not whole
};

// value: the source field's value (a QDate for dates); text: its text.
TFit Fit(const Dbf::TFieldDef& dest, const QVariant& value, const QString& text);

// A decimal text rounded half away from zero to the given decimals, as
// stored in a numeric field (no leading zeros, "." as point). False when
// the text is no number.
bool RoundDecimal(const QString& text, int decimals, QString& out, bool& rounded);

}  // namespace ExportFit
