#pragma once
// The project's own exception: an operation abandoned as a whole. It is
// caught where the operation started and its text reaches the user
// through TUserIo.
#include <QString>
#include <stdexcept>

class TKvError : public std::runtime_error {
public:
  explicit TKvError(const QString& text)
      : std::runtime_error(text.toStdString()), text_(text) {}
  const QString& Text() const { return text_; }

private:
  QString text_;
};

// A command line that cannot be understood (exit code 2 in kvaris-cli).
class TUsageError : public TKvError {
public:
  using TKvError::TKvError;
};
