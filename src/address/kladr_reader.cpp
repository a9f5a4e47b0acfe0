/*
 * Opens the classifier's dbf tables and answers look-ups from them. Open checks each file's
 * fields, record count and CODE width, picks its code page from a sample of names, creates any
 * missing index tags through a separate exclusive open, and then keeps the table open shared. Each
 * look-up picks a tag, scope and optional filter for its case and walks the matching records. The
 * tables are shared between calls, so each look-up clears the filter and sets its own tag before
 * walking. Find and FindExact run once per Е/Ё spelling and merge the results by code.
 */
#include "address/kladr_reader.h"

#include <QDir>
#include <algorithm>
#include <optional>
#include <set>

#include "codes/code_page.h"
#include "codes/yo_letters.h"
#include "platform/dbf/dbf_table.h"
#include "platform/error.h"
#include "platform/text.h"
#include "storage/folder_rules.h"

using Dbf::TDbfTable;
using Dbf::TOpenMode;

namespace {

// Slots of the TImpl arrays. The numbers match the file argument of DosText and CodeWidth (0
// Kladr, 1 street, 2 doma, 3 socrbase), and kFiles sizes the arrays.
enum { kKladr = 0, kStreet = 1, kDoma = 2, kSocr = 3, kFiles = 4 };

// Tag names indexed by int(TKladrLevel). Look-ups scope kNameTag by a code prefix followed by the
// lowered name, except at the region, where the scope is the name alone. kNameTag2 is always
// scoped by the name alone and combined with a parts filter.
const char* const kNameTag[kKladrLevels] = {"NameReg", "NameRaion", "NameCity", "NameSettle", "NameStreet"};
const char* const kNameTag2[kKladrLevels] = {"NameReg", "NameRaion2", "NameCity2", "NamSettle2", "NamStreet2"};
// Scoped by a code prefix, both when enumerating parents and when listing a level without a name.
const char* const kCodeTag[kKladrLevels] = {"CodeReg", "CodeRaion", "CodeCity", "CodeSettle", "CodeStreet"};
// Indexed 0..4 like the address fields, although socrbase.dbf numbers the same levels 1..5.
const char* const kSocrTag[kKladrLevels] = {"SCNameReg", "SCNameRai", "SCNameCity", "SCNameSetl", "SCNameStr"};

QString L(const char* s) { return QString::fromLatin1(s); }

// An empty text does not count as zeros, so an unknown part is never taken for an absent one.
bool IsZeros(const QString& s) {
  if (s.isEmpty()) return false;
  for (const QChar c : s)
    if (c != '0') return false;
  return true;
}

// The letters of the first name field of the first records, enough of
// them to tell DOS text from Windows text.
QByteArray NameSample(TDbfTable& t) {
  // Takes the first field whose name contains NAME in any case. For socrbase.dbf this is whichever
  // of its name fields comes first in the layout.
  int field = -1;
  for (int i = 0; i < t.FieldCount(); ++i)
    if (t.Field(i).name.toUpper().contains("NAME")) {
      field = i;
      break;
    }
  QByteArray sample;
  if (field < 0) return sample;
  // Deleted records are sampled as well, so leading deleted records still count. The flag is reset
  // afterwards so that later walks skip deleted records again.
  t.SetShowDeleted(true);
  // Stops once the sample passes 254 bytes; the last field may overshoot that by up to its own
  // width.
  for (quint32 rec = 1; rec <= t.RecordCount() && sample.size() <= 254; ++rec) {
    if (!t.GoTo(rec)) break;
    // Digits, spaces and punctuation are dropped because they are the same bytes in both code
    // pages; only the letters help decide.
    for (const char c : t.GetRaw(field))
      if (!QByteArrayView(" 0123456789()-,/").contains(c)) sample += c;
  }
  t.SetShowDeleted(false);
  return sample;
}

}  // namespace

bool TKladrParts::Resolved(TKladrLevel l) const { return !(*this)[l].isEmpty() && !IsZeros((*this)[l]); }

