#pragma once
#include <utility>
#include <vector>
// TDbfTable: one cursor over a dBASE table (.dbf with an optional .dbt
// memo file) and its index files. Several cursors may be open on the same
// file, in one process or in several; each sees the others' posted writes
// at its next navigation or seek.
//
// Files
//   .dbf  dBASE III+ layout, language-driver byte 0x65 on tables we create.
//         The header's record count and last-update date are rewritten on
//         every post, the 0x1A end-of-file marker follows the last record.
//         Bytes 16..19 of the header (reserved for multi-user use) hold a
//         change counter that every post raises; cursors compare it to
//         notice other cursors' writes.
//   .dbt  dBASE III memo blocks of 512 bytes, text ended by 0x1A 0x1A.
//         dBASE IV .dbt and FoxPro .fpt memo files of foreign tables are
//         read too (not written).
//   .nsx  our production index, one per table, named after the table.
//   .idx  (or any other name) a standalone index file, e.g. hand-filled
//         tags. The internal format is ours, see index_file.h; a file that
//         does not carry our signature is never trusted.
//
// Navigation follows the usual data-set rules: First() sets Bof(), Last()
// sets Eof(), Next() past the last visible record sets Eof() and stays on
// that record, Prior() before the first sets Bof(). An empty view has
// Bof() and Eof() both set and no current record (RecNo() == 0, every
// field reads empty). Navigation posts a pending Edit/Append first.
//
// What a cursor shows: records in the current order (physical, or the
// current tag's key order), limited by the scope (tag order only), the
// filter (expression and/or callback), and hiding records marked deleted
// unless SetShowDeleted(true). A unique tag shows one record per distinct
// key: the one with the lowest record number among those shown, so a key
// stays in view while any record with it is. A tag with a FOR condition
// holds only the records for which the condition held when they were last
// written.
//
// Cursors of one process on the same index file share its keys in memory
// (a second view costs little); a cursor and the cursors it shares with
// belong to one thread.
//
// Errors abandoning an operation throw TKvError with a Russian message.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

#include "platform/dbf/dbf_defs.h"
#include "platform/dbf/xbase_expr.h"

namespace Dbf {

enum class TOpenMode { Shared, Exclusive };

enum class TEditState { Browse, Edit, Insert };

// Where a cursor stands; see SavePosition.
struct TPosition {
  quint32 recNo = 0;
  bool bof = false;
  bool eof = false;
};

struct TLocateOptions {
  bool caseInsensitive = false;  // text compared after upper-casing (Cyrillic too)
  bool partial = false;          // text matches when the field starts with the value
};

class TDbfTableImpl;

class TDbfTable : public Xb::TFieldSource {
public:
  TDbfTable();
  ~TDbfTable() override;  // a pending Edit/Append is cancelled, not posted
  TDbfTable(const TDbfTable&) = delete;
  TDbfTable& operator=(const TDbfTable&) = delete;

  // ------------------------------------------------------------ files

  // Creates an empty table (and its .dbt when a memo field is present).
  // Fails when the file exists already or a definition is invalid
  // (name longer than 10 characters, duplicate name, bad width).
  static void Create(const QString& path, const TFieldList& fields);

  // Opens an existing table. A path whose exact spelling does not exist is
  // looked up without regard to case in its folder. The production index
  // (same base name, ".nsx") is opened when it is ours; when it is missing
  // or not ours HasProductionIndex() is false and the caller creates the
  // tags. An index whose keys no longer match the data (after a crash, or
  // after another program changed the table) is rebuilt while opening.
  // Exclusive: fails when any other cursor, in any process, has the table
  // open. Exclusive also repairs a header whose record count disagrees
  // with the file size. Read-only opens never write.
  void Open(const QString& path, TOpenMode mode = TOpenMode::Shared, bool readOnly = false);
  void Close();
  bool IsOpen() const;
  bool IsExclusive() const;
  bool IsReadOnly() const;
  QString FilePath() const;   // as found on disk
  // True while the file open here is still the one its path names: false
  // once another program has removed or replaced it (a cursor kept open
  // would otherwise go on reading and writing the orphaned file).
  bool IsStillOnDisk() const;
  QString TableName() const;  // file name without folder, e.g. "PersInf.dbf"

