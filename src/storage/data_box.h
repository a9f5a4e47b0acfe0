#pragma once
// TDataBox: the data module. It owns every table object, the key counter,
// the settings record and the highlight marks; it opens and closes the
// tables of the current organisation, keeps the child tables on the
// current person and reporting year, fills keys and parent links into new
// rows and gives small classifier look-ups. It asks the user only through
// TUserIo.
#include <QDate>
#include <QString>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "platform/error.h"
#include "storage/cfg_rec.h"
#include "storage/db_presence.h"
#include "storage/db_set.h"
#include "storage/db_table.h"
#include "storage/sel_rec.h"
#include "storage/table_events.h"
#include "stage/mem_stage.h"

class TDataBox;
class TUserIo;

// The start-up was cancelled by the user (no first organisation): the
// program ends without an error box.
class TDataBoxCancelled : public TKvError {
public:
  using TKvError::TKvError;
};

struct TDataBoxOptions {
  QString programFolder;   // where the program and its shipped files are
  QString programVersion;  // "2.5.8.410"
  QString iniPath;         // empty: KVARIS.INI in its usual place
  // A self-contained database: the base folder is this one, and unless the
  // settings file names them, the codes folder is its "Codes" and the
  // organisation folder its "Org1"; the settings file (unless iniPath is
  // given) is its KVARIS.INI.
  QString baseFolder;
  // Called when the database holds no organisation, with Dbf_Organiz on a
  // new row: fill it in and return true to keep it, false to cancel.
  std::function<bool(TDataBox&, TDbTable& organiz)> firstOrganisation;
};

// What opening the database did, for the command-line report.
struct TOpenLog {
  QStringList tablesCreated;    // full paths
  QStringList indexesBuilt;     // full paths of the .nsx files built
  QStringList tablesConverted;  // full paths
  QStringList yearFoldersMoved; // full paths of the year folders taken in, as they were
  QStringList tablesRepaired;   // damaged tables whose header was set to the whole records
  QStringList packsRemoved;     // pack rows a killed run left unfinished, removed with their documents
  QStringList leftoversRemoved; // what killed runs left behind, finished or removed
  QStringList folderCreated;
  int indexFilesDropped = 0;
  // Index files were due to be dropped (or tables converted) but another
  // copy of the program has the database open: they were left alone.
  bool otherCopyRunning = false;
  bool countersRefreshed = false;
  QString versionBefore;        // of DBSet.dbf before the opening
  void Clear() { *this = TOpenLog(); }
};

// The employer of a loaded pack.
struct TEmployerRec {
  QString regNum, inn, kpp, fullName, shortName, codeIP, codeJP, orgForm;
};

class TDataBox : public TTableEvents {
public:
  explicit TDataBox(TUserIo& io);
  ~TDataBox();  // ends like the program does (Finish) when not done yet
  TDataBox(const TDataBox&) = delete;
  TDataBox& operator=(const TDataBox&) = delete;

  // ------------------------------------------------------------ life

  // The start-up: reads the settings, drops the index files after a
  // program change or an unclean end, opens everything and chooses the
  // organisation. Throws TKvError ("Ошибка открытия файлов базы данных.
  // Путь …") or TDataBoxCancelled.
  void Create(const TDataBoxOptions& options);
  // The clean end: writes the settings (TerminatedOk) and closes all.
  void Finish();
  // Creates the folders and every missing table with its index, as an
  // empty database, then closes them and writes the settings. The key
  // counter is left for the first opening. Throws TKvError.
  void InitDatabase(const TDataBoxOptions& options);
  // The settings as the data module would use them, read without writing
  // anything back.
  static TCfgRec ReadSettings(const TDataBoxOptions& options);
  bool IsCreated() const { return created_; }
  // Finish, then Create on the same options (the first organisation is
  // asked for when none is left). Throws what Create throws.
  void Restart();

  // Throws TKvError after showing the particular message.
  void OpenDatabase(bool all);
  void CloseDatabase(bool all);
  // After the organisation or the settings changed. Throws TKvError
  // ("Ошибка открытия файлов базы данных. Путь …") when the reopening
  // fails; the program then ends.
  void ReopenDatabase();

  // Makes the current Dbf_Organiz row the current organisation, reopening
  // when its folder differs. False (with a message) when its WDIR is not a
  // folder below the base folder.
  bool SelectOrganisation();

