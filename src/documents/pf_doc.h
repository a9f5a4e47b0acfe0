#pragma once
// TPFDoc: the base of every exchange document kind. One object serves one
// forming run: it holds the run's parameters and counters, owns the writer
// the records go to (text pack file or XML), builds the export order of the
// persons, and answers the forming loop through the operations below.
//
// How a forming loop drives a kind, per pack:
//   ResetTypes; open the writer; BeginPackRecords;
// per person of the export order (GoToCurrent positions the data module):
//   BeforeForm; prepare the printed form -> SetSheetsOfDocument; AfterForm;
//   PackFull? (end the pack, begin the next one, RememberGroupKey);
//   CountDocument; PutDocument; the writer writes the document;
//   AddListEntry; RecordDocument;
// at the end of a pack:
//   EndPackRecords; close the writer; AfterPack; NextPack.
#include <QString>
#include <QStringList>
#include <QHash>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "exchange/text/pack_file.h"
#include "exchange/text/record_writer.h"
#include "documents/doc_options.h"
#include "documents/export_order.h"
#include "exchange/text/record.h"

class TDataBox;
class TDbTable;
class TFormatXML;

// One row of a data set of a printed form, names in lower case.
using TFormRow = QHash<QString, QString>;

// One line of the list of insured persons of a pack.
struct TListEntry {
  QString fam, name1, name2;  // 40 characters at most
  QString pfNum;              // "123-456-789 01"
  int packNum = 0;
  int numInPack = 0;
  int firstSheet = 0;
  int sheetCount = 0;
};

class TPFDoc {
public:
  static constexpr int kDefaultLimit = TDocOptions::kDefaultLimit;
  static constexpr int kListNameWidth = 40;

  using enum TDocOptions::TSortOrder;
  using enum TDocOptions::TListPos;

  // Create (owner): xml chooses the writer for the whole run.
  TPFDoc(TDataBox& box, bool xml);
  virtual ~TPFDoc();
  TPFDoc(const TPFDoc&) = delete;
  TPFDoc& operator=(const TPFDoc&) = delete;

  TDataBox& Box() { return box_; }
  bool IsXml() const { return xml_; }
  // The writer the records go to: the text pack file or the XML writer.
  TRecordWriter& Writer();
  // The text pack file; null for XML output.
  TPackFile* PackFile() { return pack_.get(); }
  // The XML writer; null for text output.
  TFormatXML* FormatXML() { return xmlWriter_.get(); }

  // ------------------------------------------------------------ run parameters
  // A template that cannot be read: "Не найден шаблон формы:\n" + file, and
  // the template stays unset (false).
  bool SetFormTemplate(int index, const QString& file);
  bool SetInventoryTemplate(const QString& file);
  bool SetListTemplate(const QString& file);
  QString FormTemplate(int index) const;
  QString InventoryTemplate() const { return inventoryTemplate_; }
  QString ListTemplate() const { return listTemplate_; }
  int FormIndex() const { return formIndex_; }

  void SetSourceTable(TDbTable* table);
  TDbTable& SourceTable();
  // The run's options, handed over whole. A limit of 0 or less is 200, a
  // start number of 0 or less is 1 and a null date is today; a sort order
  // or list position out of range leaves the one before.
  void SetOptions(const TDocOptions& options);
  const TDocOptions& Options() const { return options_; }
  // Some of the options changed, the others kept:
  //   doc.ChangeOptions([](TDocOptions& o) { o.quarter = 3; });
  template <class TChange>
  void ChangeOptions(TChange&& change) {
    TDocOptions options = options_;
    change(options);
    SetOptions(options);
  }
  // Kind code, the writer's document type and the document type text.
  void SetKind(int code);
  int Kind() const { return kind_; }
  QString DocTypeText() const { return docTypeText_; }
  // The width of the sort key of the sort order (its fields in the source
  // table).
  int SortKeyWidth() const { return sortKeyWidth_; }
  // Re-forming: the persons (UNIQNUM) in the order of the pack being
  // re-formed, walked instead of the person list.
  void SetReformOrder(std::vector<qint64> persons);
  bool Reforming() const { return reform_; }

