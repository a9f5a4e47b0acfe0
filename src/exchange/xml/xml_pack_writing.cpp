// The writing half of TXMLDataFromSPU: the template as a TXmlTree, one
// document at a time filled from its pattern and written out when it joins
// the pack.
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <string_view>

#include "exchange/xml/xml_kinds.h"
#include "exchange/xml/xml_pack_document.h"
#include "platform/shipped_files.h"
#include "platform/text.h"
#include "platform/user_io.h"
#include "stage/date_str.h"
#include "platform/write_fault.h"
#include "platform/system_error.h"

namespace {

// Zero-padded to at least two digits: 7 gives "07", and 123 stays "123".
QString TwoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// The same backtracking as MatchDomChain, over the node ids of a TXmlTree.
bool MatchTreeChain(const TXmlTree& t, int from, const std::vector<int>& names, size_t i, int& out) {
  if (i == names.size()) {
    out = from;
    return true;
  }
  for (int c = t.FirstChild(from); c != TXmlTree::kNone; c = t.Next(c))
    if (t.IsElement(c) && t.NameOf(c) == names[i] && MatchTreeChain(t, c, names, i + 1, out)) return true;
  return false;
}

}  // namespace

// Name ids come from names_, which is not cleared, so ids stay stable across templates.
// docsSeparator_ stays -1 until the first document is written out.
void TXMLDataFromSPU::ResetWriting() {
  writing_ = false;
  const char* parts[3] = {"Фамилия", "Имя", "Отчество"};
  for (int i = 0; i < 3; ++i) nameParts_[i] = names_.Id(Ansi(QString::fromUtf8(parts[i])));
  head_.Clear();
  doc_.Clear();
  docTemplate_.Clear();
  docs_.clear();
  docsIndent_ = TXmlTree::kNewline | TXmlTree::kIndent;
  docsSeparator_ = -1;
  pack_ = docPattern_ = kNone;
  packDepth_ = 0;
  wnode_.fill(kNone);
  blockParent_.fill(kNone);
  blockPattern_.fill(kNone);
  blockRun_.fill(0);
  blockPending_ = {};
}

namespace {
// FNV-1a over the UTF-16 units of both pieces, as over the joined path.
quint64 PathHash(QStringView prefix, QStringView path) {
  // Hashing the pieces one after the other gives the same value as hashing the joined text, so
  // "A/" + "B" and "A/B" reach the same entry.
  quint64 h = 14695981039346656037ULL;
  for (QStringView piece : {prefix, path})
    for (const QChar c : piece) h = (h ^ c.unicode()) * 1099511628211ULL;
  return h;
}
}  // namespace

// Entries with equal hashes are chained through nextSameHash, and a new entry becomes the head of
// its chain. Candidates are compared piece by piece against the stored text without joining. An id
// is an index into writePaths_, which only grows, so an id stays valid.
TXmlPathId TXMLDataFromSPU::PathId(QStringView prefix, QStringView path) {
  const quint64 h = PathHash(prefix, path);
  const auto it = pathsByHash_.find(h);
  const int first = it == pathsByHash_.end() ? -1 : it->second;
  for (int i = first; i >= 0; i = writePaths_[size_t(i)].nextSameHash) {
    const QString& p = writePaths_[size_t(i)].path;
    if (p.size() == prefix.size() + path.size() && QStringView(p).first(prefix.size()) == prefix &&
        QStringView(p).sliced(prefix.size()) == path)
      return TXmlPathId(i);
  }
  TWritePath p;
  p.path = prefix.toString();
  p.path.append(path);
  p.nextSameHash = first;
  // Each name is interned as an id in names_, and empty parts are skipped.
  for (const QString& part : p.path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) p.names.push_back(names_.Id(Ansi(part)));
  writePaths_.push_back(std::move(p));
  pathsByHash_[h] = int(writePaths_.size()) - 1;
  return TXmlPathId(writePaths_.size() - 1);
}

