/*
 * Loads one exchange file in two passes. The first pass only reads: it opens the file through
 * TPackSource, checks each document with TPackMerge::Check and counts them. The second pass opens
 * the file again; its header names the organisation and the year, and MergeAll feeds its documents
 * to TPackMerge one by one, then calls Register to add the pack row with the stored file. Each
 * table write goes through a TLoadJournal. All writing sits inside a Dbf::TFileUndo, which is
 * committed only when MergeAll, and Register inside it, return true, and rolled back otherwise.
 * The organisation folder's TRunLock is held from before the first write until Load returns.
 */
#include "packs/pack_load.h"

#include <QFileInfo>
#include <memory>
#include <vector>

#include "checks/completeness.h"
#include "checks/data_box_check_data.h"
#include "codes/doc_kinds.h"
#include "codes/type_codes.h"
#include "exchange/text/text_cut_watch.h"
#include "packs/load_journal.h"
#include "packs/pack_merge.h"
#include "packs/pack_source.h"
#include "packs/stored_pack_file.h"
#include "platform/dbf/file_undo.h"
#include "platform/system_error.h"
#include "platform/user_io.h"
#include "stage/date_str.h"
#include "storage/data_box.h"
#include "storage/folder_rules.h"
#include "storage/run_lock.h"
#include "storage/view_guards.h"

namespace {

// Shown to the user when a load runs to its end or is declined at the organisation; failures end
// with the error text instead.
const QString kDone = QStringLiteral("Загрузка данных завершена");

// Every table a load may write. MergeAll lifts the filters of the open ones, and a rolled-back
// load refreshes each open one so the rows in view match the restored files.
const char* const kWritten[] = {"Dbf_PersInfo", "Dbf_PersDue", "Dbf_Pays",        "Dbf_Stage",       "Dbf_PrivStg",
                                "Dbf_ConvOrg",  "Dbf_ConvStage", "Dbf_ConvPrivStg", "Dbf_AddPays", "Dbf_PayCharges",
                                "Dbf_Packs"};

// Heads a document's protocol lines with its number, then the person's name and insurance number
// in brackets when known; with neither, only the number part remains.
QString DocumentLabel(int n, const TMergedDocument& m) {
  QString who = m.fio;
  if (!m.pfNum.isEmpty()) who += (who.isEmpty() ? QString() : QStringLiteral(" ")) + m.pfNum;
  return QStringLiteral("Документ %1").arg(n) + (who.isEmpty() ? QString() : QStringLiteral(" (") + who + ")");
}

// Text longer than the file's field allows is loaded cut to the field; the
// protocol says what was cut, so that nothing is lost without a word.
void NoteCuts(TTextCutWatch& cuts, const QString& where, QStringList& protocol) {
  // Take empties the watch, so each cut is reported once, under the label passed here.
  for (const TTextCut& c : cuts.Take())
    protocol << where + QStringLiteral(": ") + c.Text() + QStringLiteral(", загружены первые %1").arg(c.width);
}

}  // namespace

TPackLoad::TPackLoad(TDataBox& box) : box_(box) {}

