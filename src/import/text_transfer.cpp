/*
 * Imports and exports persons, their work periods and their contributions through a
 * template-driven text file. On import, Load takes the folder's run lock and calls LoadLines,
 * which reads each line and calls StoreLine once per pass with TFile::pass set. StoreValue
 * converts, checks and collects only the fields of that pass's table into values[pass]. The line's
 * person, period and contribution rows are then written through one TTableWrites and committed or
 * rolled back together. On export, UnLoad points rows[] at the person table and at scoped second
 * views, and WriteDataLine pulls each field through FetchValue.
 */
#include "import/text_transfer.h"

#include <QFileInfo>
#include <optional>

#include "checks/completeness.h"
#include "checks/data_box_check_data.h"
#include "codes/display_forms.h"
#include "dues/money.h"
#include "import/field_captions.h"
#include "import/person_finder.h"
#include "person/table_writes.h"
#include "platform/dbf/dbf_table.h"
#include "platform/error.h"
#include "platform/text.h"
#include "platform/user_io.h"
#include "stage/date_str.h"
#include "storage/data_box.h"
#include "storage/db_table.h"
#include "storage/run_lock.h"
#include "storage/schema.h"
#include "storage/view_guards.h"

namespace {

// These are the three tables an import writes and an export reads; TableOfPrefix maps a field-name
// prefix (PERSINFO, STAGE, PERSDUE) to one of them.
const QString kPers = QStringLiteral("Dbf_PersInfo");
const QString kStage = QStringLiteral("Dbf_Stage");
const QString kDue = QStringLiteral("Dbf_PersDue");

// These index TFile::values and TFile::rows. StoreValue ignores every field under kNoPass, so
// values[0] and rows[0] are never filled.
enum TPass { kNoPass = 0, kPersonPass = 1, kStagePass = 2, kDuePass = 3 };

// "Stage.PER_END" -> ("STAGE", "PER_END"); "FAM" -> ("PERSINFO", "FAM").
std::pair<QString, QString> SplitName(const QString& name) {
  // Only the first dot splits the name, so the field keeps any later dots. The prefix is
  // upper-cased, but the field keeps its own case.
  const int dot = int(name.indexOf(QLatin1Char('.')));
  if (dot < 0) return {QStringLiteral("PERSINFO"), name.trimmed()};
  return {Text::Upper(name.left(dot).trimmed()), name.mid(dot + 1).trimmed()};
}

// Any other prefix gives an empty string, so such a field belongs to none of the three tables.
QString TableOfPrefix(const QString& prefix) {
  if (prefix == QLatin1String("PERSINFO")) return kPers;
  if (prefix == QLatin1String("STAGE")) return kStage;
  if (prefix == QLatin1String("PERSDUE")) return kDue;
  return QString();
}

// Keys and links are the program's own: a file that set them would give
// rows another owner or year. The year of a period and of its
// contributions follows from the period's end.
bool Importable(const QString& table, const QString& field) {
  // INFOYEAR is refused only for periods and contributions, because LoadLines sets their year
  // itself. A person's INFOYEAR and every other field follow FieldCaptions::Offered.
  if (table != kPers && field.compare(QLatin1String("INFOYEAR"), Qt::CaseInsensitive) == 0) return false;
  return FieldCaptions::Offered(table, field);
}

// The run was abandoned at once (no key); no closing message follows.
class TAbandoned : public TKvError {
public:
  using TKvError::TKvError;
};

// The user-visible name of a line's person, for the notes.
QString Who(const QString& f, const QString& n1, const QString& n2, const QString& pf) {
  // simplified() collapses the blanks left by empty parts. ("A", "", "B") gives "A B", and with pf
  // "123" it gives "A B, 123".
  QString s = QStringList{f, n1, n2}.join(QLatin1Char(' ')).simplified();
  if (!pf.isEmpty()) s += (s.isEmpty() ? QString() : QStringLiteral(", ")) + pf;
  return s;
}

QString Note(int line, const QString& text) { return QStringLiteral("Строка %1: %2").arg(line).arg(text); }

}  // namespace

