#include "packs/pack_forming.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cmath>
#include <future>
#include <memory>

#include "codes/doc_kinds.h"
#include "codes/type_codes.h"
#include "codes/work_modes.h"
#include "documents/doc_factory.h"
#include "documents/doc_forms.h"
#include "documents/dsv_docs.h"
#include "dues/pay_charge.h"
#include "documents/pf_doc.h"
#include "exchange/text/pack_file.h"
#include "exchange/xml/format_xml.h"
#include "checks/data_box_check_data.h"
#include "checks/full_inf_set.h"
#include "checks/live_completeness.h"
#include "packs/pack_printout.h"
#include "packs/pack_registry.h"
#include "packs/stored_pack_file.h"
#include "packs/verify/box_verify_lookups.h"
#include "packs/verify/pack_verify.h"
#include "platform/error.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report_fit.h"
#include "platform/user_io.h"
#include "storage/cfg_rec.h"
#include "storage/data_box.h"
#include "storage/person_walk_order.h"
#include "storage/run_lock.h"
#include "storage/view_guards.h"

namespace {

// The run works in the kind's mode and year; the main window's are put
// back whatever happens, and with them the child tables on the current
// person (the documents' loop may have moved it without them).
class TModeGuard {
public:
  TModeGuard(TDataBox& box, int mode, int year) : box_(box), mode_(box.WorkMode()), year_(box.ReportYear()) {
    box.SetWorkMode(mode);
    box.SetReportYear(year);
  }
  ~TModeGuard() {
    try {
      box_.SetWorkMode(mode_);
      box_.SetReportYear(year_);
    } catch (const std::exception&) {
    }
  }

private:
  TDataBox& box_;
  int mode_, year_;
};

class TRun {
public:
  TRun(TDataBox& box, const TFormingOptions& o, TPFDoc& doc, const QString& folder)
      : box_(box), o_(o), doc_(doc), reg_(box), folder_(folder), templates_(DocForms::TemplateFolders(box)) {
    if (o_.printForms && o_.printout) printout_ = std::make_unique<TPackPrintout>(doc_, templates_);
  }
  ~TRun() {
    try {
      EndDocumentRows();
    } catch (const std::exception&) {
    }
    // Never leave the compressing thread reading a file of the run's
    // folder, which goes with the run.
    try {
      CompletePending();
    } catch (const std::exception&) {
    }
  }

  // A pack's document rows are written as one change of ExpPack.dbf: the
  // table is locked from the first row and everyone sees the pack's rows
  // at once when it ends.
  void BeginDocumentRows() {
    if (o_.testMode || o_.softReform) return;
    box_.Get(QStringLiteral("Dbf_ExpPack")).BeginBatch();
  }
  void EndDocumentRows() { box_.Get(QStringLiteral("Dbf_ExpPack")).EndBatch(); }

  void BeginPack() {
    doc_.RememberGroupKey();
    doc_.ResetTypes();
    doc_.ResetPackCounters();
    doc_.ClearListEntries();
    if (printout_) printout_->Clear();
    // A long run's folder may have been cleared away by someone else
    // between two packs: it is ours, so it is made again.
    QDir().mkpath(folder_);
    if (TPackFile* pack = doc_.PackFile()) {
      if (!pack->OpenWrite(QDir(folder_).filePath(QStringLiteral("pack"))))
        throw TKvError(QStringLiteral("Ошибка записи пачки: ") + WriterError());
    } else if (!doc_.FormatXML()->BeginFile(doc_.Kind(), QString())) {
      throw TKvError(QStringLiteral("Ошибка записи пачки: ") + WriterError());
    }
    open_ = true;
    BeginDocumentRows();
    doc_.BeginPackRecords();
    if (doc_.WriteFailed()) WriteError();
    const bool firstOfReform = o_.reformPack != 0 && doc_.PacksDone() == 0;
    if (o_.testMode || (o_.softReform && !firstOfReform)) return;
    rowKey_ = reg_.BeginPackRow({o_.year, o_.quarter, doc_.CurrentPackNumber(), doc_.DocTypeText(), 1, 0,
                                 doc_.Options().payChargId, doc_.Options().date},
                                firstOfReform ? o_.reformPack : 0);
  }

  // A re-formed pack that splits never takes the number of another pack of
  // its year and kind: the further packs get free numbers.
  void AvoidTakenNumber() {
    if (o_.reformPack == 0 || doc_.PacksDone() == 0) return;
    if (!reg_.Find(o_.year, doc_.CurrentPackNumber(), doc_.DocTypeText())) return;
    const int start = reg_.NextPackNumber(o_.year) - doc_.PacksDone();
    doc_.ChangeOptions([start](TDocOptions& d) { d.startNumber = start; });
  }

