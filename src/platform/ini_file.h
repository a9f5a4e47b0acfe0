#pragma once
// An INI file in cp1251, as Windows programs write them. Section and key
// names match without regard to case. Order, comments, unknown keys and
// lines that are not understood are kept as they were. Saving writes a
// temporary file and renames it, so a crash never leaves half a file.
#include <QString>
#include <QStringList>
#include <vector>

class TIniFile {
public:
  TIniFile() = default;
  explicit TIniFile(const QString& path) { Load(path); }

  // A missing file loads as empty and returns false.
  bool Load(const QString& path);
  void LoadFromBytes(const QByteArray& bytes);
  // Throws TKvError when the file cannot be written.
  void Save() const;
  void SaveAs(const QString& path) const;
  QByteArray ToBytes() const;
  const QString& Path() const { return path_; }

  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;
  QStringList Sections() const;
  QStringList Keys(const QString& section) const;

  QString ReadString(const QString& section, const QString& key, const QString& def = QString()) const;
  // A value that is not a whole number reads as the default.
  int ReadInteger(const QString& section, const QString& key, int def) const;
  // "1"/"0" as Windows programs write them; anything else reads as the default.
  bool ReadBool(const QString& section, const QString& key, bool def) const;

  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int value);
  void WriteBool(const QString& section, const QString& key, bool value);

  void DeleteKey(const QString& section, const QString& key);
  void EraseSection(const QString& section);

private:
  struct TLine {
    QString text;     // the line as read, for comments and unknown lines
    QString key;      // non-empty for key=value lines
    QString value;
  };
  struct TSection {
    QString name;     // empty for lines before the first section header
    std::vector<TLine> lines;
  };
  TSection* FindSection(const QString& name);
  const TSection* FindSection(const QString& name) const;
  const TLine* FindKey(const QString& section, const QString& key) const;

  QString path_;
  std::vector<TSection> sections_;
};
