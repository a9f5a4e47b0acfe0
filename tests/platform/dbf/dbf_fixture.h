#pragma once
// Helpers for the table engine's tests: a scratch folder, small tables
// built in code, and dBASE files written byte by byte from the published
// layout (as another program would write them).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/dbf/dbf_table.h"
#include "platform/error.h"
#include "platform/text.h"

namespace DbfTest {

class TScratch {
public:
  TScratch() { EXPECT_TRUE(dir_.isValid()); }
  QString Path(const QString& name) const { return dir_.filePath(name); }
  QString Root() const { return dir_.path(); }

private:
  QTemporaryDir dir_;
};

inline QByteArray ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

inline void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

inline quint32 Le32(const QByteArray& b, int at) {
  return quint32(quint8(b[at])) | (quint32(quint8(b[at + 1])) << 8) | (quint32(quint8(b[at + 2])) << 16) |
         (quint32(quint8(b[at + 3])) << 24);
}
inline quint16 Le16(const QByteArray& b, int at) { return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8)); }

// A field descriptor of the dBASE III layout.
struct TRawField {
  const char* name;
  char type;
  int width;
  int decimals = 0;
};

// Writes a dBASE file the way the format description says: 32-byte
// prefix, 32 bytes per field, 0x0D, then records of a deleted mark and
// the fields' text.
inline QByteArray RawDbf(quint8 version, quint8 language, const QList<TRawField>& fields,
                         const QList<QByteArray>& records, bool eofMarker = true) {
  int recLen = 1;
  for (const TRawField& f : fields) recLen += f.width;
  const int hdrLen = 32 + 32 * int(fields.size()) + 1;
  QByteArray b(hdrLen, '\0');
  b[0] = char(version);
  b[1] = char(124);  // 2024
  b[2] = char(5);
  b[3] = char(17);
  const quint32 n = quint32(records.size());
  for (int i = 0; i < 4; ++i) b[4 + i] = char((n >> (8 * i)) & 0xFF);
  b[8] = char(hdrLen & 0xFF);
  b[9] = char(hdrLen >> 8);
  b[10] = char(recLen & 0xFF);
  b[11] = char(recLen >> 8);
  b[29] = char(language);
  int pos = 32;
  for (const TRawField& f : fields) {
    const QByteArray name(f.name);
    for (int i = 0; i < name.size() && i < 10; ++i) b[pos + i] = name[i];
    b[pos + 11] = f.type;
    b[pos + 16] = char(f.width);
    b[pos + 17] = char(f.decimals);
    pos += 32;
  }
  b[pos] = 0x0D;
  for (const QByteArray& r : records) {
    EXPECT_EQ(r.size(), recLen) << "record bytes do not match the fields";
    b += r;
  }
  if (eofMarker) b += char(0x1A);
  return b;
}

// A dBASE III memo file: header block, then each memo in its own blocks.
inline QByteArray RawDbt3(const QList<QByteArray>& memos, QList<int>* blocks) {
  QByteArray b(512, '\0');
  int next = 1;
  for (const QByteArray& m : memos) {
    blocks->append(next);
    QByteArray body = m + QByteArray("\x1A\x1A", 2);
    while (body.size() % 512) body += '\0';
    b += body;
    next += int(body.size() / 512);
  }
  for (int i = 0; i < 4; ++i) b[i] = char((next >> (8 * i)) & 0xFF);
  return b;
}

inline QByteArray Oem(const QString& s) { return Text::ToOem(s); }

// Text padded with blanks (or cut) to a width.
inline QByteArray Pad(const QByteArray& s, int width) {
  QByteArray b = s.left(width);
  b.append(width - b.size(), ' ');
  return b;
}
inline QByteArray RightAlign(const QByteArray& s, int width) {
  QByteArray b = s.right(width);
  return QByteArray(width - b.size(), ' ') + b;
}

// Collects a field of every record in the current view, in order.
inline QStringList Column(Dbf::TDbfTable& t, const QString& field) {
  QStringList out;
  for (t.First(); !t.Eof(); t.Next()) out << t.GetString(field);
  return out;
}

inline QList<quint32> RecNos(Dbf::TDbfTable& t) {
  QList<quint32> out;
  for (t.First(); !t.Eof(); t.Next()) out << t.RecNo();
  return out;
}

// A table of persons (key, surname, a memo) with tags on the key and the
// surname, for the tests of several cursors and processes.
inline QString MakePeople(const TScratch& dir) {
  const QString path = dir.Path("P.dbf");
  Dbf::TDbfTable::Create(path, {Dbf::TFieldDef::N("UNIQNUM", 10), Dbf::TFieldDef::C("FAM", 20), Dbf::TFieldDef::M("NOTE")});
  Dbf::TDbfTable t;
  t.Open(path);
  t.CreateTags({Dbf::MakeTag("FAM", "FAM"), Dbf::MakeTag("UNIQNUM", "UNIQNUM")});
  return path;
}

// Posts a row of the MakePeople table.
inline void AddNoted(Dbf::TDbfTable& t, int uniq, const QString& fam, const QString& note) {
  t.Append();
  t.SetNumber("UNIQNUM", uniq);
  t.SetString("FAM", fam);
  t.SetMemo("NOTE", note);
  t.Post();
}

}  // namespace DbfTest
