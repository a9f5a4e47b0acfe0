/*
 * Builds the fixed Russian texts of the person list: the count label with its noun ending, the
 * selection count, the cell hints, the sort order menu texts, and a guard that keeps a stored sort
 * order in range.
 */
#include "workspace/list_texts.h"

namespace Workspace {

QString CountText(qint64 persons) {
  const qint64 lastTwo = persons % 100, last = persons % 10;
  // The "а" ending goes with counts ending in 2 to 4, except those ending in 12 to 14. So 3 gives
  // "человека", 13 gives "человек", 22 gives "человека" and 1 gives "человек".
  const bool paucal = last >= 2 && last <= 4 && !(lastTwo >= 12 && lastTwo <= 14);
  return QStringLiteral("Всего ") + QString::number(persons) + QStringLiteral(" человек") +
         (paucal ? QStringLiteral("а") : QString());
}

QString SelectedText(qint64 selected) {
  return selected > 0 ? QStringLiteral("(выбрано: ") + QString::number(selected) + ')' : QString();
}

QString FlagsHint(const QString& flags) {
  if (flags == QStringLiteral("НД")) return QStringLiteral("Неполные Данные");
  if (flags == QStringLiteral("ВД")) return QStringLiteral("Выгруженные Данные");
  return {};
}

QString NameHint(const QString& fam, const QString& name1, const QString& name2, const QDate& birthday) {
  return fam + ' ' + name1 + ' ' + name2 + ' ' + (birthday.isValid() ? birthday.toString("dd.MM.yyyy") : QString());
}

QStringList SortOrderTexts() {
  return {QStringLiteral("По ФИО и дате рождения"), QStringLiteral("По страховому номеру"),
          QStringLiteral("По табельному номеру"), QStringLiteral("По подразделению и табельному номеру"),
          QStringLiteral("По подразделению и ФИО")};
}

// Anything outside 0..kSortOrders-1, negatives included, falls back to order 0 (by name and birth
// date).
int ValidSortOrder(int order) { return order >= 0 && order < kSortOrders ? order : 0; }

}  // namespace Workspace
