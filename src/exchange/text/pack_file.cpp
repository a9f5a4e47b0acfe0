/*
 * Writes and reads pack files: lines of comma-separated fields with quoted strings, a header of
 * record types ZGLV to TIPD, then documents with nested records. On writing, PutRecord keeps
 * header records and builds one document tree, WriteDocument writes that tree to a work file, and
 * CloseWrite writes the header into a second work file, appends the documents and renames the
 * result to a name made from the registration and pack numbers. On reading, OpenRead takes the
 * header and each ReadDocument builds one document tree, which GetRecord and RecordCount query.
 * Per-type counters number documents and nested records both ways.
 */
#include "exchange/text/pack_file.h"

#include <cstring>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "exchange/text/text_cut_watch.h"
#include "platform/text.h"
#include "platform/write_fault.h"

namespace {
const QString kQuote = QStringLiteral("\"");

// Keeps everything up to the last slash or backslash, so "C:\out\PACK" gives "C:\out\" and
// "A:PACK" gives "A:"; a plain name gives an empty folder, which is the current one.
QString FolderOf(const QString& name) {
  int cut = -1;
  for (int i = 0; i < name.size(); ++i)
    if (name[i] == QLatin1Char('/') || name[i] == QLatin1Char('\\')) cut = i;
  // A drive letter without a folder ("A:PACK").
  if (cut < 0 && name.size() >= 2 && name[1] == QLatin1Char(':') && name[0].isLetter()) cut = 1;
  return cut < 0 ? QString() : name.left(cut + 1);
}

// The version is in hundredths: 401 gives "04.01".
QString VersionText(int version) {
  return QStringLiteral("%1.%2").arg(version / 100, 2, 10, QLatin1Char('0')).arg(version % 100, 2, 10, QLatin1Char('0'));
}

// A name made of the registration number must stay a plain name in the
// target folder.
bool SafeFileName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  for (QChar c : name)
    if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c)) return false;
  return true;
}

TFieldKind KindOf(const TLineField& lf, const TFieldDef& def) {
  return lf.kind == TFieldKind::AsDefined ? def.kind : lf.kind;
}
}  // namespace

// The dialect: comma separators, double quotes around strings, upper case.
TPackFile::TPackFile() {
  AddSeparator(QStringLiteral(","));
  AddQuote(kQuote, kQuote);
  SetStringQuotes(kQuote, kQuote);
  SetFieldWrap(QString(), QStringLiteral(","));
  SetCaseMode(TCaseMode::Upper);
}

// An unfinished pack loses its work file here and never reaches its final name.
TPackFile::~TPackFile() {
  if (writingPack_) {
    if (IsOpen()) Close();
    DropWorkFile();
  }
}

// A type outside the counters reads as 0.
int TPackFile::Counter(int type) const {
  return (type >= 0 && type < RecType::Count) ? counters_[type] : 0;
}

// version_ and folder_ are not reset; OpenWrite and ReadHeader set them.
void TPackFile::Reset() {
  counters_.fill(0);
  for (auto& h : header_) h.reset();
  docType_ = 0;
  docCount_ = 0;
  infoType_.clear();
  doc_ = TRecordNode();
  hasDoc_ = false;
  curType_ = 0;
  docLine_ = 0;
  finalName_.clear();
}

QByteArray TPackFile::Quoted(const QByteArray& bytes) const {
  const QByteArray& open = StringQuoteOpenOem();
  const QByteArray& close = StringQuoteCloseOem();
  QByteArray out;
  out.reserve(open.size() + bytes.size() + close.size());
  out += open;
  out += bytes;
  out += close;
  return out;
}

// --- Writing ------------------------------------------------------------------

