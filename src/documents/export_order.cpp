#include "documents/export_order.h"

#include <algorithm>
#include <cstring>

void TExportOrder::Clear() {
  entries_.clear();
  pos_ = 0;
}

void TExportOrder::Add(QByteArray key, quint32 recNo, qint64 person, qint64 kept) {
  entries_.push_back({std::move(key), recNo, person, kept});
}

void TExportOrder::Sort() {
  // Bytes compare unsigned, as the index keys do (cp866 letters above 0x7F).
  // memcmp compares so; a key that is the start of another comes first.
  std::stable_sort(entries_.begin(), entries_.end(), [](const TEntry& a, const TEntry& b) {
    const size_t n = size_t(std::min(a.key.size(), b.key.size()));
    const int c = n ? std::memcmp(a.key.constData(), b.key.constData(), n) : 0;
    return c != 0 ? c < 0 : a.key.size() < b.key.size();
  });
  pos_ = 0;
}

const TExportOrder::TEntry& TExportOrder::At(int i) const {
  static const TEntry kNone;
  return i >= 0 && i < Count() ? entries_[size_t(i)] : kNone;
}
