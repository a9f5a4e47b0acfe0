#pragma once
// The statement-of-payments pack: one ADV-11 document formed from one
// statement row by the forming engine, with the statement table restricted
// to that row for the run. The statement window hands over here when it
// ends with "Далее".
#include <QDate>

#include "packs/pack_forming.h"

class TDataBox;

namespace StatementPack {

// The engine's kind number of the statement of payments.
inline constexpr int kKind = 0;

// The run's options from the settings: the output format, limits and
// rounding; test mode and the year rule of the XML name as set there.
TFormingOptions DefaultOptions(TDataBox& box, int year);

// Forms the pack of the statement; the options' year is the statement's.
// Statement years before 2002: the warning of the old individual
// information and nothing formed. Throws TKvError as the engine does, and
// when the statement is not there.
TFormingResult Form(TDataBox& box, qint64 statement, TFormingOptions options);

}  // namespace StatementPack