QString TPackFile::NewWorkName(const QString& folder, bool open) {
  auto* rnd = QRandomGenerator::global();
  quint32 a = rnd->bounded(61440u), b = rnd->bounded(61440u);
  for (int attempt = 0; attempt < kWorkNameAttempts; ++attempt, ++a, ++b) {
    const QString digits = (QString::number(a) + QString::number(b)).left(7).rightJustified(7, QLatin1Char('0'));
    const QString path = folder + QLatin1Char('$') + digits + QStringLiteral(".$$$");
    if (QFileInfo::exists(path)) continue;
    if (open) {
      if (OpenNew(path)) return path;
    } else {
      QFile f(path);
      if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return path;
    }
  }
  return QString();
}

// Only the folder of name is used; the final file name comes from the header at CloseWrite, and
// until then everything goes to the work file.
bool TPackFile::OpenWrite(const QString& name) {
  ClearError();
  if (IsOpen()) {
    SetError(kTeAlreadyOpen, 0);
    return false;
  }
  Reset();
  version_ = kWriteVersion;
  folder_ = FolderOf(name);
  workName_ = NewWorkName(folder_, true);
  if (workName_.isEmpty()) {
    SetError(kTeWorkFile, 0);
    return false;
  }
  ClearError();
  writingPack_ = true;
  return true;
}

bool TPackFile::PutRecord(int type, const TRecord& record) {
  ClearError();
  // A record must carry the type it is put under, and INDS records are never put.
  if (type != record.Type() || !RecordCatalogue::HasLayout(type) || type == RecType::INDS) {
    SetError(kTeUnknownRecord, 0);
    return false;
  }
  switch (RecordCatalogue::Role(type)) {
    case TRecordRole::Header:
      // A header replaces any earlier one of its type; a TIPD with document type 0 keeps the type
      // already known.
      header_[type] = record;
      if (type == RecType::TIPD) {
        infoType_ = record.Str(Tipd::InfoType);
        if (record.Int(Tipd::DocType) != 0) docType_ = int(record.Int(Tipd::DocType));
      }
      return true;
    case TRecordRole::Document:
      // Starting a document drops any tree not yet written by WriteDocument.
      StartDocument(type, record);
      docType_ = type;
      return true;
    case TRecordRole::Nested:
      // A nested record needs a started document and a parent found by AddNested.
      if (!hasDoc_ || !AddNested(TRecordNode{record, {}})) {
        SetError(kTeSequence, 0);
        return false;
      }
      return true;
    case TRecordRole::None:
      break;
  }
  SetError(kTeUnknownRecord, 0);
  return false;
}

void TPackFile::WriteValue(const TLineField& lf, const TFieldDef& def, int type, const TRecord& rec) {
  const int i = lf.line, f = lf.field;
  switch (KindOf(lf, def)) {
    case TFieldKind::Str:
      // A string is cut to the field width only when the definition gives a width.
      PutStr(i, def.width > 0 ? rec.Str(f).left(def.width) : rec.Str(f));
      break;
    case TFieldKind::Code: {
      // A bare value: a separator or quote in it would shift every later
      // field of the line, so they are dropped.
      QString v = rec.Str(f);
      v.remove(QLatin1Char(','));
      v.remove(QLatin1Char('"'));
      v.remove(QLatin1Char('\r'));
      v.remove(QLatin1Char('\n'));
      v = v.trimmed();
      // No document number is no number, not number 0: it reads back empty.
      if (v.isEmpty() && std::strcmp(def.name, "DocNumber") != 0) v = QStringLiteral("0");
      PutRaw(i, v);
      break;
    }
    case TFieldKind::Addr:
      // An address goes out as FileText, composed from its parts where there are any.
      PutStr(i, rec.Address(f).FileText());
      break;
    case TFieldKind::InsNum:
      PutInsNum(i, rec.Str(f));
      break;
    case TFieldKind::Int:
      PutInt(i, qint32(rec.Int(f)));
      break;
    case TFieldKind::Word:
      PutWord(i, quint16(rec.Int(f)));
      break;
    case TFieldKind::Byte:
      PutByte(i, quint8(rec.Int(f)));
      break;
    case TFieldKind::Real:
      PutReal(i, kRealWidth, kRealDecimals, rec.Real(f));
      break;
    case TFieldKind::Date:
      PutDate(i, rec.Date(f));
      break;
    case TFieldKind::TypeTag:
      PutBytes(i, Quoted(RecordCatalogue::TagOem(int(rec.Int(f)))));
      break;
    case TFieldKind::OwnTag:
      PutBytes(i, Quoted(RecordCatalogue::TagOem(type)));
      break;
    case TFieldKind::Version:
      PutStr(i, VersionText(version_));
      break;
    case TFieldKind::AddrIndex:
    case TFieldKind::AddrPlain:
    case TFieldKind::Unused:
    case TFieldKind::AsDefined:
      break;
  }
}