// Parts below the object's level stay empty, meaning unknown rather than absent.
TKladrParts TKladrParts::Of(const TKladrObject& o) {
  TKladrParts p;
  for (int l = 0; l <= int(o.level); ++l) p.part[l] = o.Part(TKladrLevel(l));
  return p;
}

// A code that names nothing gives all-empty parts. For example, "57001000000" names a district, so
// parts become "57" and "001" and the rest stay empty.
TKladrParts TKladrParts::OfCode(const QString& code) {
  TKladrLevel level;
  TKladrParts p;
  if (!TKladrLayout::LevelOfCode(code, &level)) return p;
  for (int l = 0; l <= int(level); ++l)
    p.part[l] = code.mid(TKladrLayout::PartStart(TKladrLevel(l)), TKladrLayout::PartWidth(TKladrLevel(l)));
  return p;
}

// codeWidth and nameWidth are filled by OpenFile. nameWidth is used to reject names longer than
// the field and to pad exact-match keys. A slot of t stays null unless its file opened fully.
struct TKLADR::TImpl {
  std::array<std::unique_ptr<TDbfTable>, kFiles> t;
  std::array<bool, kFiles> dos{};
  std::array<int, kFiles> codeWidth{};
  std::array<int, kFiles> nameWidth{};
  bool open = false;
  bool houses = false;
  QString error;
  QStringList created;

  // Streets live in street.dbf; every other level lives in Kladr.dbf.
  TDbfTable& Table(TKladrLevel level) const { return *t[level == TKladrLevel::Street ? kStreet : kKladr]; }
  int File(TKladrLevel level) const { return level == TKladrLevel::Street ? kStreet : kKladr; }

  bool OpenFile(int file, const TKladrFile& layout, const QString& path, bool optional);
  TKladrObject Read(const TDbfTable& c, TKladrLevel level) const;
  TKladrObject ReadAny(const TDbfTable& c, bool street) const;
  // Walks the view (already ranged) and collects objects.
  std::vector<TKladrObject> Collect(TDbfTable& c, TKladrLevel level, int limit) const;
  void SetPartsFilter(TDbfTable& c, const TKladrParts& within, TKladrLevel level) const;
  QString NameKey(TKladrLevel level, const QString& name, bool pad) const;
  // The code prefixes (PartStart(level) characters) of every parent that
  // the known parts leave possible, when the region is known and they are
  // few: a seek per parent on the level's name tag beats walking the
  // whole country's names with a filter.
  std::optional<std::vector<QString>> ParentPrefixes(const TKladrParts& within, TKladrLevel level) const;
  // Seeks key under each prefix on the level's name tag; merged in name order.
  std::vector<TKladrObject> SeekUnder(const std::vector<QString>& prefixes, TKladrLevel level, const QString& key,
                                      int limit) const;
};

// Builds the prefixes level by level. A known part is appended to every prefix. An unknown part
// multiplies each prefix into its zero part (objects directly under the parent) plus the part of
// every record the level's code tag yields under that prefix. For example, region "57" with
// district unknown, at City level: the prefixes become "57000" and "57" followed by each listed
// district part.
std::optional<std::vector<QString>> TKLADR::TImpl::ParentPrefixes(const TKladrParts& within, TKladrLevel level) const {
  constexpr size_t kMaxParents = 64;
  if (within.part[0].isEmpty()) return std::nullopt;
  std::vector<QString> prefixes{QString()};
  TDbfTable& k = *t[kKladr];
  for (int j = 0; j < int(level); ++j) {
    const TKladrLevel lj = TKladrLevel(j);
    if (!within.part[j].isEmpty()) {
      for (QString& p : prefixes) p += within.part[j];
      continue;
    }
    std::vector<QString> next;
    // A filter left over from an earlier look-up would hide records from this enumeration.
    k.ClearFilter();
    k.SetTag(L(kCodeTag[j]));
    for (const QString& p : prefixes) {
      next.push_back(p + QString(TKladrLayout::PartWidth(lj), '0'));
      k.SetScope(p);
      for (k.First(); !k.Eof(); k.Next()) {
        next.push_back(p + k.GetString("CODE").mid(TKladrLayout::PartStart(lj), TKladrLayout::PartWidth(lj)));
        // Checked after every push: more than 64 parents abandons the whole enumeration, and the
        // caller falls back to a filtered walk.
        if (next.size() > kMaxParents) return std::nullopt;
      }
    }
    prefixes = std::move(next);
  }
  return prefixes;
}