  void EndPack(TFormingResult& result) {
    EndDocumentRows();
    if (doc_.DocsInPack() < 1) {
      // Neither a file, nor a row, nor a number for a pack without documents.
      open_ = false;
      if (TPackFile* pack = doc_.PackFile()) pack->AbandonWrite();
      box_.Io().Error(QStringLiteral("Невозможно сформировать пачку!\r\nЧисло застрахованных лиц в пачке = 0 !"));
      if (rowKey_ && !o_.softReform) reg_.DropPackRow(rowKey_);
      rowKey_ = 0;
      return;
    }
    doc_.EndPackRecords();
    if (doc_.WriteFailed()) WriteError();
    QString path;
    open_ = false;
    if (TPackFile* pack = doc_.PackFile()) {
      if (!pack->CloseWrite()) throw TKvError(QStringLiteral("Ошибка записи пачки: ") + WriterError());
      path = pack->FinalFileName();
    } else {
      if (!doc_.FormatXML()->FinishFile()) throw TKvError(QStringLiteral("Ошибка записи пачки: ") + WriterError());
      path = doc_.FormatXML()->FileName();
    }
    TFormedPack formed{rowKey_, doc_.CurrentPackNumber(), doc_.DocTypeText(), doc_.DocsInPack(),
                       doc_.SheetsInPack(), QFileInfo(path).fileName()};
    if (!o_.keepFolder.isEmpty()) formed.copied = KeepCopy(path, result);
    doc_.AddProtocolLines(result.protocol);
    if (o_.verify) Verify(path, formed, result);
    if (printout_) {
      const TPreparedReport pages = printout_->Finish();
      // A value its box cannot hold is printed past it; the protocol says
      // where, so that no form goes out cut without a word.
      for (const QString& line : DocForms::Overflows(box_, pages))
        result.protocol << QStringLiteral("Пачка %1. ").arg(formed.number) + line;
      o_.printout(pages, formed);
    }
    if (rowKey_) {
      CompletePending();
      TPendingRow row{rowKey_, Codes::InfoTypeCode(doc_.InfoType()), Codes::CorrTypeCode(doc_.CorrType()),
                      doc_.DocsInPack(), path, {}};
      if (o_.reformPack == 0 && !o_.softReform) {
        // The file is compressed for keeping while the next pack is formed.
        row.encoded = std::async(std::launch::async, [path] {
          return QFileInfo::exists(path) ? TStoredPackFile::EncodeFile(path) : std::nullopt;
        });
        pending_ = std::move(row);
      } else {
        reg_.CompletePackRow(row.key, o_.quarter, row.infoType, row.corrType, row.docs, path, o_.softReform);
      }
    } else {
      QFile::remove(path);
    }
    if (const QString warning = doc_.EndPackWarning(); !warning.isEmpty()) box_.Io().Warning(warning);
    rowKey_ = 0;
    result.packs << formed;
    doc_.AfterPack();
    doc_.NextPack();
  }

  // The written file through the built-in check, before it is stored: the
  // protocol lists what was found.
  void Verify(const QString& path, TFormedPack& formed, TFormingResult& result) {
    if (!lookups_) lookups_ = std::make_unique<TBoxVerifyLookups>(box_);
    const TVerifyReport report = PackVerify::File(path, lookups_.get());
    formed.verifyErrors = report.Count(TVerifyGrade::Error);
    formed.verifyWarnings = report.Count(TVerifyGrade::Warning);
    if (!report.findings.empty()) result.protocol << report.ProtocolLines();
  }

  // The copy of a written file in the folder the caller keeps them in. A
  // file of that name already there is replaced, when the caller wants the
  // user asked, only on "Да", as unloading a pack asks; declined, it stays
  // and the remarks say the copy was not written.
  bool KeepCopy(const QString& path, TFormingResult& result) {
    const QString copy = QDir(o_.keepFolder).filePath(QFileInfo(path).fileName());
    if (QFileInfo::exists(copy)) {
      if (o_.askBeforeReplacing && !box_.Io().Ask(QStringLiteral("Файл ") + QDir::toNativeSeparators(copy) + "\r\n" +
                         QStringLiteral("уже существует.") + "\r\n" + QStringLiteral("Перезаписать ?"))) {
        result.remarks << QStringLiteral("Файл ") + QDir::toNativeSeparators(copy) +
                              QStringLiteral(" уже существует и не перезаписан");
        return false;
      }
      QFile::remove(copy);
    }
    if (!QFile::copy(path, copy)) throw TKvError(QStringLiteral("Не удалось записать файл ") + copy);
    return true;
  }