TXmlPathId TXMLDataFromSPU::PathId(const TXmlPathRef& path) {
  // A path that is not a literal is looked up by its text every time.
  if (!path.Literal()) return PathId(path.Prefix(), path.Path().View());
  const void* prefix = path.LiteralPrefix().Address();
  const void* name = path.Path().Address();
  auto slotOf = [this](const void* a, const void* b) {
    const quint64 h = (quint64(quintptr(a)) * 0x9E3779B97F4A7C15ULL) ^ (quint64(quintptr(b)) * 0xC2B2AE3D27D4EB4FULL);
    // The slot comes from the top 32 bits of the mixed addresses, masked by the table size, which
    // is always a power of two (256, then doubled).
    return size_t(h >> 32) & (literals_.size() - 1);
  };
  if (!literals_.empty())
    for (size_t i = slotOf(prefix, name);; i = (i + 1) & (literals_.size() - 1)) {
      const TLiteralSlot& s = literals_[i];
      // An empty slot (id < 0) ends the probe: the literal has not been seen before.
      if (s.id < 0) break;
      if (s.prefix == prefix && s.path == name) return TXmlPathId(s.id);
    }
  // First use of the literal: compiled by its text, remembered by address;
  // the table stays at most half full.
  const TXmlPathId id = PathId(path.Prefix(), path.Path().View());
  // Grows before the table would pass half full. With 256 slots the 128th literal still fits
  // (2*128 = 256), while the 129th doubles the table to 512 and re-inserts every entry.
  if (2 * (literalCount_ + 1) > literals_.size()) {
    std::vector<TLiteralSlot> old(std::max<size_t>(256, 2 * literals_.size()));
    old.swap(literals_);
    literalCount_ = 0;
    for (const TLiteralSlot& s : old)
      if (s.id >= 0) {
        size_t i = slotOf(s.prefix, s.path);
        while (literals_[i].id >= 0) i = (i + 1) & (literals_.size() - 1);
        literals_[i] = s;
        ++literalCount_;
      }
  }
  size_t i = slotOf(prefix, name);
  while (literals_[i].id >= 0) i = (i + 1) & (literals_.size() - 1);
  literals_[i] = {prefix, name, int(id)};
  ++literalCount_;
  return id;
}

// The reference lasts only until another new path is compiled, because writePaths_ may reallocate.
TXMLDataFromSPU::TWritePath& TXMLDataFromSPU::Compiled(const TXmlPathRef& path) {
  return writePaths_[size_t(PathId(path))];
}

// The same search as FindFrom, including level skipping, over a TXmlTree.
int TXMLDataFromSPU::FindIn(const TXmlTree& t, int node, const std::vector<int>& names, size_t i) {
  if (node == kNone || i >= names.size()) return kNone;
  for (int c = t.FirstChild(node); c != kNone; c = t.Next(c)) {
    if (!t.IsElement(c)) continue;
    if (t.NameOf(c) == names[i]) {
      if (i + 1 == names.size()) return c;
      if (const int r = FindIn(t, c, names, i + 1); r != kNone) return r;
    } else if (t.FirstChild(c) != kNone) {
      if (const int r = FindIn(t, c, names, i); r != kNone) return r;
    }
  }
  return kNone;
}

// A pre-order walk over head_ with a direct-child chain from each element named names[0]. Written
// documents are no longer in head_, so no document is skipped here.
int TXMLDataFromSPU::FindInHead(const std::vector<int>& names) const {
  if (names.empty()) return kNone;
  for (int n = head_.FirstChild(TXmlTree::Root()); n != kNone; n = head_.NextInOrder(n, TXmlTree::Root())) {
    int out = kNone;
    if (head_.IsElement(n) && head_.NameOf(n) == names[0] && MatchTreeChain(head_, n, names, 1, out)) return out;
  }
  return kNone;
}

