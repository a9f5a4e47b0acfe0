#pragma once
// Arguments the pack subcommands of unloading, loading and checking share:
// numbers, the kind (the main window's kind number 0-8) and a pack found by
// year, number and kind. The data module is opened by TCliDatabase.
#include <QList>

#include "cli/cmd_db_box.h"
#include "codes/doc_kinds.h"
#include "codes/work_modes.h"
#include "packs/pack_registry.h"

namespace PackCliArgs {

inline int Number(const QString& text, const QString& what) {
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  if (!ok) throw TUsageError(what + QStringLiteral(": ожидается число, дано ") + text);
  return n;
}

// -1 when not given.
inline int Kind(const QString& text) {
  if (text.isEmpty()) return -1;
  const int k = Number(text, "--kind");
  if (k < 0 || k > Codes::kWorkModeLast) throw TUsageError(QStringLiteral("Вид пачек должен быть от 0 до 8: ") + text);
  return k;
}

inline int Year(const QString& text) {
  if (text.isEmpty()) throw TUsageError(QStringLiteral("Не указан --year"));
  return Number(text, "--year");
}

// The document group of a kind number: the main window's modes 1-8, and 0
// for the statement of payments, whose packs are "ВУПЛ".
inline QString KindGroup(int kind) {
  return kind == 0 ? Codes::GroupKey(QStringLiteral("ВУПЛ")) : Codes::WorkModeGroupKey(kind);
}

inline bool OfKind(const TPackRow& r, int kind) { return kind < 0 || Codes::GroupKey(r.docType) == KindGroup(kind); }

// The packs of a year (of one kind when kind >= 0), in table order.
inline QList<TPackRow> PacksOf(TPackRegistry& reg, int year, int kind) {
  QList<TPackRow> rows;
  for (const TPackRow& r : reg.Rows(year))
    if (OfKind(r, kind)) rows << r;
  return rows;
}

// The one pack of a year, number and kind; one formed here before a
// loaded one. Several kinds under one number need --kind.
inline TPackRow FindPack(TPackRegistry& reg, int year, int number, int kind) {
  std::optional<TPackRow> found;
  QStringList groups;
  for (const TPackRow& r : PacksOf(reg, year, kind)) {
    if (r.number != number) continue;
    const QString g = Codes::GroupKey(r.docType);
    if (!groups.contains(g)) groups << g;
    if (!found || (found->loaded && !r.loaded)) found = r;
  }
  if (!found) throw TKvError(QStringLiteral("Пачка №%1 за %2 год не найдена").arg(number).arg(year));
  if (groups.size() > 1)
    throw TUsageError(QStringLiteral("Пачек №%1 за %2 год несколько разных видов: укажите --kind").arg(number).arg(year));
  return *found;
}

}  // namespace PackCliArgs