  // ------------------------------------------------------------ counters
  int PacksDone() const { return packsDone_; }
  int CurrentPackNumber() const { return options_.startNumber + packsDone_; }
  int DocsInPack() const { return docsInPack_; }
  int SheetsInPack() const { return sheetsInPack_; }
  int SheetsOfDocument() const { return sheetsOfDoc_; }
  void SetSheetsOfDocument(int n) { sheetsOfDoc_ = n; }
  int PersonPosition() const { return personPos_; }
  void SetPersonPosition(int n) { personPos_ = n; }
  int SheetShift() const { return sheetShift_; }
  void SetSheetShift(int n) { sheetShift_ = n; }
  // A document is written: documents + 1, sheets + sheets of the document.
  void CountDocument();
  // A pack was completed: packs done + 1; the pack's counters start over.
  void NextPack();
  // Counters of the current pack back to 0 (a new pack begins).
  void ResetPackCounters();
  QString PackGroupKey() const { return packGroupKey_; }

  // Group codes of the current pack.
  QString Category() const { return category_; }
  QString AddTariff() const { return addTariff_; }
  QString InfoType() const { return infoType_; }
  QString CorrType() const { return corrType_; }
  QString TerrCond() const { return terrCond_; }

  // ------------------------------------------------------------ export order
  // The export order of all persons of the source table (in its current
  // order), leaving out those the loop rejects (`leaveOut`, may be empty:
  // already unloaded, incomplete) and those `Include` rejects.
  virtual void BuildExportOrder(const std::function<bool()>& leaveOut = {});
  // An order holding only the current person (same key layout).
  virtual void BuildSingleOrder();
  TExportOrder& Order() { return order_; }
  // Puts the source table (and the data module's child tables) on the
  // person at the order's position; false at the end. The child tables are
  // left where they are when the kind serves that person from what it kept
  // while the order was built (see KeepPerson).
  bool GoToCurrent();

  // ------------------------------------------------------------ operations
  // Called for each person taken into the export order, the child tables
  // on that person: a kind that puts aside what it read returns where
  // (handed back as the entry's `kept`), else -1.
  virtual qint64 KeepPerson() { return -1; }
  // Whether the kind puts the child tables it reads on each person of the
  // export order itself. The walk then leaves the others where they are,
  // and its `leaveOut` puts on the person what it reads.
  virtual bool ScopesOwnChildren() const { return false; }
  virtual void AddProtocolLines(QStringList& lines);
  virtual void RememberGroupKey();
  virtual QString NextGroupKey();
  virtual bool PackFull();
  virtual int GroupKeyWidth();
  virtual QString GroupKey();
  // The current key of the export order without its sort key.
  QString IndexGroupKey() const;
  virtual bool Include();
  // Values of the printed form, of the inventory, of the list; names are
  // compared without regard to case. False for an unknown name.
  virtual bool FormValue(const QString& name, QVariant& value);
  virtual bool InventoryValue(const QString& name, QVariant& value);
  // Whether the kind's packs print the inventory (and the list) at their
  // end; the statement of payments and the DSV-3 register do not.
  virtual bool HasInventory() const { return true; }
  bool ListValue(const QString& name, QVariant& value) const;
  // The rows of a data set of the printed form ("Stage", "Persons"), of
  // the list ("List"); empty for an unknown name.
  virtual std::vector<TFormRow> FormRows(const QString& dataSet);
  std::vector<TFormRow> ListRows() const;
  // The template file of printed form 1 or 2 ("ADV1.frf" ...).
  virtual QString FormFileName(int index) const;
  virtual void BeginPackRecords();
  virtual void PutDocument();
  // The pack registry's row for the document just written (ExpPack.dbf).
  virtual void RecordDocument();
  virtual void ResetTypes();
  virtual void EndPackRecords();
  virtual void BeforeForm();
  virtual void AfterForm();
  virtual void AfterPack();
  // Whether the printed form prepared for an earlier person also covers
  // the current one (its sheets are then 0 and no form is prepared).
  virtual bool FormContinues() const { return false; }
  // The form prepared last does not stay in this pack (it did not fit):
  // whatever preparing it counted is taken back.
  virtual void DropForm() {}
  // Whether the pack's printed form and its electronic records no longer
  // agree once the pack's documents are written (the engine then asks
  // whether to complete the pack).
  virtual bool FormsDiverge() const { return false; }
  // A warning the completed pack gives (shown, and in the protocol); empty
  // when none.
  virtual QString EndPackWarning() const { return {}; }