// Level 0 is the document root. Level 1 and out-of-range levels have no node here. For levels 2–4,
// the first write after OpenBlock or CloseBlock copies the pattern (as one run of nodes when
// possible) and appends the copy to the block's parent, so blocks stand in the order they were
// written.
int TXMLDataFromSPU::WriteBase(int level) {
  if (level == 0) return wnode_[0];
  if (level < 2 || level >= kLevels) return kNone;
  if (blockPending_[level] && blockParent_[level] != kNone && blockPattern_[level] != kNone) {
    const int pattern = blockPattern_[level];
    wnode_[level] = blockRun_[level] ? doc_.CopyRun(pattern, blockRun_[level]) : doc_.CopyOf(doc_, pattern);
    doc_.Append(blockParent_[level], wnode_[level]);
    blockPending_[level] = false;
  }
  return wnode_[level];
}

// Level 1 is searched in head_ every time. For other levels the path is resolved once in the
// level's pattern, and the names leading to it are cached under a key that is distinct for each
// level and pattern name (level + 5 × name id, with level < 5). Each copy then follows that chain
// child by child.
int TXMLDataFromSPU::Locate(int level, TXmlPathId path) {
  if (!writing_ || level < 0 || level >= kLevels) return kNone;
  TWritePath& p = writePaths_[size_t(path)];
  if (level == 1) return FindInHead(p.names);
  const int base = WriteBase(level);
  if (base == kNone) return kNone;
  // The pattern the level's node is a copy of: the document's in head_, a
  // block's in doc_.
  const TXmlTree& patterns = level == 0 ? head_ : doc_;
  const int pattern = level == 0 ? docPattern_ : blockPattern_[level];
  if (pattern == kNone) return FindIn(doc_, base, p.names, 0);
  const int key = level + kLevels * patterns.NameOf(pattern);
  const std::vector<int>* chain = nullptr;
  for (const auto& c : p.chains)
    if (c.first == key) chain = &c.second;
  if (!chain) {
    std::vector<int> names;
    // Climbs from the element found up to the pattern, so "A/C" found at A/B/C becomes the chain
    // A, B, C.
    for (int n = FindIn(patterns, pattern, p.names, 0); n != kNone && n != pattern; n = patterns.Parent(n))
      names.insert(names.begin(), patterns.NameOf(n));
    p.chains.emplace_back(key, std::move(names));
    chain = &p.chains.back().second;
  }
  // An empty chain means the pattern lacks the element, so no copy of it can have the element
  // either.
  if (chain->empty()) return kNone;
  int n = base;
  for (const int name : *chain)
    if ((n = doc_.Child(n, name)) == kNone) break;
  // Removed on the way: the general search decides.
  return n != kNone ? n : FindIn(doc_, base, p.names, 0);
}

// --- The template ----------------------------------------------------------------

QString TXMLDataFromSPU::TemplatePath(int kind, const QString& folder) {
  // The given folder (when not blank) is tried first, then the shipped-files folders of the
  // program; the first folder holding the file wins. Backslashes become slashes before the file
  // name is joined.
  const QString file = XmlKinds::TemplateFile(kind);
  if (file.isEmpty()) return QString();
  QStringList dirs;
  if (!folder.trimmed().isEmpty()) dirs << folder;
  // The program's own folder; without an application object (tests) the
  // folder of the running executable.
  const QString program = QCoreApplication::instance()
                              ? QCoreApplication::applicationDirPath()
                              : QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
  dirs << ShippedFiles::Folders(program);
  for (const QString& d : dirs) {
    const QString p = QDir(QString(d).replace(QLatin1Char('\\'), QLatin1Char('/'))).filePath(file);
    if (QFileInfo::exists(p)) return p;
  }
  return QString();
}