  // ------------------------------------------------------------ tables

  // By object name ("Dbf_PersInfo", "DBF_OrgDue" …), case-insensitive;
  // nullptr when unknown or not open.
  TDbTable* Table(const QString& objectName);
  TDbTable* Table(const char* objectName);   // the same, for literals (no QString made)
  TDbTable& Get(const QString& objectName);  // throws TKvError when unknown
  const std::vector<std::unique_ptr<TDbTable>>& Tables() const { return tables_; }
  // A read-only cursor of the caller's own on a table of the current
  // folders, for walks that must not move the table object (the person
  // list); nullptr when the table is missing or unknown.
  std::unique_ptr<Dbf::TDbfTable> OpenSecondView(const QString& objectName);

  // ------------------------------------------------------------ state

  TCfgRec& Cfg() { return cfg_; }
  const TCfgRec& Cfg() const { return cfg_; }
  TDBSet& DBSet() { return dbSet_; }
  TSelRec& Marks() { return marks_; }
  // The work periods of the open person (MemStage); loaded and written back
  // by the person card through dues/stage_store.h.
  TMemStage& MemStage() { return memStage_; }
  TUserIo& Io() { return io_; }
  const TOpenLog& OpenLog() const { return log_; }

  const QString& BaseFolder() const { return cfg_.BasePath; }
  const QString& CodesFolder() const { return cfg_.CodesPath; }
  const QString& OrgFolder() const { return cfg_.OrgFolder; }
  const QString& OrgName() const { return cfg_.OrgName; }

  int ReportYear() const { return cfg_.ReportYear; }
  // Sets the year and restricts the child tables to it.
  void SetReportYear(int year);
  int WorkMode() const { return cfg_.WorkMode; }
  void SetWorkMode(int mode);

  // UNIQNUM of the current Dbf_PersInfo row; 0 when there is none.
  qint64 CurrentPerson() const;

  // Set while the person list is rebuilt; the handlers that follow rows
  // do nothing then.
  void SetBusy(bool on) { busy_ = on; }
  bool Busy() const { return busy_; }
  // The main window's bulk-operation state: no re-ranging, no cascades;
  // the key counter stays open meanwhile.
  void SetBulk(bool on) {
    bulk_ = on;
    dbSet_.KeepOpen(on);
  }
  bool Bulk() const { return bulk_; }
  // Around bulk work the windows stop redrawing their grids.
  void DisableControls() { ++controlsOff_; }
  void EnableControls() { if (controlsOff_ > 0) --controlsOff_; }
  bool ControlsDisabled() const { return controlsOff_ > 0; }

  // The person table's saved filter (Filter.nsx) is in force.
  bool FilterOn() const { return filterOn_; }
  // Filter.nsx of the organisation folder (the existing spelling if any).
  QString FilterIndexPath() const;
  // Orders the person table by tag "Filter" of Filter.nsx and switches
  // the filter on. Throws TKvError when the file cannot be used; the
  // table then stays in "FIO" order, unfiltered.
  void InstallPersonFilter();
  // Back to "FIO" order without a filter; Filter.nsx goes, and with
  // dropConditions Filter.dat too.
  void RemovePersonFilter(bool dropConditions);
  // The payment order whose rows Dbf_AddPays shows while filtered.
  void SetPayChargeKey(const QString& key) { payChargeKey_ = key; }

  // ------------------------------------------------------------ operations

  // Restricts the child tables to the current person and reporting year.
  void ScopeChildren();
  // Restricts only these of the child tables, and leaves them unpositioned
  // for the caller to walk from First: a walk over persons that reads a
  // few of them need not move the rest.
  void ScopeChildren(std::initializer_list<const TDbTable*> only);
  // ScopeChildren that also puts a table already on the person back on
  // its first row: after a walk that read the child tables itself.
  void RescopeChildren();
  // Deletes the current person with the rows shown for that person.
  void DeletePersonCascade();
  // Deletes the index files of the base folder, of the codes folder and of
  // every organisation folder that lies inside the base folder; they are
  // rebuilt at the next opening. Nothing outside the base folder is
  // touched.
  void DropIndexFiles();
  // No other copy of the program has this database open. While true this
  // copy holds the base folder's lock alone, until the opening ends.
  bool AloneOnDatabase() { return presence_.Alone(); }
  // Back to sharing the database after AloneOnDatabase().
  void ShareDatabase() { presence_.Settle(); }
  // Closes the module's own look-up cursors; they open again when next
  // asked. Maintenance needs every handle on a table gone.
  void CloseLookups();
  QString NewOrgFolderName();
  bool FindOrAddOrganisation(const TEmployerRec& employer);

