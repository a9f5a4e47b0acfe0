#pragma once
// Texts of the person list: the count label, the selection count, the
// hints of its cells and the sort orders offered in its pop-up menu.
#include <QDate>
#include <QString>
#include <QStringList>

namespace Workspace {

// "Всего 3 человека", "Всего 12 человек".
QString CountText(qint64 persons);
// "(выбрано: 5)"; empty when nothing is selected.
QString SelectedText(qint64 selected);

// The hint over a Flags cell: "Неполные Данные", "Выгруженные Данные" or empty.
QString FlagsHint(const QString& flags);
// The hint over the name column: surname, first name, patronymic and birth
// date, separated by spaces.
QString NameHint(const QString& fam, const QString& name1, const QString& name2, const QDate& birthday);

// The person list orders (ViewSortOrder 0..4) and their menu texts.
inline constexpr int kSortOrders = 5;
QStringList SortOrderTexts();
// A stored order outside 0..4 reads as 0.
int ValidSortOrder(int order);

}  // namespace Workspace
