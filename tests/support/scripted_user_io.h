#pragma once
// A TUserIo for tests: records every message with its kind and answers
// questions from a queue. An unexpected question fails the test.
#include <QStringList>
#include <deque>
#include <functional>

#include "platform/user_io.h"

class TScriptedUserIo : public TUserIo {
public:
  struct TMessage {
    QString kind;  // "error", "warning", "info", "ask", "status"
    QString text;
  };

  std::vector<TMessage> messages;
  std::deque<bool> answers;       // for Ask
  std::deque<QString> choices;    // for the file and folder choosers
  int lastProgress = -1;
  int beeps = 0;
  int cancelAfterPolls = -1;      // CancelRequested turns true after this many polls
  std::function<void(int poll)> onPoll;  // called at each poll, counted from 1

  QStringList Texts(const QString& kind = QString()) const;

  void Error(const QString& text) override { messages.push_back({"error", text}); }
  void Warning(const QString& text) override { messages.push_back({"warning", text}); }
  void Info(const QString& text) override { messages.push_back({"info", text}); }
  bool Ask(const QString& text, const QString& caption) override;
  void Progress(int percent) override { lastProgress = percent; }
  void Status(const QString& text) override { messages.push_back({"status", text}); }
  bool CancelRequested() override;
  void Beep() override { ++beeps; }
  QString ChooseOpenFile(const QString&, const QString&, const QString&) override { return NextChoice(); }
  QString ChooseSaveFile(const QString&, const QString&, const QString&) override { return NextChoice(); }
  QString ChooseFolder(const QString&, const QString&) override { return NextChoice(); }

private:
  QString NextChoice();
  int polls_ = 0;
};
