/*
 * Takes one rule text apart and turns its kind text and connective text into a kind number and a
 * TCheckConnective. ParseCheckRule cuts the list off at ">>" and takes the kind from the text
 * before "@". It fills the connective, table, predicate and argument and sets wellFormed only when
 * "$", ":" and "," follow "@" in that order. The kind number comes from comparing the kind text's
 * prefix with the work-mode group keys.
 */
#include "checks/check_rule.h"

#include "codes/work_modes.h"
#include "platform/text.h"

namespace {
const QString kAnd = QStringLiteral("И");
const QString kOr = QStringLiteral("ИЛИ");
}  // namespace

bool TCheckRule::Opens() const {
  return connective == TCheckConnective::OpenAnd || connective == TCheckConnective::OpenOr;
}

bool TCheckRule::Closes() const {
  return connective == TCheckConnective::CloseAnd || connective == TCheckConnective::CloseOr;
}

QString CheckKindPrefix(int kind) {
  // The kinds with rules are the work modes; the others have no prefix.
  if (kind < Codes::kWorkModeFirst || kind > Codes::kWorkModeLast) return {};
  return Codes::WorkModeGroupKey(kind);
}

int CheckKindNumber(const QString& kindText) {
  // A blank or unknown kind text gives 0, the same number as a kind without a prefix.
  const QString key = Text::Upper(kindText.trimmed().left(3));
  for (int k = 0; k < kCheckKindCount; ++k)
    if (CheckKindPrefix(k) == key) return k;
  return 0;
}

TCheckConnective ParseCheckConnective(const QString& text) {
  QString op = text;
  QChar bracket;
  // Only one leading bracket is removed, and the rest must equal the connective word exactly
  // without trimming, so "( И" is Invalid.
  if (op.startsWith('(') || op.startsWith(')')) {
    bracket = op.front();
    op.remove(0, 1);
  }
  const bool isAnd = op == kAnd;
  const bool isOr = op == kOr;
  if (!isAnd && !isOr) return TCheckConnective::Invalid;
  if (bracket == '(') return isAnd ? TCheckConnective::OpenAnd : TCheckConnective::OpenOr;
  if (bracket == ')') return isAnd ? TCheckConnective::CloseAnd : TCheckConnective::CloseOr;
  return isAnd ? TCheckConnective::And : TCheckConnective::Or;
}

TCheckRule ParseCheckRule(const QString& text) {
  TCheckRule r;
  r.text = text;
  // Only the first ">>" splits the text; a later ">>" stays in the list.
  const qsizetype arrows = text.indexOf(QStringLiteral(">>"));
  const QString head = arrows < 0 ? text : text.left(arrows);
  r.list = arrows < 0 ? QString() : text.mid(arrows + 2);
  // An empty list gives no items rather than one empty item; the list "a*" gives the items "a" and
  // "".
  if (!r.list.isEmpty()) r.items = r.list.split('*');

  const qsizetype at = head.indexOf('@');
  r.kindText = at < 0 ? head : head.left(at);
  r.kind = CheckKindNumber(r.kindText);
  // A rule without "@" keeps its kind, so the evaluator still selects it for that kind and reports
  // it as broken.
  if (at < 0) return r;

  // Each delimiter is the first of its kind in the head; a head whose
  // delimiters stand out of order cannot be split sensibly.
  const qsizetype dollar = head.indexOf('$');
  const qsizetype colon = head.indexOf(':');
  const qsizetype comma = head.indexOf(',');
  // A missing delimiter has index -1 and so fails the order test too: in "K@И$T:P" the comma is -1
  // and colon < comma is false.
  if (!(at < dollar && dollar < colon && colon < comma)) return r;

  r.connectiveText = head.mid(at + 1, dollar - at - 1);
  r.connective = ParseCheckConnective(r.connectiveText);
  r.table = head.mid(dollar + 1, colon - dollar - 1);
  r.predicate = head.mid(colon + 1, comma - colon - 1);
  // The argument runs from the first comma to ">>", so it may itself contain commas.
  r.argument = head.mid(comma + 1);
  r.wellFormed = true;
  return r;
}
