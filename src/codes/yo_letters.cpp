/*
 * Folds Ё/ё to Е/е and expands a text into the spellings that swap Е and Ё at the first such
 * letters, the typed text first.
 */
#include "codes/yo_letters.h"

namespace Codes {

namespace {

const QChar kE(0x0415), kYo(0x0401), kSmallE(0x0435), kSmallYo(0x0451);

bool IsE(QChar c) { return c == kE || c == kYo || c == kSmallE || c == kSmallYo; }

QChar Other(QChar c) {
  if (c == kE) return kYo;
  if (c == kYo) return kE;
  if (c == kSmallE) return kSmallYo;
  return kSmallE;
}

}  // namespace

QString FoldYo(const QString& text) {
  QString r = text;
  for (QChar& c : r) {
    if (c == kYo) c = kE;
    else if (c == kSmallYo) c = kSmallE;
  }
  return r;
}

QStringList YoSpellings(const QString& text, int maxLetters) {
  QStringList out{text};
  int letters = 0;
  for (int i = 0; i < text.size() && letters < maxLetters; ++i) {
    if (!IsE(text[i])) continue;
    ++letters;
    const qsizetype n = out.size();
    // Each letter doubles the list, because every spelling so far gets a copy with that letter
    // swapped. Two letters give 1 → 2 → 4 spellings.
    for (qsizetype k = 0; k < n; ++k) {
      QString s = out[k];
      s[i] = Other(s[i]);
      out << s;
    }
  }
  return out;
}

}  // namespace Codes
