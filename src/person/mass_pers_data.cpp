#include "person/mass_pers_data.h"

#include "checks/completeness.h"
#include "checks/data_box_check_data.h"
#include "codes/clock.h"
#include "codes/work_modes.h"
#include "person/card_values.h"
#include "person/person_bindings.h"
#include "platform/user_io.h"
#include "storage/data_box.h"

#include <vector>

namespace Person {

QStringList TMassPersData::Fields() {
  return {"Office",   "F_Index", "F_Country", "F_Region", "F_RegExt", "F_Distr", "F_DistrExt", "F_City",
          "F_CityExt", "F_Settle", "F_SetExt", "F_Street", "F_StrExt", "F_House",   "F_Ext",   "F_Flat"};
}

QStringList TMassPersData::TickedWith(const QString& field) {
  static const QMap<QString, QString> ext{{"F_REGION", "F_RegExt"}, {"F_DISTR", "F_DistrExt"}, {"F_CITY", "F_CityExt"},
                                          {"F_SETTLE", "F_SetExt"}, {"F_STREET", "F_StrExt"}};
  QStringList r{field};
  if (ext.contains(field.toUpper())) r << ext.value(field.toUpper());
  return r;
}

namespace {

// The row's former bytes, written back over whatever a failed write left.
void PutBack(TDbTable& pers, quint32 rec, const std::vector<QByteArray>& before) {
  try {
    if (!pers.Dbf::TDbfTable::GoTo(rec)) return;
    // Only what differs is written: the same length in place, no new space.
    std::vector<int> differ;
    for (int f = 0; f < int(before.size()); ++f)
      if (pers.GetRaw(f) != before[size_t(f)]) differ.push_back(f);
    if (differ.empty()) return;
    pers.Edit();
    for (int f : differ) pers.SetRaw(f, before[size_t(f)]);
    pers.Dbf::TDbfTable::Post();
  } catch (...) {
    if (pers.State() != Dbf::TEditState::Browse) pers.Cancel();
  }
}

}  // namespace

bool TMassPersData::Run(const QMap<QString, QString>& values) {
  written_ = 0;
  TUserIo& io = box_.Io();
  if (box_.WorkMode() != Codes::kModeSZV4) {
    io.Error(QStringLiteral(
        "Массовая корректировка индивидуальных сведений возможна только в режиме работы с индивидуальными сведениями"));
    return false;
  }
  // Every value is turned into field values before anything is written.
  TFieldValues fields;
  for (auto it = values.begin(); it != values.end(); ++it) {
    const TPersonBinding* b = TPersonBindings::FindField(Codes::kModeSZV4, QStringLiteral("Dbf_PersInfo"), it.key());
    if (!b || !Fields().contains(it.key(), Qt::CaseInsensitive)) {
      io.Error(QStringLiteral("Поле не корректируется: ") + it.key());
      return false;
    }
    try {
      SaveValues(box_, *b, it.value(), TClock::Today(), fields);
    } catch (const TCardError& e) {
      io.Beep();
      io.Error(e.Text());
      return false;
    }
  }
  if (fields.empty()) return false;
  if (!io.Ask(QStringLiteral("Данные всех выбранных сотрудников будут скорректированы"))) return false;

  TDbTable& pers = box_.Get(QStringLiteral("Dbf_PersInfo"));
  // The persons as the list shows them, taken first: the writes may move
  // a person within an order over a corrected field.
  QList<quint32> records;
  const Dbf::TPosition start = pers.SavePosition();
  for (pers.Dbf::TDbfTable::First(); !pers.Eof(); pers.Dbf::TDbfTable::Next()) records << pers.RecNo();

  io.Status(QStringLiteral("Обработка записей"));
  io.Progress(0);
  box_.SetBulk(true);
  TDataBoxCheckData data(box_);
  TCompleteness completeness(data, &io);
  bool ok = true;
  try {
    for (int i = 0; i < records.size(); ++i) {
      pers.Dbf::TDbfTable::GoTo(records[i]);
      // A person is corrected whole or not at all: a write that fails half
      // way (a full disk) gets the row's former bytes back, in place.
      std::vector<QByteArray> before;
      for (int f = 0; f < pers.FieldCount(); ++f) before.push_back(pers.GetRaw(f));
      try {
        pers.Edit();
        for (const auto& [field, value] : fields) {
          if (value.isNull()) pers.SetEmpty(field);
          else pers.SetFieldValue(field, value);
        }
        pers.Dbf::TDbfTable::Post();
        data.ScopeChildren();
        // The mark belongs to the person's unit: a mark that could not be
        // written undoes the person's correction too.
        const TCompletenessOutcome mark = completeness.UpdateCompleteness();
        if (!mark.error.isEmpty()) throw TKvError(mark.error);
      } catch (...) {
        if (pers.State() != Dbf::TEditState::Browse) pers.Cancel();
        PutBack(pers, records[i], before);
        throw;
      }
      ++written_;
      io.Progress(int(qint64(i + 1) * 100 / records.size()));
    }
  } catch (const TKvError& e) {
    io.Error(e.Text() + QStringLiteral("\r\nСкорректировано записей: ") + QString::number(written_) +
             QStringLiteral(" из ") + QString::number(records.size()));
    ok = false;
  }
  box_.SetBulk(false);
  pers.RestorePosition(start);
  box_.ScopeChildren();
  io.Progress(0);
  io.Status(QStringLiteral("Просмотр записей"));
  if (ok) io.Info(QStringLiteral("Данные были успешно скорректированы !"));
  return ok;
}

}  // namespace Person