  // The row of the pack ended last gets its kept file; rows complete in
  // the order their packs were formed.
  void CompletePending() {
    if (!pending_) return;
    TPendingRow row = std::move(*pending_);
    pending_.reset();
    reg_.CompletePackRow(row.key, o_.quarter, row.infoType, row.corrType, row.docs, row.path, row.encoded.get(),
                         false);
  }

  // An abandoned run leaves no half-registered pack behind; the packs it
  // completed stay.
  void DropOpenPack() {
    CompletePending();
    if (open_) {
      if (TPackFile* pack = doc_.PackFile()) pack->AbandonWrite();
      open_ = false;
    }
    EndDocumentRows();
    if (rowKey_ && !o_.softReform) {
      if (const std::optional<TPackRow> row = reg_.Row(rowKey_)) reg_.Disband(*row);
    }
    rowKey_ = 0;
  }

  void Person() {
    // Cuts that need no printed form (document limit, a new group) come
    // first, so that the form is prepared in the pack it belongs to.
    doc_.SetSheetsOfDocument(0);
    if (doc_.PackFull()) NextPack();
    TPreparedReport form = Sheets();
    // The sheet limit needs the form's sheets; a form that does not fit
    // is prepared again in the next pack, where its place is another.
    if (doc_.SheetsOfDocument() > 0 && doc_.PackFull()) {
      doc_.DropForm();
      NextPack();
      form = Sheets();
    }
    doc_.CountDocument();
    if (printout_) printout_->AddForm(form);
    doc_.PutDocument();
    if (doc_.WriteFailed() || !doc_.Writer().WriteDocument()) WriteError();
    doc_.AddListEntry();
    if (!o_.testMode && !o_.softReform) doc_.RecordDocument();
  }

  void NextPack() {
    EndPack(*result_);
    AvoidTakenNumber();
    BeginPack();
  }

  // The current document's printed form and its sheets (none while the
  // kind's form of an earlier person covers this one).
  TPreparedReport Sheets() {
    TPreparedReport form;
    doc_.SetPersonPosition(doc_.DocsInPack());
    if (doc_.FormContinues()) {
      doc_.SetSheetsOfDocument(0);
      return form;
    }
    doc_.BeforeForm();
    try {
      if (o_.countForms) form = DocForms::PrepareForm(doc_, templates_);
    } catch (...) {
      doc_.AfterForm();
      throw;
    }
    doc_.AfterForm();
    doc_.SetSheetsOfDocument(form.PageCount());
    return form;
  }

  [[noreturn]] void WriteError() { throw TKvError(QStringLiteral("Ошибка записи документа: ") + WriterError()); }

  // Why the writer failed; never empty, so a failure always says why.
  QString WriterError() {
    QString why;
    if (TPackFile* pack = doc_.PackFile()) {
      if (pack->ErrorCode() != 0) why = TTextRecordFile::ErrorText(pack->ErrorCode());
      if (why.isEmpty() && pack->ErrorCode() != 0) why = QStringLiteral("код ошибки %1").arg(pack->ErrorCode());
    } else {
      why = doc_.FormatXML()->LastError();
    }
    if (why.trimmed().isEmpty()) why = QStringLiteral("писатель пачки %1 не сообщил причину").arg(doc_.CurrentPackNumber());
    return why;
  }

  TFormingResult* result_ = nullptr;

private:
  TDataBox& box_;
  const TFormingOptions& o_;
  TPFDoc& doc_;
  TPackRegistry reg_;
  QString folder_;
  TFormTemplates templates_;
  std::unique_ptr<TPackPrintout> printout_;
  std::unique_ptr<TBoxVerifyLookups> lookups_;  // made at the first pack checked
  bool open_ = false;
  qint64 rowKey_ = 0;
  struct TPendingRow {
    qint64 key = 0;
    int infoType = 0, corrType = 0, docs = 0;
    QString path;
    std::future<std::optional<QByteArray>> encoded;
  };
  std::optional<TPendingRow> pending_;
};

}  // namespace

TPackForming::TPackForming(TDataBox& box) : box_(box) {}