// The tag goes into field 0 and values always follow the V4 layout, whatever version was read; by
// default the line has the type's field count plus the tag.
bool TPackFile::WriteRecordLine(const TRecord& rec, int type, int fields) {
  ClearFields();
  PutBytes(0, Quoted(RecordCatalogue::TagOem(type)));
  const auto defs = RecordCatalogue::Fields(type);
  for (const TLineField& lf : RecordCatalogue::Layout(type, TLayoutVersion::V4))
    WriteValue(lf, defs[lf.field], type, rec);
  return WriteLine(fields >= 0 ? fields : RecordCatalogue::LineFieldCount(type) + 1);
}

// Depth first, each record before its children; the first failed line stops the rest.
bool TPackFile::WriteNode(const TRecordNode& node) {
  if (!WriteRecordLine(node.record, node.record.Type())) return false;
  for (const auto& c : node.children)
    if (!WriteNode(c)) return false;
  return true;
}

bool TPackFile::WriteDocument() {
  ClearError();
  if (!IsOpen() || !writingPack_) {
    SetError(kTeNotOpen);
    return false;
  }
  if (!IsWriting()) {
    SetError(kTeWrongMode);
    return false;
  }
  if (!hasDoc_) {
    SetError(kTeSequence);
    return false;
  }
  ++counters_[curType_];  // a byte: the 256th document gets 0
  // Arranged before numbering, so numbers and counts follow the written order.
  Arrange(doc_);
  if (numbering_) {
    doc_.record.SetInt(0, counters_[curType_]);
    Renumber(doc_, true);
  }
  const bool ok = WriteNode(doc_);
  doc_.children.clear();
  hasDoc_ = false;
  return ok;
}

// Copies in blocks of kBufferSize; on any failure it returns false and leaves the partial output
// to the caller.
bool TPackFile::AppendFile(const QString& from, const QString& to) {
  QFile in(from), out(to);
  if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  std::vector<char> block(kBufferSize);
  for (;;) {
    const qint64 n = in.read(block.data(), kBufferSize);
    if (n < 0) return false;
    if (n == 0) break;
    if (TWriteFault::Write(out, block.data(), n) != n) return false;
  }
  if (!out.flush()) return false;
  out.close();
  return out.error() == QFileDevice::NoError;
}

void TPackFile::DropWorkFile() {
  if (!workName_.isEmpty()) QFile::remove(workName_);
  writingPack_ = false;
}

void TPackFile::AbandonWrite() {
  if (IsOpen()) Close();
  DropWorkFile();
  for (auto& h : header_) h.reset();
  hasDoc_ = false;
  doc_ = TRecordNode();
  ClearError();
}

