#pragma once
// TXMLDataFromSPU: one XML pack file. The writer loads the kind's
// template, takes the sample document out as a pattern, fills a fresh copy
// of it per document, prunes the elements that stayed empty and writes the
// document out at once, so that a pack never grows a tree of its documents;
// the file's own elements, which count the documents, are written at the
// end. The reader loads a file safely as a DOM and walks the same element
// names.
//
// Elements are addressed by level: 0 the current document, 1 the whole
// file (the path matches anywhere, the first match wins; the writer's
// documents are written already, so it finds the file's own elements), 2,
// 3, 4 the current repeated block at three depths. A path is names joined
// by "/"; see Find (reading) and Locate (writing) for how it is looked up.
//
// Both hold the file's bytes as they are: element names and texts in
// windows-1251. Texts cross into QString here and nowhere else.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>
#include <array>
#include <pugixml.hpp>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "exchange/text/address_block.h"
#include "exchange/xml/xml_path_ref.h"
#include "exchange/xml/xml_tree.h"

class TUserIo;

// A path compiled by a writer, by number.
enum class TXmlPathId : int {};

class TXMLDataFromSPU {
public:
  static constexpr int kLevels = 5;
  // Deeper nesting than any pack file has; a deeper file or template is
  // refused.
  static constexpr int kMaxDepth = 48;

  // Nothing is written until a template is loaded (LoadTemplate).
  explicit TXMLDataFromSPU(TUserIo* io = nullptr) : io_(io) {}

  // Quiet: errors are only remembered, never shown.
  void SetQuiet(bool quiet) { quiet_ = quiet; }
  bool Quiet() const { return quiet_; }
  const QString& LastError() const { return lastError_; }
  void ClearError() { lastError_.clear(); }

  // --- Writing --------------------------------------------------------------
  // The kind's template from `folder`, else from the program's folder.
  bool LoadTemplate(int kind, const QString& folder);
  // The template file that LoadTemplate would use; empty when none exists.
  static QString TemplatePath(int kind, const QString& folder);
  // Values go to a path (see TXmlPathRef); a template without the element
  // takes no value (false).
  bool PutText(int level, const TXmlPathRef& path, const QString& text);
  // As PutText, but the element stays in the file when the text is empty:
  // an element the format requires is never pruned away.
  bool PutRequiredText(int level, const TXmlPathRef& path, const QString& text);
  // A whole number, and a packed date as "DD.MM.YYYY".
  bool PutNumber(int level, const TXmlPathRef& path, qint64 value);
  // A text of digits, signs and dots, which reads the same in windows-1251.
  bool PutDigits(int level, const TXmlPathRef& path, std::string_view text);
  bool PutDate(int level, const TXmlPathRef& path, qint32 packed);
  bool PutName(int level, const QString& path, const QString& surname, const QString& firstName,
               const QString& patronymic);
  bool PutBirthDate(int level, const QString& path, int day, int month, int year);
  bool PutAddress(int level, const QString& prefix, const QString& element, const TAddressBlock& address,
                  const QString& countryName);
  // Removes the element at `path` below the level's node; nothing to remove
  // is no error.
  bool RemoveElement(int level, const TXmlPathRef& path);
  bool OpenBlock(int level, const TXmlPathRef& parentPath, const TXmlPathRef& block);
  bool CloseBlock(int level);
  // The current document joins the pack; the next one gets the next number.
  bool AppendDocument();
  // Drops what was written into the current document since it was begun.
  void DiscardDocument();
  bool SaveFile(const QString& path);
  // Number of the next document (2 after loading a template).
  int Counter() const { return counter_; }

  // --- Reading --------------------------------------------------------------
  // Loads an outside file: no DTD, no entities beyond the predefined five
  // and character references, at most kMaxDepth levels.
  bool OpenFile(const QString& path);
  // The same from bytes already read; `name` stands in the messages.
  bool OpenBytes(QByteArray bytes, const QString& name);
  // Every element of that name, in document order.
  std::vector<pugi::xml_node> ElementsNamed(const QString& name) const;
  // Makes `node` the node of a level (the document read, a block read).
  void Enter(int level, pugi::xml_node node);
  // Elements of this name are the documents: searches of the whole file
  // (level 1) pass over them, so that a pack value is never taken from a
  // document.
  void SetDocumentElement(const QString& name) { docElement_ = Ansi(name); }
  // The blocks of the container at `path` of a level: its child elements
  // but its "Количество".
  std::vector<pugi::xml_node> Blocks(int level, const QString& path);
  bool Exists(int level, const QString& path);
  // The element's text; `found` tells whether the element exists.
  QString GetText(int level, const QString& path, bool* found = nullptr);
  // The texts of the element and of everything inside it, in order.
  QString GetWholeText(int level, const QString& path, bool* found = nullptr);
  // The element at a path of a level, and texts below an element found so.
  pugi::xml_node Node(int level, const QString& path) { return Find(level, path); }
  QString TextBelow(pugi::xml_node node, const QString& path, bool* found = nullptr);

