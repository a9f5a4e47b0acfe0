#pragma once
// Lets GoogleTest show Qt values as readable text in failure messages.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QByteArray& b, std::ostream* os) {
  *os << "0x" << b.toHex().toStdString();
}

inline void PrintTo(const QDate& d, std::ostream* os) {
  *os << (d.isValid() ? d.toString(Qt::ISODate).toStdString()
                      : std::string(d.isNull() ? "(null date)" : "(invalid date)"));
}
