#pragma once
// An index file of ours: named tags, each an in-memory sorted key list
// (TKeyList) loaded from the file and kept in step with the table.
//
// File layout (integers little-endian):
//   header, 64 bytes
//     0  "KvarisIx"            signature; anything else is not ours
//     8  u32 format (1)
//    12  u32 generation        changes whenever the snapshot is rewritten
//    16  u32 journal entries
//    20  u32 journal bytes
//    24  u32 table change counter  } the table as it was when this file
//    28  u32 table record count    } last matched it; any difference means
//    32  u64 table mtime (ns)      } the keys must be rebuilt
//    40  u32 snapshot offset
//    44  u32 snapshot length
//    48  u32 snapshot CRC-32
//    60  u32 CRC-32 of bytes 0..59
//   snapshot: u32 tag count, then per tag its name, key expression and FOR
//     condition (u16 length + UTF-8), flags (1 unique, 2 hand-filled,
//     4 cp866 literals), u16 key length, u8 key type, u32 next arrival
//     number, u32 entry count and the entries in key order (u32 record,
//     u32 tie, u16 key length, key bytes).
//   journal, right after the snapshot: changes since it was written:
//     1 u32 rec                      the record was written: rebuild its keys
//     2 u16 tag u32 rec u32 tie u16 len key   a key added by hand
//     3 u16 tag u32 rec              a hand-added key removed
// A rewritten snapshot goes to a free region first and the header is
// switched to it afterwards, so a crash leaves either the old or the new
// one. Writers hold the table's write lock; readers hold it shared while
// they catch up.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/dbf/dbf_defs.h"
#include "platform/dbf/file_handle.h"
#include "platform/dbf/key_list.h"
#include "platform/dbf/xbase_expr.h"

namespace Dbf {

// The table as an index file sees it.
class TRecordSource {
public:
  virtual ~TRecordSource() = default;
  virtual quint32 Count() const = 0;
  // The record's values, or nullptr when it cannot be read.
  virtual const Xb::TFieldSource* Record(quint32 rec) = 0;
  // Every record in physical order, read in large blocks.
  virtual void ForEach(const std::function<void(quint32, const Xb::TFieldSource&)>& f) = 0;
  // Throws TKvError when the text does not parse against the fields.
  virtual Xb::TExprPtr Parse(const QString& text, bool oem) const = 0;
};

// What the index remembers of the table to tell whether it still matches.
struct TTableStamp {
  quint32 counter = 0;
  quint32 recordCount = 0;
  qint64 mtime = 0;
  bool operator==(const TTableStamp&) const = default;
};

struct TIndexTag {
  TTagDef def;
  bool hand = false;
  int keyLength = 0;  // hand-filled tags
  bool oem = true;
  Xb::TExprPtr key;
  Xb::TExprPtr cond;
  Xb::TType keyType = Xb::TType::Char;
  TKeyList keys;
  quint32 nextSeq = 1;
};

enum class TIndexOpen { Ok, NotOurs, Broken };

class TIndexFile {
public:
  // Reads a file. Ok: loaded, and rebuilt in memory when it no longer
  // matched the table (NeedsRewrite() tells). NotOurs/Broken: nothing is
  // loaded and the file is left alone.
  TIndexOpen Open(const QString& path, bool writable, TRecordSource& src, const TTableStamp& table);
  // Writes a new file (replacing one) holding these tags, built.
  void Create(const QString& path, const TTagList& tags, TRecordSource& src, const TTableStamp& table, bool oem);
  void Close();

  const QString& Path() const { return file_.Path(); }
  bool Writable() const { return file_.Writable(); }
  bool NeedsRewrite() const { return dirty_; }
  std::vector<std::unique_ptr<TIndexTag>>& Tags() { return tags_; }
  const std::vector<std::unique_ptr<TIndexTag>>& Tags() const { return tags_; }
  int TagIndex(const QString& name) const;  // case-insensitive, -1
  // Changes whenever the tag objects are replaced, added or removed.
  quint64 Epoch() const { return epoch_; }

  // Catches up with what other writers put in the file. table: the table
  // as it is now; a file that does not match it is rebuilt in memory.
  void Sync(TRecordSource& src, const TTableStamp& table);
  // True when the keys in memory were last made to match the table in
  // exactly this state (by Sync, Commit or Create): Sync has nothing to do.
  bool InStep(const TTableStamp& table) const { return inStep_ && stepStamp_ == table; }

  // Forgets what memory holds beyond the file (a write that failed part
  // way, or the file put back by TFileUndo): the next Sync loads it again.
  void Forget();

  // Changes by this cursor, applied in memory and queued for Commit.
  void RecordWritten(quint32 rec, TRecordSource& src);
  void HandPut(int tag, quint32 rec, const QByteArray& key);
  void HandRemove(int tag, quint32 rec);
  void AddTags(const TTagList& tags, TRecordSource& src, bool oem);
  void DropTag(int tag);
  void RebuildAll(TRecordSource& src);
  void Renumber(const std::vector<quint32>& map);  // after a pack
  // Writes the queued changes (or a new snapshot when due) and stamps the
  // file with the table's state. Does nothing on a read-only file.
  void Commit(const TTableStamp& table);

  static bool IsHandExpr(const QString& expr, int* length);
  // The key of a value as stored in a tag.
  static QByteArray EncodeKey(const Xb::TValue& v);
  static QByteArray EncodeNumber(double v);

private:
  struct THeader {
    quint32 generation = 0, journalCount = 0, journalBytes = 0;
    TTableStamp table;
    quint32 snapOff = 0, snapLen = 0, snapCrc = 0;
  };
  bool ReadHeader(THeader& h, bool* notOurs) const;
  void WriteHeader(const THeader& h);
  bool LoadSnapshot(const THeader& h, TRecordSource& src);
  bool ApplyJournal(const QByteArray& bytes, TRecordSource& src);
  QByteArray SerializeSnapshot() const;
  void WriteSnapshot(const TTableStamp& table);
  void BuildTags(const std::vector<TIndexTag*>& tags, TRecordSource& src);
  void UpdateRecord(quint32 rec, TRecordSource& src);
  std::unique_ptr<TIndexTag> MakeTag(const TTagDef& def, TRecordSource& src, bool oem);

  TFileHandle file_;
  std::vector<std::unique_ptr<TIndexTag>> tags_;
  THeader known_;          // the file as this cursor last saw it
  QByteArray pending_;     // journal entries not yet written
  quint32 pendingCount_ = 0;
  bool dirty_ = false;     // memory is ahead of the file: write a snapshot
  quint64 epoch_ = 0;
  bool inStep_ = false;
  bool reload_ = false;    // Forget: the next Sync reads the file whole
  TTableStamp stepStamp_;
};

}  // namespace Dbf