bool TPackFile::CloseWrite() {
  ClearError();
  if (!writingPack_ || !IsOpen() || !IsWriting()) {
    SetError(kTeNotOpen, 0);
    return false;
  }
  // Whatever happens below, the header buffers are given up at the end,
  // and a failure leaves no file with the pack's final name behind.
  auto fail = [this](int code, const QString& assembly) {
    if (!assembly.isEmpty()) QFile::remove(assembly);
    DropWorkFile();
    for (auto& h : header_) h.reset();
    hasDoc_ = false;
    doc_ = TRecordNode();
    SetError(code, 0);
    return false;
  };

  // Closing the work file ends the document writing; a work file of zero bytes means no document
  // and is removed.
  if (!Close()) return fail(kTeWrite, QString());
  bool workGone = false;
  if (QFileInfo(workName_).size() == 0) {
    QFile::remove(workName_);
    workGone = true;
  }
  if (!header_[RecType::RBTD] || !header_[RecType::PACHK]) return fail(kTeHeaderNotFilled, QString());

  const QString base = PackFileName(header_[RecType::RBTD]->Str(Rbtd::RegNum),
                                    header_[RecType::PACHK]->Int(Pachk::Number));
  // The name is built from record values, so a separator or drive in it could put the pack outside
  // folder_; such a name is refused.
  if (!SafeFileName(base)) return fail(kTeOpenWrite, QString());
  finalName_ = folder_ + base;

  // The header and the documents are put together under a work name and
  // renamed at the end, so the final name never holds half a pack.
  const QString assembly = NewWorkName(folder_, true);
  if (assembly.isEmpty()) return fail(kTeOpenWrite, QString());
  // The TIPD count is the counter of the pack's document type.
  docCount_ = counters_[docType_];

  int err = kTeNone;
  // The header goes out in this order whatever order PutRecord received it in.
  for (int t : {int(RecType::ZGLV), int(RecType::RBTD), int(RecType::PACHK)}) {
    if (!header_[t]) {
      err = kTeHeaderNotFilled;
      break;
    }
    if (!WriteRecordLine(*header_[t], t)) {
      err = kTeHeaderWrite;
      break;
    }
  }
  if (err == kTeNone) {
    if (docType_ == 0) {
      err = kTeNoDocType;
    } else {
      TRecord tipd(RecType::TIPD);
      tipd.SetInt(Tipd::DocType, docType_);
      tipd.SetInt(Tipd::DocCount, docCount_);
      tipd.SetStr(Tipd::InfoType, infoType_);
      // TIPD gets 3 fields without an info type and 4 with one.
      if (!WriteRecordLine(tipd, RecType::TIPD, infoType_.isEmpty() ? 3 : 4)) err = kTeHeaderWrite;
    }
  }
  if (!Close() && err == kTeNone) err = kTeHeaderWrite;
  // A missing document type is reported only after the append is tried, so a failed append reports
  // kTeWrite instead; either way the assembly is removed.
  if (err != kTeNone && err != kTeNoDocType) return fail(err, assembly);
  // A pack without documents has no work file left to append: it ends here.
  if (workGone || !AppendFile(workName_, assembly)) return fail(kTeWrite, assembly);
  if (err != kTeNone) return fail(err, assembly);

  std::error_code ec;
  // The error_code form reports a failed rename without throwing; the assembly is then removed.
  std::filesystem::rename(std::filesystem::path(QFile::encodeName(assembly).toStdString()),
                          std::filesystem::path(QFile::encodeName(finalName_).toStdString()), ec);
  if (ec) return fail(kTeOpenWrite, assembly);
  DropWorkFile();
  for (auto& h : header_) h.reset();
  return true;
}

// The last six characters of the registration number, zero-padded, then the pack number as five
// digits split two and three: "123456789" and 42 give "45678900.042". An empty number becomes
// "000000"; a pack number over five digits keeps its first five.
QString TPackFile::PackFileName(const QString& regNum, qint64 packNumber) {
  QString reg = regNum.trimmed();
  if (reg.isEmpty()) reg = QStringLiteral("000000");
  const QString six = reg.right(6).rightJustified(6, QLatin1Char('0'));
  const QString num = QString::number(packNumber).rightJustified(5, QLatin1Char('0'));
  return six + num.left(2) + QLatin1Char('.') + num.mid(2, 3);
}

// --- Reading ------------------------------------------------------------------

