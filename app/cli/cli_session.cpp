/*
 * Opens a subcommand's data module on the chosen organisation and remembers the user's work mode
 * and reporting year. The destructor restores them before Finish writes the settings and swallows
 * any error; YearOf picks a mode's year or checks a given one.
 */
#include "cli/cli_session.h"

#include "codes/work_modes.h"

// The text is trimmed first, so " 12 " gives 12. An empty or non-numeric text throws a usage error
// that names the option.
int CliNumber(const QString& text, const QString& option) {
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  if (!ok) throw TUsageError(QStringLiteral("Не число в параметре ") + option + ": " + text);
  return n;
}

TCliSession::TCliSession(TCliContext& ctx, const QString& org) : box(ctx.io) {
  OpenCliDataBox(box, ctx, org);
  savedMode_ = box.WorkMode();
  savedYear_ = box.ReportYear();
}

TCliSession::~TCliSession() {
  try {
    if (box.IsCreated()) {
      if (box.WorkMode() != savedMode_) box.SetWorkMode(savedMode_);
      if (box.ReportYear() != savedYear_) box.SetReportYear(savedYear_);
      box.Finish();
    }
  } catch (...) {
  }
}

void TCliSession::Use(int mode, int year) {
  box.SetWorkMode(mode);
  box.SetReportYear(year);
}

int TCliSession::YearOf(int mode, const QString& yearText) const {
  const int year = yearText.isEmpty() ? Codes::FitReportYear(mode, savedYear_) : CliNumber(yearText, "--year");
  if (year < Codes::FirstYear(mode) || year > Codes::LastYear(mode))
    throw TUsageError(QStringLiteral("Год %1 вне лет режима %2 (%3-%4)")
                          .arg(year)
                          .arg(mode)
                          .arg(Codes::FirstYear(mode))
                          .arg(Codes::LastYear(mode)));
  return year;
}