// The template file as the importer and exporter use it: values go to and
// come from the data module's tables.
class TTextTransfer::TFile : public TTemplateTextFile {
public:
  TFile() {
    SetTrimOnRead(true);
    SetTrimOnWrite(true);
  }

  // Import: the values of the line for the pass, collected before any write.
  TPass pass = kNoPass;
  // Indexed by TPass. LoadLines clears each slot before its pass, and StoreValue appends (schema
  // field name, value) pairs for the current pass only.
  Person::TFieldValues values[4];
  // LoadLines clears this before each line and prefers it over the file's generic error text in
  // the stopping note.
  QString refusal;  // why the line could not be stored

  // Export: the current rows (nullptr: none).
  const Dbf::TDbfTable* rows[4] = {nullptr, nullptr, nullptr, nullptr};

protected:
  bool StoreValue(const QString& name, int type, const TTemplateValue& value, int) override;
  bool FetchValue(const QString& name, int type, TTemplateValue& value, int) override;

private:
  // Refuse keeps the first error code the file got and records the text. Its false makes StoreLine
  // fail, which stops the import at this line.
  bool Refuse(int code, const QString& text) {
    if (!Error()) SetError(code);
    refusal = text;
    return false;
  }
};

// Fields of another pass's table, fields the schema lacks and non-importable fields return true,
// so the line goes on. Each other value becomes a QVariant suited to the database field's type. In
// the person pass, the key fields are then reduced to the forms TPersonFinder uses.
bool TTextTransfer::TFile::StoreValue(const QString& name, int type, const TTemplateValue& value, int) {
  const auto [prefix, field] = SplitName(name);
  static const char* const kPrefixes[] = {"", "PERSINFO", "STAGE", "PERSDUE"};
  // kPrefixes is indexed by pass, so a pass collects only the fields with its own prefix. Names
  // without a dot count as PERSINFO.
  if (pass == kNoPass || prefix != QLatin1String(kPrefixes[pass])) return true;
  const TTableDef* def = TSchema::FindByObject(TableOfPrefix(prefix));
  const int fi = def ? def->FieldIndex(field) : -1;
  if (fi < 0 || !Importable(def->objectName, field)) return true;
  const Dbf::TFieldDef& fd = def->fields[fi];
  const QString f = fd.name.toUpper();
  using T = Dbf::TFieldType;
  QVariant v;
  switch (type) {
    case kTtDate: {
      if (DateStr::IsEmptyDate(value.date)) {
        // An empty date never wipes a person's stored date.
        if (pass == kPersonPass) return true;
        // In the period and contribution passes, a null value is appended, so the stored date is
        // cleared.
        break;
      }
      const auto d = DateStr::PackedToDate(value.date);
      if (!d || d->isNull())
        return Refuse(kTeDate, QStringLiteral("%1: нет такой даты %2").arg(f, DateStr::PackedToText(value.date)));
      // A Date field gets the QDate; any other field type gets the date as text.
      if (fd.type == T::Date) v = *d;
      else v = DateStr::PackedToText(value.date);
      break;
    }
    case kTtLong:
    case kTtWord:
    case kTtByte:
      // A logical field takes the number as a character code: 84 becomes "T", and zero or less
      // gives an empty string. Other fields get decimal text only when the column had text, so an
      // empty column is not stored as 0.
      if (fd.type == T::Logical) v = value.number > 0 ? QString(QChar(char16_t(value.number))) : QString();
      else if (!value.text.trimmed().isEmpty()) v = QString::number(value.number);
      break;
    case kTtReal:
      // An empty field stays empty: 0.00 would be a value nobody gave.
      if (!value.text.trimmed().isEmpty()) v = Money::Text(value.kopecks);
      break;
    // Text (and unknown type codes): the text is checked against the database field's type.
    default: {
      QString t = value.text;
      if (fd.type == T::Date) {
        if (t.trimmed().isEmpty()) {
          if (pass == kPersonPass) return true;
          break;
        }
        DateStr::TPackedDate p = 0;
        // Both text that does not parse and a packed value with no calendar date refuse the line.
        const auto d = DateStr::TextToPacked(t.trimmed(), p) ? DateStr::PackedToDate(p) : std::nullopt;
        if (!d || d->isNull()) return Refuse(kTeDate, QStringLiteral("%1: ошибка в дате «%2»").arg(f, t));
        v = *d;
      } else if (fd.type == T::Num || fd.type == T::Float) {
        qint64 k = 0;
        // Money::Parse only checks the number; the trimmed text itself is stored, and empty text
        // becomes a null value.
        if (!t.trimmed().isEmpty() && !Money::Parse(t.trimmed(), k))
          return Refuse(kTeNumber, QStringLiteral("%1: ошибка в числовом поле «%2»").arg(f, t));
        v = t.trimmed().isEmpty() ? QVariant() : QVariant(t.trimmed());
      } else {
        v = t;
      }
      break;
    }
  }
  // An insurance number without any digit refuses the line. The name fields are stored as
  // TPersonFinder name keys.
  if (pass == kPersonPass) {
    if (f == QLatin1String("PFNUM")) {
      const QString digits = TPersonFinder::PfDigits(v.toString());
      if (digits.isEmpty())
        return Refuse(kTeInsNum, QStringLiteral("страховой номер без цифр «%1»").arg(value.text));
      v = digits;
    } else if (f == QLatin1String("FAM") || f == QLatin1String("NAME1") || f == QLatin1String("NAME2")) {
      v = TPersonFinder::NameKey(v.toString());
    }
  }
  // The field goes in under the schema's spelling of its name; later lookups such as PER_BEGIN
  // compare it case-insensitively.
  values[pass].emplace_back(fd.name, v);
  return true;
}

