#pragma once
// How the pack writers name an element path.
//
// TXmlLiteral: a path spelled in the code. Only a string literal makes one
// (the constructor runs at compile time), so its address names the same text
// for the whole run: the writer remembers a compiled path by that address
// and never reads the text again.
//
// TXmlPathRef: a path as a writer passes it: a literal, a prefix literal and
// a literal, or a text made at run time (with a literal after it), which is
// looked up by its text. It only refers to the texts: it lives no longer
// than the call it is made for.
#include <QString>
#include <QStringView>
#include <cstddef>

class TXmlLiteral {
public:
  constexpr TXmlLiteral() = default;  // the empty path
  template <std::size_t N>
  consteval TXmlLiteral(const char16_t (&text)[N]) : text_(text, qsizetype(N - 1)) {}

  constexpr QStringView View() const { return text_; }
  // Null for the empty path, however it was spelled.
  const void* Address() const { return text_.isEmpty() ? nullptr : text_.data(); }

private:
  QStringView text_;
};

class TXmlPathRef {
public:
  template <std::size_t N>
  consteval TXmlPathRef(const char16_t (&path)[N]) : path_(path) {}
  constexpr TXmlPathRef(TXmlLiteral path) : path_(path) {}
  constexpr TXmlPathRef(TXmlLiteral prefix, TXmlLiteral path) : prefix_(prefix), path_(path) {}
  TXmlPathRef(const QString& text) : text_(&text) {}
  TXmlPathRef(const QString& prefix, TXmlLiteral path) : text_(&prefix), path_(path) {}

  // Whether the whole path is literals.
  bool Literal() const { return text_ == nullptr; }
  TXmlLiteral LiteralPrefix() const { return prefix_; }
  // The leading piece: the prefix literal or the run-time text.
  QStringView Prefix() const { return text_ ? QStringView(*text_) : prefix_.View(); }
  TXmlLiteral Path() const { return path_; }

private:
  const QString* text_ = nullptr;
  TXmlLiteral prefix_;
  TXmlLiteral path_;
};
