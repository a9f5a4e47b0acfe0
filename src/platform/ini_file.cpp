/*
 * Keeps an INI file as a list of sections, each a list of lines, so that saving writes comments
 * and lines it does not understand back as read, while key lines are rebuilt from their key and
 * value. Loading decodes the bytes with Text::FromAnsi and splits them into lines. The first
 * section has no name and holds the lines before any header, so every lookup by name starts at
 * index 1. Reads and writes find sections and keys by a trimmed, upper-cased comparison, and
 * ToBytes re-encodes with Text::ToAnsi, ending every line with CRLF.
 */
#include "platform/ini_file.h"

#include <QFile>
#include <QSaveFile>

#include "platform/error.h"
#include "platform/text.h"

namespace {
// " Path " and "PATH" name the same key.
bool SameName(const QString& a, const QString& b) {
  return Text::Upper(a.trimmed()) == Text::Upper(b.trimmed());
}
}  // namespace

bool TIniFile::Load(const QString& path) {
  path_ = path;
  sections_.clear();
  QFile f(path);
  // path_ is already set and sections_ already cleared, so later writes and Save build the file at
  // this path from nothing.
  if (!f.open(QIODevice::ReadOnly)) return false;
  LoadFromBytes(f.readAll());
  return true;
}

void TIniFile::LoadFromBytes(const QByteArray& bytes) {
  sections_.clear();
  // Index 0 is the unnamed section for lines before the first header; FindSection, Sections and
  // EraseSection skip it.
  sections_.push_back(TSection{});
  const QString all = Text::FromAnsi(bytes);
  QStringList lines = all.split('\n');
  // Text ending in a newline splits into a final empty string; without dropping it each load and
  // save would add a blank line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (QString line : lines) {
    if (line.endsWith('\r')) line.chop(1);
    const QString t = line.trimmed();
    // "[ Main ]" becomes section "Main"; the header's own text is not kept, and ToBytes writes it
    // back as "[Main]".
    if (t.startsWith('[') && t.endsWith(']')) {
      sections_.push_back(TSection{t.mid(1, t.size() - 2).trimmed(), {}});
      continue;
    }
    TLine l{line, {}, {}};
    const int eq = line.indexOf('=');
    // "a=b=c" gives key "a" and value "b=c"; comment lines and lines like "=x" or "  =x" stay
    // plain text.
    if (!t.startsWith(';') && !t.startsWith('#') && eq > 0 && !line.left(eq).trimmed().isEmpty()) {
      l.key = line.left(eq).trimmed();
      l.value = line.mid(eq + 1).trimmed();
    }
    sections_.back().lines.push_back(l);
  }
}

QByteArray TIniFile::ToBytes() const {
  QString out;
  for (const TSection& s : sections_) {
    // Only the first section goes without a header when unnamed; a later section with an empty
    // name is written as "[]".
    if (!s.name.isEmpty() || &s != &sections_.front()) out += '[' + s.name + "]\r\n";
    for (const TLine& l : s.lines) out += (l.key.isEmpty() ? l.text : l.key + '=' + l.value) + "\r\n";
  }
  return Text::ToAnsi(out);
}

void TIniFile::Save() const { SaveAs(path_); }

void TIniFile::SaveAs(const QString& path) const {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(ToBytes()) < 0 || !f.commit())
    throw TKvError(QStringLiteral("Не удалось записать файл настроек ") + path);
}

TIniFile::TSection* TIniFile::FindSection(const QString& name) {
  for (std::size_t i = 1; i < sections_.size(); ++i)
    if (SameName(sections_[i].name, name)) return &sections_[i];
  return nullptr;
}

const TIniFile::TSection* TIniFile::FindSection(const QString& name) const {
  // The non-const search only reads, so the const version reuses it.
  return const_cast<TIniFile*>(this)->FindSection(name);
}

const TIniFile::TLine* TIniFile::FindKey(const QString& section, const QString& key) const {
  const TSection* s = FindSection(section);
  if (!s) return nullptr;
  for (const TLine& l : s->lines)
    if (!l.key.isEmpty() && SameName(l.key, key)) return &l;
  return nullptr;
}

bool TIniFile::SectionExists(const QString& section) const { return FindSection(section) != nullptr; }
bool TIniFile::ValueExists(const QString& section, const QString& key) const {
  return FindKey(section, key) != nullptr;
}

QStringList TIniFile::Sections() const {
  QStringList r;
  for (std::size_t i = 1; i < sections_.size(); ++i) r << sections_[i].name;
  return r;
}

QStringList TIniFile::Keys(const QString& section) const {
  QStringList r;
  if (const TSection* s = FindSection(section))
    for (const TLine& l : s->lines)
      if (!l.key.isEmpty()) r << l.key;
  return r;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
  const TLine* l = FindKey(section, key);
  return l ? l->value : def;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const {
  const TLine* l = FindKey(section, key);
  if (!l) return def;
  bool ok = false;
  // "12" reads as 12; "1.5" or "12abc" fail toInt and give the default.
  const int v = l->value.toInt(&ok);
  return ok ? v : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
  const TLine* l = FindKey(section, key);
  if (!l) return def;
  // Only exactly "1" or "0" count; "true" or "yes" give the default.
  if (l->value == "1") return true;
  if (l->value == "0") return false;
  return def;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  // A TIniFile that was never loaded has no sections; index 0 must exist before a named section is
  // added, since lookups skip it.
  if (sections_.empty()) sections_.push_back(TSection{});
  TSection* s = FindSection(section);
  if (!s) {
    sections_.push_back(TSection{section, {}});
    s = &sections_.back();
  }
  // The key keeps its spelling as in the file; only its first matching line changes.
  for (TLine& l : s->lines)
    if (!l.key.isEmpty() && SameName(l.key, key)) {
      l.value = value;
      return;
    }
  // New keys go after the last key of the section, before trailing blanks.
  auto pos = s->lines.end();
  // With lines "a=1", "", "" the walk steps back over both blank lines, so the new key follows
  // "a=1" and the blank gap stays before the next header; a comment line stops the walk.
  while (pos != s->lines.begin() && std::prev(pos)->key.isEmpty() && std::prev(pos)->text.trimmed().isEmpty())
    --pos;
  // The new line has empty text; ToBytes writes it from key and value.
  s->lines.insert(pos, TLine{QString(), key, value});
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
  WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::DeleteKey(const QString& section, const QString& key) {
  TSection* s = FindSection(section);
  if (!s) return;
  // Every line of the section with that key is removed, not just the first.
  std::erase_if(s->lines, [&](const TLine& l) { return !l.key.isEmpty() && SameName(l.key, key); });
}

void TIniFile::EraseSection(const QString& section) {
  for (std::size_t i = 1; i < sections_.size(); ++i)
    if (SameName(sections_[i].name, section)) {
      // Only the first section of that name goes; a later one with the same name is then the one
      // found.
      sections_.erase(sections_.begin() + long(i));
      return;
    }
}