TFormingOptions TPackForming::FromSettings(const TCfgRec& cfg) {
  TFormingOptions o;
  o.xml = cfg.OutPutFormat == 1;
  o.docLimit = cfg.DocLimit;
  o.sheetLimit = cfg.ListLimit;
  o.sortOrder = cfg.SortOrder;
  o.listPosition = cfg.ListPos;
  o.roundSums = cfg.RoundADV61Sums;
  o.formingYearInXmlName = cfg.YearInFileNameMethod != 1;
  o.includeUnloaded = cfg.IncludeUnLoaded;
  o.includeNonFull = cfg.IncludeNonFull;
  o.testMode = cfg.TestMode;
  o.printForms = cfg.MakePrintForms;
  o.countForms = true;
  o.verify = cfg.VerifyPacks;
  return o;
}

QList<int> TPackForming::FormedModes() {
  QList<int> modes;
  for (int m = Codes::kWorkModeFirst; m <= Codes::kWorkModeLast; ++m)
    if (DocFactory::HasMode(m)) modes << m;
  return modes;
}

int TPackForming::ModeOfDocType(const QString& docType) {
  for (int m = Codes::kWorkModeFirst; m <= Codes::kWorkModeLast; ++m)
    if (Codes::WorkModeGroupKey(m) == Codes::GroupKey(docType)) return m;
  return 0;
}

TFormingResult TPackForming::Reform(qint64 packRow, TFormingOptions o) {
  const TRunLock lock(box_.OrgFolder());
  TPackRegistry reg(box_);
  const std::optional<TPackRow> pack = reg.Row(packRow);
  if (!pack) throw TKvError(QStringLiteral("Нет выгруженных пачек."));
  if (pack->docType == QStringLiteral("ВУПЛ"))
    throw TKvError(QStringLiteral("Пачка с ведомостью уплаты (АДВ-11) не может быть переформирована.\r\n"
                                  "Удалите пачку, а затем сформируйте ее заново."));
  if (pack->loaded) throw TKvError(QStringLiteral("Загруженная пачка не переформировывается."));
  o.mode = ModeOfDocType(pack->docType);
  o.year = pack->year;
  o.quarter = pack->quarter;
  o.startNumber = pack->number;
  o.payChargId = pack->payChargId;
  o.includeUnloaded = true;  // the pack's own persons are unloaded until their rows go
  o.reformPack = o.testMode ? 0 : pack->uniqNum;
  std::vector<qint64> persons;
  for (const TPackDocument& d : reg.Documents(*pack)) persons.push_back(d.person);
  if (!o.testMode && !o.softReform) reg.DeleteDocuments(*pack);
  reformPersons_ = std::move(persons);
  reforming_ = true;
  return Run(o);
}

bool TPackForming::ConfirmStart(const TFormingOptions& o, const TPFDoc& doc) {
  TUserIo& io = box_.Io();
  if (const auto* dsv1 = dynamic_cast<const TDSV1*>(&doc); dsv1 && dsv1->BodyName().trimmed().isEmpty()) {
    return io.Ask(QStringLiteral("Внимание! Не заполненно обязательное наименование территориального\r\n"
                                 "органа ПФР в сведениях о предприятии (меню Справочники - Предприятия).\r\n"
                                 "Продолжить ?"));
  }
  if (dynamic_cast<const TDSV3*>(&doc)) {
    // An order that is not in the table is no order at all.
    if (o.payChargId <= 0 || !PayChargeStore::Find(box_, o.payChargId))
      throw TKvError(QStringLiteral("Не указано платежное поручение по которому нужно формировать реестр!\r\n"));
    if (TPackRegistry(box_).HasPayOrderPack(o.payChargId))
      return io.Ask(QStringLiteral("Внимание! По данному платежному поручению уже сформирована пачка!\r\n"
                                   "Рекомендуется расформировать пачку по указанному поручению и сформировать заново.\r\n"
                                   "Хотите продолжить формирование?"));
  }
  return true;
}

