/*
 * Each domain-named code-page call passes its bytes unchanged to the matching platform/text
 * function.
 */
#include "codes/code_page.h"

#include "platform/text.h"

namespace Codes {

QByteArray DosToWin(const QByteArray& dos) { return Text::OemToAnsi(dos); }
QByteArray WinToDos(const QByteArray& win) { return Text::AnsiToOem(win); }
bool IsDosText(const QByteArray& bytes) { return Text::LooksLikeDosText(bytes); }

}  // namespace Codes
