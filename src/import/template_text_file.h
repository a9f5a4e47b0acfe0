#pragma once
// TTemplateTextFile: a text file of foreign data whose layout is described
// by a template file. The template names, per data field, the database
// field it belongs to, its place in the line (a column range or a field
// number) and its type; a few directives choose the code page, the
// separators, the quotes and the date separator.
//
// The object is the data file itself (a TTextRecordFile configured by the
// template); a second TTextRecordFile reads the template. Lines are read
// and written field by field through StoreValue and FetchValue, which the
// importer overrides.
#include <QIODevice>
#include <QString>

#include "exchange/text/text_record_file.h"

// The type codes of a template's field lines.
enum TTemplateType : int {
  kTtNone = 0,  // anything unknown: handed on as text
  kTtStr = 1,
  kTtLong = 2,
  kTtWord = 3,
  kTtByte = 4,
  kTtDate = 5,
  kTtReal = 6,
};

// One field's value on its way between a data line and a table. Which
// member counts depends on the type: text for 0 and 1, number for 2 to 4,
// kopecks for 6 (two decimals are all a template keeps), date (packed) for 5.
struct TTemplateValue {
  QString text;
  qint64 number = 0;
  qint64 kopecks = 0;
  qint32 date = 0;
};

class TTemplateTextFile : public TTextRecordFile {
public:
  static constexpr int kRealWidth = 15;
  static constexpr int kRealDecimals = 2;
  static constexpr int kMaxStart = 65535;  // start columns and widths beyond these are refused
  static constexpr int kMaxWidth = 255;
  static constexpr int kMaxFieldNo = 255;

  TTemplateTextFile();

  // "STR" -> 1 …; anything unknown (also empty) -> 0. The name is given
  // without its leading "#", case does not matter.
  static int TypeCode(const QString& name);
  // 1..6 -> "STR" …; anything else -> "STR" (what a template line says).
  static QString TypeName(int code);

  // Reads a template and configures the data file by it. False when the
  // template cannot be opened or a line fails; the data file then carries
  // the error code and TemplateLine() the failing line.
  bool ReadTemplate(const QString& fileName);
  bool ReadTemplate(QIODevice* device);
  // Writes the current configuration as a template. False at the first
  // line that fails.
  bool WriteTemplate(const QString& fileName);
  bool WriteTemplate(QIODevice* device);
  int TemplateLine() const { return templateLine_; }

  // Reads one data line and hands every field to StoreValue.
  bool ReadDataLine();
  // Hands every field of the line just read to StoreValue (the line is
  // kept, so it can be handed on more than once).
  bool StoreLine();
  // Takes every field from FetchValue and writes one data line.
  bool WriteDataLine();

  // The data file is in code page 866 (every field, the first included).
  void SetOem(bool on);
  bool Oem() const { return OemConversion(); }
  // Delimited layout (the template said #USE_SEP).
  bool Delimited() const { return !FixedPositions(); }

protected:
  // The value of a named field for writing; false leaves the field empty.
  virtual bool FetchValue(const QString& name, int type, TTemplateValue& value, int width);
  // A field that was read; false stops the reading of the line.
  virtual bool StoreValue(const QString& name, int type, const TTemplateValue& value, int width);

private:
  bool ReadTemplateFrom(TTextRecordFile& tpl);
  bool WriteTemplateTo(TTextRecordFile& out);
  bool ReadField(const TPosition& p, TTemplateValue& v);
  void PutField(const TPosition& p, const TTemplateValue& v);
  int templateLine_ = 0;
};
