/*
 * Wraps libzip to write archives from files on disk and to read them back, turning every libzip
 * error into a Russian message through ZipErrorText. TZipWriter needs Create before AddFile, and
 * libzip writes the archive only at Close. TZipReader's Open or OpenBytes runs CheckEntries, which
 * refuses the whole archive at the first bad entry. It fills entries_ and index_ side by side, and
 * Extract then finds the libzip index of entry i in index_.
 */
#include "platform/zip_archive.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include "platform/error.h"
#include "platform/system_error.h"

namespace {

// libzip speaks English; the user is told the reason in Russian, and a
// system error by the system's own reason.
QString ZipErrorText(zip_error_t* e) {
  // A system error has priority: when libzip reports an errno, its own text is more exact than the
  // libzip code.
  const int sys = zip_error_code_system(e);
  if (zip_error_system_type(e) == ZIP_ET_SYS && sys != 0) return SysError::Text(sys);
  switch (zip_error_code_zip(e)) {
    case ZIP_ER_OK: return QStringLiteral("нет ошибки");
    case ZIP_ER_MULTIDISK: return QStringLiteral("многотомные архивы не поддерживаются");
    case ZIP_ER_RENAME:
    case ZIP_ER_CLOSE:
    case ZIP_ER_WRITE:
    case ZIP_ER_TMPOPEN: return QStringLiteral("ошибка записи архива");
    case ZIP_ER_SEEK:
    case ZIP_ER_READ: return QStringLiteral("ошибка чтения архива");
    case ZIP_ER_CRC: return QStringLiteral("неверная контрольная сумма");
    case ZIP_ER_ZIPCLOSED: return QStringLiteral("архив закрыт");
    case ZIP_ER_NOENT: return QStringLiteral("файл не найден");
    case ZIP_ER_EXISTS: return QStringLiteral("файл уже существует");
    case ZIP_ER_OPEN: return QStringLiteral("файл невозможно открыть");
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA: return QStringLiteral("сжатые данные повреждены");
    case ZIP_ER_MEMORY: return QStringLiteral("недостаточно памяти");
    case ZIP_ER_CHANGED: return QStringLiteral("запись архива изменена");
    case ZIP_ER_COMPNOTSUPP: return QStringLiteral("способ сжатия не поддерживается");
    case ZIP_ER_EOF: return QStringLiteral("неожиданный конец файла");
    case ZIP_ER_INVAL: return QStringLiteral("недопустимый аргумент");
    case ZIP_ER_NOZIP: return QStringLiteral("файл не является архивом zip");
    case ZIP_ER_INTERNAL: return QStringLiteral("внутренняя ошибка");
    case ZIP_ER_INCONS: return QStringLiteral("архив поврежден");
    case ZIP_ER_REMOVE: return QStringLiteral("файл невозможно удалить");
    case ZIP_ER_DELETED: return QStringLiteral("запись архива удалена");
    case ZIP_ER_ENCRNOTSUPP: return QStringLiteral("способ шифрования не поддерживается");
    case ZIP_ER_RDONLY: return QStringLiteral("архив только для чтения");
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD: return QStringLiteral("архив защищен паролем");
    // Codes without a translation still show their number, so none comes out blank.
    default: return QStringLiteral("ошибка архива (код %1)").arg(zip_error_code_zip(e));
  }
}

// zip_open reports failure as a bare int, so it is wrapped in a zip_error_t to get the same text
// as other errors.
QString ZipErrorText(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  const QString text = ZipErrorText(&e);
  zip_error_fini(&e);
  return text;
}

}  // namespace

// ------------------------------------------------------------ writing

TZipWriter::~TZipWriter() { Discard(); }

void TZipWriter::Create(const QString& path) {
  // An archive still open from an earlier Create is dropped unwritten, not written out.
  Discard();
  int err = 0;
  zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!zip_) throw TKvError(QStringLiteral("Невозможно создать архив %1: %2").arg(path, ZipErrorText(err)));
  // path_ is kept only so that a failed Close can remove the file.
  path_ = path;
}

