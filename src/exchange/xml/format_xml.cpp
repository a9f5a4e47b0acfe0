#include "exchange/xml/format_xml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "codes/doc_kinds.h"
#include "exchange/xml/xml_kinds.h"
#include "platform/text.h"

TFormatXML::TFormatXML(TUserIo* io) : xml_(io) {}

// --- Writing -------------------------------------------------------------------

bool TFormatXML::BeginFile(int kind, const QString& templateFolder) {
  kind_ = kind;
  written_ = {};
  categoryNames_.clear();
  countryNames_.clear();
  fileName_.clear();
  zglv_ = TRecord(RecType::ZGLV);
  rbtd_ = TRecord(RecType::RBTD);
  pachk_ = TRecord(RecType::PACHK);
  haveZglv_ = haveRbtd_ = havePachk_ = false;
  ClearDocument();
  xml_.ClearError();
  error_.clear();
  return xml_.LoadTemplate(kind, templateFolder);
}

void TFormatXML::ClearDocument() {
  doc_ = TRecordNode();
  hasDoc_ = false;
  cursor_ = {};
  lastStazh_ = lastDeyat_ = lastPstzh_ = nullptr;
}

bool TFormatXML::PutRecord(int type, const TRecord& record) {
  if (type <= 0 || type >= RecType::Count || record.Type() != type) {
    NoteError(QStringLiteral("Запись неизвестного вида не заносится в XML документ"));
    return false;
  }
  switch (type) {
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
  if (!hasDoc_) {
    NoteError(QStringLiteral("Запись ") + Codes::RecordName(type) + QStringLiteral(" вне документа XML файла"));
    return false;
  }
  // The record is copied once, straight into its place.
  auto add = [&record](TRecordNode& parent) {
    parent.children.push_back(TRecordNode{record, {}});
    return true;
  };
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
    case RecType::PLGT:
      if (TRecordNode* d = lastOf(doc_, RecType::DEYAT))
        if (TRecordNode* p = lastOf(*d, RecType::PSTZH)) return add(*p);
      break;
    default:
      break;
  }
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
  if (type == kind_ || (kind_ == RecType::IN20 && type == RecType::IN30) ||
      (kind_ == RecType::IN30 && type == RecType::IN20)) {
    xml_.ClearError();
    ok = WriteDocumentElements();
    if (!ok) NoteError(QStringLiteral("Документ ") + Codes::RecordName(type) + QStringLiteral(" не записывается в XML файл"));
    else if (!xml_.LastError().isEmpty()) NoteError(xml_.LastError()), ok = false;
  } else {
    NoteError(QStringLiteral("Документ ") + Codes::RecordName(type) + QStringLiteral(" не записывается в пачку ") +
              Codes::RecordName(kind_));
  }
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

int TFormatXML::WrittenCount() const { return kind_ > 0 && kind_ < RecType::Count ? written_[kind_] : 0; }

QString TFormatXML::PackFileName(int year, const QString& regNum, qint64 packNumber) {
  return QStringLiteral("PFR-700-Y-%1-ORG-%2-DCK-%3-DPT-000000-DCK-00000.XML")
      .arg(year)
      .arg(regNum.trimmed())
      .arg(packNumber, 5, 10, QLatin1Char('0'));
}

bool TFormatXML::FinishFile() {
  const qint32 made = pachk_.Date(Pachk::Date);
  const int formingYear = made > 10000 ? made / 10000 : 0;
  int year = formingYear;
  if (!formingYear_) {
    const int reporting = int(pachk_.Int(Pachk::CalcYear) ? pachk_.Int(Pachk::CalcYear) : pachk_.Int(Pachk::Year));
    if (reporting) year = reporting;
  }
  const QString name = PackFileName(year, rbtd_.Str(Rbtd::RegNum), pachk_.Int(Pachk::Number));
  WritePackElements();
  const QString path = QDir(folder_.isEmpty() ? QDir::tempPath() : folder_).filePath(name);
  if (!xml_.SaveFile(path)) {
    NoteError(xml_.LastError());
    return false;
  }
  fileName_ = path;
  return true;
}

// --- Reading -------------------------------------------------------------------

bool TFormatXML::IsXmlPack(const QString& path, QString* error) {
  if (!path.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)) return false;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error)
      *error = QStringLiteral("Ошибка чтения файла ") + path + QStringLiteral("  (") + QString::number(int(f.error())) +
               QLatin1Char(')');
    return false;
  }
  const QByteArray head = f.read(100);
  // Lower-cased in windows-1251, as the file is written.
  const QByteArray lower = Text::LowerBytes(head, Text::TCodePage::Cp1251);
  return lower.contains("<?xml version=\"1.0\"") && lower.contains(Text::ToAnsi(QStringLiteral("<файлпфр>")));
}

