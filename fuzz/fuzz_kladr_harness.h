#pragma once
// One fuzz input run through the classifier reader: the bytes become
// Kladr.dbf, street.dbf, socrbase.dbf and doma.dbf in a scratch folder
// (index files are built by the reader), the folder is opened, and every
// look-up runs with a query taken from the input. Anything but a clean
// refusal or a clean TKvError is a fault. Shared by the fuzz target and
// the regression test that replays the kept inputs.
//
// Input layout: u16 LE lengths of Kladr.dbf, street.dbf, socrbase.dbf and
// doma.dbf (0: file absent), the four files, and the rest is the query
// text (UTF-8).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>

#include "address/kladr_reader.h"
#include "platform/error.h"

namespace KladrFuzz {

inline void RunOne(const QString& dir, const uint8_t* data, size_t size) {
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  if (size < 8) return;
  size_t at = 8;
  const char* names[4] = {"Kladr.dbf", "street.dbf", "socrbase.dbf", "doma.dbf"};
  for (int i = 0; i < 4; ++i) {
    const size_t len = size_t(data[2 * i]) | (size_t(data[2 * i + 1]) << 8);
    if (len == 0) continue;
    if (at + len > size) return;
    QFile f(dir + "/" + names[i]);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(reinterpret_cast<const char*>(data + at), qint64(len));
    at += len;
  }
  const QString query = QString::fromUtf8(reinterpret_cast<const char*>(data + at), qsizetype(size - at));
  try {
    TKLADR r;
    if (!r.Open(dir)) return;
    TKladrParts within;
    for (int l = 0; l < kKladrLevels; ++l) {
      const auto level = TKladrLevel(l);
      for (const auto& o : r.Find(level, query, within, 20)) {
        r.ParentChain(o.code);
        r.Houses(o.code);
        within = TKladrParts::Of(o);
      }
      r.FindExact(level, query, within);
      r.Abbreviations(level);
    }
    for (const auto& o : r.ByIndex(query.left(6), 20)) r.IndexList(TKladrParts::Of(o), true);
    r.ByCode(query);
    r.IndexList(TKladrParts::OfCode(query), false);
  } catch (const TKvError&) {
  }
}

}  // namespace KladrFuzz
