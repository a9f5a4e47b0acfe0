#pragma once
// TXmlTree: the small tree the XML pack writer fills. Nodes live in one
// array and point at each other by index, names are numbers from a shared
// TXmlNames, texts are bytes in one buffer: copying a pattern is a copy of
// plain structs, a look-up compares numbers, and clearing keeps the memory
// for the next document.
//
// Write puts a subtree out exactly as pugixml saves it with one tab of
// indentation (format_indent), so that a file written through this tree is
// the file the DOM would have written.
#include <QByteArray>
#include <QHash>
#include <QStringView>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pugi {
class xml_node;
}

// Element and attribute names by number; one table for every tree of a
// writer, so that numbers compare across them.
class TXmlNames {
public:
  int Id(const QByteArray& name);
  const QByteArray& Name(int id) const { return names_[size_t(id)]; }
  // "<name" and "</name>", as every element is written.
  const std::string& OpenTag(int id) const { return tags_[size_t(id)].first; }
  const std::string& CloseTag(int id) const { return tags_[size_t(id)].second; }

private:
  QHash<QByteArray, int> ids_;
  std::vector<QByteArray> names_;
  std::vector<std::pair<std::string, std::string>> tags_;
};

// Bytes written elsewhere that follow the children of the element `at`:
// the writer leaves them out at `offset`, after the line break their first
// node needs here; `size` of them, the first `separator` of which are the
// line break they were written with; `after`: the state they leave.
struct TXmlSplice {
  int at = -1;
  qsizetype size = 0;
  int separator = 0;
  unsigned after = 0;
  qsizetype offset = -1;
};

class TXmlTree {
public:
  enum TType : std::uint8_t { Document, Element, Text, Cdata, Declaration, Attribute };
  static constexpr int kNone = -1;

  struct TNode {
    int name = kNone;
    int parent = kNone, first = kNone, last = kNone, next = kNone, prev = kNone;
    int attr = kNone;  // the first attribute; attributes chain by `next`
    int value = 0, size = 0;  // text bytes in the buffer
    TType type = Element;
    bool keep = false;  // an element the pruning leaves though empty
  };

  TXmlTree() { Clear(); }
  // Only the document node is left; the memory stays.
  void Clear();
  static constexpr int Root() { return 0; }

  // The tree of a loaded DOM (elements, texts, CDATA, the declaration);
  // returns its depth in nodes.
  int Load(const pugi::xml_node& document, TXmlNames& names);

  const TNode& At(int n) const { return nodes_[size_t(n)]; }
  int FirstChild(int n) const { return nodes_[size_t(n)].first; }
  int Next(int n) const { return nodes_[size_t(n)].next; }
  int Parent(int n) const { return nodes_[size_t(n)].parent; }
  int NameOf(int n) const { return nodes_[size_t(n)].name; }
  bool IsElement(int n) const { return nodes_[size_t(n)].type == Element; }
  // The first child element of that name, or kNone.
  int Child(int n, int name) const;
  // The next node after `n` in document order below `top`, or kNone.
  int NextInOrder(int n, int top) const;

  // A copy of `node` of `from` (which may be this tree) with all below it,
  // not yet linked anywhere.
  int CopyOf(const TXmlTree& from, int node);
  // The number of nodes below and at `n` when they stand in one run from n
  // on, in the order CopyOf makes them (a node, its attributes, then its
  // children's subtrees); 0 when they do not.
  int RunLength(int n) const;
  // The same copy as CopyOf(*this, n) of a subtree of `count` nodes that
  // stand in one run: the run shifted to the end, with no walk.
  int CopyRun(int n, int count);
  void Append(int parent, int child);
  void Unlink(int n);
  // A text child with the bytes up to the first zero byte, as a C string
  // would hold them; nothing for no bytes.
  void AppendText(int parent, const char* bytes, qsizetype size);
  // The same from a text in windows-1251.
  void AppendAnsi(int parent, QStringView text);
  // The element's texts replaced by this one.
  void SetText(int element, const QByteArray& bytes);
  void SetKeep(int element) { nodes_[size_t(element)].keep = true; }

  // Drops empty texts and the elements left without content below `n`,
  // but those marked to keep.
  void Prune(int n);

  // Writing state between nodes: what goes before the next one.
  enum TIndent : unsigned { kNewline = 1, kIndent = 2 };
  // Writes `n` (any node but the document) at `depth`; `indent` carries
  // the state from node to node.
  using TSplice = TXmlSplice;
  void Write(int n, int depth, unsigned& indent, const TXmlNames& names, std::string& out, TSplice& splice) const;
  void Write(int n, int depth, unsigned& indent, const TXmlNames& names, std::string& out) const {
    TSplice none;
    Write(n, depth, indent, names, out, none);
  }
  // The whole tree, as a saved document ends.
  void WriteDocument(const TXmlNames& names, std::string& out, TSplice& splice) const;
  static void WriteSeparator(unsigned indent, int depth, std::string& out);

private:
  int Add(TType type, int name);
  int AddBytes(const char* bytes, qsizetype size);

  std::vector<TNode> nodes_;
  std::string bytes_;
};