// Each prefix is collected with the full limit. The merged list is then stable-sorted by lowered
// name, so prefix order is kept for equal names, and cut to limit. A negative limit keeps
// everything.
std::vector<TKladrObject> TKLADR::TImpl::SeekUnder(const std::vector<QString>& prefixes, TKladrLevel level,
                                                   const QString& key, int limit) const {
  TDbfTable& c = Table(level);
  c.ClearFilter();
  // In Find the key is unpadded, so the scope matches a name prefix. In FindExact it arrives
  // padded to the name width.
  c.SetTag(L(kNameTag[int(level)]));
  std::vector<std::pair<QString, TKladrObject>> all;
  for (const QString& p : prefixes) {
    c.SetScope(p + key);
    for (auto& o : Collect(c, level, limit)) {
      const QString sortKey = Text::Lower(o.name);
      all.emplace_back(sortKey, std::move(o));
    }
  }
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<TKladrObject> r;
  for (auto& [k, o] : all) {
    if (limit >= 0 && int(r.size()) >= limit) break;
    r.push_back(std::move(o));
  }
  return r;
}

TKLADR::TKLADR() : d_(std::make_unique<TImpl>()) {}
TKLADR::~TKLADR() { Close(); }

bool TKLADR::IsOpen() const { return d_->open; }
bool TKLADR::HasHouses() const { return d_->houses; }
const QString& TKLADR::LastError() const { return d_->error; }
const QStringList& TKLADR::TagsCreated() const { return d_->created; }
bool TKLADR::DosText(int file) const { return file >= 0 && file < kFiles && d_->dos[file]; }
int TKLADR::CodeWidth(int file) const {
  // Without a usable doma.dbf, the house code width is reported as the street code width.
  if (file == kDoma && !d_->houses) return d_->codeWidth[kStreet];
  return file >= 0 && file < kFiles ? d_->codeWidth[file] : 0;
}

// Each table's TKvError is swallowed so that every remaining table is still closed and reset, and
// both flags are cleared.
void TKLADR::Close() {
  for (auto& t : d_->t) {
    if (!t) continue;
    try {
      t->Close();
    } catch (const TKvError&) {
    }
    t.reset();
  }
  d_->open = false;
  d_->houses = false;
}

