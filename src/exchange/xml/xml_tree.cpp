/*
 * Keeps an XML tree as a flat vector of nodes linked by index, with every text and attribute value
 * held as windows-1251 bytes in one shared store and addressed by offset and size. Nodes are only
 * ever added at the end, by loading from a pugixml DOM, by copying subtrees or by editing. An
 * unlinked node keeps its index, so indices stay valid until Clear. The tree is printed in the
 * layout pugixml uses for indented output. Names are ids from a TXmlNames, and those ids mean
 * something only in the TXmlNames that gave them.
 */
#include "exchange/xml/xml_tree.h"

#include <algorithm>
#include <cstring>
#include <pugixml.hpp>

#include "platform/text.h"

// The first call for a name gives the next free id and later calls give the same id, so ids run 0,
// 1, 2 in first-seen order. names_ and tags_ are indexed alike, and tags_ holds "<name" and
// "</name>" ready to append.
int TXmlNames::Id(const QByteArray& name) {
  const auto it = ids_.constFind(name);
  if (it != ids_.cend()) return *it;
  const int id = int(names_.size());
  names_.push_back(name);
  const std::string bytes(name.constData(), size_t(name.size()));
  tags_.emplace_back("<" + bytes, "</" + bytes + ">");
  ids_.insert(name, id);
  return id;
}

void TXmlTree::Clear() {
  nodes_.clear();
  bytes_.clear();
  // Index 0 is always the Document node: top-level nodes are appended under it, and WriteDocument
  // starts from its children.
  nodes_.push_back(TNode{});
  nodes_.back().type = Document;
}

int TXmlTree::Add(TType type, int name) {
  TNode n;
  n.type = type;
  n.name = name;
  // Nodes only go on the end, so an index once given stays valid until Clear.
  nodes_.push_back(n);
  return int(nodes_.size()) - 1;
}

int TXmlTree::AddBytes(const char* bytes, qsizetype size) {
  // Each text is an offset into bytes_ with no end mark, so the caller stores its size beside the
  // offset.
  const int at = int(bytes_.size());
  bytes_.append(bytes, size_t(size));
  return at;
}

int TXmlTree::Load(const pugi::xml_node& document, TXmlNames& names) {
  Clear();
  // Node by node, each pugixml node with the index it became.
  struct TStep {
    pugi::xml_node from;
    // parent is the index in this tree the entry is appended to; depth is the level of the pugixml
    // node, 1 for the document's children.
    int parent, depth;
  };
  std::vector<TStep> stack;
  int deepest = 0;
  // Children go on the stack last first, so they come off in document order and a subtree is
  // finished before its next sibling. Indices then run node, its attributes, then its children,
  // which is the layout CopyOf makes and RunLength checks.
  for (pugi::xml_node c = document.last_child(); c; c = c.previous_sibling()) stack.push_back({c, Root(), 1});
  while (!stack.empty()) {
    const TStep s = stack.back();
    stack.pop_back();
    deepest = std::max(deepest, s.depth);
    int n = kNone;
    switch (s.from.type()) {
      case pugi::node_element:
      case pugi::node_declaration: {
        // The attribute nodes are added right after their element and chained through next from
        // its attr; they are not appended as children.
        n = Add(s.from.type() == pugi::node_element ? Element : Declaration, names.Id(QByteArray(s.from.name())));
        int last = kNone;
        for (pugi::xml_attribute a = s.from.first_attribute(); a; a = a.next_attribute()) {
          const int an = Add(Attribute, names.Id(QByteArray(a.name())));
          nodes_[size_t(an)].value = AddBytes(a.value(), qsizetype(std::strlen(a.value())));
          nodes_[size_t(an)].size = int(std::strlen(a.value()));
          if (last == kNone) nodes_[size_t(n)].attr = an;
          else nodes_[size_t(last)].next = an;
          last = an;
        }
        break;
      }
      case pugi::node_pcdata:
      case pugi::node_cdata:
        // Texts get no name id. Their bytes are copied out of the pugixml buffer, so the tree does
        // not depend on that buffer after Load.
        n = Add(s.from.type() == pugi::node_pcdata ? Text : Cdata, kNone);
        nodes_[size_t(n)].size = int(std::strlen(s.from.value()));
        nodes_[size_t(n)].value = AddBytes(s.from.value(), nodes_[size_t(n)].size);
        break;
      default:
        break;  // the loading options keep no other kinds
    }
    // A skipped node takes its whole subtree with it, since its children are never pushed.
    if (n == kNone) continue;
    Append(s.parent, n);
    for (pugi::xml_node c = s.from.last_child(); c; c = c.previous_sibling()) stack.push_back({c, n, s.depth + 1});
  }
  // The deepest level seen counts text nodes too: <a>x</a> gives 2.
  return deepest;
}