bool TXMLDataFromSPU::LoadTemplate(int kind, const QString& folder) {
  const QString file = XmlKinds::TemplateFile(kind);
  const QString fail = QStringLiteral("Ошибка загрузки файла шаблона для выгрузки ") + file;
  // Nothing of a file read before stays.
  dom_.reset();
  docElement_.clear();
  buffer_.clear();
  escaped_ = false;
  node_ = {};
  // writing_ stays false until every step below succeeds, so after a failure every writing call
  // does nothing.
  ResetWriting();
  // A template of another kind may lead to other elements.
  for (TWritePath& p : writePaths_) p.chains.clear();
  const QString path = TemplatePath(kind, folder);
  QFile f(path);
  if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
    Fail(fail);
    return false;
  }
  const QByteArray bytes = f.readAll();
  // Our own templates: the five predefined entities are decoded by the parser.
  pugi::xml_document dom;
  if (!dom.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default | pugi::parse_declaration,
                       pugi::encoding_utf8)) {
    Fail(fail);
    return false;
  }
  // A template of the user's own is walked by recursion: no deeper than
  // any pack file may be.
  if (head_.Load(dom, names_) > kMaxDepth) {
    Fail(fail);
    return false;
  }
  pack_ = FindInHead(Compiled(u"ПачкаВходящихДокументов").names);
  const int sample = FindInHead(Compiled(XmlKinds::ElementName(kind)).names);
  // The sample document must be a direct child of the pack element.
  if (pack_ == kNone || sample == kNone || head_.Parent(sample) != pack_) {
    pack_ = kNone;
    Fail(fail);
    return false;
  }
  // Unlinking the sample leaves head_ as the file without its documents. docTemplate_ holds the
  // copy that MakeDocument starts each document from.
  head_.Unlink(sample);
  docPattern_ = sample;
  // Every document starts as a copy of this tree.
  docTemplate_.Clear();
  docTemplate_.CopyOf(head_, sample);
  // Counts the ancestors of the pack element below the root. This depth sets the indentation of
  // the documents written into it.
  for (int p = head_.Parent(pack_); p != TXmlTree::Root(); p = head_.Parent(p)) ++packDepth_;
  writing_ = true;
  // The first document gets number 2, and SaveFile counts the documents as counter_ - 2.
  counter_ = 2;
  MakeDocument();
  return true;
}

void TXMLDataFromSPU::MakeDocument() {
  // The block state belongs to the previous document, so it is reset along with the copy.
  doc_ = docTemplate_;  // the memory of the document before is kept
  wnode_.fill(kNone);
  blockParent_.fill(kNone);
  blockPattern_.fill(kNone);
  blockRun_.fill(0);
  blockPending_ = {};
  // docTemplate_ holds the document root first, so the root sits right after the tree root.
  wnode_[0] = kDocRoot;
  const int number = FindIn(doc_, wnode_[0], Compiled(u"НомерВпачке").names, 0);
  if (number == kNone) {
    Fail(QStringLiteral("Ошибка занесения номера в пачке в XML документ"));
    return;
  }
  doc_.SetText(number, QByteArray::number(counter_));
}

// The finished document, pruned, goes after the ones before it.
void TXMLDataFromSPU::WriteOutDocument() {
  const int root = wnode_[0];
  // Elements left empty are pruned first. A document with nothing left adds no text to docs_.
  doc_.Prune(root);
  if (doc_.FirstChild(root) == kNone) return;  // nothing left: as if removed
  // Fixed at the first document written out: the length of that document's leading line break at
  // depth packDepth_ + 1 (3 when packDepth_ is 1). SaveFile skips that many leading bytes of
  // docs_.
  if (docsSeparator_ < 0) docsSeparator_ = 1 + packDepth_ + 1;
  // docsIndent_ carries the layout state from one document to the next.
  doc_.Write(root, packDepth_ + 1, docsIndent_, names_, docs_);
}

// --- Values ----------------------------------------------------------------------

