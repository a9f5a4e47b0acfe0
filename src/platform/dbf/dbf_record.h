#pragma once
// One record's bytes seen through the table's field layout: the values an
// expression reads, and the conversions between stored text and values.
// Stored text that does not parse reads as the empty value.
#include <QByteArray>
#include <QDate>
#include <QString>

#include "platform/dbf/dbf_header.h"
#include "platform/dbf/memo_file.h"
#include "platform/dbf/xbase_expr.h"

namespace Dbf {

class TDbfRecord : public Xb::TFieldSource {
public:
  TDbfRecord(const TDbfHeader& header, const TMemoFile* memo) : h_(&header), memo_(memo) {}

  void Point(const char* data, quint32 recNo) {
    data_ = data;
    recNo_ = recNo;
  }
  const char* Data() const { return data_; }

  int FieldIndex(const QString& name) const override { return h_->FieldIndex(name); }
  Xb::TType FieldType(int index) const override;
  Xb::TValue FieldValue(int index) const override;
  bool FieldBytes(int index, QByteArrayView& bytes) const override;
  quint32 RecNo() const override { return recNo_; }

  bool Deleted() const { return data_ && data_[0] == '*'; }
  const char* Field(int index) const { return data_ + h_->fields[index].offset; }
  QByteArray Raw(int index) const;  // stored bytes; a memo: its content
  bool IsEmpty(int index) const;
  double Number(int index) const;
  qint64 JulianDay(int index) const;  // 0 when empty
  bool Logical(int index) const;
  quint32 MemoBlock(int index) const;

  static Xb::TType TypeOf(TFieldType t);

private:
  const TDbfHeader* h_;
  const TMemoFile* memo_;
  const char* data_ = nullptr;
  quint32 recNo_ = 0;
};

// Stored-text conversions.
double ParseNumberText(const char* p, int width, bool* ok = nullptr);
qint64 ParseDateText(const char* p);  // YYYYMMDD -> Julian day, 0 when empty or invalid
QByteArray DateText(qint64 julianDay);  // 8 bytes, blanks for 0
// The number right-aligned in width with decimals; empty QByteArray when
// it does not fit.
QByteArray NumberText(double v, int width, int decimals);
// The same through printf's "%.*f" of the rounded value, as every number
// was once written; NumberText takes a shorter way to the same bytes.
QByteArray NumberTextByPrintf(double v, int width, int decimals);

}  // namespace Dbf
