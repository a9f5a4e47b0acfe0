/*
 * Holds the reading half of TXMLDataFromSPU together with the path lookups that reading uses.
 * OpenFile or OpenBytes parses a file through the safe loader into a pugixml DOM, which keeps
 * living inside buffer_. Paths are split once into windows-1251 name bytes and cached, then
 * resolved by level. Level 1 searches the whole file but skips over the elements named by
 * SetDocumentElement. Level 0 of a read file uses an index that Enter builds for the current
 * document. Other levels search below the node that Enter gave them. Text decoding happens only in
 * TextOf, because a read file keeps its character references until then.
 */
#include "exchange/xml/xml_pack_document.h"

#include <QFile>
#include <cstring>

#include "exchange/xml/xml_safe_load.h"
#include "platform/system_error.h"
#include "platform/text.h"
#include "platform/user_io.h"

// Names in the DOM are compared as windows-1251 bytes, so every name from a path goes through this
// conversion.
QByteArray TXMLDataFromSPU::Ansi(const QString& s) { return Text::ToAnsi(s); }

namespace {

// Only element nodes match; the comparison is byte by byte.
bool NameIs(pugi::xml_node n, const QByteArray& name) {
  return n.type() == pugi::node_element && std::strcmp(n.name(), name.constData()) == 0;
}

// The next element in document order after `n`, or null.
pugi::xml_node NextInOrder(pugi::xml_node n) {
  // Pre-order walk: the first child if there is one, else the next sibling of `n` or of its
  // nearest ancestor that has one. The walk stops at the document node.
  if (pugi::xml_node c = n.first_child()) return c;
  while (n && n.type() != pugi::node_document) {
    if (pugi::xml_node s = n.next_sibling()) return s;
    n = n.parent();
  }
  return {};
}

// Matches the names from `i` onwards against direct children only, with backtracking: for "A/B" it
// tries every child A until one of them has a child B.
bool MatchDomChain(pugi::xml_node from, const std::vector<QByteArray>& names, size_t i, pugi::xml_node& out) {
  if (i == names.size()) {
    out = from;
    return true;
  }
  for (pugi::xml_node c = from.first_child(); c; c = c.next_sibling())
    if (NameIs(c, names[i]) && MatchDomChain(c, names, i + 1, out)) return true;
  return false;
}

}  // namespace

void TXMLDataFromSPU::Fail(const QString& text) {
  lastError_ = text;
  if (!quiet_ && io_) io_->Error(text);
}

// Cached per path text. Qt::SkipEmptyParts makes "A//B/" the same as "A/B".
const TXMLDataFromSPU::TNames& TXMLDataFromSPU::Split(const QString& path) {
  auto it = paths_.find(path);
  if (it != paths_.end()) return *it;
  TNames names;
  for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) names.push_back(Ansi(part));
  return *paths_.insert(path, names);
}

// Level 1 and any level outside 0..kLevels-1 fall back to the whole DOM.
pugi::xml_node TXMLDataFromSPU::Base(int level) {
  if (level < 0 || level >= kLevels || level == 1) return dom_;
  return node_[level];
}

// Unlike MatchDomChain, a child that does not match but has children is searched with the same
// name index, so names can skip levels: "A/C" finds C inside A/B/C. The first match in document
// order wins.
pugi::xml_node TXMLDataFromSPU::FindFrom(pugi::xml_node node, const TNames& names, size_t i) {
  if (!node || i >= names.size()) return {};
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (std::strcmp(c.name(), names[i].constData()) == 0) {
      if (i + 1 == names.size()) return c;
      if (pugi::xml_node r = FindFrom(c, names, i + 1)) return r;
    } else if (c.first_child()) {
      if (pugi::xml_node r = FindFrom(c, names, i)) return r;
    }
  }
  return {};
}

// Walks the file in document order and tries each element named names[0] with a direct-child
// chain. A document element (docElement_) is skipped as a whole, so a pack value is never taken
// from inside a document.
pugi::xml_node TXMLDataFromSPU::FindAnywhere(const TNames& names) const {
  if (names.empty()) return {};
  for (pugi::xml_node n = dom_.first_child(); n;) {
    pugi::xml_node out;
    if (NameIs(n, names[0]) && MatchDomChain(n, names, 1, out)) return out;
    if (!docElement_.isEmpty() && NameIs(n, docElement_)) {
      // Over the document, not into it.
      while (n && n.type() != pugi::node_document && !n.next_sibling()) n = n.parent();
      n = (n && n.type() != pugi::node_document) ? n.next_sibling() : pugi::xml_node();
      continue;
    }
    n = NextInOrder(n);
  }
  return {};
}

// Only level 0 of a read file (escaped_) rebuilds docIndex_. The vectors are emptied but their
// keys are kept, and a null node leaves the index empty.
void TXMLDataFromSPU::Enter(int level, pugi::xml_node node) {
  if (level < 0 || level >= kLevels) return;
  node_[level] = node;
  if (level != 0 || !escaped_) return;
  for (auto& v : docIndex_) v.clear();
  if (!node) return;
  // The document's elements in document order, the document itself aside.
  for (pugi::xml_node n = node.first_child(); n;) {
    if (n.type() == pugi::node_element) docIndex_[QByteArray(n.name())].push_back(n);
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n != node && !n.next_sibling()) n = n.parent();
    n = n == node ? pugi::xml_node() : n.next_sibling();
  }
}