// WriteDataLine calls this for each template field, and false leaves the field empty. The value is
// put into every member the database type allows, so the template's type code picks the one it
// writes.
bool TTextTransfer::TFile::FetchValue(const QString& name, int type, TTemplateValue& value, int) {
  (void)type;
  const auto [prefix, field] = SplitName(name);
  // The table the name says, when it has the field; otherwise the first
  // of the three that has it.
  const Dbf::TDbfTable* row = nullptr;
  // own is the rows[] index of the prefix, or 0 when the prefix is unknown. If that row lacks the
  // field, rows 1 to 3 are searched in order, so an unprefixed period field is still written.
  const int own = prefix == QLatin1String("PERSINFO") ? 1 : prefix == QLatin1String("STAGE") ? 2
                 : prefix == QLatin1String("PERSDUE") ? 3 : 0;
  bool personRow = false;
  if (own && rows[own] && rows[own]->HasField(field)) {
    row = rows[own];
    personRow = own == 1;
  } else {
    for (int i = 1; i <= 3 && !row; ++i)
      if (rows[i] && rows[i]->HasField(field)) {
        row = rows[i];
        personRow = i == 1;
      }
  }
  // No row, no current record or an empty view all leave the field empty.
  if (!row || row->RecNo() == 0 || (row->Eof() && row->Bof())) return false;
  const int fi = row->FieldIndex(field);
  if (row->IsEmpty(fi)) return false;
  const Dbf::TFieldDef& fd = row->Field(fi);
  using T = Dbf::TFieldType;
  value = TTemplateValue();
  // The text is cut to 255 characters, which is kMaxWidth for a template field.
  value.text = row->GetString(fi).left(255);
  switch (fd.type) {
    case T::Date: {
      value.date = DateStr::DateToPacked(row->GetDate(fi));
      // Dates go out as text with the template's own date separator.
      value.text = DateStr::PackedToText(value.date, DateSeparator());
      break;
    }
    case T::Logical:
      // This is the reverse of StoreValue: "T" gives 84.
      value.number = value.text.isEmpty() ? 0 : value.text[0].unicode();
      break;
    case T::Num:
    case T::Float:
    case T::Integer:
    case T::Double:
    case T::Currency: {
      qint64 k = 0;
      // Kopecks come from the text when it parses as money, else from the integer times 100: an
      // unparsable field with integer 12 gives 1200.
      if (!Money::Parse(value.text, k)) k = qint64(row->GetInt(fi)) * 100;
      value.kopecks = k;
      value.number = row->GetInt(fi);
      break;
    }
    default: {
      qint64 n = 0;
      // The number is parsed from the text when it can be, else it is the first character's code;
      // kopecks are filled only when the text parses as money.
      if (TextField::ParseInt(value.text, n)) value.number = n;
      else value.number = value.text.isEmpty() ? 0 : value.text[0].unicode();
      Money::Parse(value.text, value.kopecks);
      break;
    }
  }
  // A person's insurance number goes out in display form. One that is not exactly 11 characters
  // after trimming is shown as eleven zeros.
  if (personRow && fd.name.compare(QLatin1String("PFNUM"), Qt::CaseInsensitive) == 0) {
    const QString d = value.text.trimmed();
    value.text = Codes::InsNumDisplay(d.size() == 11 ? d : QStringLiteral("00000000000"));
  }
  return true;
}

