#pragma once
// TSelRec: the highlight marks of the person list, kept from one run to
// the next in Items.sel of the organisation folder. A text file in cp1251
// of comma-separated records, text fields in double quotes: a header
// record ("<KVARIS selected items file>", sort key, count), then one
// record per entry (order number, UNIQNUM, surname, first name,
// patronymic, insurance number).
#include <QString>
#include <vector>

class TSelRec {
public:
  struct TItem {
    qint32 order = 0;
    qint32 uniqNum = 0;
    QString fam;     // up to 40 characters
    QString name1;   // up to 40
    QString name2;   // up to 40
    QString pfNum;   // up to 14
  };
  // The order the list is kept in.
  enum TSortKey : int { kByOrder = 0, kByUniqNum = 1, kByName = 2, kByPfNum = 3 };

  const std::vector<TItem>& Items() const { return items_; }
  int SortKey() const { return sortKey_; }
  void SetSortKey(int key);
  void Clear() { items_.clear(); }
  bool Contains(qint32 uniqNum) const;
  // Adds an entry, or replaces the one with the same UNIQNUM.
  void Add(const TItem& item);
  // The same for many entries, sorting once: marking thousands of persons
  // one Add at a time would sort thousands of times.
  void AddMany(const std::vector<TItem>& items);
  bool Remove(qint32 uniqNum);
  // Adds the entry when absent, removes it when present; true when it is
  // now marked.
  bool Toggle(const TItem& item);

  // Replaces the whole list from the file. A missing file or one without
  // the header leaves the list empty.
  void Load(const QString& path);
  // Throws TKvError when the file cannot be written.
  void Save(const QString& path) const;

private:
  void Sort();
  std::vector<TItem> items_;
  int sortKey_ = kByOrder;
};
