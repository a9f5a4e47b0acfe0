// A Cyrillic text inside a Latin-1 string type turns into other letters and
// never equals what it was meant to be (a form once compared a correction
// type against such a literal and could never mark it). This scan of every
// source file keeps such a literal from being written again, directly or
// through a helper whose `const char*` parameter is read as Latin-1.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

// Matches one double-quoted literal on a single line, allowing backslash escapes inside.
const QString kLiteral = QStringLiteral(R"re("(?:[^"\\\n]|\\.)*")re");
// Same for a character literal, which must hold at least one character.
const QString kCharLiteral = QStringLiteral(R"re('(?:[^'\\\n]|\\.)+')re");

bool NonAscii(QStringView s) {
  for (QChar c : s)
    if (c.unicode() > 0x7F) return true;
  return false;
}

struct TSource {
  QString path;
  QString text;
  int Line(qsizetype at) const { return int(text.left(at).count(QLatin1Char('\n'))) + 1; }
};

std::vector<TSource> Sources() {
  std::vector<TSource> out;
  const QString root = QStringLiteral(KVARIS_SOURCE_DIR);
  for (const char* dir : {"src", "app", "tests", "bench", "fuzz"}) {
    QDirIterator it(root + QLatin1Char('/') + QLatin1String(dir), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile f(it.next());
      if (!f.open(QIODevice::ReadOnly)) continue;
      // Each file is read as UTF-8, and mid drops the root and its following slash, so paths are
      // reported as, say, src/a.cpp.
      out.push_back({f.fileName().mid(root.size() + 1), QString::fromUtf8(f.readAll())});
    }
  }
  return out;
}

// The top-level arguments of the call whose opening parenthesis is at `open`.
QStringList Arguments(const QString& t, qsizetype open) {
  // \G anchors the match at the offset given to match, so a literal is taken only when it starts
  // exactly at the quote.
  static const QRegularExpression literal(QStringLiteral("\\G") + kLiteral);
  QStringList out;
  QString current;
  int depth = 0;
  for (qsizetype i = open; i < t.size(); ++i) {
    const QChar c = t[i];
    // Literals are copied whole, so brackets or commas inside them are not counted; an
    // unterminated quote ends the scan with the arguments found so far.
    if (c == QLatin1Char('"')) {
      const auto m = literal.match(t, i);
      if (!m.hasMatch()) return out;
      current += m.captured(0);
      i = m.capturedEnd(0) - 1;
      continue;
    }
    if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
      // The call's own opening bracket raises depth to 1 and belongs to no argument; nested
      // brackets are kept in the text.
      if (++depth == 1) continue;
    } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
      // The bracket that closes the call ends the last argument; for f(a, g(b, c)) the result is
      // "a" and "g(b, c)".
      if (--depth == 0) {
        out << current.trimmed();
        return out;
      }
    } else if (c == QLatin1Char(',') && depth == 1) {
      // Only commas at depth 1 split arguments, so commas inside nested calls stay in their
      // argument.
      out << current.trimmed();
      current.clear();
      continue;
    }
    current += c;
  }
  return out;
}

struct TWrapper {
  QString name;
  int argument;
};

// Functions with a `const char*` parameter that their body reads as Latin-1.
std::vector<TWrapper> LatinWrappers(const QString& t) {
  // Rough definition shape: a name, a parameter list without nested parentheses, an optional
  // const, then an opening brace.
  static const QRegularExpression definition(QStringLiteral(R"re(\b(\w+)\s*\(([^()]*)\)\s*(?:const\s*)?\{)re"));
  std::vector<TWrapper> out;
  for (auto it = definition.globalMatch(t); it.hasNext();) {
    const auto m = it.next();
    // for and while headers have the same shape and are skipped.
    if (m.captured(1) == QLatin1String("for") || m.captured(1) == QLatin1String("while")) continue;
    const QStringList params = m.captured(2).split(QLatin1Char(','));
    // Only the first 300 characters after the brace are searched for the Latin-1 conversion.
    const QString body = t.mid(m.capturedEnd(0), 300);
    for (int i = 0; i < params.size(); ++i) {
      static const QRegularExpression charPtr(QStringLiteral(R"re(const\s+char\s*\*\s*(\w+))re"));
      const auto p = charPtr.match(params[i]);
      if (!p.hasMatch()) continue;
      const QRegularExpression latin(QStringLiteral(R"re(\b(?:QLatin1(?:String|StringView)|fromLatin1)\s*\(\s*)re") +
                                     p.captured(1) + QStringLiteral("\\b"));
      // Records the zero-based position of the parameter, which is the argument checked at each
      // call site.
      if (body.contains(latin)) out.push_back({m.captured(1), i});
    }
  }
  return out;
}

