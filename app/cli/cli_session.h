#pragma once
// The data module of one subcommand: opened as the program opens it, on the
// organisation --org names (the current one otherwise). A subcommand may
// work in another mode and year; the ones the user had are put back before
// the settings are written at the end.
#include "cli/cmd_db_box.h"

// A whole number given to an option; a usage error otherwise.
int CliNumber(const QString& text, const QString& option);

class TCliSession {
public:
  // Takes --org from the arguments.
  explicit TCliSession(TCliContext& ctx) : TCliSession(ctx, ctx.TakeOption("--org")) {}
  // On the organisation named by its folder or registration number.
  TCliSession(TCliContext& ctx, const QString& org);
  ~TCliSession();
  TCliSession(const TCliSession&) = delete;
  TCliSession& operator=(const TCliSession&) = delete;

  // Works in this mode and year until the end of the command.
  void Use(int mode, int year);
  int SavedMode() const { return savedMode_; }
  int SavedYear() const { return savedYear_; }

  // The year of a mode: the one given (checked against the mode's years)
  // or the user's year brought into the mode's range.
  int YearOf(int mode, const QString& yearText) const;

  TDataBox box;

private:
  int savedMode_ = 0;
  int savedYear_ = 0;
};
