#pragma once
// TUserIo for the console: messages and progress on stderr. A question is
// answered by --yes/--no, or at a prompt when stdin is a terminal; with
// neither the question is refused, since guessing could lose data.
#include "platform/user_io.h"

class TConsoleUserIo : public TUserIo {
public:
  enum class TAnswer { Prompt, Yes, No };
  // interactive: whether a prompt may be shown (stdin is a terminal).
  explicit TConsoleUserIo(TAnswer answer, bool interactive);
  explicit TConsoleUserIo(TAnswer answer = TAnswer::Prompt);

  void Error(const QString& text) override;
  void Warning(const QString& text) override;
  void Info(const QString& text) override;
  bool Ask(const QString& text, const QString& caption) override;
  void Progress(int percent) override;
  void Status(const QString& text) override;
  bool CancelRequested() override { return false; }
  void Beep() override {}
  QString ChooseOpenFile(const QString& caption, const QString& dir, const QString& filter) override;
  QString ChooseSaveFile(const QString& caption, const QString& dir, const QString& filter) override;
  QString ChooseFolder(const QString& caption, const QString& dir) override;

private:
  QString Prompt(const QString& text);
  TAnswer answer_;
  bool interactive_;
  int lastPercent_ = -1;
};
