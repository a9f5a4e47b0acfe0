#pragma once
// The fields of a work period as texts, by their MemStage names: dates as
// "dd.mm.yyyy", rates and coefficients with two decimals, codes in upper
// case. The command line and the grids read and set periods through these.
#include <QString>
#include <QStringList>

#include "stage/stage_row.h"

namespace StageRowText {

// Every editable field, in the order of the entry window.
const QStringList& Fields();

// The text of a field; empty for an empty date, a zero figure or an
// unknown name.
QString Get(const TStageRow& row, const QString& field);
// Sets a field from its text (field names in any case). False with the
// reason in error for an unknown field or a text that is no value of it.
bool Set(TStageRow& row, const QString& field, const QString& text, QString* error = nullptr);

// "1,25" or "1.25" -> 125; false for anything else (more than two decimals).
bool ParseHundredths(const QString& text, int& out);
QString HundredthsText(int value);  // 125 -> "1.25", 0 -> ""

}  // namespace StageRowText