QStringList Offences(const std::vector<TSource>& sources) {
  QStringList out;
  // Catches a literal passed directly to a Latin-1 type or fromLatin1, in parentheses or braces;
  // capture 1 holds the literal alone, so only its characters are tested.
  const QRegularExpression direct(
      QStringLiteral(R"re(\b(?:QLatin1(?:String|StringView|Char|Literal)|fromLatin1)\s*[({]\s*()re") + kLiteral +
      QLatin1Char('|') + kCharLiteral + QLatin1Char(')'));
  const QRegularExpression suffix(QLatin1Char('(') + kLiteral + QStringLiteral(R"re()\s*_L1\b)re"));
  // Anchored at both ends: an argument counts only if it is a single literal, so "a" + b is not
  // checked.
  const QRegularExpression literal(QStringLiteral("^") + kLiteral + QStringLiteral("$"));
  std::vector<TWrapper> shared;
  // Wrappers defined in headers apply to every file; those defined in a .cpp apply only within
  // that file.
  for (const TSource& s : sources)
    if (s.path.endsWith(QLatin1String(".h"))) for (const TWrapper& w : LatinWrappers(s.text)) shared.push_back(w);
  for (const TSource& s : sources) {
    for (const QRegularExpression* rx : {&direct, &suffix})
      for (auto it = rx->globalMatch(s.text); it.hasNext();) {
        const auto m = it.next();
        if (NonAscii(m.captured(1))) out << QStringLiteral("%1:%2: %3").arg(s.path).arg(s.Line(m.capturedStart(0))).arg(m.captured(0));
      }
    std::vector<TWrapper> wrappers = shared;
    if (s.path.endsWith(QLatin1String(".cpp")))
      for (const TWrapper& w : LatinWrappers(s.text)) wrappers.push_back(w);
    for (const TWrapper& w : wrappers) {
      const QRegularExpression call(QStringLiteral("\\b") + w.name + QStringLiteral("\\s*\\("));
      for (auto it = call.globalMatch(s.text); it.hasNext();) {
        const auto m = it.next();
        const QStringList args = Arguments(s.text, m.capturedEnd(0) - 1);
        // A call offends only when the wrapped parameter receives a lone literal with a non-ASCII
        // character; calls with fewer arguments are skipped.
        if (w.argument < args.size() && args[w.argument].contains(literal) && NonAscii(args[w.argument]))
          out << QStringLiteral("%1:%2: %3(… %4 …)").arg(s.path).arg(s.Line(m.capturedStart(0))).arg(w.name, args[w.argument]);
      }
    }
  }
  return out;
}

TEST(SourceLiterals, NoCyrillicInsideLatin1Strings) {
  const std::vector<TSource> sources = Sources();
  // Too few files means the root path is wrong, and the scan would otherwise pass on nothing.
  ASSERT_GT(sources.size(), 100u) << "the source tree was not found at " KVARIS_SOURCE_DIR;
  const QStringList offences = Offences(sources);
  EXPECT_TRUE(offences.isEmpty()) << offences.join(QLatin1Char('\n')).toStdString();
}

// The scan itself finds each way such a literal is written.
TEST(SourceLiterals, TheScanSeesEveryForm) {
  struct TCase {
    const char* code;
    bool offends;
  } cases[] = {
      {"bool A(const QString& s) { return s == QLatin1String(\"\xD0\x9A\xD0\x9E\xD0\xA0\xD0\xA0\"); }", true},
      {"auto v = QLatin1StringView(\"\xD0\x9E\");", true},
      {"auto c = QLatin1Char('\xD0\xAF');", true},
      {"auto s = QString::fromLatin1(\"\xD0\xAF\xD0\xAF\");", true},
      {"auto s = \"\xD0\xAF\"_L1;", true},
      {"bool Is(const QString& a, const char* b) { return a == QLatin1String(b); }\nbool x = Is(n, \"\xD0\xAF\");", true},
      {"bool Is(const QString& a, const char* b) { return a == QLatin1String(b); }\nbool x = Is(n, \"KORR\");", false},
      {"bool Is(const char* f, const char* b) { return QLatin1String(f) == QString::fromUtf8(b); }\n"
       "bool x = Is(\"F\", \"\xD0\xAF\");",
       false},
      {"auto s = QStringLiteral(\"\xD0\x9A\xD0\x9E\xD0\xA0\xD0\xA0\");", false},
      {"auto s = QLatin1String(\"KORR\");", false},
  };
  for (const TCase& c : cases) {
    // Each snippet is scanned as a lone .cpp file, so its own wrapper definitions count. In the
    // two-pointer Is, only the first parameter is read as Latin-1, so the non-ASCII literal in
    // second position does not offend.
    const std::vector<TSource> one{{QStringLiteral("x.cpp"), QString::fromUtf8(c.code)}};
    EXPECT_EQ(!Offences(one).isEmpty(), c.offends) << c.code;
  }
}

}  // namespace
