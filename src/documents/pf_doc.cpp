/*
 * Forms one run of exchange documents. It keeps the run's options, templates and per-pack
 * counters, and at construction picks either a text pack writer or an XML writer, which Writer and
 * Put then hand every record to. BuildExportOrder or BuildSingleOrder fills the export order from
 * the person table with keys made of a group key followed by a sort key, and GoToCurrent then
 * moves the source table onto each entry in turn. The counters feed the printed form, inventory
 * and list values, the header records that BeginPackRecords writes, and the registry row of
 * RecordDocument. Kinds override the virtual hooks; here they return defaults or do nothing.
 */
#include "documents/pf_doc.h"

#include <QFileInfo>
#include <algorithm>
#include <unordered_map>

#include "codes/display_forms.h"
#include "codes/doc_kinds.h"
#include "codes/type_codes.h"
#include "documents/doc_values.h"
#include "documents/form_texts.h"
#include "exchange/xml/format_xml.h"
#include "platform/text.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "storage/view_guards.h"

using FormTexts::Is;

namespace {

const QString kTemplateMissing = QStringLiteral("Не найден шаблон формы:\n");

}  // namespace

// Exactly one of pack_ and xmlWriter_ is created, so Writer always has a target. The name lambdas
// capture this, so the XML writer must not outlive the document. SetOptions runs after source_ is
// taken, so its defaults apply and the sort key width reflects the person table.
TPFDoc::TPFDoc(TDataBox& box, bool xml)
    : box_(box), xml_(xml), zglv_(RecType::ZGLV), rbtd_(RecType::RBTD), pachk_(RecType::PACHK) {
  if (xml_) {
    xmlWriter_ = std::make_unique<TFormatXML>(&box_.Io());
    // A writing error ends the run with its text; shown once, by the caller.
    xmlWriter_->SetQuiet(true);
    xmlWriter_->SetCategoryNames([this](const QString& code) { return box_.CategoryName(code); });
    xmlWriter_->SetCountryNames([this](int code) { return box_.CountryName(code); });
  } else {
    pack_ = std::make_unique<TPackFile>();
  }
  source_ = box_.Table(QStringLiteral("Dbf_PersInfo"));
  SetOptions(TDocOptions());
}

TPFDoc::~TPFDoc() = default;

// In XML mode pack_ is null, so the XML writer is returned.
TRecordWriter& TPFDoc::Writer() {
  if (pack_) return *pack_;
  return *xmlWriter_;
}

// ------------------------------------------------------------ parameters

namespace {
// An empty name, a directory or an unreadable file all count as missing.
bool TemplateReadable(const QString& file) {
  const QFileInfo fi(file);
  return !file.isEmpty() && fi.isFile() && fi.isReadable();
}
}  // namespace

// The index is 1-based. Any index other than 1 or 2 returns false with no message and touches
// neither slot. The slot is cleared before the check, so a failed call leaves it empty rather than
// keeping an earlier file.
bool TPFDoc::SetFormTemplate(int index, const QString& file) {
  if (index < 1 || index > 2) return false;
  formTemplates_[index - 1].clear();
  if (!TemplateReadable(file)) {
    box_.Io().Error(kTemplateMissing + file);
    return false;
  }
  formTemplates_[index - 1] = file;
  return true;
}

// Cleared before the check, as in SetFormTemplate, so a failed call leaves no template.
bool TPFDoc::SetInventoryTemplate(const QString& file) {
  inventoryTemplate_.clear();
  if (!TemplateReadable(file)) {
    box_.Io().Error(kTemplateMissing + file);
    return false;
  }
  inventoryTemplate_ = file;
  return true;
}

bool TPFDoc::SetListTemplate(const QString& file) {
  listTemplate_.clear();
  if (!TemplateReadable(file)) {
    box_.Io().Error(kTemplateMissing + file);
    return false;
  }
  listTemplate_ = file;
  return true;
}

QString TPFDoc::FormTemplate(int index) const {
  return index >= 1 && index <= 2 ? formTemplates_[index - 1] : QString();
}

// The width depends on this table's field widths, so it is recomputed here. A null table gives
// width 0 for any sort order.
void TPFDoc::SetSourceTable(TDbTable* table) {
  source_ = table;
  ComputeSortKeyWidth();
}