// Steps run in order: existence, shared open, required fields, non-empty file, CODE width, code
// page, then tag creation. Any failure resets the slot. The message is kept only for a required
// file, so an unusable doma.dbf leaves LastError untouched.
bool TKLADR::TImpl::OpenFile(int file, const TKladrFile& layout, const QString& path, bool optional) {
  const QString name = L(layout.fileName);
  auto fail = [&](const QString& why) {
    if (!optional) error = why;
    t[file].reset();
    return false;
  };
  if (path.isEmpty()) return fail(QStringLiteral("Нет файла ") + name);
  auto table = std::make_unique<TDbfTable>();
  try {
    table->Open(path, TOpenMode::Shared, true);
  } catch (const TKvError& e) {
    return fail(name + ": " + e.Text());
  }
  for (const QString& f : layout.required)
    if (!table->HasField(f)) return fail(name + QStringLiteral(": нет поля ") + f.toUpper());
  if (table->RecordCount() == 0) return fail(name + QStringLiteral(": файл пуст"));
  const int code = table->FieldIndex("CODE");
  // A missing CODE gives width 0, which fails the check below for Kladr, street and doma.
  codeWidth[file] = code >= 0 ? table->Field(code).width : 0;
  const int nameField = table->FieldIndex(file == kSocr ? "SCNAME" : "NAME");
  nameWidth[file] = nameField >= 0 ? table->Field(nameField).width : 0;
  // Field widths the tags need: a code too short for its parts would
  // give keys that mean nothing.
  const int needCode = file == kKladr ? 11 : file == kStreet ? 15 : file == kDoma ? 19 : 0;
  if (codeWidth[file] < needCode) return fail(name + QStringLiteral(": поле CODE короче ") + QString::number(needCode));

  try {
    dos[file] = Codes::IsDosText(NameSample(*table));
  } catch (const TKvError& e) {
    return fail(name + ": " + e.Text());
  }
  table->SetOemTranslation(dos[file]);

  QStringList missing;
  for (const auto& tag : layout.tags)
    if (!table->HasTag(tag.name)) missing << tag.name;
  // The shared handle is closed first, because this reader's own handle would stand in the way of
  // the exclusive open.
  if (!missing.isEmpty()) {
    table->Close();
    Dbf::TTagList add;
    for (const auto& tag : layout.tags)
      if (missing.contains(tag.name)) add << tag;
    try {
      TDbfTable ex;
      ex.Open(path, TOpenMode::Exclusive, false);
      ex.SetOemTranslation(dos[file]);
      ex.CreateTags(add);
      ex.Close();
    } catch (const TKvError& e) {
      return fail(name + QStringLiteral(": не удалось создать индексы: ") + e.Text());
    }
    // Lists only the tags that were actually missing.
    created << name + ": " + missing.join(", ");
    try {
      table->Open(path, TOpenMode::Shared, true);
      table->SetOemTranslation(dos[file]);
    } catch (const TKvError& e) {
      return fail(name + ": " + e.Text());
    }
    // After reopening, a tag that is still absent fails the file instead of leaving look-ups
    // without it.
    for (const auto& tag : layout.tags)
      if (!table->HasTag(tag.name)) return fail(name + QStringLiteral(": нет индекса ") + tag.name);
  }
  // The slot is assigned only on full success.
  t[file] = std::move(table);
  return true;
}

// socrbase.dbf is searched in the folder first and then in fallbackFolder. The required files open
// in order and stop at the first failure, which leaves that file's message in LastError. Any
// required failure closes all files.
bool TKLADR::Open(const QString& folderIn, const QString& fallbackFolder) {
  Close();
  d_->error.clear();
  d_->created.clear();
  const QString folder = TFolderRules::WithSlash(folderIn);
  auto path = [&](const TKladrFile& f) { return TFolderRules::FindFile(folder, L(f.fileName)); };
  QString socr = path(TKladrLayout::Socr());
  if (socr.isEmpty() && !fallbackFolder.isEmpty())
    socr = TFolderRules::FindFile(TFolderRules::WithSlash(fallbackFolder), L(TKladrLayout::Socr().fileName));
  // A blank or nonexistent folder fails before any file is opened.
  if (folderIn.trimmed().isEmpty() || !QDir(folder).exists()) {
    d_->error = QStringLiteral("Нет папки КЛАДР ") + folderIn;
    return false;
  }
  const bool ok = d_->OpenFile(kKladr, TKladrLayout::Kladr(), path(TKladrLayout::Kladr()), false) &&
                  d_->OpenFile(kStreet, TKladrLayout::Street(), path(TKladrLayout::Street()), false) &&
                  d_->OpenFile(kSocr, TKladrLayout::Socr(), socr, false);
  if (!ok) {
    Close();
    return false;
  }
  // When houses is false, t[kDoma] is null; Houses, ByIndex and IndexList reach doma.dbf only
  // after checking houses.
  d_->houses = d_->OpenFile(kDoma, TKladrLayout::Doma(), path(TKladrLayout::Doma()), true);
  d_->open = true;
  return true;
}

// ------------------------------------------------------------ reading

TKladrObject TKLADR::TImpl::Read(const TDbfTable& c, TKladrLevel level) const {
  TKladrObject o;
  o.level = level;
  o.code = c.GetString("CODE").trimmed();
  o.name = c.GetString("NAME").trimmed();
  o.socr = c.GetString("SOCR").trimmed();
  o.index = c.GetString("INDEX").trimmed();
  // Streets and tables without STATUS get 0; a non-numeric STATUS also reads as 0.
  o.status = level == TKladrLevel::Street || !c.HasField("STATUS") ? 0 : int(c.GetString("STATUS").trimmed().toInt());
  return o;
}