// ---------------------------------------------------------------------------

TTextTransfer::TTextTransfer(TDataBox& box) : box_(box), file_(std::make_unique<TFile>()) {}
TTextTransfer::~TTextTransfer() = default;

TTemplateTextFile& TTextTransfer::File() { return *file_; }

bool TTextTransfer::ReadTemplate(const QString& path) { return file_->ReadTemplate(path); }

// True when STAGE appears anywhere in any field name, case ignored, not only as its prefix.
bool TTextTransfer::WantsStages() const {
  for (const auto& p : file_->Positions())
    if (Text::Upper(p.name).contains(QLatin1String("STAGE"))) return true;
  return false;
}

bool TTextTransfer::WantsDues() const {
  for (const auto& p : file_->Positions())
    if (Text::Upper(p.name).contains(QLatin1String("PERSDUE"))) return true;
  return false;
}

// Load resets the report and the stop flag, then opens the data file for reading. It holds the run
// lock around LoadLines and turns the outcome into the report and at most one closing message.
bool TTextTransfer::Load(const QString& path, bool stages, bool dues) {
  report_ = TTransferReport();
  stop_ = false;
  TUserIo& io = box_.Io();
  if (!file_->Open(path, false)) {
    report_.message = QStringLiteral("Ошибка открытия файла: ") + path;
    io.Error(report_.message);
    return false;
  }
  QString busy;
  const auto lock = TRunLock::TryTake(box_.OrgFolder(), &busy);
  // When the lock is not taken, the file is closed again and the text TryTake put into busy is
  // shown.
  if (!lock) {
    file_->Close();
    report_.message = busy;
    io.Error(busy);
    return false;
  }
  bool abandoned = false;
  bool ok = false;
  try {
    ok = LoadLines(stages, dues);
  } catch (const TAbandoned& e) {
    abandoned = true;
    report_.message = e.Text();
  } catch (const TKvError& e) {
    report_.message = e.Text();
    io.Error(e.Text());
  }
  // The error code and line are taken before Close.
  const bool fileFailed = file_->Error();
  report_.errorCode = file_->ErrorCode();
  report_.errorLine = file_->ErrorLine();
  file_->Close();
  // An abandoned run has already shown its error and added its note, so no closing message
  // follows.
  if (abandoned) return false;
  if (!ok && report_.message.isEmpty() && !fileFailed) return false;
  // A file error, including one set by Refuse, takes precedence over any message and is shown with
  // its line number.
  if (fileFailed) {
    report_.message = QStringLiteral("Ошибка №%1 при загрузке данных").arg(report_.errorCode);
    QString shown = report_.message;
    if (report_.errorLine > 0) shown += QStringLiteral("\r(строка %1)").arg(report_.errorLine);
    io.Info(shown);
    return false;
  }
  // A run stopped with a message (stopAt has already shown it) ends without the completion
  // message.
  if (!ok) return false;
  report_.ok = true;
  report_.message = QStringLiteral("Загрузка завершена");
  io.Info(report_.message);
  return true;
}