// Every method that reads the person goes through here, so a run without a table stops with
// TKvError instead of dereferencing null.
TDbTable& TPFDoc::SourceTable() {
  if (!source_) throw TKvError(QStringLiteral("Не открыта таблица застрахованных лиц"));
  return *source_;
}

void TPFDoc::SetKind(int code) {
  kind_ = code;
  docTypeText_ = Codes::RecordName(code);
}

// The old options are kept so that an out-of-range sort order or list position falls back to the
// previous value rather than to a default.
void TPFDoc::SetOptions(const TDocOptions& options) {
  const TDocOptions before = options_;
  options_ = options;
  if (options_.docLimit <= 0) options_.docLimit = kDefaultLimit;
  if (options_.sheetLimit <= 0) options_.sheetLimit = kDefaultLimit;
  if (options_.startNumber <= 0) options_.startNumber = 1;
  if (!options_.date.isValid()) options_.date = QDate::currentDate();
  if (options_.sortOrder < kSortNone || options_.sortOrder > kSortByClockNum) options_.sortOrder = before.sortOrder;
  if (options_.listPosition < kListNone || options_.listPosition > kListAtEnd)
    options_.listPosition = before.listPosition;
  ComputeSortKeyWidth();
}

// A missing field or a closed table adds 0. For example, FAM, NAME1 and NAME2 of widths 20, 15 and
// 15 give 50. IndexGroupKey cuts exactly this many bytes off each key, so this width must match
// the bytes SortKey produces.
void TPFDoc::ComputeSortKeyWidth() {
  auto width = [this](const char* field) {
    if (!source_ || !source_->IsOpen()) return 0;
    const int i = source_->FieldIndex(QString::fromLatin1(field));
    return i < 0 ? 0 : source_->Field(i).width;
  };
  switch (options_.sortOrder) {
    case kSortByName: sortKeyWidth_ = width("FAM") + width("NAME1") + width("NAME2"); break;
    case kSortByInsNum: sortKeyWidth_ = width("PFNUM"); break;
    case kSortByClockNum: sortKeyWidth_ = width("CLOCKNUM"); break;
    default: sortKeyWidth_ = 0; break;
  }
}

// Nothing here clears reform_, so once set, every later BuildExportOrder walks this list.
void TPFDoc::SetReformOrder(std::vector<qint64> persons) {
  reformPersons_ = std::move(persons);
  reform_ = true;
}

// ------------------------------------------------------------ counters

void TPFDoc::CountDocument() {
  // Adds whatever SetSheetsOfDocument last set, so that must be called first.
  ++docsInPack_;
  sheetsInPack_ += sheetsOfDoc_;
}

void TPFDoc::NextPack() {
  ++packsDone_;
  ResetPackCounters();
}

// packGroupKey_ is not touched; it keeps the key remembered for the pack.
void TPFDoc::ResetPackCounters() {
  docsInPack_ = 0;
  sheetsInPack_ = 0;
  sheetsOfDoc_ = 0;
  personPos_ = 0;
  sheetShift_ = 0;
}

qint32 TPFDoc::DateMadePacked() const { return DocValues::PackedDate(options_.date); }

void TPFDoc::SetGroupCodes(const QString& category, const QString& addTariff, const QString& infoType,
                           const QString& corrType, const QString& terrCond) {
  category_ = category;
  addTariff_ = addTariff;
  infoType_ = infoType;
  corrType_ = corrType;
  terrCond_ = terrCond;
}

// ------------------------------------------------------------ export order

QByteArray TPFDoc::SortKey() {
  TDbTable& p = SourceTable();
  switch (options_.sortOrder) {
    case kSortByName:
      // The stored bytes are the fields padded with blanks to their widths.
      return p.GetRaw("FAM") + p.GetRaw("NAME1") + p.GetRaw("NAME2");
    case kSortByInsNum:
      return p.GetRaw("PFNUM");
    case kSortByClockNum:
      return Text::ToOem(p.GetString("CLOCKNUM").trimmed().rightJustified(sortKeyWidth_, QLatin1Char('0')));
    default:
      return {};
  }
}

