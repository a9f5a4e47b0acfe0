#include "documents/export_order.h"

#include <algorithm>

void TExportOrder::Clear() {
  entries_.clear();
  pos_ = 0;
}

void TExportOrder::Add(QByteArray key, quint32 recNo, qint64 person, qint64 kept) {
  entries_.push_back({std::move(key), recNo, person, kept});
}

void TExportOrder::Sort() {
  // Bytes compare unsigned, as the index keys do (cp866 letters above 0x7F).
  std::stable_sort(entries_.begin(), entries_.end(), [](const TEntry& a, const TEntry& b) {
    return std::lexicographical_compare(
        a.key.begin(), a.key.end(), b.key.begin(), b.key.end(),
        [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
  });
  pos_ = 0;
}

const TExportOrder::TEntry& TExportOrder::At(int i) const {
  static const TEntry kNone;
  return i >= 0 && i < Count() ? entries_[size_t(i)] : kNone;
}
