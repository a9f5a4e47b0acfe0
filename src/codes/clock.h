#pragma once
// The date the program takes as "today". Work-mode year ranges depend on it,
// so it can be pinned: tests fix it, everything else reads the system clock.
#include <QDate>

class TClock {
public:
  // The pinned date when one is set, else the system's current date.
  static QDate Today();
  // Pins "today"; a null date returns to the system clock.
  static void Pin(const QDate& date);
  static void Unpin() { Pin(QDate()); }
};

// Pins "today" for its own lifetime and restores the previous state after.
class TClockPin {
public:
  explicit TClockPin(const QDate& date);
  ~TClockPin();
  TClockPin(const TClockPin&) = delete;
  TClockPin& operator=(const TClockPin&) = delete;

private:
  QDate previous_;
};
