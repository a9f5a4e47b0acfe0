#pragma once
// TPersonList: the rows of the main window's person list for the current
// organisation, work mode, reporting year, filter and sort order. It keeps
// only the record numbers in list order and one mark per row; a row's
// texts are read from the table when they are asked for, and a few
// hundred recent rows are kept, so a list of 50 000 persons costs little
// memory and opens fast.
//
// It reads through cursors of its own (second views of the data module),
// so building and drawing the list never move the current person.
#include <QDate>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TDataBox;
class TLiveCompleteness;
namespace Dbf {
class TDbfTable;
}

namespace Workspace {

struct TPersonRow {
  qint64 uniqNum = 0;
  QString fam, name1, name2, pfNum, office;
  QDate birthday;
  qint64 clockNum = 0;
  QString fio;    // "Иванов И.И."
  QString flags;  // "НД", "ВД" or ""
  quint32 recNo = 0;
};

class TPersonList {
public:
  // kAsk: the year lies past the kept marks; the check rules answer when
  // the row is first shown (asking them for every row would make opening
  // a large list slow).
  enum TMark : quint8 { kNone = 0, kIncomplete = 1, kUnloaded = 2, kAsk = 3 };

  explicit TPersonList(TDataBox& box);
  ~TPersonList();
  TPersonList(const TPersonList&) = delete;
  TPersonList& operator=(const TPersonList&) = delete;

  // Builds the list again from the person table as the data module shows
  // it (its filter included), with the marks of the current mode and year,
  // in the sort order of the settings.
  void Rebuild();
  // Forgets the kept rows (after a row was written) without reordering.
  void DropCache();
  // Lets go of the person table: reindexing and packing need every handle
  // on it gone. Rows read empty until the next Rebuild.
  void CloseViews();

  int Count() const { return int(recNos_.size()); }
  quint32 RecNo(int row) const { return recNos_[row]; }
  TMark Mark(int row);
  // The row of a record number, -1 when it is not in the list.
  int RowOfRecNo(quint32 recNo) const;
  // The texts of a row (read on first use).
  const TPersonRow& Row(int row);

  // The row of the first person whose quick-search key (surname, initials)
  // is at or after the text; -1 when there is none. found tells whether
  // the key starts with the text.
  int QuickSearch(const QString& text, bool* found = nullptr);

  // Whether the data module's cursor may go to another person now, for the
  // rules of a row marked kAsk (the window says no while a long run or an
  // edit holds it). Unset: it may, unless a bulk run holds the tables.
  std::function<bool()> mayMove;

  // Highlight marks (TSelRec of the data module).
  bool IsHighlighted(int row);
  // Removes the person from the highlight list, or adds it with the next
  // order number (switching the list to UNIQNUM order when it was kept in
  // order-number order); true when it is now highlighted.
  bool ToggleHighlight(int row);

private:
  void OpenViews();
  QString MarkText(quint8 mark) const;
  // Puts the rules' answer in place of kAsk, when they can be asked now.
  void Resolve(int row);

  TDataBox& box_;
  std::unique_ptr<Dbf::TDbfTable> persons_;
  std::vector<quint32> recNos_;
  std::vector<quint8> marks_;
  QHash<quint32, int> rowOfRecNo_;
  QHash<int, TPersonRow> cache_;
  std::vector<int> cacheOrder_;
  std::unique_ptr<TLiveCompleteness> live_;
  TPersonRow unasked_;  // a row shown before its mark could be asked
  int markMode_ = 0;
};

}  // namespace Workspace
