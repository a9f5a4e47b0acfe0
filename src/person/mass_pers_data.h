#pragma once
// The mass correction of individual data: chosen fields (department and
// the parts of the address for information) written to every person the
// person list shows, with each person's completeness mark kept in step.
#include <QMap>
#include <QString>
#include <QStringList>

class TDataBox;

namespace Person {

class TMassPersData {
public:
  // The fields offered, in the window's order.
  static QStringList Fields();
  // Ticking a region, district, city, settlement or street ticks its
  // abbreviation with it: the fields ticked by ticking `field`.
  static QStringList TickedWith(const QString& field);

  explicit TMassPersData(TDataBox& box) : box_(box) {}
  // values: field -> text for every ticked field. Asks first; false when
  // refused, declined or failed (the message shown). The number of
  // persons written is in Written().
  bool Run(const QMap<QString, QString>& values);
  int Written() const { return written_; }

private:
  TDataBox& box_;
  int written_ = 0;
};

}  // namespace Person
