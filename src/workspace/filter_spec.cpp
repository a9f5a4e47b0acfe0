/*
 * Reads and writes the one-line text form of the filter conditions: key=value pairs separated by
 * ';'. Pairs splits the text and honours quoted values. ParseFilterSpec maps each key onto a field
 * of default conditions, with Choice and YesNo checking the words, and FilterSpecText writes only
 * what differs from the defaults. Anything not understood throws TKvError through Bad, naming the
 * piece.
 */
#include "workspace/filter_spec.h"

#include <QStringList>
#include <utility>
#include <vector>

#include "codes/type_codes.h"
#include "platform/error.h"

namespace Workspace {

namespace {

[[noreturn]] void Bad(const QString& what) { throw TKvError(QStringLiteral("Условие фильтра не распознано: ") + what); }

// Splits into key/value pairs, honouring double quotes around values.
std::vector<std::pair<QString, QString>> Pairs(const QString& text) {
  std::vector<std::pair<QString, QString>> out;
  int i = 0;
  const int n = int(text.size());
  while (i < n) {
    while (i < n && (text[i] == ';' || text[i].isSpace())) ++i;
    if (i >= n) break;
    const int eq = text.indexOf('=', i);
    const int semi = text.indexOf(';', i);
    // A piece with no '=' before its ';' or the end is refused: "foo;logic=or" throws on "foo".
    if (eq < 0 || (semi >= 0 && semi < eq)) Bad(text.mid(i, semi < 0 ? -1 : semi - i));
    // Keys compare without case or surrounding spaces: " Logic =or" gives the key "logic".
    const QString key = text.mid(i, eq - i).trimmed().toLower();
    i = eq + 1;
    while (i < n && text[i] == ' ') ++i;
    QString value;
    if (i < n && text[i] == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        if (text[i] == '"') {
          // Inside quotes a doubled quote is one quote and ';' is plain text: office="A;""B"""
          // gives A;"B".
          if (i + 1 < n && text[i + 1] == '"') {
            value += '"';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        value += text[i++];
      }
      if (!closed) Bad(key + QStringLiteral(": нет закрывающей кавычки"));
      while (i < n && text[i] == ' ') ++i;
      if (i < n && text[i] != ';') Bad(key + QStringLiteral(": текст после кавычки"));
    } else {
      const int end = semi < 0 ? n : semi;
      // An unquoted value runs to the next ';' and is trimmed, while a quoted one keeps its
      // spaces.
      value = text.mid(i, end - i).trimmed();
      i = end;
    }
    out.emplace_back(key, value);
  }
  return out;
}

int Choice(const QString& key, const QString& v, const QStringList& words) {
  const QString w = v.trimmed().toLower();
  const int at = int(words.indexOf(w));
  if (at >= 0) return at;
  bool ok = false;
  const int n = w.toInt(&ok);
  // A word is matched without case, or else its index is accepted: for logic, "or" and "1" both
  // give 1, while "4" throws.
  if (ok && n >= 0 && n < words.size()) return n;
  Bad(key + '=' + v);
}

bool YesNo(const QString& key, const QString& v) {
  const QString w = v.trimmed().toLower();
  if (w == "yes" || w == "1" || w == "да") return true;
  if (w == "no" || w == "0" || w == "нет") return false;
  Bad(key + '=' + v);
}

}  // namespace

TFilterConditions ParseFilterSpec(const QString& text) {
  TFilterConditions c;
  // Conditions start from the defaults, a repeated key overwrites the earlier value, and an
  // unknown key throws.
  for (const auto& [key, value] : Pairs(text)) {
    if (key == "logic") c.logic = Choice(key, value, {"and", "or", "not-and", "not-or"});
    else if (key == "office") c.office = value;
    else if (key == "unload") c.unload = Choice(key, value, {"all", "yes", "no"});
    else if (key == "packs") c.packNumbers = value;
    else if (key == "full") c.fullData = Choice(key, value, {"all", "yes", "no"});
    else if (key == "cat") c.catCode = value;
    else if (key == "avia") c.dopCode = YesNo(key, value) ? 1 : 0;
    else if (key == "info") {
      bool ok = false;
      int code = value.trimmed().toInt(&ok);
      if (!ok) code = Codes::InfoTypeCode(value);
      // The information type is a number or a name looked up in Codes; only 1 and 2 pass, so
      // "info=0" throws.
      if (code < 1 || code > 2) Bad(key + '=' + value);
      c.infoType = code;
    } else if (key == "corr") {
      bool ok = false;
      int code = value.trimmed().toInt(&ok);
      if (!ok) {
        code = Codes::CorrTypeCode(value);
        // A name whose code comes back as 0 is refused, while the number 0 passes the range check
        // below.
        if (code == 0) Bad(key + '=' + value);
      }
      if (code < 0 || code > 2) Bad(key + '=' + value);
      c.corrType = code;
    } else if (key == "spec") c.specCond = YesNo(key, value);
    else if (key == "wrk") c.wrkRsn = YesNo(key, value);
    else if (key == "ter") c.terCond = YesNo(key, value);
    else if (key == "all") c.allStages = YesNo(key, value);
    else Bad(key);
  }
  return c;
}

QString FilterSpecText(const TFilterConditions& c) {
  QStringList parts;
  // Texts are quoted with inner quotes doubled, so a ';' or '"' in them reads back through Pairs
  // unchanged.
  auto quoted = [](QString v) { return '"' + v.replace('"', QStringLiteral("\"\"")) + '"'; };
  static const QStringList logic = {"and", "or", "not-and", "not-or"}, choice = {"all", "yes", "no"};
  // Only values that differ from the defaults are written, so default conditions give an empty
  // text.
  if (c.logic != kLogicAnd) parts << "logic=" + logic.value(c.logic);
  if (!c.office.isEmpty()) parts << "office=" + quoted(c.office);
  if (c.unload != kUnloadAll) parts << "unload=" + choice.value(c.unload);
  if (!c.packNumbers.isEmpty()) parts << "packs=" + quoted(c.packNumbers);
  if (c.fullData != kFullAll) parts << "full=" + choice.value(c.fullData);
  if (!c.catCode.isEmpty()) parts << "cat=" + quoted(c.catCode);
  if (c.dopCode == 1) parts << QStringLiteral("avia=yes");
  if (c.infoType) parts << "info=" + QString::number(*c.infoType);
  if (c.corrType) parts << "corr=" + QString::number(*c.corrType);
  if (c.specCond) parts << QStringLiteral("spec=yes");
  if (c.wrkRsn) parts << QStringLiteral("wrk=yes");
  if (c.terCond) parts << QStringLiteral("ter=yes");
  if (!c.allStages) parts << QStringLiteral("all=no");
  return parts.join(';');
}

}  // namespace Workspace