  // ------------------------------------------------------------ look-ups

  int CountryCode(const QString& name);  // -1 when not found
  QString CountryName(int code);
  QString CategoryName(const QString& stCode);
  int DocumentNumber(const QString& stCode);  // -1 when not found
  // NAIM_REG of a region number in CLReg.dbf; empty when not found.
  QString RegionName(int region);
  // ST_CODE of an identity-document kind by its number; empty when unknown.
  QString DocumentCode(int number);
  // "Ленина ул" -> ("Ленина", "ул") when "ул" is a known abbreviation.
  std::pair<QString, QString> SplitAddressPart(const QString& text);

  // ------------------------------------------------------------ display texts

  // FIO of the person list for the current Dbf_PersInfo row (or any row of
  // a table with FAM, NAME1, NAME2).
  static QString FioText(const Dbf::TDbfTable& person);
  // Flags of the person list for the current person: "НД", "ВД" or "".
  QString FlagsText();
  // Computed columns of the pack list for the current row of t.
  QString PackColumnText(const QString& column, const Dbf::TDbfTable& t);

  // Is the completeness bit of mode and year set in a FULLINFSET text?
  static bool CompletenessBit(const QString& fullInfSet, int mode, int year);

  // How two version texts compare: <0 when a is older than b, 0 equal
  // (case aside), >0 newer. Dotted numbers compare number by number.
  static int CompareVersions(const QString& a, const QString& b);

  // For the table objects: a new row, a row about to be deleted, a move.
  void NewRow(TDbTable& t) override;
  void BeforeDelete(TDbTable& t) override;
  void RowChanged(TDbTable& t) override;
  bool RowFilter(const TDbTable& t, const Dbf::TDbfTable& row) const override;

private:
  QString FolderOf(const TTableDef& def) const;
  void OpenTable(TDbTable& t, const QString& folder);
  // Asks before a table whose file is shorter than its header says is set
  // to its whole records; aborts the opening when the user declines.
  void RepairShortTable(const TTableDef& def, const QString& folder);
  void OrderPersons();
  void ReplaceQuotes();
  void ChooseOrganisation();
  void StartOrgFolder();
  bool OrgFolderInsideBase(const QString& folder) const;
  void FirstOrganisation();
  static TCfgLocation LocationFor(const TDataBoxOptions& options);
  static void ApplyBaseOverride(TCfgRec& cfg, const QString& base, const QString& iniPath);
  void LoadSettings(const TDataBoxOptions& options);
  // Whether a child table restricted to a person goes to its first row:
  // when the range changed, always, or never (the caller walks it).
  enum class TScopeMove { IfChanged, Always, Never };
  void ScopeTo(TDbTable* t, const QString& tag, const QVariant& range, TScopeMove move = TScopeMove::IfChanged);
  void ScopeFollowers(const std::function<bool(const TDbTable*)>& wanted, TScopeMove move);
  void DeleteChildren(const QString& childObject, qint64 parentKey);
  Dbf::TDbfTable* Lookup(const QString& objectName, const QString& tag);
  [[noreturn]] void Abort(const QString& text);

  TUserIo& io_;
  TCfgRec cfg_;
  TDBSet dbSet_;
  TSelRec marks_;
  TMemStage memStage_;
  TDbPresence presence_;
  TOpenLog log_;
  TDataBoxOptions options_;
  std::vector<std::unique_ptr<TDbTable>> tables_;
  std::map<QString, std::unique_ptr<Dbf::TDbfTable>> lookups_;
  bool created_ = false;
  bool busy_ = false;
  bool bulk_ = false;
  int controlsOff_ = 0;
  bool filterOn_ = false;
  QString payChargeKey_;
  // The table objects that follow the current person, found once: the
  // objects live as long as the module, and ScopeChildren runs for every
  // person walked.
  struct TFollowers {
    TDbTable* pers = nullptr;
    TDbTable* expPack = nullptr;
    std::vector<TDbTable*> personYear;
    TDbTable* convOrg = nullptr;
  } followers_;
};