bool TPackFile::OpenRead(const QString& name) {
  ClearError();
  if (IsOpen()) {
    SetError(kTeAlreadyOpen, 0);
    return false;
  }
  Reset();
  if (!Open(name, false)) {
    SetError(kTeOpenRead, 0);
    return false;
  }
  return ReadHeader();
}

bool TPackFile::OpenRead(QIODevice* device) {
  ClearError();
  if (IsOpen()) {
    SetError(kTeAlreadyOpen, 0);
    return false;
  }
  Reset();
  if (!OpenDevice(device, false)) {
    SetError(kTeOpenRead, 0);
    return false;
  }
  return ReadHeader();
}

// The record type of the line just read: 0 for an empty tag, -1 for a tag
// that is not in the catalogue.
int TPackFile::LineType() const {
  QByteArray tag = GetBytes(0);
  tag.replace('"', QByteArray());
  tag = tag.trimmed();
  if (tag.isEmpty()) return 0;
  const int t = RecordCatalogue::TypeOfTagOem(tag);
  return t == 0 ? -1 : t;
}

// Header lines are taken in any order up to the first other line, which is pushed back for
// ReadDocument; a repeated header type keeps its last line. Their fields are saved raw so the ZGLV
// version can be read first and then pick the layout for parsing them all.
bool TPackFile::ReadHeader() {
  TSlots saved[5];
  int lines[5] = {};
  bool have[5] = {};
  for (;;) {
    if (!ReadLine()) {
      if (Error()) {
        SetError(kTeHeaderRead, ErrorLine());
        return false;
      }
      break;
    }
    const int t = LineType();
    if (t == 0) continue;  // blank line, empty tag
    if (t >= RecType::ZGLV && t <= RecType::TIPD) {
      saved[t] = Slots();
      lines[t] = LineNumber();
      have[t] = true;
      continue;
    }
    UnreadLine();
    break;
  }
  if (!have[RecType::ZGLV]) {
    SetError(kTeHeaderIncomplete, 0);
    return false;
  }
  SetSlots(saved[RecType::ZGLV]);
  ClearError();
  // Field 0 is the tag, so the version's value sits one field further.
  const double v = GetReal(Zglv::Version + 1);
  if (Error()) {
    SetError(kTeHeaderRead, lines[RecType::ZGLV]);
    return false;
  }
  // 4.01 becomes 401; lround absorbs the double's error, e.g. 4.0099999 still gives 401.
  version_ = int(std::lround(v * 100));
  if (!RecordCatalogue::IsSupportedVersion(version_)) {
    SetError(kTeFormat, lines[RecType::ZGLV]);
    return false;
  }
  if (!have[RecType::RBTD] || !have[RecType::PACHK]) {
    SetError(kTeHeaderIncomplete, 0);
    return false;
  }
  const TLayoutVersion lv = RecordCatalogue::LayoutOf(version_);
  for (int t = RecType::ZGLV; t <= RecType::TIPD; ++t) {
    if (!have[t]) continue;
    SetSlots(saved[t]);
    ClearError();
    TRecord r(t);
    ReadRecordLine(r, t, lv);
    if (Error()) {
      SetError(kTeHeaderRead, lines[t]);
      return false;
    }
    header_[t] = r;
  }
  ClearFields();
  // The headers are parsed first; a missing TIPD or a document type 0 then fails the open.
  if (!have[RecType::TIPD] || header_[RecType::TIPD]->Int(Tipd::DocType) == 0) {
    SetError(kTeNoDocType, have[RecType::TIPD] ? lines[RecType::TIPD] : 0);
    return false;
  }
  docType_ = int(header_[RecType::TIPD]->Int(Tipd::DocType));
  docCount_ = int(header_[RecType::TIPD]->Int(Tipd::DocCount));
  infoType_ = header_[RecType::TIPD]->Str(Tipd::InfoType);
  return true;
}