TKladrObject TKLADR::TImpl::ReadAny(const TDbfTable& c, bool street) const {
  TKladrLevel level = street ? TKladrLevel::Street : TKladrLevel::Region;
  // The level comes from the first 11 characters of the code. If that code names nothing, the
  // level stays Region.
  if (!street) TKladrLayout::LevelOfCode(c.GetString("CODE").left(11), &level);
  return Read(c, level);
}

// Walks from First under whatever tag, scope and filter the caller set; a negative limit means no
// limit.
std::vector<TKladrObject> TKLADR::TImpl::Collect(TDbfTable& c, TKladrLevel level, int limit) const {
  std::vector<TKladrObject> r;
  for (c.First(); !c.Eof() && (limit < 0 || int(r.size()) < limit); c.Next()) r.push_back(Read(c, level));
  return r;
}

// The filter compares the raw CODE bytes at each known part's start, for levels above the given
// one only, so unknown parts match anything. For example, with district "001" known and region
// unknown, a City look-up keeps records whose bytes 2..4 are "001". need and code are captured by
// value because the filter outlives this call.
void TKLADR::TImpl::SetPartsFilter(TDbfTable& c, const TKladrParts& within, TKladrLevel level) const {
  std::vector<std::pair<int, QByteArray>> need;
  for (int l = 0; l < int(level); ++l)
    if (!within.part[l].isEmpty())
      need.emplace_back(TKladrLayout::PartStart(TKladrLevel(l)), within.part[l].toLatin1());
  if (need.empty()) {
    c.ClearFilter();
    return;
  }
  const int code = c.FieldIndex("CODE");
  c.SetFilter([need, code](const TDbfTable& row) {
    const QByteArray raw = row.GetRaw(code);
    for (const auto& [start, part] : need)
      if (raw.mid(start, part.size()) != part) return false;
    return true;
  });
}

QString TKLADR::TImpl::NameKey(TKladrLevel level, const QString& name, bool pad) const {
  const QString lower = Text::Lower(name.trimmed());
  // With pad, the key is padded to the NAME field width, so a scope on it covers the whole field
  // rather than acting as a prefix.
  return pad ? lower.leftJustified(nameWidth[File(level)], ' ') : lower;
}

namespace {
bool AllParentsKnown(const TKladrParts& within, TKladrLevel level) {
  for (int l = 0; l < int(level); ++l)
    if (within.part[l].isEmpty()) return false;
  return true;
}

// Concatenates the parts above the level. When all are known, this is the code prefix the level's
// name tag is scoped under.
QString KnownPrefix(const TKladrParts& within, TKladrLevel level) {
  QString p;
  for (int l = 0; l < int(level); ++l) p += within.part[l];
  return p;
}
}  // namespace

// ------------------------------------------------------------ look-ups

std::vector<TKladrObject> TKLADR::Find(TKladrLevel level, const QString& prefix, const TKladrParts& within,
                                       int limit) const {
  const QStringList spellings = Codes::YoSpellings(prefix);
  // Only one spelling: a single search keeps the tag's name order.
  if (spellings.size() == 1) return FindSpelling(level, prefix, within, limit);
  std::vector<TKladrObject> r = FindSpelling(level, prefix, within, limit);
  std::set<QString> seen;
  for (const TKladrObject& o : r) seen.insert(o.code);
  // Each further spelling adds only codes not yet seen, so the typed spelling's results come first
  // and win on duplicates.
  const size_t typed = r.size();
  for (const QString& s : spellings.mid(1))
    for (TKladrObject& o : FindSpelling(level, s, within, limit))
      if (seen.insert(o.code).second) r.push_back(std::move(o));
  // Nothing new was added, so the first search's order already stands and the sort and cut are
  // skipped.
  if (r.size() == typed) return r;
  // In name order as one spelling would list them.
  std::stable_sort(r.begin(), r.end(), [](const TKladrObject& a, const TKladrObject& b) {
    return Codes::FoldYo(Text::Lower(a.name)) < Codes::FoldYo(Text::Lower(b.name));
  });
  if (limit >= 0 && int(r.size()) > limit) r.resize(size_t(limit));
  return r;
}

