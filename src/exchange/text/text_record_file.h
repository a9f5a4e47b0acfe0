#pragma once
// TTextRecordFile: a buffered reader and writer of text lines made of
// fields, either delimited by separators (with paired quotes that protect
// a separator) or cut at fixed positions. Fields are typed on access:
// strings, integers, reals, dates and insurance numbers, each with its own
// conversion and numbered error code.
//
// Lines are read through one 16384-byte buffer and written into another,
// so a file of any size passes in one sweep with only the current line in
// memory. The pack file of the exchange format is one configuration of
// this class; the import templates configure it their own way.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QVector>
#include <array>
#include <memory>
#include <vector>

#include "exchange/text/text_field.h"
#include "stage/date_str.h"

// Error codes of the record layer. Every code has a fixed text (ErrorText).
enum TTextError : int {
  kTeNone = 0,
  kTeOpen = 1,
  kTeNotOpen = 2,
  kTeAlreadyOpen = 3,
  kTeRead = 4,
  kTeWrite = 5,
  kTeWrongMode = 6,
  kTeNoMemory = 7,
  kTeTooBig = 8,
  kTeDate = 9,
  kTeNumber = 10,
  kTeNegative = 11,
  kTeDamaged = 12,
  kTeLineTooLong = 13,
  kTeOpenWrite = 14,
  kTeOpenRead = 15,
  kTeNoLineEnd = 16,
  kTeNotInitialised = 101,
  kTeWordRange = 102,
  kTeByteRange = 103,
  kTeReal = 104,
  kTeReadDate = 105,
  kTeInsNum = 106,
  kTeFewFields = 107,
  kTeCannotCreate = 201,
  kTeWorkFile = 202,
  kTeHeaderRead = 203,
  kTeHeaderIncomplete = 204,
  kTeNoDocType = 205,
  kTeHeaderWrite = 206,
  kTeHeaderNotFilled = 207,
  kTeSequence = 208,
  kTeUnknownRecord = 209,
  kTeFormat = 210,
};

class TTextRecordFile {
public:
  static constexpr int kBufferSize = 16384;
  static constexpr int kFieldCount = 101;     // slots 0..100
  static constexpr int kMaxReadField = 254;   // characters kept of a field read
  static constexpr int kMaxWriteField = 255;  // characters kept of a field written
  static constexpr int kMaxLine = kBufferSize - 2;  // before CR LF
  // The packed date that stands for "no date" once a date has been read.
  static constexpr qint32 kEmptyDate = DateStr::kNullDateValue;

  enum class TCaseMode { None = 0, Lower = 1, Upper = 2 };

  struct TPosition {
    int index = 0;        // field slot
    QString name;         // up to 30 characters
    int type = 0;         // the caller's type code; not interpreted here
    int start = 0;        // 0-based column
    int width = 0;        // up to 255
  };

  TTextRecordFile();
  virtual ~TTextRecordFile();
  TTextRecordFile(const TTextRecordFile&) = delete;
  TTextRecordFile& operator=(const TTextRecordFile&) = delete;

  // --- Opening and closing -------------------------------------------
  // Reading opens shared and read only; writing creates the file anew.
  bool Open(const QString& name, bool forWriting);
  // Writing to a file that must not exist yet (no other writer can get
  // the same name in between).
  bool OpenNew(const QString& name);
  // A device that the caller owns and has opened (a QBuffer for text
  // held in memory, for example). Close() leaves the device open.
  bool OpenDevice(QIODevice* device, bool forWriting);
  bool Close();
  bool IsOpen() const { return open_; }
  bool IsWriting() const { return writing_; }

  // --- Lines ------------------------------------------------------------
  bool ReadLine();
  void UnreadLine();
  bool WriteLine(int n);
  bool EndReached() const { return end_; }
  int Progress() const { return progress_; }
  // Number of the line just read (1-based); after a failed read, the
  // number of the line that failed.
  int LineNumber() const { return lineNo_; }
  bool AcceptUnterminatedLastLine() const { return acceptUnterminated_; }
  void SetAcceptUnterminatedLastLine(bool on) { acceptUnterminated_ = on; }
  // With the above: a last line without its end is taken only when no
  // line before it had one; after lines that all ended, it was cut off.
  void SetRefuseCutLastLine(bool on) { refuseCut_ = on; }

  // --- Errors -----------------------------------------------------------
  bool Error() const { return error_ != kTeNone; }
  int ErrorCode() const { return error_; }
  int ErrorLine() const { return errorLine_; }
  void ClearError();
  static QString ErrorText(int code);

  // --- Field slots ------------------------------------------------------
  void ClearFields();
  bool FieldPresent(int i) const;
  // The bytes of a slot exactly as in the file, and their inverse.
  QByteArray GetBytes(int i) const;
  void PutBytes(int i, const QByteArray& bytes);

  // The typed operations. A failing Get leaves its error code set and
  // answers 0 (or the empty date); the error stays set until the next
  // line is read or written, so a caller may check once per line.
  virtual QString GetRaw(int i) const;
  QString GetStr(int i) const;
  qint32 GetInt(int i) const;
  quint16 GetWord(int i) const;
  quint8 GetByte(int i) const;
  double GetReal(int i) const;
  qint32 GetDate(int i) const;
  QString GetInsNum(int i) const;
  virtual void PutRaw(int i, const QString& text);
  void PutStr(int i, const QString& text);
  void PutInt(int i, qint32 value);
  void PutWord(int i, quint16 value);
  void PutByte(int i, quint8 value);
  void PutReal(int i, int width, int decimals, double value);
  void PutDate(int i, qint32 packed);
  void PutInsNum(int i, const QString& number);