void TPackFile::ReadRecordLine(TRecord& rec, int type, TLayoutVersion lv) {
  // A type whose values are not read keeps the record's defaults.
  if (!RecordCatalogue::ValuesRead(type)) return;
  const auto defs = RecordCatalogue::Fields(type);
  for (const TLineField& lf : RecordCatalogue::Layout(type, lv)) {
    const int i = lf.line, f = lf.field;
    const TFieldDef& def = defs[f];
    // Each value is read on its own, so that every one that fails is known;
    // the line keeps its first failure as its error.
    const int lineError = ErrorCode(), lineErrorAt = ErrorLine();
    if (lineError != kTeNone) ClearError();
    switch (KindOf(lf, def)) {
      case TFieldKind::Str:
      case TFieldKind::Code:
        rec.SetStr(f, GetStr(i));
        break;
      case TFieldKind::Addr: {
        TAddressBlock& a = rec.Address(f);
        const QString text = TTextCutWatch::Field(GetStr(i), TAddressBlock::kTextWidth, type, def.name);
        // Only the current format composes its addresses from parts.
        if (lv == TLayoutVersion::V4) a.Split(text);
        else a.text = text;
        break;
      }
      case TFieldKind::AddrPlain:
        rec.Address(f).text = TTextCutWatch::Field(GetStr(i), TAddressBlock::kTextWidth, type, def.name);
        break;
      case TFieldKind::AddrIndex:
        rec.Address(f).index = GetInt(i);
        break;
      case TFieldKind::InsNum:
        rec.SetStr(f, GetInsNum(i));
        break;
      case TFieldKind::Int:
        rec.SetInt(f, GetInt(i));
        break;
      case TFieldKind::Word:
        rec.SetInt(f, GetWord(i));
        break;
      case TFieldKind::Byte:
        rec.SetInt(f, GetByte(i));
        break;
      case TFieldKind::Real:
        rec.SetReal(f, GetReal(i));
        break;
      case TFieldKind::Date:
        rec.SetDate(f, GetDate(i));
        break;
      case TFieldKind::TypeTag: {
        QByteArray tag = GetBytes(i);
        tag.replace('"', QByteArray());
        rec.SetInt(f, RecordCatalogue::TypeOfTagOem(tag.trimmed()));
        break;
      }
      case TFieldKind::OwnTag: {
        QByteArray tag = GetBytes(i);
        tag.replace('"', QByteArray());
        rec.SetStr(f, Text::FromOem(tag));
        break;
      }
      case TFieldKind::Version:
        rec.SetStr(f, GetStr(i).trimmed());
        break;
      case TFieldKind::Unused:
      case TFieldKind::AsDefined:
        break;
    }
    // The fault keeps the line number and at most 40 characters of the raw value for
    // ValueFaultTexts.
    if (Error())
      valueFaults_.push_back({LineNumber(), type, f, ErrorCode(), Text::FromOem(GetBytes(i)).trimmed().left(40)});
    if (lineError != kTeNone) SetError(lineError, lineErrorAt);
  }
}

QStringList TPackFile::ValueFaultTexts() const {
  QStringList out;
  for (const TValueFault& v : valueFaults_)
    out << QStringLiteral("Строка %1: %2 (%3.%4 = \"%5\")")
               .arg(v.line)
               .arg(ErrorText(v.code), RecordCatalogue::Tag(v.type),
                    QLatin1String(RecordCatalogue::Fields(v.type)[v.field].name), v.text);
  return out;
}

void TPackFile::CheckFieldCount(int type, TLayoutVersion lv) {
  // A line with fewer fields than its type has was cut, or written by
  // mistake: its missing values would load as empty.
  if (!allFields_) return;
  int need = 0;
  if (lv == TLayoutVersion::V4) {
    need = RecordCatalogue::LineFieldCount(type) + 1;
  } else {
    for (const TLineField& lf : RecordCatalogue::Layout(type, lv)) need = std::max(need, lf.line + 1);
  }
  if (LineFields() < need && ErrorCode() == kTeNone) SetError(kTeFewFields);
}

