#pragma once
// Information, correction and form types, the short and long code words,
// and the words of conditions and tariffs.
#include <QString>
#include <vector>

namespace Codes {

// One row of a fixed choice list (MemInfoType, MemCORRTYPE, MemFormType).
struct TCodeItem {
  int code = 0;
  QString name;
};
struct TTextCodeItem {
  QString code;
  QString name;
};

// Information type (INFOTYPE): 0 none, 1 "ИСХД", 2 "ПЕНС".
QString InfoTypeText(int code);  // empty for anything but 1 and 2
int InfoTypeCode(const QString& text);  // trimmed, any case; unknown -> 0
// (1, "ИСХОДНЫЕ"), (2, "НАЗНАЧЕНИЕ/КОРР. ПЕНСИИ")
const std::vector<TCodeItem>& InfoTypeList();

// Correction type (CORRTYPE): 0 none (empty text), 1 "КОРР", 2 "ОТМН".
QString CorrTypeText(int code);
int CorrTypeCode(const QString& text);  // trimmed, any case; unknown -> 0
// (0, " "), (1, "КОРРЕКТИРУЮЩИЕ"), (2, "ОТМЕНЯЮЩИЕ")
const std::vector<TCodeItem>& CorrTypeList();

// Form type: "ИСХД" 1, "КОРР" 2, "ОТМН" 3, "ПЕНС" 4.
// Text -> number: the digit just before the trimmed, upper-cased text in
// "1ИСХД2КОРР3ОТМН4ПЕНС"; 0 when not found or found at the very start.
int FormTypeNumber(const QString& text);
QString FormTypeText(int number);  // empty for other numbers
// ("ИСХД", "ИСХОДНАЯ"), ("КОРР", "КОРРЕКТИРУЮЩАЯ"), ("ОТМН", "ОТМЕНЯЮЩАЯ"),
// ("ПЕНС", "НАЗНАЧЕНИЕ ПЕНСИИ")
const std::vector<TTextCodeItem>& FormTypeList();

// Short <-> long code words ("ИСХД" <-> "ИСХОДНАЯ", "БУДУТ" <-> "БУДУТ
// ПРЕДСТАВЛЕНЫ" ...). The text is trimmed and upper-cased first; any other
// text gives the empty text.
QString LongCodeWord(const QString& shortWord);
QString ShortCodeWord(const QString& longWord);

// Conditions: 2 is "ОСОБАЯ" (or "ОСОБОЕ" with neuter set), anything else
// "СТАНДАРТ". Reading: "СТАНДАРТ" gives 1, any other text 2.
QString ConditionText(int code, bool neuter = false);
int ConditionCode(const QString& text);

// Additional tariff: 1 is "АВИА", anything else the empty text. Reading:
// "АВИА" gives 1, any other text 0.
QString TariffText(int code);
int TariffCode(const QString& text);

}  // namespace Codes