int TXmlTree::Child(int n, int name) const {
  // Only the child chain is searched, never the attribute chain. The first element with the name
  // wins, and kNone means there is none.
  for (int c = nodes_[size_t(n)].first; c != kNone; c = nodes_[size_t(c)].next)
    if (nodes_[size_t(c)].name == name && nodes_[size_t(c)].type == Element) return c;
  return kNone;
}

int TXmlTree::NextInOrder(int n, int top) const {
  // Goes in document order within top: the first child, or else the next sibling of n or of its
  // nearest ancestor below top; kNone once top's subtree is done. Attributes are never visited.
  if (nodes_[size_t(n)].first != kNone) return nodes_[size_t(n)].first;
  while (n != kNone && n != top) {
    if (nodes_[size_t(n)].next != kNone) return nodes_[size_t(n)].next;
    n = nodes_[size_t(n)].parent;
  }
  return kNone;
}

int TXmlTree::CopyOf(const TXmlTree& from, int node) {
  // Taken by value: Add may grow nodes_ and, when from is this tree, move the node that a
  // reference would point to.
  const TNode src = from.nodes_[size_t(node)];
  const int n = Add(src.type, src.name);
  nodes_[size_t(n)].keep = src.keep;
  nodes_[size_t(n)].size = src.size;
  // Texts are never changed in place: a copy within the tree shares them.
  nodes_[size_t(n)].value = &from == this ? src.value : AddBytes(from.bytes_.data() + src.value, src.size);
  int last = kNone;
  // Attributes are copied before the children, so the copy lies in one run: the node, its
  // attributes, then each child's subtree in turn.
  for (int a = src.attr; a != kNone; a = from.nodes_[size_t(a)].next) {
    const int c = CopyOf(from, a);
    if (last == kNone) nodes_[size_t(n)].attr = c;
    else nodes_[size_t(last)].next = c;
    last = c;
  }
  for (int c = src.first; c != kNone; c = from.nodes_[size_t(c)].next) Append(n, CopyOf(from, c));
  return n;
}

int TXmlTree::RunLength(int n) const {
  // Walked in the order CopyOf copies: each node must be the next index.
  int expected = n;
  std::vector<int> stack{n};
  while (!stack.empty()) {
    const int x = stack.back();
    stack.pop_back();
    // A node away from its expected index means the subtree is not one run, for instance after
    // Unlink or after SetText added a text at the end.
    if (x != expected++) return 0;
    const TNode& node = nodes_[size_t(x)];
    for (int a = node.attr; a != kNone; a = nodes_[size_t(a)].next)
      if (a != expected++ || nodes_[size_t(a)].first != kNone || nodes_[size_t(a)].attr != kNone) return 0;
    // Pushed last first, so the first child is checked next. Example: element 10 with attributes
    // 11 and 12 and one text child 13 ends with expected 14 and returns 4.
    for (int c = node.last; c != kNone; c = nodes_[size_t(c)].prev) stack.push_back(c);
  }
  return expected - n;
}