bool TXMLDataFromSPU::PutText(int level, TXmlPathId path, const QString& text) {
  const int n = Locate(level, path);
  if (n == kNone) return false;  // a template without the element: the value is not written
  // The text is appended, so two puts to the same element join their texts. Level 1 writes into
  // head_.
  TreeOf(level).AppendAnsi(n, text);
  return true;
}

bool TXMLDataFromSPU::PutText(int level, const TXmlPathRef& path, const QString& text) {
  return PutText(level, PathId(path), text);
}

bool TXMLDataFromSPU::PutDigits(int level, const TXmlPathRef& path, std::string_view text) {
  return PutBytes(level, PathId(path), text);
}

// The bytes go in as they are, with no conversion to windows-1251.
bool TXMLDataFromSPU::PutBytes(int level, TXmlPathId path, std::string_view bytes) {
  const int n = Locate(level, path);
  if (n == kNone) return false;
  TreeOf(level).AppendText(n, bytes.data(), qsizetype(bytes.size()));
  return true;
}

bool TXMLDataFromSPU::PutRequiredText(int level, const TXmlPathRef& path, const QString& text) {
  const int n = Locate(level, PathId(path));
  if (n == kNone) return false;
  TreeOf(level).AppendAnsi(n, text);
  // Only an empty text needs the keep mark, because an element with text is not pruned.
  if (text.isEmpty()) TreeOf(level).SetKeep(n);
  return true;
}

bool TXMLDataFromSPU::PutNumber(int level, const TXmlPathRef& path, qint64 value) {
  char digits[24];
  // 24 bytes hold any qint64 (at most 20 characters with the sign).
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return PutBytes(level, PathId(path), std::string_view(digits, size_t(end - digits)));
}

bool TXMLDataFromSPU::PutDate(int level, const TXmlPathRef& path, qint32 packed) {
  const TXmlPathId id = PathId(path);
  // An empty date writes empty text, so the element is pruned unless something else keeps it.
  if (DateStr::IsEmptyDate(packed)) return PutBytes(level, id, std::string_view(""));
  // The packed value is read as YYYYMMDD digits: for example, 123456 gives y 12, m 34, d 56 and so
  // "56.34.0012". Day and month are not range-checked.
  const int y = packed / 10000, m = packed / 100 % 100, d = packed % 100;
  if (y >= 0 && y <= 9999 && m >= 0 && d >= 0) {
    // Every period writes two dates: the digits are put in place.
    char text[10] = {char('0' + d / 10), char('0' + d % 10), '.', char('0' + m / 10), char('0' + m % 10), '.'};
    for (int i = 9, v = y; i >= 6; --i, v /= 10) text[i] = char('0' + v % 10);
    return PutBytes(level, id, std::string_view(text, sizeof text));
  }
  // Only a negative part (from a negative packed value) reaches this slower formatting.
  return PutText(level, id, TwoDigits(d) + QLatin1Char('.') + TwoDigits(m) + QLatin1Char('.') +
                                QStringLiteral("%1").arg(y, 4, 10, QLatin1Char('0')));
}

bool TXMLDataFromSPU::PutName(int level, const QString& path, const QString& surname, const QString& firstName,
                              const QString& patronymic) {
  const int n = Locate(level, PathId(path));
  const QString fail = QStringLiteral("Ошибка занесения ") + path + QStringLiteral(" в XML документ");
  if (n == kNone) {
    Fail(fail);
    return false;
  }
  TXmlTree& t = TreeOf(level);
  const QString* texts[3] = {&surname, &firstName, &patronymic};
  bool ok = true;
  for (int i = 0; i < 3; ++i) {
    // Only direct children are looked at. A missing part fails the whole call, but the other parts
    // are still written.
    const int c = t.Child(n, nameParts_[i]);
    if (c == kNone) {
      ok = false;
      continue;
    }
    t.AppendAnsi(c, *texts[i]);
  }
  if (!ok) Fail(fail);
  return ok;
}

