#pragma once
// TPackRegistry: the record of every pack (Packs.DBF) and of every document
// that went into one (ExpPack.dbf), reached through the data module. It
// proposes pack numbers, keeps the pack file in the pack row, and disbands
// packs.
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class TDataBox;
class TDbTable;

// A pack row as read, without its stored file.
struct TPackRow {
  qint64 uniqNum = 0;
  int year = 0;
  int quarter = 0;
  int number = 0;
  QString docType{};  // "АНКТ", "ИН41" …
  int infoType = 0;
  int corrType = 0;
  bool loaded = false;
  bool saved = false;
  bool checked = false;
  int docsInPack = 0;
  QDate date{};
  QString fileName{};
  qint64 payChargId = 0;
  bool hasFile = false;
};

// What a pack row starts with when forming begins a pack.
struct TPackStart {
  int year = 0;
  int quarter = 0;
  int number = 0;
  QString docType;
  int infoType = 0;
  int corrType = 0;
  qint64 payChargId = 0;
  QDate date;
};

// One document row.
struct TPackDocument {
  qint64 person = 0;
  int year = 0;
  int number = 0;
  QDate date;
  QString docType;
  int infoType = 0;
  int corrType = 0;
  int numInPack = 0;
  qint64 payChargId = 0;
  bool loaded = false;
};

class TPackRegistry {
public:
  explicit TPackRegistry(TDataBox& box);

  // The largest pack number of a year + 1, or 1; 1 when the rows cannot be read.
  int NextPackNumber(int year);
  // The largest pack number of a year, 0 when there is none.
  int LastPackNumber(int year);
  // Writes the pair into DBSet.dbf; on failure tells the user
  // "Не удалось сохранить номер пачки." and returns false.
  bool RememberPackNumber(int year, int number);

  // Every pack row (of one year when given), in table order.
  QList<TPackRow> Rows(std::optional<int> year = std::nullopt);
  std::optional<TPackRow> Row(qint64 uniqNum);
  // The pack of a year, number and kind (and payment order when not 0)
  // formed here, else a loaded one.
  std::optional<TPackRow> Find(int year, int number, const QString& docType, qint64 payChargId = 0);
  // Is there a pack row with this payment order?
  bool HasPayOrderPack(qint64 payChargId);

  // A new pack row, or, when reuse names an existing formed row, that row
  // (its file is replaced when the pack is completed). Returns the row's
  // key. Throws TKvError("Не удалось получить уникальный ключ.").
  qint64 BeginPackRow(const TPackStart& start, qint64 reuse = 0);
  // Appends one document row.
  void RecordDocument(const TPackDocument& doc);
  // Writes the counts and types and stores the file at filePath into the
  // row; the file is removed from its folder once stored. soft keeps the
  // counts, types and the remembered number (re-forming that rewrites only
  // the file). False, after "Не удалось сохранить формализованный файл в
  // БД.", when the file could not be stored; the row then holds no file.
  bool CompletePackRow(qint64 uniqNum, int quarter, int infoType, int corrType, int docsInPack,
                       const QString& filePath, bool soft = false);
  // The same with the file already encoded for keeping (nullopt: it could
  // not be read), e.g. by another thread while the next pack was formed.
  bool CompletePackRow(qint64 uniqNum, int quarter, int infoType, int corrType, int docsInPack,
                       const QString& filePath, const std::optional<QByteArray>& encoded, bool soft);
  // A pack that ended without a document leaves no row behind.
  void DropPackRow(qint64 uniqNum);

  // Removes the pack's document rows (only those whose Loaded flag is the
  // pack's, and for a payment-order register only those of its order) and
  // the pack row. False after "Ошибка при расформировании пачки.".
  bool Disband(const TPackRow& pack);

  // Removes the pack's document rows (those whose Loaded flag is the
  // pack's), keeping its row, which counts no documents until completed.
  void DeleteDocuments(const TPackRow& pack);

  // The stored file of a pack written into folder under the row's file
  // name. False with the reason in error: no file stored, a file name
  // that is not a bare name, or the write failed.
  bool Extract(qint64 uniqNum, const QString& folder, QString* writtenPath, QString* error);

  // The document rows of one pack, in position order.
  QList<TPackDocument> Documents(const TPackRow& pack);

  // Year (4 digits), number (5 digits), kind, payment order (9 digits):
  // the key of a pack's document rows on the tag YearNumT.
  static QString PackKey(int year, int number, const QString& docType, qint64 payChargId);

private:
  TDbTable& Packs();
  TDbTable& ExpPack();
  static TPackRow ReadRow(const TDbTable& t);
  static TPackDocument ReadDocument(const TDbTable& t);
  bool SeekPack(TDbTable& t, qint64 uniqNum);

  TDataBox& box_;
};
