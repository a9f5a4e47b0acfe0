#pragma once
// The memo file beside a table. dBASE III .dbt files are read and
// written: 512-byte blocks, block 0 holds the number of the next free
// block, a memo is its bytes followed by 0x1A 0x1A. A changed memo always
// goes to fresh blocks at the end, so that a record never points at a
// half-written memo. dBASE IV .dbt and FoxPro .fpt files are only read.
#include <QByteArray>
#include <QString>

#include "platform/dbf/dbf_header.h"
#include "platform/dbf/file_handle.h"

namespace Dbf {

class TMemoFile {
public:
  static constexpr int kBlock = 512;
  // Largest memo that is read; anything claiming more is taken as damage.
  static constexpr qint64 kMaxMemo = 256LL * 1024 * 1024;

  // Writes an empty dBASE III memo file (fails when it exists).
  static void Create(const QString& path);
  // The memo file of a table: same base name, ".dbt" or ".fpt" by kind,
  // found without regard to case.
  static QString PathFor(const QString& dbfPath, TMemoKind kind);

  bool Open(const QString& path, TMemoKind kind, bool writable);
  void Close() { file_.Close(); }
  bool IsOpen() const { return file_.IsOpen(); }
  TMemoKind Kind() const { return kind_; }
  const QString& Path() const { return file_.Path(); }
  TFileHandle& File() { return file_; }
  int BlockSize() const { return blockSize_; }

  // The content of the memo starting at a block; empty for block 0, a
  // block past the end of the file, or a damaged block.
  QByteArray Read(quint32 block) const;
  // Writes a memo to fresh blocks and returns the first block number.
  // The caller serialises writers. Throws TKvError for formats that are
  // only read.
  quint32 Write(const QByteArray& content);

private:
  TFileHandle file_;
  TMemoKind kind_ = TMemoKind::None;
  int blockSize_ = kBlock;
};

// The block number kept in a memo field: ten ASCII digits (blanks allowed),
// or four binary bytes in Visual FoxPro tables. 0 when empty or unreadable.
quint32 ParseMemoPointer(const char* field, int width);
QByteArray FormatMemoPointer(quint32 block, int width);

}  // namespace Dbf
