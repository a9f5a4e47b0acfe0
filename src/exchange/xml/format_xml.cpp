// TFormatXML: construction, writing a pack file, and the error notes that
// reading (format_xml_read.cpp) shares.
#include "exchange/xml/format_xml.h"

#include <QDir>

#include "codes/doc_kinds.h"

// The DOM helper is built with the io object. Every other member starts from its initialiser, so
// BeginFile has to run before the first PutRecord of a file.
TFormatXML::TFormatXML(TUserIo* io) : xml_(io) {}

// --- Writing -------------------------------------------------------------------

bool TFormatXML::BeginFile(int kind, const QString& templateFolder) {
  // Each per-file value is reset before the template loads: counts, cached category and country
  // names, the previous file name, the header records and the noted errors. The result is that of
  // loading the template for the kind.
  kind_ = kind;
  written_ = {};
  categoryNames_.clear();
  countryNames_.clear();
  fileName_.clear();
  ClearRecords();
  return xml_.LoadTemplate(kind, templateFolder);
}

bool TFormatXML::PutRecord(int type, const TRecord& record) {
  // A type outside the catalogue's range, or a record whose own type differs from the one given,
  // is refused before anything is stored.
  if (type <= 0 || type >= RecType::Count || record.Type() != type) {
    NoteError(QStringLiteral("Запись неизвестного вида не заносится в XML документ"));
    return false;
  }
  switch (type) {
    // Putting a header record again replaces the stored copy. FinishFile uses the РБТД and ПАЧК
    // stored when it runs.
    case RecType::ZGLV: zglv_ = record; haveZglv_ = true; return true;
    case RecType::RBTD: rbtd_ = record; haveRbtd_ = true; return true;
    case RecType::PACHK: pachk_ = record; havePachk_ = true; return true;
    // Accepted, never written.
    case RecType::SPVP:
    case RecType::TERR:
    case RecType::OSOB:
    case RecType::VYSL:
      return true;
    case RecType::ANKT: case RecType::OBMN: case RecType::DUBL: case RecType::VPSK: case RecType::SMRT:
    case RecType::IN20: case RecType::IN30: case RecType::IN41: case RecType::IN42: case RecType::VUPL:
    case RecType::KONV: case RecType::DSV1: case RecType::DSV3:
      // A second document record before EmitDocument is refused, and the open document is kept as
      // it was.
      if (hasDoc_) {  // one document at a time
        NoteError(QStringLiteral("Документ ") + Codes::RecordName(type) +
                  QStringLiteral(" начат, пока предыдущий не записан в XML файл"));
        return false;
      }
      doc_ = TRecordNode{record, {}};
      hasDoc_ = true;
      return true;
    default:
      break;
  }
  // Only nested record types get this far, and they need an open document to hang under.
  if (!hasDoc_) {
    NoteError(QStringLiteral("Запись ") + Codes::RecordName(type) + QStringLiteral(" вне документа XML файла"));
    return false;
  }
  // The record is copied once, straight into its place.
  auto add = [&record](TRecordNode& parent) {
    parent.children.push_back(TRecordNode{record, {}});
    return true;
  };
  // The search runs from the back, so it finds the parent put most recently. For STAZH, LGOT,
  // STAZH, LGOT, each LGOT goes under the STAZH just before it.
  auto lastOf = [](TRecordNode& parent, int t) -> TRecordNode* {
    for (auto it = parent.children.rbegin(); it != parent.children.rend(); ++it)
      if (it->record.Type() == t) return &*it;
    return nullptr;
  };
  switch (type) {
    case RecType::NCHSL: case RecType::STAZH: case RecType::DEYAT:
    case RecType::ZNCHL: case RecType::UPLCH: case RecType::ZKNC:
      return add(doc_);
    case RecType::LGOT:
      if (TRecordNode* s = lastOf(doc_, RecType::STAZH)) return add(*s);
      break;
    case RecType::PSTZH:
      if (TRecordNode* d = lastOf(doc_, RecType::DEYAT)) return add(*d);
      break;
    // Both parents must exist: the last DEYAT, and the last PSTZH under that DEYAT. A PSTZH under
    // an earlier DEYAT does not count.
    case RecType::PLGT:
      if (TRecordNode* d = lastOf(doc_, RecType::DEYAT))
        if (TRecordNode* p = lastOf(*d, RecType::PSTZH)) return add(*p);
      break;
    default:
      break;
  }
  // Reached by a nested record whose parent is missing, and by a type none of the cases above
  // handles.
  NoteError(QStringLiteral("Запись ") + Codes::RecordName(type) + QStringLiteral(" без записи, к которой она относится, в XML документе"));
  return false;
}

