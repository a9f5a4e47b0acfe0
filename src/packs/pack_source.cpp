/*
 * Opens a pack exchange file, from a path or from bytes, behind one TPackSource interface and
 * builds file facts from it. The static Open and OpenBytes choose between TXmlSource, which wraps
 * TFormatXML, and TTextSource, which wraps TPackFile. Either returns nullptr with the reason when
 * the chosen reader cannot open the file. Callers read header records with Header, walk documents
 * with Next and Document until Next returns false, then consult Error or FullError. Describe and
 * Loadable build the chooser's summary from an opened source without loading anything.
 */
#include "packs/pack_source.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include "codes/doc_kinds.h"
#include "exchange/text/pack_file.h"
#include "exchange/xml/format_xml.h"
#include "exchange/xml/xml_kinds.h"

namespace {

// The reader's error text, prefixed with its line number only when the reader reports a line above
// zero.
QString TextError(const TTextRecordFile& f) {
  const QString text = TTextRecordFile::ErrorText(f.ErrorCode());
  return f.ErrorLine() > 0 ? QStringLiteral("Строка %1: ").arg(f.ErrorLine()) + text : text;
}

class TTextSource : public TPackSource {
public:
  bool OpenFile(const QString& path, QString* error) {
    Configure();
    if (!pack_.OpenRead(path)) return Fail(error);
    return true;
  }
  // The bytes are copied into bytes_ so that buffer_ reads an array this object owns; the buffer
  // is opened read-only before the pack reader is handed it.
  bool OpenBytes(const QByteArray& bytes, QString* error) {
    bytes_ = bytes;
    buffer_.setBuffer(&bytes_);
    buffer_.open(QIODevice::ReadOnly);
    Configure();
    if (!pack_.OpenRead(&buffer_)) return Fail(error);
    return true;
  }
  ~TTextSource() override { pack_.Close(); }

  bool IsXml() const override { return false; }
  int Version() const override { return pack_.FormatVersion(); }
  int Kind() const override { return pack_.DocumentType(); }
  bool Header(int type, TRecord& record) override { return pack_.GetRecord(type, record); }
  // Returns true for each document read whole. Once a reader error stands, every later call
  // returns false, except when ReadPastBadValues was set and the last document was read whole:
  // then the error is cleared and reading goes on. At the end, a pack announcing 3 documents of
  // its type where only 2 were read sets countError_.
  bool Next() override {
    // A document read whole leaves an error only for its own values.
    if (pack_.Error() && readPast_ && lastWhole_) pack_.ClearError();
    if (pack_.Error() || !countError_.isEmpty()) return false;
    lastWhole_ = pack_.ReadDocument();
    if (lastWhole_) {
      // Only documents of the pack's own type count toward the announced number.
      if (pack_.CurrentDocumentType() == pack_.DocumentType()) ++read_;
      return true;
    }
    // The pack's count, checked against its documents as in XML: a file
    // that lost documents at its end loads nothing.
    if (!pack_.Error() && read_ != pack_.DocumentCount())
      countError_ = QStringLiteral("Количество документов в пачке - %1 не соответствует фактическому наличию - %2")
                        .arg(pack_.DocumentCount())
                        .arg(read_);
    return false;
  }
  const TRecordNode& Document() const override { return pack_.Document(); }
  int DocumentCount() const override { return pack_.DocumentCount(); }
  // A reader error takes precedence over the count mismatch, which shows only while the reader has
  // none.
  QString Error() const override { return pack_.Error() ? TextError(pack_) : countError_; }
  void ReadPastBadValues() override { readPast_ = true; }
  QStringList BadValues() const override { return pack_.ValueFaultTexts(); }

private:
  // Runs before each OpenRead, so the reader's settings are in place before it reads anything.
  void Configure() {
    pack_.SetOemConversion(true);
    pack_.SetAcceptUnterminatedLastLine(true);
    pack_.SetRefuseCutLastLine(true);
    pack_.SetRequireAllFields(true);
  }
  bool Fail(QString* error) {
    if (error) *error = TextError(pack_);
    return false;
  }
  TPackFile pack_;
  int read_ = 0;  // documents of the pack's type
  bool readPast_ = false;
  // Whether the last ReadDocument call read its document whole; Next uses it to decide whether a
  // standing error may be cleared.
  bool lastWhole_ = false;
  QString countError_;
  // Backing store of buffer_ in OpenBytes; declared before buffer_, so it is destroyed after it.
  QByteArray bytes_;
  QBuffer buffer_;
};

class TXmlSource : public TPackSource {
public:
  TXmlSource() { xml_.SetQuiet(true); }
  bool OpenFile(const QString& path, QString* error) { return Check(xml_.OpenFile(path), error); }
  bool OpenBytes(const QByteArray& bytes, const QString& name, QString* error) {
    return Check(xml_.OpenBytes(bytes, name), error);
  }

