#pragma once
// Zip archives of database folders: written from a list of files, read
// back with every entry checked before anything is unpacked. An archive
// comes from outside (a user picks it), so its entries are not trusted:
//   - a name that is empty, absolute ("/x", "\x", "C:x"), or that holds a
//     ".." part is refused; "\" counts as a separator, as Windows writes it;
//   - anything but a regular file or a folder (a symbolic link, a device)
//     is refused;
//   - an encrypted entry, one whose size is unknown, one larger than
//     kMaxEntryBytes and an archive larger than kMaxTotalBytes in all are
//     refused, and unpacking stops at the size the entry declared.
// Unpacking never replaces an existing file and never follows a link.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

struct zip;

class TZipWriter {
public:
  TZipWriter() = default;
  ~TZipWriter();
  TZipWriter(const TZipWriter&) = delete;
  TZipWriter& operator=(const TZipWriter&) = delete;

  // Starts a new archive at path (an existing file is replaced only when
  // Close succeeds). Throws TKvError.
  void Create(const QString& path);
  // Adds the file under the stored name ("Org1/PersInf.dbf"). Throws.
  void AddFile(const QString& file, const QString& storedName);
  // Writes the archive. Throws TKvError; the file is then not left behind.
  void Close();
  void Discard();

private:
  zip* zip_ = nullptr;
  QString path_;
};

class TZipReader {
public:
  static constexpr qint64 kMaxEntryBytes = qint64(2) << 30;  // a table file cannot be larger
  static constexpr qint64 kMaxTotalBytes = qint64(8) << 30;

  struct TEntry {
    QString name;      // as stored, "\" turned into "/"
    qint64 size = 0;   // declared, unpacked
    bool folder = false;
  };

  TZipReader() = default;
  ~TZipReader();
  TZipReader(const TZipReader&) = delete;
  TZipReader& operator=(const TZipReader&) = delete;

  // Opens and checks every entry. Throws TKvError with the reason when the
  // archive cannot be read or an entry is refused.
  void Open(const QString& path);
  void OpenBytes(const QByteArray& bytes);
  void Close();

  const std::vector<TEntry>& Entries() const { return entries_; }
  // Unpacks entry i into file (which must not exist yet; its folder must).
  // Throws TKvError when the data are damaged or longer than declared; a
  // partly written file is removed.
  void Extract(int i, const QString& file);

  // Why a stored name is refused; empty when it is acceptable.
  static QString NameProblem(const QString& name);

private:
  void CheckEntries();

  zip* zip_ = nullptr;
  QByteArray bytes_;  // kept alive for OpenBytes
  std::vector<TEntry> entries_;
  std::vector<quint64> index_;
};