// The table position is saved and restored around the walk. Each accepted person's key is the
// group key, cut or blank-padded to exactly GroupKeyWidth bytes, followed by the sort key.
void TPFDoc::BuildExportOrder(const std::function<bool()>& leaveOut) {
  TDbTable& p = SourceTable();
  order_.Clear();
  const Dbf::TPosition saved = p.SavePosition();
  const int width = GroupKeyWidth();
  const bool ownChildren = ScopesOwnChildren();
  {
    // The person's moves leave the child tables alone when the kind puts
    // on the person only what it reads.
    const TBusyGuard quiet(box_, ownChildren || box_.Busy());
    const bool needsNumber = NeedsInsNum();
    auto addCurrent = [&] {
      // Unless the kind scopes its own children, the child tables follow each row before leaveOut
      // and Include run, so both can read them.
      if (!ownChildren) box_.ScopeChildren();
      if (leaveOut && leaveOut()) return;
      if (!Include()) return;
      // Persons without an insurance number are dropped with a remark only after leaveOut and
      // Include accepted them.
      if (needsNumber && !HasInsNum(p)) {
        // The fund's reader, and ours, refuse such a document: the whole
        // pack would not load.
        Remark(QStringLiteral("Не включен в пачку (нет страхового номера): ") + PersonName());
        return;
      }
      QByteArray key = Text::ToOem(GroupKey()).leftJustified(width, ' ', true);
      order_.Add(key + SortKey(), p.RecNo(), p.GetInt("UNIQNUM"), KeepPerson());
    };
    if (reform_) {
      // UNIQNUM is mapped to its record number. emplace keeps the first row of a duplicated
      // UNIQNUM. Listed persons with no row are skipped silently, and a person listed twice is
      // added twice.
      std::unordered_map<qint64, quint32> rows;
      for (p.First(); !p.Eof(); p.Next()) rows.emplace(p.GetInt("UNIQNUM"), p.RecNo());
      for (qint64 person : reformPersons_) {
        const auto it = rows.find(person);
        if (it != rows.end() && p.GoTo(it->second)) addCurrent();
      }
    } else {
      for (p.First(); !p.Eof(); p.Next()) addCurrent();
    }
    p.RestorePosition(saved);
  }
  // With the guard released, the child tables are put back on the restored person.
  if (ownChildren) box_.RescopeChildren();
  else box_.ScopeChildren();
  order_.Sort();
}

// A record number of 0 means no current row, which leaves the order empty. leaveOut, Include and
// the insurance-number check are not applied here.
void TPFDoc::BuildSingleOrder() {
  TDbTable& p = SourceTable();
  order_.Clear();
  if (p.RecNo() == 0) return;
  box_.ScopeChildren();
  const QByteArray key = Text::ToOem(GroupKey()).leftJustified(GroupKeyWidth(), ' ', true);
  order_.Add(key + SortKey(), p.RecNo(), p.GetInt("UNIQNUM"));
  order_.Sort();
}

// kept below 0 means KeepPerson returned -1 when the order was built, so the child tables must
// follow the move. The order's position is not advanced here.
bool TPFDoc::GoToCurrent() {
  if (order_.Eof()) return false;
  const TExportOrder::TEntry& e = order_.Current();
  if (e.kept < 0) {
    if (!SourceTable().GoTo(e.recNo)) return false;
    box_.ScopeChildren();
    return true;
  }
  // The kind serves this person from what it kept: the child tables need
  // not follow the move.
  const TBusyGuard quiet(box_);
  return SourceTable().GoTo(e.recNo);
}

QString TPFDoc::IndexGroupKey() const {
  const QByteArray& key = order_.Current().key;
  // qMax keeps a key shorter than the sort key width from giving a negative length.
  return Text::FromOem(key.left(qMax(0, int(key.size()) - sortKeyWidth_)));
}

// ------------------------------------------------------------ operations

void TPFDoc::AddProtocolLines(QStringList& lines) {
  QString file;
  if (pack_) file = QFileInfo(pack_->FinalFileName()).fileName();
  else if (xmlWriter_) file = QFileInfo(xmlWriter_->FileName()).fileName();
  lines << QStringLiteral(" ") << QStringLiteral("Имя файла пачки: ") + file
        << QStringLiteral("Тип документа: ") + Codes::KindName(kind_, false)
        << QStringLiteral("Документов в пачке: ") + QString::number(docsInPack_)
        << QStringLiteral("Застрахованных лиц в пачке: ") + QString::number(docsInPack_)
        << QStringLiteral("Код категории застрахованного лица: ") + category_
        << QStringLiteral("Код дополнительного тарифа: ") + addTariff_
        << QStringLiteral("Тип сведений: ") + infoType_ << QStringLiteral("Вид корректировки: ") + corrType_
        << QStringLiteral("Территориальные условия: ") + terrCond_
        << QStringLiteral("Листов в пачке: ") + QString::number(sheetsInPack_) << QStringLiteral(" ");
}