std::vector<TKladrObject> TKLADR::FindExact(TKladrLevel level, const QString& name, const TKladrParts& within) const {
  std::vector<TKladrObject> r;
  std::set<QString> seen;
  // Spellings come one after another: the first spelling's objects in tag order, then new codes
  // from the others, with no re-sort.
  for (const QString& s : Codes::YoSpellings(name))
    for (TKladrObject& o : FindExactSpelling(level, s, within))
      if (seen.insert(o.code).second) r.push_back(std::move(o));
  return r;
}

std::vector<TKladrObject> TKLADR::FindSpelling(TKladrLevel level, const QString& prefix, const TKladrParts& within,
                                               int limit) const {
  if (!d_->open) return {};
  TDbfTable& c = d_->Table(level);
  const QString key = d_->NameKey(level, prefix, false);
  // A key longer than the name field cannot match any record.
  if (key.size() > d_->nameWidth[d_->File(level)]) return {};
  c.ClearFilter();
  if (level == TKladrLevel::Region) {
    c.SetTag(L(kNameTag[0]));
    // An empty key lists the whole tag.
    if (key.isEmpty()) c.ClearScope();
    else c.SetScope(key);
  } else if (AllParentsKnown(within, level)) {
    c.SetTag(L(kNameTag[int(level)]));
    c.SetScope(KnownPrefix(within, level) + key);
  } else if (auto parents = key.isEmpty() ? std::nullopt : d_->ParentPrefixes(within, level)) {
    return d_->SeekUnder(*parents, level, key, limit);
  } else if (key.isEmpty() && !within.part[0].isEmpty()) {
    // A long list without a name: the code tag narrows it to the region.
    QString known;
    // Only the leading run of known parts goes into the scope; known parts after a gap are checked
    // by the filter instead. For example, region "57", district unknown and city "001" give scope
    // "57" plus a filter on the city part.
    for (int l = 0; l < int(level) && !within.part[l].isEmpty(); ++l) known += within.part[l];
    c.SetTag(L(kCodeTag[int(level)]));
    c.SetScope(known);
    d_->SetPartsFilter(c, within, level);
  } else {
    // The fallback scopes by name across the whole country and lets the parts filter restrict the
    // known parts.
    c.SetTag(L(kNameTag2[int(level)]));
    if (key.isEmpty()) c.ClearScope();
    else c.SetScope(key);
    d_->SetPartsFilter(c, within, level);
  }
  std::vector<TKladrObject> r = d_->Collect(c, level, limit);
  // The filter is removed so that it does not stay on the shared table; the tag and scope remain
  // as set.
  c.ClearFilter();
  return r;
}

std::vector<TKladrObject> TKLADR::FindExactSpelling(TKladrLevel level, const QString& name,
                                                    const TKladrParts& within) const {
  // Unlike Find, an empty name finds nothing.
  if (!d_->open || name.trimmed().isEmpty()) return {};
  TDbfTable& c = d_->Table(level);
  const QString key = d_->NameKey(level, name, true);
  if (key.size() > d_->nameWidth[d_->File(level)]) return {};
  c.ClearFilter();
  if (level == TKladrLevel::Region) {
    c.SetTag(L(kNameTag[0]));
    c.SetScope(key);
  } else if (AllParentsKnown(within, level)) {
    c.SetTag(L(kNameTag[int(level)]));
    c.SetScope(KnownPrefix(within, level) + key);
  } else if (auto parents = d_->ParentPrefixes(within, level)) {
    return d_->SeekUnder(*parents, level, key, -1);
  } else {
    c.SetTag(L(kNameTag2[int(level)]));
    c.SetScope(key);
    d_->SetPartsFilter(c, within, level);
  }
  std::vector<TKladrObject> r = d_->Collect(c, level, -1);
  c.ClearFilter();
  return r;
}

