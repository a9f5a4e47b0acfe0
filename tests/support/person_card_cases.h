#pragma once
// One table of person-card cases that the card's core, kvaris-cli and the
// window all run: a new person typed into a mode, and whether the save
// passes or which message refuses it. Every case starts from a database
// holding the seed person below, and saves that succeed use numbers of
// their own, so the cases do not depend on each other.
#include <utility>
#include <vector>

struct TPersonCardCase {
  const char* name;
  int mode;
  std::vector<std::pair<const char*, const char*>> fields;  // field -> text as typed
  const char* message;  // the first error shown; nullptr: saved
};

// Mode 1, already in the database before the cases run.
inline std::vector<std::pair<const char*, const char*>> SeedPersonFields() {
  return {{"FAM", "ПЕТРОВ"}, {"NAME1", "ПЕТР"}, {"NAME2", "ПЕТРОВИЧ"}, {"BIRTHDAY", "01.02.1970"},
          {"PFNUM", "11223344595"}};
}

inline const std::vector<TPersonCardCase>& PersonCardCases() {
  static const std::vector<TPersonCardCase> cases = {
      {"WrongCheckDigit", 5, {{"FAM", "ИВАНОВ"}, {"NAME1", "ИВАН"}, {"PFNUM", "11223344596"}}, "Ошибочный страховой номер"},
      {"TenDigits", 5, {{"FAM", "ИВАНОВ"}, {"NAME1", "ИВАН"}, {"PFNUM", "1122334459"}}, "Ошибочный страховой номер"},
      {"NumberRequired", 5, {{"FAM", "ИВАНОВ"}, {"NAME1", "ИВАН"}}, "Страховой номер должен быть введен обязательно"},
      {"NamesRequired", 5, {{"NAME1", "ИВАН"}, {"PFNUM", "92000000501"}}, "Фамилия и Имя должны быть заполнены полностью"},
      {"DuplicateNumber", 5, {{"FAM", "ИВАНОВ"}, {"NAME1", "ИВАН"}, {"PFNUM", "11223344595"}},
       "Такая запись уже есть (страховой номер)"},
      {"CorrectNumberSaved", 5, {{"FAM", "СИДОРОВ"}, {"NAME1", "СИДОР"}, {"PFNUM", "920000005-01"}}, nullptr},
      // Weighted sums of 100 and 101 both need the check number 00.
      {"CheckNumberOfSum100", 5, {{"FAM", "ОРЛОВ"}, {"NAME1", "ОЛЕГ"}, {"PFNUM", "92000000300"}}, nullptr},
      {"CheckNumberOfSum101", 5, {{"FAM", "ЕЖОВ"}, {"NAME1", "ЕГОР"}, {"PFNUM", "92000000400"}}, nullptr},
      {"LatinInSurname", 5, {{"FAM", "IVANOV"}, {"NAME1", "ИВАН"}, {"PFNUM", "92000000602"}},
       "Недопустимый символ \"I\" в поле FAM"},
      {"DigitInName", 1, {{"FAM", "ИВАНОВ"}, {"NAME1", "ИВАН2"}, {"BIRTHDAY", "01.01.1980"}},
       "Недопустимый символ \"2\" в поле NAME1"},
      {"ImpossibleBirthDate", 1, {{"FAM", "ИВАНОВ"}, {"NAME1", "ИВАН"}, {"BIRTHDAY", "31.02.1960"}}, "Ошибка в дате"},
      {"MissingBirthDate", 1, {{"FAM", "ИВАНОВ"}, {"NAME1", "ИВАН"}}, "Ошибка в дате"},
      {"BirthDateKnownInPart", 1,
       {{"FAM", "ЗАЙЦЕВ"}, {"NAME1", "ЗАХАР"}, {"TBIRTHDAY", "ОСОБАЯ"}, {"BIRTHDAY", "00.05.1960"}}, nullptr},
      {"SameNameAndBirthDate", 1,
       {{"FAM", "ПЕТРОВ"}, {"NAME1", "ПЕТР"}, {"NAME2", "ПЕТРОВИЧ"}, {"BIRTHDAY", "01.02.1970"}},
       "Такая запись уже есть (страховой номер)"},
      {"SameNameOtherBirthDate", 1,
       {{"FAM", "ПЕТРОВ"}, {"NAME1", "ПЕТР"}, {"NAME2", "ПЕТРОВИЧ"}, {"BIRTHDAY", "02.02.1970"}}, nullptr},
      {"AbsencesOverTwelveMonths", 5,
       {{"FAM", "ГУСЕВ"}, {"NAME1", "ГЛЕБ"}, {"PFNUM", "92000000703"}, {"M_WORKDIS", "6"}, {"M_SAL_LES", "6"},
        {"D_WORKDIS", "5"}},
       "Сумма месяцев отпуска/нетрудоспособности больше 12!"},
      {"AbsencesWithoutPeriods", 5,
       {{"FAM", "ГУСЕВ"}, {"NAME1", "ГЛЕБ"}, {"PFNUM", "92000000703"}, {"M_WORKDIS", "2"}},
       "Поля \"По временной нетрудоспособности\" и \r\"Отпуск без сохранения зарплаты\" заполняются "
       "только\rпри наличии записей о стаже в отчетном периоде!"},
  };
  return cases;
}