void TPackFile::NoteFieldError() {
  // Only the first error of a document is kept, so ReadDocument can report it after reading the
  // whole document.
  if (Error() && docError_ == kTeNone) {
    docError_ = ErrorCode();
    docErrorLine_ = ErrorLine();
  }
}

void TPackFile::StartDocument(int type, const TRecord& record) {
  doc_ = TRecordNode{record, {}};
  hasDoc_ = true;
  curType_ = type;
  // A new document has no nested records, so no type has a last child yet.
  lastChild_.fill(-1);
}

// The record a record of the given type nests in: the document itself, or
// the last record of that type under its own parent. Children are appended
// and their last places remembered, so each line finds its parent at once
// however many lines the document has and in whatever order they come.
TRecordNode* TPackFile::FindParent(int parentType) {
  // Recursion climbs the rules: the parent type's own parent is found first, then the remembered
  // last child of the parent type under it; an out-of-range index gives null.
  if (parentType == curType_) return &doc_;
  const auto* rule = RecordCatalogue::RuleFor(parentType, curType_);
  TRecordNode* grand = rule ? FindParent(rule->parent) : nullptr;
  const int at = lastChild_[parentType];
  if (!grand || at < 0 || at >= int(grand->children.size())) return nullptr;
  return &grand->children[size_t(at)];
}

bool TPackFile::AddNested(TRecordNode&& node) {
  const int type = node.record.Type();
  const auto* rule = RecordCatalogue::RuleFor(type, curType_);
  TRecordNode* parent = rule ? FindParent(rule->parent) : nullptr;
  if (!parent) return false;
  parent->children.push_back(std::move(node));
  // The new node becomes the last of its type, and every type that nests in it starts with no last
  // child.
  lastChild_[type] = int(parent->children.size()) - 1;
  // A new parent has no children of its own yet.
  for (const auto& n : RecordCatalogue::Nestings())
    if (n.parent == type) lastChild_[n.child] = -1;
  return true;
}

// Brings the children into written order: grouped in the order of the
// nesting rules, in the order they came within a group.
void TPackFile::Arrange(TRecordNode& node) {
  static const auto groups = [] {
    const auto rules = RecordCatalogue::Nestings();
    std::array<int, RecType::Count> g;
    g.fill(int(rules.size()));
    // Walked from the end so each child type ends with the index of its first rule; a type without
    // a rule gets the rule count and sorts last.
    for (size_t k = rules.size(); k-- > 0;) g[size_t(rules[k].child)] = int(k);
    return g;
  }();
  std::stable_sort(node.children.begin(), node.children.end(), [](const TRecordNode& a, const TRecordNode& b) {
    return groups[size_t(a.record.Type())] < groups[size_t(b.record.Type())];
  });
  for (auto& c : node.children) Arrange(c);
}

void TPackFile::Renumber(TRecordNode& node, bool writing) {
  // The count field is always set, while child numbers are set only where the rule's flag for this
  // direction allows.
  for (const auto& rule : RecordCatalogue::Nestings()) {
    if (rule.parent != node.record.Type()) continue;
    quint8 k = 0;  // counts and numbers are byte fields, like the counters
    for (auto& c : node.children) {
      if (c.record.Type() != rule.child) continue;
      ++k;
      if (writing ? rule.numberOnWrite : rule.numberOnRead) c.record.SetInt(0, k);
    }
    node.record.SetInt(rule.countField, k);
  }
  for (auto& c : node.children) Renumber(c, writing);
}