// The filter is cleared so that a leftover filter cannot hide the sought record. Street codes seek
// their first 15 characters on CodeStreet; all other codes seek their first 11 on Code.
std::optional<TKladrObject> TKLADR::ByCode(const QString& code) const {
  TKladrLevel level;
  if (!d_->open || !TKladrLayout::LevelOfCode(code, &level)) return std::nullopt;
  TDbfTable& c = d_->Table(level);
  c.ClearFilter();
  if (level == TKladrLevel::Street) {
    c.SetTag(QStringLiteral("CodeStreet"));
    if (!c.Seek(code.left(15))) return std::nullopt;
  } else {
    c.SetTag(QStringLiteral("Code"));
    if (!c.Seek(code.left(11))) return std::nullopt;
  }
  return d_->Read(c, level);
}

std::vector<TKladrObject> TKLADR::ByIndex(const QString& index, int limit) const {
  std::vector<TKladrObject> r;
  const QString key = index.trimmed();
  // Index keys are padded to 6 characters, so longer texts are rejected up front.
  if (!d_->open || key.isEmpty() || key.size() > 6) return r;
  for (const int file : {kKladr, kStreet}) {
    TDbfTable& c = *d_->t[file];
    c.ClearFilter();
    c.SetTag(QStringLiteral("Index"));
    c.SetScope(key.leftJustified(6, ' '));
    // The limit is shared by both files: Kladr.dbf objects come first, then streets fill what
    // remains.
    for (c.First(); !c.Eof() && int(r.size()) < limit; c.Next()) r.push_back(d_->ReadAny(c, file == kStreet));
  }
  if (d_->houses) {
    TDbfTable& h = *d_->t[kDoma];
    h.SetTag(QStringLiteral("Index"));
    h.SetScope(key.leftJustified(6, ' '));
    std::set<QString> seen;
    // The objects already listed are seeded by their first 15 characters, so a street found
    // directly is not added again for its houses.
    for (const auto& o : r) seen.insert(o.code.left(15));
    std::vector<QString> streets;
    // This walk goes over every house of the index regardless of the limit; only the street
    // look-ups below stop at it.
    for (h.First(); !h.Eof(); h.Next()) {
      const QString street = h.GetString("CODE").left(15);
      if (seen.insert(street).second) streets.push_back(street);
    }
    for (const QString& s : streets) {
      if (int(r.size()) >= limit) break;
      if (auto o = ByCode(s)) {
        // The street stands for its houses of this index: it is listed
        // with the index asked for, not its own.
        o->index = key;
        r.push_back(*o);
      }
    }
  }
  return r;
}

// Levels whose part is zeros are skipped, since they are absent (for example, district "000"). An
// ancestor that ByCode cannot find is left out silently. For example, "57000001000" gives region
// "57000000000", skips the district, and gives the city itself.
std::vector<TKladrObject> TKLADR::ParentChain(const QString& code) const {
  std::vector<TKladrObject> r;
  TKladrLevel level;
  if (!d_->open || !TKladrLayout::LevelOfCode(code, &level)) return r;
  for (int l = 0; l <= int(level); ++l) {
    const TKladrLevel lv = TKladrLevel(l);
    if (IsZeros(code.mid(TKladrLayout::PartStart(lv), TKladrLayout::PartWidth(lv)))) continue;
    if (auto o = ByCode(TKladrLayout::AncestorCode(code, lv))) r.push_back(*o);
  }
  return r;
}

std::vector<TKladrHouse> TKLADR::Houses(const QString& streetCode) const {
  std::vector<TKladrHouse> r;
  // The scope is the first 15 characters, so a code shorter than that is rejected.
  if (!d_->houses || streetCode.size() < 15) return r;
  TDbfTable& h = *d_->t[kDoma];
  h.SetTag(QStringLiteral("Code"));
  h.SetScope(streetCode.left(15));
  for (h.First(); !h.Eof(); h.Next())
    r.push_back({h.GetString("CODE").trimmed(), h.GetString("NAME").trimmed(),
                 h.HasField("KORP") ? h.GetString("KORP").trimmed() : QString(), h.GetString("INDEX").trimmed()});
  return r;
}