TFormingResult TPackForming::Run(const TFormingOptions& o) {
  // Test mode writes nothing, so it runs beside another copy's run.
  std::optional<TRunLock> lock;
  if (!o.testMode) lock.emplace(box_.OrgFolder());
  TFormingResult result;
  TUserIo& io = box_.Io();
  TModeGuard guard(box_, o.mode, o.year);
  std::unique_ptr<TPFDoc> doc = DocFactory::ForMode(box_, o.mode, o.xml);
  if (!doc) throw TKvError(QStringLiteral("Пачки этого вида документов не формируются"));
  const bool reforming = reforming_;
  reforming_ = false;
  if (!reformPersons_.empty()) doc->SetReformOrder(std::move(reformPersons_));
  reformPersons_.clear();
  if (!reforming && !ConfirmStart(o, *doc)) {
    result.declined = true;
    return result;
  }

  // A folder of this run alone: two copies of the program never share it.
  QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/kvaris-pack-XXXXXX"));
  if (!tmp.isValid()) throw TKvError(QStringLiteral("Не возможно создать путь: ") + tmp.path());

  // The document takes its share of the options as they are; a pack
  // number left open is the registry's next one.
  TDocOptions docOptions = o;
  if (docOptions.startNumber <= 0) docOptions.startNumber = TPackRegistry(box_).NextPackNumber(o.year);
  doc->SetOptions(docOptions);
  if (TFormatXML* xml = doc->FormatXML()) {
    xml->SetOutputFolder(tmp.path());
    xml->SetYearRule(o.formingYearInXmlName);
  }

  TDbTable& exp = box_.Get(QStringLiteral("Dbf_ExpPack"));
  TLiveCompleteness live(box_, &io);
  // Incomplete: the stored mark says so; a year past the stored marks is
  // asked of the check rules, so that a late year alone leaves nobody out.
  // The person list's "НД" is asked the same way.
  auto incomplete = [&] {
    if (const std::optional<bool> kept = live.KeptMark(o.mode, o.year)) return !*kept;
    // The rules read every child table, on the row the windows would show;
    // a table the kind walked for this person is put back on its first row.
    const TBusyGuard following(box_, false);
    box_.RescopeChildren();
    return !live.Complete(o.mode, o.year);
  };
  // ExpPack.dbf on the person, year and kind group tells what is unloaded:
  // a row of the run's payment order (none but a register has one). A
  // person in the register of another order is not unloaded for this one.
  auto unloaded = [&] {
    box_.ScopeChildren({&exp});
    if (o.payChargId == 0) return exp.VisibleCount() > 0;
    const Dbf::TPosition at = exp.SavePosition();
    bool found = false;
    for (exp.First(); !found && !exp.Eof() && exp.RecNo() != 0; exp.Next())
      found = exp.GetInt("PayChargID") == o.payChargId;
    exp.RestorePosition(at);
    return found;
  };
  auto leaveOut = [&] {
    if (!o.includeUnloaded && unloaded()) return true;
    return !o.includeNonFull && incomplete();
  };
  io.Status(QStringLiteral("Обработка данных"));
  {
    // Only the persons of the saved filter when it is in force.
    const TPersonWalkOrder walk(box_);
    doc->BuildExportOrder(leaveOut);
  }
  // The remarks of the kind (persons left out, data cut) lead the protocol.
  auto withRemarks = [&doc](TFormingResult& r) {
    r.remarks = doc->Remarks() + r.remarks;
    r.protocol = r.remarks + r.protocol;
  };
  if (doc->Order().IsEmpty()) {
    io.Info(QStringLiteral("В выбранном отчетном периоде нет новых данных для выгрузки"));
    io.Status(QStringLiteral("Просмотр записей"));
    result.nothingToDo = true;
    withRemarks(result);
    return result;
  }

  TFormingOptions runOptions = o;
  if (runOptions.printForms) runOptions.countForms = true;
  TRun run(box_, runOptions, *doc, tmp.path());
  run.result_ = &result;
  io.Status(QStringLiteral("Формирование пачки документов"));
  io.Progress(0);
  const int count = doc->Order().Count();
  try {
    doc->Order().First();
    bool begun = false;
    for (int pos = 1; doc->GoToCurrent(); doc->Order().Next(), ++pos) {
      if (io.CancelRequested() && io.Ask(QStringLiteral("Прервать обработку данных ?"))) {
        run.DropOpenPack();
        result.cancelled = true;
        break;
      }
      if (!begun) {
        run.BeginPack();
        begun = true;
      }
      run.Person();
      io.Progress(int(std::lround(pos * 100.0 / count)));
    }
    if (!result.cancelled && begun) {
      if (doc->FormsDiverge() && !io.Ask(QStringLiteral("Несоответствие печатной и электронной форм.\r\nПродолжить?"))) {
        run.DropOpenPack();
        result.cancelled = true;
      } else {
        run.EndPack(result);
      }
    }
    run.CompletePending();
  } catch (...) {
    run.DropOpenPack();
    io.Status(QStringLiteral("Просмотр записей"));
    io.Progress(0);
    throw;
  }
  io.Status(QStringLiteral("Просмотр записей"));
  io.Progress(0);
  withRemarks(result);
  return result;
}