int TXmlTree::CopyRun(int n, int count) {
  const int at = int(nodes_.size());
  // count must be RunLength(n) and above zero; then every link inside the run points inside it,
  // and moving each link by shift keeps it right. Example: a run of 4 at 10 in a tree of 50 nodes
  // goes to 50 to 53, and a child link 13 becomes 53.
  const int shift = at - n;
  nodes_.resize(size_t(at + count));
  auto shifted = [shift](int link) { return link == kNone ? kNone : link + shift; };
  for (int i = 0; i < count; ++i) {
    // value offsets are left unchanged, so the copy shares its texts, as CopyOf does within one
    // tree.
    TNode c = nodes_[size_t(n + i)];
    c.parent = shifted(c.parent);
    c.first = shifted(c.first);
    c.last = shifted(c.last);
    c.next = shifted(c.next);
    c.prev = shifted(c.prev);
    c.attr = shifted(c.attr);
    nodes_[size_t(at + i)] = c;
  }
  // The copy stands alone until it is appended, as CopyOf leaves it.
  TNode& root = nodes_[size_t(at)];
  // These are the only links of the run that point outside it.
  root.parent = root.next = root.prev = kNone;
  return at;
}

void TXmlTree::Append(int parent, int child) {
  // The child's old links are overwritten, not undone, so a node still in a list must be unlinked
  // first.
  TNode& c = nodes_[size_t(child)];
  TNode& p = nodes_[size_t(parent)];
  c.parent = parent;
  c.next = kNone;
  c.prev = p.last;
  if (p.last != kNone) nodes_[size_t(p.last)].next = child;
  else p.first = child;
  p.last = child;
}

void TXmlTree::Unlink(int n) {
  TNode& x = nodes_[size_t(n)];
  // A node that was never appended or was already unlinked is left as it is.
  if (x.parent == kNone) return;
  TNode& p = nodes_[size_t(x.parent)];
  if (x.prev != kNone) nodes_[size_t(x.prev)].next = x.next;
  else p.first = x.next;
  if (x.next != kNone) nodes_[size_t(x.next)].prev = x.prev;
  else p.last = x.prev;
  // The node stays in nodes_ with its subtree and attributes and can be appended again.
  x.parent = x.prev = x.next = kNone;
}

void TXmlTree::AppendText(int parent, const char* bytes, qsizetype size) {
  // The text stops at its first NUL byte, and nothing is added when that leaves it empty. Example:
  // "ab", NUL, "cd" with size 5 adds a 2-byte text.
  const void* zero = std::memchr(bytes, 0, size_t(size));
  if (zero) size = static_cast<const char*>(zero) - bytes;
  if (size <= 0) return;
  const int n = Add(Text, kNone);
  nodes_[size_t(n)].value = AddBytes(bytes, size);
  nodes_[size_t(n)].size = int(size);
  Append(parent, n);
}

void TXmlTree::AppendAnsi(int parent, QStringView text) {
  if (text.isEmpty()) return;
  const size_t at = bytes_.size();
  // Room for one byte per UTF-16 unit is made, and the text is encoded straight into the store.
  bytes_.resize(at + size_t(text.size()));
  Text::EncodeInto(text, Text::TCodePage::Cp1251, bytes_.data() + at);
  const void* zero = std::memchr(bytes_.data() + at, 0, size_t(text.size()));
  // A NUL in the encoded bytes cuts the text there. An empty result undoes the growth and adds
  // nothing; otherwise the store is trimmed to the bytes kept.
  const int size = zero ? int(static_cast<const char*>(zero) - (bytes_.data() + at)) : int(text.size());
  if (size == 0) {
    bytes_.resize(at);
    return;
  }
  bytes_.resize(at + size_t(size));
  const int n = Add(Text, kNone);
  nodes_[size_t(n)].value = int(at);
  nodes_[size_t(n)].size = size;
  Append(parent, n);
}

