/*
 * Compresses and decompresses the chunked UCL stream, writing each chunk behind its length. Ready
 * initialises the library once, and both directions give nullopt without it.
 */
#include "platform/compress/ucl_blocks.h"

#include <ucl/ucl.h>

#include <vector>

namespace {

bool Ready() {
  // The function-local static runs ucl_init once per process, and a failed init stays failed for
  // every later call.
  static const bool ok = ucl_init() == UCL_E_OK;
  return ok;
}

void PutLength(QByteArray& out, quint32 n) {
  for (int i = 0; i < 4; ++i) out.append(char((n >> (8 * i)) & 0xFF));
}

quint32 GetLength(const QByteArray& in, qsizetype at) {
  quint32 n = 0;
  // Each byte is cast to quint8 first so that a char above 127 does not sign-extend. The bytes 2C
  // 01 00 00 read as 300.
  for (int i = 0; i < 4; ++i) n |= quint32(quint8(in[at + i])) << (8 * i);
  return n;
}

}  // namespace

namespace TUclBlocks {

std::optional<QByteArray> Compress(const QByteArray& data) {
  if (!Ready()) return std::nullopt;
  QByteArray out;
  // Incompressible input grows by at most 1/8 plus a little.
  std::vector<unsigned char> buf(kChunkSize + kChunkSize / 8 + 256);
  for (qsizetype at = 0; at < data.size(); at += kChunkSize) {
    // The last chunk is whatever remains: 300000 bytes give chunks of 131072, 131072 and 37856.
    const ucl_uint len = ucl_uint(std::min<qsizetype>(kChunkSize, data.size() - at));
    ucl_uint outLen = ucl_uint(buf.size());
    const int r = ucl_nrv2b_99_compress(reinterpret_cast<const ucl_bytep>(data.constData() + at), len, buf.data(),
                                        &outLen, nullptr, 1, nullptr, nullptr);
    if (r != UCL_E_OK) return std::nullopt;
    PutLength(out, quint32(outLen));
    out.append(reinterpret_cast<const char*>(buf.data()), qsizetype(outLen));
  }
  return out;
}

std::optional<QByteArray> Decompress(const QByteArray& stream) {
  if (!Ready()) return std::nullopt;
  QByteArray out;
  std::vector<unsigned char> buf(kChunkSize);
  qsizetype at = 0;
  while (at < stream.size()) {
    if (stream.size() - at < 4) return std::nullopt;
    const quint32 len = GetLength(stream, at);
    at += 4;
    if (len == 0 || qsizetype(len) > stream.size() - at) return std::nullopt;
    // The output capacity is one chunk, so the safe decoder fails on a chunk that would expand
    // past kChunkSize instead of writing beyond buf.
    ucl_uint outLen = ucl_uint(buf.size());
    const int r = ucl_nrv2b_decompress_safe_8(reinterpret_cast<const ucl_bytep>(stream.constData() + at), len,
                                              buf.data(), &outLen, nullptr);
    if (r != UCL_E_OK) return std::nullopt;
    out.append(reinterpret_cast<const char*>(buf.data()), qsizetype(outLen));
    at += len;
  }
  return out;
}

}  // namespace TUclBlocks
