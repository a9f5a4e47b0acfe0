/*
 * Classifies a person-table field by name into an input kind and tests typed characters or whole
 * texts against that kind's rule. InputKindOf strips an "F_" prefix only for the address, house
 * and index checks, so name, office, digit and decimal fields match only as written. Accepts
 * judges one character against the text typed before it. FirstRefused replays a whole text through
 * Accepts and builds that prefix the way typing would.
 */
#include "person/input_rules.h"

#include <QSet>

namespace Person {

namespace {

bool FieldIn(const QString& f, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (f.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return true;
  return false;
}

QString Base(const QString& field) {
  // F_CITY is CITY of the actual address.
  return field.startsWith(QLatin1String("F_"), Qt::CaseInsensitive) ? field.mid(2) : field;
}

}  // namespace

TInputKind InputKindOf(const QString& field) {
  const QString f = Base(field);
  // Here the unstripped name is tested, so a prefixed name such as "F_OFFICE" matches no rule and
  // falls through to Free.
  if (FieldIn(field, {"FAM", "NAME1", "NAME2", "BSETTLE", "BDISTR", "BREGION", "NATIONAL"})) return TInputKind::Name;
  if (FieldIn(field, {"OFFICE"})) return TInputKind::Office;
  if (FieldIn(f, {"REGION", "REGEXT", "DISTR", "DISTREXT", "CITY", "CITYEXT", "SETTLE", "SETEXT", "STREET", "STREXT"}))
    return TInputKind::Address;
  if (FieldIn(f, {"HOUSE", "EXT", "FLAT"})) return TInputKind::House;
  if (FieldIn(field, {"CLOCKNUM", "DOCNUM", "PFNUM"})) return TInputKind::Digits;
  if (FieldIn(f, {"INDEX"})) return TInputKind::Index;
  if (FieldIn(field, {"DISTRKOEF"})) return TInputKind::Decimal;
  return TInputKind::Free;
}

bool IsLatinLetter(QChar c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

QChar DecimalKey(QChar c) {
  static const QString keys = QStringLiteral(",.БбЮю");
  return keys.contains(c) ? QChar('.') : c;
}

bool Accepts(TInputKind kind, QChar c, const QString& text) {
  switch (kind) {
    case TInputKind::Free:
      return true;
    case TInputKind::Name:
      return !IsLatinLetter(c) && !c.isDigit();
    case TInputKind::Office:
    case TInputKind::Address:
      return !IsLatinLetter(c);
    case TInputKind::House:
      return !QStringLiteral("\"',<>`").contains(c);
    case TInputKind::Digits:
    case TInputKind::Index:
      return c >= '0' && c <= '9';
    case TInputKind::Decimal: {
      if (c >= '0' && c <= '9') return true;
      // A separator passes only while the text holds neither "." nor ","; after "1.5", a typed ","
      // is refused.
      return DecimalKey(c) == '.' && !text.contains('.') && !text.contains(',');
    }
  }
  return true;
}

int FirstRefused(TInputKind kind, const QString& text) {
  QString before;
  for (int i = 0; i < text.size(); ++i) {
    if (!Accepts(kind, text[i], before)) return i;
    // Decimal characters are kept as DecimalKey maps them, so "1б" leaves the prefix "1.", and a
    // later "," is refused at index 2.
    before += kind == TInputKind::Decimal ? DecimalKey(text[i]) : text[i];
  }
  return -1;
}

}  // namespace Person