  // The DOM of a read file.
  const pugi::xml_document& Dom() const { return dom_; }

private:
  using TNames = std::vector<QByteArray>;
  const TNames& Split(const QString& path);
  pugi::xml_node Base(int level);
  pugi::xml_node Find(int level, const QString& path);
  static pugi::xml_node FindFrom(pugi::xml_node node, const TNames& names, size_t i);
  pugi::xml_node FindAnywhere(const TNames& names) const;
  void Fail(const QString& text);
  QString TextOf(pugi::xml_node element) const;
  QString WholeTextOf(pugi::xml_node element) const;
  static QByteArray Ansi(const QString& s);

  TUserIo* io_ = nullptr;
  bool quiet_ = false;
  QString lastError_;

  // --- Reading ----------------------------------------------------------------
  pugi::xml_document dom_;
  QByteArray buffer_;             // the file the DOM of a read file lives in
  bool escaped_ = false;          // texts still hold their references (a read file)
  std::array<pugi::xml_node, kLevels> node_{};
  QHash<QString, TNames> paths_;
  // A read document's elements by name, in document order: its look-ups
  // start here instead of walking the document each time.
  QHash<QByteArray, std::vector<pugi::xml_node>> docIndex_;
  QByteArray docElement_;

  // --- Writing (xml_pack_writing.cpp) -------------------------------------------
  static constexpr int kNone = TXmlTree::kNone;
  // A path's names by number, and per pattern (level and pattern name) the
  // names that lead to it in the pattern: every copy of a pattern has the
  // same elements, so they are followed child by child afterwards. An empty
  // chain: the pattern has no such element, so no copy has.
  struct TWritePath {
    QString path;
    int nextSameHash = -1;
    std::vector<int> names;
    std::vector<std::pair<int, std::vector<int>>> chains;
  };
  // The path `prefix` + `path`, compiled once: found by a hash of the two
  // pieces, so that a path made of a prefix and a name is never built.
  TXmlPathId PathId(QStringView prefix, QStringView path);
  // Literals by their addresses, in a table of open addressing.
  TXmlPathId PathId(const TXmlPathRef& path);
  TWritePath& Compiled(const TXmlPathRef& path);
  std::vector<TWritePath> writePaths_;
  std::unordered_map<quint64, int> pathsByHash_;
  struct TLiteralSlot {
    const void* prefix = nullptr;
    const void* path = nullptr;
    int id = -1;
  };
  std::vector<TLiteralSlot> literals_;
  size_t literalCount_ = 0;
  TXmlTree& TreeOf(int level) { return level == 1 ? head_ : doc_; }
  int WriteBase(int level);
  // The element at a path of a level, in TreeOf(level); kNone when none.
  int Locate(int level, TXmlPathId path);
  bool PutText(int level, TXmlPathId path, const QString& text);
  // Bytes that read the same in windows-1251 (digits and dots).
  bool PutBytes(int level, TXmlPathId path, std::string_view bytes);
  static int FindIn(const TXmlTree& tree, int node, const std::vector<int>& names, size_t i);
  // The first element in document order that holds the path below it: the
  // file's own elements (level 1).
  int FindInHead(const std::vector<int>& names) const;
  void MakeDocument();
  void WriteOutDocument();
  // Starts the writing over (LoadTemplate): nothing written yet.
  void ResetWriting();

  TXmlNames names_;
  TXmlTree head_;  // the file without its documents
  TXmlTree doc_;   // the document being filled, with its block patterns
  TXmlTree docTemplate_;  // the sample document alone, its root first
  static constexpr int kDocRoot = TXmlTree::Root() + 1;
  bool writing_ = false;
  int pack_ = kNone;        // "ПачкаВходящихДокументов" in head_
  int packDepth_ = 0;
  int docPattern_ = kNone;  // the sample document, taken out of head_
  std::array<int, kLevels> wnode_{};
  std::array<int, kLevels> blockParent_{};
  std::array<int, kLevels> blockPattern_{};
  // The pattern's nodes when they stand in one run (its copies are then
  // made by shifting the run), else 0.
  std::array<int, kLevels> blockRun_{};
  // A closed block's fresh copy is made when the level is next written, so
  // an unused copy is never left behind.
  std::array<bool, kLevels> blockPending_{};
  int counter_ = 0;
  // The documents written so far, as they stand in the file; the state
  // they leave, and the length of the first one's leading line break.
  std::string docs_;
  unsigned docsIndent_ = 0;
  int docsSeparator_ = -1;
  int nameParts_[3] = {kNone, kNone, kNone};  // "Фамилия", "Имя", "Отчество"
};