  // Text fields and memos are cp866 on disk; with translation off they are
  // taken as cp1251. On by default. Applies to values read and written,
  // seek and scope keys given as QString, and expressions parsed later.
  void SetOemTranslation(bool on);
  bool OemTranslation() const;

  // ------------------------------------------------------------ structure

  int FieldCount() const;
  const TFieldDef& Field(int index) const;
  TFieldList Fields() const;
  int FieldIndex(const QString& name) const override;  // case-insensitive, -1 when absent
  int FieldIndex(const char* name) const;               // the same, for literals (no QString made)
  bool HasField(const QString& name) const { return FieldIndex(name) >= 0; }
  bool HasField(const char* name) const { return FieldIndex(name) >= 0; }
  quint32 RecordCount() const;  // records in the file, deleted ones included
  QDate LastUpdate() const;     // from the header
  quint8 Version() const;       // header byte 0 (0x03, 0x83, 0x8B, 0xF5, 0x30 …)
  quint8 LanguageDriver() const;
  bool HasMemoFile() const;

  // ------------------------------------------------------------ index files and tags

  bool HasProductionIndex() const;
  // Adds tags to the production index (creating it), replacing tags of the
  // same name, and builds them. A hand-filled tag (empty key expression, or
  // the expression "sxChar(n)") starts empty.
  void CreateTags(const TTagList& tags);
  // Creates a standalone index file (replacing an existing one) with these
  // tags, builds them and opens it for this cursor.
  void CreateIndex(const QString& path, const TTagList& tags);
  // Opens a standalone index file for this cursor. Throws when the file is
  // missing, not ours or unreadable.
  void OpenIndex(const QString& path);
  void CloseIndex(const QString& path);  // the current order falls back to physical when its tag goes
  // Removes a tag from its index file (the file stays, possibly empty).
  void DropTag(const QString& name);
  // Rebuilds every tag with a key expression in every open index file.
  // Needs an exclusive open.
  void Reindex();

  QStringList TagNames() const;  // production index first, in creation order
  bool HasTag(const QString& name) const;
  TTagDef TagDef(const QString& name) const;  // throws when unknown
  // Sets the order by tag name, case-insensitive; an empty name sets the
  // physical order. Keeps the current record. Clears the scope.
  void SetTag(const QString& name);
  QString Tag() const;  // as the tag was created; empty in physical order

  // Hand-filled tags: puts the current record into the tag under this key
  // (replacing a key the record had there). A QString key is encoded by
  // the translation setting, then padded with blanks or cut to the tag's
  // key length. Equal keys keep the order in which they were added. The
  // key is in the file when the call returns.
  void AddKey(const QString& tag, const QString& key);
  void AddKeyRaw(const QString& tag, const QByteArray& key);
  void DeleteKey(const QString& tag);  // the current record's key, if any
  // Many records at once, in this order, as AddKey would put them one by
  // one, in one write of the index file. Every record number is checked
  // first: a bad one throws with nothing added.
  void AddKeys(const QString& tag, const std::vector<std::pair<quint32, QString>>& keys);

  // ------------------------------------------------------------ scope, filter

  // Limits the current tag to keys between top and bottom, each compared
  // over its own length (so a shorter value acts as a prefix). Values are
  // converted to the tag's key type: text for character keys (QString is
  // encoded, QByteArray taken as is), a number (or numeric text) for
  // numeric keys, a QDate (or "dd.mm.yyyy"/"yyyymmdd" text) for date keys.
  // Does not move the cursor; call First().
  void SetScope(const QVariant& top, const QVariant& bottom);
  void SetScope(const QVariant& both);  // its key made once
  void ClearScope();
  bool HasScope() const;
  QVariant ScopeTop() const;
  QVariant ScopeBottom() const;