void TXmlTree::SetText(int element, const QByteArray& bytes) {
  // Text and Cdata children are unlinked but stay in nodes_. Element children stay in place, so
  // the new text comes after them.
  for (int c = nodes_[size_t(element)].first; c != kNone;) {
    // next is read before Unlink, which clears the node's links.
    const int next = nodes_[size_t(c)].next;
    if (nodes_[size_t(c)].type == Text || nodes_[size_t(c)].type == Cdata) Unlink(c);
    c = next;
  }
  // An empty text is kept as one, as the DOM keeps it until pruning.
  const int n = Add(Text, kNone);
  // The length runs to the first NUL in bytes, not to bytes.size().
  nodes_[size_t(n)].value = AddBytes(bytes.constData(), qsizetype(qstrlen(bytes.constData())));
  nodes_[size_t(n)].size = int(qstrlen(bytes.constData()));
  Append(element, n);
}

void TXmlTree::Prune(int n) {
  // next is read first because Unlink clears the link being followed.
  for (int c = nodes_[size_t(n)].first; c != kNone;) {
    const int next = nodes_[size_t(c)].next;
    switch (nodes_[size_t(c)].type) {
      case Text:
      case Cdata:
        if (nodes_[size_t(c)].size == 0) Unlink(c);
        break;
      case Element: {
        // Children are pruned first, so an element emptied by pruning is removed in the same pass.
        Prune(c);
        const bool keep = nodes_[size_t(c)].keep;
        // keep protects an element for one Prune only: it is cleared whether the element stays or
        // goes. An element with attributes but no children counts as empty.
        nodes_[size_t(c)].keep = false;
        if (!keep && nodes_[size_t(c)].first == kNone) Unlink(c);
        break;
      }
      default:
        // Declarations are left as they are.
        break;
    }
    c = next;
  }
}

// --- Writing as pugixml saves --------------------------------------------------

namespace {

// Texts: & < > and the control characters but tab, line feed and carriage
// return; attribute values: & < " and every control character.
struct TEscapes {
  // Byte 0 is never marked, since the loop starts at 1. Attribute values also mark tab, line feed
  // and carriage return, so these are written as references and XML attribute value normalization
  // does not turn them into spaces.
  bool text[256] = {}, attribute[256] = {};
  TEscapes() {
    for (int c = 1; c < 32; ++c) {
      attribute[c] = true;
      text[c] = c != '\t' && c != '\n' && c != '\r';
    }
    text[int('&')] = text[int('<')] = text[int('>')] = true;
    attribute[int('&')] = attribute[int('<')] = attribute[int('"')] = true;
  }
};

void Escaped(const char* s, int size, bool attribute, std::string& out) {
  static const TEscapes escapes;
  const bool* special = attribute ? escapes.attribute : escapes.text;
  int from = 0;
  // Bytes between special bytes are appended in one piece, then the special byte's replacement.
  for (int i = 0; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (!special[c]) continue;
    out.append(s + from, size_t(i - from));
    from = i + 1;
    switch (c) {
      case '&': out.append("&amp;", 5); break;
      case '<': out.append("&lt;", 4); break;
      case '>': out.append("&gt;", 4); break;
      case '"': out.append("&quot;", 6); break;
      default: {
        // Only control bytes 1 to 31 get here, so two decimal digits are enough: tab (9) gives
        // "&#09;", 31 gives "&#31;".
        const char code[5] = {'&', '#', char('0' + c / 10), char('0' + c % 10), ';'};
        out.append(code, 5);
      }
    }
  }
  out.append(s + from, size_t(size - from));
}

void AppendBytes(std::string& out, const QByteArray& bytes) { out.append(bytes.constData(), size_t(bytes.size())); }

}  // namespace

void TXmlTree::WriteSeparator(unsigned indent, int depth, std::string& out) {
  // A line break and the tabs in one piece, as far as the tabs reach.
  static constexpr char kBreakAndTabs[] =
      "\n\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
      "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
  // kTabs is the number of tabs after the leading line break; the string's closing NUL is not
  // counted.
  constexpr size_t kTabs = sizeof kBreakAndTabs - 2;
  const bool newline = indent & kNewline;
  const size_t tabs = indent & kIndent ? size_t(depth) : 0;
  if (tabs <= kTabs) {
    // Starting at offset 1 skips the line break. Example: a new line at depth 3 appends the four
    // bytes "\n\t\t\t".
    out.append(kBreakAndTabs + (newline ? 0 : 1), tabs + (newline ? 1 : 0));
    return;
  }
  // Deeper than the string reaches, the break and tabs are added separately.
  if (newline) out.push_back('\n');
  out.append(tabs, '\t');
}

