#include "codes/code_page.h"

#include <gtest/gtest.h>

#include "platform/text.h"
#include "support/qt_printers.h"

using namespace Codes;

namespace {

TEST(CodePage, WrapsTheOneConverter) {
  const QString word = QString::fromUtf8("Ёлка ПЕНСИЯ мир 123");
  const QByteArray dos = Text::ToOem(word), win = Text::ToAnsi(word);
  EXPECT_EQ(DosToWin(dos), win);
  EXPECT_EQ(WinToDos(win), dos);
  EXPECT_EQ(DosToWin(dos).size(), dos.size());
}

TEST(CodePage, DosTextDetection) {
  const QString text = QString::fromUtf8("Иванов Иван Петрович, г. Москва");
  EXPECT_TRUE(IsDosText(Text::ToOem(text)));
  EXPECT_FALSE(IsDosText(Text::ToAnsi(text)));
  EXPECT_FALSE(IsDosText(QByteArray("plain ascii")));
  // Box drawing in a DOS table: one frame character dominates.
  EXPECT_TRUE(IsDosText(QByteArray(20, char(0xB3)) + QByteArray(3, char(0xE0))));
  // The same range with no dominating byte reads as Windows text.
  QByteArray mixed;
  for (int b = 0xB0; b <= 0xBF; ++b) mixed += char(b);
  EXPECT_FALSE(IsDosText(mixed));
}

}  // namespace