void TPFDoc::RememberGroupKey() { packGroupKey_ = IndexGroupKey(); }

QString TPFDoc::NextGroupKey() { return IndexGroupKey(); }

// Checked before the current document is counted. With a sheet limit of 200 and 195 sheets in the
// pack, a 6-sheet document makes the pack full (200 < 201), but a 5-sheet one does not.
bool TPFDoc::PackFull() {
  return docsInPack_ >= options_.docLimit || options_.sheetLimit < sheetsInPack_ + sheetsOfDoc_;
}

// With a one-byte blank group key, all persons share one group, so the order follows the sort key
// alone.
int TPFDoc::GroupKeyWidth() { return 1; }

QString TPFDoc::GroupKey() { return QStringLiteral(" "); }

bool TPFDoc::Include() { return true; }

// A known name always answers true, giving an empty string when there is no organisation row. A
// REGNUM without dashes is formatted from its digits.
bool TPFDoc::OrganisationValue(const QString& name, QVariant& value) {
  static const char* const kNames[] = {"REGNUM", "INN", "KPP", "SHORTNAME", "POSTHEAD", "NAMEHEAD"};
  for (const char* n : kNames) {
    if (!Is(name, n)) continue;
    TDbTable* org = OrganisationRow();
    QString v = org ? DocValues::Trimmed(*org, QString::fromLatin1(n)) : QString();
    if (Is(name, "REGNUM") && !v.contains(QLatin1Char('-'))) v = Codes::RegNumFromDigits(v);
    value = v;
    return true;
  }
  return false;
}

std::vector<TFormRow> TPFDoc::FormRows(const QString& dataSet) {
  if (Is(dataSet, "List")) return ListRows();
  return {};
}

std::vector<TFormRow> TPFDoc::ListRows() const {
  std::vector<TFormRow> rows;
  for (const TListEntry& e : list_)
    rows.push_back({{"fam", e.fam},
                    {"name1", e.name1},
                    {"name2", e.name2},
                    {"pfnum", e.pfNum},
                    {"packnum", QString::number(e.packNum)},
                    {"numinpack", QString::number(e.numInPack)},
                    {"firstlist", QString::number(e.firstSheet)},
                    {"listcount", QString::number(e.sheetCount)}});
  return rows;
}

QString TPFDoc::FormFileName(int) const { return {}; }

// The person position and document number are 0-based counters shown 1-based. ShiftPage and
// FirstSheet read sheetsInPack_ before CountDocument adds this document.
bool TPFDoc::FormValue(const QString& name, QVariant& value) {
  if (OrganisationValue(name, value)) return true;
  if (Is(name, "DateMadeShort")) value = options_.date.toString(Qt::ISODate);
  else if (Is(name, "DateMade")) value = Codes::DateInWords(options_.date);
  else if (Is(name, "CalcYear")) value = options_.year;
  else if (Is(name, "F_MANNO")) value = personPos_ + 1;
  else if (Is(name, "RShiftPage")) value = sheetShift_;
  else if (Is(name, "F_DOCNO")) value = docsInPack_ + 1;
  else if (Is(name, "ShiftPage")) value = sheetsInPack_;
  // The document's first sheet in the pack, as the list of insured persons
  // numbers it (the sheets before it are counted from 1).
  else if (Is(name, "FirstSheet")) value = sheetsInPack_ + 1;
  else if (Is(name, "TotalPages")) value = sheetsOfDoc_;
  else if (Is(name, "RepQuart")) value = options_.quarter;
  else return false;
  return true;
}

