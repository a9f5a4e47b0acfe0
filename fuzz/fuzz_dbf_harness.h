#pragma once
// One fuzz input run through the table engine: the bytes become a table,
// its memo file and its index file in a scratch folder, and the table is
// opened, walked, read field by field, sorted and searched. Anything but
// a clean TKvError is a fault. Shared by the fuzz target and the
// regression test that replays the kept inputs.
//
// Input layout: u8 flags, u16 LE table length, u16 LE memo length, the
// table, the memo file, and the rest is the index file. Flags: 1 open
// for writing, 2 open exclusive, 4 memo file is .fpt, 8 give the index
// file valid checksums (so that its contents are reached), 16 post an edit.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>

#include "platform/dbf/dbf_table.h"
#include "platform/error.h"

namespace DbfFuzz {

inline quint32 Crc32(const char* data, qsizetype n) {
  static quint32 table[256];
  static bool ready = false;
  if (!ready) {
    for (quint32 i = 0; i < 256; ++i) {
      quint32 c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    ready = true;
  }
  quint32 c = 0xFFFFFFFFu;
  for (qsizetype i = 0; i < n; ++i) c = table[(c ^ quint8(data[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

inline void Put32(QByteArray& b, int at, quint32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}
inline quint32 Get32(const QByteArray& b, int at) {
  quint32 v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | quint8(b[at + i]);
  return v;
}

// Makes an index file look intact: signature, format, snapshot bounds and
// both checksums.
inline void SealIndex(QByteArray& ix) {
  if (ix.size() < 64) ix.append(64 - ix.size(), '\0');
  std::memcpy(ix.data(), "KvarisIx", 8);
  Put32(ix, 8, 1);
  const quint32 off = 64;
  quint32 len = Get32(ix, 44);
  if (len > quint32(ix.size() - 64)) len = quint32(ix.size() - 64);
  Put32(ix, 40, off);
  Put32(ix, 44, len);
  quint32 jb = Get32(ix, 20);
  if (jb > quint32(ix.size()) - off - len) jb = quint32(ix.size()) - off - len;
  Put32(ix, 20, jb);
  Put32(ix, 48, Crc32(ix.constData() + off, len));
  Put32(ix, 60, Crc32(ix.constData(), 60));
}

inline void WriteFile(const QString& path, const QByteArray& b) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(b);
}

inline void Walk(Dbf::TDbfTable& t) {
  int steps = 0;
  for (t.First(); !t.Eof() && steps < 2000; t.Next(), ++steps) {
    for (int i = 0; i < t.FieldCount(); ++i) {
      (void)t.GetString(i);
      (void)t.GetRaw(i);
      (void)t.GetFieldValue(i);
      (void)t.GetNumber(i);
      (void)t.GetDate(i);
      (void)t.IsEmpty(i);
      (void)t.FieldValue(i);
    }
    (void)t.IsDeleted();
  }
  for (t.Last(); !t.Bof() && steps < 4000; t.Prior(), ++steps) (void)t.RecNo();
}

inline void RunOne(const QString& dir, const uint8_t* data, size_t size) {
  if (size < 5) return;
  const quint8 flags = data[0];
  const size_t dbfLen = size_t(data[1] | (data[2] << 8));
  const size_t memoLen = size_t(data[3] | (data[4] << 8));
  size_t at = 5;
  const size_t take1 = qMin(dbfLen, size - at);
  const QByteArray dbf(reinterpret_cast<const char*>(data + at), qsizetype(take1));
  at += take1;
  const size_t take2 = qMin(memoLen, size - at);
  const QByteArray memo(reinterpret_cast<const char*>(data + at), qsizetype(take2));
  at += take2;
  QByteArray index(reinterpret_cast<const char*>(data + at), qsizetype(size - at));
  if ((flags & 8) && !index.isEmpty()) SealIndex(index);

  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  WriteFile(dir + "/T.dbf", dbf);
  WriteFile(dir + ((flags & 4) ? "/T.fpt" : "/T.dbt"), memo);
  if (!index.isEmpty()) WriteFile(dir + "/T.nsx", index);

  try {
    Dbf::TDbfTable t;
    t.Open(dir + "/T.dbf", (flags & 2) ? Dbf::TOpenMode::Exclusive : Dbf::TOpenMode::Shared, !(flags & 1));
    t.SetShowDeleted(true);
    Walk(t);
    for (const QString& tag : t.TagNames()) {
      t.SetTag(tag);
      Walk(t);
      try {
        (void)t.Seek(QStringLiteral("A"), true);
        (void)t.Seek(1, false);
      } catch (const TKvError&) {
      }
    }
    if ((flags & 16) && !t.IsReadOnly() && t.FieldCount() > 0) {
      t.First();
      if (!t.Eof()) {
        t.Edit();
        t.SetRaw(0, QByteArray("Z"));
        t.Post();
      }
    }
  } catch (const TKvError&) {
    // A clear refusal is a correct answer to a bad file.
  }
}

}  // namespace DbfFuzz
