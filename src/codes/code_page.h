#pragma once
// The code-page helpers under the names the domain uses; the conversion
// itself lives in platform/text.
#include <QByteArray>

namespace Codes {

// cp866 -> cp1251 and back, byte for byte (length preserved).
QByteArray DosToWin(const QByteArray& dos);
QByteArray WinToDos(const QByteArray& win);

// Is a buffer of Cyrillic text DOS (cp866) rather than Windows (cp1251)?
bool IsDosText(const QByteArray& bytes);

}  // namespace Codes
