// Pack files come from other programs and from the fund: any bytes must be
// read to an end, with an error code where they make no sense, never a
// crash or a hang. The first byte chooses the reader's options, the rest is
// the file.
#include <QBuffer>
#include <QByteArray>
#include <cstdint>

#include "exchange/text/pack_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t options = data[0];
  QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);

  TPackFile pack;
  pack.SetOemConversion(options & 1);
  pack.SetAcceptUnterminatedLastLine(options & 2);
  pack.SetCounting(options & 4);
  pack.SetTrimOnRead(options & 8);
  if (!pack.OpenRead(&buffer)) {
    (void)TTextRecordFile::ErrorText(pack.ErrorCode());
    return 0;
  }
  TRecord record;
  for (int t = RecType::ZGLV; t <= RecType::TIPD; ++t) (void)pack.GetRecord(t, record);
  int documents = 0;
  while (pack.ReadDocument()) {
    ++documents;
    (void)pack.GetRecord(pack.CurrentDocumentType(), record);
    for (int t = RecType::NCHSL; t <= RecType::ZKNC; ++t) {
      const int n = pack.RecordCount(t);
      if (n > 0) (void)pack.GetRecord(t, record, n - 1);
    }
    (void)pack.Progress();
  }
  (void)documents;
  pack.Close();
  return 0;
}
