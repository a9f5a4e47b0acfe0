/*
 * Moves records between a foreign DBF table and the program's person tables along a list of
 * bindings. RunImport checks the foreign file, takes the organization's run lock and switches the
 * data box to the import year in bulk mode. It then opens search views on the child tables and
 * calls ImportRecord for each foreign record; the first record that throws stops the run.
 * ImportRecord finds the person by insurance number, by names and birth date, or by clock number,
 * and gathers the person's fields into person_. It writes the person together with the year's
 * contribution, work period, payment order and additional payment through one TTableWrites, which
 * is committed or rolled back as a whole. RunExport appends one foreign row per visible person,
 * and report_ collects counts and lines for both directions.
 */
#include "import/dbf_transfer.h"

#include <QFileInfo>
#include <QHash>
#include <optional>

#include "checks/completeness.h"
#include "checks/data_box_check_data.h"
#include "dues/money.h"
#include "import/export_fit.h"
#include "import/field_captions.h"
#include "import/foreign_table_check.h"
#include "import/person_finder.h"
#include "person/card_values.h"
#include "person/table_writes.h"
#include "platform/dbf/dbf_table.h"
#include "platform/error.h"
#include "platform/text.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "storage/db_table.h"
#include "storage/run_lock.h"
#include "storage/schema.h"