  bool IsXml() const override { return true; }
  // The XML reader's version is fixed here rather than read from the file.
  int Version() const override { return 700; }
  int Kind() const override { return xml_.KindCode(); }
  bool Header(int type, TRecord& record) override { return xml_.GetRecord(type, record); }
  bool Next() override { return xml_.NextDocument(); }
  const TRecordNode& Document() const override { return xml_.Document(); }
  int DocumentCount() const override { return xml_.DocumentCount(); }
  QString Error() const override { return xml_.LastError(); }

private:
  // Turns the XML reader's open result into the bool result, copying its last error into error on
  // failure when error is given.
  bool Check(bool opened, QString* error) {
    if (opened) return true;
    if (error) *error = xml_.LastError();
    return false;
  }
  TFormatXML xml_;
};

// Checks only the first 100 bytes, lowered, for an XML declaration; a root element without a
// declaration is not recognised.
bool LooksXml(const QByteArray& head) {
  // Windows-1251 as the XML files are written; the root's name in any case.
  const QByteArray lower = head.left(100).toLower();
  return lower.contains("<?xml");
}

}  // namespace

// INDS packs load only from the text format; every kind not listed is refused.
bool TPackSource::Loadable(int kind, bool xml) {
  switch (kind) {
    case RecType::ANKT:
    case RecType::IN20:
    case RecType::IN30:
    case RecType::IN41:
    case RecType::IN42:
    case RecType::KONV:
    case RecType::DSV1:
    case RecType::DSV3:
      return true;
    case RecType::INDS:
      return !xml;
    default:
      return false;
  }
}

int TPackSource::ReportingYear(const TRecord& pachk) {
  // A year fits when it is not zero and lies strictly between -10000 and 10000. For example,
  // CalcYear 0 and Year 2021 give 2021; when neither fits, the pack date divided by 10000 is used.
  auto fits = [](qint64 y) { return y != 0 && y > -10000 && y < 10000; };
  const qint64 first = pachk.Int(Pachk::CalcYear), second = pachk.Int(Pachk::Year);
  if (fits(first)) return int(first);
  if (fits(second)) return int(second);
  return int(pachk.Date(Pachk::Date) / 10000);
}

std::unique_ptr<TPackSource> TPackSource::Open(const QString& path, QString* error) {
  QString why;
  // IsXmlPack can decline a file and still set why; such a file is refused outright rather than
  // tried as text, and only an empty why lets the text reader take it.
  if (TFormatXML::IsXmlPack(path, &why)) {
    auto s = std::make_unique<TXmlSource>();
    if (!s->OpenFile(path, error)) return nullptr;
    return s;
  }
  if (!why.isEmpty()) {
    if (error) *error = why;
    return nullptr;
  }
  auto s = std::make_unique<TTextSource>();
  if (!s->OpenFile(path, error)) return nullptr;
  return s;
}

// The XML reader needs both an .xml name and an XML declaration in the leading bytes; an .xml name
// without the declaration goes to the text reader.
std::unique_ptr<TPackSource> TPackSource::OpenBytes(const QByteArray& bytes, const QString& name, QString* error) {
  if (name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) && LooksXml(bytes)) {
    auto s = std::make_unique<TXmlSource>();
    if (!s->OpenBytes(bytes, name, error)) return nullptr;
    return s;
  }
  auto s = std::make_unique<TTextSource>();
  if (!s->OpenBytes(bytes, error)) return nullptr;
  return s;
}

// Returns the first bad-value text that begins with the complaint, as its fuller form. An empty
// complaint stays empty, and without a match the complaint itself is returned.
QString TPackSource::FullError() const {
  const QString e = Error();
  if (e.isEmpty()) return e;
  for (const QString& b : BadValues())
    if (b.startsWith(e)) return b;
  return e;
}

TPackFileInfo TPackSource::Describe(const QString& path) {
  TPackFileInfo info;
  // A file that fails to open leaves recognised false and the reader's reason in info.error; every
  // other field keeps its default.
  std::unique_ptr<TPackSource> s = Open(path, &info.error);
  if (!s) return info;
  info.recognised = true;
  info.xml = s->IsXml();
  info.fileType = info.xml ? QStringLiteral("Пачка XML документов ПФР") : QStringLiteral("Пачка документов ПФР");
  info.kind = s->Kind();
  info.loadable = Loadable(info.kind, info.xml);
  info.kindName = info.xml ? XmlKinds::KindName(info.kind) : Codes::KindName(info.kind, false);
  // One record is reused for the three headers; each block fills its fields only when the file has
  // that header.
  TRecord r;
  if (s->Header(RecType::ZGLV, r)) {
    info.version = r.Str(Zglv::Version);
    info.program = r.Str(Zglv::ProgramName);
    info.programVersion = r.Str(Zglv::ProgramVersion);
  }
  if (s->Header(RecType::RBTD, r)) {
    info.orgName = r.Str(Rbtd::FullName);
    info.regNum = r.Str(Rbtd::RegNum);
  }
  if (s->Header(RecType::PACHK, r)) {
    // The year here is the first year when non-zero, else the second, without the range check that
    // ReportingYear applies.
    const qint64 first = r.Int(Pachk::CalcYear), second = r.Int(Pachk::Year);
    info.year = int(first != 0 ? first : second);
    info.date = r.Date(Pachk::Date);
  }
  // The number the header announces, not a count of documents read.
  info.documents = s->DocumentCount();
  return info;
}