TLoadResult TPackLoad::Load(const QString& path) {
  TUserIo& io = box_.Io();
  TLoadResult r;
  r.file = path;
  io.Status(QStringLiteral("Загрузка данных из файла"));
  // Runs on every return of Load, whether it succeeds, fails or is declined: progress goes back to
  // zero and the status line to the browsing text.
  struct TStatusBack {
    TUserIo& io;
    ~TStatusBack() {
      io.Progress(0);
      io.Status(QStringLiteral("Просмотр записей"));
    }
  } statusBack{io};
  // Each early failure stores the text in r.error and the protocol, shows it once through the user
  // io, and returns a copy of the result as it stands then.
  auto fail = [&](const QString& text) {
    r.error = text;
    r.protocol << text;
    io.Error(text);
    return r;
  };

  // The whole file is read once before anything is written: a file that
  // breaks off half-way loads nothing.
  QString why;
  std::unique_ptr<TPackSource> source = TPackSource::Open(path, &why);
  const QString notLoaded = QStringLiteral("\r\nФайл не загружен.");
  // When the open fails, the reader's own reason is shown if it gave one; otherwise a generic text
  // with the path.
  if (!source) return fail((why.isEmpty() ? QStringLiteral("Не удалось открыть файл ") + SysError::ShownPath(path) : why) + notLoaded);
  r.kind = source->Kind();
  const bool xml = source->IsXml();
  // Kind and format are checked before any document is read; a kind that cannot be loaded is named
  // when the code catalogue knows it.
  if (!TPackSource::Loadable(r.kind, xml)) {
    const QString name = Codes::KindName(r.kind, false);
    return fail(QStringLiteral("Пачки этого типа не загружаются") + (name.isEmpty() ? QString() : QStringLiteral(": ") + name));
  }
  // found counts the documents of the first pass; MergeAll divides by it to show progress.
  int found = 0;
  while (source->Next()) {
    ++found;
    const QString bad = TPackMerge::Check(source->Document());
    // The first document that TPackMerge::Check rejects stops the load before anything is written;
    // its position is counted from one.
    if (!bad.isEmpty()) return fail(QStringLiteral("Документ %1: ").arg(found) + bad + notLoaded);
  }
  // A reader error that ended the loop early also rejects the file, so a file that breaks off
  // loads nothing.
  if (!source->Error().isEmpty()) return fail(source->FullError() + notLoaded);
  TTextCutWatch cuts;
  // The first pass used up the source, so the file is opened again from its start for the headers
  // and the writing pass.
  source = TPackSource::Open(path, &why);
  if (!source) return fail(why + notLoaded);
  NoteCuts(cuts, QStringLiteral("Заголовок пачки"), r.protocol);

  TRecord rbtd(RecType::RBTD), pachk(RecType::PACHK);
  // Both the organisation record and the pack record must be present; without either, nothing is
  // written.
  if (!source->Header(RecType::RBTD, rbtd) || !source->Header(RecType::PACHK, pachk))
    return fail(QStringLiteral("В файле нет сведений об организации и пачке.") + notLoaded);
  r.year = TPackSource::ReportingYear(pachk);
  r.packNumber = int(pachk.Int(Pachk::Number));
  // A year outside 1..9999, zero included, rejects the file, since every per-year row the merge
  // writes carries it.
  if (r.year <= 0 || r.year > 9999) return fail(QStringLiteral("Не определен отчетный год пачки.") + notLoaded);

  const TEmployerRec employer{rbtd.Str(Rbtd::RegNum).trimmed(), rbtd.Str(Rbtd::Inn).trimmed(),
                              rbtd.Str(Rbtd::Kpp).trimmed(),    rbtd.Str(Rbtd::FullName).trimmed(),
                              rbtd.Str(Rbtd::ShortName).trimmed(), rbtd.Str(Rbtd::CodeIP).trimmed(),
                              rbtd.Str(Rbtd::CodeJP).trimmed(), rbtd.Str(Rbtd::OrgForm).trimmed()};
  // False means the user declined to add an unknown organisation. The result is marked declined
  // rather than failed, and nothing is written.
  if (!box_.FindOrAddOrganisation(employer)) {
    r.declined = true;
    r.protocol << QStringLiteral("Организация не добавлена; ничего не загружено.");
    io.Info(kDone);
    return r;
  }
  // The organisation is known now: its folder takes the run.
  std::optional<TRunLock> lock;
  try {
    // The lock can be taken only once the organisation is known, since its folder is what gets
    // locked; a lock that cannot be taken fails the load.
    lock.emplace(box_.OrgFolder());
  } catch (const TKvError& e) {
    return fail(e.Text() + notLoaded);
  }

  // The whole file is one change: any failure, a full disk included, puts
  // every table file back as it was (the organisation, if just added and
  // agreed to, stays).
  Dbf::TFileUndo undo;
  const bool merged = MergeAll(r, *source, found, pachk, path);
  if (!merged) {
    // The undo puts the table files back; any file it could not restore is listed in the protocol,
    // so the user knows which may still be changed.
    const QStringList left = undo.Rollback();
    for (const QString& l : left) r.protocol << QStringLiteral("  не восстановлен файл ") + l;
    // The rows in view show the files as they are again.
    for (const char* name : kWritten)
      if (TDbTable* t = box_.Table(QString::fromLatin1(name)); t && t->IsOpen()) {
        // A refresh failure is ignored: the load has already failed, and its own message is the
        // one reported.
        try {
          t->Refresh();
        } catch (const TKvError&) {
        }
      }
    // The counts are zeroed, since nothing they count survives the rollback.
    r.documents = r.personsAdded = r.personsChanged = 0;
    r.packRow = 0;
    r.protocol << QStringLiteral("Файл не загружен, база данных осталась прежней; пачка не зарегистрирована.");
    // MergeAll does not show its errors itself, so the error is shown here once, unless the user
    // stopped the load.
    if (!r.error.isEmpty() && !r.canceled) io.Error(r.error);
    return r;
  }
  // Commit keeps the writes; it runs only after Register has succeeded inside MergeAll.
  undo.Commit();
  r.ok = true;
  r.protocol << QStringLiteral("Загружено документов: %1 (новых лиц %2, измененных %3); пачка №%4 за %5 год зарегистрирована.")
                    .arg(r.documents)
                    .arg(r.personsAdded)
                    .arg(r.personsChanged)
                    .arg(r.packNumber)
                    .arg(r.year);
  // On success only, the folder of the loaded file is remembered in the configuration with a
  // trailing separator.
  box_.Cfg().LoadPath = TFolderRules::WithSlash(QFileInfo(path).absolutePath());
  io.Info(kDone);
  return r;
}

