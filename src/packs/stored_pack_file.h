#pragma once
// The exchange file kept in a pack row: compressed in blocks, then written
// as upper-case hexadecimal text. A file the compressor cannot handle is
// kept as it is (still in hexadecimal).
#include <QByteArray>
#include <QString>
#include <optional>

namespace TStoredPackFile {

// The field text for the bytes of a file.
QByteArray Encode(const QByteArray& file);
// The file's bytes from the field text; nullopt when the text is not
// hexadecimal (odd length or another character). A stream that does not
// decompress is taken as the file itself, as it was stored raw.
std::optional<QByteArray> Decode(const QByteArray& fieldText);

// Reads the file at path and encodes it; nullopt when it cannot be read.
std::optional<QByteArray> EncodeFile(const QString& path);
// Writes the decoded field to target anew. False when the text cannot be
// decoded or the file cannot be written whole; the target is then left as
// it was before (never a partial file).
bool ExtractFile(const QByteArray& fieldText, const QString& target, QString* error = nullptr);

// A FileName read from a pack row is a bare file name: not empty, no folder
// part ("/", "\\", a drive's ":"), not "." or "..", no control character.
bool IsBareFileName(const QString& name);

}  // namespace TStoredPackFile