// LoadLines finds the key columns and lists the key fields that will not load. It then imports
// line by line until the file ends, the user cancels or RequestStop is called. The first failing
// line stops the run, and the lines before it stay written.
bool TTextTransfer::LoadLines(bool stages, bool dues) {
  TUserIo& io = box_.Io();
  // The key entries (the last of each name counts).
  int famAt = -1, n1At = -1, n2At = -1, pfAt = -1;
  for (const auto& p : file_->Positions()) {
    const QString n = Text::Upper(p.name);
    // A key matches with or without the PERSINFO. prefix, while a Stage.FAM field does not count.
    auto is = [&n](const char* f) { return n == QLatin1String(f) || n == QStringLiteral("PERSINFO.") + QLatin1String(f); };
    if (is("FAM")) famAt = p.index;
    if (is("NAME1")) n1At = p.index;
    if (is("NAME2")) n2At = p.index;
    if (is("PFNUM")) pfAt = p.index;
  }
  // Names form the key only when all three are present. So FAM and NAME1 without NAME2 and without
  // PFNUM stop the run before any line is read.
  const bool names = famAt >= 0 && n1At >= 0 && n2At >= 0;
  if (!names && pfAt < 0) {
    report_.message = QStringLiteral("Ключевые поля (FAM,NAME1,NAME2 или PFNUM) отсутствуют !");
    io.Info(report_.message);
    return false;
  }

  // Key and link fields of the template are not loaded; the user is told.
  QStringList keys;
  for (const auto& p : file_->Positions()) {
    const auto [prefix, field] = SplitName(p.name);
    const QString table = TableOfPrefix(prefix);
    const TTableDef* def = TSchema::FindByObject(table);
    if (def && def->FieldIndex(field) >= 0 && !Importable(table, field)) keys << p.name.trimmed();
  }
  if (!keys.isEmpty()) {
    const QString text = QStringLiteral("Ключевые поля не загружаются: ") + keys.join(QStringLiteral(", "));
    report_.notes << text;
    io.Warning(text);
  }

  TDbTable& pers = box_.Get(kPers);
  TDbTable& stage = box_.Get(kStage);
  TDbTable& due = box_.Get(kDue);
  // The children are scoped again (by the bulk guard) only after the
  // person table is back where it was.
  TBulkGuard bulk(box_);
  TTableViewGuard keepPers(pers), keepStage(stage), keepDue(due);
  TPersonFinder finder(box_);
  // Searches run on these second views scoped by UniqLev1; writes go through pers, stage and due
  // themselves.
  auto stageView = box_.OpenSecondView(kStage);
  auto dueView = box_.OpenSecondView(kDue);
  if (!stageView || !dueView) throw TKvError(QStringLiteral("Ошибка открытия файлов базы данных"));
  stageView->SetTag(QStringLiteral("UniqLev1"));
  dueView->SetTag(QStringLiteral("UniqLev1"));
  TDataBoxCheckData checkData(box_);
  TCompleteness completeness(checkData, &io);
  const int reportYear = box_.ReportYear();

  io.Progress(0);
  while (!stop_) {
    // Cancel is checked before each line and needs the user's confirmation.
    if (io.CancelRequested() && io.Ask(QStringLiteral("Прервать обработку данных ?"))) break;
    if (!file_->ReadLine()) break;
    const int line = file_->LineNumber();
    ++report_.linesRead;
    const QString f = famAt >= 0 ? file_->GetStr(famAt) : QString();
    const QString n1 = n1At >= 0 ? file_->GetStr(n1At) : QString();
    const QString n2 = n2At >= 0 ? file_->GetStr(n2At) : QString();
    // The key values come from the line as read; only the insurance number is reduced to digits,
    // and the same pf serves for matching and in notes.
    const QString pf = pfAt >= 0 ? TPersonFinder::PfDigits(file_->GetStr(pfAt)) : QString();

    // The whole line is read into values before anything is written.
    file_->refusal.clear();
    bool stored = true;
    // Each pass re-reads the same line through StoreLine. A pass that is switched off leaves its
    // slot cleared.
    for (int pass : {int(kPersonPass), int(kStagePass), int(kDuePass)}) {
      file_->values[pass].clear();
      if ((pass == kStagePass && !stages) || (pass == kDuePass && !dues)) continue;
      file_->pass = TPass(pass);
      if (!file_->StoreLine()) {
        stored = false;
        break;
      }
    }
    // pass goes back to kNoPass, so any StoreLine outside this loop collects nothing.
    file_->pass = kNoPass;
    if (!stored) {
      const QString why = !file_->refusal.isEmpty() ? file_->refusal
                                                    : TTextRecordFile::ErrorText(file_->ErrorCode());
      report_.notes << Note(line, why + QStringLiteral(" — загрузка остановлена"));
      return false;
    }

    // A line of a person without periods (or contributions) has those
    // fields empty: it adds no empty period and no empty row.
    // (numbers read from empty fields are 0, so zeros count as empty).
    auto blank = [](const Person::TFieldValues& v) {
      for (const auto& [name, value] : v) {
        if (value.isNull()) continue;
        const QString t = value.toString().trimmed();
        qint64 k = 0;
        // "0.00" parses to 0 kopecks and counts as empty, while "0.01" does not.
        if (t.isEmpty() || (Money::Parse(t, k) && k == 0)) continue;
        return false;
      }
      return true;
    };
    const bool lineStages = stages && !blank(file_->values[kStagePass]);
    const bool lineDues = dues && !blank(file_->values[kDuePass]);
    QDate begin, end;
    for (const auto& [name, v] : file_->values[kStagePass]) {
      if (name.compare(QLatin1String("PER_BEGIN"), Qt::CaseInsensitive) == 0) begin = v.toDate();
      if (name.compare(QLatin1String("PER_END"), Qt::CaseInsensitive) == 0) end = v.toDate();
    }
    auto stopAt = [&](const QString& text) {
      report_.notes << Note(line, Who(f, n1, n2, pf) + QStringLiteral(": ") + text +
                                      QStringLiteral(" — загрузка остановлена"));
      report_.message = text;
      io.Error(Note(line, text));
      return false;
    };
    // This is checked before any write, and only when both dates are present.
    if (lineStages && begin.isValid() && end.isValid() && begin > end)
      return stopAt(QStringLiteral("начало периода %1 позже его конца %2")
                        .arg(begin.toString(QStringLiteral("dd.MM.yyyy")), end.toString(QStringLiteral("dd.MM.yyyy"))));

    // The person: exact match on what the template names as keys.
    quint32 recNo = 0;
    // With names as the key, the insurance number (when the template has one) goes along to
    // ByNames. Otherwise the number alone finds the person.
    if (names) recNo = finder.ByNames(f, n1, n2, std::nullopt, pfAt >= 0 ? &pf : nullptr);
    else recNo = finder.ByPfNum(pf);
    // Another person already has this insurance number: the person card
    // refuses such a second person too.
    if (recNo == 0 && !pf.isEmpty() && finder.ByPfNum(pf) != 0)
      return stopAt(QStringLiteral("Такая запись уже есть (страховой номер)"));

    // writes gathers every post of this line, so Commit or Rollback act on all of them together.
    Person::TTableWrites writes;
    try {
      bool added = false;
      if (recNo != 0) {
        if (!pers.GoTo(recNo)) throw TKvError(QStringLiteral("запись не найдена"));
        writes.EditAndPost(pers, file_->values[kPersonPass]);
      } else {
        writes.AppendAndPost(pers, file_->values[kPersonPass]);
        added = true;
      }
      const qint64 person = pers.GetInt("UNIQNUM");
      int year = reportYear;
      bool periodAdded = false, periodUpdated = false;
      if (lineStages) {
        Person::TFieldValues sv = file_->values[kStagePass];
        // The year comes from the period's end: a period ending in 2021 goes to 2021 whatever the
        // reporting year. Contributions use the same year.
        if (end.isValid()) year = end.year();
        // The same period of the same person is one period, however often
        // its line is imported.
        quint32 same = 0;
        if (begin.isValid() && end.isValid()) {
          // Only this person's periods of that year are searched. Without both dates no match is
          // tried, and a new period is added.
          stageView->SetScope(QVariant(TSchema::PersonYearKey(person, year)));
          for (stageView->First(); !stageView->Eof(); stageView->Next())
            if (stageView->GetDate("PER_BEGIN") == begin && stageView->GetDate("PER_END") == end) {
              same = stageView->RecNo();
              break;
            }
        }
        sv.emplace_back(QStringLiteral("INFOYEAR"), year);
        if (same != 0) {
          if (!stage.GoTo(same)) throw TKvError(QStringLiteral("запись не найдена"));
          writes.EditAndPost(stage, sv);
          periodUpdated = true;
        } else {
          qint64 key = 0;
          // A key failure rolls back the line and throws TAbandoned. The catch below rethrows it,
          // so the whole run ends.
          if (!box_.DBSet().GenerateKey(TDBSet::kStage, key) || key <= 0) {
            const QString text = QStringLiteral("Ошибка генерации уникального ключа");
            writes.Rollback();
            report_.notes << Note(line, text);
            io.Error(text);
            throw TAbandoned(text);
          }
          sv.emplace_back(QStringLiteral("UNIQNUM"), key);
          sv.emplace_back(QStringLiteral("UNIQLEV1"), person);
          writes.AppendAndPost(stage, sv);
          periodAdded = true;
        }
      }
      if (lineDues) {
        Person::TFieldValues dv = file_->values[kDuePass];
        dv.emplace_back(QStringLiteral("UNIQLEV1"), person);
        dv.emplace_back(QStringLiteral("INFOYEAR"), year);
        // Contributions are one row per person and year: the first row in scope is updated, else a
        // new one is appended.
        dueView->SetScope(QVariant(TSchema::PersonYearKey(person, year)));
        dueView->First();
        if (!dueView->Eof() && dueView->RecNo() != 0) {
          if (!due.GoTo(dueView->RecNo())) throw TKvError(QStringLiteral("запись не найдена"));
          writes.EditAndPost(due, dv);
        } else {
          writes.AppendAndPost(due, dv);
        }
        ++report_.duesWritten;
      }
      writes.Commit();
      // The counters change only after Commit, so a rolled-back line counts nothing but linesRead.
      added ? ++report_.personsAdded : ++report_.personsUpdated;
      if (periodAdded) ++report_.periodsAdded;
      if (periodUpdated) ++report_.periodsUpdated;
      ++report_.linesImported;
      // The completeness marks follow the new data.
      completeness.UpdateAllCompleteness();
    } catch (const TAbandoned&) {
      throw;
    } catch (const TKvError& e) {
      // Rollback returns what it could not undo, and that list is added to the note.
      const QStringList left = writes.Rollback();
      QString text = e.Text();
      if (!left.isEmpty()) text += QStringLiteral("; не отменено: ") + left.join(QStringLiteral("; "));
      return stopAt(text);
    }
    io.Progress(file_->Progress());
  }
  return true;
}