void TZipWriter::AddFile(const QString& file, const QString& storedName) {
  if (!zip_) throw TKvError(QStringLiteral("Архив не открыт"));
  // libzip reads the source file when the archive is written, so the file must still exist at
  // Close.
  zip_source_t* src = zip_source_file(zip_, QFile::encodeName(file).constData(), 0, -1);  // -1: to the end of the file
  if (!src) throw TKvError(QStringLiteral("Невозможно прочитать файл %1: %2").arg(file, ZipErrorText(zip_get_error(zip_))));
  const zip_int64_t i = zip_file_add(zip_, storedName.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  // On failure libzip has not taken the source, so it must be freed here; on success the archive
  // owns it.
  if (i < 0) {
    zip_source_free(src);
    throw TKvError(QStringLiteral("Невозможно добавить файл %1 в архив: %2").arg(file, ZipErrorText(zip_get_error(zip_))));
  }
  // A plain file, readable and writable by its owner.
  zip_file_set_external_attributes(zip_, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (S_IFREG | 0644u) << 16);
}

void TZipWriter::Close() {
  if (!zip_) return;
  if (zip_close(zip_) != 0) {
    // The text is taken first because the error lives inside zip_, which zip_discard frees.
    const QString text = ZipErrorText(zip_get_error(zip_));
    zip_discard(zip_);
    zip_ = nullptr;
    // Removes whatever a failed write left at path_, so no half-written archive remains.
    QFile::remove(path_);
    throw TKvError(QStringLiteral("Ошибка записи архива %1: %2").arg(path_, text));
  }
  zip_ = nullptr;
}

// Leaves zip_ null, so calling it again, or the destructor after Close, does nothing.
void TZipWriter::Discard() {
  if (zip_) zip_discard(zip_);
  zip_ = nullptr;
}

// ------------------------------------------------------------ reading

TZipReader::~TZipReader() { Close(); }

void TZipReader::Close() {
  // The archive is discarded before bytes_ is cleared, because a buffer source still points into
  // bytes_.
  if (zip_) zip_discard(zip_);
  zip_ = nullptr;
  entries_.clear();
  index_.clear();
  bytes_.clear();
}

void TZipReader::Open(const QString& path) {
  Close();
  int err = 0;
  // ZIP_CHECKCONS makes libzip check the central directory against the local headers before any
  // entry is trusted.
  zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!zip_) throw TKvError(QStringLiteral("Файл %1 не является архивом zip: %2").arg(path, ZipErrorText(err)));
  CheckEntries();
}

void TZipReader::OpenBytes(const QByteArray& bytes) {
  Close();
  // The buffer source is created without ownership of the data, so bytes_ must outlive zip_.
  bytes_ = bytes;
  zip_error_t e;
  zip_error_init(&e);
  zip_source_t* src = zip_source_buffer_create(bytes_.constData(), zip_uint64_t(bytes_.size()), 0, &e);
  if (src) {
    zip_ = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &e);
    // A source whose open failed is still ours to free.
    if (!zip_) zip_source_free(src);
  }
  if (!zip_) {
    const QString text = ZipErrorText(&e);
    zip_error_fini(&e);
    throw TKvError(QStringLiteral("Данные не являются архивом zip: %1").arg(text));
  }
  zip_error_fini(&e);
  CheckEntries();
}

// For example "a\..\b" becomes "a/../b" and is refused for its ".." part, while "..a" is accepted
// because no part is exactly "..".
QString TZipReader::NameProblem(const QString& name) {
  if (name.isEmpty()) return QStringLiteral("пустое имя");
  if (name.contains(QChar(0))) return QStringLiteral("недопустимый символ в имени");
  QString n = name;
  n.replace('\\', '/');
  if (n.startsWith('/')) return QStringLiteral("абсолютный путь");
  // Catches "C:x" and "C:/x" once backslashes are slashes.
  if (n.size() >= 2 && n[1] == ':') return QStringLiteral("путь с именем диска");
  for (const QString& part : n.split('/'))
    if (part == QLatin1String("..")) return QStringLiteral("путь выходит за пределы папки");
  return {};
}

