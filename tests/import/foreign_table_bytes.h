#pragma once
// A foreign DBF table written byte by byte from the published dBASE
// layout, as other programs write it (not through our engine).
#include <QByteArray>
#include <QList>
#include <QStringList>

#include "platform/text.h"

namespace {

struct TRawField {
  const char* name;
  char type;
  int width;
  int decimals = 0;
};

// A foreign table written byte by byte from the published dBASE layout.
inline QByteArray ForeignTable(quint8 version, quint8 language, const QList<TRawField>& fields,
                        const QList<QStringList>& rows, Text::TCodePage cp, bool deletedFirst = false) {
  int recordSize = 1;
  for (const auto& f : fields) recordSize += f.width;
  const bool fox = version == 0x30;
  const int headerSize = 32 + 32 * int(fields.size()) + 1 + (fox ? 263 : 0);
  QByteArray h(32, '\0');
  h[0] = char(version);
  h[1] = char(124);
  h[2] = 5;
  h[3] = 17;
  const quint32 n = quint32(rows.size());
  for (int i = 0; i < 4; ++i) h[4 + i] = char((n >> (8 * i)) & 0xFF);
  h[8] = char(headerSize & 0xFF);
  h[9] = char(headerSize >> 8);
  h[10] = char(recordSize & 0xFF);
  h[11] = char(recordSize >> 8);
  h[29] = char(language);
  int offset = 1;
  for (const auto& f : fields) {
    QByteArray d(32, '\0');
    const QByteArray name(f.name);
    for (int i = 0; i < name.size(); ++i) d[i] = name[i];
    d[11] = f.type;
    for (int i = 0; i < 4; ++i) d[12 + i] = fox ? char((offset >> (8 * i)) & 0xFF) : '\0';
    d[16] = char(f.width);
    d[17] = char(f.decimals);
    h += d;
    offset += f.width;
  }
  h += '\r';
  if (fox) h += QByteArray(263, '\0');
  for (int r = 0; r < rows.size(); ++r) {
    h += (deletedFirst && r == 0) ? '*' : ' ';
    for (int i = 0; i < fields.size(); ++i) {
      QByteArray v = Text::Encode(rows[r].value(i), cp);
      if (fields[i].type == 'N') h += v.rightJustified(fields[i].width, ' ', true);
      else h += v.leftJustified(fields[i].width, ' ', true);
    }
  }
  h += '\x1A';
  return h;
}

}  // namespace