// UnLoad walks the person table in its current order and filter. It writes one line per period of
// each person, or a single line for a person without periods.
bool TTextTransfer::UnLoad(const QString& path) {
  report_ = TTransferReport();
  stop_ = false;
  TUserIo& io = box_.Io();
  if (!file_->Open(path, true)) {
    report_.message = QStringLiteral("Ошибка создания файла: ") + path;
    io.Error(report_.message);
    return false;
  }
  TDbTable& pers = box_.Get(kPers);
  bool failed = false;
  try {
    TBulkGuard bulk(box_);
    TTableViewGuard keepPers(pers);
    auto stageView = box_.OpenSecondView(kStage);
    auto dueView = box_.OpenSecondView(kDue);
    if (!stageView || !dueView) throw TKvError(QStringLiteral("Ошибка открытия файлов базы данных"));
    stageView->SetTag(QStringLiteral("UniqLev1"));
    dueView->SetTag(QStringLiteral("UniqLev1"));
    const quint32 count = pers.VisibleCount();
    const int reportYear = box_.ReportYear();
    io.Progress(0);
    quint32 done = 0;
    file_->rows[1] = &pers;
    for (pers.First(); !pers.Eof() && !stop_ && !failed; pers.Next()) {
      if (io.CancelRequested() && io.Ask(QStringLiteral("Прервать обработку данных ?"))) break;
      const qint64 person = pers.GetInt("UNIQNUM");
      // Unlike the contribution scope, the period scope uses the person-and-year key cut to its
      // first 10 characters rather than one given year.
      stageView->SetScope(QVariant(TSchema::PersonYearKey(person, 0).left(10)));
      stageView->First();
      // A line carries the contributions of its period's year (of the
      // reporting year when the person has no period): the import puts
      // them back into that year.
      auto dues = [&](int year) {
        dueView->SetScope(QVariant(TSchema::PersonYearKey(person, year)));
        dueView->First();
        // An empty scope leaves rows[3] null, so FetchValue leaves the contribution fields blank.
        file_->rows[3] = dueView->Eof() && dueView->Bof() ? nullptr : dueView.get();
      };
      // A person without periods still gets one line, carrying the reporting year's contributions.
      if (stageView->Eof() && stageView->Bof()) {
        file_->rows[2] = nullptr;
        dues(reportYear);
        if (!file_->WriteDataLine()) failed = true;
        else ++report_.linesWritten;
      } else {
        file_->rows[2] = stageView.get();
        for (; !stageView->Eof(); stageView->Next()) {
          dues(int(stageView->GetInt("InfoYear")));
          if (!file_->WriteDataLine()) {
            failed = true;
            break;
          }
          ++report_.linesWritten;
        }
      }
      if (!failed) ++report_.personsExported;
      ++done;
      // Adding 1 to count avoids division by zero and keeps the progress below 100 until the loop
      // ends.
      io.Progress(int(qint64(done) * 100 / (qint64(count) + 1)));
    }
  } catch (const TKvError& e) {
    // rows is cleared on both paths, since the second views die with the try block.
    for (auto& r : file_->rows) r = nullptr;
    file_->Close();
    report_.message = e.Text();
    io.Error(e.Text());
    return false;
  }
  for (auto& r : file_->rows) r = nullptr;
  // The code is read before Close, because a failed close reports its own code instead.
  const int code = file_->ErrorCode();
  const bool closed = file_->Close();
  if (failed || !closed) {
    report_.errorCode = failed ? code : file_->ErrorCode();
    report_.message = QStringLiteral("Ошибка №%1 при отгрузке данных").arg(report_.errorCode);
    io.Info(report_.message);
    return false;
  }
  report_.ok = true;
  report_.message = QStringLiteral("Отгрузка завершена");
  io.Info(report_.message);
  return true;
}