void TZipReader::CheckEntries() {
  const zip_int64_t n = zip_get_num_entries(zip_, 0);
  if (n < 0) throw TKvError(QStringLiteral("Архив повреждён"));
  qint64 total = 0;
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
      throw TKvError(QStringLiteral("Архив повреждён: запись %1 не читается").arg(i + 1));
    // The raw name goes into error messages and the normalized one into the entry.
    const QString raw = QString::fromUtf8(st.name);
    auto refuse = [&raw](const QString& why) {
      throw TKvError(QStringLiteral("Архив содержит недопустимую запись \"%1\": %2").arg(raw, why));
    };
    if (const QString why = NameProblem(raw); !why.isEmpty()) refuse(why);
    TEntry e;
    e.name = QString(raw).replace('\\', '/');
    e.folder = e.name.endsWith('/');
    zip_uint8_t opsys = 0;
    zip_uint32_t attr = 0;
    // Only Unix entries carry a file type, in the upper 16 bits; a type of 0 is taken as a plain
    // file, and other systems' entries skip this check.
    if (zip_file_get_external_attributes(zip_, zip_uint64_t(i), 0, &opsys, &attr) == 0 && opsys == ZIP_OPSYS_UNIX) {
      const quint32 mode = attr >> 16;
      const quint32 type = mode & S_IFMT;
      if (type == S_IFDIR) e.folder = true;
      else if (type != 0 && type != S_IFREG) refuse(QStringLiteral("не обычный файл (ссылка или устройство)"));
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
      refuse(QStringLiteral("зашифрованная запись"));
    if (!(st.valid & ZIP_STAT_SIZE)) refuse(QStringLiteral("неизвестный размер"));
    // Each size is capped before it is added, so total stays far from overflow: at most 8 GiB plus
    // one 2 GiB entry.
    if (st.size > zip_uint64_t(kMaxEntryBytes)) refuse(QStringLiteral("слишком большой размер"));
    e.size = qint64(st.size);
    total += e.size;
    if (total > kMaxTotalBytes) refuse(QStringLiteral("слишком большой общий размер архива"));
    if (e.folder && e.size != 0) refuse(QStringLiteral("папка с данными"));
    entries_.push_back(e);
    index_.push_back(zip_uint64_t(i));
  }
}

void TZipReader::Extract(int i, const QString& file) {
  if (!zip_ || i < 0 || i >= int(entries_.size())) throw TKvError(QStringLiteral("Нет такой записи архива"));
  const TEntry& e = entries_[size_t(i)];
  zip_file_t* zf = zip_fopen_index(zip_, index_[size_t(i)], 0);
  if (!zf) throw TKvError(QStringLiteral("Невозможно прочитать запись архива %1: %2").arg(e.name, ZipErrorText(zip_get_error(zip_))));
  // O_EXCL refuses an existing file, and O_NOFOLLOW refuses a symbolic link placed at the target.
  const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    zip_fclose(zf);
    throw TKvError(QStringLiteral("Невозможно создать файл %1").arg(file));
  }
  QString failure;
  qint64 written = 0;
  char buf[64 * 1024];
  for (;;) {
    const zip_int64_t got = zip_fread(zf, buf, sizeof buf);
    if (got < 0) {
      failure = QStringLiteral("данные повреждены: %1").arg(ZipErrorText(zip_file_get_error(zf)));
      break;
    }
    if (got == 0) break;
    written += got;
    // Checked before the chunk is written, so at most the declared size reaches the disk. With 100
    // bytes declared and 120 read, the count reaches 120 and the chunk is dropped.
    if (written > e.size) {
      failure = QStringLiteral("данных больше, чем объявлено");
      break;
    }
    const char* p = buf;
    zip_int64_t left = got;
    // write may take only part of the buffer, so the loop continues from where it stopped and
    // retries after EINTR.
    while (left > 0) {
      const ssize_t w = ::write(fd, p, size_t(left));
      if (w < 0) {
        if (errno == EINTR) continue;
        failure = QStringLiteral("ошибка записи на диск");
        break;
      }
      p += w;
      left -= w;
    }
    if (!failure.isEmpty()) break;
  }
  // A stream that ends early is as damaged as one that runs long.
  if (failure.isEmpty() && written != e.size) failure = QStringLiteral("данных меньше, чем объявлено");
  zip_fclose(zf);
  // A failing close can mean that buffered data never reached the disk; it is reported only when
  // nothing failed earlier.
  if (::close(fd) != 0 && failure.isEmpty()) failure = QStringLiteral("ошибка записи на диск");
  if (!failure.isEmpty()) {
    // The file was created here with O_EXCL, so only our own partial output is removed.
    QFile::remove(file);
    throw TKvError(QStringLiteral("Ошибка распаковки %1: %2").arg(e.name, failure));
  }
}
