/*
 * Converts a pack's exchange file to and from the hexadecimal text kept in a pack row. It also
 * reads files in for storage, writes them back out atomically and vets file names read from rows.
 */
#include "packs/stored_pack_file.h"

#include <QFile>
#include <QSaveFile>

#include "platform/compress/ucl_blocks.h"
#include "platform/write_fault.h"
#include "platform/system_error.h"

namespace TStoredPackFile {

QByteArray Encode(const QByteArray& file) {
  const std::optional<QByteArray> packed = TUclBlocks::Compress(file);
  // When compression fails, the raw bytes are hex-encoded instead.
  return (packed ? *packed : file).toHex().toUpper();
}

std::optional<QByteArray> Decode(const QByteArray& fieldText) {
  if (fieldText.size() % 2 != 0) return std::nullopt;
  // Lower-case digits are accepted too, though Encode writes upper case.
  for (char c : fieldText) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    if (!hex) return std::nullopt;
  }
  const QByteArray stream = QByteArray::fromHex(fieldText);
  const std::optional<QByteArray> plain = TUclBlocks::Decompress(stream);
  // A stream that fails to decompress was stored raw, so it is returned as it is.
  return plain ? *plain : stream;
}

std::optional<QByteArray> EncodeFile(const QString& path) {
  QFile f(path);
  if (!f.exists() || !f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray data = f.readAll();
  // A read error part-way also gives nullopt rather than a truncated encoding.
  if (f.error() != QFileDevice::NoError) return std::nullopt;
  return Encode(data);
}

bool ExtractFile(const QByteArray& fieldText, const QString& target, QString* error) {
  auto fail = [error](const QString& text) {
    if (error) *error = text;
    return false;
  };
  const std::optional<QByteArray> data = Decode(fieldText);
  if (!data) return fail(QStringLiteral("Сохраненный файл пачки поврежден."));
  // Written beside the target and renamed into place only when complete.
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) return fail(SysError::OfDevice(out));
  if (TWriteFault::Write(out, *data) != data->size()) {
    // The device error is captured before cancelWriting, and cancelling keeps the temporary file
    // from replacing the target.
    const QString why = SysError::OfDevice(out);
    out.cancelWriting();
    return fail(why);
  }
  if (!out.commit()) return fail(SysError::OfDevice(out));
  return true;
}

bool IsBareFileName(const QString& name) {
  if (name.trimmed().isEmpty() || name == "." || name == "..") return false;
  for (QChar c : name) {
    if (c == '/' || c == '\\' || c == ':' || c.unicode() < 0x20) return false;
  }
  // Any ".." inside the name is refused, so "a..txt" fails as well.
  return !name.contains(QStringLiteral(".."));
}

}  // namespace TStoredPackFile
