#pragma once
// The block stream of stored exchange files: the input is cut into chunks
// of 131072 bytes, each compressed on its own with UCL (NRV2B, level 1)
// and written as a 32-bit little-endian length followed by the compressed
// bytes. An empty input gives an empty stream.
#include <QByteArray>
#include <optional>

namespace TUclBlocks {

inline constexpr int kChunkSize = 131072;

// nullopt when the library cannot compress (not initialised, out of
// memory); the caller then keeps the bytes as they are.
std::optional<QByteArray> Compress(const QByteArray& data);

// nullopt when the stream is not a well-formed block stream: a length
// running past the end, a chunk that does not decompress, or a chunk
// larger than kChunkSize.
std::optional<QByteArray> Decompress(const QByteArray& stream);

}  // namespace TUclBlocks
