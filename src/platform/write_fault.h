#pragma once
// TWriteFault: a full disk on demand, for tests and fuzz targets. Every
// file write of the program passes through it (the table engine's file
// handle, and file writers through Write below). Off, it costs one test of
// a flag per write.
//
// FailAfter(n): n more bytes of new space can be taken. The write that
// would take more writes what still fits and fails with ENOSPC, as a full
// disk does. Bytes written inside a file's present length take no new
// space: they are always written (on a real disk too). The disk stays
// full until Off(). Count() counts without ever failing, to learn how
// much space an operation takes (the length of a sweep).
#include <QByteArray>
#include <QtGlobal>
#include <vector>

class QIODevice;

class TWriteFault {
public:
  static void FailAfter(qint64 bytes);
  static void Count();
  static void Off();
  static bool On() { return on_; }
  // Bytes of new space taken since FailAfter/Count.
  static qint64 Written();
  // True once a write has failed: the disk is full.
  static bool Full();
  // Under Count(): the new space of every write that took some, in order
  // (where a sweep puts its failures).
  static const std::vector<qint64>& CountedWrites();

  // For the file layer: how many of `size` bytes at `offset` of a file
  // now `fileSize` long may be written; fewer than size means the rest
  // fails with ENOSPC. Call only while On().
  static qint64 Allow(qint64 offset, qint64 size, qint64 fileSize);

  // Writes to an open device as QIODevice::write does, through the fault
  // (a short write sets errno to ENOSPC). Returns the bytes written, -1
  // when nothing could be.
  static qint64 Write(QIODevice& f, const char* data, qint64 size);
  static qint64 Write(QIODevice& f, const QByteArray& data) { return Write(f, data.constData(), data.size()); }

private:
  static inline bool on_ = false;
};

// FailAfter for one scope; Off when it ends.
class TWriteFaultScope {
public:
  explicit TWriteFaultScope(qint64 bytes) { TWriteFault::FailAfter(bytes); }
  ~TWriteFaultScope() { TWriteFault::Off(); }
  TWriteFaultScope(const TWriteFaultScope&) = delete;
  TWriteFaultScope& operator=(const TWriteFaultScope&) = delete;
};