// Merges each document of the reopened source under its own journal; the first failure returns
// false with r.error set. After the last document it calls Register. A document without an
// insurance number is counted in r.documents but adds no person.
bool TPackLoad::MergeAll(TLoadResult& r, TPackSource& source, int found, const TRecord& pachk, const QString& path) {
  TUserIo& io = box_.Io();
  // The views come back and the children are scoped again before the
  // caller keeps or undoes the writes.
  std::vector<std::unique_ptr<TTableViewGuard>> views;
  for (const char* name : kWritten)
    if (TDbTable* t = box_.Table(QString::fromLatin1(name)); t && t->IsOpen()) {
      views.push_back(std::make_unique<TTableViewGuard>(*t));
      // Filtering is switched off on each open table so the merge's scopes and seeks reach every
      // row; the guards hold the views to put back.
      t->SetFiltered(false);
    }
  TBulkGuard bulk(box_);

  // Text DSV files carry nothing to merge; they are only registered.
  const bool xml = source.IsXml();
  // Text DSV-1 and DSV-3 skip the loop and go straight to Register.
  const bool merges = xml || (r.kind != RecType::DSV1 && r.kind != RecType::DSV3);
  // full holds for XML or text 4.00; other text versions let the merge write only person rows,
  // without contributions or periods.
  const bool full = xml || source.Version() == 400;
  TPackMerge merge(box_, r.kind, r.year, full, pachk);
  TDataBoxCheckData checkData(box_);
  TCompleteness completeness(checkData, &io);
  TDbTable& persons = box_.Get(QStringLiteral("Dbf_PersInfo"));
  TTextCutWatch cuts;
  int n = 0;
  while (merges && source.Next()) {
    ++n;
    // The percentage is taken against the first pass's count: the 3rd of 8 documents gives 300 / 8
    // = 37. max keeps a count of zero from dividing by zero.
    io.Progress(int(qint64(n) * 100 / std::max(1, found)));
    // Escape stops the load only after the user confirms; the document it stopped before is not
    // merged.
    if (io.CancelRequested() && io.Ask(QStringLiteral("Прервать загрузку пачки ?"))) {
      r.protocol << QStringLiteral("Загрузка прервана перед документом %1.").arg(n);
      r.error = QStringLiteral("Загрузка прервана пользователем.");
      r.canceled = true;
      return false;
    }
    TLoadJournal journal;
    // Each document has its own journal, committed only after its merge succeeds; the hook sees
    // every write.
    journal.beforeWrite = hook_;
    TMergedDocument m;
    QString failure;
    // Any exception from the merge, a standard library one included, becomes the document's
    // failure text and ends the whole load.
    try {
      m = merge.Merge(source.Document(), journal);
    } catch (const TKvError& e) {
      failure = e.Text();
    } catch (const std::exception& e) {
      failure = QString::fromLocal8Bit(e.what());
    }
    if (!failure.isEmpty()) {
      r.protocol << QStringLiteral("Документ %1 не загружен: ").arg(n) + failure;
      r.error = QStringLiteral("Документ %1 не загружен:\r\n").arg(n) + failure;
      return false;
    }
    journal.Commit();
    ++r.documents;
    // A person of 0 means the document named nobody to write to, such as an SZV-K without an
    // insurance number or a kind Merge does not handle. Its cut notes are dropped so they do not
    // attach to the next document.
    if (m.person == 0) {
      r.protocol << DocumentLabel(n, m) + QStringLiteral(": без страхового номера, пропущен");
      cuts.Take();
      continue;
    }
    if (m.appended) ++r.personsAdded;
    else ++r.personsChanged;
    r.protocol << DocumentLabel(n, m) + (m.appended ? QStringLiteral(": добавлен") : QStringLiteral(": обновлен"));
    NoteCuts(cuts, DocumentLabel(n, m), r.protocol);
    // For a questionnaire only a new person is recomputed, since MergeAdv1 leaves a known person
    // as it was.
    if (completeness_ && (r.kind != RecType::ANKT || m.appended)) {
      persons.SetTag(QStringLiteral("UniqNum"));
      // The person's row is made current first; when it cannot be found, the recompute is skipped.
      if (persons.Seek(QVariant(m.person)) && persons.RecNo() != 0 && !persons.Eof()) {
        // A mark that cannot be worked out is said and the load goes on;
        // a full disk fails the registration at the latest, and with it
        // the file.
        try {
          completeness.UpdateAllCompleteness();
        } catch (const TKvError& e) {
          r.protocol << DocumentLabel(n, m) + QStringLiteral(": отметки полноты не пересчитаны: ") + e.Text();
        } catch (const std::exception& e) {
          r.protocol << DocumentLabel(n, m) + QStringLiteral(": отметки полноты не пересчитаны: ") +
                            QString::fromLocal8Bit(e.what());
        }
      }
    }
  }
  // A reader error in the second pass fails the load as well.
  if (!source.Error().isEmpty()) {
    r.error = source.Error();
    r.protocol << r.error;
    return false;
  }
  // The count registered is the source's document count, not r.documents.
  return Register(r, path, source.DocumentCount(), merge.PayOrder());
}

