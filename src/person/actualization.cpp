/*
 * Compares each person's questionnaire values with their exchange or duplicate applications of one
 * year, then writes the chosen applications into the person table. Gather walks the application
 * table once, finds each person by unique number and keeps only rows where something would change.
 * Accept takes a run lock on the organisation folder and writes each selected row, recomputing
 * completeness after each person. It puts back the person table's tag, its position and the child
 * scopes, also after a TKvError.
 */
#include "person/actualization.h"

#include "checks/completeness.h"
#include "checks/data_box_check_data.h"
#include "codes/work_modes.h"
#include "person/card_values.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "storage/run_lock.h"
#include "storage/schema.h"

namespace Person {

namespace {

bool Is(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// A value as text for comparing and showing: trimmed text, numbers in
// their shortest form, dates as dd.mm.yyyy; "" when empty or 0.
QString ValueText(const Dbf::TDbfTable& t, const QString& field) {
  // Empty fields and a zero number both give "", so an application that leaves a field blank never
  // counts as a change.
  if (t.IsEmpty(field)) return {};
  const QVariant v = t.GetFieldValue(field);
  switch (v.typeId()) {
    case QMetaType::QDate:
      return DateText(v.toDate());
    case QMetaType::Double:
      return v.toDouble() == 0 ? QString() : t.GetString(field);
    default:
      return t.GetString(field).trimmed();
  }
}

const QStringList kBirthParts{"BIRTHDAY", "DAYBIRTH", "MONBIRTH", "YEARBIRTH"};
const QStringList kPlaceParts{"BSETTLE", "BDISTR", "BREGION", "BCOUNTRY"};

}  // namespace

QString TActualization::KindText(int mode) {
  return mode == Codes::kModeADV2 ? QStringLiteral("Заявления об обмене (АДВ-2)")
                                  : QStringLiteral("Заявления о выдаче дубликата (АДВ-3)");
}

// The fields come in schema order from FAM through PHONE inclusive. Without FAM the list is empty;
// without PHONE it runs to the last field.
QStringList TActualization::Fields() {
  QStringList r;
  const TTableDef& def = TSchema::Get(QStringLiteral("Dbf_Change"));
  bool in = false;
  for (const auto& f : def.fields) {
    if (Is(f.name, "FAM")) in = true;
    if (in) r << f.name;
    if (Is(f.name, "PHONE")) break;
  }
  return r;
}

QList<TActualRow> TActualization::Gather(int mode, int year) {
  QList<TActualRow> rows;
  box_.Io().Status(QStringLiteral("Сбор сведений"));
  const QString object = mode == Codes::kModeADV2 ? QStringLiteral("Dbf_Change") : QStringLiteral("Dbf_Dubl");
  TDbTable& app = box_.Get(object);
  TDbTable& look = box_.Get(QStringLiteral("Dbf_LookUp"));
  const QString lookTag = look.Tag();
  // Persons are found by UniqNum through this tag; both tables' tags are put back before
  // returning.
  look.SetTag(QStringLiteral("UniqNum"));
  // The application table walked whole, the person found beside it: one
  // pass over the year's applications rather than one look-up per person.
  const QString appTag = app.Tag();
  // The scope is cleared so the walk sees every application, filtered only by InfoYear below.
  app.ClearScope();
  const QStringList fields = Fields();
  for (app.Dbf::TDbfTable::First(); !app.Eof(); app.Dbf::TDbfTable::Next()) {
    if (app.GetInt("InfoYear") != year) continue;
    const qint64 key = app.GetInt("UNIQLEV1");
    // An application whose person is no longer in the look-up table is skipped.
    if (!look.Dbf::TDbfTable::Seek(QVariant(key))) continue;
    TActualRow row;
    row.uniqNum = key;
    for (const QString& f : fields) {
      row.current["O_" + f] = ValueText(look, f);
      row.application["C_" + f] = ValueText(app, f);
    }
    // The cancel flags are kept as "1" or "", so the isEmpty tests here and in Accept read them as
    // on or off.
    row.application["C_CANCNAME"] = app.GetInt("CANCNAME") == 1 ? QStringLiteral("1") : QString();
    row.application["C_CANCSETL"] = app.GetInt("CANCSETL") == 1 ? QStringLiteral("1") : QString();
    for (const QString& f : fields) {
      if (Is(f, "TBIRTHDAY") || Is(f, "TBIRTHPL")) continue;  // they go with their parts
      const QString n = row.application["C_" + f];
      // A field counts only when the application gives a non-empty value that differs, e.g. a new
      // FAM "ПЕТРОВА" against a current "ИВАНОВА".
      if (!n.isEmpty() && n != row.current["O_" + f]) row.changed << f;
    }
    // A cancel counts while taking the application over would still change
    // something: the cancelled parts are emptied and then receive whatever
    // new values the application gives, so a person already actualised is
    // not listed again.
    const auto cancelChanges = [&row](const QStringList& parts) {
      for (const QString& p : parts)
        if (row.application["C_" + p] != row.current["O_" + p]) return true;
      return false;
    };
    // A name cancel concerns NAME2 alone. With C_NAME2 empty and a current NAME2 of "ИВАНОВИЧ" it
    // is listed; with NAME2 already empty it is not.
    if (!row.application["C_CANCNAME"].isEmpty() && cancelChanges({QStringLiteral("NAME2")}))
      row.changed << QStringLiteral("CANCNAME");
    if (!row.application["C_CANCSETL"].isEmpty() && cancelChanges(kPlaceParts))
      row.changed << QStringLiteral("CANCSETL");
    if (!row.changed.isEmpty()) rows << row;
  }
  look.SetTag(lookTag);
  app.SetTag(appTag);
  box_.ScopeChildren();
  box_.Io().Status(QStringLiteral("Просмотр записей"));
  return rows;
}

bool TActualization::Accept(const QList<TActualRow>& rows) {
  // Reset first, so Written reports only this call.
  written_ = 0;
  TUserIo& io = box_.Io();
  if (rows.isEmpty()) {
    io.Error(QStringLiteral("Нет данных.\rВыберите другой год или документ."));
    return false;
  }
  QString busy;
  const auto lock = TRunLock::TryTake(box_.OrgFolder(), &busy);
  // Without the lock nothing is written, and the reason returned in busy is shown.
  if (!lock) {
    io.Error(busy);
    return false;
  }
  TDbTable& pers = box_.Get(QStringLiteral("Dbf_PersInfo"));
  const QString tag = pers.Tag();
  const Dbf::TPosition start = pers.SavePosition();
  TDataBoxCheckData data(box_);
  TCompleteness completeness(data, &io);
  bool ok = true;
  try {
    pers.SetTag(QStringLiteral("UniqNum"));
    for (const TActualRow& row : rows) {
      if (!row.selected) continue;
      // A person removed since Gather is skipped and not counted.
      if (!pers.Dbf::TDbfTable::Seek(QVariant(row.uniqNum))) continue;
      pers.Edit();
      try {
        const auto take = [&](const QString& f) {
          const QString v = row.application.value("C_" + f);
          // Empty application values never overwrite anything; fields are emptied only through the
          // cancels above.
          if (!v.isEmpty()) pers.SetString(f, v);
        };
        // The cancels first: a new birth settlement given beside the cancel
        // of the birthplace is the person's new birthplace.
        if (!row.application.value("C_CANCNAME").isEmpty()) pers.SetEmpty("NAME2");
        if (!row.application.value("C_CANCSETL").isEmpty())
          for (const QString& p : kPlaceParts) pers.SetEmpty(p);
        for (const QString& f : Fields()) {
          if (Is(f, "TBIRTHDAY") || Is(f, "TBIRTHPL")) continue;
          take(f);
        }
        bool birth = false, place = false;
        // The birth type is taken when any birth part is given, and the birthplace type when any
        // place part is given.
        for (const QString& p : kBirthParts) birth = birth || !row.application.value("C_" + p).isEmpty();
        for (const QString& p : kPlaceParts) place = place || !row.application.value("C_" + p).isEmpty();
        if (birth) take(QStringLiteral("TBIRTHDAY"));
        if (place) take(QStringLiteral("TBIRTHPL"));
        pers.Dbf::TDbfTable::Post();
      } catch (...) {
        // The open edit is cancelled so the record does not stay in edit state, then the error
        // goes on to the outer handler.
        if (pers.State() != Dbf::TEditState::Browse) pers.Cancel();
        throw;
      }
      ++written_;
      // Completeness is recomputed for each person right after that person's Post.
      completeness.UpdateAllCompleteness();
    }
  } catch (const TKvError& e) {
    io.Error(e.Text());
    ok = false;
  }
  pers.SetTag(tag);
  pers.RestorePosition(start);
  box_.ScopeChildren();
  if (!ok) return false;
  // If nothing was ticked, or every ticked person was gone, this warning is given instead of the
  // success message.
  if (written_ == 0) {
    io.Warning(QStringLiteral("Необходимо выбрать застрахованных лиц."));
    return false;
  }
  io.Info(QStringLiteral("Данные успешно актуализированы!"));
  return true;
}

}  // namespace Person
