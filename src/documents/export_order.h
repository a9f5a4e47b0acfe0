#pragma once
// TExportOrder: the persons of a forming run in the order their documents
// are written. Each entry carries a fixed-length key, the group key of its
// kind followed by the sort key, in code page 866 as the table engine's
// character keys compare; equal keys keep the order they were added in.
// Built once per run and then walked from the start.
#include <QByteArray>
#include <QtGlobal>
#include <vector>

class TExportOrder {
public:
  struct TEntry {
    QByteArray key;
    quint32 recNo = 0;   // the person's row in PersInf.dbf
    qint64 person = 0;   // its UNIQNUM
    qint64 kept = -1;    // where the kind put aside what it read of the person; -1: nothing
  };

  void Clear();
  void Add(QByteArray key, quint32 recNo, qint64 person, qint64 kept = -1);
  // Puts the added entries in key order (stable). Call once after adding.
  void Sort();

  int Count() const { return int(entries_.size()); }
  bool IsEmpty() const { return entries_.empty(); }

  // Walking: First(), then Next() until Eof().
  void First() { pos_ = 0; }
  void Next() {
    if (pos_ < Count()) ++pos_;
  }
  bool Eof() const { return pos_ >= Count(); }
  int Position() const { return pos_; }
  void SetPosition(int pos) { pos_ = qBound(0, pos, Count()); }
  // The current entry; an empty one at the end.
  const TEntry& Current() const { return At(pos_); }
  const TEntry& At(int i) const;

private:
  std::vector<TEntry> entries_;
  int pos_ = 0;
};
