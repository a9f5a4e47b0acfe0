/*
 * Keeps the list of marked persons as a vector with no two entries sharing a UNIQNUM, and re-sorts
 * it by the current sort key after every change. Add, AddMany and Toggle first remove any entry
 * with an incoming key, then shorten the text fields to their stored widths before inserting. Load
 * and Save move the list through a cp1251 text file, parsed by SplitRecord and written with Quote.
 * Load skips records it cannot read and keeps the first of any repeated UNIQNUM.
 */
#include "storage/sel_rec.h"

#include <QSet>

#include <QFile>
#include <QSaveFile>
#include <algorithm>

#include "platform/error.h"
#include "platform/text.h"

namespace {

// The first field of the first record must equal this exactly, after its quotes are taken off, or
// Load keeps nothing.
const QString kHeader = QStringLiteral("<KVARIS selected items file>");

// Splits one record: fields separated by commas, a field in double quotes
// may hold commas, and "" inside quotes stands for one quote.
QStringList SplitRecord(const QString& line) {
  QStringList out;
  QString cur;
  // quoted remembers that the current field had quotes anywhere, so its spaces are kept; inQuotes
  // is whether the scan is inside them now. Tracing ` "a, b" ,x` gives " a, b " and "x".
  bool quoted = false, inQuotes = false;
  for (int i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (inQuotes) {
      if (c == '"') {
        if (i + 1 < line.size() && line[i + 1] == '"') {
          cur += '"';
          ++i;
        } else {
          inQuotes = false;
        }
      } else {
        cur += c;
      }
    } else if (c == '"') {
      inQuotes = quoted = true;
    } else if (c == ',') {
      out << (quoted ? cur : cur.trimmed());
      cur.clear();
      quoted = false;
    } else {
      cur += c;
    }
  }
  // The last field is pushed after the loop, so an empty line still gives one empty field and "a,"
  // gives two.
  out << (quoted ? cur : cur.trimmed());
  return out;
}

QString Quote(const QString& s) {
  QString q = s;
  // Doubling each quote lets SplitRecord read it back as one.
  q.replace('"', "\"\"");
  return '"' + q + '"';
}

}  // namespace

void TSelRec::SetSortKey(int key) {
  // An out-of-range key, as from a damaged header, falls back to kByOrder.
  sortKey_ = key >= kByOrder && key <= kByPfNum ? key : kByOrder;
  Sort();
}

bool TSelRec::Contains(qint32 uniqNum) const {
  return std::any_of(items_.begin(), items_.end(), [&](const TItem& i) { return i.uniqNum == uniqNum; });
}

void TSelRec::Add(const TItem& item) {
  // The replaced entry loses its place; the new one is appended and only then sorted into
  // position.
  Remove(item.uniqNum);
  TItem i = item;
  i.fam.truncate(40);
  i.name1.truncate(40);
  i.name2.truncate(40);
  i.pfNum.truncate(14);
  items_.push_back(i);
  Sort();
}

void TSelRec::AddMany(const std::vector<TItem>& items) {
  if (items.empty()) return;
  QSet<qint32> incoming;
  for (const TItem& i : items) incoming.insert(i.uniqNum);
  // Every incoming key is cleared out first, so the loop below only has to skip duplicates within
  // items itself.
  std::erase_if(items_, [&](const TItem& i) { return incoming.contains(i.uniqNum); });
  QSet<qint32> taken;
  // The last entry of a key wins, as with Add one by one.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    // The pushes happen in reverse of input order, and the stable sort keeps that reversed order
    // among entries with equal keys.
    if (taken.contains(it->uniqNum)) continue;
    taken.insert(it->uniqNum);
    TItem i = *it;
    i.fam.truncate(40);
    i.name1.truncate(40);
    i.name2.truncate(40);
    i.pfNum.truncate(14);
    items_.push_back(i);
  }
  Sort();
}

bool TSelRec::Remove(qint32 uniqNum) {
  return std::erase_if(items_, [&](const TItem& i) { return i.uniqNum == uniqNum; }) > 0;
}

bool TSelRec::Toggle(const TItem& item) {
  if (Remove(item.uniqNum)) return false;
  Add(item);
  return true;
}

void TSelRec::Sort() {
  // The key is used only for kByName and kByPfNum; names compare as one upper-cased string of
  // surname, first name and patronymic.
  auto key = [this](const TItem& i) -> QString {
    switch (sortKey_) {
      case kByName: return Text::Upper(i.fam + i.name1 + i.name2);
      case kByPfNum: return i.pfNum;
      default: return {};
    }
  };
  // A stable sort keeps insertion order among equal keys, such as two persons with the same full
  // name.
  std::stable_sort(items_.begin(), items_.end(), [&](const TItem& a, const TItem& b) {
    if (sortKey_ == kByOrder) return a.order < b.order;
    if (sortKey_ == kByUniqNum) return a.uniqNum < b.uniqNum;
    return key(a) < key(b);
  });
}

void TSelRec::Load(const QString& path) {
  // The list is cleared first, so a failed open or a bad header leaves it empty.
  items_.clear();
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return;
  // Splitting on '\n' and removing '\r' from each line accepts both CRLF and LF files.
  const QStringList lines = Text::FromAnsi(f.readAll()).split('\n');
  if (lines.isEmpty()) return;
  const QStringList head = SplitRecord(QString(lines[0]).remove('\r'));
  if (head.isEmpty() || head[0] != kHeader) return;
  // A header without a sort key means kByOrder; the count it carries is not read.
  const int sortKey = head.size() > 1 ? head[1].toInt() : 0;
  for (int n = 1; n < lines.size(); ++n) {
    const QString line = QString(lines[n]).remove('\r');
    if (line.trimmed().isEmpty()) continue;
    const QStringList f6 = SplitRecord(line);
    // Records with fewer than six fields are skipped; any fields past the sixth are ignored.
    if (f6.size() < 6) continue;
    bool okOrder = false, okNum = false;
    TItem i{f6[0].toInt(&okOrder), f6[1].toInt(&okNum), f6[2], f6[3], f6[4], f6[5]};
    if (okOrder && okNum && !Contains(i.uniqNum)) items_.push_back(i);
  }
  // Besides setting the key, this checks the value read from the file and sorts the loaded
  // entries.
  SetSortKey(sortKey);
}

void TSelRec::Save(const QString& path) const {
  QString out = Quote(kHeader) + ',' + QString::number(sortKey_) + ',' + QString::number(items_.size()) + "\r\n";
  for (const TItem& i : items_)
    out += QString::number(i.order) + ',' + QString::number(i.uniqNum) + ',' + Quote(i.fam) + ',' + Quote(i.name1) +
           ',' + Quote(i.name2) + ',' + Quote(i.pfNum) + "\r\n";
  // QSaveFile replaces the target only on commit, so a failed write leaves the previous file as it
  // was.
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(Text::ToAnsi(out)) < 0 || !f.commit())
    throw TKvError(QStringLiteral("Не удалось записать файл ") + path);
}