pugi::xml_node TXMLDataFromSPU::Find(int level, const QString& path) {
  const TNames& names = Split(path);
  if (level == 1) return FindAnywhere(names);
  // The candidates for names[0] come from docIndex_ in document order; for each one, the rest of
  // the path is matched with FindFrom's level skipping.
  if (level == 0 && escaped_ && !names.empty()) {
    // The first element of the first name, in document order, that holds
    // the rest of the path: the search's own answer.
    const auto it = docIndex_.constFind(names[0]);
    if (it == docIndex_.cend()) return {};
    for (const pugi::xml_node c : *it) {
      if (names.size() == 1) return c;
      if (pugi::xml_node r = FindFrom(c, names, 1)) return r;
    }
    return {};
  }
  return FindFrom(Base(level), names, 0);
}

// --- Reading -----------------------------------------------------------------

bool TXMLDataFromSPU::OpenFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    Fail(QStringLiteral("Ошибка чтения XML файла ") + SysError::ShownPath(path) + QStringLiteral("\n") + SysError::OfDevice(f));
    return false;
  }
  return OpenBytes(f.readAll(), path);
}

// The previous DOM and level nodes are dropped before loading. The bytes are kept in buffer_
// because the DOM lives in them.
bool TXMLDataFromSPU::OpenBytes(QByteArray bytes, const QString& path) {
  // A file read is no file being written: every writing call does nothing
  // until a template is loaded again, which starts the writing over.
  writing_ = false;
  dom_.reset();
  node_ = {};
  escaped_ = true;
  QString reason;
  buffer_ = std::move(bytes);
  if (!XmlSafeLoad::LoadBuffer(buffer_, dom_, kMaxDepth, reason)) {
    // A failed load leaves neither a partial DOM nor its bytes behind.
    dom_.reset();
    buffer_.clear();
    Fail(QStringLiteral("Ошибка чтения XML файла ") + path + (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason));
    return false;
  }
  return true;
}

// Searches the whole DOM, documents included, unlike level 1 searches. An empty name gives no
// elements.
std::vector<pugi::xml_node> TXMLDataFromSPU::ElementsNamed(const QString& name) const {
  std::vector<pugi::xml_node> out;
  const QByteArray n = Ansi(name);
  if (n.isEmpty()) return out;
  for (pugi::xml_node e = dom_.first_child(); e; e = NextInOrder(e))
    if (NameIs(e, n)) out.push_back(e);
  return out;
}

// A missing container is a null node with no children, so the result is then empty.
std::vector<pugi::xml_node> TXMLDataFromSPU::Blocks(int level, const QString& path) {
  std::vector<pugi::xml_node> out;
  const pugi::xml_node container = Find(level, path);
  const QByteArray count = Ansi(QStringLiteral("Количество"));
  for (pugi::xml_node c = container.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && !NameIs(c, count)) out.push_back(c);
  return out;
}

bool TXMLDataFromSPU::Exists(int level, const QString& path) { return bool(Find(level, path)); }

QString TXMLDataFromSPU::GetText(int level, const QString& path, bool* found) {
  const pugi::xml_node n = Find(level, path);
  if (found) *found = bool(n);
  return n ? TextOf(n) : QString();
}

// An empty path returns the node itself. Any other path is searched below it with level skipping.
QString TXMLDataFromSPU::TextBelow(pugi::xml_node node, const QString& path, bool* found) {
  const pugi::xml_node n = path.isEmpty() ? node : FindFrom(node, Split(path), 0);
  if (found) *found = bool(n);
  return n ? TextOf(n) : QString();
}

QString TXMLDataFromSPU::GetWholeText(int level, const QString& path, bool* found) {
  const pugi::xml_node n = Find(level, path);
  if (found) *found = bool(n);
  return n ? WholeTextOf(n) : QString();
}

// The depth is bounded by the loading limit.
QString TXMLDataFromSPU::WholeTextOf(pugi::xml_node element) const {
  // The element's own direct texts come first, then each child element's whole text in turn. For
  // example, <A>x<B>y</B>z</A> gives "xz" + "y" = "xzy".
  QString out = TextOf(element);
  for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) out += WholeTextOf(c);
  return out;
}

// Text and CDATA children are joined. Text follows escaped_ when decoding references, while CDATA
// is always taken without reference decoding.
QString TXMLDataFromSPU::TextOf(pugi::xml_node element) const {
  QString out;
  if (*element.value()) out = XmlSafeLoad::DecodeText(element.value(), escaped_);
  for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_pcdata) out += XmlSafeLoad::DecodeText(c.value(), escaped_);
    else if (c.type() == pugi::node_cdata) out += XmlSafeLoad::DecodeText(c.value(), false);
  }
  return out;
}