bool TFormatXML::EmitDocument() {
  if (!hasDoc_) {
    NoteError(QStringLiteral("Нет документа для записи в XML файл"));
    return false;
  }
  const int type = doc_.record.Type();
  bool ok = false;
  // A document may go into a pack of its own kind. ИН-20 and ИН-30 documents may also go into each
  // other's packs.
  if (type == kind_ || (kind_ == RecType::IN20 && type == RecType::IN30) ||
      (kind_ == RecType::IN30 && type == RecType::IN20)) {
    // The DOM error is cleared first, so an error left after writing belongs to this document. In
    // that case the document fails even though WriteDocumentElements returned true.
    xml_.ClearError();
    ok = WriteDocumentElements();
    if (!ok) NoteError(QStringLiteral("Документ ") + Codes::RecordName(type) + QStringLiteral(" не записывается в XML файл"));
    else if (!xml_.LastError().isEmpty()) NoteError(xml_.LastError()), ok = false;
  } else {
    NoteError(QStringLiteral("Документ ") + Codes::RecordName(type) + QStringLiteral(" не записывается в пачку ") +
              Codes::RecordName(kind_));
  }
  // A document that passed is appended and counted under its own type. A failed one is discarded
  // from the DOM. The open document is cleared either way, so the next one can start after a
  // failure.
  if (ok) {
    ok = xml_.AppendDocument();
    if (ok) ++written_[type];
    else NoteError(xml_.LastError().isEmpty() ? QStringLiteral("Ошибка добавления документа в XML файл") : xml_.LastError());
  } else {
    xml_.DiscardDocument();
  }
  ClearDocument();
  return ok;
}

// Counts are kept by document type, so ИН-30 documents written into an ИН-20 pack, or the reverse,
// are not counted here. Outside the catalogue's range the count is 0.
int TFormatXML::WrittenCount() const { return kind_ > 0 && kind_ < RecType::Count ? written_[kind_] : 0; }

// Example: year 2004, regNum " 067-001-000123 " and pack number 7 give
// "PFR-700-Y-2004-ORG-067-001-000123-DCK-00007-DPT-000000-DCK-00000.XML". The number is padded to
// five digits.
QString TFormatXML::PackFileName(int year, const QString& regNum, qint64 packNumber) {
  return QStringLiteral("PFR-700-Y-%1-ORG-%2-DCK-%3-DPT-000000-DCK-00000.XML")
      .arg(year)
      .arg(regNum.trimmed())
      .arg(packNumber, 5, 10, QLatin1Char('0'));
}

bool TFormatXML::FinishFile() {
  // The date is packed as yyyymmdd, so 20040415 gives the forming year 2004. A zero date gives
  // year 0.
  const qint32 made = pachk_.Date(Pachk::Date);
  const int formingYear = made > 10000 ? made / 10000 : 0;
  int year = formingYear;
  // Under the reporting-year rule, the calculation year is used when it is set, and the pack's
  // year otherwise. If both are 0, the forming year is kept.
  if (!formingYear_) {
    const int reporting = int(pachk_.Int(Pachk::CalcYear) ? pachk_.Int(Pachk::CalcYear) : pachk_.Int(Pachk::Year));
    if (reporting) year = reporting;
  }
  const QString name = PackFileName(year, rbtd_.Str(Rbtd::RegNum), pachk_.Int(Pachk::Number));
  WritePackElements();
  // With no output folder set, the file goes to the system's temporary folder.
  const QString path = QDir(folder_.isEmpty() ? QDir::tempPath() : folder_).filePath(name);
  if (!xml_.SaveFile(path)) {
    NoteError(xml_.LastError());
    return false;
  }
  // The file name is set only after a successful save, so FileName stays empty after a failed one.
  fileName_ = path;
  return true;
}

// --- Shared by both directions -----------------------------------------------

void TFormatXML::ClearDocument() {
  // The hand-out cursors and the last-parent pointers point into doc_, so they are reset together
  // with it.
  doc_ = TRecordNode();
  hasDoc_ = false;
  cursor_ = {};
  lastStazh_ = lastDeyat_ = lastPstzh_ = nullptr;
}

// A file, written or read, starts with no records and no errors.
void TFormatXML::ClearRecords() {
  zglv_ = TRecord(RecType::ZGLV);
  rbtd_ = TRecord(RecType::RBTD);
  pachk_ = TRecord(RecType::PACHK);
  haveZglv_ = haveRbtd_ = havePachk_ = false;
  ClearDocument();
  xml_.ClearError();
  error_.clear();
}

// Reading notes its errors itself; writing leaves them with the DOM.
QString TFormatXML::LastError() const { return error_.isEmpty() ? xml_.LastError() : error_; }

// A text already contained in the noted errors is not appended again, so an error repeated for
// every document appears once.
void TFormatXML::NoteError(const QString& text) {
  // The first error of a file is the one reported; later ones follow it.
  if (error_.isEmpty()) error_ = text;
  else if (!error_.contains(text)) error_ += QLatin1Char('\n') + text;
}
