/*
 * TConsoleUserIo answers a question from its preset Yes or No answer. With Prompt and false it
 * throws TKvError instead of guessing, and the error text names --yes and repeats the question.
 */
#include "cli/console_user_io.h"

#include <gtest/gtest.h>

#include "platform/error.h"

using TAnswer = TConsoleUserIo::TAnswer;

TEST(ConsoleUserIo, FlagsAnswerQuestions) {
  EXPECT_TRUE(TConsoleUserIo(TAnswer::Yes, false).Ask("Удалить?", ""));
  EXPECT_FALSE(TConsoleUserIo(TAnswer::No, false).Ask("Удалить?", ""));
}

TEST(ConsoleUserIo, RefusesToGuessWithoutTerminalOrFlag) {
  TConsoleUserIo io(TAnswer::Prompt, false);
  try {
    io.Ask("Удалить?", "Внимание");
    // Reached only if Ask returns, which counts as a guessed answer.
    FAIL() << "a question without an answer must not be guessed";
  } catch (const TKvError& e) {
    EXPECT_TRUE(e.Text().contains("--yes")) << e.Text().toStdString();
    EXPECT_TRUE(e.Text().contains(QString::fromUtf8("Удалить?")));
  }
  // Choosing a file fails the same way with no terminal or preset answer.
  EXPECT_THROW(io.ChooseOpenFile("Файл", "", ""), TKvError);
}