// The names in the two fixed lists always answer an empty string or 0. Organisation names are
// checked first.
bool TPFDoc::InventoryValue(const QString& name, QVariant& value) {
  static const char* const kEmpty[] = {"DopCode", "CatCode", "TerrCond", "OtherDocName", "QUARTLIST"};
  static const char* const kZero[] = {"SZVK_DocAmount", "ADV_1_Amount", "ADV_2_Amount", "ADV_3_Amount",
                                      "SZV4_DocAmount", "SZV4_PeopleAmount", "SZV3_DocAmount",
                                      "Other_DocAmount", "InsurePartSum", "AccumPartSum", "AddTarifSum",
                                      "CalcYear", "OldCalcYear", "TotalSal", "TotalIncap"};
  if (OrganisationValue(name, value)) return true;
  for (const char* n : kEmpty)
    if (Is(name, n)) {
      value = QString();
      return true;
    }
  for (const char* n : kZero)
    if (Is(name, n)) {
      value = 0;
      return true;
    }
  if (Is(name, "BoundleNo")) value = CurrentPackNumber();
  else if (Is(name, "DateMade")) value = Codes::DateInWords(options_.date);
  else if (Is(name, "DateMadeShort")) value = options_.date.toString(Qt::ISODate);
  else if (Is(name, "InfoType")) value = Codes::InfoTypeCode(infoType_);
  else if (Is(name, "CorrType")) value = Codes::CorrTypeCode(corrType_);
  else return false;
  return true;
}

// An index outside the list reads a default entry, so the name fields come back empty and the
// numbers 0.
bool TPFDoc::ListValue(const QString& name, QVariant& value) const {
  if (Is(name, "DateMade")) {
    value = Codes::DateInWords(options_.date);
    return true;
  }
  if (Is(name, "ManCount")) {
    value = int(list_.size());
    return true;
  }
  if (Is(name, "ManIndex")) {
    value = listIndex_;
    return true;
  }
  static const TListEntry kNone;
  const TListEntry& e = listIndex_ >= 0 && listIndex_ < int(list_.size()) ? list_[size_t(listIndex_)] : kNone;
  if (Is(name, "Fam")) value = e.fam;
  else if (Is(name, "Name1")) value = e.name1;
  else if (Is(name, "Name2")) value = e.name2;
  else if (Is(name, "PFNum")) value = e.pfNum;
  else if (Is(name, "PackNum")) value = e.packNum;
  else if (Is(name, "NumInPack")) value = e.numInPack;
  else if (Is(name, "FirstList")) value = e.firstSheet;
  else if (Is(name, "ListCount")) value = e.sheetCount;
  else return false;
  return true;
}

namespace {

// The address fields of the document records that carry one.
struct TAddressFields {
  // count says how many of the two slots are used. The default {} has count 0, so NoteCutAddresses
  // checks nothing for other record types.
  struct {
    int field;
    const char* what;
  } at[2];
  int count = 0;
};

TAddressFields AddressFields(int type) {
  switch (type) {
    case RecType::ANKT: return {{{Ankt::RegAddress, "адрес регистрации"}, {Ankt::FactAddress, "фактический адрес"}}, 2};
    case RecType::OBMN: return {{{Obmn::RegAddress, "адрес регистрации"}, {Obmn::FactAddress, "фактический адрес"}}, 2};
    case RecType::DUBL: return {{{Dubl::RegAddress, "адрес регистрации"}, {Dubl::FactAddress, "фактический адрес"}}, 2};
    case RecType::IN41: return {{{In41::Address, "адрес"}, {0, nullptr}}, 1};
    case RecType::IN42: return {{{In42::Address, "адрес"}, {0, nullptr}}, 1};
    case RecType::DSV1: return {{{Dsv1::Address, "адрес"}, {0, nullptr}}, 1};
    default: return {};
  }
}

}  // namespace

// A kind of 0, which SetKind never set, needs no number either.
bool TPFDoc::NeedsInsNum() const { return kind_ != RecType::ANKT && kind_ != RecType::VUPL && kind_ != 0; }

// Any digit counts, so a field of blanks or only dashes has no number.
bool TPFDoc::HasInsNum(const TDbTable& person) {
  const QString n = person.GetString("PFNUM");
  return std::any_of(n.begin(), n.end(), [](QChar c) { return c.isDigit(); });
}

// Empty name parts are skipped, so no doubled spaces appear.
QString TPFDoc::PersonName() {
  const TDbTable& p = SourceTable();
  QStringList parts;
  for (const char* f : {"FAM", "NAME1", "NAME2"})
    if (const QString v = DocValues::Trimmed(p, f); !v.isEmpty()) parts << v;
  QString name = parts.join(QLatin1Char(' '));
  if (HasInsNum(p)) name += QStringLiteral(", ") + Codes::InsNumDisplay(DocValues::Trimmed(p, "PFNUM"));
  return name;
}