  // --- Configuration ----------------------------------------------------
  // Both texts: a paired entry whose section never splits; one text: a
  // plain separator.
  void AddSeparator(const QString& open, const QString& close = QString());
  // A paired entry whose texts are also stripped from string fields on
  // reading and turned into apostrophes on writing.
  void AddQuote(const QString& open, const QString& close);
  void ClearSeparators();
  void SetFieldWrap(const QString& prefix, const QString& suffix);
  QString WritePrefix() const { return prefix_; }
  QString WriteSuffix() const { return suffix_; }
  void SetStringQuotes(const QString& open, const QString& close);
  QString StringQuoteOpen() const { return quoteOpen_; }
  // The quotes in the DOS code page, whatever the file's own page is.
  const QByteArray& StringQuoteOpenOem() const { return quoteOpenOem_; }
  const QByteArray& StringQuoteCloseOem() const { return quoteCloseOem_; }
  QString StringQuoteClose() const { return quoteClose_; }
  void SetDateSeparator(QChar ch) { dateSep_ = ch; }
  QChar DateSeparator() const { return dateSep_; }
  void SetDateAsString(bool on) { dateAsString_ = on; }
  void SetTrimOnRead(bool on) { trimOnRead_ = on; }
  void SetTrimOnWrite(bool on) { trimOnWrite_ = on; }
  bool TrimOnRead() const { return trimOnRead_; }
  bool TrimOnWrite() const { return trimOnWrite_; }
  void AddPosition(int index, const QString& name, int type, int start, int width);
  void ClearPositions();
  const std::vector<TPosition>& Positions() const { return positions_; }
  bool FixedPositions() const { return fixed_; }
  void SetFixedPositions(bool on) { fixed_ = on; }
  void SetPadChar(char ch) { pad_ = ch; }

  // Text of the file is code page 866 with OEM conversion on, else the
  // program's own code page 1251. Field 0 is converted only when
  // SetConvertFieldZero is on (the record tag of a pack line never is).
  void SetOemConversion(bool on) {
    oem_ = on;
    encodedFor_[0].clear();
    encodedFor_[1].clear();
  }
  bool OemConversion() const { return oem_; }
  void SetCaseMode(TCaseMode mode) { case_ = mode; }
  TCaseMode CaseMode() const { return case_; }
  void SetConvertFieldZero(bool on) { convertZero_ = on; }

protected:
  void SetError(int code);
  void SetError(int code, int line);
  // Saved and restored slots, so a line can be interpreted later.
  using TSlots = std::array<QByteArray, kFieldCount>;
  const TSlots& Slots() const { return slots_; }
  // Fields of the last line read, its tag included (a fixed-width line
  // counts as whole).
  int LineFields() const { return lineFields_; }
  void SetSlots(const TSlots& saved) {
    slots_ = saved;
    usedSlots_ = kFieldCount;
  }

private:
  struct TSeparator {
    QString open, close;
    bool paired = false;
    bool skip = false;
    QByteArray open866, close866, open1251, close1251;
  };

  bool OpenImpl(std::unique_ptr<QIODevice> owned, QIODevice* device, bool forWriting, bool exclusive);
  bool Fill();
  bool Flush();
  void SplitLine(const char* line, int len);
  void SplitFixed(const char* line, int len);
  QString Decode(int i, const QByteArray& bytes) const;
  QByteArray Encode(int i, const QString& text) const;
  void PutEncoded(int i, QStringView a, QStringView b = {}, QStringView c = {});
  void AppendEncoded(QByteArray& out, int i, QStringView text) const;
  QString ApplyCase(QString s) const;
  QByteArray EncodeText(const QString& s) const;
  void Store(int slot, const char* p, int len);
  void SetFieldError(int code) const;
  QString StripQuotes(QString s) const;
  qint64 ParseWhole(const QString& text) const;
  qint64 ParseWholeUpTo(const QString& text, qint64 max, int rangeError) const;

  // File
  std::unique_ptr<QIODevice> owned_;
  QIODevice* dev_ = nullptr;
  bool open_ = false;
  bool writing_ = false;
  bool started_ = false;
  std::vector<char> buf_;
  int bufLen_ = 0;
  int bufPos_ = 0;
  qint64 bufOffset_ = 0;
  bool bufFull_ = false;
  qint64 lastLineStart_ = -1;
  qint64 fileSize_ = 0;
  int progress_ = 0;
  bool end_ = false;
  int lineNo_ = 0;
  bool acceptUnterminated_ = false;
  bool refuseCut_ = false;
  int lineFields_ = 0;
  // Errors are mutable: the typed getters are const but report failures.
  mutable int error_ = kTeNone;
  mutable int errorLine_ = 0;

  TSlots slots_;
  int usedSlots_ = kFieldCount;  // slots from here on are known to be empty
  std::vector<TSeparator> separators_;
  QVector<QString> quoteStrip_;
  QString prefix_, suffix_;
  // The prefix and suffix as written, made again only when they change
  // (the code page is fixed while a file is written).
  QString encodedFor_[2];
  QByteArray encoded_[2];
  QByteArray line_;
  QString quoteOpen_, quoteClose_;
  QByteArray quoteOpenOem_, quoteCloseOem_;
  QChar dateSep_ = QLatin1Char('/');
  bool dateAsString_ = true;
  bool trimOnRead_ = false;
  bool trimOnWrite_ = false;
  bool fixed_ = false;
  std::vector<TPosition> positions_;
  char pad_ = ' ';
  bool oem_ = false;
  TCaseMode case_ = TCaseMode::None;
  bool convertZero_ = false;
};