  // An xBase condition over this table's fields (throws on a syntax error
  // or an unknown field) and/or a callback that reads the candidate record
  // through the table. Records failing either are not shown. Does not
  // move the cursor; call First().
  void SetFilter(const QString& expr);
  void SetFilter(std::function<bool(const TDbfTable&)> accept);
  void ClearFilter();
  bool HasFilter() const;
  QString FilterText() const;

  void SetShowDeleted(bool show);  // false by default
  bool ShowDeleted() const;

  // ------------------------------------------------------------ navigation

  void First();
  void Last();
  void Next();
  void Prior();
  bool Eof() const;
  bool Bof() const;
  quint32 RecNo() const override;  // 1-based physical number, 0 when none
  // Goes to a physical record whatever the order, scope, filter or
  // deleted mark. False (and no current record, Eof) when out of range.
  bool GoTo(quint32 recNo);
  // Refetches the current record and the header, as if navigating.
  void Refresh();

  // Searches the current tag. The key is converted as for SetScope and
  // compared over its own length. Found: positioned there, true. Not found:
  // soft — on the first greater key (Eof when none); exact — Eof with no
  // current record. Honours scope and filter.
  bool Seek(const QVariant& key, bool soft = false);
  bool Found() const;  // result of the last Seek or Locate

  // First record, in the current order and view, whose fields equal the
  // values (text fields compared without trailing blanks, numbers as
  // numbers, dates as dates). Not found: the position does not change.
  bool Locate(const QStringList& fields, const QVariantList& values, TLocateOptions opt = {});
  bool Locate(const QString& field, const QVariant& value, TLocateOptions opt = {});
  // The same with an xBase condition (throws when it does not parse).
  bool LocateExpr(const QString& condition);

  // The number of records the current view shows (walks them; does not
  // move the cursor).
  quint32 VisibleCount() const;

  TPosition SavePosition() const;
  void RestorePosition(const TPosition& pos);

  // ------------------------------------------------------------ editing

  TEditState State() const;
  // Starts a new blank record; it exists in the file after Post().
  void Append();
  void Edit();  // on the current record; throws when there is none
  // Writes the record (and its memos). Append: the record goes to the end
  // of the file and becomes current. Throws, leaving the state unchanged,
  // when the table is read-only or another cursor holds the file lock.
  void Post();
  void Cancel();
  // Marks the current record deleted at once. When deleted records are
  // hidden the cursor moves to the next visible record, or else the prior
  // one, or else the view is empty.
  void Delete();
  void Recall();  // removes the deleted mark of the current record
  bool IsDeleted() const;
  // Removes deleted records physically and rebuilds the indexes. Needs an
  // exclusive open. Memo blocks of removed records stay in the .dbt.
  void Pack();

  // ------------------------------------------------------------ field values
  // Fields by name (case-insensitive; an unknown name throws) or index.
  // Every accessor by name also takes a C string (UTF-8), so that a
  // literal name is found without making a QString.