// Only remarks are made; the record itself is not changed.
void TPFDoc::NoteCutAddresses(int type, const TRecord& record) {
  const TAddressFields fields = AddressFields(type);
  for (int i = 0; i < fields.count; ++i) {
    const int field = fields.at[i].field;
    const char* what = fields.at[i].what;
    const TAddressBlock& a = record.Address(field);
    // Only a text that filled its width can have lost something; XML
    // writes the text of a foreign address alone, a Russian one in parts.
    if (a.text.size() < TAddressBlock::kTextWidth) continue;
    // In XML, a Russian address or one with no country is written in parts, so its text is not
    // cut.
    if (xml_ && (a.country == 0 || a.country == TAddressBlock::kRussia)) continue;
    // If the composed address fits the width, nothing was lost.
    if (a.Compose().size() <= TAddressBlock::kTextWidth) continue;
    Remark(QStringLiteral("Адрес длиннее %1 символов обрезан (%2): ").arg(TAddressBlock::kTextWidth).arg(QString::fromUtf8(what)) +
           PersonName());
  }
}

// Addresses are remarked on even when the write then fails. writeFailed_ stays set until the next
// BeginPackRecords.
bool TPFDoc::Put(int type, const TRecord& record) {
  NoteCutAddresses(type, record);
  if (!Writer().PutRecord(type, record)) {
    writeFailed_ = true;
    return false;
  }
  return true;
}

// The table is moved only when it is off a row or on another organisation's row. A failed Locate
// leaves record number 0 or end of table, which returns null.
TDbTable* TPFDoc::OrganisationRow() {
  TDbTable* org = box_.Table(QStringLiteral("Dbf_Organiz"));
  if (!org || !org->IsOpen()) return nullptr;
  if (org->RecNo() == 0 || org->GetString("VIEWNAME").trimmed() != box_.OrgName())
    org->Locate(QStringLiteral("VIEWNAME"), box_.OrgName());
  return org->RecNo() != 0 && !org->Eof() ? org : nullptr;
}

// The three header records are rebuilt from scratch each pack, so no field carries over from the
// previous pack. The program version is cut to 6 characters.
void TPFDoc::FillHeader() {
  zglv_ = TRecord(RecType::ZGLV);
  zglv_.SetStr(Zglv::Version, xml_ ? QStringLiteral("07.00") : QStringLiteral("04.00"));
  zglv_.SetStr(Zglv::ProgramName, QStringLiteral("KVARIS КРИВОЗЕР"));
  zglv_.SetStr(Zglv::ProgramVersion, box_.Cfg().ProgramVersion.left(6));

  rbtd_ = TRecord(RecType::RBTD);
  rbtd_.SetStr(Rbtd::Sender, QStringLiteral("РБТД"));
  if (TDbTable* org = OrganisationRow()) {
    // Stored without separators; older rows may still carry them.
    const QString reg = DocValues::Trimmed(*org, "REGNUM");
    rbtd_.SetStr(Rbtd::RegNum,
                 (reg.contains(QLatin1Char('-')) ? Codes::RegNumDisplay(reg) : Codes::RegNumFromDigits(reg)).left(14));
    rbtd_.SetStr(Rbtd::Inn, DocValues::Trimmed(*org, "INN"));
    rbtd_.SetStr(Rbtd::Kpp, DocValues::Trimmed(*org, "KPP"));
    rbtd_.SetStr(Rbtd::FullName, DocValues::Trimmed(*org, "FULLNAME"));
    rbtd_.SetStr(Rbtd::ShortName, DocValues::Trimmed(*org, "SHORTNAME"));
    rbtd_.SetStr(Rbtd::CodeIP, DocValues::Trimmed(*org, "CODEIP"));
    rbtd_.SetStr(Rbtd::CodeJP, DocValues::Trimmed(*org, "CODEJP"));
    rbtd_.SetStr(Rbtd::OrgForm, DocValues::Trimmed(*org, "ORGFORM"));
  }

  pachk_ = TRecord(RecType::PACHK);
  // The pack number is startNumber + packsDone_. For example, start number 5 makes the third pack
  // (two done) number 7.
  pachk_.SetInt(Pachk::Number, CurrentPackNumber());
  pachk_.SetStr(Pachk::DocKindText, QStringLiteral("ОПИСЬ"));
  pachk_.SetStr(Pachk::FormCode, QStringLiteral("ОП61"));
  pachk_.SetDate(Pachk::Date, DateMadePacked());
  pachk_.SetInt(Pachk::One, 1);
  DocValues::PutNumber(pachk_, Pachk::CalcYear, options_.year);
  pachk_.SetStr(Pachk::Category, category_);
  pachk_.SetStr(Pachk::AddTariff, addTariff_);
  pachk_.SetStr(Pachk::TerrCond, terrCond_);
  pachk_.SetStr(Pachk::InfoType, infoType_);
  pachk_.SetStr(Pachk::CorrType, corrType_);
  DocValues::PutNumber(pachk_, Pachk::Quarter, options_.quarter);
  DocValues::PutNumber(pachk_, Pachk::Year, options_.year);
}

