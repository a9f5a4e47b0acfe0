#pragma once
// The update of questionnaire data from exchange (ADV-2) and duplicate
// (ADV-3) applications of a year: the persons whose application holds
// new values are gathered side by side with their current values, and
// the ticked ones take the new values over.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class TDataBox;

namespace Person {

struct TActualRow {
  bool selected = true;
  qint64 uniqNum = 0;
  QMap<QString, QString> current;      // O_ + field: the person's values
  QMap<QString, QString> application;  // C_ + field: the application's values
  QStringList changed;                 // fields whose new value differs
};

class TActualization {
public:
  static QString KindText(int mode);  // "Заявления об обмене (АДВ-2)" …
  // The fields an application may change (FAM … PHONE).
  static QStringList Fields();

  explicit TActualization(TDataBox& box) : box_(box) {}

  // mode 2 (Change.DBF) or 3 (Dupl.DBF). Status "Сбор сведений".
  QList<TActualRow> Gather(int mode, int year);
  // Writes the ticked rows; false with a message when there is nothing to
  // do or a write failed. The completeness marks of each written person
  // are recomputed.
  bool Accept(const QList<TActualRow>& rows);
  int Written() const { return written_; }

private:
  TDataBox& box_;
  int written_ = 0;
};

}  // namespace Person
