#pragma once

// Reads a pack file of any bytes to its end, touching every record kind the
// reader offers. The fuzz target and the test of its kept inputs share it so
// that the test replays exactly what the target does.

#include <QBuffer>
#include <QByteArray>
#include <cstdint>

#include "exchange/text/pack_file.h"

struct TPackReadThrough {
  bool opened = false;
  int openError = 0;  // the reader's code when the file did not open
  int documents = 0;
  bool endReached = false;
  bool error = false;
};

// The low four bits of options choose the reader's switches. Reading stops
// after maxDocuments, so that a reader which never ends cannot hang the caller.
inline TPackReadThrough ReadPackThrough(QByteArray bytes, std::uint8_t options, int maxDocuments) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  TPackFile pack;
  pack.SetOemConversion(options & 1);
  pack.SetAcceptUnterminatedLastLine(options & 2);
  pack.SetCounting(options & 4);
  pack.SetTrimOnRead(options & 8);
  TPackReadThrough r;
  if (!pack.OpenRead(&buffer)) {
    r.openError = pack.ErrorCode();
    (void)TTextRecordFile::ErrorText(r.openError);
    return r;
  }
  r.opened = true;
  TRecord record;
  for (int t = RecType::ZGLV; t <= RecType::TIPD; ++t) (void)pack.GetRecord(t, record);
  while (r.documents < maxDocuments && pack.ReadDocument()) {
    ++r.documents;
    (void)pack.GetRecord(pack.CurrentDocumentType(), record);
    for (int t = RecType::NCHSL; t <= RecType::ZKNC; ++t) {
      const int n = pack.RecordCount(t);
      if (n > 0) (void)pack.GetRecord(t, record, n - 1);
    }
    (void)pack.Progress();
  }
  r.endReached = pack.EndReached();
  r.error = pack.Error();
  pack.Close();
  return r;
}