std::vector<std::pair<QString, QString>> TKLADR::Abbreviations(TKladrLevel level) const {
  std::vector<std::pair<QString, QString>> r;
  if (!d_->open) return r;
  TDbfTable& s = *d_->t[kSocr];
  s.SetTag(L(kSocrTag[int(level)]));
  // No scope or filter is ever set on socrbase.dbf here, so this walks the level's whole tag.
  for (s.First(); !s.Eof(); s.Next()) r.emplace_back(s.GetString("SCNAME").trimmed(), s.GetString("SOCRNAME").trimmed());
  return r;
}

// ------------------------------------------------------------ the postal-index list

std::vector<TKladrIndexEntry> TKLADR::IndexList(const TKladrParts& address, bool displayNames) const {
  std::vector<TKladrIndexEntry> r;
  if (!d_->open) return r;
  std::set<QString> seen;
  auto add = [&](const QString& index, const QString& name) {
    const QString i = index.trimmed();
    if (i.isEmpty()) return;
    const QString n = name.trimmed().left(60);
    // Entries are deduplicated by index alone, or by index plus upper-cased name, with \x01
    // separating the two. The first entry added for a key survives, so the order of the add calls
    // decides which name is kept.
    const QString key = displayNames ? i + '\x01' + Text::Upper(n) : i;
    if (seen.insert(key).second) r.push_back({i, n});
  };
  auto houseText = [](const TKladrHouse& h) { return h.korp.isEmpty() ? h.name : h.name + ' ' + h.korp; };

  if (address.Resolved(TKladrLevel::Street) && AllParentsKnown(address, TKladrLevel::Street)) {
    QString code;
    // With every part known, the concatenation is the street's 15-character code; for example,
    // "57"+"000"+"001"+"000"+"0001".
    for (const QString& p : address.part) code += p;
    if (auto street = ByCode(code)) {
      for (const auto& h : Houses(street->code))
        add(h.index.isEmpty() ? street->index : h.index, street->name + ' ' + houseText(h));
      add(street->index, street->name);
    }
  } else if (address.Resolved(TKladrLevel::City) || address.Resolved(TKladrLevel::Settlement)) {
    // A resolved settlement wins over a city, and every part above the chosen level must be known.
    const TKladrLevel top = address.Resolved(TKladrLevel::Settlement) ? TKladrLevel::Settlement : TKladrLevel::City;
    if (!AllParentsKnown(address, top)) return r;
    const QString prefix = KnownPrefix(address, top) + address[top];
    std::vector<TKladrObject> objects;
    TDbfTable& k = *d_->t[kKladr];
    k.ClearFilter();
    k.SetTag(QStringLiteral("Code"));
    k.SetScope(prefix);
    // The Code tag scoped by the prefix yields the city or settlement itself and every Kladr.dbf
    // object whose code continues that prefix.
    for (k.First(); !k.Eof(); k.Next()) objects.push_back(d_->ReadAny(k, false));
    TDbfTable& s = *d_->t[kStreet];
    s.ClearFilter();
    s.SetTag(QStringLiteral("CodeStreet"));
    for (const auto& o : objects) {
      // Streets are found by the first 11 characters of their parent object's code.
      s.SetScope(o.code.left(11));
      std::vector<TKladrObject> streets;
      for (s.First(); !s.Eof(); s.Next()) streets.push_back(d_->Read(s, TKladrLevel::Street));
      for (const auto& st : streets) {
        add(st.index.isEmpty() ? o.index : st.index, o.name + ' ' + st.name);
        for (const auto& h : Houses(st.code))
          add(h.index.isEmpty() ? st.index : h.index, o.name + ' ' + st.name + ' ' + houseText(h));
      }
    }
    // The objects' own indices are added last, so with displayNames off, street and house names
    // win over the object's name for a shared index.
    for (const auto& o : objects) add(o.index, o.name);
  }
  std::sort(r.begin(), r.end(), [](const TKladrIndexEntry& a, const TKladrIndexEntry& b) {
    return a.index != b.index ? a.index < b.index : a.name < b.name;
  });
  return r;
}