// OEM conversion and trimming apply only to text output. The results of the three Puts are not
// checked here; a failure shows through WriteFailed.
void TPFDoc::BeginPackRecords() {
  if (TPackFile* pack = PackFile()) {
    pack->SetOemConversion(true);
    pack->SetTrimOnWrite(true);
  }
  writeFailed_ = false;
  FillHeader();
  Put(RecType::ZGLV, zglv_);
  Put(RecType::RBTD, rbtd_);
  Put(RecType::PACHK, pachk_);
}

void TPFDoc::PutDocument() {}

// One registry row is added per written document. NUMINPACK is read after CountDocument, so the
// first document of a pack is 1. PayChargID is set only when it is non-zero.
void TPFDoc::RecordDocument() {
  TDbTable& exp = box_.Get(QStringLiteral("Dbf_ExpPack"));
  const qint64 person = SourceTable().GetInt("UNIQNUM");
  exp.Append();
  exp.SetNumber("UNIQLEV1", double(person));
  exp.SetNumber("InfoYear", options_.year);
  exp.SetNumber("PACKNUM", CurrentPackNumber());
  exp.SetDate("DATE", options_.date);
  exp.SetString("DOCTYPE", docTypeText_);
  exp.SetNumber("INFOTYPE", Codes::InfoTypeCode(infoType_));
  exp.SetNumber("CORRTYPE", Codes::CorrTypeCode(corrType_));
  exp.SetNumber("NUMINPACK", docsInPack_);
  if (options_.payChargId != 0) exp.SetNumber("PayChargID", double(options_.payChargId));
  exp.Post();
}

// Clears all five group codes together.
void TPFDoc::ResetTypes() { SetGroupCodes({}, {}, {}, {}, {}); }

void TPFDoc::EndPackRecords() {}
void TPFDoc::BeforeForm() {}
void TPFDoc::AfterForm() {}
void TPFDoc::AfterPack() {}

// ------------------------------------------------------------ list

void TPFDoc::AddListEntry() {
  TDbTable& p = SourceTable();
  TListEntry e;
  e.fam = DocValues::Trimmed(p, "FAM").left(kListNameWidth);
  e.name1 = DocValues::Trimmed(p, "NAME1").left(kListNameWidth);
  e.name2 = DocValues::Trimmed(p, "NAME2").left(kListNameWidth);
  e.pfNum = Codes::InsNumDisplay(DocValues::Trimmed(p, "PFNUM"));
  e.packNum = CurrentPackNumber();
  e.numInPack = docsInPack_;
  e.firstSheet = sheetsOfDoc_ < 1 ? sheetsInPack_ : sheetsInPack_ - sheetsOfDoc_ + 1;
  e.sheetCount = sheetsOfDoc_;
  list_.push_back(std::move(e));
}

// The index goes back to 0 along with the entries.
void TPFDoc::ClearListEntries() {
  list_.clear();
  listIndex_ = 0;
}

// ListNext stays on the last entry and returns false there. It returns false at once on an empty
// list.
bool TPFDoc::ListNext() {
  if (listIndex_ + 1 >= int(list_.size())) return false;
  ++listIndex_;
  return true;
}

// ListPrior stops at entry 0 and returns false there.
bool TPFDoc::ListPrior() {
  if (listIndex_ <= 0) return false;
  --listIndex_;
  return true;
}