  // C: without trailing blanks; N/F: the number as text, trimmed; D:
  // "dd.mm.yyyy" or empty; L: "T"/"F" or empty; M: the memo text.
  QString GetString(const QString& field) const;
  QString GetString(const char* field) const;
  QString GetString(int index) const;
  double GetNumber(const QString& field) const;  // empty or unreadable: 0
  double GetNumber(const char* field) const;
  double GetNumber(int index) const;
  qint64 GetInt(const QString& field) const;     // GetNumber rounded
  qint64 GetInt(const char* field) const;
  qint64 GetInt(int index) const;
  QDate GetDate(const QString& field) const;     // empty or unreadable: null date
  QDate GetDate(const char* field) const;
  QDate GetDate(int index) const;
  bool GetBool(const QString& field) const;      // T, t, Y, y are true
  bool GetBool(const char* field) const;
  bool GetBool(int index) const;
  QString GetMemo(const QString& field) const;   // a memo pointer past the end reads empty
  QString GetMemo(const char* field) const;
  QString GetMemo(int index) const;
  QByteArray GetRaw(const QString& field) const; // bytes as stored (a memo: its content)
  QByteArray GetRaw(const char* field) const;
  QByteArray GetRaw(int index) const;
  bool IsEmpty(const QString& field) const;      // blanks only (a memo: no content)
  bool IsEmpty(const char* field) const;
  bool IsEmpty(int index) const;
  // By field type: QString, double, QDate, bool; a null QVariant when empty.
  QVariant GetFieldValue(const QString& field) const;
  QVariant GetFieldValue(const char* field) const;
  QVariant GetFieldValue(int index) const;

  // Setters need State() Edit or Insert. Text longer than a C field is cut;
  // a number that does not fit its width throws; SetString on N/F/D/L
  // fields parses the text (empty text empties the field).
  void SetString(const QString& field, const QString& value);
  void SetString(const char* field, const QString& value);
  void SetString(int index, const QString& value);
  void SetNumber(const QString& field, double value);
  void SetNumber(const char* field, double value);
  void SetNumber(int index, double value);
  void SetDate(const QString& field, const QDate& value);  // null date empties
  void SetDate(const char* field, const QDate& value);
  void SetDate(int index, const QDate& value);
  void SetBool(const QString& field, bool value);
  void SetBool(const char* field, bool value);
  void SetBool(int index, bool value);
  void SetMemo(const QString& field, const QString& value);
  void SetMemo(const char* field, const QString& value);
  void SetMemo(int index, const QString& value);
  void SetRaw(const QString& field, const QByteArray& value);  // padded/cut to the width; memo: content
  void SetRaw(const char* field, const QByteArray& value);
  void SetRaw(int index, const QByteArray& value);
  void SetEmpty(const QString& field);
  void SetEmpty(const char* field);
  void SetEmpty(int index);
  // By the value's type: text, number, QDate, bool; a null QVariant empties.
  void SetFieldValue(const QString& field, const QVariant& value);
  void SetFieldValue(const char* field, const QVariant& value);
  void SetFieldValue(int index, const QVariant& value);

  // ------------------------------------------------------------ locks

  // Whole-file lock, across processes and across cursors of one process:
  // while one cursor holds it, other cursors' posts fail. Retries for up
  // to waitMs; false when the lock could not be taken.
  bool LockFile(int waitMs = 3000);
  void UnlockFile();
  bool IsFileLocked() const;

  // ------------------------------------------------------------ batches

  // Appends posted between BeginBatch and EndBatch are one change: the
  // first takes the write lock and the batch keeps it; the header and the
  // index files are written once, when the batch ends. Other cursors see
  // none of the new rows before EndBatch and all of them after; their
  // writes wait meanwhile, so another cursor of this process must not
  // write the table during the batch. Any other change (an edit, a
  // delete, a key) writes the rows gathered so far first and is written
  // at once, as outside a batch. Close ends a batch; so do Pack,
  // OpenIndex and CreateIndex before they begin.
  void BeginBatch();
  void EndBatch();
  bool InBatch() const;

  // ------------------------------------------------------------ expressions

  // Parses an expression against this table's fields, with string literals
  // encoded by the translation setting.
  Xb::TExprPtr ParseExpr(const QString& text) const;

  // Xb::TFieldSource over the current record.
  Xb::TType FieldType(int index) const override;
  Xb::TValue FieldValue(int index) const override;
  bool FieldBytes(int index, QByteArrayView& bytes) const override;

private:
  std::unique_ptr<TDbfTableImpl> d_;
};

}  // namespace Dbf