  // ------------------------------------------------------------ list of insured persons
  virtual void AddListEntry();
  void ClearListEntries();
  const std::vector<TListEntry>& ListEntries() const { return list_; }
  // The list data set: first -> entry 0; next/prior while one follows/precedes.
  void ListFirst() { listIndex_ = 0; }
  bool ListNext();
  bool ListPrior();
  int ListIndex() const { return listIndex_; }

  // ------------------------------------------------------------ header records
  const TRecord& Zglv() const { return zglv_; }
  const TRecord& Rbtd() const { return rbtd_; }
  const TRecord& Pachk() const { return pachk_; }
  TRecord& PachkBuffer() { return pachk_; }

  QStringList& Protocol() { return protocol_; }
  // Lines about single persons the run must tell of: left out, or a value
  // cut to fit the file.
  const QStringList& Remarks() const { return remarks_; }
  void Remark(const QString& line) { remarks_ << line; }
  // The current person of the source table as a remark names it:
  // surname, first name, patronymic and the insurance number when there
  // is one.
  QString PersonName();
  QStringList& WrittenFiles() { return writtenFiles_; }
  // Whether a record could not be put (the writer tells why).
  bool WriteFailed() const { return writeFailed_; }

  // Whether the kind's documents carry the person's insurance number: a
  // person without one is left out of its packs (with a remark). All but
  // the questionnaire, which asks for the number, and the statement.
  bool NeedsInsNum() const;
  static bool HasInsNum(const TDbTable& person);

protected:
  // Hands a record to the writer and notes a failure; an address cut to
  // the width of its field is remarked on, naming the person.
  void NoteCutAddresses(int type, const TRecord& record);
  // Hands a record to the writer and notes a failure.
  bool Put(int type, const TRecord& record);
  // Sets the group codes of the pack.
  void SetGroupCodes(const QString& category, const QString& addTariff, const QString& infoType,
                     const QString& corrType, const QString& terrCond);
  // The row of the current organisation in Organiz.dbf; null when none.
  TDbTable* OrganisationRow();
  // The organisation's values of the forms (REGNUM, INN, KPP, SHORTNAME,
  // POSTHEAD, NAMEHEAD).
  bool OrganisationValue(const QString& name, QVariant& value);
  // The date of forming packed (YYYYMMDD).
  qint32 DateMadePacked() const;
  // The sort key of the current person of the source table.
  QByteArray SortKey();

private:
  void FillHeader();
  void ComputeSortKeyWidth();

  TDataBox& box_;
  bool xml_ = false;
  std::unique_ptr<TPackFile> pack_;
  std::unique_ptr<TFormatXML> xmlWriter_;
  TDbTable* source_ = nullptr;

  int kind_ = 0;
  QString docTypeText_;
  TDocOptions options_;
  QString category_, addTariff_, infoType_, corrType_, terrCond_;

  int packsDone_ = 0;
  int docsInPack_ = 0;
  int sheetsInPack_ = 0, sheetsOfDoc_ = 0;
  int personPos_ = 0, sheetShift_ = 0;

  int sortKeyWidth_ = 0;
  QString packGroupKey_;
  TExportOrder order_;
  bool reform_ = false;
  std::vector<qint64> reformPersons_;


  TRecord zglv_, rbtd_, pachk_;
  QString formTemplates_[2];
  QString inventoryTemplate_, listTemplate_;
  int formIndex_ = 1;

  std::vector<TListEntry> list_;
  int listIndex_ = 0;
  QStringList protocol_, writtenFiles_, remarks_;
  bool writeFailed_ = false;

protected:
  void SetFormIndex(int i) { formIndex_ = i; }
};
