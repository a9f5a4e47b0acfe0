/*
 * Answers questions from the answers queue, counts cancel polls against a threshold and hands out
 * file choices from the choices queue, recording each message for the test to check afterwards.
 */
#include "support/scripted_user_io.h"

#include <gtest/gtest.h>

QStringList TScriptedUserIo::Texts(const QString& kind) const {
  QStringList r;
  for (const auto& m : messages)
    if (kind.isEmpty() || m.kind == kind) r << m.text;
  return r;
}

bool TScriptedUserIo::Ask(const QString& text, const QString&) {
  messages.push_back({"ask", text});
  if (answers.empty()) {
    ADD_FAILURE() << "unexpected question: " << text.toStdString();
    return false;
  }
  const bool a = answers.front();
  answers.pop_front();
  return a;
}

bool TScriptedUserIo::CancelRequested() {
  ++polls_;
  if (onPoll) onPoll(polls_);
  // With cancelAfterPolls 2, polls 1 and 2 return false and poll 3 onward returns true; a negative
  // threshold never cancels.
  return cancelAfterPolls >= 0 && polls_ > cancelAfterPolls;
}

QString TScriptedUserIo::NextChoice() {
  if (choices.empty()) return {};
  QString c = choices.front();
  choices.pop_front();
  return c;
}
