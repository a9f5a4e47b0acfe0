#pragma once

// Reads an XML pack of any bytes to its end, asking for every record kind
// the reader offers. The fuzz target and the test of its kept inputs share
// it so that the test replays exactly what the target does.

#include <QByteArray>
#include <QString>

#include "exchange/xml/format_xml.h"

struct TXmlReadThrough {
  bool opened = false;
  int documents = 0;
  int records = 0;
  QString error;
};

inline TXmlReadThrough ReadXmlThrough(const QByteArray& bytes, int maxDocuments) {
  TFormatXML reader;
  reader.SetQuiet(true);
  TXmlReadThrough r;
  if (!reader.OpenBytes(bytes, QStringLiteral("fuzz.xml"))) {
    r.error = reader.LastError();
    return r;
  }
  r.opened = true;
  TRecord record;
  for (int t = RecType::ZGLV; t <= RecType::PACHK; ++t) r.records += reader.GetRecord(t, record);
  while (r.documents < maxDocuments && reader.NextDocument()) {
    ++r.documents;
    // Every type in turn, each to its last record; a ЛГОТ after its СТАЖ.
    for (int t = RecType::ANKT; t < RecType::Count; ++t)
      for (int guard = 0; guard < 100000 && reader.GetRecord(t, record); ++guard) {
        ++r.records;
        if (t == RecType::STAZH)
          while (reader.GetRecord(RecType::LGOT, record)) ++r.records;
      }
  }
  r.error = reader.LastError();
  return r;
}
