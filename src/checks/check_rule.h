#pragma once
// One rule of the completeness check language, taken apart:
//
//   kind "@" connective "$" table ":" predicate "," argument ">>" list
//
// The head is the text before the first ">>", the list the text after it.
// In the head the first "@", "$", ":" and "," delimit the parts.
#include <QString>
#include <QStringList>

// How a rule's result joins the others. The opening and closing kinds
// carry no result of their own; they only move between bracket levels.
enum class TCheckConnective {
  And,       // "И"
  Or,        // "ИЛИ"
  OpenAnd,   // "(И": a new level that starts true
  OpenOr,    // "(ИЛИ": a new level that starts false
  CloseAnd,  // ")И": the level is ANDed into the one below and closed
  CloseOr,   // ")ИЛИ": the level is ORed into the one below and closed
  Invalid,   // anything else; no rule of the program's table has it
};

struct TCheckRule {
  QString text;        // the rule as written
  bool wellFormed = false;  // all four head delimiters were found in order

  QString kindText;    // before "@", untrimmed
  int kind = 0;        // document kind 0..12 (see CheckKindNumber)
  QString connectiveText;
  TCheckConnective connective = TCheckConnective::Invalid;
  QString table;       // table object name, "Dbf_PersInfo"
  QString predicate;   // "ВсеЗаполнены" …
  QString argument;    // untrimmed
  QString list;        // the whole list text, untrimmed
  QStringList items;   // the list split at "*", untrimmed; empty for an empty list

  // True for the six connectives that open or close a bracket level.
  bool Opens() const;
  bool Closes() const;
};

// Parses one rule text. Never throws: a text without the head delimiters
// comes back with wellFormed false (the evaluator reports it as broken
// when its kind is asked for).
TCheckRule ParseCheckRule(const QString& text);

// The connective text between "@" and "$": "(" or ")" may stand before
// "И" or "ИЛИ"; nothing else is understood.
TCheckConnective ParseCheckConnective(const QString& text);

// The kind number of a kind text: trimmed, its first three characters
// upper-cased and compared with the prefixes of kinds 0..12 in order;
// the first equal prefix wins, none gives 0.
int CheckKindNumber(const QString& kindText);

// The three-letter prefix of kinds 0..12 ("АНК" for 1 … "ДВ3" for 8);
// empty for 0, 9..12 and anything out of range.
QString CheckKindPrefix(int kind);

// Kind numbers run from 0 to 12.
inline constexpr int kCheckKindCount = 13;