// Adds the pack row under a fresh key: the header is read from the file once more, the file is
// encoded for storage, and the row is written through its own journal. It returns false with
// r.error only when the key or the write fails.
bool TPackLoad::Register(TLoadResult& r, const QString& path, int docCount, qint64 payOrder) {
  TUserIo& io = box_.Io();
  qint64 key = 0;
  if (!box_.DBSet().GenerateKey(TDBSet::kPacks, key) || key <= 0) {
    const QString why = box_.DBSet().LastError();
    r.error = QStringLiteral("Не удалось получить уникальный ключ") + (why.isEmpty() ? QStringLiteral(".") : QStringLiteral(":\r\n") + why);
    r.protocol << r.error;
    return false;
  }
  TRecord pachk(RecType::PACHK);
  if (std::unique_ptr<TPackSource> s = TPackSource::Open(path, nullptr)) s->Header(RecType::PACHK, pachk);
  // An encoding failure does not fail the registration: the row is written without FILEDATA and
  // FILENAME, and the user is told afterwards.
  const std::optional<QByteArray> stored = TStoredPackFile::EncodeFile(path);
  TDbTable& t = box_.Get(QStringLiteral("Dbf_Packs"));
  try {
    TLoadJournal journal;
    journal.beforeWrite = hook_;
    journal.Append(t, [&](TDbTable& row) {
      row.SetFieldValue("UNIQNUM", QString::number(key));
      row.SetFieldValue("INFOYEAR", QString::number(r.year));
      row.SetFieldValue("QUART", QString::number(pachk.Int(Pachk::Quarter)));
      row.SetFieldValue("PACKNUM", QString::number(pachk.Int(Pachk::Number)));
      row.SetString("DOCTYPE", Codes::RecordName(r.kind));
      row.SetFieldValue("INFOTYPE", QString::number(Codes::InfoTypeCode(pachk.Str(Pachk::InfoType))));
      row.SetFieldValue("CORRTYPE", QString::number(Codes::CorrTypeCode(pachk.Str(Pachk::CorrType))));
      row.SetFieldValue("DOCSINPACK", QString::number(docCount));
      // A header date that does not convert leaves DATE as a null date.
      const std::optional<QDate> date = DateStr::PackedToDate(pachk.Date(Pachk::Date));
      row.SetDate("DATE", date.value_or(QDate()));
      row.SetBool("LOADED", true);
      row.SetBool("SAVED", false);
      row.SetBool("CHECKED", false);
      // A non-zero payment order links the pack to it; zero leaves the field as it is.
      if (payOrder != 0) row.SetFieldValue("PayChargID", QString::number(payOrder));
      if (stored) {
        row.SetRaw("FILEDATA", *stored);
        row.SetString("FILENAME", QFileInfo(path).fileName());
      }
    });
    journal.Commit();
  } catch (const TKvError& e) {
    r.error = QStringLiteral("Не удалось сохранить информацию по загруженной пачке:\r\n") + e.Text();
    r.protocol << r.error;
    return false;
  } catch (const std::exception&) {
    r.error = QStringLiteral("Не удалось сохранить информацию по загруженной пачке.");
    r.protocol << r.error;
    return false;
  }
  // packRow is set only after the journal has committed the row.
  r.packRow = key;
  if (!stored) {
    r.protocol << QStringLiteral("Не удалось сохранить формализованный файл в БД.");
    io.Error(QStringLiteral("Не удалось сохранить формализованный файл в БД."));
  }
  return true;
}