void TXmlTree::Write(int n, int depth, unsigned& indent, const TXmlNames& names, std::string& out,
                     TSplice& splice) const {
  const TNode& x = nodes_[size_t(n)];
  if (x.type == Text) {
    Escaped(bytes_.data() + x.value, x.size, false, out);
    // A text sets indent to 0, so its next sibling and its parent's closing tag follow it with no
    // line break or tabs, and the text's own whitespace is what the output shows.
    indent = 0;
    return;
  }
  if (x.type == Cdata) {
    // "]]>" cannot stand in a section: it is split across two.
    const char* s = bytes_.data() + x.value;
    const char* end = s + x.size;
    out.append("<![CDATA[");
    for (;;) {
      static constexpr char kClose[] = "]]>";
      // Each "]]>" is cut after "]]": the section closes and a new one opens before ">". Example:
      // "a]]>b" is written <![CDATA[a]]]]><![CDATA[>b]]>.
      const char* close = std::search(s, end, kClose, kClose + 3);
      if (close == end) break;
      out.append(s, size_t(close + 2 - s));
      out.append("]]><![CDATA[");
      s = close + 2;
    }
    out.append(s, size_t(end - s));
    out.append("]]>");
    indent = 0;
    return;
  }
  // The separator depends on the node before: a line break and tabs after an element or
  // declaration, nothing after a text. Setting indent afterwards puts the children on new lines.
  WriteSeparator(indent, depth, out);
  indent = kNewline | kIndent;
  const bool declaration = x.type == Declaration;
  if (declaration) {
    out.append("<?");
    AppendBytes(out, names.Name(x.name));
  } else {
    out.append(names.OpenTag(x.name));
  }
  for (int a = x.attr; a != kNone; a = nodes_[size_t(a)].next) {
    out.push_back(' ');
    AppendBytes(out, names.Name(nodes_[size_t(a)].name));
    out.append("=\"");
    Escaped(bytes_.data() + nodes_[size_t(a)].value, nodes_[size_t(a)].size, true, out);
    out.push_back('"');
  }
  if (declaration) {
    // A declaration has no children; indent stays set, so the next node starts on a new line.
    out.append("?>");
    return;
  }
  // A splice point is written as an open element even when it has no children.
  const bool spliced = n == splice.at && splice.size > 0;
  if (x.first == kNone && !spliced) {
    out.append(" />");
    return;
  }
  out.push_back('>');
  for (int c = x.first; c != kNone; c = nodes_[size_t(c)].next) Write(c, depth + 1, indent, names, out, splice);
  if (spliced) {
    WriteSeparator(indent, depth + 1, out);
    // offset is the length of out after the children and one more separator at the child level;
    // splice.after then sets the separator before the closing tag.
    splice.offset = qsizetype(out.size());
    indent = splice.after;
  }
  // After a last child text, indent is 0 and the closing tag follows the text at once. Example:
  // <a><b/></a> is written "<a>", "\n\t<b />", "\n</a>".
  WriteSeparator(indent, depth, out);
  out.append(names.CloseTag(x.name));
  indent = kNewline | kIndent;
}

void TXmlTree::WriteDocument(const TXmlNames& names, std::string& out, TSplice& splice) const {
  // kIndent without kNewline: the first top-level node starts the output, with no line break
  // before it.
  unsigned indent = kIndent;
  for (int c = nodes_[0].first; c != kNone; c = nodes_[size_t(c)].next) Write(c, 0, indent, names, out, splice);
  // The output ends with a line break unless the last top-level node was a text or CDATA section.
  if (indent & kNewline) out.push_back('\n');
}