namespace {

// Object name of the person table, the only target of one-to-many bindings and of StorePerson.
const QString kPers = QStringLiteral("Dbf_PersInfo");

bool Same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
bool Same(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// Keeps ASCII digits only: "123-456-789 00" gives "12345678900".
QString Digits(const QString& s) {
  QString d;
  for (QChar c : s)
    if (c.unicode() >= '0' && c.unicode() <= '9') d += c;
  return d;
}

// The digits of a text read as a number, without leading zeros.
QString NumberOfDigits(const QString& s) {
  QString d = Digits(s);
  while (d.size() > 1 && d[0] == QLatin1Char('0')) d.remove(0, 1);
  return d;
}

// A text as the value of a field of the program's schema; false when the
// field cannot take it (too long, not a number, not a date, too wide).
bool Accept(const Dbf::TFieldDef& f, const QString& text, QVariant& out) {
  using T = Dbf::TFieldType;
  const QString t = text.trimmed();
  switch (f.type) {
    case T::Char:
      // A value fits when either the raw or the trimmed text fits; the raw text is kept when it
      // fits, otherwise the trimmed one. Example, width 5: "ab   " stays as is, and "  abcde "
      // becomes "abcde".
      if (text.size() > f.width && t.size() > f.width) return false;
      out = t.size() <= f.width ? (text.size() <= f.width ? text : t) : t;
      return true;
    case T::Num:
    case T::Float: {
      if (t.isEmpty()) {
        out = QVariant();
        return true;
      }
      qint64 k = 0;
      // k is handled as hundredths of a unit, as the divisions by 100 below show.
      if (!Money::Parse(t, k)) return false;
      // A field without decimals refuses a fractional value rather than round it.
      if (f.decimals == 0 && k % 100 != 0) return false;
      const qint64 whole = (k < 0 ? -k : k) / 100;
      // room is the width left for whole digits after the decimal point, the decimal digits and a
      // minus sign. Example, width 8 with 2 decimals: room is 5, so 12345.67 fits and -12345.67
      // does not.
      const int room = f.width - (f.decimals > 0 ? f.decimals + 1 : 0) - (k < 0 ? 1 : 0);
      if (QString::number(whole).size() > room) return false;
      // Integer fields get the whole part only, which the check above proved exact.
      out = f.decimals > 0 ? Money::Text(k) : QString::number(k / 100);
      return true;
    }
    case T::Date: {
      if (t.isEmpty()) {
        out = QVariant();
        return true;
      }
      const QDate d = Person::ParseDateText(t);
      if (!d.isValid()) return false;
      out = d;
      return true;
    }
    case T::Logical: {
      // Empty gives null; T, Y and Д give true; F, N and Н give false; anything else is refused.
      const QString u = Text::Upper(t);
      if (u.isEmpty()) out = QVariant();
      else if (u == "T" || u == "Y" || u == QStringLiteral("Д")) out = true;
      else if (u == "F" || u == "N" || u == QStringLiteral("Н")) out = false;
      else return false;
      return true;
    }
    default:
      // Other field types take the raw, untrimmed text.
      out = text;
      return true;
  }
}

const Dbf::TFieldDef* FieldOf(const QString& objectName, const QString& field) {
  // Asked for every value of every record: the schema is searched once
  // per name.
  thread_local QHash<QString, const Dbf::TFieldDef*> known;
  // The 0x1F separator keeps "AB" plus "C" apart from "A" plus "BC"; fields missing from the
  // schema are cached as null too.
  const QString key = objectName + QChar(0x1F) + field;
  const auto hit = known.constFind(key);
  if (hit != known.constEnd()) return *hit;
  const TTableDef* def = TSchema::FindByObject(objectName);
  const int i = def ? def->FieldIndex(field) : -1;
  const Dbf::TFieldDef* found = i < 0 ? nullptr : &def->fields[i];
  known.insert(key, found);
  return found;
}

// A value for a table other than the person's: a refusal fails the record.
void Put(Person::TFieldValues& values, const QString& objectName, const QString& field, const QString& text) {
  const Dbf::TFieldDef* f = FieldOf(objectName, field);
  // A field missing from the schema is skipped silently.
  if (!f) return;
  QVariant v;
  if (!Accept(*f, text, v))
    throw TKvError(QStringLiteral(": поле %1 не принимает значение \"%2\"").arg(f->name, text));
  // The schema's spelling of the name is stored, whatever case the binding used.
  values.emplace_back(f->name, v);
}

// Sets the data box to a report year and bulk mode for one scope, and gives both back on leaving
// it, also when RunImport returns early or throws.
class TKeepYear {
public:
  TKeepYear(TDataBox& box, int year) : box_(box), year_(box.ReportYear()), bulk_(box.Bulk()) {
    box_.SetReportYear(year);
    box_.SetBulk(true);
  }
  // Bulk mode is restored first; failures while restoring the year and rescoping children are
  // swallowed, since a destructor must not throw.
  ~TKeepYear() {
    box_.SetBulk(bulk_);
    try {
      box_.SetReportYear(year_);
      box_.ScopeChildren();
    } catch (...) {
    }
  }

private:
  TDataBox& box_;
  int year_;
  bool bulk_;
};

}  // namespace

TDbfTransfer::TDbfTransfer(TDataBox& box, Dbf::TDbfTable& foreign, const QString& fileName)
    : box_(box), foreign_(foreign), fileName_(QFileInfo(fileName).fileName()) {}

QStringList TDbfTransfer::Split(const QString& text, QChar separator) {
  // Each part is trimmed; ImportRecord reads missing parts as empty through QStringList::value.
  QStringList parts = text.split(separator);
  for (QString& p : parts) p = p.trimmed();
  return parts;
}

TDbfTransfer::~TDbfTransfer() = default;

void TDbfTransfer::SetPerson(const QString& field, const QVariant& v) {
  // Matching ignores case and keeps the field's first position, so a later binding or the filling
  // date overrides an earlier value instead of adding a second one.
  for (auto& [f, old] : person_)
    if (Same(f, field)) {
      old = v;
      return;
    }
  person_.emplace_back(field, v);
}

void TDbfTransfer::StorePerson(const QString& field, const QString& text, QStringList& unwritten) {
  // Fields the person table does not have are ignored.
  const Dbf::TFieldDef* f = FieldOf(kPers, field);
  if (!f) return;
  // The insurance number is stored as digits only, whatever separators it had.
  QString value = Same(field, "PFNUM") ? Digits(text) : text;
  // Names are kept upper case; one too long for its field is refused
  // whole below, never cut.
  if (Same(field, "FAM") || Same(field, "NAME1") || Same(field, "NAME2")) value = Text::Upper(value.trimmed());
  QVariant v;
  if (!Accept(*f, value, v)) {
    // The field keeps what it had; the report names it.
    unwritten << FieldCaptions::Label(kPers, field) + QStringLiteral(" = ") + text;
    return;
  }
  SetPerson(f->name, v);
}

void TDbfTransfer::StorePart(const QString& dest, const QString& previousDest, const QString& part,
                             QStringList& unwritten) {
  // Some parts are handled differently when the foreign file is named Spisok.dbf.
  const bool spisok = Same(fileName_, "Spisok.dbf");
  auto refused = [&] {
    // An empty part is stored without being reported.
    if (!part.isEmpty()) unwritten << FieldCaptions::Label(kPers, dest) + QStringLiteral(" = ") + part;
  };
  if (Same(dest, "STREET") || Same(dest, "F_STREET")) {
    // A trailing "УЛ" or "УЛ." word moves into the street-type field: "ЛЕНИНА УЛ." stores STREET
    // "ЛЕНИНА" and STREXT "УЛ". The check is case-sensitive, and a street with no blank is stored
    // whole.
    const int blank = int(part.lastIndexOf(QLatin1Char(' ')));
    const QString last = blank < 0 ? QString() : part.mid(blank + 1);
    if (last == QStringLiteral("УЛ") || last == QStringLiteral("УЛ.")) {
      StorePerson(dest, part.left(blank).trimmed(), unwritten);
      StorePerson(Same(dest, "STREET") ? QStringLiteral("STREXT") : QStringLiteral("F_STREXT"), QStringLiteral("УЛ"),
                  unwritten);
    } else {
      StorePerson(dest, part, unwritten);
    }
    return;
  }
  for (const char* n : {"FLAT", "F_FLAT", "HOUSE", "F_HOUSE", "EXT", "F_EXT"}) {
    if (!Same(dest, n)) continue;
    // House, flat and extension parts keep their digits: "12а" stores 12. A part without digits is
    // reported and stores an empty value.
    const QString number = NumberOfDigits(part);
    if (number.isEmpty()) refused();
    StorePerson(dest, number, unwritten);
    return;
  }
  if (Same(dest, "NATIONAL")) {
    // In Spisok.dbf, a nationality part that follows a birth-country part is stored empty.
    StorePerson(dest, spisok && Same(previousDest, "BCOUNTRY") ? QString() : part, unwritten);
    return;
  }
  if (Same(dest, "COUNTRY") || Same(dest, "F_COUNTRY") || Same(dest, "BCOUNTRY")) {
    int code = box_.CountryCode(part);
    // Countries are stored as the data box's code; "РФ" is retried as "РОССИЯ", and an unknown
    // country is reported and stored empty.
    if (code < 0 && part == QStringLiteral("РФ")) code = box_.CountryCode(QStringLiteral("РОССИЯ"));
    if (code < 0) refused();
    StorePerson(dest, code < 0 ? QString() : QString::number(code), unwritten);
    return;
  }
  if (Same(dest, "TDOC")) {
    int num = box_.DocumentNumber(part);
    // Unknown document types fall back to fixed numbers for passport texts; if none applies, the
    // part is reported and stored empty.
    if (num < 0 && part.contains(QStringLiteral("ПАСПОРТ РФ"))) num = 14;
    if (num < 0 && part.contains(QStringLiteral("ПАСПОРТ СССР"))) num = 1;
    if (num < 0) refused();
    StorePerson(dest, num < 0 ? QString() : QString::number(num), unwritten);
    return;
  }
  if (Same(dest, "DOCNUM") && spisok) {
    // "II-АБ 123456": the Roman series before "-", the Russian one after it.
    const int blank = int(part.indexOf(QLatin1Char(' ')));
    StorePerson(dest, blank < 0 ? QStringLiteral("0") : NumberOfDigits(part.mid(blank + 1)), unwritten);
    const int dash = int(part.indexOf(QLatin1Char('-')));
    StorePerson(QStringLiteral("DOCSERROM"), dash < 0 ? part : part.left(dash), unwritten);
    QString rus = blank < 0 ? part : part.left(blank);
    const int d2 = int(rus.indexOf(QLatin1Char('-')));
    if (d2 >= 0) rus = rus.mid(d2 + 1);
    StorePerson(QStringLiteral("DOCSERRUS"), rus, unwritten);
    return;
  }
  StorePerson(dest, part, unwritten);
}

bool TDbfTransfer::RunImport(const QList<TFieldsPaar>& bindings, int year, bool windowsCodePage) {
  // Each run starts a fresh report, asks the clock-number question again and recomputes the source
  // fields, since the bindings may differ from the last run.
  report_ = TDbfRunReport();
  clockAnswer_ = -1;
  sources_.reset();
  // An empty binding list fails without any message.
  if (bindings.isEmpty()) return false;
  TUserIo& io = box_.Io();
  try {
    ForeignTable::CheckWhole(foreign_.FilePath());
  } catch (const TKvError& e) {
    report_.message = e.Text();
    io.Error(e.Text());
    return false;
  }
  QString busy;
  // The lock is held until this method returns, through the early returns below as well.
  const auto lock = TRunLock::TryTake(box_.OrgFolder(), &busy);
  if (!lock) {
    report_.message = busy;
    io.Error(busy);
    return false;
  }
  TDbTable& pers = box_.Get(kPers);
  {
    TKeepYear keep(box_, year);
    // The views are only searched (Seek, SetScope, Locate), while rows are written through the
    // tables from box_.Get. All views but the payment-order view get the UniqLev1 tag.
    auto view = [this](const char* object, bool tag) {
      auto v = box_.OpenSecondView(QLatin1String(object));
      if (!v) throw TKvError(QStringLiteral("Ошибка открытия файлов базы данных"));
      if (tag) v->SetTag(QStringLiteral("UniqLev1"));
      return v;
    };
    try {
      finder_ = std::make_unique<TPersonFinder>(box_);
      dueView_ = view("Dbf_PersDue", true);
      stageView_ = view("Dbf_Stage", true);
      addView_ = view("Dbf_AddPays", true);
      payView_ = view("Dbf_PayCharges", false);
    } catch (const TKvError& e) {
      report_.message = e.Text();
      io.Error(e.Text());
      return false;
    }
    checkData_ = std::make_unique<TDataBoxCheckData>(box_);
    completeness_ = std::make_unique<TCompleteness>(*checkData_, &io);
    foreign_.SetOemTranslation(!windowsCodePage);
    const quint32 count = foreign_.RecordCount();
    // askDate and setDate live across records, so the filling-date question is asked once per run.
    bool askDate = true, setDate = false;
    io.Progress(0);
    quint32 n = 0;
    // A RecNo() of 0 ends the loop, just as Eof does.
    for (foreign_.First(); !foreign_.Eof() && foreign_.RecNo() != 0; foreign_.Next()) {
      ++n;
      try {
        ImportRecord(bindings, year, askDate, setDate);
      } catch (const TKvError& e) {
        // Our own reasons begin with ": "; an engine's (a full disk) gets it.
        const QString why = e.Text().isEmpty() || e.Text().startsWith(QLatin1Char(':')) ? e.Text()
                                                                                         : QStringLiteral(": ") + e.Text();
        report_.lines << QStringLiteral("Ошибка при загрузке записи №") + QString::number(n) + why;
        // The first failing record stops the run; records committed before it stay imported.
        break;
      }
      // records counts only records that ImportRecord finished without throwing.
      ++report_.records;
      if (count > 0) io.Progress(int(qint64(foreign_.RecNo()) * 100 / count));
    }
    io.Progress(0);
  }
  try {
    // A failed refresh does not change the run's outcome.
    pers.Refresh();
  } catch (...) {
  }
  // Computed before the summary lines below are added: the run fails only when an error line ended
  // the loop. Lines listing unwritten fields do not fail it.
  report_.ok = report_.lines.isEmpty() || !report_.lines.last().startsWith(QStringLiteral("Ошибка"));
  // Persons added only because their record had no key are said: binding
  // no key (or leaving it empty) adds them again at every import.
  if (report_.personsWithoutKey > 0)
    report_.lines << QStringLiteral("-----------------------------------")
                  << QStringLiteral("Добавлено лиц, для которых нет ключа (страхового номера или фамилии, имени, "
                                    "отчества и даты рождения): %1")
                         .arg(report_.personsWithoutKey);
  if (report_.personsByClockNum > 0)
    report_.lines << QStringLiteral("Найдено лиц по табельному номеру: %1").arg(report_.personsByClockNum);
  // Only a clean run shows an information box; otherwise message names the error report.
  report_.message = report_.lines.isEmpty() ? QStringLiteral("Операция завершена") : QStringLiteral("Отчет ошибок импорта");
  if (report_.lines.isEmpty()) io.Info(report_.message);
  return report_.ok;
}

// The source fields of the key and of the rows other than the person's.
struct TDbfTransfer::TSources {
  // Each member names a foreign source field; empty means unbound, and ImportRecord's text lambda
  // reads it as an empty value.
  QString pf, clock, fam, n1, n2, birth;
  QString begin, end, payNum, payDate, addYear;
  bool stages = false, payments = false;
};

void TDbfTransfer::FindSources(const QList<TFieldsPaar>& bindings, TSources& s) {
  // The key: an insurance number, or surname, names and birth date.
  bool keyDone = false;
  // The key is the insurance number if its binding comes before all four name fields are seen;
  // otherwise it is the names. Example: FAM, NAME1, NAME2, BIRTHDAY, PFNUM in that order leave pf
  // empty, so persons are found by names.
  for (const TFieldsPaar& b : bindings) {
    if (b.OneToMany()) continue;
    const bool pers = b.destTable == kPers;
    if (!keyDone && pers) {
      if (Same(b.dest, "PFNUM")) {
        s.pf = b.source;
        keyDone = true;
      } else if (Same(b.dest, "FAM")) s.fam = b.source;
      else if (Same(b.dest, "NAME1")) s.n1 = b.source;
      else if (Same(b.dest, "NAME2")) s.n2 = b.source;
      else if (Same(b.dest, "BIRTHDAY")) s.birth = b.source;
      if (!s.fam.isEmpty() && !s.n1.isEmpty() && !s.n2.isEmpty() && !s.birth.isEmpty()) keyDone = true;
    }
    // For the other fields the last matching binding wins; PER_BEGIN, PER_END, PAYNUM and PAYDATE
    // match in any destination table.
    if (pers && Same(b.dest, "CLOCKNUM")) s.clock = b.source;
    if (Same(b.dest, "PER_BEGIN")) s.begin = b.source;
    if (Same(b.dest, "PER_END")) s.end = b.source;
    if (Same(b.dest, "PAYNUM")) s.payNum = b.source;
    if (Same(b.dest, "PAYDATE")) s.payDate = b.source;
    if (Same(b.dest, "INFOYEAR") && b.destTable == QLatin1String("Dbf_AddPays")) s.addYear = b.source;
    if (b.destTable == QLatin1String("Dbf_Stage")) s.stages = true;
    if (b.destTable == QLatin1String("Dbf_AddPays") || b.destTable == QLatin1String("Dbf_PayCharges")) s.payments = true;
  }
}

void TDbfTransfer::ImportRecord(const QList<TFieldsPaar>& bindings, int year, bool& askDate, bool& setDate) {
  TUserIo& io = box_.Io();
  // The sources are worked out on the first record of a run, after RunImport has reset them.
  if (!sources_) {
    sources_ = std::make_unique<TSources>();
    FindSources(bindings, *sources_);
  }
  const TSources& s = *sources_;
  const QString &pfSrc = s.pf, &clockSrc = s.clock, &famSrc = s.fam, &n1Src = s.n1, &n2Src = s.n2,
                &birthSrc = s.birth, &beginSrc = s.begin, &endSrc = s.end, &payNumSrc = s.payNum,
                &payDateSrc = s.payDate, &addYearSrc = s.addYear;
  const bool stages = s.stages, payments = s.payments;
  auto text = [this](const QString& field) { return field.isEmpty() ? QString() : foreign_.GetString(field); };
  auto date = [this, &text](const QString& field) -> QDate {
    if (field.isEmpty()) return QDate();
    const QVariant v = foreign_.GetFieldValue(field);
    // A native date value is taken as is; any other type is parsed from its trimmed text.
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    return Person::ParseDateText(text(field).trimmed());
  };

  quint32 recNo = 0;
  bool keyless = false;
  // An insurance number without digits makes the record keyless. One with digits that matches
  // nobody leaves recNo 0, which adds a new person not counted as keyless.
  if (!pfSrc.isEmpty()) {
    const QString digits = Digits(text(pfSrc));
    if (digits.isEmpty()) keyless = true;
    else recNo = finder_->ByPfNum(digits);
  } else if (!famSrc.isEmpty() && !n1Src.isEmpty() && !n2Src.isEmpty() && !birthSrc.isEmpty()) {
    recNo = finder_->ByNames(text(famSrc), text(n1Src), text(n2Src), date(birthSrc));
  } else {
    keyless = true;
  }
  // Without a key every record would be a new person; a bound clock
  // number can stand in for the key when the user wants it.
  if (keyless && !clockSrc.isEmpty()) {
    // clockAnswer_ is -1 until the user is asked, then 1 or 0 for the rest of the run; the
    // question depends on whether an insurance number is bound.
    if (clockAnswer_ < 0)
      clockAnswer_ = io.Ask(pfSrc.isEmpty()
                                ? QStringLiteral("Ключевые поля (страховой номер или фамилия, имя, отчество и дата "
                                                 "рождения) не сопоставлены.\rИскать лиц по табельному номеру?")
                                : QStringLiteral("Есть записи без страхового номера.\rИскать такие записи по "
                                                 "табельному номеру?"),
                            QStringLiteral("Запрос"))
                         ? 1
                         : 0;
    if (clockAnswer_ == 1) {
      // When no person has the clock number, recNo stays 0 and the record is added as a keyless
      // person.
      recNo = finder_->ByClockNum(NumberOfDigits(text(clockSrc)).toLongLong());
      if (recNo != 0) ++report_.personsByClockNum;
    }
  }

  person_.clear();
  QStringList unwritten;
  for (const TFieldsPaar& b : bindings) {
    if (b.OneToMany()) {
      // Each part also gets the previous destination's name, which the Spisok.dbf nationality rule
      // needs.
      const QStringList parts = Split(text(b.source), b.separator);
      for (int k = 0; k < b.destNames.size(); ++k)
        StorePart(b.destNames[k], k > 0 ? b.destNames[k - 1] : QString(), parts.value(k), unwritten);
    } else if (b.destTable == kPers) {
      StorePerson(b.dest, text(b.source), unwritten);
    }
  }
  if (askDate) {
    askDate = false;
    setDate = io.Ask(QStringLiteral("Установить дату заполнения данных равной текущей дате?\r(для всех импортируемых записей)"),
                     QStringLiteral("Запрос"));
  }
  // The today hook, when set, replaces the system date.
  if (setDate) SetPerson(QStringLiteral("DATEANKT"), today ? today() : QDate::currentDate());

  // Found by names, a record may still carry an insurance number another
  // person holds: the number is never given twice.
  for (const auto& [field, value] : person_) {
    if (!Same(field, "PFNUM")) continue;
    const QString digits = Digits(value.toString());
    // Example: a record found by names at record 12, whose number is held by record 40, fails.
    // With recNo 0, any holder fails it.
    const quint32 owner = digits.isEmpty() ? 0 : finder_->ByPfNum(digits);
    if (owner != 0 && owner != recNo)
      throw TKvError(QStringLiteral(": такая запись уже есть (страховой номер ") + digits + ')');
  }

  TDbTable& pers = box_.Get(kPers);
  Person::TTableWrites writes;
  // beforeWrite is handed on to every write of this record.
  writes.beforeWrite = beforeWrite;
  try {
    bool added = false;
    if (recNo != 0) {
      if (!pers.GoTo(recNo)) throw TKvError(QStringLiteral(": запись не найдена"));
      writes.EditAndPost(pers, person_);
    } else {
      writes.AppendAndPost(pers, person_);
      added = true;
    }
    // The person's UNIQNUM, read after posting, keys every child row; scope joins it with the year
    // for the view searches.
    const qint64 key = pers.GetInt("UNIQNUM");
    const QString scope = TSchema::PersonYearKey(key, year);

    // Contributions of the year.
    {
      // The contribution row is written for every record, even without due bindings. Bound
      // INFOYEAR and UNIQLEV1 are skipped, so the key fields cannot be overridden.
      Person::TFieldValues dv{{QStringLiteral("UNIQLEV1"), key}, {QStringLiteral("INFOYEAR"), year}};
      for (const TFieldsPaar& b : bindings)
        if (!b.OneToMany() && b.destTable == QLatin1String("Dbf_PersDue") && !Same(b.dest, "INFOYEAR") &&
            !Same(b.dest, "UNIQLEV1"))
          Put(dv, b.destTable, b.dest, text(b.source));
      TDbTable& due = box_.Get(QStringLiteral("Dbf_PersDue"));
      Dbf::TDbfTable* view = dueView_.get();
      // A person just added has no rows yet: nothing to look for.
      if (!added && view->Seek(QVariant(scope))) {
        // The view only finds the row; it is edited through the table at the view's record number.
        if (!due.GoTo(view->RecNo())) throw TKvError(QStringLiteral(": запись не найдена"));
        writes.EditAndPost(due, dv);
      } else {
        writes.AppendAndPost(due, dv);
      }
      ++report_.duesWritten;
    }

    // The work period, when its dates are there.
    const QDate begin = date(beginSrc), end = date(endSrc);
    // A period is written only when stage fields are bound and both dates are valid. A period with
    // the same begin and end in this person's year is updated; any other adds a row.
    if (stages && begin.isValid() && end.isValid()) {
      TDbTable& stage = box_.Get(QStringLiteral("Dbf_Stage"));
      Dbf::TDbfTable* view = stageView_.get();
      quint32 same = 0;
      if (!added) {
        view->SetScope(QVariant(scope));
        for (view->First(); !view->Eof() && view->RecNo() != 0; view->Next())
          if (view->GetDate("PER_BEGIN") == begin && view->GetDate("PER_END") == end) {
            same = view->RecNo();
            break;
          }
      }
      Person::TFieldValues sv;
      for (const TFieldsPaar& b : bindings)
        if (!b.OneToMany() && b.destTable == QLatin1String("Dbf_Stage")) Put(sv, b.destTable, b.dest, text(b.source));
      if (same != 0) {
        if (!stage.GoTo(same)) throw TKvError(QStringLiteral(": запись не найдена"));
        writes.EditAndPost(stage, sv);
        ++report_.periodsUpdated;
      } else {
        qint64 k = 0;
        // A failed or non-positive key adds its own report line and throws an empty reason, so
        // RunImport's record line carries no text after the number.
        if (!box_.DBSet().GenerateKey(TDBSet::kStage, k) || k <= 0) {
          report_.lines << QStringLiteral("Ошибка генерации уникального ключа (Стаж)");
          throw TKvError(QString());
        }
        // The key fields go ahead of the bound values.
        sv.insert(sv.begin(), {{QStringLiteral("UNIQLEV1"), key}, {QStringLiteral("UNIQNUM"), k},
                               {QStringLiteral("INFOYEAR"), year}});
        writes.AppendAndPost(stage, sv);
        ++report_.periodsAdded;
      }
    }

    // The payment order and the person's additional payment on it.
    const QString payNum = text(payNumSrc).trimmed();
    const QDate payDate = date(payDateSrc);
    // Both the payment order and the additional payment need bound and filled number and date
    // sources.
    if (payments && !payNumSrc.isEmpty() && !payDateSrc.isEmpty() && !payNum.isEmpty() && payDate.isValid()) {
      TDbTable& pay = box_.Get(QStringLiteral("Dbf_PayCharges"));
      Dbf::TDbfTable* view = payView_.get();
      qint64 payKey = 0;
      Person::TFieldValues pv;
      bool makeDate = false;
      for (const TFieldsPaar& b : bindings)
        if (!b.OneToMany() && b.destTable == QLatin1String("Dbf_PayCharges")) {
          Put(pv, b.destTable, b.dest, text(b.source));
          if (Same(b.dest, "MAKEDATE") && !pv.back().second.isNull()) makeDate = true;
        }
      // Without a bound, non-empty MAKEDATE, the order's making date defaults to the payment date.
      if (!makeDate) pv.emplace_back(QStringLiteral("MakeDate"), payDate);
      // An order with the same number and date is updated and its UniqNum reused; otherwise a new
      // one is added under a generated key.
      if (view->Locate(QStringList{QStringLiteral("PayNum"), QStringLiteral("PayDate")}, QVariantList{payNum, payDate})) {
        payKey = view->GetInt("UniqNum");
        if (!pay.GoTo(view->RecNo())) throw TKvError(QStringLiteral(": запись не найдена"));
        writes.EditAndPost(pay, pv);
      } else {
        if (!box_.DBSet().GenerateKey(TDBSet::kPayChg, payKey) || payKey <= 0) {
          report_.lines << QStringLiteral("Ошибка генерации уникального ключа (Справочник платежных поручений)");
          throw TKvError(QString());
        }
        pv.insert(pv.begin(), {QStringLiteral("UniqNum"), payKey});
        writes.AppendAndPost(pay, pv);
      }
      // Example: an empty or 0 year field files the payment under the run's year; any other value
      // is used as the year.
      const int y = addYearSrc.isEmpty() || foreign_.GetInt(addYearSrc) == 0 ? year : int(foreign_.GetInt(addYearSrc));
      TDbTable& add = box_.Get(QStringLiteral("Dbf_AddPays"));
      Dbf::TDbfTable* addView = addView_.get();
      quint32 same = 0;
      // The person's payment on this order in that year is updated if found, otherwise a row is
      // added; new persons skip the search.
      if (!added) {
        addView->SetScope(QVariant(TSchema::PersonYearKey(key, y)));
        for (addView->First(); !addView->Eof() && addView->RecNo() != 0; addView->Next())
          if (addView->GetInt("PayChargID") == payKey) {
            same = addView->RecNo();
            break;
          }
      }
      Person::TFieldValues av{{QStringLiteral("UNIQLEV1"), key}, {QStringLiteral("INFOYEAR"), y},
                              {QStringLiteral("PayChargID"), payKey}};
      for (const TFieldsPaar& b : bindings)
        if (!b.OneToMany() && b.destTable == QLatin1String("Dbf_AddPays") && !Same(b.dest, "INFOYEAR"))
          Put(av, b.destTable, b.dest, text(b.source));
      if (same != 0) {
        if (!add.GoTo(same)) throw TKvError(QStringLiteral(": запись не найдена"));
        writes.EditAndPost(add, av);
      } else {
        writes.AppendAndPost(add, av);
      }
      ++report_.paymentsWritten;
    }
    // Committing here makes the person and all its rows permanent together.
    writes.Commit();
    added ? ++report_.personsAdded : ++report_.personsUpdated;
    // Only persons added without a key are counted; RunImport warns about them at the end.
    if (added && keyless) ++report_.personsWithoutKey;
  } catch (const TKvError&) {
    // The record is taken back whole: no person without its rows.
    writes.Rollback();
    throw;
  }

  if (!unwritten.isEmpty()) {
    // pers is still on the person just written; the report names them as surname and initials,
    // such as "ИВАНОВ.И.П".
    const QString n1 = pers.GetString("NAME1").trimmed(), n2 = pers.GetString("NAME2").trimmed();
    report_.lines << QStringLiteral("-----------------------------------")
                  << QStringLiteral("Человек: ") + pers.GetString("FAM").trimmed() + QLatin1Char('.') + n1.left(1) +
                         QLatin1Char('.') + n2.left(1)
                  << QStringLiteral("  Не записаны поля: ");
    report_.lines += unwritten;
  }
  // Completeness is recomputed after every record when updateCompleteness_ is set.
  if (updateCompleteness_) completeness_->UpdateAllCompleteness();
}

bool TDbfTransfer::RunExport(const QList<TFieldsPaar>& bindings, bool windowsCodePage) {
  report_ = TDbfRunReport();
  if (bindings.isEmpty()) return false;
  TUserIo& io = box_.Io();
  TDbTable& pers = box_.Get(kPers);
  // The cursor position and bulk mode are saved here and restored after the loop, whether it ends
  // normally or with an error.
  const Dbf::TPosition pos = pers.SavePosition();
  const bool bulk = box_.Bulk();
  box_.SetBulk(true);
  foreign_.SetOemTranslation(!windowsCodePage);
  bool ok = true;
  try {
    // The count serves only as the progress scale.
    const quint32 count = pers.VisibleCount();
    quint32 done = 0;
    io.Progress(0);
    for (pers.First(); !pers.Eof() && pers.RecNo() != 0; pers.Next()) {
      foreign_.Append();
      // row is the 1-based number of the foreign row, used in report lines.
      const int row = report_.rowsExported + 1;
      try {
        for (const TFieldsPaar& b : bindings) {
          // One-to-many bindings, and fields missing on either side, are skipped.
          if (b.OneToMany() || !foreign_.HasField(b.dest) || !pers.HasField(b.source)) continue;
          const QVariant v = pers.GetFieldValue(b.source);
          const int di = foreign_.FieldIndex(b.dest);
          if (v.isNull()) {
            foreign_.SetEmpty(di);
            continue;
          }
          // What does not fit is reported by row and field, and the
          // export goes on with the next value.
          const Dbf::TFieldDef& fd = foreign_.Field(di);
          ExportFit::TFit fit = ExportFit::Fit(fd, v, pers.GetString(b.source));
          // A refused value, or one whose write throws, leaves the field empty and gets a report
          // line with its reason. A value that was cut or rounded is written and reported as well.
          if (fit.outcome != ExportFit::TOutcome::Refused) {
            try {
              using T = Dbf::TFieldType;
              if (fd.type == T::Date) foreign_.SetDate(di, fit.date);
              else if (fd.type == T::Num || fd.type == T::Float)
                foreign_.SetRaw(di, fit.text.rightJustified(fd.width, QLatin1Char(' ')).toLatin1());
              else if (fd.type == T::Char) foreign_.SetString(di, fit.text);
              else if (v.typeId() == QMetaType::QDate) foreign_.SetDate(di, v.toDate());
              else foreign_.SetFieldValue(di, v);
            } catch (const TKvError& e) {
              fit.outcome = ExportFit::TOutcome::Refused;
              fit.why = e.Text();
              foreign_.SetEmpty(di);
            }
          }
          if (fit.outcome != ExportFit::TOutcome::Whole)
            report_.lines << QStringLiteral("Запись №%1, поле %2: %3").arg(row).arg(fd.name, fit.why);
          if (fit.outcome == ExportFit::TOutcome::Refused) foreign_.SetEmpty(di);
        }
        foreign_.Post();
      } catch (...) {
        // A row still being edited is cancelled, so no half-filled row stays before the error goes
        // on.
        if (foreign_.State() != Dbf::TEditState::Browse) foreign_.Cancel();
        throw;
      }
      ++report_.rowsExported;
      ++done;
      // Dividing by count + 1 avoids a zero divisor when there are no visible records.
      io.Progress(int(qint64(done) * 100 / (qint64(count) + 1)));
    }
  } catch (const TKvError& e) {
    // The first failing row stops the export; rows posted before it stay in the foreign file.
    report_.lines << QStringLiteral("Ошибка при выгрузке записи №") + QString::number(report_.rowsExported + 1) +
                         QStringLiteral(": ") + e.Text();
    report_.message = e.Text();
    io.Error(report_.lines.last());
    ok = false;
  }
  box_.SetBulk(bulk);
  // The base DBF table's RestorePosition is called explicitly.
  pers.Dbf::TDbfTable::RestorePosition(pos);
  // Child tables are scoped again after the position is restored, as TKeepYear does after an
  // import.
  box_.ScopeChildren();
  io.Progress(0);
  if (!ok) return false;
  report_.ok = true;
  // Values cut, rounded or left out are shown in the report instead.
  report_.message = report_.lines.isEmpty() ? QStringLiteral("Операция завершена") : QStringLiteral("Отчет ошибок экспорта");
  if (report_.lines.isEmpty()) io.Info(report_.message);
  return true;
}
