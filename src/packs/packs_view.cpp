/*
 * Pure helpers for the packs window. They map between the kind combo's item indexes and kind
 * numbers, list the years and quarters a kind offers and tell which inputs are enabled. They also
 * turn TPackRow values into column text and column sorts. Each works from its arguments and the
 * Codes tables, with no widget state, so the window calls them whenever a choice changes or a row
 * is drawn.
 */
#include "packs/packs_view.h"

#include <algorithm>

#include "codes/doc_kinds.h"
#include "codes/type_codes.h"
#include "codes/work_modes.h"
#include "dues/pay_charge.h"

namespace PacksView {

const std::vector<TKindItem>& KindItems() {
  // The vector's order is the combo's item order, so an item index is a position here; the vector
  // is built once, on first call.
  static const std::vector<TKindItem> items = {
      {5, QStringLiteral("Индивидуальные сведения")},
      {1, QStringLiteral("Анкета застрахованного лица")},
      {2, QStringLiteral("Заявление об обмене")},
      {3, QStringLiteral("Заявление о выдаче дубликата")},
      {6, QStringLiteral("Стаж до регистрации")},
      {4, QStringLiteral("Старые индивидуальные сведения")},
      {7, QStringLiteral("Заявление об уплате доп. взносов")},
      {8, QStringLiteral("Реестр дополнительных взносов")},
      {0, QStringLiteral("Ведомость уплаты страх. взносов")},
  };
  return items;
}

int ItemOfMode(int mode) {
  const auto& items = KindItems();
  // A linear search returning the first item with this mode; an unknown mode selects item 0.
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].mode == mode) return int(i);
  return 0;
}

int ModeOfItem(int item) {
  const auto& items = KindItems();
  // An index out of range gives the first item's mode, 5.
  return item >= 0 && item < int(items.size()) ? items[size_t(item)].mode : items.front().mode;
}

QList<int> YearList(int mode, const QDate& today) {
  QList<int> years;
  // An inclusive range, which is empty when the kind's first year is after its last.
  for (int y = Codes::FirstYear(mode); y <= Codes::LastYear(mode, today); ++y) years << y;
  return years;
}

int ChooseYear(int mode, int wanted, const QDate& today) { return Codes::FitReportYear(mode, wanted, today); }

// Quarters are chosen only for the years 1996 to 2001.
bool QuarterEnabled(int year) { return year >= 1996 && year <= 2001; }

std::vector<Codes::TQuarterRow> QuarterChoices(int year) {
  // Years from 2002 on share the rows stored under year 9999. For example, 2005 offers exactly the
  // rows whose year is 9999, while 1999 offers those of 1999.
  const int wanted = year < 2002 ? year : 9999;
  std::vector<Codes::TQuarterRow> rows;
  for (const Codes::TQuarterRow& r : Codes::QuarterRows())
    if (r.year == wanted) rows.push_back(r);
  return rows;
}

bool PayOrderEnabled(int mode) { return mode == Codes::kModeDSV3; }

QString OutputFormatText(int outPutFormat) {
  // Only the value 1 means XML; any other setting reads as the text format.
  return outPutFormat == 1 ? QStringLiteral("Формирование в XML формате (Версия 7.00)")
                           : QStringLiteral("Формирование в текстовом формате (Версия 4.00)");
}

QStringList ColumnTitles() {
  return {QStringLiteral("Период"),      QStringLiteral("Номер"),     QStringLiteral("Тип документов"),
          QStringLiteral("Тип сведений"), QStringLiteral("Документов"), QStringLiteral("Состояние"),
          QStringLiteral("Дата"),        QStringLiteral("Файл"),      QStringLiteral("Платежное поручение")};
}

QString ColumnText(const TPackRow& r, int column, const QHash<qint64, QString>& payNums) {
  switch (column) {
    case kColPeriod: return Codes::QuarterPeriodText(r.year, r.quarter);
    case kColNumber: return QString::number(r.number);
    case kColKind: return Codes::KindName(Codes::KindOfRecordName(r.docType), false);
    case kColTypes: {
      const QString corr = Codes::CorrTypeText(r.corrType);
      return Codes::InfoTypeText(r.infoType) + (corr.isEmpty() ? QString() : QStringLiteral("/") + corr);
    }
    case kColDocuments: return QString::number(r.docsInPack);
    case kColStatus: {
      static const char* const kStatus[] = {"сформирована", "загружена", "сформирована, сохранена",
                                            "загружена, сохранена"};
      // The index combines the two flags as loaded + 2 × saved: a row that was formed, not loaded,
      // and then saved gives 2.
      return QString::fromUtf8(kStatus[int(r.loaded) + 2 * int(r.saved)]);
    }
    case kColDate: return r.date.toString(QStringLiteral("dd.MM.yyyy"));
    case kColFile: return r.fileName;
    case kColPayOrder: {
      const auto order = payNums.constFind(r.payChargId);
      // An order key of zero, or one missing from payNums, shows an empty cell.
      return r.payChargId != 0 && order != payNums.constEnd() ? PayChargeRules::ShortViewText(*order) : QString();
    }
    default: return {};
  }
}

bool SortRows(QList<TPackRow>& rows, int column) {
  // Sorts are stable and ascending, so rows equal in the column keep their earlier order. The
  // period column compares the year alone. Columns other than period, number, kind and date leave
  // the list untouched.
  switch (column) {
    case kColPeriod:
      std::stable_sort(rows.begin(), rows.end(), [](const TPackRow& a, const TPackRow& b) { return a.year < b.year; });
      return true;
    case kColNumber:
      std::stable_sort(rows.begin(), rows.end(),
                       [](const TPackRow& a, const TPackRow& b) { return a.number < b.number; });
      return true;
    case kColKind:
      std::stable_sort(rows.begin(), rows.end(),
                       [](const TPackRow& a, const TPackRow& b) { return a.docType < b.docType; });
      return true;
    case kColDate:
      std::stable_sort(rows.begin(), rows.end(), [](const TPackRow& a, const TPackRow& b) { return a.date < b.date; });
      return true;
    default:
      return false;
  }
}

}  // namespace PacksView