bool TPackFile::ReadDocument() {
  ClearError();
  valueFaults_.clear();
  docError_ = kTeNone;
  docErrorLine_ = 0;
  doc_ = TRecordNode();
  hasDoc_ = false;
  curType_ = 0;
  if (!IsOpen()) {
    SetError(kTeNotOpen);
    return false;
  }
  if (IsWriting()) {
    SetError(kTeWrongMode);
    return false;
  }
  int type = 0;
  for (;;) {
    // The end of the file returns false with no error set, so callers tell the end from a failure
    // by Error().
    if (!ReadLine()) return false;  // the end, or a line error
    type = LineType();
    if (type != 0) break;
  }
  if (!RecordCatalogue::IsReadableDocument(type)) {
    SetError(kTeUnknownRecord);
    return false;
  }
  const TLayoutVersion lv = RecordCatalogue::LayoutOf(version_);
  docLine_ = LineNumber();
  // The document record takes the layout type the catalogue gives for its tag, which need not be
  // the tag's own type.
  StartDocument(type, TRecord(RecordCatalogue::LayoutType(type)));
  ReadRecordLine(doc_.record, doc_.record.Type(), lv);
  CheckFieldCount(doc_.record.Type(), lv);
  NoteFieldError();

  if (type == RecType::INDS) {
    // Whatever follows an ИНДС line up to the next one belongs to it.
    for (;;) {
      if (!ReadLine()) {
        if (Error()) return false;
        break;
      }
      if (LineType() == RecType::INDS) {
        UnreadLine();
        break;
      }
    }
  } else {
    // The nested lines, up to the first line that is not one of them or
    // the end; on a line error the document stops there.
    bool nestingOk = true;
    while (nestingOk && ReadLine()) {
      const int t = LineType();
      if (t <= 0 || !RecordCatalogue::IsNestedIn(t, type)) {
        UnreadLine();
        break;
      }
      TRecordNode node{TRecord(t), {}};
      ReadRecordLine(node.record, t, lv);
      CheckFieldCount(t, lv);
      NoteFieldError();
      // Only a record that found a parent is counted; one that did not stops the document with
      // kTeSequence.
      if (AddNested(std::move(node))) {
        ++counters_[t];
      } else {
        SetError(kTeSequence);
        nestingOk = false;
      }
    }
    // The tree is put in order even when reading failed, so what was read can still be queried.
    Arrange(doc_);
    if (!nestingOk || Error()) return false;
  }

  // Counted only after the document was read without a line or nesting failure; an INDS document
  // is counted too.
  ++counters_[type];
  if (counting_) {
    doc_.record.SetInt(0, counters_[type]);
    Renumber(doc_, false);
    if (type == docType_) docCount_ = counters_[type];
  }
  // A value error becomes the document's error while it still returns true, so callers check
  // Error() after a true result.
  if (docError_ != kTeNone) SetError(docError_, docErrorLine_);
  return true;
}

// --- Records ------------------------------------------------------------------

namespace {
// Collects every descendant of the type, depth first, each before its own children.
void Collect(const TRecordNode& node, int type, std::vector<const TRecordNode*>& out) {
  for (const auto& c : node.children) {
    if (c.record.Type() == type) out.push_back(&c);
    Collect(c, type, out);
  }
}
}  // namespace

bool TPackFile::GetRecord(int type, TRecord& record, int n) const {
  // A header type answers only n 0; an INDS document also answers for IN42, and any other type is
  // looked up by n among all its records anywhere in the tree.
  if (type >= RecType::ZGLV && type <= RecType::TIPD) {
    if (!header_[type] || n != 0) return false;
    record = *header_[type];
    return true;
  }
  if (!hasDoc_) return false;
  if (RecordCatalogue::Role(type) == TRecordRole::Document) {
    const bool match = type == curType_ || (curType_ == RecType::INDS && type == RecType::IN42);
    if (!match || n != 0) return false;
    record = doc_.record;
    return true;
  }
  std::vector<const TRecordNode*> all;
  Collect(doc_, type, all);
  if (n < 0 || n >= int(all.size())) return false;
  record = all[size_t(n)]->record;
  return true;
}

int TPackFile::RecordCount(int type) const {
  if (!hasDoc_) return 0;
  std::vector<const TRecordNode*> all;
  Collect(doc_, type, all);
  return int(all.size());
}
