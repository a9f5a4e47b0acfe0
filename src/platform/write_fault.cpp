#include "platform/write_fault.h"

#include <QFileDevice>
#include <algorithm>
#include <cerrno>
#include <limits>

namespace {
qint64 budget = 0;   // bytes that may still be written
qint64 written = 0;
bool full = false;
bool counting = false;
std::vector<qint64> counted;
}  // namespace

void TWriteFault::FailAfter(qint64 bytes) {
  budget = std::max<qint64>(0, bytes);
  written = 0;
  full = false;
  counting = false;
  on_ = true;
}

void TWriteFault::Count() {
  FailAfter(std::numeric_limits<qint64>::max());
  counting = true;
  counted.clear();
}

void TWriteFault::Off() {
  on_ = false;
  full = false;
  counting = false;
}

qint64 TWriteFault::Written() { return written; }

bool TWriteFault::Full() { return full; }

const std::vector<qint64>& TWriteFault::CountedWrites() { return counted; }

qint64 TWriteFault::Allow(qint64 offset, qint64 size, qint64 fileSize) {
  if (size <= 0) return size;
  // Only bytes past the end of the file take new space; bytes inside it
  // have theirs already and are written whatever the disk holds.
  const qint64 inside = std::clamp<qint64>(fileSize - offset, 0, size);
  const qint64 growth = size - inside;
  qint64 grown = growth;
  if (counting) {
    if (growth > 0) counted.push_back(growth);
  } else if (full) {
    grown = 0;
  } else {
    grown = std::min(growth, budget);
    budget -= grown;
    if (grown < growth) full = true;
  }
  written += grown;
  return inside + grown;
}

qint64 TWriteFault::Write(QIODevice& f, const char* data, qint64 size) {
  if (!on_) return f.write(data, size);
  auto* file = qobject_cast<QFileDevice*>(&f);
  if (file) file->flush();
  const qint64 pos = f.isSequential() || (f.openMode() & QIODevice::Append) ? f.size() : f.pos();
  const qint64 allowed = Allow(pos, size, f.size());
  const qint64 n = allowed > 0 ? f.write(data, allowed) : 0;
  if (n < size) {
    // Pushed to the disk now so that the caller sees what a full disk
    // leaves: the part that fitted.
    if (file) file->flush();
    errno = ENOSPC;
    return n > 0 ? n : -1;
  }
  return n;
}