// Reading notes its errors itself; writing leaves them with the DOM.
QString TFormatXML::LastError() const { return error_.isEmpty() ? xml_.LastError() : error_; }

void TFormatXML::NoteError(const QString& text) {
  // The first error of a file is the one reported; later ones follow it.
  if (error_.isEmpty()) error_ = text;
  else if (!error_.contains(text)) error_ += QLatin1Char('\n') + text;
}

void TFormatXML::ResetReading() {
  xml_.SetDocumentElement(QString());
  error_.clear();
  documents_.clear();
  next_ = 0;
  announced_ = 0;
  kind_ = 0;
  read_ = {};
  zglv_ = TRecord(RecType::ZGLV);
  rbtd_ = TRecord(RecType::RBTD);
  pachk_ = TRecord(RecType::PACHK);
  haveZglv_ = haveRbtd_ = havePachk_ = false;
  ClearDocument();
  xml_.ClearError();
}

bool TFormatXML::OpenFile(const QString& path) {
  ResetReading();
  if (!xml_.OpenFile(path)) {
    error_ = xml_.LastError();
    return false;
  }
  return ReadOpened();
}

bool TFormatXML::OpenBytes(const QByteArray& bytes, const QString& name) {
  ResetReading();
  if (!xml_.OpenBytes(bytes, name)) {
    error_ = xml_.LastError();
    return false;
  }
  return ReadOpened();
}

bool TFormatXML::ReadOpened() {
  const QString docElement =
      xml_.GetText(1, QStringLiteral("СоставДокументов/НаличиеДокументов/ТипДокумента")).trimmed();
  if (!docElement.isEmpty()) documents_ = xml_.ElementsNamed(docElement);
  xml_.SetDocumentElement(docElement);
  kind_ = XmlKinds::KindOfElement(docElement);
  announced_ = int(Number(1, QStringLiteral("СоставДокументов/НаличиеДокументов/Количество")));
  if (announced_ != int(documents_.size()))
    NoteError(QStringLiteral("     Количество документов в пачке - ") + QString::number(announced_) +
              QStringLiteral("\n\r") + QStringLiteral(" не соответствует фактическому наличию - ") +
              QString::number(documents_.size()));
  ReadPackElements();
  haveZglv_ = haveRbtd_ = havePachk_ = true;
  return true;
}

bool TFormatXML::NextDocument() {
  ClearDocument();
  if (next_ >= documents_.size()) return false;
  ReadDocumentElements(documents_[next_++]);
  return true;
}

bool TFormatXML::GetRecord(int type, TRecord& record) {
  switch (type) {
    case RecType::ZGLV: if (!haveZglv_) return false; record = zglv_; return true;
    case RecType::RBTD: if (!haveRbtd_) return false; record = rbtd_; return true;
    case RecType::PACHK: if (!havePachk_) return false; record = pachk_; return true;
    case RecType::TIPD:
      // What the text format's ТИПД line says: the kind, the announced
      // count and the information type.
      if (!havePachk_) return false;
      record = TRecord(RecType::TIPD);
      record.SetInt(Tipd::DocType, kind_);
      record.SetInt(Tipd::DocCount, announced_);
      record.SetStr(Tipd::InfoType, pachk_.Str(Pachk::InfoType));
      return true;
    default: break;
  }
  if (!hasDoc_ || type <= 0 || type >= RecType::Count) return false;
  if (type == doc_.record.Type()) {
    record = doc_.record;
    return true;
  }
  const TRecordNode* parent = &doc_;
  const TRecordNode** last = nullptr;
  switch (type) {
    case RecType::STAZH: last = &lastStazh_; break;
    case RecType::DEYAT: last = &lastDeyat_; break;
    case RecType::LGOT: parent = lastStazh_; break;
    case RecType::PSTZH: parent = lastDeyat_; last = &lastPstzh_; break;
    case RecType::PLGT: parent = lastPstzh_; break;
    default: break;
  }
  if (!parent) return false;
  int& cur = cursor_[type];
  int seen = 0;
  for (const TRecordNode& c : parent->children) {
    if (c.record.Type() != type) continue;
    if (seen++ == cur) {
      ++cur;
      record = c.record;
      if (last) {
        *last = &c;
        // A new parent: its children are handed out from the first.
        if (type == RecType::STAZH) cursor_[RecType::LGOT] = 0;
        if (type == RecType::DEYAT) cursor_[RecType::PSTZH] = 0, lastPstzh_ = nullptr;
        if (type == RecType::PSTZH) cursor_[RecType::PLGT] = 0;
      }
      return true;
    }
  }
  return false;
}