bool TXMLDataFromSPU::PutBirthDate(int level, const QString& path, int day, int month, int year) {
  const QString special = path + QStringLiteral("Особая");
  // A valid date with a positive year goes into the plain element, and the special element is
  // removed. Anything else, such as day 0, goes into Особая/День, Месяц and Год, and the plain
  // element is removed instead.
  if (QDate(year, month, day).isValid() && year > 0) {
    PutText(level, path, TwoDigits(day) + QLatin1Char('.') + TwoDigits(month) + QLatin1Char('.') +
                             QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')));
    RemoveElement(level, special);
    return true;
  }
  const bool d = PutText(level, special + QStringLiteral("/День"), QString::number(day));
  const bool m = PutText(level, special + QStringLiteral("/Месяц"), QString::number(month));
  const bool y = PutText(level, special + QStringLiteral("/Год"), QString::number(year));
  RemoveElement(level, path);
  if (!y || !d || !m) {
    Fail(QStringLiteral("Ошибка занесения даты рождения в XML документ"));
    return false;
  }
  return true;
}

bool TXMLDataFromSPU::PutAddress(int level, const QString& prefix, const QString& element,
                                 const TAddressBlock& a, const QString& countryName) {
  const QString e = prefix + element;
  // An address with no parts and no text removes the whole element.
  if (a.PartsEmpty() && a.text.trimmed().isEmpty()) return RemoveElement(level, e);
  if (Locate(level, PathId(e)) == kNone) {
    Fail(QStringLiteral("Ошибка занесения ") + e + QStringLiteral(" в XML документ"));
    return false;
  }
  const QString p = e + QLatin1Char('/');
  // Index 0 is not written, so an element left empty there is pruned.
  if (a.index) PutText(level, {p, u"Индекс"}, QString::number(a.index));
  // Country 0 counts as a Russian address. Each branch removes the other alternative, so the file
  // holds only the one written.
  if (a.country != 0 && a.country != TAddressBlock::kRussia) {
    PutText(level, {p, u"ТипАдреса"}, QStringLiteral("ИНОСТРАННЫЙ"));
    PutText(level, {p, u"ИностранныйАдрес/КодСтраны"}, QString::number(a.country));
    PutText(level, {p, u"ИностранныйАдрес/НазваниеСтраны"}, countryName);
    PutText(level, {p, u"ИностранныйАдрес/Адрес"}, a.text);
    RemoveElement(level, {p, u"РоссийскийАдрес"});
    return true;
  }
  PutText(level, {p, u"ТипАдреса"}, QStringLiteral("РОССИЙСКИЙ"));
  const QString r = p + QStringLiteral("РоссийскийАдрес/");
  for (const auto& part : XmlKinds::AddressParts(a)) {
    const QString base = r + QString::fromUtf8(part.element) + QLatin1Char('/');
    PutText(level, {base, u"ГеографическоеНазвание"}, *part.name);
    PutText(level, {base, u"Сокращение"}, *part.type);
  }
  PutText(level, {r, u"Дом/Номер"}, a.house);
  PutText(level, {r, u"Корпус/Номер"}, a.building);
  PutText(level, {r, u"Квартира/Номер"}, a.flat);
  RemoveElement(level, {p, u"ИностранныйАдрес"});
  return true;
}

// Always returns true, whether or not the element existed.
bool TXMLDataFromSPU::RemoveElement(int level, const TXmlPathRef& path) {
  const int n = Locate(level, PathId(path));
  if (n != kNone) TreeOf(level).Unlink(n);
  return true;
}

// --- Blocks and documents --------------------------------------------------------

bool TXMLDataFromSPU::OpenBlock(int level, const TXmlPathRef& parentPath, const TXmlPathRef& block) {
  auto fail = [&] { Fail(QStringLiteral("Ошибка выделения блока ") + block.Prefix().toString() + block.Path().View().toString()); };
  if (!writing_ || level < 2 || level >= kLevels) {
    fail();
    return false;
  }
  // A level-2 block lies inside the document, while a deeper block lies inside the current block
  // one level up. WriteBase may first create that enclosing block.
  const int enclosing = WriteBase(level == 2 ? 0 : level - 1);
  const int parent = FindIn(doc_, enclosing, Compiled(parentPath).names, 0);
  const int sample = parent != kNone ? FindIn(doc_, parent, Compiled(block).names, 0) : kNone;
  if (sample == kNone) {
    fail();
    return false;
  }
  // The sample itself, taken out, is the pattern of the block's copies.
  doc_.Unlink(sample);
  blockPattern_[level] = sample;
  blockRun_[level] = doc_.RunLength(sample);
  blockParent_[level] = parent;
  blockPending_[level] = true;
  wnode_[level] = kNone;
  return true;
}

bool TXMLDataFromSPU::CloseBlock(int level) {
  if (!writing_ || level < 2 || level >= kLevels || blockPattern_[level] == kNone) return false;
  // The block filled so far stays where it is; the next one is made on demand.
  blockPending_[level] = true;
  wnode_[level] = kNone;
  return true;
}

bool TXMLDataFromSPU::AppendDocument() {
  if (!writing_ || wnode_[0] == kNone) return false;
  WriteOutDocument();
  // The number advances only here, so a discarded document's number is reused by the next one.
  ++counter_;
  MakeDocument();
  return true;
}

void TXMLDataFromSPU::DiscardDocument() {
  // Starts a fresh copy with the same number, because counter_ is left unchanged.
  if (writing_) MakeDocument();
}

bool TXMLDataFromSPU::SaveFile(const QString& path) {
  const QString fail = QStringLiteral("Ошибка записи в XML файл ") + path;
  if (!writing_) {
    Fail(fail);
    return false;
  }
  // The file name element takes the name of the file being written, without its folder.
  if (const int name = FindInHead(Compiled(u"ИмяФайла").names); name != kNone)
    head_.SetText(name, Ansi(QFileInfo(path).fileName()));
  const int count = FindInHead(Compiled(u"СоставДокументов/НаличиеДокументов/Количество").names);
  // The number of documents appended since LoadTemplate: three appends leave counter_ at 5, so 3
  // is written.
  if (count != kNone) head_.SetText(count, QByteArray::number(counter_ - 2));
  // The documents stand in the pack element, which pruning must not take.
  if (!docs_.empty()) head_.SetKeep(pack_);
  for (int root = head_.FirstChild(TXmlTree::Root()); root != kNone; root = head_.Next(root))
    if (head_.IsElement(root)) {
      head_.Prune(root);
      break;
    }
  std::string out;
  // WriteDocument records the offset where the documents belong, or -1 when none are written.
  TXmlSplice documents{pack_, qsizetype(docs_.size()), docsSeparator_, docsIndent_};
  head_.WriteDocument(names_, out, documents);
  // The file's own elements around the documents written before.
  const std::string_view all(out), docs(docs_);
  const size_t at = documents.offset < 0 ? all.size() : size_t(documents.offset);
  // The head up to the pack, the documents without the first one's leading line break, then the
  // rest of the head. With no offset the middle part is empty.
  const std::string_view parts[3] = {all.substr(0, at), docs.substr(documents.offset < 0 ? docs.size() : size_t(docsSeparator_)),
                                     all.substr(at)};
  QFile f(path);
  bool written = f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  for (const std::string_view& part : parts)
    written = written && TWriteFault::Write(f, part.data(), qint64(part.size())) == qint64(part.size());
  // A failed write or flush removes the partial file before the error is reported.
  if (!written || !f.flush()) {
    const QString reason = SysError::OfDevice(f);
    f.close();
    f.remove();
    Fail(fail + QStringLiteral("\n") + reason);
    return false;
  }
  f.close();
  return true;
}
